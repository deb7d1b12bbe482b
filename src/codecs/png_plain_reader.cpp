#include "codecs/png_plain_reader.h"

#include <libdeflate.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

#include "codecs/png_codec.h"

namespace vexilo::core {

namespace {

constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;
// libpng refuses a chunk longer than this (its default chunk allocation limit) unless it is an
// IDAT chunk within the length its image can need.
constexpr std::uint64_t kLibpngChunkLimit = 8000000;

// Ancillary chunks that change nothing in the pixels read: colour profiles and the sRGB mark
// (samples are taken as sRGB), resolution, text, time, Exif, background and chromaticities.
// gAMA (which changes them), tRNS and PLTE are not among them.
constexpr const char* kHarmless[] = {"iCCP", "sRGB", "pHYs", "tEXt", "zTXt", "iTXt", "tIME", "eXIf", "bKGD", "cHRM"};

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

struct Chunk {
  const std::uint8_t* type = nullptr;
  Bytes body;
  bool is(const char* name) const { return std::equal(type, type + 4, name); }
};

// The chunk at `pos` with its CRC checked, moving `pos` past it; false when it is cut short,
// too long or its CRC is wrong.
bool nextChunk(Bytes data, std::size_t& pos, Chunk& chunk) {
  if (!inRange(data.size(), pos, 12)) return false;
  const std::uint32_t length = readBE32(data.data() + pos);
  if (length > kMaxChunkLength || !inRange(data.size() - pos - 8, length, 4)) return false;
  const std::uint8_t* type = data.data() + pos + 4;
  if (readBE32(type + 4 + length) != libdeflate_crc32(0, type, std::size_t{length} + 4)) return false;
  chunk = {type, data.subspan(pos + 8, length)};
  pos += std::size_t{length} + 12;
  return true;
}

// Paeth undone a pixel at a time, its 3 or 4 bytes side by side in 16-bit lanes: only the pixel
// to the left holds back the next one, so this is the filter worth vector code.
template <std::size_t bpp>
void unpaeth(std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const auto load = [&](const std::uint8_t* p) {
    std::int32_t v = 0;
    std::memcpy(&v, p, bpp);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
  };
  const auto magnitude = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  const auto choose = [](__m128i use, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(use, a), _mm_andnot_si128(use, b)); };
  __m128i a = zero, c = zero;  // left and upper left
  for (std::size_t i = 0; i < n; i += bpp) {
    const __m128i b = load(prev + i);
    const __m128i pbSigned = _mm_sub_epi16(a, c), paSigned = _mm_sub_epi16(b, c);
    const __m128i pa = magnitude(paSigned), pb = magnitude(pbSigned), pc = magnitude(_mm_add_epi16(paSigned, pbSigned));
    const __m128i least = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    const __m128i predicted = choose(_mm_cmpeq_epi16(pa, least), a, choose(_mm_cmpeq_epi16(pb, least), b, c));
    a = _mm_and_si128(_mm_add_epi16(load(row + i), predicted), _mm_set1_epi16(0xFF));
    const std::int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(a, zero));
    std::memcpy(row + i, &out, bpp);
    c = b;
  }
#else
  for (std::size_t i = 0; i < n; ++i) {
    const int a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    row[i] = static_cast<std::uint8_t>(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
  }
#endif
}

// Undoes the row's filter in place (`prev` is the row above, unfiltered, zeros at the top);
// false for a filter type that does not exist.
bool unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::size_t bpp) {
  switch (filter) {
    case 0: return true;
    case 1:
      for (std::size_t i = bpp; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
      return true;
    case 3:
      for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i] / 2);
      for (std::size_t i = bpp; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (row[i - bpp] + prev[i]) / 2);
      return true;
    case 4:
      if (bpp == 4)
        unpaeth<4>(row, prev, n);
      else
        unpaeth<3>(row, prev, n);
      return true;
    default: return false;
  }
}

}  // namespace

