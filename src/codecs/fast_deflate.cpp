#include "codecs/fast_deflate.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vexilo::core {

namespace {

#if defined(__x86_64__)
// igzip's AVX-512 code can return with the upper halves of the vector registers in use; until
// they are cleared, every SSE instruction after it (the PNG filters, the resampler) runs several
// times slower.
[[gnu::target("avx")]] void zeroUpper() { _mm256_zeroupper(); }
void clearUpperVectorState() {
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) zeroUpper();
}
#else
void clearUpperVectorState() {}
#endif

// igzip's state with its level's hash and token buffers (some 360 KB): one a thread, kept, and on
// the heap rather than in every thread's storage.
struct IgzipState {
  isal_zstream stream;
  std::uint8_t levelBuffer[ISAL_DEF_LVL1_DEFAULT];
};

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

std::size_t igzip(Bytes data, DeflateFormat format, std::uint8_t* out, std::size_t capacity) {
  thread_local const std::unique_ptr<IgzipState> state(new IgzipState);
  isal_zstream& s = state->stream;
  // igzip looks up matches in tables of the stream and its level buffer as it finds them: left
  // as the last stream or a new thread's heap made them, the same rows compress differently from
  // run to run.
  std::memset(state.get(), 0, sizeof(IgzipState));
  isal_deflate_stateless_init(&s);
  s.level = 1;
  s.level_buf = state->levelBuffer;
  s.level_buf_size = sizeof state->levelBuffer;
  s.gzip_flag = format == DeflateFormat::Zlib ? IGZIP_ZLIB : IGZIP_DEFLATE;
  s.end_of_stream = 1;
  s.flush = NO_FLUSH;
  s.next_in = const_cast<std::uint8_t*>(data.data());  // igzip reads it only
  s.avail_in = static_cast<std::uint32_t>(data.size());
  s.next_out = out;
  s.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, std::numeric_limits<std::uint32_t>::max()));
  const int result = isal_deflate_stateless(&s);
  clearUpperVectorState();
  return result == COMP_OK ? s.total_out : 0;
}

std::size_t libdeflate(Bytes data, DeflateFormat format, std::uint8_t* out, std::size_t capacity) {
  thread_local const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(1));
  if (!compressor) return 0;
  return format == DeflateFormat::Zlib
             ? libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out, capacity)
             : libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), out, capacity);
}

}  // namespace

// Stored blocks cost 5 bytes in 64 KB, Huffman codes at most an eighth more.
std::size_t deflateBound(std::size_t bytes) { return bytes + bytes / 8 + 1024; }

std::size_t deflateFast(Bytes data, DeflateFormat format, std::uint8_t* out, std::size_t capacity) {
  if (data.size() > std::numeric_limits<std::uint32_t>::max() / 2) return 0;  // igzip counts in 32 bits
  const std::size_t written = igzip(data, format, out, capacity);
  if (written != 0 && written >= data.size() / 8) return written;
  if (written == 0) return libdeflate(data, format, out, capacity);
  const std::unique_ptr<std::uint8_t[]> other(new std::uint8_t[capacity]);
  const std::size_t otherBytes = libdeflate(data, format, other.get(), capacity);
  if (otherBytes == 0 || otherBytes >= written) return written;
  std::copy_n(other.get(), otherBytes, out);
  return otherBytes;
}

}  // namespace vexilo::core
