// The macOS icon folders. Layered icon bundles: drawn as Pillow and rsvg-convert compose the same
// layers over the same fill inside the same superellipse; hostile bundles refused whole; the JSON
// reader's edges; written with icon.json laid out as the authoring tool lays it out, the layers
// beside it. .iconset folders: read through the import dispatch, written as PNG files of their
// names' sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "codecs/png_codec.h"
#include "core/string_table.h"
#include "formats/icon_bundle.h"
#include "formats/icon_bundle_writer.h"
#include "formats/iconset.h"
#include "formats/json.h"
#include "formats/open_command.h"
#include "imageops/all_sizes.h"
#include "imageops/app_icon_shape.h"
#include "imageops/resize.h"
#include "support/fake_prompter.h"
#include "support/format_cases.h"
#include "support/save_command.h"
#include "support/temp_dir.h"

using namespace vexilo;
using core::Bitmap;
using core::SlotId;
namespace fs = std::filesystem;

namespace {

// A 512 by 512 view box holding a circle and a rectangle at 0.7 fill opacity, so scaled layers
// carry partly transparent pixels.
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
  // create_directories makes the bundle folder and Assets in one call and does not fail when they
  // already exist.
  fs::create_directories(at / "Assets");
  // The JSON is written as given, malformed text included, so the hostile cases can use this
  // helper too.
  test::writeText(at / "icon.json", json);
  test::writeText(at / "Assets" / "mark.svg", kSvg);
  // A fully opaque picture, so any transparency after drawing comes from layer opacity or the
  // shape.
  core::Bitmap png(128, 128, core::PixelFormat::Bits32);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      png.setPixel(x, y, {static_cast<std::uint8_t>(x * 2), 90, static_cast<std::uint8_t>(y * 2), 255});
  // The asset name holds a space and a non-ASCII character, so names must reach the file system
  // byte for byte.
  test::writeFile(at / "Assets" / "photo 2–b.png", *core::encodePng(png));
  // Returns the bundle path, so a call can sit inside an initialiser.
  return at;
}

// An automatic-gradient fill, one SVG layer at half scale moved by (64, -32), and a hidden PNG
// layer that must not be drawn; blend-mode, lighting and specular are effects the drawing leaves
// out and names, while glass is false and the shadow kind is none.
const std::string kFlat = R"({
  "fill" : { "automatic-gradient" : "srgb:0.10000,0.60000,0.30000,1.00000" },
  "groups" : [ { "layers" : [
    { "image-name" : "mark.svg", "name" : "mark", "blend-mode" : "screen", "glass" : false,
      "position" : { "scale" : 0.5, "translation-in-points" : [ 64, -32 ] } },
    { "hidden" : true, "image-name" : "photo 2–b.png", "name" : "photo" } ],
    "lighting" : "individual", "shadow" : { "kind" : "none", "opacity" : 0.5 }, "specular" : true } ],
  "supported-platforms" : { "circles" : [ "watchOS" ], "squares" : "shared" }
})";

// A two-colour linear gradient, grey first, that stops at 0.7 of the height, with a solid grey
// fill in the dark look; the photo is at opacity 0.6 (1 when dark) and moved by (-128, 128); the
// mark's dark look changes its fill and position, and the entry keyed by idiom has no appearance,
// so the reference script never picks it.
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

// One group laid out as the writer lays it out, with six spaces of indent at its opening brace;
// hidden is pasted in as the text of the hidden-specializations entries, and image gives both the
// file name, with .png added, and the layer name.
std::string group(std::string_view hidden, std::string_view image, std::string_view scale) {
  return std::string(R"(    {
      "hidden-specializations" : [
)") + std::string(hidden) + R"(
      ],
      "layers" : [
        {
          "image-name" : ")" + std::string(image) + R"(.png",
          "name" : ")" + std::string(image) + R"(",
          "position" : {
            "scale" : )" + std::string(scale) + R"(,
            "translation-in-points" : [
              0,
              0
            ]
          }
        }
      ],
      "shadow" : {
        "kind" : "none",
        "opacity" : 0.5
      }
    })";
}

}  // namespace

