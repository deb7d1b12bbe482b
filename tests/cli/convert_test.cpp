// vexilo-convert run as a user runs it: tables of calls with their exit status and what they
// say, the rule for existing files, every file it writes read back, and a family assembled
// from several inputs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "codecs/png_codec.h"
#include "core/string_table.h"
#include "formats/file_formats.h"
#include "formats/json.h"
#include "mac/icns.h"
#include "support/convert_runner.h"
#include "support/icns_builder.h"
#include "support/pictures.h"
#include "support/two_group_exe.h"

using namespace vexilo;
using core::PixelFormat;
using test::convert;
using test::Outcome;
using test::slurp;
namespace fs = std::filesystem;

namespace {

// A message as the program prints it: on one line.
std::string printed(int id, const std::string& argument, core::Language lang = core::Language::English,
                    const std::string& second = {}) {
  std::string text = second.empty() ? core::messageText(id, lang, argument) : core::messageText(id, lang, argument, second);
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

test::RgbaImage decoded(const fs::path& png) { return test::decodeWithPillow(png).value_or(test::RgbaImage{}); }

const std::string kPeer = test::dataFile("peer_png2icns.icns").string();

// A call, its exit status and a part of what it says; wrong usage (2) also prints the usage
// and nothing on standard output.
struct Call {
  std::vector<std::string> args;
  int status;
  std::string said;
};

void expectCalls(const std::vector<Call>& calls) {
  for (const Call& call : calls) {
    const Outcome run = convert(call.args);
    const bool usage = call.status != 2 || (run.out.empty() && run.says("Usage: vexilo-convert"));
    EXPECT_TRUE(run.status == call.status && run.says(call.said) && usage)
        << (call.args.empty() ? "(nothing)" : call.args.back()) << " " << call.status << "\n" << run.out << run.err;
  }
}

}  // namespace

TEST(Cli, HelpAndEveryWrongUsageWithItsReason) {
  const Outcome help = convert({"--help"});
  EXPECT_EQ(help.status, 0);
  const std::string manual = slurp(fs::path(VEXILO_SOURCE_DIR) / "packaging/vexilo-convert.1");
  for (const char* option : {"--mask", "--force", "Exit status", "--fill-sizes", "--iconset DIR", "--appearance dark|tinted", "--optimize "})
    EXPECT_TRUE(help.says(option)) << option;
  // Every output of the format table, and the board's options, in the help text and the manual.
  std::vector<std::string> options = {"--appearance", "--optimize"};
  for (const formats::FileFormat& f : formats::fileFormats())
    if (!f.option.empty()) options.emplace_back(f.option);
  for (const std::string& option : options) {
    std::string escaped;
    for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(help.says(option + " ") && manual.find(escaped) != std::string::npos) << option;
  }
  // Every wrong usage of the table, with its reason.
  test::TempDir dir;
  const std::string out = (dir / "out").string();
  std::vector<Call> calls;
  std::istringstream table(slurp(test::dataFile("cli_wrong_usage.tsv")));
  for (std::string line; std::getline(table, line);) {
    if (line.starts_with("#")) continue;
    Call call{{}, 2, line.substr(0, line.find('\t'))};
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', tab + 1)) {
      const std::string arg = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
      call.args.push_back(arg == "IN" ? kPeer : arg == "OUT" ? out : arg);
    }
    calls.push_back(call);
  }
  ASSERT_EQ(calls.size(), 35u);
  expectCalls(calls);
  EXPECT_FALSE(fs::exists(out));
}

