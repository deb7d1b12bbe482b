/*
 * Rasterises the superellipse app-icon shape into per-pixel coverage and builds app icons with it.
 * placeInAppIconShape fills a square with the colour of the artwork's corners and scales the
 * artwork into the padded inner box. It composites the two, clips the result to the shape's
 * coverage, then makes a blurred, offset shadow from the clipped shape and lays the shape over it.
 * gaussianBlur serves softShadow only. toByte does the rounding and clamping for every channel
 * written. templateFromPicture stands apart and turns luminance into alpha.
 */
#include "imageops/app_icon_shape.h"

#include <algorithm>
#include <cmath>

#include "imageops/resize.h"

namespace vexilo::imageops {

namespace {

// Horizontal sample lines per pixel row when measuring coverage.
constexpr int kLinesPerPixel = 16;

// Rounds to nearest and clamps, so blur overshoot or sums past 255 stay in range.
std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// A Gaussian over a plane of width × height floats, zero outside it, approached by three box
// blurs whose widths give the same variance: each costs the same whatever the deviation.
void gaussianBlur(std::vector<float>& plane, int width, int height, double sigma) {
  if (sigma <= 0) return;
  // Box widths for three boxes: for σ = 2, ideal = √17 ≈ 4.12, lower = 3, and more =
  // round((48−27−36−9)/−16) = 2. That gives two boxes of width 3 (radius 1) and one of width 5
  // (radius 2).
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(ideal);
  if (lower % 2 == 0) --lower;
  const int more = static_cast<int>(std::lround((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4)));
  std::vector<float> out(plane.size());
  // A sliding-window sum along each line. lineStep and pixelStep let the same code run across rows
  // and down columns. Dividing by the full window width even at the ends counts samples outside
  // the plane as zero.
  const auto pass = [&](int radius, int lines, int length, std::size_t lineStep, std::size_t pixelStep) {
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
      const auto at = [&](int i) -> float& { return plane[static_cast<std::size_t>(line) * lineStep + static_cast<std::size_t>(i) * pixelStep]; };
      double sum = 0;
      // Seeds the window with samples 0..radius−1. Each step then adds i+radius and drops
      // i−radius−1, so the sum spans i−radius..i+radius.
      for (int i = 0; i < std::min(radius, length); ++i) sum += at(i);
      for (int i = 0; i < length; ++i) {
        if (i + radius < length) sum += at(i + radius);
        if (i - radius - 1 >= 0) sum -= at(i - radius - 1);
        out[static_cast<std::size_t>(line) * lineStep + static_cast<std::size_t>(i) * pixelStep] = static_cast<float>(sum) * scale;
      }
    }
    // Every output element is written in each pass, so swapping makes the result the next pass's
    // input without clearing.
    plane.swap(out);
  };
  for (int box = 0; box < 3; ++box) {
    const int radius = ((box < more ? lower : lower + 2) - 1) / 2;
    pass(radius, height, width, static_cast<std::size_t>(width), 1);
    pass(radius, width, height, 1, static_cast<std::size_t>(width));
  }
}

}  // namespace

std::vector<std::uint8_t> appIconShapeCoverage(int side) {
  // A negative side is treated as zero and gives empty coverage.
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(std::max(side, 0)) * static_cast<std::size_t>(std::max(side, 0)));
  const double centre = side / 2.0;
  // The shape's half-width in pixels. At side 1024 it is 412, around centre 512.
  const double half = side * (kShapePoints / 2) / kGridPoints;
  std::vector<double> sums(static_cast<std::size_t>(std::max(side, 0)));
  for (int y = 0; y < side; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int line = 0; line < kLinesPerPixel; ++line) {
      // The sample line's distance from the centre as a fraction of the half-width. Lines with v ≥
      // 1 lie outside the shape.
      const double v = std::abs(y + (line + 0.5) / kLinesPerPixel - centre) / half;
      if (v >= 1) continue;
      // The superellipse's horizontal half-extent at this line: half·(1−v⁵)^(1/5), the full
      // half-width at v = 0.
      const double reach = half * std::pow(1 - std::pow(v, 5), 0.2);
      const double left = centre - reach, right = centre + reach;
      // Each pixel gets the exact overlap of [x, x+1] with [left, right]. The 16 lines are
      // averaged and scaled to 0..255.
      for (int x = std::max(0, static_cast<int>(left)); x < std::min(side, static_cast<int>(std::ceil(right))); ++x)
        sums[static_cast<std::size_t>(x)] += std::clamp(std::min(x + 1.0, right) - std::max(double(x), left), 0.0, 1.0);
    }
    for (int x = 0; x < side; ++x)
      coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)] = toByte(255 * sums[static_cast<std::size_t>(x)] / kLinesPerPixel);
  }
  return coverage;
}

