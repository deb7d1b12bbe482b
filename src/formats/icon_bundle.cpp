/*
 * Reads a macOS layered icon folder (an .icon folder holding icon.json and Assets/) and draws it
 * as square pictures. parseIconDocument turns the JSON into an IconDocument: a background fill and
 * groups of layers, each property kept as a plain value plus per-appearance values. Every key it
 * cannot draw faithfully is noted in `approximated`. IconBundle::load parses the document, then
 * loads each distinct layer image, PNG or SVG, from Assets/, failing the whole bundle on any bad
 * asset or passed limit. render paints the fill, composes groups and layers back to front with
 * their fills, opacities and shadows, clips to the app icon shape and adds the outer shadow;
 * readIconBundle renders every square colour slot for each appearance the document uses and
 * collects them into a DecodedFamily.
 */
#include "formats/icon_bundle.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "codecs/png_codec.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "core/slots.h"
#include "imageops/app_icon_shape.h"
#include "imageops/resize.h"
#include "formats/svg_reader.h"

namespace vexilo::formats {

namespace fs = std::filesystem;

namespace {

// Layers are counted over all groups; parseIconDocument rejects the document once the running
// total passes this.
constexpr std::size_t kMaxLayers = 256;
// Counts distinct image names; load fails when one more would be needed.
constexpr std::size_t kMaxAssets = 64;
// 32 shifted left by 20 bits is 32 MiB (33,554,432 bytes), the PNG read limit. load reads each
// asset up to the larger of this and kMaxSvgBytes.
constexpr std::uintmax_t kMaxPngBytes = std::uintmax_t{32} << 20;
// position() rejects a scale below 0 or above this.
constexpr double kMaxScale = 64;
// Each translation component must stay within this many points either way, or the position is
// rejected.
constexpr double kMaxTranslation = 100000;

// The neutral colours the tool's automatic and system fills stand for: white in the light look,
// a dark grey in the dark and tinted looks.
constexpr BundleColour kLightBackground{1, 1, 1, 1};
constexpr BundleColour kDarkBackground{0.12, 0.12, 0.13, 1};
// The system fills are these fixed colours whatever the look, unlike Automatic, which FillPaint
// picks by look.
constexpr BundleColour kSystemLight{0.96, 0.96, 0.97, 1};
constexpr BundleColour kSystemDark{0.11, 0.11, 0.12, 1};

// ---- Colours -------------------------------------------------------------------------------

double srgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// Together with the line above, this is the sRGB transfer curve and its inverse, each switching to
// a linear segment below 0.04045 encoded or 0.0031308 linear.
double linearToSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// Display P3 shares sRGB's primaries' white and transfer curve: linearised, its primaries are
// taken to sRGB's by this matrix, and colours outside sRGB are clamped.
BundleColour displayP3ToSrgb(double r, double g, double b, double a) {
  const double lr = srgbToLinear(r), lg = srgbToLinear(g), lb = srgbToLinear(b);
  // Clamping happens in linear light before re-encoding, so each channel of a P3 colour outside
  // sRGB is pushed to 0 or 1.
  const auto encode = [](double v) { return linearToSrgb(std::clamp(v, 0.0, 1.0)); };
  // Worked example: P3 red (1, 0, 0) is linear (1, 0, 0). The rows give 1.2249, −0.0421 and
  // −0.0196, clamped to 1, 0 and 0, so it encodes as sRGB (1, 0, 0). Alpha passes through.
  return {encode(1.2249401 * lr - 0.2249404 * lg),
          encode(-0.0420569 * lr + 1.0420571 * lg),
          encode(-0.0196376 * lr - 0.0786361 * lg + 1.0982735 * lb), a};
}

// Splits the text on commas into at most five numbers, each clamped to 0..1: "0.2,0.5,1.5,1" gives
// {0.2, 0.5, 1, 1}. The whole text is rejected by an empty part, a non-finite value, or a number
// std::from_chars cannot read in full, which includes leading spaces and a leading "+".
std::optional<std::vector<double>> components(std::string_view text) {
  std::vector<double> values;
  std::size_t at = 0;
  while (values.size() < 5) {
    // find gives npos on the last part; min turns that into the text's end.
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view part = text.substr(at, comma - at);
    double v = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), v);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || !std::isfinite(v)) return std::nullopt;
    // Values are clamped on reading, so extended-range values above 1 or below 0 are lost in every
    // colour space.
    values.push_back(std::clamp(v, 0.0, 1.0));
    // The last part has been read.
    if (comma == text.size()) return values;
    at = comma + 1;
  }
  // A sixth part makes the whole text invalid.
  return std::nullopt;
}

// ---- Reading icon.json -------------------------------------------------------------------------

struct Sink {
  // Holds the document being filled. note appends a key to approximated at most once, in the order
  // keys are first met.
  IconDocument& doc;
  void note(std::string_view key) {
    if (std::find(doc.approximated.begin(), doc.approximated.end(), key) == doc.approximated.end())
      doc.approximated.emplace_back(key);
  }
};

// Missing, non-number and non-finite values all give none.
std::optional<double> number(const JsonValue* v) {
  if (!v || !v->isNumber() || !std::isfinite(v->number)) return std::nullopt;
  return v->number;
}

