/*
 * Builds an icon bundle in memory. iconBundleFiles gathers the layer assets: the request's SVG
 * drawing or the board's all-sizes PNG, plus a dark PNG when the board has a dark set.
 * iconBundleJson then describes those assets as icon.json. The local Json type builds that
 * document with object members sorted by key and prints it with two-space indentation, one member
 * or element per line. Each layer sits alone in a shadowless group scaled to the 1024-point
 * canvas. Nothing is written to disk here: paths and bytes are returned in Encoded.
 */
#include "formats/icon_bundle_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "codecs/png_codec.h"
#include "imageops/all_sizes.h"
#include "formats/svg_reader.h"

namespace vexilo::formats {

namespace {

// A JSON value as the authoring tool prints it: objects sorted by key, one member or element a line.
struct Json {
  // Scalars always have a non-empty literal, because even an empty string is stored with its
  // quotes; print relies on this to tell scalars from objects and arrays.
  std::string literal;  // a number, boolean or quoted string; empty for objects and arrays
  // Parallel to elements, so keys[i] names elements[i]; empty for arrays.
  std::vector<std::string> keys;  // an object's, one for each element
  std::vector<Json> elements;
  bool isArray = false;

  static Json text(std::string_view s) {
    std::string quoted = "\"";
    for (const char c : s) {
      if (c == '"' || c == '\\') quoted += {'\\', c};
      else if (static_cast<unsigned char>(c) < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        quoted += escape;
      } else quoted += c;
    }
    return {quoted + "\"", {}, {}, false};
  }
  static Json number(double v) {
    char buffer[32];
    // For example, 1024 / 512 prints as 2 and 0.5 prints as 0.5.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;  // the shortest form that reads back
    return {std::string(buffer, end), {}, {}, false};
  }
  static Json boolean(bool v) { return {v ? "true" : "false", {}, {}, false}; }
  static Json object(std::vector<std::pair<std::string, Json>> members) {
    // Callers may list members in any order. Keys compare bytewise, so "appearance" is printed
    // before "value".
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json made;
    for (auto& [key, value] : members) {
      made.keys.push_back(key);
      made.elements.push_back(std::move(value));
    }
    return made;
  }
  static Json array(std::vector<Json> elements) { return {{}, {}, std::move(elements), true}; }