// Inputs that give nothing, each with its reason, exit 1 with the outputs still written:
// missing; of no format (a text; random bytes named as an icon file); a PNG claiming 30000 x
// 30000 pixels; a pipe, refused at once (opening it waits for a writer). Then refusals of one
// input each, and the other appearances of an icon.
TEST(Cli, ReadingProblemsExitOneWithTheOutputsWrittenAndAppearances) {
  test::TempDir dir;
  const auto at = [&](const char* name) { return (dir / name).string(); };
  const std::string missing = at("gone.icns"), text = at("notes.txt"), noise = at("x.ico"), huge = at("huge.png"),
                    pipe = at("pipe.icns"), cut = at("cut.icns"), out = at("out");
  test::writeFile(text, core::ByteBuffer{'h', 'i'});
  core::ByteBuffer bytes(64), png = *core::encodePng(core::Bitmap(1, 1, PixelFormat::Bits32));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  test::writeFile(noise, bytes);
  for (const int field : {16, 20}) core::writeBE32(png.data() + field, 30000);  // IHDR's width and height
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

  const std::string peer = slurp(kPeer);
  test::writeFile(cut, core::ByteBuffer(peer.begin(), peer.begin() + 300));
  core::IconSet board;
  board.offerBitmap(core::SlotId::ic32, test::solid(32, 32, PixelFormat::Bits32, {200, 100, 50, 255}));
  test::writeFile(at("plain.icns"), mac::writeIcnsFamily(board));
  expectCalls({{{cut, "--list"}, 1, printed(7100, cut)},
               {{"--lang", "fr", test::dataFile("lone_ICON.icns").string()}, 1, "Ressource ICON inconnue."},
               {{at("plain.icns"), "--appearance=dark", "--icns", at("n.icns")}, 1, printed(7633, "")}});
  EXPECT_FALSE(fs::exists(at("n.icns")));

  // With a dark family, --appearance dark writes it as the main one, and tinted the grey of each
  // colour: Rec. 709 luminance, 0.2126 * 50 + 0.7152 * 100 + 0.0722 * 200 = 97.09.
  board.editDark().offerBitmap(core::SlotId::ic32, test::solid(32, 32, PixelFormat::Bits32, {10, 20, 30, 255}));
  test::writeFile(at("dark.icns"), mac::writeIcnsFamily(board));
  ASSERT_EQ(convert({at("dark.icns"), "--appearance", "dark", "--slot", "ic32", "--png", at("d.png"), "--icns", at("d.icns")}).status, 0);
  ASSERT_EQ(convert({at("dark.icns"), "--appearance", "tinted", "--slot", "ic32", "--png", at("t.png")}).status, 0);
  EXPECT_TRUE(slurp(at("d.icns")).find("\xFD\xD9\x2F\xA8") == std::string::npos) << "the dark family written as the main one";
  VEXILO_REQUIRE_PILLOW();
  for (const auto& [name, rgb] : {std::pair{"d.png", std::vector<int>{30, 20, 10, 255}}, {"t.png", {97, 97, 97, 255}}}) {
    const test::RgbaImage shown = decoded(at(name));
    EXPECT_TRUE(shown.width == 32 && std::vector<int>(shown.at(3, 30), shown.at(3, 30) + 4) == rgb) << name;
  }
}

TEST(Cli, FilesNotWrittenExitThree) {
  test::TempDir dir;
  const std::string ico = (dir / "x.ico").string();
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

  // A board with no colour picture (a picture of no icon size is only a source for Create All
  // Sizes) writes no family (and an empty slot no icon); the icon file says how to make its sizes.
  const std::string pb = (dir / "pb.png").string();
  test::writeFile(pb, *core::encodePng(core::Bitmap(600, 600, PixelFormat::Bits32)));
  run = convert({pb, "--ico", ico + "3", "--icns", icns, "--macbinary-both", custom,
                 "--slot", "ic16", "--ico", ico + "4"});
  EXPECT_EQ(run.status, 3);
  for (const std::string& path : {ico + "3", icns, custom, ico + "4"}) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(run.says(printed(7102, "")) && run.says(printed(7501, ico + "3"))) << run.err;
}

