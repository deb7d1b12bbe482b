// macOS layered icon bundles (.icon): a folder holding icon.json, which describes a background
// fill and groups of layers, and Assets/ with each layer's SVG or PNG file. The icon is drawn
// here on the 1024-point grid of the app icon, flat: the fill, then the groups, the first of the
// list on top as in the authoring tool's list, each group's layers likewise (the first on top),
// masked to the app-icon shape over its shadow. The glass of the system (specular highlights,
// blur, translucency, lighting, refraction) and blend modes other than normal are not imitated:
// the keys that ask for them are named in one message, and the rest is drawn.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "flows/decoded_family.h"
#include "formats/json.h"

namespace vexilo::formats {

// A colour in sRGB, components 0..1, straight alpha.
struct BundleColour {
  double red = 0, green = 0, blue = 0, alpha = 1;
};

// A colour string: "srgb:r,g,b,a", "extended-srgb:r,g,b,a", "display-p3:r,g,b,a" (converted to
// sRGB), "gray:w,a", "extended-gray:w,a"; components clamped to 0..1.
std::optional<BundleColour> parseBundleColour(std::string_view text);

struct BundleFill {
  enum class Kind { Automatic, None, SystemLight, SystemDark, Solid, LinearGradient, AutomaticGradient };
  Kind kind = Kind::Automatic;
  BundleColour first, second;  // solid and automatic-gradient: first; linear-gradient: first to second
  // On the unit square, y down: top to bottom unless the file says otherwise.
  std::array<double, 2> start{0.5, 0}, stop{0.5, 1};
};

struct BundlePosition {
  double scale = 1;
  std::array<double, 2> translation{0, 0};  // points, +y down
};

struct BundleShadow {
  enum class Kind { None, Neutral, LayerColour };
  Kind kind = Kind::None;
  double opacity = 0.5;
};

// A property as the file gives it: plainly, and per appearance (an entry without one being the
// default). Entries for another platform's idiom are left out when read.
template <class T>
struct Specialized {
  std::optional<T> plain;
  std::optional<T> unspecified;
  std::map<core::Appearance, T> byAppearance;

  // The entry for `look` (light is the default look), else the entry without an appearance,
  // else the plain value, else `fallback`.
  T resolve(core::Appearance look, T fallback) const {
    if (auto it = byAppearance.find(look); it != byAppearance.end()) return it->second;
    if (unspecified) return *unspecified;
    if (plain) return *plain;
    return fallback;
  }
};

struct BundleLayer {
  std::string imageName;  // relative to Assets/
  Specialized<bool> hidden;
  Specialized<double> opacity;
  Specialized<BundleFill> fill;  // unset: the layer as drawn
  Specialized<BundlePosition> position;
};

struct BundleGroup {
  std::vector<BundleLayer> layers;  // first on top
  Specialized<bool> hidden;
  Specialized<BundlePosition> position;
  Specialized<BundleShadow> shadow;
};

struct IconDocument {
  Specialized<BundleFill> fill;
  std::vector<BundleGroup> groups;  // first on top
  // Which appearances some entry of the file is specialised for.
  bool hasDark = false;
  bool hasTinted = false;
  // Keys present whose effect is not drawn (glass, blend modes, other idioms, unknown keys and
  // values), each once, in the order met.
  std::vector<std::string> approximated;
};

// icon.json read into the model; nothing when it is no JSON document or goes over a limit.
std::optional<IconDocument> parseIconDocument(std::string_view text);

// Whether `path` is a bundle: a folder whose name ends in ".icon" (any case, a final "/"
// allowed) holding icon.json, or the icon.json file of such a folder.
bool isIconBundle(const std::filesystem::path& path);

// A bundle ready to draw: its document and the layers' assets, loaded once.
class IconBundle {
 public:
  // The bundle at `path` (its folder or its icon.json), or nothing when it is damaged: icon.json
  // unreadable or over its limits, or a layer's file missing, outside Assets/ (an absolute
  // path, "..", a link leading out), no regular file, too large, or refused by its decoder.
  static std::optional<IconBundle> load(const std::filesystem::path& path);

  const IconDocument& document() const { return document_; }

  // The icon in one appearance at `side` × `side` pixels (16 to 1024): a 32-bit picture of
  // straight alpha; the tinted look in grey from the luminance, alpha kept. Empty when a
  // drawing overruns its time.
  core::Bitmap render(core::Appearance look, int side);

  struct Asset;

 private:
  IconDocument document_;
  std::map<std::string, std::shared_ptr<Asset>> assets_;
};

// The icon of the bundle at `path` in one appearance at each of `sides`; nothing when the
// bundle is damaged or a rendering fails.
std::optional<std::vector<core::Bitmap>> renderIconBundleAt(const std::filesystem::path& path, core::Appearance look,
                                                            std::span<const int> sides);

// File > Import of a bundle: the default look rendered for every empty square colour slot (ic16
// to ic1024, and ic12 from the top of the 16-pixel picture) as decodeSvg offers a drawing, then
// the dark and tinted looks at the same sizes when the file specialises anything for them. A
// damaged bundle gives no picture and is reported damaged.
core::DecodedFamily readIconBundle(const std::filesystem::path& path);

}  // namespace vexilo::formats
