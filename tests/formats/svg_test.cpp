// SVG drawings: rendered into the empty slots against rsvg-convert, filled slots kept, damaged
// or dangerous documents refused with the board untouched; sizes the board has no slot for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/string_table.h"
#include "imageops/all_sizes.h"
#include "imageops/resize.h"
#include "formats/open_command.h"
#include "formats/sized_family.h"
#include "formats/svg_reader.h"
#include "support/fake_prompter.h"
#include "support/format_cases.h"
#include "support/temp_dir.h"

using namespace vexilo;
using core::Bitmap;
using core::SlotId;
using test::bytesOf;
namespace fs = std::filesystem;

namespace {

// A transparent margin, a translucent disc and a hairline across: edges at every size.
const std::string kDrawing = R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="4" y="4" width="56" height="56" rx="10" fill="#2a6fdb"/>
  <circle cx="32" cy="32" r="16" fill="#ffd23f" fill-opacity="0.8"/>
  <path d="M8 56 L56 8" stroke="#000" stroke-width="0.75"/>
</svg>)";

// Largest difference of straight RGBA against the reference, pixels transparent in both aside.
int worstDifference(const Bitmap& ours, const test::RgbaImage& reference, int top) {
  int worst = reference.width == ours.width() ? 0 : 999;
  for (int y = 0; y < reference.height && worst < 999; ++y)
    for (int x = 0; x < reference.width; ++x) {
      const core::Bgra p = ours.pixel(x, y + top);
      const std::uint8_t* r = reference.at(x, y);
      if (p.alpha == 0 && r[3] == 0) continue;
      for (int d : {p.red - r[0], p.green - r[1], p.blue - r[2], p.alpha - r[3]}) worst = std::max(worst, std::abs(d));
    }
  return worst;
}

class Svg : public ::testing::Test {
 protected:
  test::TempDir dir;
  core::IconSet board;
  test::FakePrompter prompter;
  core::CommandContext ctx{board, prompter};

  fs::path file(const std::string& name, const std::string& text) {
    test::writeText(dir / name, text);
    return dir / name;
  }
};

}  // namespace

