// Layered icon bundles: drawn as Pillow and rsvg-convert compose the same layers over the same
// fill inside the same superellipse; hostile bundles refused whole; the JSON reader's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "codecs/png_codec.h"
#include "formats/icon_bundle.h"
#include "formats/json.h"
#include "formats/open_command.h"
#include "support/oracle.h"
#include "support/temp_dir.h"

using namespace vexilo;
namespace fs = std::filesystem;

namespace {

// A 512-unit picture of a red circle under a blue rectangle at fill-opacity 0.7, so every SVG
// layer carries opaque, translucent and empty pixels.
const std::string kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
<circle cx="256" cy="256" r="200" fill="#d03a2f"/><rect x="96" y="96" width="160" height="96" fill="#2f6fd0" fill-opacity="0.7"/></svg>)";

// Composes icon.json's layers independently (vertical and automatic gradients, SVG and PNG layers, solid layer
// fills, opacity, position, hidden, one appearance), and says which pixels lie 2 px inside the
// superellipse |x|^5+|y|^5 <= 1 of half-width 412/1024: RGBA and that flag for each pixel.
const char* kReference = R"PY(
import json, subprocess, io
out, bundle, look, side = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
doc, u = json.load(open(bundle + '/icon.json')), side / 1024
def pick(o, key, default):
    for e in o.get(key + '-specializations', []):
        if e.get('appearance') == look: return e['value']
    return o.get(key, default)
def colour(text):
    space, v = text.split(':')[0], [float(c) for c in text.split(':')[1].split(',')]
    return tuple(round(c * 255) for c in (v[:1] * 3 + v[1:] if 'gray' in space else v))
def paint(f, w, h):
    if 'solid' in f: return Image.new('RGBA', (w, h), colour(f['solid']))
    if 'automatic-gradient' in f:
        b = colour(f['automatic-gradient']); a = tuple(round(v + (255 - v) * .2) for v in b[:3]) + b[3:]
    else: a, b = [colour(c) for c in f['linear-gradient']]
    o = f.get('orientation', {'start': {'y': 0}, 'stop': {'y': 1}})
    im = Image.new('RGBA', (w, h))
    for y in range(h):
        t = min(1, max(0, ((y + .5) / h - o['start']['y']) / (o['stop']['y'] - o['start']['y'])))
        im.paste(tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4)), (0, y, w, y + 1))
    return im
icon = Image.new('RGBA', (side, side))
icon.paste(paint(pick(doc, 'fill', None), round(824 * u), round(824 * u)), (round(100 * u), round(100 * u)))
for g in reversed(doc['groups']):
    for l in reversed(g['layers']):
        if pick(l, 'hidden', False): continue
        p, name = pick(l, 'position', {'scale': 1, 'translation-in-points': [0, 0]}), bundle + '/Assets/' + l['image-name']
        svg = name.endswith('.svg')
        img = Image.open(io.BytesIO(subprocess.check_output(['rsvg-convert', name]))) if svg else Image.open(name)
        w, h = round(img.width * p['scale'] * u), round(img.height * p['scale'] * u)
        img = Image.open(io.BytesIO(subprocess.check_output(['rsvg-convert', '-w', str(w), '-h', str(h), name]))) if svg \
            else img.convert('RGBA').resize((w, h), Image.LANCZOS)
        f = pick(l, 'fill', None)
        if isinstance(f, dict): alpha, img = img.getchannel('A'), paint(f, w, h); img.putalpha(alpha)
        img.putalpha(img.getchannel('A').point(lambda a: round(a * pick(l, 'opacity', 1))))
        layer = Image.new('RGBA', (side, side))
        t = p['translation-in-points']
        layer.paste(img, (round((512 + t[0]) * u - w / 2), round((512 + t[1]) * u - h / 2)))
        icon.alpha_composite(layer)
half, flags = 412 * u - 2, bytearray()
for y in range(side):
    for x in range(side):
        flags += bytes(icon.getpixel((x, y))) + bytes([abs((x + .5) / half - side / 2 / half) ** 5 + abs((y + .5) / half - side / 2 / half) ** 5 <= 1])
open(out, 'wb').write(bytes(flags))
)PY";

