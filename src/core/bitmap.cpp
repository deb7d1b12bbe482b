/*
 * Stores pictures as rows padded to whole bytes, in 1-, 4- or 8-bit palette indices, 15- or 16-bit
 * little-endian words, or 24/32-bit blue, green, red (alpha) bytes. Reading and writing single
 * pixels goes through index/setIndex for palette formats and pixel/setPixel for everything, which
 * converts to and from Bgra and maps colours to their nearest palette entry. convertTo builds a
 * new bitmap in the target format and moves it over this one, choosing a parallel cell search, a
 * per-colour cache or a plain pixel copy. draw copies a clipped rectangle, and the alpha helpers
 * read or test the fourth byte of 32-bit pixels.
 */
#include "core/bitmap.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <unordered_map>

#include "core/bytes.h"
#include "core/palettes.h"
#include "core/parallel.h"

namespace vexilo::core {

namespace {

// Widens a 5- or 6-bit channel to 8 bits so that the largest value becomes 255.
std::uint8_t widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
// Copying the top bits into the low gap spreads values evenly: widen5(31) = 248 | 7 = 255,
// widen5(16) = 128 | 4 = 132, widen6(63) = 252 | 3 = 255.
std::uint8_t widen6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// Above this many pixels, the nearest-colour search goes by cells of the colour cube.
constexpr std::size_t kCellSearchPixels = 64 * 64;

// The cell search of a palette: those of the Macintosh palettes and black and white, which the
// colour depth commands use, built once; any other in `own`.
const NearestColour& searchFor(const Palette& palette, std::optional<NearestColour>& own) {
  // Palettes are compared by value; each static search is built on first use of its palette and
  // kept afterwards, so repeated conversions to these palettes skip the build.
  if (palette == macPalette256()) {
    static const NearestColour search(macPalette256());
    return search;
  }
  if (palette == macPalette16()) {
    static const NearestColour search(macPalette16());
    return search;
  }
  if (palette == monoPalette()) {
    static const NearestColour search(monoPalette());
    return search;
  }
  // Any other palette's search lives in the caller's `own`, so the returned reference is valid
  // only while that optional lives.
  return own.emplace(palette);
}

// A row of palette indices (a byte each, padded to a multiple of 8) packed at `bits` a pixel,
// the leftmost pixel in the high bits.
void packIndices(const std::vector<std::uint8_t>& indices, int bits, std::span<std::uint8_t> row) {
  const std::uint8_t* i = indices.data();
  switch (bits) {
    case 8: std::copy_n(i, row.size(), row.begin()); break;
    case 4:
      // Each byte takes two indices, the first in the high nibble; only the low nibble of the
      // second is kept.
      for (std::size_t k = 0; k < row.size(); ++k) row[k] = static_cast<std::uint8_t>(i[2 * k] << 4 | (i[2 * k + 1] & 15));
      break;
    default:
      // Any other `bits` is packed as 1 bit: each byte takes the low bit of eight indices, which
      // is why the indices must be padded to a multiple of 8.
      for (std::size_t k = 0; k < row.size(); ++k, i += 8) {
        unsigned byte = 0;
        for (int b = 0; b < 8; ++b) byte = byte << 1 | (i[b] & 1u);
        row[k] = static_cast<std::uint8_t>(byte);
      }
  }
}

// Cache key from red, green and blue only; alpha is left out, as the nearest search never sees it.
std::uint32_t key(Bgra c) {
  return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

}  // namespace

int bitsPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat::Bits1: return 1;
    case PixelFormat::Bits4: return 4;
    case PixelFormat::Bits8: return 8;
    // 15-bit pixels take two bytes, like 16-bit ones.
    case PixelFormat::Bits15:
    case PixelFormat::Bits16: return 16;
    case PixelFormat::Bits24: return 24;
    case PixelFormat::Bits32: return 32;
  }
  // Reached only for a value outside the enumeration.
  return 32;
}

