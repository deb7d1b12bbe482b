#include "codecs/png_optimizer.h"

#include <libdeflate.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "codecs/png_codec.h"
#include "codecs/png_encoder.h"

namespace vexilo::core {

namespace {

constexpr std::uint8_t kGrey = 0, kRgb = 2, kIndexed = 3, kGreyAlpha = 4, kRgba = 6;

// One way of storing the picture: its IHDR fields, PLTE and tRNS, and its rows before filtering.
struct Layout {
  std::uint8_t colourType = kRgba;
  std::uint8_t depth = 8;
  ByteBuffer plte, trns;
  std::size_t rowBytes = 0;
  std::size_t bpp = 4;  // how far back the filters look: a whole pixel, at least one byte
  std::vector<std::uint8_t> rows;
};

// A pixel as one number: blue, green, red, alpha from the low byte up.
inline std::uint32_t pixelAt(const std::uint8_t* p) { return readLE32(p); }
inline std::uint8_t blueOf(std::uint32_t c) { return static_cast<std::uint8_t>(c); }
inline std::uint8_t greenOf(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 8); }
inline std::uint8_t redOf(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 16); }
inline std::uint8_t alphaOf(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 24); }

// What the picture needs: its colours when there are at most 256, whether it is grey, opaque, or
// opaque but for one colour that is always fully transparent (the colour a tRNS key names).
struct Survey {
  std::vector<std::pair<std::uint32_t, std::size_t>> colours;  // with their counts; empty past 256
  bool grey = true, opaque = true, keyed = true;
  std::uint32_t key = 0;  // the transparent pixels' colour when keyed and not opaque
  // Whether every grey level is a multiple of 255, 85 and 17: exact at 1, 2 and 4 bits.
  bool levels1 = true, levels2 = true, levels4 = true;
};

struct Picture {
  std::span<const std::uint8_t> pixels;
  std::size_t width, height, stride;
  std::uint32_t at(std::size_t x, std::size_t y) const { return pixelAt(pixels.data() + y * stride + 4 * x); }
};

Survey survey(const Picture& pic) {
  Survey s;
  std::unordered_map<std::uint32_t, std::size_t> counts;
  bool many = false, anyTransparent = false;
  for (std::size_t y = 0; y < pic.height; ++y) {
    std::uint32_t last = ~pic.at(0, y);
    for (std::size_t x = 0; x < pic.width; ++x) {
      const std::uint32_t c = pic.at(x, y);
      if (c == last) {
        if (!many) ++counts[c];
        continue;
      }
      last = c;
      const std::uint8_t a = alphaOf(c), g = greenOf(c);
      if (a != 255) {
        s.opaque = false;
        if (a != 0 || (anyTransparent && c != s.key)) s.keyed = false;
        anyTransparent = true;
        s.key = c;
      }
      if (redOf(c) != g || blueOf(c) != g) s.grey = false;
      s.levels1 = s.levels1 && g % 255 == 0;
      s.levels2 = s.levels2 && g % 85 == 0;
      s.levels4 = s.levels4 && g % 17 == 0;
      if (!many && ++counts[c] == 1 && counts.size() > 256) many = true;
    }
  }
  if (s.keyed && anyTransparent)  // no opaque pixel may have the key's colour
    for (std::size_t y = 0; y < pic.height && s.keyed; ++y)
      for (std::size_t x = 0; x < pic.width; ++x)
        if (const std::uint32_t c = pic.at(x, y); c != s.key && (c & 0xFFFFFF) == (s.key & 0xFFFFFF)) {
          s.keyed = false;
          break;
        }
  if (!many) s.colours.assign(counts.begin(), counts.end());
  return s;
}

// Rows of samples of `depth` bits, the leftmost in the high bits: `sample(x, y)` for each pixel.
template <typename Sample>
Layout packed(const Picture& pic, std::uint8_t type, std::uint8_t depth, Sample sample) {
  Layout l;
  l.colourType = type;
  l.depth = depth;
  l.bpp = 1;
  l.rowBytes = (pic.width * depth + 7) / 8;
  l.rows.assign(l.rowBytes * pic.height, 0);
  const unsigned perByte = 8u / depth;
  for (std::size_t y = 0; y < pic.height; ++y) {
    std::uint8_t* row = l.rows.data() + y * l.rowBytes;
    for (std::size_t x = 0; x < pic.width; ++x) {
      const unsigned shift = 8 - depth * (static_cast<unsigned>(x % perByte) + 1);
      row[x / perByte] = static_cast<std::uint8_t>(row[x / perByte] | (sample(pic.at(x, y)) << shift));
    }
  }
  return l;
}