// A bundle of `json`, its assets the SVG above and an opaque 128-pixel PNG.
fs::path writeBundle(const fs::path& at, const std::string& json) {
  // The Assets directory is made first so that both assets land beside icon.json, where image-name
  // is looked up.
  fs::create_directories(at / "Assets");
  test::writeFile(at / "icon.json", {reinterpret_cast<const std::uint8_t*>(json.data()), json.size()});
  test::writeFile(at / "Assets" / "mark.svg", {reinterpret_cast<const std::uint8_t*>(kSvg.data()), kSvg.size()});
  // An opaque 128-pixel ramp: red rises with x (0 to 254 in steps of 2), blue with y, green fixed
  // at 90, so any shift, flip or resampling error shows in the compared colours.
  core::Bitmap png(128, 128, core::PixelFormat::Bits32);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      png.setPixel(x, y, {static_cast<std::uint8_t>(x * 2), 90, static_cast<std::uint8_t>(y * 2), 255});
  // The asset name holds a space and a non-ASCII dash, so image-name must be taken byte for byte
  // as a file name.
  test::writeFile(at / "Assets" / "photo 2–b.png", *core::encodePng(png));
  return at;
}

// Fill made from one colour: the reference lightens it 20% toward white for the top, so a channel
// of 153 starts at round(153 + 102 × 0.2) = 173. At side 256 (u = 0.25) the half-scale mark is
// round(512 × 0.5 × 0.25) = 64 px wide, placed at round((512 + 64) × 0.25 − 32) = 112 across and
// 88 down. The photo layer is hidden and must not be drawn.
const std::string kFlat = R"({
  "fill" : { "automatic-gradient" : "srgb:0.10000,0.60000,0.30000,1.00000" },
  "groups" : [ { "layers" : [
    { "image-name" : "mark.svg", "name" : "mark", "blend-mode" : "screen", "glass" : false,
      "position" : { "scale" : 0.5, "translation-in-points" : [ 64, -32 ] } },
    { "hidden" : true, "image-name" : "photo 2–b.png", "name" : "photo" } ],
    "lighting" : "individual", "shadow" : { "kind" : "none", "opacity" : 0.5 }, "specular" : true } ],
  "supported-platforms" : { "circles" : [ "watchOS" ], "squares" : "shared" }
})";

// Two looks from one file: a gray-to-blue gradient that stops at y 0.7, so the lowest 30% is flat
// blue, and a solid extended-gray fill in dark. Groups and layers are drawn last-listed first, so
// the photo group lies over the mark. The watchOS entry has an idiom and no appearance, so neither
// look picks it.
const std::string kLooks = R"({
  "fill" : { "linear-gradient" : [ "gray:0.90000,1.00000", "srgb:0.20000,0.30000,0.80000,1.00000" ],
             "orientation" : { "start" : { "x" : 0.5, "y" : 0 }, "stop" : { "x" : 0.5, "y" : 0.7 } } },
  "fill-specializations" : [ { "appearance" : "dark", "value" : { "solid" : "extended-gray:0.15000,1.00000" } } ],
  "groups" : [ { "layers" : [
    { "image-name" : "photo 2–b.png", "opacity" : 0.6,
      "opacity-specializations" : [ { "appearance" : "dark", "value" : 1 } ],
      "position" : { "scale" : 1, "translation-in-points" : [ -128, 128 ] } } ] },
    { "layers" : [ { "image-name" : "mark.svg",
      "fill-specializations" : [ { "appearance" : "dark", "value" : { "solid" : "srgb:1.00000,0.80000,0.00000,1.00000" } } ],
      "position-specializations" : [ { "appearance" : "dark", "value" : { "scale" : 0.25, "translation-in-points" : [ 256, 0 ] } },
                                     { "idiom" : "watchOS", "value" : { "scale" : 1.25, "translation-in-points" : [ 0, 20 ] } } ],
      "position" : { "scale" : 0.75, "translation-in-points" : [ 0, 64 ] } } ] } ]
})";

}  // namespace