void clipToAppIconShape(core::Bitmap& picture) {
  picture.convertTo(core::PixelFormat::Bits32);
  const std::vector<std::uint8_t> coverage = appIconShapeCoverage(picture.width());
  // Coverage is square at the picture's width. Rows past the width (a tall picture) are made fully
  // transparent below.
  for (int y = 0; y < std::min(picture.height(), picture.width()); ++y) {
    auto row = picture.row(y);
    for (int x = 0; x < picture.width(); ++x) {
      std::uint8_t& alpha = row[static_cast<std::size_t>(x) * 4 + 3];
      // Alpha times coverage over 255, rounded.
      alpha = static_cast<std::uint8_t>((alpha * coverage[static_cast<std::size_t>(y * picture.width() + x)] + 127) / 255);
    }
  }
  for (int y = picture.width(); y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.row(y)[static_cast<std::size_t>(x) * 4 + 3] = 0;
}

void compositeOver(core::Bitmap& bottom, const core::Bitmap& top, double opacity) {
  bottom.convertTo(core::PixelFormat::Bits32);
  // Only the area both pictures share is composited.
  const int width = std::min(bottom.width(), top.width()), height = std::min(bottom.height(), top.height());
  for (int y = 0; y < height; ++y) {
    auto out = bottom.row(y);
    for (int x = 0; x < width; ++x) {
      const core::Bgra t = top.pixel(x, y);
      // Straight-alpha source-over: result alpha is ta + ba(1−ta), and colours are weighted by
      // their alphas and divided back by it. Skipping ta ≤ 0 keeps a above zero for that division.
      // A half-transparent top over an opaque bottom gives a = 1.
      const double ta = t.alpha / 255.0 * opacity;
      if (ta <= 0) continue;
      std::uint8_t* b = &out[static_cast<std::size_t>(x) * 4];
      const double ba = b[3] / 255.0 * (1 - ta);
      const double a = ta + ba;
      const auto mix = [&](std::uint8_t tc, std::uint8_t bc) { return toByte((tc * ta + bc * ba) / a); };
      b[0] = mix(t.blue, b[0]);
      b[1] = mix(t.green, b[1]);
      b[2] = mix(t.red, b[2]);
      b[3] = toByte(255 * a);
    }
  }
}

core::Bitmap softShadow(const core::Bitmap& picture, core::Bgra colour, double opacity, double offsetY, double blurSigma) {
  const int width = picture.width(), height = picture.height();
  std::vector<float> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The offset is rounded to whole rows. Rows shifted in from above the picture stay at zero
  // alpha.
  const int shift = static_cast<int>(std::lround(offsetY));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (const int from = y - shift; from >= 0 && from < height)
        alpha[static_cast<std::size_t>(y * width + x)] = picture.pixel(x, from).alpha;
  gaussianBlur(alpha, width, height, blurSigma);
  core::Bitmap shadow(width, height, core::PixelFormat::Bits32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      shadow.setPixel(x, y, {colour.blue, colour.green, colour.red, toByte(alpha[static_cast<std::size_t>(y * width + x)] * opacity)});
  return shadow;
}

core::Bgra artworkBackground(const core::Bitmap& artwork) {
  if (artwork.empty()) return {};
  const int right = artwork.width() - 1, bottom = artwork.height() - 1;
  const core::Bgra corners[] = {artwork.pixel(0, 0), artwork.pixel(right, 0), artwork.pixel(0, bottom),
                                artwork.pixel(right, bottom)};
  // The colours weighed by their alpha, so that a transparent corner lends no colour.
  double alpha = 0, blue = 0, green = 0, red = 0;
  for (const core::Bgra& c : corners) {
    alpha += c.alpha;
    blue += c.blue * c.alpha;
    green += c.green * c.alpha;
    red += c.red * c.alpha;
  }
  // With all four corners transparent, the default colour is returned.
  if (alpha <= 0) return {};
  // The alpha is the corners' mean. Two opaque white corners and two transparent ones give white
  // at alpha round(127.5) = 128.
  return {toByte(blue / alpha), toByte(green / alpha), toByte(red / alpha), toByte(alpha / 4)};
}

core::Bitmap placeInAppIconShape(const core::Bitmap& artwork, int side, ArtworkFit fit, int padPercent) {
  if (artwork.empty() || side < 1) return {};
  core::Bitmap shape(side, side, core::PixelFormat::Bits32);
  shape.fill(artworkBackground(artwork));
  // The box the picture is fitted to: the shape's square less the padding, whole pixels that
  // cover it.
  const double centre = side / 2.0;
  // The inner box in pixels. At side 1024 with 10% padding, inner = 824·0.9 = 741.6, from =
  // floor(512−370.8) = 141 and box = 883−141 = 742.
  const double inner = side * kShapePoints / kGridPoints * (100 - std::clamp(padPercent, 0, kMaxShapePadPercent)) / 100;
  const int from = static_cast<int>(std::floor(centre - inner / 2));
  const int box = static_cast<int>(std::ceil(centre + inner / 2)) - from;
  const int w = artwork.width(), h = artwork.height();
  // Cover scales the shorter side to the box, so the longer side overflows and is cut by the
  // canvas and the shape's clip. Contain scales the longer side, so all of the artwork fits.
  const double scale = static_cast<double>(box) / (fit == ArtworkFit::Cover ? std::min(w, h) : std::max(w, h));
  const PictureSize size{std::max(1, static_cast<int>(std::lround(w * scale))), std::max(1, static_cast<int>(std::lround(h * scale)))};
  const core::Bitmap scaled = std::move(resizeLanczos(artwork, {&size, 1}).front());
  core::Bitmap layer(side, side, core::PixelFormat::Bits32);
  layer.draw(scaled, from + (box - size.width) / 2, from + (box - size.height) / 2);
  // Compositing before clipping lets one clip shape both the background and the artwork.
  compositeOver(shape, layer);
  clipToAppIconShape(shape);
  // Pixels per grid point, which scales the shadow's offset and blur to this side.
  const double points = side / kGridPoints;
  core::Bitmap icon = softShadow(shape, core::kBlack, kAppIconShadow.opacity, kAppIconShadow.offsetPoints * points,
                                 kAppIconShadow.blurPoints * points);
  // The shadow is made from the clipped shape, and the shape is then laid over it. Only the shadow
  // shows outside the shape.
  compositeOver(icon, shape);
  return icon;
}

core::Bitmap templateFromPicture(const core::Bitmap& picture) {
  core::Bitmap out(picture.width(), picture.height(), core::PixelFormat::Bits32);
  // Weights in ten-thousandths: 255 * 10000 is white.
  constexpr unsigned kWhite = 2550000;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const core::Bgra c = picture.pixel(x, y);
      // Rec. 709 weights in ten-thousandths summing to 10000, so light never exceeds kWhite. Mid
      // grey 128 at full alpha gives 325125000 / 2550000 → 127; black stays 255.
      const unsigned light = 2126u * c.red + 7152u * c.green + 722u * c.blue;
      out.setPixel(x, y, {0, 0, 0, static_cast<std::uint8_t>((c.alpha * (kWhite - light) + kWhite / 2) / kWhite)});
    }
  return out;
}

}  // namespace vexilo::imageops