TEST(IconBundle, DrawnAsAnIndependentCompositionOfItsLayers) {
  // The reference draws SVG layers with rsvg-convert, so the test is skipped without it.
  VEXILO_REQUIRE_TOOL(test::commandWorks("rsvg-convert --version"), "rsvg-convert (librsvg2-bin)");
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  // The upper-case .ICON name checks that the extension is matched whatever its case.
  const fs::path flat = writeBundle(dir / "Flat.icon", kFlat), looks = writeBundle(dir / "Looks.ICON", kLooks);
  // name is the appearance string handed to the script, which picks each specialisation whose
  // appearance equals it.
  for (const auto& [bundle, look, name] : {std::tuple{flat, core::Appearance::Default, "light"},
                                          std::tuple{looks, core::Appearance::Default, "light"},
                                          std::tuple{looks, core::Appearance::Dark, "dark"}}) {
    // At 256 pixels the script's unit u is 256 / 1024 = 0.25.
    const int side = 256;
    const auto ours = formats::renderIconBundleAt(bundle, look, std::array{side});
    ASSERT_TRUE(ours) << bundle;
    const fs::path answer = dir / "answer";
    // The script uses sys and Image without importing them, so the two imports are put in front of
    // it; its arguments are the output file, bundle, look and side, and it must exit with 0.
    ASSERT_EQ(test::runCommand("/usr/bin/python3 -c " + test::shellQuote(std::string("import sys\nfrom PIL import Image\n") + kReference) +
                               " " + test::shellQuote(answer.string()) + " " + test::shellQuote(bundle.string()) + " " + name + " " +
                               std::to_string(side)),
              0);
    const core::ByteBuffer reference = test::readFile(answer);
    // Five bytes per pixel, RGBA and the inside flag: 256 × 256 × 5 = 327680.
    ASSERT_EQ(reference.size(), std::size_t{side} * side * 5);
    int worst = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const std::uint8_t* r = &reference[(std::size_t(y) * side + x) * 5];
        const core::Bgra p = ours->front().pixel(x, y);
        // Only pixels flagged as lying 2 px inside the superellipse are compared: at 256, half =
        // 412 × 0.25 − 2 = 101, so the shape's soft edge is left out.
        if (r[4])
          for (int d : {p.red - r[0], p.green - r[1], p.blue - r[2], p.alpha - r[3]}) worst = std::max(worst, std::abs(d));
      }
    EXPECT_LE(worst, 3) << bundle << " " << name;
  }
  // The effects the flat drawing leaves out, named once; the dark look only where the file has one.
  const core::DecodedFamily read = formats::readIconFile(flat.string() + "/");
  ASSERT_EQ(read.messages.size(), 1u);
  // A single message names the effects left out, comma-separated in this order; glass (false) and
  // the shadow (kind none) are not among them.
  EXPECT_EQ(read.messages[0].second, "blend-mode, lighting, specular");
  const auto darkCount = [](const core::DecodedFamily& f) {
    return std::count_if(f.pictures.begin(), f.pictures.end(), [](const auto& p) { return p.appearance == core::Appearance::Dark; });
  };
  EXPECT_EQ(darkCount(read), 0);
  // Naming icon.json itself also reaches the bundle, and the dark specialisations there give dark
  // pictures.
  EXPECT_EQ(darkCount(formats::readIconFile((looks / "icon.json").string())), 7);
}