std::uint8_t depthFor(std::size_t colours) {
  return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// The palette: the translucent colours first so that tRNS stops at the last of them, then the
// rest, the most used first.
Layout indexed(const Picture& pic, std::vector<std::pair<std::uint32_t, std::size_t>> colours) {
  std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
    const bool ao = alphaOf(a.first) == 255, bo = alphaOf(b.first) == 255;
    return ao != bo ? bo : a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  ByteBuffer plte, trns;
  for (const auto& [c, n] : colours) {
    index.emplace(c, static_cast<std::uint8_t>(index.size()));
    plte.insert(plte.end(), {redOf(c), greenOf(c), blueOf(c)});
    if (alphaOf(c) != 255) trns.push_back(alphaOf(c));
  }
  std::uint32_t last = colours.front().first;
  std::uint8_t lastIndex = 0;
  Layout l = packed(pic, kIndexed, depthFor(colours.size()), [&](std::uint32_t c) {
    if (c != last) last = c, lastIndex = index.at(c);
    return lastIndex;
  });
  l.plte = std::move(plte);
  l.trns = std::move(trns);
  return l;
}

// Whole-byte samples: `bytes` channels a pixel written by `put`.
template <typename Put>
Layout bytewise(const Picture& pic, std::uint8_t type, std::size_t bytes, Put put) {
  Layout l;
  l.colourType = type;
  l.bpp = bytes;
  l.rowBytes = pic.width * bytes;
  l.rows.resize(l.rowBytes * pic.height);
  std::uint8_t* out = l.rows.data();
  for (std::size_t y = 0; y < pic.height; ++y)
    for (std::size_t x = 0; x < pic.width; ++x, out += bytes) put(pic.at(x, y), out);
  return l;
}

ByteBuffer be16(unsigned v) { return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}; }

// Every exact way worth trying: the palette when it fits, grey when every pixel is grey, else
// truecolour (also beside a palette: it beats one that holds nearly every pixel's own colour,
// and a tiny picture, which PLTE and tRNS would outweigh).
std::vector<Layout> layoutsOf(const Picture& pic) {
  const Survey s = survey(pic);
  std::vector<Layout> layouts;
  if (!s.colours.empty()) layouts.push_back(indexed(pic, s.colours));
  if (s.grey && (s.opaque || s.keyed)) {
    const std::uint8_t depth = s.levels1 ? 1 : s.levels2 ? 2 : s.levels4 ? 4 : 8;
    const unsigned step = 255u / ((1u << depth) - 1);
    layouts.push_back(packed(pic, kGrey, depth, [&](std::uint32_t c) { return greenOf(c) / step; }));
    if (!s.opaque) layouts.back().trns = be16(greenOf(s.key) / step);
  } else if (s.grey) {
    layouts.push_back(bytewise(pic, kGreyAlpha, 2, [](std::uint32_t c, std::uint8_t* o) {
      o[0] = greenOf(c);
      o[1] = alphaOf(c);
    }));
  } else {
    if (s.opaque || s.keyed) {
      layouts.push_back(bytewise(pic, kRgb, 3, [](std::uint32_t c, std::uint8_t* o) {
        o[0] = redOf(c), o[1] = greenOf(c), o[2] = blueOf(c);
      }));
      if (!s.opaque) {
        ByteBuffer key = be16(redOf(s.key)), g = be16(greenOf(s.key)), b = be16(blueOf(s.key));
        key.insert(key.end(), g.begin(), g.end());
        key.insert(key.end(), b.begin(), b.end());
        layouts.back().trns = std::move(key);
      }
    } else {
      layouts.push_back(bytewise(pic, kRgba, 4, [](std::uint32_t c, std::uint8_t* o) {
        o[0] = redOf(c), o[1] = greenOf(c), o[2] = blueOf(c), o[3] = alphaOf(c);
      }));
    }
  }
  return layouts;
}

inline std::uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row under filter `f` (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth); `prev` is the row above.
// One loop for each filter, without branches, so that the compiler writes vector code.
void filterRow(int f, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
               std::uint8_t* out) {
  const std::size_t lead = std::min(bpp, n);  // the bytes with no pixel to their left
  switch (f) {
    case 0: std::copy(cur, cur + n, out); break;
    case 1:
      std::copy(cur, cur + lead, out);
      for (std::size_t i = lead; i < n; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - cur[i - bpp]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < lead; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - prev[i] / 2);
      for (std::size_t i = lead; i < n; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - (cur[i - bpp] + prev[i]) / 2);
      break;
    default:
      for (std::size_t i = 0; i < lead; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
      for (std::size_t i = lead; i < n; ++i) out[i] = static_cast<std::uint8_t>(cur[i] - paeth(cur[i - bpp], prev[i], prev[i - bpp]));
      break;
  }
}

std::uint64_t signedSum(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(bytes[i])));
  return sum;
}

constexpr int kFilters = 5;