// Our drawing at 256 px is compared channel by channel with the Python composition, only on pixels
// the script flags as lying 2 px inside the superellipse.
TEST(IconBundle, DrawnAsAnIndependentCompositionOfItsLayers) {
  VEXILO_REQUIRE_TOOL(test::runCommand("rsvg-convert --version >/dev/null 2>&1") == 0, "rsvg-convert (librsvg2-bin)");
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  const fs::path flat = writeBundle(dir / "Flat.icon", kFlat), looks = writeBundle(dir / "Looks.ICON", kLooks);
  // Each name is the appearance value that the script matches in the -specializations lists, so
  // "dark" picks the dark entries and "light" picks none.
  for (const auto& [bundle, look, name] : {std::tuple{flat, core::Appearance::Default, "light"},
                                          std::tuple{looks, core::Appearance::Default, "light"},
                                          std::tuple{looks, core::Appearance::Dark, "dark"}}) {
    const int side = 256;
    // One picture comes back for each requested side, so front() is the 256-pixel drawing.
    const auto ours = formats::renderIconBundleAt(bundle, look, std::array{side});
    ASSERT_TRUE(ours) << bundle;
    const fs::path answer = dir / "answer";
    // kReference uses sys and Image without importing them, so the imports are prepended; the
    // arguments are the output path, bundle, look and side, in the order the script reads
    // sys.argv.
    ASSERT_EQ(test::runCommand("/usr/bin/python3 -c " + test::shellQuote(std::string("import sys\nfrom PIL import Image\n") + kReference) +
                               " " + test::shellQuote(answer.string()) + " " + test::shellQuote(bundle.string()) + " " + name + " " +
                               std::to_string(side)),
              0);
    const core::ByteBuffer reference = test::readFile(answer);
    // Five bytes per pixel (RGBA, then the inside flag): 256 × 256 × 5 = 327680.
    ASSERT_EQ(reference.size(), std::size_t{side} * side * 5);
    int worst = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        // The reference is laid out in rows, with y × side + x as the pixel index.
        const std::uint8_t* r = &reference[(std::size_t(y) * side + x) * 5];
        const core::Bgra p = ours->front().pixel(x, y);
        // Pixels near or outside the shape's edge are skipped, since edge antialiasing differs
        // between the two drawings.
        if (r[4])
          for (int d : {p.red - r[0], p.green - r[1], p.blue - r[2], p.alpha - r[3]}) worst = std::max(worst, std::abs(d));
      }
    // Three levels absorb rounding and resampling differences between the libraries.
    EXPECT_LE(worst, 3) << bundle << " " << name;
  }
  // The effects the flat drawing leaves out, named once; the dark look only where the file has one.
  const core::DecodedFamily read = formats::readIconFile(flat.string() + "/");
  // The effects the drawing leaves out come back as one message, joined by ", " in this order;
  // glass, shadow and supported-platforms are not in it. The path's trailing slash is accepted.
  ASSERT_EQ(read.messages.size(), 1u);
  EXPECT_EQ(read.messages[0].second, "blend-mode, lighting, specular");
  // Counts the pictures tagged with the dark appearance.
  const auto darkCount = [](const core::DecodedFamily& f) {
    return std::count_if(f.pictures.begin(), f.pictures.end(), [](const auto& p) { return p.appearance == core::Appearance::Dark; });
  };
  EXPECT_EQ(darkCount(read), 0);
  // The same bundle is also reached through its icon.json file.
  EXPECT_EQ(darkCount(formats::readIconFile((looks / "icon.json").string())), 7);
}

// Each hostile case must come back marked damaged with no pictures at all, not as a partial
// family.
TEST(IconBundle, HostileBundlesAreDamagedWithoutPictures) {
  test::TempDir dir;
  // An 8-pixel SVG whose 60000 elements make it costly to draw despite its size.
  const std::string bomb = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">" + [] {
    std::string many;
    for (int i = 0; i < 60000; ++i) many += "<rect width=\"1\" height=\"1\"/>";
    return many;
  }() + "</svg>";
  // A valid SVG outside every bundle, so parent, absolute and link cases name a readable file and
  // can only be refused for where it lies.
  test::writeFile(dir / "outside.svg", {reinterpret_cast<const std::uint8_t*>(kSvg.data()), kSvg.size()});
  // Builds JSON with one group holding one layer that names the given image.
  const auto layer = [](const std::string& name) {
    return R"({ "groups" : [ { "layers" : [ { "image-name" : ")" + name + R"(" } ] } ] })";
  };
  // From Assets, "../../outside.svg" reaches the temporary directory. The 100000-deep nesting and
  // the text after a valid document are refused by the JSON reader.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing", layer("gone.svg")},
      {"parent", layer("../../outside.svg")},
      {"absolute", layer((dir / "outside.svg").string())},
      {"link", layer("link.svg")},
      {"bomb", layer("bomb.svg")},
      {"nested", std::string(100000, '[') + std::string(100000, ']')},
      {"garbage", layer("mark.svg") + " x"},
  };
  for (const auto& [name, json] : cases) {
    // Every bundle gets the same assets, bomb.svg and link.svg included, so the cases differ only
    // in their JSON.
    const fs::path bundle = writeBundle(dir / (name + ".icon"), json);
    test::writeFile(bundle / "Assets" / "bomb.svg", {reinterpret_cast<const std::uint8_t*>(bomb.data()), bomb.size()});
    fs::create_symlink(dir / "outside.svg", bundle / "Assets" / "link.svg");
    const core::DecodedFamily family = formats::readIconFile(bundle.string());
    EXPECT_TRUE(family.damaged && family.pictures.empty()) << name;
  }
}