TEST(IconBundle, HostileBundlesAreDamagedWithoutPictures) {
  test::TempDir dir;
  std::string bomb = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">";
  // 60000 one-pixel rectangles in an 8 by 8 picture.
  for (int i = 0; i < 60000; ++i) bomb += "<rect width=\"1\" height=\"1\"/>";
  // Written outside every bundle, for the parent, absolute and link cases to point at.
  test::writeText(dir / "outside.svg", kSvg);
  const auto layer = [](const std::string& name) {
    return R"({ "groups" : [ { "layers" : [ { "image-name" : ")" + name + R"(" } ] } ] })";
  };
  // In every case the whole bundle must come back damaged with no pictures.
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
    const fs::path bundle = writeBundle(dir / (name + ".icon"), json);
    // Every bundle gets the oversized SVG and the link, so only the JSON decides which of them a
    // case reaches.
    test::writeText(bundle / "Assets" / "bomb.svg", bomb + "</svg>");
    // The link lies inside Assets but points outside the bundle.
    fs::create_symlink(dir / "outside.svg", bundle / "Assets" / "link.svg");
    const core::DecodedFamily family = formats::readIconFile(bundle.string());
    EXPECT_TRUE(family.damaged && family.pictures.empty()) << name;
  }
}

TEST(IconBundle, JsonReaderTakesEveryFormAndRefusesTheRest) {
  // The key "a" appears twice; both members are kept, members[0] is the list, and find returns the
  // later object.
  const auto parsed = formats::parseJson(R"( {"a" : [1, -161.10342738599306, 2.5E3, "\u00e9\ud83d\ude00\n\"", true, false, null], "a" : {}} )");
  ASSERT_TRUE(parsed);
  const formats::JsonValue& list = parsed->members[0].value;
  // Compared exactly: the text must convert to the nearest double.
  EXPECT_EQ(list.items[1].number, -161.10342738599306);
  // Exponent form with a capital E: 2.5 × 10³ = 2500.
  EXPECT_EQ(list.items[2].number, 2500);
  // The escapes come out as UTF-8, with the surrogate pair joined into one four-byte sequence.
  EXPECT_EQ(list.items[3].text, "\xC3\xA9\xF0\x9F\x98\x80\n\"");
  EXPECT_TRUE(list.items[4].boolean && list.items[6].isNull() && parsed->find("a")->isObject());
  // Refused in turn: extra text, a trailing comma, a leading zero, a dot with no digits, a lone
  // minus, an unpaired high or low surrogate, a raw control byte, a missing colon, a cut-off
  // literal and a missing comma.
  for (const char* bad : {"{} x", "[1,]", "01", "1.", "-", "\"\\ud800\"", "\"\\udc00\"", "\"\x01\"", "{\"a\" 1}", "tru", "[1 2]"})
    EXPECT_FALSE(formats::parseJson(bad)) << bad;
  // 64 nested arrays are accepted, and 65 are refused on the next line.
  EXPECT_TRUE(formats::parseJson(std::string(64, '[') + std::string(64, ']')));
  EXPECT_FALSE(formats::parseJson(std::string(65, '[') + std::string(65, ']')));
  // One plus (2^20 − 2) plus one is 1048576 bytes, exactly one mebibyte; a single byte more is
  // refused.
  const std::string mebibyte = "[" + std::string((1 << 20) - 2, ' ') + "]";
  EXPECT_TRUE(formats::parseJson(mebibyte));
  EXPECT_FALSE(formats::parseJson(mebibyte + " "));
  // Display P3's white, grey and yellow are sRGB's.
  for (const auto& [text, expected] : {std::pair{"display-p3:1,1,1,1", formats::BundleColour{1, 1, 1, 1}},
                                       {"display-p3:0.5,0.5,0.5,1", {0.5, 0.5, 0.5, 1}}, {"display-p3:1,1,0,1", {1, 1, 0, 1}}}) {
    const auto c = formats::parseBundleColour(text);
    ASSERT_TRUE(c) << text;
    // Each colour channel must fall within 0.001; alpha is not compared.
    EXPECT_LT(std::max({std::abs(c->red - expected.red), std::abs(c->green - expected.green), std::abs(c->blue - expected.blue)}), 1e-3) << text;
  }
  // A gradient that starts where it stops is its first colour; one across is sampled at the
  // pixels' centres, so that it runs alike from either side.
  test::TempDir dir;
  // Draws a 32-pixel bundle with no layers whose fill runs from red to blue between two points
  // given as fractions of the side.
  const auto gradient = [&](const char* name, double startX, double startY, double stopX, double stopY) {
    // std::to_string writes six decimals, so 0.5 appears in the JSON as 0.500000.
    const auto point = [](double x, double y) { return R"({ "x" : )" + std::to_string(x) + R"(, "y" : )" + std::to_string(y) + " }"; };
    const std::string json = R"({ "fill" : { "linear-gradient" : [ "srgb:1,0,0,1", "srgb:0,0,1,1" ], "orientation" : { "start" : )" +
                             point(startX, startY) + R"(, "stop" : )" + point(stopX, stopY) + R"( } }, "groups" : [ ] })";
    // value() throws when drawing fails, so a refused bundle stops the test.
    return formats::renderIconBundleAt(writeBundle(dir / name, json), core::Appearance::Default, std::array{32}).value().front();
  };
  // Bgra lists blue first, so this is opaque red.
  EXPECT_EQ(gradient("Point.icon", 0.5, 0.5, 0.5, 0.5).pixel(16, 16), (core::Bgra{0, 0, 255, 255}));
  const core::Bitmap across = gradient("Across.icon", 0, 0.5, 1, 0.5), down = gradient("Down.icon", 0.5, 0, 0.5, 1);
  // Pixel centres 8.5 / 32 and 23.5 / 32 lie equally far from either end, so their red values add
  // up to 255, give or take one.
  EXPECT_LE(std::abs(across.pixel(8, 16).red + across.pixel(23, 16).red - 255), 1);
  EXPECT_LE(std::abs(down.pixel(16, 8).red + down.pixel(16, 23).red - 255), 1);
  // The pixel nearer the start is more red than blue, so the gradient is not reversed.
  EXPECT_TRUE(across.pixel(8, 16).red > across.pixel(8, 16).blue && down.pixel(16, 8).red > down.pixel(16, 8).blue);
}