const Palette& defaultPalette(PixelFormat f) {
  switch (f) {
    case PixelFormat::Bits1: return monoPalette();
    case PixelFormat::Bits4: return macPalette16();
    default: return macPalette256();
  }
}

// The dimension checks come first, so width * height is bounded before it is compared.
bool Bitmap::sizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
         width * height <= kMaxPixels;
}

Bitmap::Bitmap(int width, int height, PixelFormat format, Palette palette)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format) {
  assert(width_ == 0 || height_ == 0 || sizeAllowed(width_, height_));
  // Rows round up to whole bytes: a 10-pixel 4-bit row takes (40 + 7) / 8 = 5 bytes.
  stride_ = (static_cast<std::size_t>(width_) * bitsPerPixel(format) + 7) / 8;
  data_.assign(stride_ * static_cast<std::size_t>(height_), 0);
  if (isIndexed(format)) {
    // An empty palette means the format's default; the palette is then cut or padded with black to
    // exactly 2, 16 or 256 entries, so any stored index has an entry.
    palette_ = palette.empty() ? defaultPalette(format) : std::move(palette);
    palette_.resize(std::size_t{1} << bitsPerPixel(format), Rgb{0, 0, 0});
  }
}

int Bitmap::index(int x, int y) const {
  const std::uint8_t* r = data_.data() + y * stride_;
  switch (format_) {
    // The leftmost pixel sits in the most significant bit: x = 10 reads bit 5 of byte 1.
    case PixelFormat::Bits1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case PixelFormat::Bits4: return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    case PixelFormat::Bits8: return r[x];
    default: return 0;
  }
}

void Bitmap::setIndex(int x, int y, int i) {
  std::uint8_t* r = data_.data() + y * stride_;
  switch (format_) {
    case PixelFormat::Bits1: {
      const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
      // Only the target bit or nibble changes; the other pixels in the same byte are kept.
      r[x >> 3] = static_cast<std::uint8_t>((i & 1) ? (r[x >> 3] | bit) : (r[x >> 3] & ~bit));
      break;
    }
    case PixelFormat::Bits4: {
      std::uint8_t& b = r[x >> 1];
      b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (i & 0x0F))
                  : static_cast<std::uint8_t>((b & 0x0F) | ((i & 0x0F) << 4));
      break;
    }
    case PixelFormat::Bits8: r[x] = static_cast<std::uint8_t>(i); break;
    default: break;
  }
}

Bgra Bitmap::pixel(int x, int y) const {
  const std::uint8_t* r = data_.data() + y * stride_;
  switch (format_) {
    case PixelFormat::Bits1:
    case PixelFormat::Bits4:
    case PixelFormat::Bits8: {
      const Rgb& c = palette_[static_cast<std::size_t>(index(x, y))];
      return {c.blue, c.green, c.red, 255};
    }
    case PixelFormat::Bits15: {
      // Blue in the low five bits, then green, then red in bits 10 to 14; the top bit is not read.
      const unsigned v = readLE16(r + 2 * x);
      return {widen5(v & 31), widen5((v >> 5) & 31), widen5((v >> 10) & 31), 255};
    }
    case PixelFormat::Bits16: {
      const unsigned v = readLE16(r + 2 * x);
      // Green gets six bits here and red the top five.
      return {widen5(v & 31), widen6((v >> 5) & 63), widen5(v >> 11), 255};
    }
    case PixelFormat::Bits24: return {r[3 * x], r[3 * x + 1], r[3 * x + 2], 255};
    case PixelFormat::Bits32: return {r[4 * x], r[4 * x + 1], r[4 * x + 2], r[4 * x + 3]};
  }
  return {};
}