// Both coordinates must be finite numbers within ±1000; otherwise the point, and the gradient
// using it, is rejected.
std::optional<std::array<double, 2>> point(const JsonValue* v) {
  if (!v || !v->isObject()) return std::nullopt;
  const auto x = number(v->find("x")), y = number(v->find("y"));
  if (!x || !y || std::abs(*x) > 1000 || std::abs(*y) > 1000) return std::nullopt;
  return std::array{*x, *y};
}

std::optional<BundleColour> colour(const JsonValue* v) {
  if (!v || !v->isString()) return std::nullopt;
  return parseBundleColour(v->text);
}

// Every member of `v` is one of `keys`.
bool onlyKeys(const JsonValue& v, std::initializer_list<std::string_view> keys) {
  // An object with no members passes, since all_of over nothing is true.
  return std::all_of(v.members.begin(), v.members.end(), [&](const auto& m) {
    return std::find(keys.begin(), keys.end(), m.key) != keys.end();
  });
}

// Accepts a keyword string, or an object holding exactly one of solid and automatic-gradient, or a
// linear-gradient of two colour strings with an optional orientation. Anything else gives none,
// which ObjectReader notes under the property's key.
std::optional<BundleFill> fill(const JsonValue& v) {
  BundleFill f;
  if (v.isString()) {
    if (v.text == "automatic") f.kind = BundleFill::Kind::Automatic;
    else if (v.text == "none") f.kind = BundleFill::Kind::None;
    else if (v.text == "system-light") f.kind = BundleFill::Kind::SystemLight;
    else if (v.text == "system-dark") f.kind = BundleFill::Kind::SystemDark;
    else return std::nullopt;
    return f;
  }
  if (!v.isObject() || !onlyKeys(v, {"solid", "automatic-gradient", "linear-gradient", "orientation"})) return std::nullopt;
  // The size test makes solid stand alone: {"solid": ..., "orientation": ...} fails here and,
  // having no gradient, falls through to the rejection.
  if (auto c = colour(v.find("solid")); c && v.members.size() == 1) {
    f.kind = BundleFill::Kind::Solid;
    f.first = *c;
  } else if (auto base = colour(v.find("automatic-gradient")); base && v.members.size() == 1) {
    f.kind = BundleFill::Kind::AutomaticGradient;
    f.first = *base;
  } else if (const JsonValue* stops = v.find("linear-gradient"); stops && stops->isArray() && stops->items.size() == 2) {
    const auto a = colour(&stops->items[0]), b = colour(&stops->items[1]);
    if (!a || !b) return std::nullopt;
    f.kind = BundleFill::Kind::LinearGradient;
    f.first = *a;
    f.second = *b;
    // When orientation is present, both start and stop must be valid points, or the whole fill is
    // rejected.
    if (const JsonValue* o = v.find("orientation")) {
      const auto start = point(o->find("start")), stop = point(o->find("stop"));
      if (!start || !stop) return std::nullopt;
      f.start = *start;
      f.stop = *stop;
    }
  } else {
    return std::nullopt;
  }
  return f;
}

// Both members are optional, and absent ones keep BundlePosition's defaults; a present member that
// is out of range rejects the whole position.
std::optional<BundlePosition> position(const JsonValue& v) {
  if (!v.isObject() || !onlyKeys(v, {"scale", "translation-in-points"})) return std::nullopt;
  BundlePosition p;
  if (const JsonValue* s = v.find("scale")) {
    const auto scale = number(s);
    if (!scale || *scale < 0 || *scale > kMaxScale) return std::nullopt;
    p.scale = *scale;
  }
  if (const JsonValue* t = v.find("translation-in-points")) {
    if (!t->isArray() || t->items.size() != 2) return std::nullopt;
    for (int i = 0; i < 2; ++i) {
      const auto c = number(&t->items[static_cast<std::size_t>(i)]);
      if (!c || std::abs(*c) > kMaxTranslation) return std::nullopt;
      p.translation[static_cast<std::size_t>(i)] = *c;
    }
  }
  return p;
}

std::optional<BundleShadow> shadow(const JsonValue& v) {
  if (!v.isObject() || !onlyKeys(v, {"kind", "opacity"})) return std::nullopt;
  BundleShadow s;
  const JsonValue* kind = v.find("kind");
  if (!kind || !kind->isString()) return std::nullopt;
  if (kind->text == "none") s.kind = BundleShadow::Kind::None;
  else if (kind->text == "neutral") s.kind = BundleShadow::Kind::Neutral;
  else if (kind->text == "layer-color") s.kind = BundleShadow::Kind::LayerColour;
  else return std::nullopt;
  if (const JsonValue* o = v.find("opacity")) {
    const auto opacity = number(o);
    if (!opacity) return std::nullopt;
    s.opacity = std::clamp(*opacity, 0.0, 1.0);
  }
  return s;
}

std::optional<bool> boolean(const JsonValue& v) { return v.isBool() ? std::optional(v.boolean) : std::nullopt; }
// Out-of-range values are clamped, not rejected: opacity 1.5 reads as 1, and −0.2 as 0.
std::optional<double> unitNumber(const JsonValue& v) {
  const auto n = number(&v);
  return n ? std::optional(std::clamp(*n, 0.0, 1.0)) : std::nullopt;
}

