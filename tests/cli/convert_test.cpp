// vexilo-convert run as a program: usage and exit statuses, the rule for existing files, every
// file it writes read back by independent decoders, and a family assembled from several inputs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "formats/file_formats.h"
#include "formats/json.h"
#include "mac/icns.h"
#include "codecs/png_codec.h"
#include "core/string_table.h"
#include "support/icns_builder.h"
#include "support/oracle.h"
#include "support/pictures.h"
#include "support/shared_data.h"
#include "support/temp_dir.h"
#include "support/two_group_exe.h"

using namespace vexilo;
using core::PixelFormat;
using core::SlotId;
using test::RgbaImage;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  int status;
  std::string out, err;
  bool says(const std::string& part) const { return (out + err).find(part) != std::string::npos; }
};

Outcome convert(const std::vector<std::string>& args) {
  test::TempDir logs;
  std::string command = "timeout 120 " + test::shellQuote(VEXILO_CONVERT);  // a hang fails, never waits
  for (const std::string& a : args) command += " " + test::shellQuote(a);
  const int status = test::runCommand(command + " >" + test::shellQuote((logs / "out").string()) +
                                      " 2>" + test::shellQuote((logs / "err").string()));
  return {status, slurp(logs / "out"), slurp(logs / "err")};
}

// A message as the program prints it: on one line.
std::string printed(int id, const std::string& argument, core::Language lang = core::Language::English, const std::string& second = {}) {
  std::string text = second.empty() ? core::messageText(id, lang, argument) : core::messageText(id, lang, argument, second);
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

RgbaImage decoded(const fs::path& png) { return test::decodeWithPillow(png).value_or(RgbaImage{}); }

const std::string kPeer = test::dataFile("peer_png2icns.icns").string();

}  // namespace