TEST(IconBundleWriter, JsonKeepsTheToolsLayoutKeyOrderAndNumberForms) {
  const std::string expected = R"({
  "fill" : {
    "solid" : "srgb:1.00000,0.50196,0.00000,1.00000"
  },
  "groups" : [
)" + group(R"(        {
          "value" : true
        },
        {
          "appearance" : "dark",
          "value" : false
        })", "icon-dark", "1") + ",\n" +
                               group(R"(        {
          "appearance" : "dark",
          "value" : true
        })", "icon", "2") + R"(
  ],
  "supported-platforms" : {
    "squares" : "shared"
  }
})";
  // A solid fill stores each channel over 255 with five decimals, so 128 becomes 0.50196; a
  // layer's scale is 1024 over its size, 2 for 512 and 1 for 1024, and the dark layer's group
  // comes first.
  EXPECT_EQ(formats::iconBundleJson("icon.png", 512, "icon-dark.png", 1024, core::Bgra{0, 128, 255, 255}), expected);
  // With no dark picture and no fill colour, fill is "none" and the single group starts with its
  // layers, with no hidden specialisations.
  const std::string plain = formats::iconBundleJson("icon.png", 1536, std::nullopt, 0, std::nullopt);
  EXPECT_TRUE(plain.starts_with("{\n  \"fill\" : \"none\",\n  \"groups\" : [\n    {\n      \"layers\"")) << plain;
  // The scale 1024 / 1536 is written in its shortest round-trip form.
  EXPECT_NE(plain.find("\"scale\" : 0.6666666666666666,"), std::string::npos) << plain;
}