  // indent is the column of the closing bracket, and members go two spaces deeper. Keys are
  // printed unescaped, so they must come from the literals in this file.
  void print(std::string& out, int indent) const {
    if (!literal.empty()) {
      out += literal;
      return;
    }
    const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
    out += isArray ? "[\n" : "{\n";
    // An empty object or array prints its brackets around a blank line.
    if (elements.empty()) out += "\n";
    for (std::size_t i = 0; i < elements.size(); ++i) {
      out += inner;
      if (!isArray) out += "\"" + keys[i] + "\" : ";
      elements[i].print(out, indent + 2);
      // Every member except the last is followed by a comma.
      out += i + 1 < elements.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<std::size_t>(indent), ' ') + (isArray ? "]" : "}");
  }
};

std::string colour(core::Bgra c) {
  char text[64];
  // Each 8-bit channel becomes a fraction with five decimals: 255 gives 1.00000 and 128 gives
  // 0.50196.
  std::snprintf(text, sizeof text, "srgb:%.5f,%.5f,%.5f,%.5f", c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
  return text;
}

// An entry without an appearance is the default that the reader uses for any look not listed.
Json hiddenIn(std::vector<std::pair<std::optional<std::string>, bool>> entries) {
  std::vector<Json> list;
  for (auto& [appearance, hidden] : entries) {
    std::vector<std::pair<std::string, Json>> members = {{"value", Json::boolean(hidden)}};
    if (appearance) members.emplace_back("appearance", Json::text(*appearance));
    list.push_back(Json::object(std::move(members)));
  }
  return Json::array(std::move(list));
}

// A group of one layer covering the canvas, without shadow.
Json group(const std::string& image, double side, std::optional<Json> hidden) {
  // For example, icon-dark.png gives the layer name icon-dark.
  const std::string name = std::filesystem::path(image).stem().string();
  // The scale 1024 / side stretches the asset over the 1024-point canvas: a 512-pixel PNG gets
  // scale 2, and a 1024-pixel one gets scale 1.
  Json layer = Json::object({{"image-name", Json::text(image)},
                             {"name", Json::text(name)},
                             {"position", Json::object({{"scale", Json::number(1024 / side)},
                                                        {"translation-in-points", Json::array({Json::number(0), Json::number(0)})}})}});
  std::vector<std::pair<std::string, Json>> members = {
      {"layers", Json::array({std::move(layer)})},
      {"shadow", Json::object({{"kind", Json::text("none")}, {"opacity", Json::number(0.5)}})}};
  if (hidden) members.emplace_back("hidden-specializations", std::move(*hidden));
  return Json::object(std::move(members));
}

}  // namespace

std::string iconBundleJson(const std::string& layer, double layerSide, const std::optional<std::string>& darkLayer,
                           double darkSide, std::optional<core::Bgra> fill) {
  std::vector<Json> groups;
  if (darkLayer) {
    // The dark group comes first, so it is on top. It is hidden by default and shown in dark,
    // while the light group is hidden only in dark. As a result, light and tinted show the light
    // layer and dark shows the dark one.
    groups.push_back(group(*darkLayer, darkSide, hiddenIn({{std::nullopt, true}, {"dark", false}})));
    groups.push_back(group(layer, layerSide, hiddenIn({{"dark", true}})));
  } else {
    groups.push_back(group(layer, layerSide, std::nullopt));
  }
  std::string out;
  // A missing fill writes "none" rather than omitting the key.
  Json::object({{"fill", fill ? Json::object({{"solid", Json::text(colour(*fill))}}) : Json::text("none")},
                {"groups", Json::array(std::move(groups))},
                {"supported-platforms", Json::object({{"squares", Json::text("shared")}})}})
      .print(out, 0);
  return out;
}

Encoded iconBundleFiles(const core::IconSet& board, const EncodeRequest& request) {
  const std::filesystem::path folder(request.path);
  const auto asset = [&](std::string_view name) { return (folder / "Assets" / name).string(); };
  Encoded encoded;
  std::string layer;
  double side = 0;
  // With a drawing, its SVG text is stored unchanged, and side is its larger dimension in its own
  // units. The board's bitmaps then do not supply the light layer.
  if (request.drawing) {
    const std::string& document = request.drawing->document();
    encoded.files.push_back({asset("icon.svg"), core::ByteBuffer(document.begin(), document.end())});
    layer = "icon.svg";
    side = std::max(request.drawing->width(), request.drawing->height());
  } else {
    const core::Bitmap picture = imageops::allSizesPicture(board, std::nullopt);
    // An empty picture is reported as refused with a code, while a failed PNG encoding is reported
    // against the asset's path.
    if (picture.empty()) return Encoded::refused(7102);
    auto png = core::encodeShownPng(picture);
    if (!png) return Encoded::failed(asset("icon.png"));
    encoded.files.push_back({asset("icon.png"), std::move(*png)});
    layer = "icon.png";
    side = std::max(picture.width(), picture.height());
  }
  std::optional<std::string> darkLayer;
  double darkSide = 0;
  // The dark layer is a PNG even when the light layer is SVG. An empty dark picture leaves the
  // bundle without a dark group instead of failing.
  if (const core::IconSet* dark = board.dark()) {
    const core::Bitmap picture = imageops::allSizesPicture(*dark, std::nullopt);
    if (!picture.empty()) {
      auto png = core::encodeShownPng(picture);
      if (!png) return Encoded::failed(asset("icon-dark.png"));
      encoded.files.push_back({asset("icon-dark.png"), std::move(*png)});
      darkLayer = "icon-dark.png";
      darkSide = std::max(picture.width(), picture.height());
    }
  }
  const std::string json = iconBundleJson(layer, side, darkLayer, darkSide, request.fill);
  // icon.json is placed at the front of the list, ahead of the assets already gathered.
  encoded.files.insert(encoded.files.begin(), {(folder / "icon.json").string(), core::ByteBuffer(json.begin(), json.end())});
  return encoded;
}

}  // namespace vexilo::formats