// The IDAT stream before compression under each strategy: the five filters for every row, then
// for each row the filter whose bytes, taken as signed, sum to the least (libpng's heuristic).
std::array<std::vector<std::uint8_t>, kFilters + 1> filterAll(const Layout& l, std::size_t height) {
  const std::size_t n = l.rowBytes;
  std::array<std::vector<std::uint8_t>, kFilters + 1> out;
  for (auto& o : out) o.resize(height * (n + 1));
  const std::vector<std::uint8_t> zeros(n, 0);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* cur = l.rows.data() + y * n;
    const std::uint8_t* prev = y ? cur - n : zeros.data();
    std::uint64_t least = UINT64_MAX;
    int chosen = 0;
    for (int f = 0; f < kFilters; ++f) {
      std::uint8_t* row = out[static_cast<std::size_t>(f)].data() + y * (n + 1);
      row[0] = static_cast<std::uint8_t>(f);
      filterRow(f, cur, prev, n, l.bpp, row + 1);
      if (const std::uint64_t sum = signedSum(row + 1, n); sum < least) least = sum, chosen = f;
    }
    const std::uint8_t* from = out[static_cast<std::size_t>(chosen)].data() + y * (n + 1);
    std::copy(from, from + n + 1, out[kFilters].data() + y * (n + 1));
  }
  return out;
}

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

ByteBuffer strongZlib(Bytes data, StrongDeflate strong) {
  if (strong == StrongDeflate::Zopfli) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    unsigned char* out = nullptr;
    std::size_t size = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data.data(), data.size(), &out, &size);
    ByteBuffer stream(out, out + size);
    std::free(out);
    return stream;
  }
  const Compressor c(libdeflate_alloc_compressor(strong == StrongDeflate::Libdeflate12 ? 12 : 11), libdeflate_free_compressor);
  if (!c) return {};
  ByteBuffer stream(libdeflate_zlib_compress_bound(c.get(), data.size()));
  stream.resize(libdeflate_zlib_compress(c.get(), data.data(), data.size(), stream.data(), stream.size()));
  return stream;
}

// The chunks around the rows: 12 bytes each beside their data.
std::size_t chunkBytes(const Layout& l) {
  return (l.plte.empty() ? 0 : 12 + l.plte.size()) + (l.trns.empty() ? 0 : 12 + l.trns.size());
}

}  // namespace

ByteBuffer encodeSmallestPng(std::span<const std::uint8_t> pixels, int width, int height, std::size_t stride,
                             StrongDeflate strong) {
  if (width <= 0 || height <= 0) return {};
  const Picture pic{pixels, static_cast<std::size_t>(width), static_cast<std::size_t>(height), stride};
  if (stride < pic.width * 4 || pixels.size() < stride * (pic.height - 1) + pic.width * 4) return {};

  // Every layout under every strategy through a fast compressor; the least is kept. libdeflate's
  // level 3 ranks them as the strong level does where igzip's level 1 does not: on pictures that
  // repeat themselves its weak match finder favours the filters that hide the repeats.
  std::vector<Layout> layouts = layoutsOf(pic);
  const Compressor trial(libdeflate_alloc_compressor(3), libdeflate_free_compressor);
  if (!trial) return {};
  std::vector<std::uint8_t> chosen, fast, chosenFast;
  const Layout* best = nullptr;
  std::size_t bestBytes = SIZE_MAX;
  for (const Layout& l : layouts)
    for (std::vector<std::uint8_t>& filtered : filterAll(l, pic.height)) {
      fast.resize(libdeflate_zlib_compress_bound(trial.get(), filtered.size()));
      const std::size_t bytes = libdeflate_zlib_compress(trial.get(), filtered.data(), filtered.size(), fast.data(), fast.size());
      if (bytes == 0 || bytes + chunkBytes(l) >= bestBytes) continue;
      bestBytes = bytes + chunkBytes(l);
      best = &l;
      chosen.swap(filtered);
      chosenFast.assign(fast.begin(), fast.begin() + static_cast<std::ptrdiff_t>(bytes));
    }
  if (!best) return {};
  // The strong stream, unless the fast one is shorter (as it can be for a few bytes).
  ByteBuffer idat = strongZlib(chosen, strong);
  if (idat.empty() || chosenFast.size() < idat.size()) idat = std::move(chosenFast);

  ByteBuffer out(kPngSignature.begin(), kPngSignature.end());
  ByteBuffer header;
  for (int v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
  header.insert(header.end(), {best->depth, best->colourType, 0, 0, 0});
  appendPngChunk(out, "IHDR", header);
  if (pngSrgbChunk()) appendPngChunk(out, "sRGB", ByteBuffer{0});  // as the fast writer marks its files
  if (!best->plte.empty()) appendPngChunk(out, "PLTE", best->plte);
  if (!best->trns.empty()) appendPngChunk(out, "tRNS", best->trns);
  appendPngChunk(out, "IDAT", idat);
  appendPngChunk(out, "IEND", {});
  // A picture of a few pixels can come out shorter from the fast writer.
  if (ByteBuffer plain = encodeBgraPng(pixels, width, height, stride); !plain.empty() && plain.size() < out.size()) return plain;
  return out;
}

}  // namespace vexilo::core