void Bitmap::setPixel(int x, int y, Bgra c) {
  std::uint8_t* r = data_.data() + y * stride_;
  switch (format_) {
    case PixelFormat::Bits1:
    case PixelFormat::Bits4:
    // Palette formats store the entry nearest in red, green and blue; alpha is dropped.
    case PixelFormat::Bits8: setIndex(x, y, nearestIndex(palette_, {c.red, c.green, c.blue})); break;
    case PixelFormat::Bits15:
      // The shifts drop low bits, so 255 comes back as 255 but 128 comes back as 132 (128 >> 3 =
      // 16).
      writeLE16(r + 2 * x, static_cast<std::uint16_t>((c.red >> 3) << 10 | (c.green >> 3) << 5 |
                                                       (c.blue >> 3)));
      break;
    case PixelFormat::Bits16:
      writeLE16(r + 2 * x, static_cast<std::uint16_t>((c.red >> 3) << 11 | (c.green >> 2) << 5 |
                                                       (c.blue >> 3)));
      break;
    case PixelFormat::Bits24:
      r[3 * x] = c.blue;
      r[3 * x + 1] = c.green;
      r[3 * x + 2] = c.red;
      break;
    case PixelFormat::Bits32:
      r[4 * x] = c.blue;
      r[4 * x + 1] = c.green;
      r[4 * x + 2] = c.red;
      r[4 * x + 3] = c.alpha;
      break;
  }
}

void Bitmap::fill(Bgra c) {
  if (empty()) return;
  // Only the first row goes through setPixel, so a palette fill searches only width times; the
  // other rows are byte copies of it, which works for every format since all rows share one
  // stride.
  for (int x = 0; x < width_; ++x) setPixel(x, 0, c);
  for (int y = 1; y < height_; ++y) std::copy(row(0).begin(), row(0).end(), row(y).begin());
}

void Bitmap::convertTo(PixelFormat target) { convertTo(target, defaultPalette(target)); }

void Bitmap::convertTo(PixelFormat target, const Palette& palette) {
  // Nothing to do when the format stays and, for palette targets, the palette is already equal by
  // value.
  if (target == format_ && (!isIndexed(target) || palette_ == palette)) return;
  // Results go into a fresh bitmap that replaces this one at the end, so source pixels are read
  // unchanged throughout.
  Bitmap out(width_, height_, target, isIndexed(target) ? palette : Palette{});
  const bool direct = format_ == PixelFormat::Bits32 || format_ == PixelFormat::Bits24;
  if (isIndexed(target) && direct && std::size_t(width_) * height_ > kCellSearchPixels &&
      out.palette_.size() <= 256) {
    // Large pictures may hold many colours: each one's search is cut to the candidates of its
    // cell of the colour cube.
    std::optional<NearestColour> own;
    const NearestColour& nearest = searchFor(out.palette_, own);
    // Direct sources are read as raw bytes, 4 or 3 a pixel, with bytes 2, 1 and 0 as red, green
    // and blue.
    const std::size_t bytes = format_ == PixelFormat::Bits32 ? 4 : 3;
    const int bits = bitsPerPixel(target);
    // Bands of rows on every core, each row's indices found first and then packed.
    constexpr int kBand = 32;
    // Each band writes only its own rows of `out` and its own index buffer, while the search is
    // shared and only read. A 100-row picture gives 4 bands, the last covering rows 96 to 99.
    parallelFor(static_cast<std::size_t>((height_ + kBand - 1) / kBand), hardwareThreads(), [&](std::size_t band) {
      // The 7 extra zeroed entries let the 1-bit packer read whole groups of 8: a 10-pixel row
      // packs into 2 bytes and reads indices 0 to 15 of 17.
      std::vector<std::uint8_t> indices(static_cast<std::size_t>(width_) + 7, 0);
      const int end = std::min(height_, static_cast<int>(band + 1) * kBand);
      for (int y = static_cast<int>(band) * kBand; y < end; ++y) {
        const std::uint8_t* p = row(y).data();
        for (int x = 0; x < width_; ++x, p += bytes)
          indices[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(nearest({p[2], p[1], p[0]}));
        packIndices(indices, bits, out.row(y));
      }
    });
  } else if (isIndexed(target)) {
    // Pictures hold few distinct colours: remember each one's nearest entry.
    std::unordered_map<std::uint32_t, int> nearest;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const Bgra c = pixel(x, y);
        // Each distinct colour is searched once; later pixels of that colour reuse its index.
        auto [it, added] = nearest.try_emplace(key(c), 0);
        if (added) it->second = nearestIndex(out.palette_, {c.red, c.green, c.blue});
        out.setIndex(x, y, it->second);
      }
  } else {
    // Direct targets convert through Bgra, so palette sources expand through their palette and
    // narrower targets drop low bits.
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.setPixel(x, y, pixel(x, y));
  }
  *this = std::move(out);
}