// Save writes the largest picture and the dark one as layers beside icon.json. Pictures already in
// the macOS shape (as --macos-shape makes them) read back from the bundle as they were, away from
// the shape's edge, in both looks, at their own sizes (layers at 4 and 2 times their size in
// points). A bundle there is replaced only after the question.
TEST(IconBundleWriter, SaveWritesTheLayersAndShapedPicturesReadBackTheSameInBothLooks) {
  test::TempDir dir;
  core::IconSet board;
  test::FakePrompter prompter;
  core::CommandContext ctx{board, prompter};
  // Nothing to save: refused, and the bundle folder is not created.
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconBundle, (dir / "none.icon").string()), core::Outcome::Refused);
  EXPECT_FALSE(fs::exists(dir / "none.icon"));
  // Two opaque gradients of different sizes, so that the two looks cannot be mistaken for each
  // other.
  core::Bitmap light(256, 256, core::PixelFormat::Bits32), dark(512, 512, core::PixelFormat::Bits32);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      if (x < 256 && y < 256) light.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), 200, 255});
      dark.setPixel(x, y, {40, std::uint8_t(x / 2), std::uint8_t(y / 3), 255});
    }
  // Both pictures are put into the app icon shape at their own sizes, so drawing the bundle should
  // give them back.
  light = imageops::placeInAppIconShape(light, 256, imageops::ArtworkFit::Contain, 0);
  dark = imageops::placeInAppIconShape(dark, 512, imageops::ArtworkFit::Contain, 0);
  board.offerBitmap(core::SlotId::ic256, light);
  // The dark picture goes into the dark set's ic512, not the main board.
  board.editDark().offerBitmap(core::SlotId::ic512, dark);
  const fs::path bundle = dir / "App.icon";
  ASSERT_EQ(test::runSave(ctx, core::Command::SaveIconBundle, bundle.string()), core::Outcome::Written);
  for (const auto& [name, picture] : {std::pair{"icon.png", light}, std::pair{"icon-dark.png", dark}})
    EXPECT_EQ(core::decodePng(test::readFile(bundle / "Assets" / name)), picture) << name;
  // icon.json must be byte-equal to the writer's text for these sizes and no fill colour.
  EXPECT_EQ(test::readText(bundle / "icon.json"), formats::iconBundleJson("icon.png", 256, "icon-dark.png", 512, std::nullopt));
  for (const auto& [look, expected] : {std::pair{core::Appearance::Default, light}, std::pair{core::Appearance::Dark, dark}}) {
    const int side = expected.width();
    // Per-pixel coverage of the shape: 0 outside, 255 inside, partial values on the edge.
    const std::vector<std::uint8_t> coverage = imageops::appIconShapeCoverage(side);
    // True when any pixel in the 5 by 5 square around (x, y) is partly covered; since x and y run
    // from 2 to side − 3, every index stays inside the coverage.
    const auto nearEdge = [&](int x, int y) {
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (const std::uint8_t c = coverage[std::size_t((y + dy) * side + x + dx)]; c > 0 && c < 255) return true;
      return false;
    };
    const auto made = formats::renderIconBundleAt(bundle, look, std::vector<int>{side});
    ASSERT_TRUE(made && made->size() == 1);
    int worst = 0;
    // Every third pixel, away from the image border.
    for (int y = 2; y < side - 2; y += 3)
      for (int x = 2; x < side - 2; x += 3) {
        if (nearEdge(x, y)) continue;
        const core::Bgra a = made->front().pixel(x, y), b = expected.pixel(x, y);
        // Blue and red are compared only where the expected pixel is not fully transparent (the
        // bool multiplies them), alpha everywhere; green is not checked.
        worst = std::max({worst, std::abs(a.blue - b.blue) * (b.alpha > 0), std::abs(a.red - b.red) * (b.alpha > 0), std::abs(a.alpha - b.alpha)});
      }
    EXPECT_LE(worst, 3) << int(look);
  }
  prompter.answers.push_back(false);
  // A no to the overwrite question leaves the existing bundle and gives Cancelled.
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconBundle, bundle.string()), core::Outcome::Cancelled);
}

namespace {

// Every byte its own, alpha included (transparent pixels keep a colour of their own too).
Bitmap noise(int side, unsigned seed) {
  // Each pixel is four bytes, all filled below.
  Bitmap b(side, side, core::PixelFormat::Bits32);
  // One linear congruential step per byte, cut to bits 16 to 23, so alpha and colour are equally
  // random and a seed always repeats its bitmap.
  for (std::uint8_t& byte : b.data()) byte = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return b;
}

// Expected text is built the same way the code builds it, from the id and the path.
std::string message(int id, const fs::path& path) { return core::formatMessage(core::lookupString(id), path.string()); }

// ctx comes after board and prompter in declaration order, so it is built from members that
// already exist.
class Iconset : public ::testing::Test {
 protected:
  test::TempDir dir;
  core::IconSet board;
  test::FakePrompter prompter;
  core::CommandContext ctx{board, prompter};
};

}  // namespace