TEST(IconBundle, JsonReaderTakesEveryFormAndRefusesTheRest) {
  // The key "a" appears twice: members keeps both in order, and find gives the later one, which is
  // the object.
  const auto parsed = formats::parseJson(R"( {"a" : [1, -161.10342738599306, 2.5E3, "\u00e9\ud83d\ude00\n\"", true, false, null], "a" : {}} )");
  ASSERT_TRUE(parsed);
  const formats::JsonValue& list = parsed->members[0].value;
  EXPECT_EQ(list.items[1].number, -161.10342738599306);
  EXPECT_EQ(list.items[2].number, 2500);
  EXPECT_EQ(list.items[3].text, "\xC3\xA9\xF0\x9F\x98\x80\n\"");
  EXPECT_TRUE(list.items[4].boolean && list.items[6].isNull() && parsed->find("a")->isObject());
  // Refused forms: trailing text, trailing comma, leading zero, fraction without digits, lone
  // minus, unpaired high or low surrogate, raw control character, missing colon, truncated
  // literal, missing comma.
  for (const char* bad : {"{} x", "[1,]", "01", "1.", "-", "\"\\ud800\"", "\"\\udc00\"", "\"\x01\"", "{\"a\" 1}", "tru", "[1 2]"})
    EXPECT_FALSE(formats::parseJson(bad)) << bad;
  // Sixty-four nested arrays are the deepest accepted; sixty-five are refused.
  EXPECT_TRUE(formats::parseJson(std::string(64, '[') + std::string(64, ']')));
  EXPECT_FALSE(formats::parseJson(std::string(65, '[') + std::string(65, ']')));
  // "[" plus 2^20 − 2 spaces plus "]" is exactly 2^20 bytes and is accepted; one more byte is
  // refused.
  const std::string mebibyte = "[" + std::string((1 << 20) - 2, ' ') + "]";
  EXPECT_TRUE(formats::parseJson(mebibyte));
  EXPECT_FALSE(formats::parseJson(mebibyte + " "));
  // Display P3's white, grey and yellow are sRGB's.
  for (const auto& [text, expected] : {std::pair{"display-p3:1,1,1,1", formats::BundleColour{1, 1, 1, 1}},
                                       {"display-p3:0.5,0.5,0.5,1", {0.5, 0.5, 0.5, 1}}, {"display-p3:1,1,0,1", {1, 1, 0, 1}}}) {
    const auto c = formats::parseBundleColour(text);
    ASSERT_TRUE(c) << text;
    EXPECT_LT(std::max({std::abs(c->red - expected.red), std::abs(c->green - expected.green), std::abs(c->blue - expected.blue)}), 1e-3) << text;
  }
  // A gradient that starts where it stops is its first colour; one across is sampled at the
  // pixels' centres, so that it runs alike from either side.
  test::TempDir dir;
  // Writes a bundle whose only content is a red-to-blue gradient fill, draws it at 32 px and
  // returns that picture.
  const auto gradient = [&](const char* name, double startX, double startY, double stopX, double stopY) {
    const auto point = [](double x, double y) { return R"({ "x" : )" + std::to_string(x) + R"(, "y" : )" + std::to_string(y) + " }"; };
    const std::string json = R"({ "fill" : { "linear-gradient" : [ "srgb:1,0,0,1", "srgb:0,0,1,1" ], "orientation" : { "start" : )" +
                             point(startX, startY) + R"(, "stop" : )" + point(stopX, stopY) + R"( } }, "groups" : [ ] })";
    return formats::renderIconBundleAt(writeBundle(dir / name, json), core::Appearance::Default, std::array{32}).value().front();
  };
  // Bgra lists blue first, so this is opaque red, the first colour.
  EXPECT_EQ(gradient("Point.icon", 0.5, 0.5, 0.5, 0.5).pixel(16, 16), (core::Bgra{0, 0, 255, 255}));
  const core::Bitmap across = gradient("Across.icon", 0, 0.5, 1, 0.5), down = gradient("Down.icon", 0.5, 0, 0.5, 1);
  // Pixels 8 and 23 mirror each other about the centre: their centres give t = 8.5/32 and 23.5/32,
  // which sum to 1, so their reds sum to 255 within one level.
  EXPECT_LE(std::abs(across.pixel(8, 16).red + across.pixel(23, 16).red - 255), 1);
  EXPECT_LE(std::abs(down.pixel(16, 8).red + down.pixel(16, 23).red - 255), 1);
  // Pixel 8 lies nearer the start, so red must outweigh blue there in both directions.
  EXPECT_TRUE(across.pixel(8, 16).red > across.pixel(8, 16).blue && down.pixel(16, 8).red > down.pixel(16, 8).blue);
}
