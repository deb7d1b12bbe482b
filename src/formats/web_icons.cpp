#include "formats/web_icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "codecs/png_codec.h"
#include "core/messages.h"
#include "formats/json.h"
#include "formats/sized_family.h"
#include "formats/svg_reader.h"
#include "imageops/app_icon_shape.h"

namespace vexilo::formats {

namespace {

constexpr int kAppleTouchSide = 180;
constexpr int kAppleTouchInset = 10;
constexpr int kMaskableSide = 512;
constexpr double kSafeRadius = 0.4 * kMaskableSide;
constexpr std::array<int, 3> kFaviconSizes = {16, 32, 48};

// How far from the centre of a square picture its visible pixels reach: the farthest corner of
// any pixel whose alpha is not 0.
double reach(const core::Bitmap& picture) {
  const double centre = picture.width() / 2.0;
  double farthest = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y).alpha) {
        const double dx = std::max(std::abs(x - centre), std::abs(x + 1 - centre));
        const double dy = std::max(std::abs(y - centre), std::abs(y + 1 - centre));
        farthest = std::max(farthest, std::hypot(dx, dy));
      }
  return farthest;
}

// The picture as large as it goes with nothing of it outside the safe circle, at an even side so
// that it sits centred on whole pixels. The side is worked out from how far the picture reaches
// and checked on the picture made, as resampling may spread it a little; after two tries, the
// square inscribed in the circle, which holds any picture.
std::optional<core::Bitmap> maskableContent(const core::IconSet& board, SvgDrawing* drawing) {
  const int inscribed = 2 * static_cast<int>(kSafeRadius / std::sqrt(2.0));
  int side = kMaskableSide;
  for (int attempt = 0;; ++attempt) {
    auto picture = pictureAtSize(board, side, drawing);
    if (!picture) return std::nullopt;
    const double reached = reach(*picture);
    if (reached <= kSafeRadius) return picture;
    side = attempt < 2 ? std::min(side - 2, 2 * static_cast<int>(side * kSafeRadius / reached / 2)) : inscribed;
  }
}

// `picture` centred on a square of `side` pixels filled with `background`.
core::Bitmap overBackground(const core::Bitmap& picture, int side, core::Bgra background) {
  core::Bitmap layer(side, side, core::PixelFormat::Bits32);
  layer.draw(picture, (side - picture.width()) / 2, (side - picture.height()) / 2);
  core::Bitmap canvas(side, side, core::PixelFormat::Bits32);
  canvas.fill(background);
  imageops::compositeOver(canvas, layer);
  return canvas;
}

}  // namespace

Encoded webIconFiles(const core::IconSet& board, const std::filesystem::path& dir, std::string_view name,
                     core::Bgra background, SvgDrawing* drawing) {
  background.alpha = 255;
  Encoded encoded;
  std::string links;
  const auto add = [&](const char* file, core::ByteBuffer bytes, const char* link) {
    encoded.files.push_back({(dir / file).string(), std::move(bytes)});
    if (link) links += std::string(link) + "\n";
  };
  const Encoded favicon = icoOfSizes(board, kFaviconSizes, drawing, false, {});
  if (favicon.result == Encoded::Files)
    add("favicon.ico", favicon.files.front().bytes, R"(<link rel="icon" href="/favicon.ico" sizes="32x32">)");
  if (drawing)
    add("favicon.svg", core::ByteBuffer(drawing->document().begin(), drawing->document().end()),
        R"(<link rel="icon" href="/favicon.svg" type="image/svg+xml">)");

  std::optional<core::Bitmap> touch = pictureAtSize(board, kAppleTouchSide - 2 * kAppleTouchInset, drawing);
  if (touch) touch = overBackground(*touch, kAppleTouchSide, background);
  std::optional<core::Bitmap> maskable = maskableContent(board, drawing);
  if (maskable) maskable = overBackground(*maskable, kMaskableSide, background);
  // The PNG files, each but the first named in the manifest.
  const struct {
    const char* file;
    std::optional<core::Bitmap> picture;
    const char* purpose;
  } pngs[] = {{"apple-touch-icon.png", std::move(touch), nullptr},
              {"icon-192.png", pictureAtSize(board, 192, drawing), nullptr},
              {"icon-512.png", pictureAtSize(board, 512, drawing), nullptr},
              {"icon-512-maskable.png", std::move(maskable), "maskable"}};
  std::string icons;
  for (const auto& png : pngs) {
    if (!png.picture) continue;
    auto bytes = core::encodePng(*png.picture);
    if (!bytes) return Encoded::failed((dir / png.file).string());
    const bool touchIcon = &png == pngs;
    add(png.file, std::move(*bytes), touchIcon ? R"(<link rel="apple-touch-icon" href="/apple-touch-icon.png">)" : nullptr);
    if (touchIcon) continue;
    const std::string side = std::to_string(png.picture->width());
    icons += std::string(icons.empty() ? "" : ",\n") + "    {\"src\": " + jsonQuoted(png.file) + ", \"sizes\": \"" + side +
             "x" + side + "\", \"type\": \"image/png\"" +
             (png.purpose ? std::string(", \"purpose\": \"") + png.purpose + "\"" : "") + "}";
  }
  if (encoded.files.empty()) return Encoded::refused(core::msg::kNothingToSave);

  // Relative to the manifest's own address, so that the folder works below the site's root too.
  const std::string manifest = "{\n  \"name\": " + jsonQuoted(name) + ",\n  \"icons\": [\n" + icons +
                               (icons.empty() ? "" : "\n") + "  ]\n}\n";
  add("site.webmanifest", core::ByteBuffer(manifest.begin(), manifest.end()),
      R"(<link rel="manifest" href="/site.webmanifest">)");
  encoded.note = links;
  return encoded;
}

}  // namespace vexilo::formats