// Each output option runs its command: the file is of its kind, read back by the program (the
// formats themselves are checked against independent readers where they are written); several
// inputs assemble one family.
TEST(Cli, EveryOutputOptionWritesItsKindOfFileReplacingOnlyWithForce) {
  test::TempDir dir;
  auto out = [&](const std::string& name) { return (dir / name).string(); };
  // Files there already are kept, the question answered in the language asked (in English: the
  // .iconset of the large sizes test), while new dump files are written; --force replaces them.
  fs::create_directory(dir / "dump");
  for (const char* old : {"a.ico", "dump/board.txt"}) test::writeFile(out(old), core::ByteBuffer{'o', 'l', 'd'});
  const Outcome kept = convert({kPeer, "--lang", "fr", "--ico", out("a.ico"), "--dump", out("dump")});
  EXPECT_TRUE(kept.status == 3 && slurp(out("a.ico")) == "old" && slurp(out("dump/board.txt")) == "old" && fs::exists(out("dump/ic32.png")));
  for (const char* old : {"a.ico", "dump/board.txt"}) EXPECT_TRUE(kept.says(printed(1051, out(old), core::Language::French) + " Non")) << kept.err;
  const Outcome run = convert({kPeer, "--force", "--list", "--dump", out("dump"), "--icns", out("a.icns"), "--ico",
                               out("a.ico"), "--macbinary-resource", out("r.bin"), "--macbinary-both",
                               out("b.bin"), "--custom-icon", out("c.bin"), "--cur", out("a.cur"), "--slot", "ic32", "--bmp",
                               out("s.bmp"), "--jpeg", out("s.jpg"), "--ico", out("s.ico"), "--icns", out("s.icns")});
  ASSERT_TRUE(run.status == 0 && run.err.empty()) << run.err;
  EXPECT_EQ(run.out, slurp(dir / "dump/board.txt"));
  for (const char* file : {"a.icns", "r.bin", "b.bin"}) EXPECT_EQ(convert({out(file), "--list"}).out, run.out) << file;
  const Outcome ico = convert({out("a.ico"), "--list"});
  EXPECT_EQ(convert({out("a.cur"), "--list"}).out, ico.out);
  for (const std::string n : {"16", "32", "48", "128"}) EXPECT_TRUE(ico.says("ic" + n + " " + n + " " + n + " 7")) << n;
  for (const char* file : {"c.bin", "s.bmp", "s.jpg", "s.ico", "s.icns"})
    EXPECT_TRUE(convert({out(file), "--list"}).says("ic32 32 32 7")) << file;
  // The icns in the resource fork alone, or in the data fork as well.
  const std::string icns = slurp(out("a.icns")), resource = slurp(out("r.bin")), both = slurp(out("b.bin"));
  EXPECT_TRUE(resource.find(icns) != std::string::npos && resource.find(icns, resource.find(icns) + 1) == std::string::npos);
  EXPECT_NE(both.find(icns, both.find(icns) + 1), std::string::npos);
  // Inputs make one family: a BMP brings a colour picture alone, the icns the 16 pair; the
  // masks are made before the listing.
  const Outcome masked = convert({out("s.bmp"), test::dataFile("is32.icns").string(), "--mask", "--list"});
  EXPECT_EQ(masked.out, "ic32 32 32 7\nim32 32 32 1\nic16 16 16 7\nim16 16 16 1\nPB16 320 328 7\nPB32 320 328 7\n") << masked.err;
  VEXILO_REQUIRE_TOOL(fs::exists("/usr/bin/icotool"), "icoutils");
  // The cursor's entries as icotool lists them: the icon's, each a cursor with its hotspot at 0,0.
  test::runCommand("icotool -l " + test::shellQuote(out("a.cur")) + " > " + test::shellQuote(out("l")));
  const std::string cursors = slurp(out("l"));
  EXPECT_TRUE(cursors.find("--icon") == std::string::npos && cursors.find("--cursor --index=4 ") != std::string::npos &&
              cursors.find("--hotspot-x=0 --hotspot-y=0") != std::string::npos) << cursors;
}

