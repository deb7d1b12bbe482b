// The macOS app-icon grid (macOS 11 and later): a canvas of 1024 points holding a rounded square
// 824 points wide, 100 points in from every side, whose corners curve continuously. The square
// is the superellipse |x|^5 + |y|^5 = 1 over its half-width: its corners meet the diagonal
// where a circular corner of 185.4 points would, with no jump in curvature where they start.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bitmap.h"

namespace vexilo::imageops {

inline constexpr double kGridPoints = 1024;
inline constexpr double kShapePoints = 824;
inline constexpr double kShapeMarginPoints = 100;

// How much of each pixel of a `side` × `side` canvas the shape covers, row by row, 0 (outside)
// to 255 (inside); the edge is sampled on 16 lines a pixel and exactly along each line.
std::vector<std::uint8_t> appIconShapeCoverage(int side);

// A 32-bit picture's alpha multiplied by the coverage of the shape on a canvas of its width (the
// picture square).
void clipToAppIconShape(core::Bitmap& picture);

// `top` (32-bit, straight alpha) laid over `bottom` of the same size, its alpha scaled by
// `opacity` (0..1): source-over, the result in straight alpha.
void compositeOver(core::Bitmap& bottom, const core::Bitmap& top, double opacity = 1.0);

// A drop shadow: one colour, the alpha of `picture` blurred (a Gaussian of `blurSigma` pixels),
// moved `offsetY` pixels down and scaled by `opacity`.
struct ShadowStyle {
  double opacity;
  double offsetPoints;  // down, on the 1024-point grid
  double blurPoints;    // the Gaussian's standard deviation, on the grid
};
// The shadow the grid puts under an app icon.
inline constexpr ShadowStyle kAppIconShadow{0.3, 10, 10};
core::Bitmap softShadow(const core::Bitmap& picture, core::Bgra colour, double opacity, double offsetY, double blurSigma);

// How a picture that is not square goes into the shape: scaled to fill it, the longer side
// cropped (Cover), or scaled to fit inside it whole (Contain).
enum class ArtworkFit { Cover, Contain };
inline constexpr int kMaxShapePadPercent = 40;
struct AppIconShaping {
  ArtworkFit fit = ArtworkFit::Cover;
  int padPercent = 0;
};

// The colour a picture stands on: the mean of its four corner pixels, alpha included (a
// transparent background stays transparent).
core::Bgra artworkBackground(const core::Bitmap& artwork);

// A full-bleed picture made an app icon of `side` pixels on the grid: the shape filled with the
// picture's background, the picture scaled (Lanczos) into the shape's square inset by
// `padPercent` (0..40) of the shape's side and fitted as `fit` says, clipped to the shape, over
// the grid's black drop shadow; transparent around. An empty picture gives an empty one.
core::Bitmap placeInAppIconShape(const core::Bitmap& artwork, int side, ArtworkFit fit, int padPercent);

// A menu-bar template picture: black, each pixel's alpha its alpha times one minus its
// luminance, the Rec. 709 weights over the stored sRGB values (no linearising):
// alpha' = round(alpha * (1 - (0.2126 R + 0.7152 G + 0.0722 B) / 255)). Dark parts stay
// opaque, light parts go transparent; the system tints what is left.
core::Bitmap templateFromPicture(const core::Bitmap& picture);

}  // namespace vexilo::imageops
