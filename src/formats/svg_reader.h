// SVG drawings (.svg, and .svgz compressed with gzip), rendered by librsvg at each icon size
// rather than scaled from one picture. librsvg is given no base file, so it opens nothing; what
// refers outside the document (a link to a file or an address, a CSS @import or url(), a colour
// profile's file) is taken out before it sees the text, and named. Refused are only documents
// that cannot be rendered safely: over a size, nesting or element limit, with entities that are
// more than names, or a drawing size that makes no sense. Rendering is bounded in time.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "core/bytes.h"
#include "flows/decoded_family.h"

namespace vexilo::formats {

// The largest document read, after decompression.
inline constexpr std::size_t kMaxSvgBytes = std::size_t{4} << 20;
// The deepest nesting of elements and the most elements a document may have.
inline constexpr int kMaxSvgDepth = 64;
inline constexpr int kMaxSvgElements = 50000;
// All the renderings of one drawing together take at most this long.
inline constexpr std::chrono::milliseconds kSvgRenderBudget{8000};

// Whether the bytes are an SVG document by their content: gzip data, or text whose first
// element (after an XML declaration, comments and a document type) is <svg.
bool looksLikeSvg(core::Bytes bytes);

// Whether the path ends in .svg or .svgz (any case).
bool hasSvgExtension(std::string_view path);

// Why a document is not drawn.
enum class SvgRefusal { None, NotSvg, Malformed, TooLarge, TooDeep, TooManyElements, BadSize, TooSlow };

struct SvgLoad;

class SvgDrawing {
 public:
  // The drawing, or why it is refused, and what was taken out of it.
  static SvgLoad open(core::Bytes bytes);
  // The drawing, or nothing when the document is refused.
  static std::optional<SvgDrawing> load(core::Bytes bytes);

  // The drawing fitted into a square of `side` pixels, its aspect kept, centred: a 32-bit
  // picture of straight alpha. Empty when librsvg fails, or when the rendering would overrun
  // what is left of the time budget (foreseen from the last rendering, the sizes asked smallest
  // first).
  core::Bitmap render(int side);
  // The drawing on a transparent square of `side` pixels, its top-left corner at (left, top)
  // and `scale` pixels to each of its own, under the same time budget.
  core::Bitmap renderPlaced(int side, double left, double top, double scale);

  // Whether the last rendering came back empty for want of time.
  bool outOfTime() const { return outOfTime_; }
  // The document as librsvg read it (inflated, and without its outside references).
  const std::string& document() const;
  double width() const { return width_; }
  double height() const { return height_; }

 private:
  struct Handle;
  std::shared_ptr<Handle> handle_;
  double width_ = 0;
  double height_ = 0;
  std::chrono::steady_clock::duration spent_{};
  double secondsPerPixel_ = 0;  // of the last rendering
  bool outOfTime_ = false;
};

struct SvgLoad {
  std::optional<SvgDrawing> drawing;
  SvgRefusal refusal = SvgRefusal::None;
  std::vector<std::string> dropped;  // the outside references taken out, in document order
};

// The message naming a document's path that says why it was refused.
int svgRefusalMessage(SvgRefusal refusal);

// File > Import of an SVG document: every square colour slot from ic16 to ic1024 and ic12 (the
// top rows of the 16-pixel rendering) offered the rendering at its size, with its alpha as the
// 8-bit mask, each only to fill a slot that is empty. The refusal's message naming `path` when
// refused; a warning naming what was taken out, and one naming the sizes that ran out of time.
core::DecodedFamily decodeSvg(core::Bytes bytes, std::string_view path);

}  // namespace vexilo::formats