// Whether a value of an effect that is not drawn would change the picture: anything but
// null, false, "normal" and a disabled translucency.
bool asksForEffect(const JsonValue& v) {
  if (v.isNull() || (v.isBool() && !v.boolean) || (v.isString() && v.text == "normal")) return false;
  if (const JsonValue* enabled = v.isObject() ? v.find("enabled") : nullptr; enabled && enabled->isBool() && !enabled->boolean)
    return false;
  return true;
}

// The members of one object of the document (the root, a group, a layer): `handle` takes the
// drawn properties by name and says whether it knew the name; the effects that are not drawn
// are noted when they would show, and so is any other key.
class ObjectReader {
 public:
  // effects lists the names this kind of object may carry that are read but not drawn.
  ObjectReader(Sink& sink, std::initializer_list<std::string_view> effects) : sink_(sink), effects_(effects) {}

  template <class T, class Parse>
  bool property(std::string_view name, const JsonValue& value, std::string_view key, Specialized<T>& out, Parse parse) {
    // The plain key is claimed even when its value fails to parse; the failure only notes the key.
    if (name == key) {
      if (auto v = parse(value)) out.plain = *v;
      else sink_.note(key);
      return true;
    }
    // "<key>-specializations" is handled entry by entry. Each parsed entry is stored under its
    // appearance, or as unspecified when it has none.
    if (!isSpecializations(name, key)) return false;
    forEachEntry(value, key, [&](std::optional<core::Appearance> look, const JsonValue& v) {
      auto parsed = parse(v);
      // A bad entry is noted and skipped; the other entries of the list are still kept.
      if (!parsed) return sink_.note(key);
      if (look) out.byAppearance[*look] = *parsed;
      else out.unspecified = *parsed;
      // Only a parsed dark or tinted entry marks the document, and readIconBundle renders those
      // extra looks only when marked.
      if (look == core::Appearance::Dark) sink_.doc.hasDark = true;
      if (look == core::Appearance::Tinted) sink_.doc.hasTinted = true;
    });
    return true;
  }

  // A key none of the properties took: an effect not drawn, or unknown.
  void other(std::string_view name, const JsonValue& value) {
    // An effect key, plain or as a specialisation list, is noted only when some value would change
    // the picture: "glass": false is silent, while "glass": true notes "glass". A key that is
    // neither drawn nor an effect is noted by its own name.
    for (std::string_view effect : effects_) {
      if (name == effect) {
        if (asksForEffect(value)) sink_.note(effect);
        return;
      }
      if (isSpecializations(name, effect)) {
        forEachEntry(value, effect, [&](std::optional<core::Appearance>, const JsonValue& v) {
          if (asksForEffect(v)) sink_.note(effect);
        });
        return;
      }
    }
    sink_.note(name);
  }

 private:
  Sink& sink_;
  std::vector<std::string_view> effects_;

  // The match is exact: for "fill", only the 20-character "fill-specializations" qualifies, not
  // "fills-specializations" or "fill" itself.
  static bool isSpecializations(std::string_view name, std::string_view key) {
    constexpr std::string_view suffix = "-specializations";
    return name.size() == key.size() + suffix.size() && name.substr(0, key.size()) == key && name.substr(key.size()) == suffix;
  }

  // Each entry for macOS of a specialisation list, with its appearance (none for the default).
  template <class Each>
  void forEachEntry(const JsonValue& list, std::string_view key, Each each) {
    // A list that is not an array is noted under the list's name and yields nothing.
    if (!list.isArray()) return sink_.note(std::string(key) + "-specializations");
    for (const JsonValue& entry : list.items) {
      const JsonValue* value = entry.isObject() ? entry.find("value") : nullptr;
      // Each entry must be an object holding value, with no keys other than appearance, idiom and
      // value.
      if (!value || !onlyKeys(entry, {"appearance", "idiom", "value"})) {
        sink_.note(std::string(key) + "-specializations");
        continue;
      }
      // An entry for another idiom is skipped and "idiom" noted; an entry without an idiom is
      // taken as macOS.
      if (const JsonValue* idiom = entry.find("idiom"); idiom && !(idiom->isString() && idiom->text == "macOS")) {
        sink_.note("idiom");
        continue;
      }
      std::optional<core::Appearance> look;
      // "light" maps to the default look. An unknown appearance notes "appearance" and skips the
      // entry; no appearance leaves look empty, giving the unspecified value.
      if (const JsonValue* a = entry.find("appearance")) {
        if (a->isString() && a->text == "light") look = core::Appearance::Default;
        else if (a->isString() && a->text == "dark") look = core::Appearance::Dark;
        else if (a->isString() && a->text == "tinted") look = core::Appearance::Tinted;
        else {
          sink_.note("appearance");
          continue;
        }
      }
      each(look, *value);
    }
  }
};

// The parsers wrapped as callable objects, so property can deduce Parse and test the optional each
// returns.
constexpr auto kFill = [](const JsonValue& v) { return fill(v); };
constexpr auto kPosition = [](const JsonValue& v) { return position(v); };
constexpr auto kShadow = [](const JsonValue& v) { return shadow(v); };
constexpr auto kBool = [](const JsonValue& v) { return boolean(v); };
constexpr auto kUnit = [](const JsonValue& v) { return unitNumber(v); };