// A modern icon (PNG elements up to 1024 pixels) fills the large slots, written as PNG elements,
// a 256-pixel PNG entry and PNG files; the 1024-pixel picture makes both families and an
// .iconset folder that reads back as the same family; --optimize writes smaller files of the
// same pixels, --no-srgb the same file less its sRGB chunk.
TEST(Cli, LargeSizesFillEveryFamilyAndOptimizeKeepsThePixels) {
  VEXILO_REQUIRE_ICNS2PNG();
  VEXILO_REQUIRE_TOOL(fs::exists("/usr/bin/icotool"), "icoutils");
  test::TempDir dir;
  auto out = [&](const std::string& name) { return (dir / name).string(); };
  const std::string modern = test::dataFile("modern.icns").string();
  const Outcome run = convert({modern, "--list", "--icns", out("m.icns"), "--slot", "ic1024", "--png", out("logo.png"),
                               "--slot", "ic256", "--ico", out("s.ico")});
  ASSERT_TRUE(run.status == 0 && run.err.empty()) << run.err;
  for (const char* line : {"ic256 256 256 7", "ic512 512 512 7", "ic1024 1024 1024 7"}) EXPECT_TRUE(run.says(line)) << line;
  EXPECT_EQ(convert({out("m.icns"), "--list"}).out, run.out);
  EXPECT_TRUE(convert({out("s.ico"), "--list"}).says("ic256 256 256 7"));
  test::runCommand("icotool -x -o " + test::shellQuote(out("split.png")) + " " + test::shellQuote(out("s.ico")));
  EXPECT_TRUE(decoded(out("split.png")).width == 256 && decoded(out("split.png")).rgba == decoded(out("s.ico")).rgba);

  const Outcome filled = convert({out("logo.png"), "--fill-sizes", "--list", "--icns", out("a.icns"), "--ico", out("a.ico"),
                                  "--iconset", out("a.iconset")});
  ASSERT_TRUE(filled.status == 0 && filled.err.empty()) << filled.err;
  for (const char* line : {"ic12 16 16 7", "im12 16 16 3", "im48 48 48 3", "icNB 32 32 1", "imNB 32 32 1", "ic512 512 512 7"})
    EXPECT_TRUE(filled.says(line)) << line;
  // The 32-pixel picture with its 8-bit mask in the icns is the folder's PNG file.
  const auto icns2png = test::decodeIcnsWithIcns2png(out("a.icns"));
  EXPECT_TRUE(icns2png.count("1024x1024x32") && icns2png.at("32x32x32").rgba == decoded(out("a.iconset/icon_32x32.png")).rgba);
  EXPECT_EQ(convert({out("a.ico"), "--list"}).out, "ic128 128 128 7\nim128 128 128 3\nic48 48 48 7\nim48 48 48 3\nic32 32 32 7\nim32 32 32 3\n"
                                                  "ic16 16 16 7\nim16 16 16 3\nPB16 320 328 7\nPB32 320 328 7\nPB48 320 328 7\nPB128 320 328 7\nic256 256 256 7\n");
  const Outcome back = convert({out("a.iconset"), "--list"});
  for (const char* line : {"ic16 16 16 7", "ic32 32 32 7", "ic128 128 128 7", "ic256 256 256 7", "ic1024 1024 1024 7"})
    EXPECT_TRUE(back.status == 0 && back.says(line)) << line << back.err;
  const Outcome again = convert({out("logo.png"), "--iconset", out("a.iconset")});
  EXPECT_TRUE(again.status == 3 && again.says(printed(1051, out("a.iconset")) + " No")) << again.err;

  ASSERT_EQ(convert({modern, "--optimize", "--icns", out("small.icns"), "--slot", "ic1024", "--png", out("small.png")}).status, 0);
  ASSERT_EQ(convert({modern, "--no-srgb", "--slot", "ic1024", "--png", out("bare.png")}).status, 0);
  EXPECT_TRUE(fs::file_size(out("small.icns")) < fs::file_size(out("m.icns")) && fs::file_size(out("small.png")) < fs::file_size(out("logo.png")));
  EXPECT_EQ(decoded(out("small.png")).rgba, decoded(out("logo.png")).rgba);
  const std::string bare = slurp(out("bare.png")), tagged = slurp(out("logo.png"));
  EXPECT_TRUE(bare.size() + 13 == tagged.size() && bare.find("sRGB") == std::string::npos && tagged.find("sRGB") != std::string::npos);
}

// The groups of an executable listed, then one read by its number or, for cursors, its label;
// an unknown one is an input problem.
TEST(Cli, ListGroupsAndReadOneGroup) {
  VEXILO_REQUIRE_MINGW();
  test::TempDir dir;
  const auto exe = test::twoGroupExe(dir.path());
  ASSERT_TRUE(exe);
  const Outcome list = convert({"--list-groups", exe->string()});
  EXPECT_EQ(list.out.substr(0, list.out.find("ic")), "APPICON\t16x16x32 32x32x32 48x48x32 128x128x32\n1\t32x32x8\n");
  const std::string cursors = test::dataFile("cursors.exe").string();
  for (const auto& [args, listed] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{exe->string(), "--group", "1", "--list"}, "ic32 32 32 3\nim32 32 32 1\nPB32 320 328 3\n"},
           {{"--list-groups", cursors}, "APPICON\t32x32x8\ncursor:POINTER\t16x16x32@5,6 32x32x32@5,6\ncursor:7\t48x48x32@1,2\n"},
           {{cursors, "--group", "cursor:7", "--list"}, "ic48 48 48 7\nim48 48 48 3\nPB48 320 328 7\n"}})
    EXPECT_EQ(convert(args).out, listed) << args[1];
  expectCalls({{{exe->string(), "--group=9", "--list"}, 1, "no icon group 9"}});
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
  expectCalls({{{"--check", at("sound.icns"), at("sound.ico")}, 0, "sound.ico: no faults found"},
               {{"--check", at("png.ico")}, 4, "will show wrong: "},
               {{"--check", "--lang", "fr", at("bad.icns")}, 4, "  s'affichera mal : "},
               {{"--check", at("png.ico"), at("cut.icns")}, 1, "damaged: "},
               {{"--check", at("png.ico"), "--fix", at("fixed.ico")}, 4, ""},
               {{"--check", at("bad.icns"), "--fix", at("fixed.icns")}, 4, ""},
               {{"--check", at("bad.icns"), "--fix", at("fixed.icns")}, 3, "fixed.icns"}});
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