Bitmap alphaLevels(const Bitmap& picture) {
  // An 8-bit grey-palette bitmap holding one alpha byte a pixel.
  Bitmap levels(picture.width(), picture.height(), PixelFormat::Bits8, greyPalette());
  std::vector<std::uint8_t>& to = levels.data();
  if (picture.format() == PixelFormat::Bits32) {
    const std::vector<std::uint8_t>& from = picture.data();
    // Neither buffer has row padding (width and 4 * width bytes a row), so byte i of the levels is
    // the alpha at byte 4i + 3 of the picture.
    for (std::size_t i = 0; i < to.size(); ++i) to[i] = from[i * 4 + 3];
  } else {
    // Formats without alpha count as fully opaque.
    std::fill(to.begin(), to.end(), 255);
  }
  return levels;
}

bool Bitmap::alphaAllZero() const {
  // Only 32-bit bitmaps have alpha; an empty 32-bit bitmap counts as all zero.
  if (format_ != PixelFormat::Bits32) return false;
  for (std::size_t i = 3; i < data_.size(); i += 4)
    if (data_[i] != 0) return false;
  return true;
}

void Bitmap::draw(const Bitmap& src, int x, int y, bool opaqueWhenAlphaZero) {
  // Clipped target rectangle; target (tx, ty) takes source (tx - x, ty - y). With x = -3, a
  // 10-wide source and an 8-wide target, columns 0 to 6 take source columns 3 to 9.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(width_, x + src.width()), y1 = std::min(height_, y + src.height());
  if (x0 >= x1 || y0 >= y1) return;
  // alphaAllZero is false for every format but 32-bit, so forced opacity only ever applies to
  // 32-bit sources.
  const bool forceOpaque = opaqueWhenAlphaZero && src.alphaAllZero();
  if (sameLayout(src) && !isIndexed(format_)) {
    const std::size_t bytes = static_cast<std::size_t>(bitsPerPixel(format_) / 8);
    for (int ty = y0; ty < y1; ++ty) {
      auto from = src.row(ty - y).subspan(static_cast<std::size_t>(x0 - x) * bytes,
                                          static_cast<std::size_t>(x1 - x0) * bytes);
      std::copy(from.begin(), from.end(), row(ty).begin() + static_cast<std::ptrdiff_t>(x0 * bytes));
      // Opaque alpha is written after the copy, at the fourth byte of each pixel.
      if (forceOpaque)
        for (int tx = x0; tx < x1; ++tx) row(ty)[static_cast<std::size_t>(tx) * 4 + 3] = 255;
    }
    return;
  }
  if (sameLayout(src)) {
    for (int ty = y0; ty < y1; ++ty)
      for (int tx = x0; tx < x1; ++tx) setIndex(tx, ty, src.index(tx - x, ty - y));
    return;
  }
  assert(format_ == PixelFormat::Bits32);
  // Differing layouts are drawn only onto a 32-bit target; any other target is left unchanged.
  if (format_ != PixelFormat::Bits32) return;
  for (int ty = y0; ty < y1; ++ty)
    for (int tx = x0; tx < x1; ++tx) {
      Bgra c = src.pixel(tx - x, ty - y);
      if (forceOpaque) c.alpha = 255;
      setPixel(tx, ty, c);
    }
}

}  // namespace vexilo::core