std::optional<Bitmap> readPlainPng(Bytes data, bool wholeFile) {
  if (!isPng(data)) return std::nullopt;
  std::size_t pos = kPngSignature.size();
  Chunk chunk;
  if (!nextChunk(data, pos, chunk) || !chunk.is("IHDR") || chunk.body.size() != 13) return std::nullopt;
  const std::uint8_t* h = chunk.body.data();
  const std::uint32_t width = readBE32(h), height = readBE32(h + 4);
  const std::uint8_t depth = h[8], colour = h[9];
  if (depth != 8 || (colour != 2 && colour != 6) || h[10] != 0 || h[11] != 0 || h[12] != 0) return std::nullopt;
  const std::uint32_t limit = wholeFile ? Bitmap::kMaxDimension : kMaxEmbeddedSide;
  if (width == 0 || height == 0 || width > limit || height > limit ||
      !(wholeFile ? Bitmap::sizeAllowed(static_cast<int>(width), static_cast<int>(height)) : embeddedSizeAllowed(width, height, 4)))
    return std::nullopt;
  const std::size_t bpp = colour == 6 ? 4 : 3;
  const std::size_t rowBytes = std::size_t{width} * bpp;
  const std::size_t rawBytes = (rowBytes + 1) * height;
  // The longest IDAT chunk libpng takes for this picture: its rows and some deflate overhead.
  const std::size_t factor = std::min<std::size_t>(rowBytes + 1, 32566);
  const std::uint64_t idatLimit = std::max<std::uint64_t>(
      kLibpngChunkLimit, std::min<std::uint64_t>(rawBytes + 6 + 5 * (rawBytes / factor + 1), kMaxChunkLength));

  // The IDAT chunks, one run of them, and IEND; beside them only chunks that leave the pixels
  // as stored (and that libpng at worst warns about). Any other chunk is libpng's to read.
  std::vector<Bytes> idat;
  bool idatEnded = false;
  for (;;) {
    if (!nextChunk(data, pos, chunk)) return std::nullopt;
    if (chunk.is("IDAT")) {
      if (idatEnded || chunk.body.size() > idatLimit) return std::nullopt;
      idat.push_back(chunk.body);
    } else if (chunk.is("IEND")) {
      if (idat.empty() || !chunk.body.empty()) return std::nullopt;
      break;
    } else if (chunk.body.size() <= kLibpngChunkLimit && std::any_of(std::begin(kHarmless), std::end(kHarmless), [&](const char* name) { return chunk.is(name); })) {
      idatEnded = !idat.empty();
    } else {
      return std::nullopt;
    }
  }
  ByteBuffer joined;
  Bytes stream = idat.front();
  if (idat.size() > 1) {
    for (Bytes part : idat) joined.insert(joined.end(), part.begin(), part.end());
    stream = joined;
  }

  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
  if (!inflater) return std::nullopt;
  // Room for the rows, left unset: the stream fills it whole or the file is not read here.
  const std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[rawBytes]);
  std::size_t usedIn = 0, madeOut = 0;
  // The stream must be whole (its Adler-32 checked), end with the last IDAT byte and fill the rows.
  if (libdeflate_zlib_decompress_ex(inflater.get(), stream.data(), stream.size(), raw.get(), rawBytes, &usedIn,
                                    &madeOut) != LIBDEFLATE_SUCCESS ||
      usedIn != stream.size() || madeOut != rawBytes)
    return std::nullopt;

  Bitmap picture(static_cast<int>(width), static_cast<int>(height), PixelFormat::Bits32);
  const ByteBuffer zeros(rowBytes);
  const std::uint8_t* prev = zeros.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = raw.get() + y * (rowBytes + 1);
    if (!unfilter(row[0], row + 1, prev, rowBytes, bpp)) return std::nullopt;
    prev = row + 1;
    std::uint8_t* out = picture.row(static_cast<int>(y)).data();
    for (std::size_t x = 0, i = 1; x < width; ++x, i += bpp, out += 4) {
      out[0] = row[i + 2];
      out[1] = row[i + 1];
      out[2] = row[i];
      out[3] = bpp == 4 ? row[i + 3] : 255;
    }
  }
  return picture;
}

}  // namespace vexilo::core