BundleLayer readLayer(Sink& sink, const JsonValue& v) {
  BundleLayer layer;
  ObjectReader reader(sink, {"blend-mode", "glass"});
  for (const auto& [name, value] : v.members) {
    // image-name is kept only when it is a string; any other value leaves it empty, and load then
    // fails on the empty name.
    if (name == "image-name") {
      if (value.isString()) layer.imageName = value.text;
      continue;
    }
    // name is only a label and is ignored.
    if (name == "name") continue;
    // The first property that claims the key ends the chain. A key none claims goes to other, with
    // blend-mode and glass as the layer's undrawn effects.
    if (!reader.property(name, value, "hidden", layer.hidden, kBool) &&
        !reader.property(name, value, "opacity", layer.opacity, kUnit) &&
        !reader.property(name, value, "fill", layer.fill, kFill) &&
        !reader.property(name, value, "position", layer.position, kPosition))
      reader.other(name, value);
  }
  return layer;
}

BundleGroup readGroup(Sink& sink, const JsonValue& v) {
  BundleGroup group;
  ObjectReader reader(sink, {"blend-mode", "blur-material", "lighting", "specular", "translucency"});
  for (const auto& [name, value] : v.members) {
    if (name == "name") continue;
    // A non-array layers value is noted; each non-object item is noted and skipped, and object
    // items become layers in order.
    if (name == "layers") {
      if (!value.isArray()) sink.note(name);
      for (const JsonValue& layer : value.items)
        if (layer.isObject()) group.layers.push_back(readLayer(sink, layer));
        else sink.note(name);
      continue;
    }
    if (!reader.property(name, value, "hidden", group.hidden, kBool) &&
        !reader.property(name, value, "position", group.position, kPosition) &&
        !reader.property(name, value, "shadow", group.shadow, kShadow))
      reader.other(name, value);
  }
  return group;
}

// ---- Drawing ---------------------------------------------------------------------------------

std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L)); }

// Where an asset lands on the canvas; used to map canvas pixels onto the unit square of a layer
// fill's gradient.
struct Box {
  double left, top, width, height;  // pixels
};

// The colour of the fill at a point of the unit square of its box.
class FillPaint {
 public:
  // Default is the only light look: Automatic gives white there and dark grey for Dark and Tinted,
  // and None gives fully transparent.
  FillPaint(const BundleFill& fill, core::Appearance look) {
    const bool light = look == core::Appearance::Default;
    switch (fill.kind) {
      case BundleFill::Kind::Automatic: first_ = second_ = light ? kLightBackground : kDarkBackground; break;
      case BundleFill::Kind::None: first_ = second_ = {0, 0, 0, 0}; break;
      case BundleFill::Kind::SystemLight: first_ = second_ = kSystemLight; break;
      case BundleFill::Kind::SystemDark: first_ = second_ = kSystemDark; break;
      case BundleFill::Kind::Solid: first_ = second_ = fill.first; break;
      case BundleFill::Kind::LinearGradient:
        first_ = fill.first;
        second_ = fill.second;
        start_ = fill.start;
        stop_ = fill.stop;
        break;
      case BundleFill::Kind::AutomaticGradient: {
        // From the colour lightened a fifth of the way to white at the top to the colour itself.
        const BundleColour& c = fill.first;
        // For c = (0.5, 0.5, 0.5, 1) the top colour is (0.6, 0.6, 0.6, 1): each channel moves 20%
        // of its distance towards 1, and alpha is kept.
        first_ = {c.red + (1 - c.red) * 0.2, c.green + (1 - c.green) * 0.2, c.blue + (1 - c.blue) * 0.2, c.alpha};
        second_ = c;
        break;
      }
    }
  }

  // Projects (u, v) onto the start-to-stop line, clamped to 0..1. With the default (0.5, 0) to
  // (0.5, 1), t is just v, so v = 0.25 gives a quarter of the way. A zero-length line gives t = 0,
  // the first colour; single-colour fills set both ends alike, so t does not matter for them.
  BundleColour at(double u, double v) const {
    const double dx = stop_[0] - start_[0], dy = stop_[1] - start_[1];
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((u - start_[0]) * dx + (v - start_[1]) * dy) / length, 0.0, 1.0) : 0.0;
    // Mixed premultiplied, so that a transparent end brings no colour.
    const double a = first_.alpha + (second_.alpha - first_.alpha) * t;
    // Where the mixed alpha is zero the result is fully transparent black, which also avoids the
    // division below.
    if (a <= 0) return {0, 0, 0, 0};
    // For opaque red fading to transparent at t = 0.5: a = 0.5 and red = (1 − 1 × 0.5) / 0.5 = 1.
    // The colour stays red at half alpha instead of darkening towards the transparent end.
    const auto mix = [&](double p, double q) {
      return (p * first_.alpha + (q * second_.alpha - p * first_.alpha) * t) / a;
    };
    return {mix(first_.red, second_.red), mix(first_.green, second_.green), mix(first_.blue, second_.blue), a};
  }

 private:
  BundleColour first_, second_;
  // Top centre to bottom centre of the box, a vertical gradient; only a linear gradient replaces
  // these ends.
  std::array<double, 2> start_{0.5, 0}, stop_{0.5, 1};
};