TEST_F(Iconset, RoundTripKeepsEveryPixelAndPillowReadsEachFileAtItsNamesSize) {
  VEXILO_REQUIRE_PILLOW();
  // Seeding with the side gives every slot its own noise; 64 has no colour slot and is not
  // offered.
  for (int side : {16, 32, 48, 128, 256, 512, 1024}) board.offerBitmap(*core::colourSlotOf(side, side), noise(side, side));
  ASSERT_EQ(test::runSave(ctx, core::Command::SaveIconset, (dir / "a.iconset").string()), core::Outcome::Written);
  for (const formats::IconsetFile& file : formats::kIconsetFiles) {
    const auto image = test::decodeWithPillow(dir / "a.iconset" / file.name);
    ASSERT_TRUE(image && image->width == file.pixels && image->height == file.pixels) << file.name;
    // With no slot, the expected 64-pixel picture comes from the same Lanczos reduction of ic128.
    const auto slot = core::colourSlotOf(file.pixels, file.pixels);  // 64: reduced from ic128, the next larger
    const Bitmap expected = slot ? *board.slot(*slot).picture
                                 : imageops::resizeLanczos(*board.slot(SlotId::ic128).picture, {{{64, 64}}}).front();
    // Row-major walk: at side 32, i = 33 is (1, 1).
    for (int i = 0; i < file.pixels * file.pixels; ++i) {
      const core::Bgra c = expected.pixel(i % file.pixels, i / file.pixels);
      const std::uint8_t* p = image->rgba.data() + std::size_t(i) * 4;
      // Pillow's bytes are R, G, B, A; any swap of channels fails here.
      ASSERT_TRUE(p[0] == c.red && p[1] == c.green && p[2] == c.blue && p[3] == c.alpha) << file.name;
    }
  }
  // Folder in, folder out: the same slots (ic48 has no file), the same files.
  core::IconSet back;
  core::CommandContext readBack{back, prompter};
  // The folder path ends with a slash and still reaches the iconset reader.
  formats::openIconFile(readBack, (dir / "a.iconset/").string());
  // The 48-pixel picture has no file, so the expected set drops it before comparison.
  board.wipeSlot(SlotId::ic48);
  for (SlotId id : imageops::kSquareColourSlots) EXPECT_EQ(back.slot(id), board.slot(id)) << core::slotName(id);
  ASSERT_TRUE(prompter.infos.empty() && test::runSave(readBack, core::Command::SaveIconset, (dir / "b.iconset").string()) == core::Outcome::Written);
  for (const formats::IconsetFile& file : formats::kIconsetFiles)
    EXPECT_EQ(test::readFile(dir / "a.iconset" / file.name), test::readFile(dir / "b.iconset" / file.name)) << file.name;
}