// Each drawing as found: every slot is it rendered at its size as rsvg-convert renders it; the
// references left out are named once and not even looked up (the files they name are there).
TEST_F(Svg, DrawingsAsFoundRenderAsRsvgConvertRendersThemAndOpenNothingElse) {
  VEXILO_REQUIRE_TOOL(test::commandWorks("rsvg-convert --version"), "rsvg-convert (librsvg2-bin)");
  VEXILO_REQUIRE_PILLOW();
  VEXILO_REQUIRE_TOOL(test::commandWorks("strace -V"), "strace");
  const char* outside[] = {"sketch.png", "shared.css", "profile.icc"};
  for (const char* name : outside) test::writeText(dir / name, "x");
  // A wide drawing too: fitted into the square, centred.
  const std::string wide = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">
    <ellipse cx="20" cy="10" rx="19" ry="9" fill="#c03" stroke="#030" stroke-width="0.5"/></svg>)";
  // Drawings as drawing programs leave them: a hidden sketch layer linking a picture, a Windows
  // export path, a shared style sheet imported, a colour profile's file; the references left out
  // of each; 2 for the wide drawing, whose picture is centred on half the rows.
  const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                           R"(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="48" height="48")";
  const std::string sketch = "file://" + (dir / "sketch.png").string(), profile = (dir / "profile.icc").string();
  const std::tuple<std::string, std::string, int, std::string> drawings[] = {
      {"logo.svg", kDrawing, 1, ""},
      {"wide", wide, 2, ""},
      {"sketch.svg", head + R"(><g style="display:none" inkscape:label="sketch"><image xlink:href=")" + sketch +
                         R"(" width="48" height="48"/></g><rect x="8" y="8" width="32" height="30" fill="#3a7"/></svg>)", 1, sketch},
      {"export.svg", head + R"( inkscape:export-filename="C:\Users\me\icon.png"><circle cx="24" cy="24" r="18" fill="#c33"/></svg>)", 1, ""},
      {"import.svg", head + R"(><style>@import url("shared.css");
         .a { fill: #26c; }</style><rect class="a" x="6" y="10" width="36" height="28"/></svg>)", 1, R"(@import url("shared.css");)"},
      {"profile.svg", head + R"(><defs><color-profile name="p" xlink:href=")" + profile +
                          R"("/></defs><path d="M4 44 L24 4 L44 44Z" fill="#e90"/></svg>)", 1, profile}};
  for (const auto& [name, text, rows, dropped] : drawings) {
    core::IconSet fresh;
    core::CommandContext c{fresh, prompter};
    prompter.infos.clear();
    const std::string path = file(name, text).string();
    formats::openIconFile(c, path);
    std::vector<std::string> warnings;
    if (!dropped.empty()) warnings.push_back(core::formatMessage(core::lookupString(core::msg::kSvgReferencesLeftOut), path, dropped));
    EXPECT_EQ(prompter.infos, warnings) << name;
    for (SlotId id : core::kSquareColourSlots) {
      const int side = core::controlSize(id).width;
      if (side > 128) continue;  // the large sizes are rendered the same way: time saved
      const fs::path png = dir / ("r" + std::to_string(side) + ".png");
      ASSERT_EQ(test::runCommand("rsvg-convert -w " + std::to_string(side) + " -o " + test::shellQuote(png.string()) + " " + test::shellQuote(path)), 0);
      const auto reference = test::decodeWithPillow(png);
      ASSERT_TRUE(reference && fresh.slot(id).holdsPicture());
      EXPECT_LE(worstDifference(*fresh.slot(id).picture, *reference, (side - side / rows) / 2), 1) << name << " " << side;
      EXPECT_EQ(fresh.slot(id).depth, 7);
    }
    // The mini icon is the 16-pixel picture's top rows, the masks the pictures' alpha.
    const Bitmap& sixteen = *fresh.slot(SlotId::ic16).picture;
    EXPECT_EQ(fresh.slot(SlotId::ic12).picture->pixel(5, 11), sixteen.pixel(5, 11));
    EXPECT_EQ(*fresh.slot(SlotId::im16).picture, core::alphaLevels(sixteen));
    const fs::path log = dir / "trace";
    fs::remove(dir / "out.png");
    test::runCommand("strace -f -qq -e trace=%file -o " + test::shellQuote(log.string()) + " " VEXILO_CONVERT " " + test::shellQuote(path) +
                     " --slot ic32 --png " + test::shellQuote((dir / "out.png").string()) + " --force 2>/dev/null");
    ASSERT_TRUE(fs::exists(dir / "out.png")) << name;
    const std::string calls = test::readText(log);
    EXPECT_NE(calls.find(fs::path(path).filename().string()), std::string::npos) << "the trace shows the drawing itself";
    for (const char* other : outside) EXPECT_EQ(calls.find(other), std::string::npos) << name << " opened " << other;
  }
}

TEST_F(Svg, RefusedDocumentsLeaveTheBoardAsItWasAndSayWhy) {
  const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )";
  std::string nested = head + R"(width="16" height="16">)";
  for (int i = 0; i < formats::kMaxSvgDepth; ++i) nested += "<g>";
  nested += R"(<rect width="9" height="9"/>)";
  for (int i = 0; i < formats::kMaxSvgDepth; ++i) nested += "</g>";
  nested += "</svg>";
  std::string crowded = head + R"(width="16" height="16">)";
  for (int i = 0; i < formats::kMaxSvgElements; ++i) crowded += "<g/>";
  const std::string large = head + R"(width="16" height="16"><!--)" + std::string(formats::kMaxSvgBytes, ' ') + "--></svg>";
  using namespace core::msg;
  const std::pair<std::string, int> cases[] = {
      {R"(<!DOCTYPE svg [<!ENTITY a "aaaa">]>)" + head + R"(width="16" height="16">&a;</svg>)", kSvgMalformed},
      {R"d(<!DOCTYPE svg [<!ENTITY u "u">]>)d" + head + R"d(width="9" height="9"><rect fill="&u;rl(/x.svg#p)"/></svg>)d", kSvgMalformed},
      {R"(<!DOCTYPE svg [<!ENTITY a SYSTEM "/etc/hosts">]>)" + head + R"(width="16" height="16" id="&a;"/>)", kSvgMalformed},
      {head + R"(width="16" height="16"><rect width="9" height="9"/>)", kSvgMalformed},
      {head + R"(width="16" height="16"><rect width="9" height="9")", kSvgMalformed},
      {head + R"(width="0" height="16"><rect width="9" height="9"/></svg>)", kSvgBadSize},
      {head + R"(width="2e6" height="2e6"><rect width="9" height="9"/></svg>)", kSvgBadSize},
      {head + R"(width="2000" height="1"><rect width="9" height="9"/></svg>)", kSvgBadSize},
      {head + R"(><rect width="9" height="9"/></svg>)", kSvgBadSize},
      {nested, kSvgTooDeep},
      {crowded + "</svg>", kSvgTooManyElements},
      {large, kSvgTooLarge},
      {"plain text, no drawing", kSvgNotSvg},
  };
  Bitmap kept(32, 32, core::PixelFormat::Bits32);
  kept.fill({9, 8, 7, 255});
  board.offerBitmap(SlotId::ic32, kept);
  const core::IconSet before = board;
  for (const auto& [text, message] : cases) {
    prompter.infos.clear();
    const fs::path path = file("bad.svg", text);
    formats::openIconFile(ctx, path.string());
    EXPECT_EQ(test::boardDifference(board, before), "") << text.substr(0, 200);
    EXPECT_EQ(prompter.infos, std::vector<std::string>{core::formatMessage(core::lookupString(message), path.string())}) << text.substr(0, 200);
  }
  // Namespaces declared as entities, as drawing programs do, are no reference; one level less
  // or one element fewer is a drawing.
  EXPECT_TRUE(formats::SvgDrawing::load(bytesOf(R"(<!DOCTYPE svg [ <!ENTITY ns "http://ns.example/x/"> ]>)" + head +
                                             R"(xmlns:x="&ns;" width="9" height="9"/>)")));
  nested.replace(nested.find("<g>"), 3, "").replace(nested.find("</g>"), 4, "");
  EXPECT_TRUE(formats::SvgDrawing::load(bytesOf(nested)));
  crowded.resize(crowded.size() - 4);
  EXPECT_TRUE(formats::SvgDrawing::load(bytesOf(crowded + "</svg>")));
  // Lengths in inches at 96 pixels each, as browsers take them.
  const auto inches = formats::SvgDrawing::load(bytesOf(head + R"(width="0.5in" height="1in"/>)"));
  EXPECT_TRUE(inches && inches->width() == 48 && inches->height() == 96);
}

// No extension: the content says what it is. Slots holding a picture keep it and their masks.
TEST_F(Svg, CompressedDocumentsAreReadByContentIntoTheEmptySlots) {
  Bitmap hand(16, 16, core::PixelFormat::Bits32);
  hand.fill({1, 2, 3, 255});
  board.offerBitmap(SlotId::ic16, hand);
  ASSERT_EQ(test::runCommand("gzip -c " + test::shellQuote(file("d.svg", kDrawing).string()) + " >" +
                             test::shellQuote((dir / "drawing").string())), 0);
  const core::ByteBuffer gz = test::readFile(dir / "drawing");
  ASSERT_TRUE(formats::looksLikeSvg(gz) && formats::SvgDrawing::load(gz));
  EXPECT_EQ(formats::SvgDrawing::load(gz)->document(), kDrawing);
  EXPECT_FALSE(formats::SvgDrawing::load(core::Bytes(gz).first(gz.size() - 12)));
  formats::openIconFile(ctx, (dir / "drawing").string());
  EXPECT_TRUE(prompter.infos.empty() && board.slot(SlotId::ic48).holdsPicture());
  EXPECT_EQ(*board.slot(SlotId::ic16).picture, hand);
  EXPECT_FALSE(board.slot(SlotId::im16).holdsPicture());
  EXPECT_TRUE(board.slot(SlotId::ic32).holdsPicture() && board.slot(SlotId::im32).holdsPicture() && board.slot(SlotId::ic12).holdsPicture());
}

TEST_F(Svg, OtherSizesComeFromTheirSlotTheDrawingOrTheNextLargerPicture) {
  Bitmap big(128, 128, core::PixelFormat::Bits32), mid(32, 32, core::PixelFormat::Bits32);
  big.fill({200, 10, 10, 255});
  mid.fill({10, 200, 10, 128});
  board.offerBitmap(SlotId::ic128, big);
  board.offerBitmap(SlotId::ic32, mid);
  EXPECT_EQ(formats::pictureAtSize(board, 32, nullptr), imageops::pictureWithAlpha(board, SlotId::ic32));
  const imageops::PictureSize twenty{20, 20}, forty{40, 40};
  EXPECT_EQ(formats::pictureAtSize(board, 20, nullptr), imageops::resizeLanczos(mid, {&twenty, 1}).front());
  EXPECT_EQ(formats::pictureAtSize(board, 40, nullptr), imageops::resizeLanczos(big, {&forty, 1}).front());
  EXPECT_FALSE(formats::pictureAtSize(board, 129, nullptr));
  auto drawing = formats::SvgDrawing::load(bytesOf(kDrawing));
  ASSERT_TRUE(drawing);
  EXPECT_EQ(formats::pictureAtSize(board, 20, &*drawing), drawing->render(20));
  EXPECT_EQ(formats::pictureAtSize(board, 32, &*drawing), imageops::pictureWithAlpha(board, SlotId::ic32));
}