// The fill over a box of the picture: painted on every pixel, or with `keepAlpha` as the colour
// of what is drawn there, its alpha times the fill's.
void paint(core::Bitmap& picture, const FillPaint& paint, const Box& box, bool keepAlpha) {
  // Each pixel centre, x + 0.5, is mapped into the box's unit square. Pixels outside the box give
  // u or v beyond 0..1, which at() clamps through t.
  for (int y = 0; y < picture.height(); ++y) {
    auto row = picture.row(y);
    for (int x = 0; x < picture.width(); ++x) {
      std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
      // With keepAlpha, transparent pixels stay untouched, so only the drawn shape is recoloured.
      if (keepAlpha && p[3] == 0) continue;
      const BundleColour c = paint.at((x + 0.5 - box.left) / box.width, (y + 0.5 - box.top) / box.height);
      // Bytes are stored in blue, green, red, alpha order.
      p[0] = toByte(c.blue);
      p[1] = toByte(c.green);
      p[2] = toByte(c.red);
      // keepAlpha multiplies the existing alpha by the fill's, so 200 under a half-transparent
      // fill becomes 100; otherwise alpha is the fill's own.
      p[3] = keepAlpha ? static_cast<std::uint8_t>(std::lround(p[3] * std::clamp(c.alpha, 0.0, 1.0))) : toByte(c.alpha);
      // A pixel that ends fully transparent is stored as all zeros.
      if (p[3] == 0) p[0] = p[1] = p[2] = 0;
    }
  }
}

// The tinted look: grey from the luminance (Rec. 709 weights on the stored values), alpha kept.
void toLuminance(core::Bitmap& picture) {
  // Bytes are blue, green, red, so p[2] takes the red weight 0.2126: pure red 255 becomes 54. The
  // weights apply to the encoded values, not to linear light.
  for (std::size_t i = 0; i + 3 < picture.data().size(); i += 4) {
    std::uint8_t* p = &picture.data()[i];
    const auto grey = static_cast<std::uint8_t>(std::lround(0.0722 * p[0] + 0.7152 * p[1] + 0.2126 * p[2]));
    p[0] = p[1] = p[2] = grey;
  }
}

// The mean colour of a picture, weighted by alpha.
core::Bgra meanColour(const core::Bitmap& picture) {
  // Each channel is weighted by alpha. A picture with no alpha at all gives black, and the result
  // is always opaque.
  double sum[3] = {0, 0, 0}, weight = 0;
  for (std::size_t i = 0; i + 3 < picture.data().size(); i += 4) {
    const std::uint8_t* p = &picture.data()[i];
    for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3];
    weight += p[3];
  }
  if (weight <= 0) return core::kBlack;
  const auto mean = [&](int c) { return static_cast<std::uint8_t>(std::lround(sum[c] / weight)); };
  return {mean(0), mean(1), mean(2), 255};
}

