#include "codecs/png_encoder.h"

#include <libdeflate.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <tuple>

#include "codecs/fast_deflate.h"

namespace vexilo::core {

namespace {

void putBE32(ByteBuffer& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

constexpr int kBpp = 4;  // bytes a pixel: the filters look back this far

inline std::uint32_t magnitude(std::uint8_t filtered) {
  return static_cast<std::uint32_t>(std::abs(static_cast<std::int8_t>(filtered)));
}

// The row under the filters None, Sub, Up and Paeth (Average rarely wins on icons), the one
// nearest all zeros, its bytes taken as signed (libpng's heuristic for the filter that
// compresses best), written after its filter byte at `out`. `cur` and `prev` (the row above,
// zeros at the top) are RGBA rows behind kBpp zero bytes, so the pixel to the left is always
// there. One pass with no branches, which the compiler turns into vector code.
void filterRow(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
               std::array<std::vector<std::uint8_t>, 3>& scratch, std::uint8_t* out) {
  std::uint8_t* sub = scratch[0].data();
  std::uint8_t* up = scratch[1].data();
  std::uint8_t* pae = scratch[2].data();
  std::uint32_t costNone = 0, costSub = 0, costUp = 0, costPaeth = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int16_t x = cur[i + kBpp], a = cur[i], b = prev[i + kBpp], c = prev[i];
    // Paeth: of left, above and upper left, the one nearest left + above - upper left.
    const std::int16_t pa = static_cast<std::int16_t>(std::abs(b - c));
    const std::int16_t pb = static_cast<std::int16_t>(std::abs(a - c));
    const std::int16_t pc = static_cast<std::int16_t>(std::abs(a + b - 2 * c));
    const std::int16_t predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    sub[i] = static_cast<std::uint8_t>(x - a);
    up[i] = static_cast<std::uint8_t>(x - b);
    pae[i] = static_cast<std::uint8_t>(x - predicted);
    costNone += magnitude(static_cast<std::uint8_t>(x));
    costSub += magnitude(sub[i]);
    costUp += magnitude(up[i]);
    costPaeth += magnitude(pae[i]);
  }
  const std::uint8_t* best = cur + kBpp;
  std::uint8_t filter = 0;
  std::uint32_t bestCost = costNone;
  for (const auto& [f, bytes, k] : {std::tuple{1, sub, costSub}, std::tuple{2, up, costUp}, std::tuple{4, pae, costPaeth}})
    if (k < bestCost) bestCost = k, filter = static_cast<std::uint8_t>(f), best = bytes;
  out[0] = filter;
  std::copy(best, best + n, out + 1);
}

}  // namespace

void appendPngChunk(ByteBuffer& out, const char (&type)[5], Bytes data) {
  putBE32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBE32(out, libdeflate_crc32(0, out.data() + typeAt, out.size() - typeAt));
}

namespace {
std::atomic<bool> srgbChunkOn{true};
}  // namespace

void setPngSrgbChunk(bool on) { srgbChunkOn = on; }
bool pngSrgbChunk() { return srgbChunkOn; }

ByteBuffer encodeBgraPng(std::span<const std::uint8_t> pixels, int width, int height, std::size_t stride, bool srgbChunk) {
  if (width <= 0 || height <= 0) return {};
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const std::size_t rowBytes = w * kBpp;
  if (stride < rowBytes || pixels.size() < stride * (h - 1) + rowBytes) return {};

  // Every row behind its filter byte, as the IDAT stream holds it before compression (left unset
  // here: every byte is written below).
  const std::size_t filteredBytes = h * (rowBytes + 1);
  const std::unique_ptr<std::uint8_t[]> filtered(new std::uint8_t[filteredBytes]);
  std::array<std::vector<std::uint8_t>, 3> scratch;
  for (auto& s : scratch) s.resize(rowBytes);
  std::vector<std::uint8_t> rows[2] = {std::vector<std::uint8_t>(kBpp + rowBytes), std::vector<std::uint8_t>(kBpp + rowBytes)};
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = pixels.data() + y * stride;
    std::uint8_t* cur = rows[y & 1].data() + kBpp;  // the other holds the row above (zeros at the top)
    for (std::size_t i = 0; i < rowBytes; i += kBpp) {  // blue, green, red, alpha -> RGBA
      cur[i] = src[i + 2];
      cur[i + 1] = src[i + 1];
      cur[i + 2] = src[i];
      cur[i + 3] = src[i + 3];
    }
    filterRow(rows[y & 1].data(), rows[(y + 1) & 1].data(), rowBytes, scratch, filtered.get() + y * (rowBytes + 1));
  }

  const std::size_t bound = deflateBound(filteredBytes);
  const std::unique_ptr<std::uint8_t[]> idat(new std::uint8_t[bound]);
  const std::size_t idatBytes = deflateFast({filtered.get(), filteredBytes}, DeflateFormat::Zlib, idat.get(), bound);
  if (idatBytes == 0) return {};

  ByteBuffer out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ByteBuffer header;
  putBE32(header, static_cast<std::uint32_t>(width));
  putBE32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  out.reserve(idatBytes + 64);
  appendPngChunk(out, "IHDR", header);
  if (srgbChunk) appendPngChunk(out, "sRGB", std::array<std::uint8_t, 1>{0});  // perceptual
  appendPngChunk(out, "IDAT", {idat.get(), idatBytes});
  appendPngChunk(out, "IEND", {});
  return out;
}

}  // namespace vexilo::core