TEST(Cli, HelpExitsZeroWrongUsageTwoAndReadingProblemsOneWithTheOutputsWritten) {
  const Outcome help = convert({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--mask", "--force", "Exit status"}) EXPECT_TRUE(help.says(option)) << option;
  // Every output of the table in the help text and the manual page.
  const std::string manual = slurp(fs::path(VEXILO_SOURCE_DIR) / "packaging/vexilo-convert.1");
  for (const formats::FileFormat& f : formats::fileFormats()) {
    if (f.option.empty()) continue;
    std::string escaped;
    for (char c : f.option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(help.says(std::string(f.option) + " ") && manual.find(escaped) != std::string::npos) << f.option;
  }
  test::TempDir dir;
  const std::string in = (dir / "in.icns").string(), out = (dir / "out").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--icns", out}, {in, "--bogus"}, {in, "--icns"}, {in, "--bmp", out},
           {in, "--slot", "ic99", "--bmp", out}, {in, "--slot", "ic32"},
           {in, "--slot", "ic32", "--slot", "ic16", "--bmp", out}, {in, "--lang", "de", "--icns", out},
           {in, "--force=yes", "--icns", out}}) {
    const Outcome run = convert(args);
    const std::string shown = args.empty() ? "(nothing)" : args.back();
    EXPECT_TRUE(run.status == 2 && run.out.empty() && run.says("Usage: vexilo-convert")) << shown;
    EXPECT_FALSE(fs::exists(out)) << shown;
  }
  // Inputs that give nothing, each with its reason: missing; of no format (a text; random bytes
  // named as an icon file, no damaged one); a PNG claiming 30000 x 30000 pixels; a pipe, refused
  // at once (opening it waits for a writer).
  const std::string missing = (dir / "gone.icns").string(), text = (dir / "notes.txt").string(),
                    noise = (dir / "x.ico").string(), huge = (dir / "huge.png").string(), pipe = (dir / "pipe.icns").string();
  test::writeFile(text, core::ByteBuffer{'h', 'i'});
  core::ByteBuffer bytes(64), png = *core::encodePng(core::Bitmap(1, 1, core::PixelFormat::Bits32));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  test::writeFile(noise, bytes);
  for (const int at : {16, 20}) core::writeBE32(png.data() + at, 30000);  // IHDR's width and height
  test::writeFile(huge, png);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::pair<std::string, std::string> odd[] = {{missing, printed(7107, missing)}, {text, printed(6422, text)},
      {noise, printed(6422, noise)}, {huge, printed(7503, huge, core::Language::English, "30000 × 30000")}, {pipe, printed(7502, pipe)}};
  std::vector<std::string> args = {kPeer, "--list", "--icns", out};
  for (const auto& [input, message] : odd) args.insert(args.begin(), input);
  const Outcome run = convert(args);
  EXPECT_EQ(run.status, 1);
  for (const auto& [input, message] : odd) EXPECT_TRUE(run.says(message)) << input << "\n" << run.err;
  EXPECT_EQ(convert({out, "--list"}).out, run.out);
  // A reader's complaint counts too, here in French: the icns holds an element it does not know.
  const Outcome lone = convert({"--lang", "fr", test::dataFile("lone_ICON.icns").string()});
  EXPECT_TRUE(lone.status == 1 && lone.says("Ressource ICON inconnue.")) << lone.err;
}

TEST(Cli, ExistingFilesAreReplacedOnlyWithForceAndFilesNotWrittenExitThree) {
  test::TempDir dir;
  const std::string ico = (dir / "kept.ico").string(), board = (dir / "dump/board.txt").string();
  fs::create_directory(dir / "dump");
  for (const std::string& path : {ico, board}) test::writeFile(path, core::ByteBuffer{'o', 'l', 'd'});
  for (const core::Language lang : {core::Language::English, core::Language::French}) {
    const bool french = lang == core::Language::French;
    const Outcome run = convert({kPeer, "--lang", french ? "fr" : "en", "--ico", ico, "--dump", (dir / "dump").string()});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(slurp(ico) == "old" && slurp(board) == "old");
    for (const std::string& path : {ico, board})
      EXPECT_TRUE(run.says(printed(1051, path, lang) + (french ? " Non" : " No"))) << run.err;
    EXPECT_TRUE(fs::exists(dir / "dump/ic32.png")) << "new dump files are written";
  }
  const Outcome forced = convert({kPeer, "--force", "--ico", ico, "--dump", (dir / "dump").string()});
  EXPECT_TRUE(forced.status == 0 && forced.err.empty()) << forced.err;
  EXPECT_EQ(slurp(ico).substr(0, 4), std::string("\0\0\1\0", 4));
  EXPECT_NE(slurp(board), "old");

  // A folder that is not there; commands that stop without a word (a slot without a picture, a
  // pasteboard as icns or icon); a custom icon without a 32x32 picture (message 6100).
  const std::string lost = (dir / "no/such/x.icns").string(), bmp = (dir / "x.bmp").string(),
                    icns = (dir / "x.icns").string(), custom = (dir / "c.bin").string();
  Outcome run = convert({kPeer, "--icns", lost, "--slot", "ic12", "--bmp", bmp, "--slot", "PB16",
                         "--icns", icns, "--ico", ico + "2"});
  EXPECT_TRUE(run.status == 3 && run.says(printed(1041, lost))) << run.err;
  for (const std::string& path : {bmp, icns, ico + "2"})
    EXPECT_TRUE(!fs::exists(path) && run.says(path + ": nothing was written.")) << path;
  run = convert({test::dataFile("is32.icns").string(), "--custom-icon", custom});
  EXPECT_TRUE(run.status == 3 && run.says(printed(6100, "")) && !fs::exists(custom)) << run.err;

  // A damaged input is said and exits 1; a board with no colour picture (a picture of no icon
  // size is only a source for Create All Sizes) writes no family (and
  // an empty slot no icon), exit 3; the icon file says how to make its sizes.
  const std::string cut = (dir / "cut.icns").string(), pb = (dir / "pb.png").string();
  const std::string peer = slurp(kPeer);
  test::writeFile(cut, core::ByteBuffer(peer.begin(), peer.begin() + 300));
  EXPECT_EQ(convert({cut, "--list"}).status, 1);
  EXPECT_TRUE(convert({cut, "--list"}).says(printed(7100, cut)));
  test::writeFile(pb, *core::encodePng(core::Bitmap(600, 600, core::PixelFormat::Bits32)));
  run = convert({pb, "--ico", ico + "3", "--icns", icns, "--macbinary-both", custom,
                 "--slot", "ic16", "--ico", ico + "4"});
  EXPECT_EQ(run.status, 3);
  for (const std::string& path : {ico + "3", icns, custom, ico + "4"}) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(run.says(printed(7102, "")) && run.says(printed(7501, ico + "3"))) << run.err;
}

// Each output option runs its command: the file is of its kind (read back by the program and by
// an independent tool); the formats themselves are checked where they are written.
TEST(Cli, EveryOutputOptionWritesItsKindOfFile) {
  VEXILO_REQUIRE_ICNS2PNG();
  VEXILO_REQUIRE_TOOL(fs::exists("/usr/bin/macsave") && fs::exists("/usr/bin/icotool"), "macutils, icoutils");
  test::TempDir dir;
  auto out = [&](const std::string& name) { return (dir / name).string(); };
  const Outcome run = convert({kPeer, "--list", "--dump", out("dump"), "--icns", out("a.icns"), "--ico",
                               out("a.ico"), "--macbinary-resource", out("r.bin"), "--macbinary-both",
                               out("b.bin"), "--custom-icon", out("c.bin"), "--cur", out("a.cur"), "--slot", "ic32", "--bmp",
                               out("s.bmp"), "--jpeg", out("s.jpg"), "--ico", out("s.ico"), "--icns", out("s.icns")});
  ASSERT_TRUE(run.status == 0 && run.err.empty()) << run.err;
  EXPECT_EQ(run.out, slurp(dir / "dump/board.txt"));
  for (const char* file : {"a.icns", "r.bin", "b.bin"}) EXPECT_EQ(convert({out(file), "--list"}).out, run.out) << file;
  const Outcome ico = convert({out("a.ico"), "--list"});
  EXPECT_EQ(convert({out("a.cur"), "--list"}).out, ico.out);
  // The cursor's entries as icotool lists them: the icon's, each a cursor with its hotspot at 0,0.
  test::TempDir listed;
  test::runCommand("icotool -l " + test::shellQuote(out("a.cur")) + " > " + test::shellQuote((listed / "l").string()));
  const std::string cursors = slurp(listed / "l");
  EXPECT_TRUE(cursors.find("--icon") == std::string::npos && cursors.find("--cursor --index=4 ") != std::string::npos &&
              cursors.find("--hotspot-x=0 --hotspot-y=0") != std::string::npos) << cursors;
  const auto icns2png = test::decodeIcnsWithIcns2png(out("a.icns"));
  for (const std::string n : {"16", "32", "48", "128"})
    EXPECT_TRUE(ico.says("ic" + n + " " + n + " " + n + " 7") && icns2png.count(n + "x" + n + "x32")) << n;
  for (const char* file : {"c.bin", "s.bmp", "s.jpg", "s.ico", "s.icns"})
    EXPECT_TRUE(convert({out(file), "--list"}).says("ic32 32 32 7")) << file;
  test::TempDir split;
  test::runCommand("icotool -x -o " + test::shellQuote(split.path().string()) + " " + test::shellQuote(out("a.ico")));
  EXPECT_EQ(std::distance(fs::directory_iterator(split.path()), fs::directory_iterator()), 4);
  // macsave splits the MacBinary files: the icns goes in the resource fork, or in both forks.
  const std::string icns = slurp(out("a.icns"));
  for (const std::string file : {"r.bin", "b.bin"}) {
    test::TempDir forks;
    ASSERT_EQ(test::runCommand("cd " + test::shellQuote(forks.path().string()) + " && macsave -3 < " +
                               test::shellQuote(out(file)) + " >/dev/null 2>&1"), 0) << file;
    EXPECT_NE(slurp(forks / "Icon_.rsrc").find(icns), std::string::npos) << file;
    EXPECT_EQ(slurp(forks / "Icon_.data"), file == "b.bin" ? icns : "") << file;
  }
}

TEST(Cli, InputsAssembleOneFamilyAndMasksComeBeforeTheListing) {
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  const std::string bmp = (dir / "only32.bmp").string();
  ASSERT_EQ(convert({test::dataFile("il32.icns").string(), "--slot", "ic32", "--bmp", bmp}).status, 0);
  // A BMP brings a colour picture alone, the icns the 16 pair; the mask is cut from alpha.
  const Outcome masked = convert({bmp, test::dataFile("is32.icns").string(), "--mask", "--list",
                                  "--dump", (dir / "dump").string()});
  ASSERT_EQ(masked.status, 0) << masked.err;
  for (const char* line : {"ic32 32 32 7", "ic16 16 16 7", "im32 32 32 1"}) EXPECT_TRUE(masked.says(line)) << line;
  const RgbaImage colour = decoded(dir / "dump/ic32.png"), mask = decoded(dir / "dump/im32.png");
  ASSERT_TRUE(colour.width == 32 && mask.width == 32);
  int wrong = 0;
  for (int i = 0; i < 32 * 32; ++i) wrong += (colour.at(i % 32, i / 32)[3] != 0) != (mask.at(i % 32, i / 32)[0] == 0);
  EXPECT_EQ(wrong, 0) << "black wherever the colour picture has any alpha";
}

// A modern icon (PNG elements up to 1024 pixels) fills the large slots; they are written
// as PNG elements, a 256-pixel PNG entry and PNG files that Pillow and icotool read back.
TEST(Cli, LargeSizesComeInAndGoOutAsPng) {
  VEXILO_REQUIRE_PILLOW();
  VEXILO_REQUIRE_TOOL(fs::exists("/usr/bin/icotool"), "icoutils");
  test::TempDir dir;
  auto out = [&](const std::string& name) { return (dir / name).string(); };
  const Outcome run = convert({test::dataFile("modern.icns").string(), "--list", "--icns", out("a.icns"),
                               "--ico", out("a.ico"), "--slot", "ic1024", "--png", out("big.png"), "--slot", "ic256",
                               "--ico", out("s.ico")});
  ASSERT_TRUE(run.status == 0 && run.err.empty()) << run.err;
  for (const char* line : {"ic256 256 256 7", "ic512 512 512 7", "ic1024 1024 1024 7"}) EXPECT_TRUE(run.says(line)) << line;
  EXPECT_EQ(convert({out("a.icns"), "--list"}).out, run.out);
  EXPECT_TRUE(convert({out("s.ico"), "--list"}).says("ic256 256 256 7"));
  EXPECT_EQ(decoded(out("big.png")).width, 1024);
  test::TempDir split;
  test::runCommand("icotool -x -o " + test::shellQuote(split.path().string()) + " " + test::shellQuote(out("s.ico")));
  ASSERT_EQ(std::distance(fs::directory_iterator(split.path()), fs::directory_iterator()), 1);
  const RgbaImage entry = decoded(fs::directory_iterator(split.path())->path());
  const RgbaImage pillow = decoded(out("s.ico"));
  EXPECT_TRUE(entry.width == 256 && pillow.width == 256 && entry.rgba == pillow.rgba);
}

// One call makes both families and an .iconset folder from one 1024-pixel picture; the
// independent readers find every size, and the folder reads back as the same family.
TEST(Cli, FillSizesMakesEveryFamilyFromOnePicture) {
  VEXILO_REQUIRE_ICNS2PNG();
  VEXILO_REQUIRE_TOOL(fs::exists("/usr/bin/icotool"), "icoutils");
  test::TempDir dir;
  auto out = [&](const std::string& name) { return (dir / name).string(); };
  ASSERT_EQ(convert({test::dataFile("modern.icns").string(), "--slot", "ic1024", "--png", out("logo.png")}).status, 0);
  const Outcome run = convert({out("logo.png"), "--fill-sizes", "--list", "--icns", out("a.icns"), "--ico", out("a.ico"),
                               "--iconset", out("a.iconset")});
  ASSERT_TRUE(run.status == 0 && run.err.empty()) << run.err;
  for (const char* line : {"ic12 16 16 7", "im12 16 16 3", "im48 48 48 3", "icNB 32 32 1", "imNB 32 32 1", "ic512 512 512 7"})
    EXPECT_TRUE(run.says(line)) << line;
  const auto icns2png = test::decodeIcnsWithIcns2png(out("a.icns"));
  for (const std::string n : {"16", "32", "48", "128", "256", "512", "1024"}) EXPECT_TRUE(icns2png.count(n + "x" + n + "x32")) << n;
  EXPECT_EQ(test::pillowIcnsSizes(out("a.icns")), (std::vector<int>{16, 32, 48, 128, 256, 512}));
  test::runCommand("icotool -l " + test::shellQuote(out("a.ico")) + " >" + test::shellQuote(out("ico.txt")));
  for (const std::string n : {"16", "32", "48", "128", "256"})
    EXPECT_NE(slurp(out("ico.txt")).find("--width=" + n + " --height=" + n + " --bit-depth=32"), std::string::npos) << n;
  EXPECT_EQ(decoded(out("a.ico")).width, 256);
  // The 32-pixel picture with its 8-bit mask in the icns is the folder's PNG file.
  EXPECT_EQ(icns2png.at("32x32x32").rgba, decoded(out("a.iconset/icon_32x32.png")).rgba);
  const Outcome back = convert({out("a.iconset"), "--list"});
  for (const char* line : {"ic16 16 16 7", "ic32 32 32 7", "ic128 128 128 7", "ic256 256 256 7", "ic1024 1024 1024 7"})
    EXPECT_TRUE(back.status == 0 && back.says(line)) << line << back.err;
  EXPECT_TRUE(convert({"--help"}).says("--fill-sizes") && convert({"--help"}).says("--iconset DIR"));
  const Outcome again = convert({out("logo.png"), "--iconset", out("a.iconset")});
  EXPECT_TRUE(again.status == 3 && again.says(printed(1051, out("a.iconset")) + " No")) << again.err;
}

// The groups of an executable listed, then one read by its number; an unknown one is an input
// problem.
TEST(Cli, ListGroupsAndReadOneGroup) {
  VEXILO_REQUIRE_MINGW();
  test::TempDir dir;
  const auto exe = test::twoGroupExe(dir.path());
  ASSERT_TRUE(exe);
  const Outcome list = convert({"--list-groups", exe->string()});
  EXPECT_EQ(list.out.substr(0, list.out.find("ic")), "APPICON\t16x16x32 32x32x32 48x48x32 128x128x32\n1\t32x32x8\n");
  EXPECT_EQ(convert({exe->string(), "--group", "1", "--list"}).out, "ic32 32 32 3\nim32 32 32 1\nPB32 320 328 3\n");
  const Outcome absent = convert({exe->string(), "--group=9", "--list"});
  EXPECT_TRUE(absent.status == 1 && absent.says("no icon group 9")) << absent.err;
  // Cursor groups after the icons, picked by their label.
  const std::string cursors = test::dataFile("cursors.exe").string();
  EXPECT_EQ(convert({"--list-groups", cursors}).out,
            "APPICON\t32x32x8\ncursor:POINTER\t16x16x32@5,6 32x32x32@5,6\ncursor:7\t48x48x32@1,2\n");
  EXPECT_EQ(convert({cursors, "--group", "cursor:7", "--list"}).out, "ic48 48 48 7\nim48 48 48 3\nPB48 320 328 7\n");
}

TEST(Cli, AppearanceDarkWritesTheDarkFamilyAndTintedTheGreyOfEachColour) {
  const std::string manual = slurp(fs::path(VEXILO_SOURCE_DIR) / "packaging/vexilo-convert.1");
  EXPECT_TRUE(convert({"--help"}).says("--appearance dark|tinted") && manual.find("\\-\\-appearance") != std::string::npos);
  test::TempDir dir;
  const auto out = [&](const char* name) { return (dir / name).string(); };
  core::IconSet board;
  board.offerBitmap(SlotId::ic32, test::solid(32, 32, PixelFormat::Bits32, {200, 100, 50, 255}));
  test::writeFile(out("plain.icns"), mac::writeIcnsFamily(board));
  board.editDark().offerBitmap(SlotId::ic32, test::solid(32, 32, PixelFormat::Bits32, {10, 20, 30, 255}));
  test::writeFile(out("dark.icns"), mac::writeIcnsFamily(board));
  const Outcome none = convert({out("plain.icns"), "--appearance=dark", "--icns", out("n.icns")});
  EXPECT_TRUE(none.status == 1 && none.says(printed(7633, "")) && !fs::exists(out("n.icns"))) << none.err;
  ASSERT_EQ(convert({out("dark.icns"), "--appearance", "dark", "--slot", "ic32", "--png", out("d.png"), "--icns", out("d.icns")}).status, 0);
  EXPECT_TRUE(slurp(out("d.icns")).find("\xFD\xD9\x2F\xA8") == std::string::npos) << "the dark family written as the main one";
  // Rec. 709 luminance of the default colour: 0.2126 * 50 + 0.7152 * 100 + 0.0722 * 200 = 97.09.
  ASSERT_EQ(convert({out("dark.icns"), "--appearance", "tinted", "--slot", "ic32", "--png", out("t.png")}).status, 0);
  for (const auto& [name, rgb] : {std::pair{"d.png", std::vector<int>{30, 20, 10, 255}}, {"t.png", {97, 97, 97, 255}}}) {
    const RgbaImage shown = decoded(out(name));
    EXPECT_TRUE(shown.width == 32 && std::vector<int>(shown.at(3, 30), shown.at(3, 30) + 4) == rgb) << name;
  }
}

TEST(Cli, OptimizeWritesSmallerFilesOfTheSamePixels) {
  const std::string manual = slurp(fs::path(VEXILO_SOURCE_DIR) / "packaging/vexilo-convert.1");
  EXPECT_TRUE(convert({"--help"}).says("--optimize ") && manual.find("\\-\\-optimize") != std::string::npos);
  test::TempDir dir;
  const auto out = [&](const char* name) { return (dir / name).string(); };
  const std::string in = test::dataFile("modern.icns").string();
  ASSERT_EQ(convert({in, "--icns", out("plain.icns"), "--slot", "ic1024", "--png", out("plain.png")}).status, 0);
  ASSERT_EQ(convert({in, "--optimize", "--icns", out("small.icns"), "--slot", "ic1024", "--png", out("small.png")}).status, 0);
  for (const auto& [plain, small] : {std::pair{"plain.icns", "small.icns"}, {"plain.png", "small.png"}})
    EXPECT_LT(fs::file_size(out(small)), fs::file_size(out(plain))) << small;
  const auto theirs = test::decodeWithPillow(out("small.png")), ours = test::decodeWithPillow(out("plain.png"));
  EXPECT_TRUE(theirs && ours && theirs->width == 1024 && theirs->rgba == ours->rgba);
  // Without the sRGB chunk: the same file less its 13 bytes.
  ASSERT_EQ(convert({in, "--no-srgb", "--slot", "ic1024", "--png", out("bare.png")}).status, 0);
  const std::string bare = slurp(out("bare.png")), tagged = slurp(out("plain.png"));
  EXPECT_TRUE(bare.size() + 13 == tagged.size() && bare.find("sRGB") == std::string::npos && tagged.find("sRGB") != std::string::npos);
}

// --check: each file's findings and the status of the gravest, as text in either language or as
// JSON lines; --fix writes the file again with nothing graver than advice left, never over a file
// without --force.
TEST(Cli, CheckReportsFindingsAndFixMendsThem) {
  test::TempDir dir;
  const auto at = [&](const char* name) { return (dir / name).string(); };
  ASSERT_EQ(convert({test::dataFile("modern.icns").string(), "--fill-sizes", "--icns", at("sound.icns"), "--ico-sizes",
                     "16,20,24,32,40,48,64,256", "--ico", at("sound.ico"), "--slot", "ic256", "--ico", at("png.ico")}).status, 0);
  const std::string sound = slurp(at("sound.icns"));
  test::writeFile(at("cut.icns"), core::ByteBuffer(sound.begin(), sound.begin() + 3000));
  const core::ByteBuffer raw16(1024, 0x80);
  test::writeFile(at("bad.icns"), test::icnsFile({test::record("icp4", *core::encodePng(test::pattern(16, 16))),
                                                  test::record("is32", raw16)}));
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string said;
  };
  for (const Row& row : std::vector<Row>{
           {{"--check", at("sound.icns"), at("sound.ico")}, 0, "sound.ico: no faults found"},
           {{"--check", at("png.ico")}, 4, "will show wrong: "},
           {{"--check", "--lang", "fr", at("bad.icns")}, 4, "  s'affichera mal : "},
           {{"--check", at("png.ico"), at("cut.icns")}, 1, "damaged: "},
           {{"--check", at("png.ico"), "--fix", at("fixed.ico")}, 4, ""},
           {{"--check", at("bad.icns"), "--fix", at("fixed.icns")}, 4, ""},
           {{"--check", at("bad.icns"), "--fix", at("fixed.icns")}, 3, "fixed.icns"},
           {{"--json", at("png.ico")}, 2, "--json and --fix go with --check"},
           {{"--check", at("png.ico"), at("bad.icns"), "--fix", at("x.ico")}, 2, "--fix mends one input"},
           {{"--check", at("png.ico"), "--icns", at("x.icns")}, 2, "--check writes no output"}}) {
    const Outcome run = convert(row.args);
    EXPECT_TRUE(run.status == row.status && run.says(row.said)) << row.args[1] << " " << row.status << "\n" << run.out << run.err;
  }
  // The mended files hold nothing graver than advice; the JSON lines say so, one per file.
  const Outcome json = convert({"--check", "--json", at("fixed.ico"), at("fixed.icns"), at("cut.icns")});
  EXPECT_EQ(json.status, 1);
  std::istringstream lines(json.out);
  std::vector<std::string> graver;  // file and severity of each finding graver than advice
  for (std::string line; std::getline(lines, line);) {
    const auto object = formats::parseJson(line);
    ASSERT_TRUE(object && object->find("file") && object->find("findings")) << line;
    for (const formats::JsonValue& finding : object->find("findings")->items)
      if (finding.find("severity")->text != "advice")
        graver.push_back(fs::path(object->find("file")->text).filename().string() + " " + finding.find("severity")->text);
  }
  ASSERT_FALSE(graver.empty());
  EXPECT_EQ(graver.front(), "cut.icns damaged") << json.out;
  EXPECT_EQ(json.out.find("ico-sizes-missing"), std::string::npos) << "the mended .ico lacks a size";
}