bool hasExtension(const fs::path& path, std::string_view extension) {
  std::string found = path.extension().string();
  // Lower-casing makes "Sample.ICON" match ".icon".
  std::transform(found.begin(), found.end(), found.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return found == extension;
}

fs::path bundleFolder(const fs::path& path) {
  // A path ending in a separator has no filename, so its parent is used, and a path to icon.json
  // gives its folder: "/x/A.icon/icon.json" and "/x/A.icon/" both give "/x/A.icon".
  fs::path folder = path.has_filename() ? path : path.parent_path();
  if (folder.filename() == "icon.json") folder = folder.parent_path();
  return folder;
}

// A layer's file inside Assets/: a relative path of plain names, whose real location (links
// followed) is still inside the folder.
std::optional<fs::path> assetPath(const fs::path& assets, const std::string& name) {
  const fs::path given(name);
  // Names that are empty, hold a NUL or carry a root are rejected before touching the disk, and so
  // is any "." or ".." component.
  if (name.empty() || name.find('\0') != std::string::npos || given.has_root_path()) return std::nullopt;
  for (const fs::path& part : given)
    if (part == ".." || part == ".") return std::nullopt;
  std::error_code ec;
  // canonical follows links and fails for a missing file, which rejects it.
  const fs::path real = fs::canonical(assets / given, ec);
  if (ec) return std::nullopt;
  // assets is also canonical (from load), so a link leading out of Assets gives a relative path
  // starting with "..": "img/a.png" linking to "/tmp/a.png" is rejected. The result must also be a
  // regular file.
  const fs::path inside = real.lexically_relative(assets);
  if (inside.empty() || *inside.begin() == ".." || !fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

}  // namespace

// Takes "space:components". "srgb:1,0,0,1" gives red, "gray:0.5,1" gives (0.5, 0.5, 0.5, 1), and
// "display-p3:" values go through displayP3ToSrgb; the extended spaces read like their plain ones.
// An unknown space, a wrong count or any bad component gives none.
std::optional<BundleColour> parseBundleColour(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view space = text.substr(0, colon);
  const auto c = components(text.substr(colon + 1));
  if (!c) return std::nullopt;
  const std::vector<double>& v = *c;
  if ((space == "srgb" || space == "extended-srgb") && v.size() == 4) return BundleColour{v[0], v[1], v[2], v[3]};
  if (space == "display-p3" && v.size() == 4) return displayP3ToSrgb(v[0], v[1], v[2], v[3]);
  if ((space == "gray" || space == "extended-gray") && v.size() == 2) return BundleColour{v[0], v[0], v[0], v[1]};
  return std::nullopt;
}

std::optional<IconDocument> parseIconDocument(std::string_view text) {
  const std::optional<JsonValue> root = parseJson(text);
  // Only a JSON object is a document; anything else, or text parseJson refuses, gives none.
  if (!root || !root->isObject()) return std::nullopt;
  IconDocument doc;
  Sink sink{doc};
  ObjectReader reader(sink, {});
  std::size_t layers = 0;
  for (const auto& [name, value] : root->members) {
    if (name == "supported-platforms") continue;  // macOS is drawn whatever the list says
    if (name == "color-space-for-untagged-svg-colors") {
      // Colours of the drawings are taken as sRGB whatever this says.
      if (!(value.isString() && value.text == "srgb")) sink.note(name);
      continue;
    }
    if (name == "groups") {
      // A non-array groups value is noted; each non-object item is noted and skipped.
      if (!value.isArray()) sink.note(name);
      for (const JsonValue& group : value.items) {
        if (!group.isObject()) {
          sink.note(name);
          continue;
        }
        doc.groups.push_back(readGroup(sink, group));
        // The running total spans groups: three groups of 100 layers fail on the third group, at
        // 300.
        if ((layers += doc.groups.back().layers.size()) > kMaxLayers) return std::nullopt;
      }
      continue;
    }
    // At the root, only fill and fill-specializations are drawn; with no effects given to the
    // reader, any other key is noted by name.
    if (!reader.property(name, value, "fill", doc.fill, kFill)) reader.other(name, value);
  }
  return doc;
}

bool isIconBundle(const fs::path& path) {
  const fs::path folder = bundleFolder(path);
  std::error_code ec;
  // Accepts either the folder or its icon.json. The folder's extension must be .icon in any case,
  // it must be a directory, and it must hold icon.json as a regular file; filesystem errors give
  // false.
  return hasExtension(folder, ".icon") && fs::is_directory(folder, ec) && fs::is_regular_file(folder / "icon.json", ec);
}

// Exactly one of svg and png carries the picture. Width and height are in points: the PNG's pixel
// size (one point per pixel) or the drawing's own size.
struct IconBundle::Asset {
  std::optional<SvgDrawing> svg;
  core::Bitmap png;
  double width = 0, height = 0;  // points
};

std::optional<IconBundle> IconBundle::load(const fs::path& path) {
  const fs::path folder = bundleFolder(path);
  std::error_code ec;
  const fs::path document = folder / "icon.json";
  // Without icon.json as a regular file there is no bundle.
  if (!fs::is_regular_file(document, ec)) return std::nullopt;
  // The document is read up to the JSON parser's byte limit; a larger or unreadable file gives
  // none.
  const auto text = core::readFileBytes(document, JsonLimits{}.maxBytes);
  if (!text) return std::nullopt;
  IconBundle bundle;
  auto parsed = parseIconDocument(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (!parsed) return std::nullopt;
  bundle.document_ = std::move(*parsed);

  // The error is kept for later and matters only once a layer needs an asset, so a document with
  // no layers loads without Assets/.
  const fs::path assets = fs::canonical(folder / "Assets", ec);
  for (const BundleGroup& group : bundle.document_.groups)
    for (const BundleLayer& layer : group.layers) {
      // Assets are keyed by image name, so several layers naming one file share a single load.
      if (bundle.assets_.count(layer.imageName)) continue;
      // A missing Assets/ folder, or a 65th distinct name, fails the load.
      if (ec || bundle.assets_.size() >= kMaxAssets) return std::nullopt;
      const auto file = assetPath(assets, layer.imageName);
      // Any one bad asset fails the whole bundle, including a layer with an empty image name.
      if (!file) return std::nullopt;
      const auto bytes = core::readFileBytes(*file, std::max<std::uintmax_t>(kMaxPngBytes, kMaxSvgBytes));
      if (!bytes) return std::nullopt;
      auto asset = std::make_shared<Asset>();
      // The PNG signature picks the decoder; anything else is tried as SVG, and a file that reads
      // as neither fails.
      if (core::isPng(*bytes)) {
        auto picture = core::decodePng(*bytes, true);
        if (!picture) return std::nullopt;
        asset->width = picture->width();
        asset->height = picture->height();
        asset->png = std::move(*picture);
      } else {
        asset->svg = SvgDrawing::load(*bytes);
        if (!asset->svg) return std::nullopt;
        asset->width = asset->svg->width();
        asset->height = asset->svg->height();
      }
      bundle.assets_.emplace(layer.imageName, std::move(asset));
    }
  return bundle;
}

namespace {

// An asset on a transparent square of `side` pixels, `scale` pixels to each of its points,
// centred on `centreX`, `centreY`; the box it covers.
core::Bitmap placeAsset(IconBundle::Asset& asset, int side, double centreX, double centreY, double scale, Box& box) {
  // A 100×50-point asset at scale 2 centred at (512, 512) covers a box at left 412, top 462, of
  // 200×100 pixels.
  box = {centreX - asset.width * scale / 2, centreY - asset.height * scale / 2, asset.width * scale, asset.height * scale};
  // A drawing is rendered directly at its place and scale, with no resampling.
  if (asset.svg) return asset.svg->renderPlaced(side, box.left, box.top, scale);
  core::Bitmap canvas(side, side, core::PixelFormat::Bits32);
  // Only the part of the picture that falls on the square is resampled (with the filter's reach).
  const auto sourceAt = [&](double pixel, double origin, int limit) {
    // Turns a canvas coordinate into a source pixel coordinate, clamped to the picture's range.
    return std::clamp((pixel - origin) / scale, 0.0, static_cast<double>(limit));
  };
  // The filter reaches 3 source pixels at scale 1 or more, and further when shrinking: scale 0.25
  // gives ceil(3 / 0.25) = 12.
  const int reach = static_cast<int>(std::ceil(3 / std::min(scale, 1.0)));
  // x0..x1 and y0..y1 bound the source pixels that fall on the canvas, widened by reach and kept
  // inside the picture.
  const int x0 = std::max(0, static_cast<int>(std::floor(sourceAt(0, box.left, asset.png.width()))) - reach);
  const int y0 = std::max(0, static_cast<int>(std::floor(sourceAt(0, box.top, asset.png.height()))) - reach);
  const int x1 = std::min(asset.png.width(), static_cast<int>(std::ceil(sourceAt(side, box.left, asset.png.width()))) + reach);
  const int y1 = std::min(asset.png.height(), static_cast<int>(std::ceil(sourceAt(side, box.top, asset.png.height()))) + reach);
  // If none of the picture falls on the canvas, or there is no scale, the canvas stays
  // transparent.
  if (x1 <= x0 || y1 <= y0 || scale <= 0) return canvas;
  core::Bitmap part(x1 - x0, y1 - y0, core::PixelFormat::Bits32);
  // Copies just the needed part, with its top-left at source pixel (x0, y0).
  part.draw(asset.png, -x0, -y0);
  // The part's canvas position and scaled size, rounded to whole pixels; a part that rounds below
  // one pixel is dropped.
  const int left = static_cast<int>(std::lround(box.left + x0 * scale));
  const int top = static_cast<int>(std::lround(box.top + y0 * scale));
  const imageops::PictureSize size{static_cast<int>(std::lround((x1 - x0) * scale)), static_cast<int>(std::lround((y1 - y0) * scale))};
  if (size.width < 1 || size.height < 1) return canvas;
  // Only one target size is asked for, so the result's first picture is the resized part.
  const auto resized = imageops::resizeLanczos(part, {&size, 1});
  canvas.draw(resized.front(), left, top);
  return canvas;
}

}  // namespace

core::Bitmap IconBundle::render(core::Appearance look, int side) {
  // Sides outside 16 to 1024 give an empty bitmap, which both callers below treat as failure.
  if (side < 16 || side > 1024) return {};
  // unit converts points to pixels, with the grid of kGridPoints points spanning the whole side.
  const double unit = side / imageops::kGridPoints;  // pixels a point
  core::Bitmap icon(side, side, core::PixelFormat::Bits32);
  const double margin = imageops::kShapeMarginPoints * unit, shape = imageops::kShapePoints * unit;
  // The background fill is painted over every pixel; the shape's box only sets where a gradient
  // runs. Whatever lies outside the shape is clipped later.
  paint(icon, FillPaint(document_.fill.resolve(look, {}), look), {margin, margin, shape, shape}, false);

  // Groups and layers run last to first, so the first of each list ends up on top.
  for (auto group = document_.groups.rbegin(); group != document_.groups.rend(); ++group) {
    // Hidden and the other properties resolve per look, falling back to the defaults passed here
    // when nothing is set.
    if (group->hidden.resolve(look, false)) continue;
    const BundlePosition outer = group->position.resolve(look, {});
    core::Bitmap drawn(side, side, core::PixelFormat::Bits32);
    for (auto layer = group->layers.rbegin(); layer != group->layers.rend(); ++layer) {
      if (layer->hidden.resolve(look, false)) continue;
      const BundlePosition inner = layer->position.resolve(look, {});
      // The group's position wraps the layer's, measured from the grid's centre. With group scale
      // 2 and translation (10, 0), and a layer translation of (5, 5), dx = 2 × 5 + 10 = 20 and dy
      // = 2 × 5 + 0 = 10 points.
      const double scale = inner.scale * outer.scale;
      const double dx = outer.scale * inner.translation[0] + outer.translation[0];
      const double dy = outer.scale * inner.translation[1] + outer.translation[1];
      Box box{};
      core::Bitmap picture = placeAsset(*assets_.at(layer->imageName), side, (imageops::kGridPoints / 2 + dx) * unit,
                                        (imageops::kGridPoints / 2 + dy) * unit, scale * unit, box);
      // An empty placement fails the whole rendering.
      if (picture.empty()) return {};
      // Automatic and None keep the asset's own colours; any other fill recolours the drawn pixels
      // inside the asset's box, keeping their alpha.
      if (const auto f = layer->fill.resolve(look, {}); f.kind != BundleFill::Kind::Automatic && f.kind != BundleFill::Kind::None)
        paint(picture, FillPaint(f, look), box, true);
      // Layers gather on the group's own canvas first, so the group's shadow is cast by all its
      // layers together.
      imageops::compositeOver(drawn, picture, layer->opacity.resolve(look, 1.0));
    }
    const BundleShadow s = group->shadow.resolve(look, {});
    if (s.kind != BundleShadow::Kind::None) {
      // A neutral shadow is black; a layer-colour shadow takes the group's alpha-weighted mean
      // colour.
      const core::Bgra colour = s.kind == BundleShadow::Kind::Neutral ? core::kBlack : meanColour(drawn);
      // The shadow goes onto the icon before the group itself, so it lies underneath.
      imageops::compositeOver(icon, imageops::softShadow(drawn, colour, s.opacity, imageops::kAppIconShadow.offsetPoints * unit,
                                                         imageops::kAppIconShadow.blurPoints * unit));
    }
    imageops::compositeOver(icon, drawn);
  }

  // Clipping comes after every group, so layers reaching past the shape are cut off. The clipped
  // icon then casts the outer shadow and is laid over it.
  imageops::clipToAppIconShape(icon);
  core::Bitmap result = imageops::softShadow(icon, core::kBlack, imageops::kAppIconShadow.opacity,
                                             imageops::kAppIconShadow.offsetPoints * unit, imageops::kAppIconShadow.blurPoints * unit);
  imageops::compositeOver(result, icon);
  // The tinted look greys the finished picture, shadow included, keeping alpha.
  if (look == core::Appearance::Tinted) toLuminance(result);
  return result;
}

// The bundle is loaded once for all sides; any side that fails to render, an out-of-range side
// included, fails the whole call.
std::optional<std::vector<core::Bitmap>> renderIconBundleAt(const fs::path& path, core::Appearance look, std::span<const int> sides) {
  auto bundle = IconBundle::load(path);
  if (!bundle) return std::nullopt;
  std::vector<core::Bitmap> pictures;
  for (const int side : sides) {
    pictures.push_back(bundle->render(look, side));
    if (pictures.back().empty()) return std::nullopt;
  }
  return pictures;
}

core::DecodedFamily readIconBundle(const fs::path& path) {
  core::DecodedFamily family;
  auto bundle = IconBundle::load(path);
  std::vector<int> sides;  // smallest first, as decodeSvg renders them
  // Walked in reverse so that sides run smallest first; each side is the slot's control width.
  for (auto id = core::kSquareColourSlots.rbegin(); id != core::kSquareColourSlots.rend(); ++id)
    sides.push_back(core::controlSize(*id).width);
  std::vector<std::pair<core::Appearance, std::vector<core::Bitmap>>> looks;
  // A bundle that did not load renders no look; Dark and Tinted are rendered only when the
  // document had entries for them.
  if (bundle) {
    looks.emplace_back(core::Appearance::Default, std::vector<core::Bitmap>{});
    if (bundle->document().hasDark) looks.emplace_back(core::Appearance::Dark, std::vector<core::Bitmap>{});
    if (bundle->document().hasTinted) looks.emplace_back(core::Appearance::Tinted, std::vector<core::Bitmap>{});
  }
  // Each look is rendered at every side; an empty rendering clears bundle, so the family is
  // reported damaged.
  for (auto& [look, pictures] : looks)
    for (const int side : sides) {
      pictures.push_back(bundle->render(look, side));
      if (pictures.back().empty()) bundle.reset();
      if (!bundle) break;
    }
  // A damaged family carries no pictures at all, not even those of looks that rendered.
  if (!bundle) {
    family.damaged = true;
    return family;
  }
  for (auto& [look, pictures] : looks) {
    for (std::size_t i = 0; i < sides.size(); ++i) {
      // i runs smallest first, so the slot index is reversed back into kSquareColourSlots' order.
      const core::SlotId id = core::kSquareColourSlots[sides.size() - 1 - i];
      // Default pictures are offered to the family's gaps; pictures of other looks are added
      // tagged with their appearance.
      if (look == core::Appearance::Default) family.offerToGap(id, pictures[i]);
      else family.pictures.push_back({id, std::move(pictures[i]), true, std::nullopt, look});
    }
    // Only the default look gets the mini icon.
    if (look != core::Appearance::Default) continue;
    // The mini icon: the top twelve rows of the 16-pixel rendering.
    const core::SlotInfo& mini = core::slotInfo(core::SlotId::ic12);
    // The canvas has the mini slot's width and icon height, so drawing the first, smallest picture
    // at the origin keeps only its top rows.
    core::Bitmap rows(mini.control.width, mini.iconHeight, core::PixelFormat::Bits32);
    rows.draw(pictures.front(), 0, 0);
    family.offerToGap(core::SlotId::ic12, std::move(rows));
  }
  // The noted keys are joined in the order first met, as in "glass, idiom", and reported with the
  // bundle's folder.
  if (!bundle->document().approximated.empty()) {
    std::string keys;
    for (const std::string& key : bundle->document().approximated) keys += (keys.empty() ? "" : ", ") + key;
    family.say(core::msg::kIconBundleApproximated, bundleFolder(path).string(), keys);
  }
  return family;
}

}  // namespace vexilo::formats
