#include "codecs/png_codec.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <string_view>
#include <vector>

#include "codecs/colour_profile.h"
#include "codecs/png_encoder.h"
#include "codecs/png_optimizer.h"
#include "codecs/png_plain_reader.h"

namespace vexilo::core {

bool embeddedSizeAllowed(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel) {
  return width > 0 && height > 0 && width <= kMaxEmbeddedSide && height <= kMaxEmbeddedSide &&
         width * height * bytesPerPixel <= kMaxEmbeddedBytes;
}

bool isPng(Bytes data) {
  return data.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

namespace {

// Frees the simplified-API state on every path.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

std::optional<ByteBuffer> nonEmpty(ByteBuffer bytes) {
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

// libpng's reading state over a span; png_error (a damaged or truncated file) ends in the
// setjmp of readHeader or readPixels, which hold no objects with destructors.
struct PngReader {
  Bytes data;
  std::size_t pos = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  explicit PngReader(Bytes bytes) : data(bytes) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
    if (png) info = png_create_info_struct(png);
    if (info) png_set_read_fn(png, this, read);
  }
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  static void read(png_structp png, png_bytep out, png_size_t n) {
    auto* self = static_cast<PngReader*>(png_get_io_ptr(png));
    if (n > self->data.size() - self->pos) png_error(png, "truncated");
    std::memcpy(out, self->data.data() + self->pos, n);
    self->pos += n;
  }
  static void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
  static void ignore(png_structp, png_const_charp) {}
};

// Reads the header and asks for rows of 8-bit blue, green, red, alpha. Samples are taken as
// sRGB-encoded values: 16-bit ones are rounded to 8 bits (never treated as linear light), and
// a file is read as stored unless its gAMA chunk gives another encoding than sRGB's, which is
// then converted to it, as a colour-managed viewer shows it (unless `useGamma` is off: a colour
// profile then converts the samples).
bool readHeader(png_structp png, png_infop info, bool wholeFile, bool useGamma, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int limit = wholeFile ? Bitmap::kMaxDimension : kMaxEmbeddedSide;
  png_set_user_limits(png, limit, limit);
  png_read_info(png, info);
  png_set_expand(png);  // palettes, grey below 8 bits and tRNS to 8-bit samples with alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_fixed_point fileGamma = 0;
  if (useGamma && !png_get_valid(png, info, PNG_INFO_sRGB) && png_get_gAMA_fixed(png, info, &fileGamma) && fileGamma > 0)
    png_set_gamma_fixed(png, PNG_GAMMA_sRGB, fileGamma);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  return true;
}

bool readPixels(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// Whether the chunks run whole from the signature to an IEND chunk: the decoder stops at the
// last row and would not notice a file cut after it.
bool chunksWhole(Bytes data) {
  std::size_t pos = kPngSignature.size();
  while (inRange(data.size(), pos, 8)) {
    const std::size_t length = readBE32(data.data() + pos);
    if (!inRange(data.size() - pos - 8, length, 4)) return false;  // data and CRC
    if (std::equal(data.begin() + static_cast<std::ptrdiff_t>(pos) + 4, data.begin() + static_cast<std::ptrdiff_t>(pos) + 8, "IEND"))
      return true;
    pos += 12 + length;
  }
  return false;
}

// The picture of a PNG file whose chunks run whole, read by libpng.
std::optional<Bitmap> readWithLibpng(Bytes data, bool wholeFile, bool fileGamma = true) {
  PngReader reader(data);
  if (!reader.png || !reader.info) return std::nullopt;
  png_uint_32 width = 0, height = 0;
  // The header's size is checked before the pixels are given room.
  if (!readHeader(reader.png, reader.info, wholeFile, fileGamma, &width, &height) ||
      !(wholeFile ? Bitmap::sizeAllowed(width, height) : embeddedSizeAllowed(width, height, 4)) ||
      png_get_rowbytes(reader.png, reader.info) != std::size_t{width} * 4)
    return std::nullopt;
  Bitmap picture(static_cast<int>(width), static_cast<int>(height), PixelFormat::Bits32);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = picture.row(static_cast<int>(y)).data();
  if (!readPixels(reader.png, reader.info, rows.data())) return std::nullopt;
  return picture;
}

// The chunks before the pixels that tell the colours: sRGB, iCCP (its zlib stream), cHRM, gAMA.
struct ColourChunks {
  bool srgb = false;
  Bytes profile;
  std::optional<Chromaticities> chromaticities;
  double gamma = 0;
  bool grey = false;
};

ColourChunks colourChunks(Bytes data) {
  ColourChunks found;
  std::size_t pos = kPngSignature.size();
  while (inRange(data.size(), pos, 8)) {
    const std::size_t length = readBE32(data.data() + pos);
    if (!inRange(data.size() - pos - 8, length, 4)) break;
    const std::string_view type(reinterpret_cast<const char*>(data.data()) + pos + 4, 4);
    const Bytes body = data.subspan(pos + 8, length);
    const auto number = [&](std::size_t i) { return readBE32(body.data() + 4 * i) / 100000.0; };
    if (type == "IDAT" || type == "IEND") break;
    if (type == "IHDR" && length == 13) {
      found.grey = (body[9] & 2) == 0;  // no colour bit: grey, with or without alpha
    } else if (type == "sRGB") {
      found.srgb = true;
    } else if (type == "gAMA" && length == 4) {
      found.gamma = number(0);
    } else if (type == "cHRM" && length == 32) {
      found.chromaticities = Chromaticities{{number(0), number(1)}, {number(2), number(3)}, {number(4), number(5)}, {number(6), number(7)}};
    } else if (type == "iCCP") {
      // A name of 1 to 79 bytes, its NUL, the compression method (0, zlib), the stream.
      const auto nul = std::find(body.begin(), body.end(), std::uint8_t{0});
      const std::size_t name = static_cast<std::size_t>(nul - body.begin());
      if (name >= 1 && name <= 79 && name + 2 < body.size() && body[name + 1] == 0) found.profile = body.subspan(name + 2);
    }
    pos += 12 + length;
  }
  return found;
}

std::optional<Bitmap> readPng(Bytes data, bool wholeFile, bool fileGamma) {
  if (auto picture = readPlainPng(data, wholeFile)) return picture;  // never a file with gAMA
  return readWithLibpng(data, wholeFile, fileGamma);
}

}  // namespace

std::optional<Bitmap> decodePng(Bytes data, bool wholeFile, std::string* profileName) {
  if (!isPng(data) || !chunksWhole(data)) return std::nullopt;
  // sRGB before iCCP before cHRM with gAMA; a profile refused leaves the file read as untagged.
  const ColourChunks colour = colourChunks(data);
  const bool chromaticities = colour.chromaticities && colour.gamma > 0 && !isSrgbChromaticities(*colour.chromaticities);
  if (colour.srgb || (colour.profile.empty() && !chromaticities)) return readPng(data, wholeFile, true);
  auto picture = readPng(data, wholeFile, false);
  if (!picture) return picture;
  if (const auto profile = colour.profile.empty() ? std::nullopt : inflateProfile(colour.profile)) {
    if (auto name = convertProfileToSrgb(*picture, *profile, colour.grey)) {
      if (profileName) *profileName = std::move(*name);
      return picture;
    }
  }
  if (chromaticities && convertChromaticitiesToSrgb(*picture, *colour.chromaticities, colour.gamma)) return picture;
  return colour.gamma > 0 ? readPng(data, wholeFile, true) : picture;
}

std::optional<DeclaredSize> pngRefusedSize(Bytes data, bool wholeFile) {
  // The signature, then the IHDR chunk: length, type, width, height.
  if (!isPng(data) || data.size() < 24 || !std::equal(data.begin() + 12, data.begin() + 16, "IHDR")) return std::nullopt;
  const std::int64_t width = readBE32(data.data() + 16), height = readBE32(data.data() + 20);
  if (width == 0 || height == 0) return std::nullopt;
  const bool allowed = wholeFile ? Bitmap::sizeAllowed(width, height)
                                 : embeddedSizeAllowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 4);
  if (allowed) return std::nullopt;
  return DeclaredSize{width, height};
}

std::optional<Bitmap> decodePngThroughLibpng(Bytes data, bool wholeFile) {
  if (!isPng(data) || !chunksWhole(data)) return std::nullopt;
  return readWithLibpng(data, wholeFile);
}

namespace {

// One conversion often writes the same picture twice: the 256-pixel .ico entry and the icns's
// ic08 when both files are written. The last few small pictures encoded on this thread are
// remembered beside their files, and a picture equal to one of them byte for byte gets the same
// file again without being encoded anew.
class RecentPngs {
 public:
  static constexpr std::size_t kMaxPixels = 256 * 256;

  const ByteBuffer* find(const Bitmap& picture, bool srgb) const {
    for (const Entry& e : entries_)
      if (e.width == picture.width() && e.height == picture.height() && e.srgb == srgb && e.pixels == picture.data())
        return &e.png;
    return nullptr;
  }
  void add(const Bitmap& picture, bool srgb, const ByteBuffer& png) {
    if (entries_.size() == kEntries) entries_.erase(entries_.begin());
    entries_.push_back({picture.width(), picture.height(), srgb, picture.data(), png});
  }

 private:
  static constexpr std::size_t kEntries = 4;
  struct Entry {
    int width, height;
    bool srgb;
    std::vector<std::uint8_t> pixels;
    ByteBuffer png;
  };
  std::vector<Entry> entries_;
};

std::atomic<PngEffort> effort{PngEffort::Fast};

// The file of a 32-bit picture at the effort asked for.
std::optional<ByteBuffer> encodeBits32(const Bitmap& picture, PngEffort asked) {
  if (asked == PngEffort::Fast)
    return nonEmpty(encodeBgraPng(picture.data(), picture.width(), picture.height(), picture.stride()));
  return nonEmpty(encodeSmallestPng(picture.data(), picture.width(), picture.height(), picture.stride()));
}

}  // namespace

void setPngEffort(PngEffort e) { effort.store(e, std::memory_order_relaxed); }
PngEffort pngEffort() { return effort.load(std::memory_order_relaxed); }

std::optional<ByteBuffer> encodePng(const Bitmap& picture) {
  if (picture.empty()) return std::nullopt;
  const PngEffort asked = pngEffort();
  if (picture.format() == PixelFormat::Bits32) {  // already rows of blue, green, red, alpha bytes
    if (std::size_t(picture.width()) * std::size_t(picture.height()) > RecentPngs::kMaxPixels)
      return encodeBits32(picture, asked);
    thread_local RecentPngs recent[2];  // one for each effort
    RecentPngs& memo = recent[asked == PngEffort::Smallest];
    const bool srgb = pngSrgbChunk();
    if (const ByteBuffer* known = memo.find(picture, srgb)) return *known;
    auto png = encodeBits32(picture, asked);
    if (png) memo.add(picture, srgb, *png);
    return png;
  }
  Bitmap copy = picture;
  copy.convertTo(PixelFormat::Bits32);
  return encodeBits32(copy, asked);
}

std::optional<ByteBuffer> encodeShownPng(const Bitmap& picture) {
  if (picture.format() != PixelFormat::Bits32 || !picture.alphaAllZero()) return encodePng(picture);
  Bitmap opaque(picture.width(), picture.height(), PixelFormat::Bits32);
  opaque.draw(picture, 0, 0, true);
  return encodePng(opaque);
}

}  // namespace vexilo::core