TEST_F(Iconset, AnExistingFolderIsAskedAboutOnceAndOneThatCannotBeMadeIsReported) {
  // With no picture, the save is refused before any dialog and writes nothing.
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconset), core::Outcome::Refused);
  EXPECT_TRUE(prompter.saveDialogs.empty() && fs::is_empty(dir.path())) << "nothing to write, nothing asked";
  board.offerBitmap(SlotId::ic16, noise(16, 1));
  const fs::path folder = dir / "x.iconset";
  fs::create_directory(folder);
  // The folder exists but holds nothing of the list, so it is written without a question.
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconset, (folder).string()), core::Outcome::Written) << "no file of the list: no question";
  fs::remove(folder / "icon_16x16.png");
  for (const char* name : {"icon_32x32.png", "notes.txt"}) test::writeFile(folder / name, core::ByteBuffer{'o', 'l', 'd'});
  // A listed file now exists; with no answer queued, the save is Cancelled and icon_16x16.png is
  // not written.
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconset, (folder).string()), core::Outcome::Cancelled);
  EXPECT_TRUE(prompter.questions == std::vector<std::string>{message(1051, folder)} && !fs::exists(folder / "icon_16x16.png"));
  prompter.answers = {true};
  prompter.paths = {folder.string()};
  // A path from the dialog and a yes: written, after a second question.
  EXPECT_TRUE(test::runSave(ctx, core::Command::SaveIconset) == core::Outcome::Written && prompter.questions.size() == 2u);
  // Listed files the board cannot fill are removed; other files stay.
  EXPECT_TRUE(fs::exists(folder / "icon_16x16.png") && !fs::exists(folder / "icon_32x32.png") && fs::exists(folder / "notes.txt"));
  for (const fs::path& bad : {dir / "no/such.iconset", folder / "notes.txt"}) {
    // A missing parent and a regular file both fail, with message 1041 naming the path.
    EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconset, (bad).string()), core::Outcome::Failed);
    EXPECT_EQ(prompter.infos.back(), message(1041, bad));
  }
  EXPECT_TRUE(!fs::exists(dir / "no") && test::readFile(folder / "notes.txt") == core::ByteBuffer({'o', 'l', 'd'}));
}

TEST_F(Iconset, OnlyTheListsRegularFilesAreReadOneXFirstAndWithinTheLimit) {
  // The extension in capitals is still recognised.
  const fs::path folder = dir / "Y.ICONSET";
  fs::create_directory(folder);
  formats::openIconFile(ctx, folder.string());
  EXPECT_EQ(prompter.infos, std::vector<std::string>{message(6422, folder)}) << "an empty folder";
  const Bitmap own = noise(32, 2);
  // A 32-pixel picture under the 16 @2x name, which must not take ic32's place.
  test::writeFile(folder / "icon_16x16@2x.png", *core::encodePng(noise(32, 3)));
  test::writeFile(folder / "icon_32x32.png", *core::encodePng(own));
  test::writeFile(folder / "icon_64x64.png", *core::encodePng(noise(16, 4)));  // not of the list
  // Two bytes that are not a PNG are reported.
  test::writeFile(folder / "icon_128x128.png", core::ByteBuffer{'h', 'i'});
  // A directory with a listed name is reported, not read.
  fs::create_directory(folder / "icon_16x16.png");
  test::writeFile(folder / "icon_256x256.png", *core::encodePng(noise(256, 5)));
  fs::resize_file(folder / "icon_256x256.png", core::kMaxEmbeddedBytes + 1);  // a PNG, and more
  ASSERT_EQ(::mkfifo((folder / "icon_512x512.png").c_str(), 0600), 0);  // reading would wait forever
  prompter.infos.clear();
  // Only the messages of this second open are compared.
  formats::openIconFile(ctx, folder.string());
  EXPECT_EQ(*board.slot(SlotId::ic32).picture, own);
  // Neither slot is filled by the directory, the oversized file or the @2x picture.
  EXPECT_FALSE(board.slot(SlotId::ic16).filled() || board.slot(SlotId::ic256).filled());
  // One message per refused listed file, in list order; the unlisted 64-pixel file is passed over
  // silently.
  EXPECT_EQ(prompter.infos, (std::vector<std::string>{message(6422, folder / "icon_16x16.png"),
                                                      message(6422, folder / "icon_128x128.png"),
                                                      message(6422, folder / "icon_256x256.png"),
                                                      message(6422, folder / "icon_512x512.png")}));
  test::writeFile(dir / "f.iconset", core::ByteBuffer{'i', 'c', 'n', 's'});
  EXPECT_TRUE(formats::isIconsetFolder(folder.string() + "/"));
  // A regular file with the extension, and a folder without it, are both not iconset folders.
  EXPECT_FALSE(formats::isIconsetFolder(dir / "f.iconset") || formats::isIconsetFolder(dir.path()));
}
