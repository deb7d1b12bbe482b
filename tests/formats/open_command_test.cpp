// Recognising files by content first, then by extension, and handing them to their reader. BMP,
// PNG and JPEG import and export: the slot of each width, refused files, the JPEG corpus against
// ImageMagick's decodes, and exported files read back by Pillow.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "codecs/bmp_codec.h"
#include "codecs/png_codec.h"
#include "core/element_types.h"
#include "core/messages.h"
#include "core/string_table.h"
#include "formats/file_formats.h"
#include "formats/open_command.h"
#include "support/format_cases.h"
#include "support/memory_settings_store.h"
#include "support/save_command.h"
#include "support/temp_dir.h"
#include "support/win_support.h"
#include "formats/pictures.h"
#include "win/ico_writer.h"

using namespace vexilo;
using namespace vexilo::test;
using core::SlotId;

TEST(OpenCommand, ExtensionsAreLowerCasedAndMatchedAsPrefixes) {
  const std::pair<std::string, int> cases[] = {
      {"x.ico", 0},     {"x.icons", 0},  {"x.BMP", 1},     {"/a/x.icns", 2}, {"x.ICN#", 3},
      {"x.ICL8", 4},    {"x.icm4", 8},   {"x.ich4", 14},   {"x.ict8", 16},   {"x.ict4", 17},
      {"x.it32", 22},   {"x.m8mk", 23},  {"x.t8mk", 27},   {"x.jpg", 28},    {"x.jpeg", 28},
      {"x.ict#", -1},   {"noext", -1},   {"/a.b/file", -1}, {"x.icnsxyz", -1},
      {"x." + std::string(5000, 'i'), -1},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(formats::extensionKind(path), kind) << path;
}

// The desktop entry offers to open exactly the MIME types of the kinds read (the thumbnailer entry
// those of the kinds previewed, in table order), the MIME definitions define only those, the
// import dialog's first filter shows every extension read, and the manual has a row for each kind
// read or written in both languages. Every save dialog has a title; its filter offers the
// extension and the pattern it proposes, then every file; in both languages.
TEST(OpenCommand, DesktopEntryDialogsAndManualNameEveryFileKind) {
  const auto text = [](const char* path) { return test::readText(std::filesystem::path(VEXILO_SOURCE_DIR) / path); };
  const std::string desktop = text("packaging/vexilo.desktop");
  const std::string readme = text("README.md");
  const auto at = desktop.find("\nMimeType=") + 10;
  std::set<std::string> offered, read;
  std::string previewed;
  int dialogs = 0;
  std::istringstream list(desktop.substr(at, desktop.find('\n', at) - at));
  for (std::string type; std::getline(list, type, ';');) offered.insert(type);
  std::vector<std::string> filters;  // "All Supported Files" in each language: ";*.ico;...;"
  for (core::Language language : {core::Language::English, core::Language::French}) {
    const std::string filter = formats::importFilter(language);
    const auto from = filter.find('|') + 1;
    filters.push_back(";" + filter.substr(from, filter.find('|', from) - from) + ";");
    EXPECT_TRUE(filter.ends_with("|*.*")) << filter;
  }
  for (const formats::FileFormat& f : formats::fileFormats()) {
    for (std::string_view type : f.mimeTypes) {
      if (type.empty()) continue;
      read.insert(std::string(type));
      if (f.thumbnail) previewed += std::string(type) + ";";
    }
    for (std::string_view extension : f.extensions) {
      if (extension.empty()) continue;
      for (const std::string& every : filters)
        EXPECT_NE(every.find(";*" + std::string(extension) + ";"), std::string::npos) << every;
    }
    EXPECT_NE(readme.find("\n| " + std::string(f.name) + " |"), std::string::npos) << "README: " << f.name;
    for (const char* page : {"help/en/file-kinds.html", "help/fr/file-kinds.html"})
      EXPECT_NE(text(page).find("id=\"" + std::string(f.manualAnchor) + "\""), std::string::npos) << page << " " << f.name;
    for (const formats::Encoder* e : {&f.family, &f.slot})
      for (core::Language language : {core::Language::English, core::Language::French}) {
        if (!*e || e->dialog[0] == 0) continue;
        dialogs += language == core::Language::English;
        const auto string = [&](int id) { return core::loadLocalString(id, language); };
        const std::string filter = string(e->dialog[1]);
        EXPECT_TRUE(!string(e->dialog[0]).empty() && filter.ends_with("|*.*")) << f.name;
        const std::string extension = "|*." + string(e->dialog[2]), pattern = e->dialog[3] ? "|" + string(e->dialog[3]) + "|" : "|";
        EXPECT_TRUE(e->dialog[2] == 0 || filter.find(extension + "|") != std::string::npos || filter.find(extension + ";") != std::string::npos) << f.name;
        EXPECT_NE(filter.find(pattern), std::string::npos) << f.name;
      }
  }
  EXPECT_EQ(dialogs, 17);
  EXPECT_EQ(offered, read);
  EXPECT_NE(text("packaging/vexilo.thumbnailer").find("\nMimeType=" + previewed + "\n"), std::string::npos) << previewed;
  const std::string mime = text("packaging/vexilo-mime.xml");
  for (auto at = mime.find("<mime-type type=\""); at != std::string::npos; at = mime.find("<mime-type type=\"", at + 1)) {
    const auto from = at + 17;
    EXPECT_TRUE(read.contains(mime.substr(from, mime.find('"', from) - from))) << mime.substr(from, 40);
  }
}

// Content wins over the extension; each kind reaches its reader; unsupported, missing, folder and
// unreadable files are reported; the import dialog starts in the last folder and stores the new one.
TEST(OpenCommand, EachFileReachesTheReaderOfItsContentOrIsReportedWhy) {
  test::TempDir dir;
  const auto write = [&](const std::string& name, const core::ByteBuffer& bytes) {
    test::writeFile(dir / name, bytes);
    return (dir / name).string();
  };
  core::ByteBuffer macBinary(256, 0);
  macBinary[1] = 4;
  std::memcpy(&macBinary[2], "Icon", 4);
  core::writeBE32(&macBinary[87], 100);
  const std::pair<core::ByteBuffer, int> cases[] = {
      {{'i', 'c', 'n', 's', 0, 0, 0, 8}, formats::kIcns},    {macBinary, formats::kMacBinary},
      {{0x00, 0x05, 0x16, 0x00, 0, 0}, formats::kAppleSingle}, {{0x00, 0x05, 0x16, 0x07}, formats::kAppleDouble},
      {{'M', 'Z', 0x90, 0}, formats::kExecutable},          {{'B', 'M'}, formats::kUnknown},
  };
  for (const auto& [bytes, kind] : cases) EXPECT_EQ(formats::sniffFileKind(write("x.icns", bytes)), kind);
  // Named for a kind its content would have shown: not that kind.
  for (const char* name : {"text.icns", "text.hqx"}) {
    const core::DecodedFamily f = formats::decodeIconFile(core::ByteBuffer{'h', 'i'}, name);
    EXPECT_TRUE(!f.damaged && f.messages.size() == 1 && f.messages[0].id == core::msg::kUnsupportedFile) << name;
  }
  EXPECT_EQ(formats::sniffFileKind(dir / "missing.icns"), formats::kUnknown);
  EXPECT_EQ(formats::sniffFileKind(dir.path()), formats::kUnknown) << "a folder";

  test::Session s;
  test::MemorySettingsStore store;
  core::Settings settings{store};
  core::CommandContext ctx{s.board, s.prompter, core::Language::English, &settings};
  const std::string text = write("notes.txt", {'h', 'i'});
  formats::openIconFile(ctx, text);
  ASSERT_EQ(s.prompter.infos.size(), 1u);
  EXPECT_EQ(s.prompter.infos[0], "File\n" + text + "\nis not a supported graphic format.");
  // Files that cannot be read say why: not there, a folder, not permitted to be read.
  const std::string missing = (dir / "gone.icns").string(), folder = (dir / "f.bmp").string(), locked = write("locked.ico", {0, 0, 1, 0});
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  formats::openIconFile(ctx, missing);
  formats::openIconFile(ctx, folder);
  ASSERT_EQ(s.prompter.infos.size(), 3u);
  EXPECT_EQ(s.prompter.infos[1], core::messageText(7107, core::Language::English, missing));
  EXPECT_EQ(s.prompter.infos[2], core::messageText(7108, core::Language::English, folder));
  EXPECT_EQ(s.prompter.kinds, std::vector<core::MessageKind>(3, core::MessageKind::Error));
  if (!std::ifstream(locked)) {  // the superuser reads it all the same
    formats::openIconFile(ctx, locked);
    EXPECT_EQ(s.prompter.infos.back(), core::messageText(7109, core::Language::English, locked));
  }
  ctx.language = core::Language::French;
  formats::openIconFile(ctx, text);
  EXPECT_EQ(s.prompter.infos.back(), "Le fichier\n" + text + "\nn'est pas dans un format graphique reconnu.");
  for (SlotId id : core::kBoardSlots) EXPECT_FALSE(s.board.slot(id).filled());
  ctx.language = core::Language::English;
  s.prompter.infos.clear();

  core::IconSet source;
  source.offerBitmap(SlotId::ic48, core::Bitmap(48, 48, core::PixelFormat::Bits32));
  core::Bitmap blue(32, 32, core::PixelFormat::Bits32);
  blue.fill({200, 20, 30, 255});
  formats::openIconFile(ctx, write("a.ico", win::writeIcoFamily(source)));
  formats::openIconFile(ctx, write("b.bmp", core::encodeBmp(blue)));
  formats::openIconFile(ctx, write("c.jpeg", *formats::encodeJpeg(core::Bitmap(16, 16, core::PixelFormat::Bits32))));
  EXPECT_TRUE(s.depth(SlotId::ic48) == 7 && s.depth(SlotId::im48) == 1 && s.depth(SlotId::ic16) == 7);
  EXPECT_EQ(s.picture(SlotId::ic32), blue);
  const int before = s.depth(SlotId::ic128);
  formats::openIconFile(ctx, write("d.ico", {'M', 'Z', 0, 0}));  // an executable with no PE image
  EXPECT_EQ(s.depth(SlotId::ic128), before);
  ASSERT_EQ(s.prompter.infos.size(), 1u);
  EXPECT_NE(s.prompter.infos[0].find("holds no picture"), std::string::npos);
  s.prompter.infos.clear();
  // Every raw element file goes to the slots of its size: pairs to the colour and mask slot,
  // planes to the colour slot, 8-bit masks to the mask slot.
  for (const core::ElementType& t : core::elementTypes()) {
    if (t.extension.empty()) continue;
    core::IconSet fresh;
    core::CommandContext raw{fresh, s.prompter};
    formats::openIconFile(raw, write("e" + std::string(t.extension), core::ByteBuffer(t.dataBytes, 0x5A)));
    EXPECT_EQ(fresh.slot(*core::colourSlotOf(t.width, t.height)).filled(), t.role != core::ElementRole::Mask) << t.name();
    EXPECT_EQ(fresh.slot(*core::maskSlotOf(t.width, t.height)).filled(), t.role != core::ElementRole::Colour) << t.name();
  }
  EXPECT_TRUE(s.prompter.infos.empty());

  settings.writeLastDir("/icons/old/a.icns");
  s.prompter.paths = {std::nullopt, std::string("/icons/new/b.icns")};
  EXPECT_FALSE(formats::askFileToImport(ctx));
  ASSERT_EQ(s.prompter.openDialogs.size(), 1u);
  const core::FileDialogRequest& dialog = s.prompter.openDialogs[0];
  EXPECT_TRUE(dialog.initialDirectory == "/icons/old/" && dialog.title == "Opening an Icon File");
  EXPECT_TRUE(dialog.initialName == "*.ico;*.bmp;*.icns" && dialog.defaultExtension == "bin");
  EXPECT_EQ(dialog.filter, formats::importFilter(core::Language::English));
  EXPECT_EQ(formats::askFileToImport(ctx), "/icons/new/b.icns");
  EXPECT_EQ(settings.readLastDir(""), "/icons/new/");
}

// A bare resource fork opens by its bytes under any name, as its MacBinary twin does; bytes
// whose fork header points outside the file or lays the map over the data do not.
TEST(OpenCommand, RawResourceForksOpenByTheirBytes) {
  VEXILO_REQUIRE_SHARED();
  const auto corpus = test::sharedDir() / "corpus";
  int forks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus / "rsrc")) {
    const core::ByteBuffer bytes = test::readFile(entry.path());
    for (const char* name : {"a.rsrc", "a.dfont", "a"}) {
      const core::DecodedFamily family = formats::decodeIconFile(bytes, name);
      // (The font fork holds no icon resources: nothing to show, and that is said.)
      const bool font = entry.path().extension() == ".dfont";
      EXPECT_TRUE(family.messages.size() == font && family.pictures.empty() == font && !family.damaged)
          << entry.path() << " " << name;
    }
    ++forks;
  }
  EXPECT_GE(forks, 5);
  const core::ByteBuffer twin = test::readFile(corpus / "macbinary/hfsutils_Installer.bin");
  EXPECT_TRUE(test::samePictures(formats::decodeIconFile(twin, "x.bin"),
                                  formats::decodeIconFile(test::readFile(corpus / "rsrc/apple1991_Installer.rsrc"), "x")));
  // A small sound fork, then damaged headers.
  core::ByteBuffer fork(256 + 30, 0);
  for (auto [at, v] : {std::pair{0, 256u}, {4, 256u}, {8, 0u}, {12, 30u}}) core::writeBE32(fork.data() + at, v);
  std::copy_n(fork.begin(), 16, fork.begin() + 256);
  fork[256 + 28] = fork[256 + 29] = 0xFF;  // no types (a count of -1)
  EXPECT_EQ(formats::decodeIconFile(fork, "x").messages.at(0).id, 7101);
  for (auto [at, v] : {std::pair{4, 0x10000u}, {12, 0xFFFFFFF0u}, {0, 250u}, {8, 40u}}) {
    core::ByteBuffer bad = fork;
    core::writeBE32(bad.data() + at, v);
    if (at != 0 && at != 8) std::copy_n(bad.begin(), 16, bad.begin() + 256);
    EXPECT_EQ(formats::decodeIconFile(bad, "x").messages.size(), 1u) << at;  // not a supported graphic
  }
}

namespace {

// Four flat quarters: colours a JPEG keeps close away from the edges between them.
Bitmap quarters(int size) {
  Bitmap b(size, size, PixelFormat::Bits32);
  const Bgra colours[4] = {{30, 60, 200, 255}, {200, 180, 20, 0}, {90, 220, 90, 255}, {250, 250, 250, 128}};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) b.setPixel(x, y, colours[(y >= size / 2) * 2 + (x >= size / 2)]);
  return b;
}

// An import of "in.x": refused (no picture; damaged, or message 6422 naming it), or one picture
// offered to the colour slot of a square icon of its width, any other width to ic128.
bool imported(const core::DecodedFamily& f, bool refused = false) {
  if (refused && f.damaged) return f.pictures.empty() && f.messages.empty();
  if (refused) return f.pictures.empty() && f.messages.size() == 1 && f.messages[0].id == 6422 && f.messages[0].argument == "in.x";
  const std::map<int, SlotId> slotOf = {{16, SlotId::ic16}, {32, SlotId::ic32}, {48, SlotId::ic48},
                                        {256, SlotId::ic256}, {512, SlotId::ic512}, {1024, SlotId::ic1024}};
  const int w = f.pictures.empty() ? 0 : f.pictures[0].bitmap.width();
  return f.messages.empty() && f.pictures.size() == 1 && f.pictures[0].slot == (slotOf.count(w) ? slotOf.at(w) : SlotId::ic128);
}

}  // namespace

// A BMP goes to the slot of its width; a PNG file to the colour slot of its width, large sizes
// included, other widths to the pasteboard only. Damaged files, and PNG pictures beyond 1024 a
// side, are refused.
TEST(PictureImport, BmpAndPngGoToTheSlotOfTheirWidthOrAreRefused) {
  for (auto [w, h] : {std::pair{16, 16}, {32, 32}, {48, 48}, {128, 128}, {20, 20}, {300, 10}, {32, 8}, {16, 12}, {64, 64}}) {
    const Bitmap picture = solid(w, h, PixelFormat::Bits24, {10, 20, 30, 255});
    const core::DecodedFamily f = formats::decodeBmpImport(core::encodeBmp(picture), "in.x");
    EXPECT_TRUE(imported(f)) << w << "x" << h;
    EXPECT_EQ(f.pictures.at(0).bitmap, picture);
  }
  for (auto [w, h, slot] : {std::tuple{16, 16, std::optional(SlotId::ic16)}, {512, 512, SlotId::ic512},
                            {1024, 1024, SlotId::ic1024}, {24, 24, std::nullopt}, {48, 10, SlotId::ic48}}) {
    const Bitmap picture = pattern(w, h);
    const core::DecodedFamily f = formats::decodePngImport(*core::encodePng(picture), "in.x");
    ASSERT_EQ(f.pictures.size(), 1u) << w;
    EXPECT_TRUE(f.messages.empty() && f.pictures[0].slot == slot && f.pictures[0].bitmap == picture) << w;
  }
  const ByteBuffer bmp = core::encodeBmp(solid(16, 16, PixelFormat::Bits24, {1, 1, 1, 255})), png = *core::encodePng(pattern(16, 16));
  ByteBuffer wide = *core::encodePng(pattern(1, 1));
  core::writeBE32(wide.data() + 16, 1025);  // the header's width, its check sum now wrong too
  for (const ByteBuffer& bad : {ByteBuffer{'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, ByteBuffer{}, ByteBuffer(bmp.begin(), bmp.begin() + 100)})
    EXPECT_TRUE(imported(formats::decodeBmpImport(bad, "in.x"), true));
  for (const ByteBuffer& bad : {ByteBuffer(png.begin(), png.begin() + png.size() / 2), ByteBuffer{}, wide})
    EXPECT_TRUE(imported(formats::decodePngImport(bad, "in.x"), true));
}

TEST(JpegImport, CorpusFilesMatchImageMagickWithinTheIdctTolerance) {
  VEXILO_REQUIRE_SHARED();
  VEXILO_REQUIRE_PILLOW();
  int compared = 0;
  for (const auto& path : corpusFiles("jpeg", {".jpg", ".jpeg"})) {
    SCOPED_TRACE(path.string());
    const auto f = formats::decodeJpegImport(readFile(path), "in.x");
    if (f.pictures.empty()) {  // a damaged file may be refused
      EXPECT_TRUE(imported(f, true) && path.parent_path().filename() == "bad");
      continue;
    }
    ASSERT_TRUE(imported(f));
    const Bitmap& picture = f.pictures[0].bitmap;
    const auto relative = std::filesystem::relative(path, corpus("jpeg"));
    const std::string sub = relative.parent_path().empty() ? "" : relative.parent_path().string() + "__";
    const auto ref = decodeWithPillow(corpus("expected/jpeg/" + sub + relative.stem().string() + ".im6.png"));
    ASSERT_TRUE(ref && ref->width == picture.width() && ref->height == picture.height());
    EXPECT_EQ(picture.format(), PixelFormat::Bits32);
    EXPECT_TRUE(matchesReference(picture, *ref, 3, true));
    ++compared;
  }
  EXPECT_GE(compared, 13);
}

// A BMP of the picture in its present format; a JPEG of the slot's size, colour without alpha
// (the quarter of alpha 0 keeps its colour), read back by Pillow. Refused before any dialog for a
// slot without a picture; a picture the encoder refuses (one without pixels) gives message 1041,
// Failed, and leaves the file there as it was.
TEST(SlotExport, BmpInThePicturesFormatJpegWithoutAlphaAndEncoderFailures) {
  TempDir dir;
  Session empty;
  empty.board.select(SlotId::ic48);
  EXPECT_EQ(test::runSave(empty.ctx, core::Command::SaveSlotAsJpeg), core::Outcome::Refused);
  EXPECT_EQ(test::runSave(empty.ctx, core::Command::SaveSlotAsBmp), core::Outcome::Refused);
  EXPECT_TRUE(empty.prompter.saveDialogs.empty());
  writeFile(dir / "kept.jpg", ByteBuffer{1, 2, 3});
  empty.board.slot(SlotId::ic32).picture = Bitmap();
  empty.board.select(SlotId::ic32);
  empty.prompter.paths.push_back((dir / "kept.jpg").string());
  empty.prompter.answers.push_back(true);
  EXPECT_EQ(test::runSave(empty.ctx, core::Command::SaveSlotAsJpeg), core::Outcome::Failed);
  EXPECT_EQ(empty.prompter.infos, std::vector<std::string>{message(1041, (dir / "kept.jpg").string())});
  EXPECT_EQ(readFile(dir / "kept.jpg"), (ByteBuffer{1, 2, 3}));
  for (auto [slot, format] : {std::pair{SlotId::ic32, PixelFormat::Bits4}, {SlotId::ic48, PixelFormat::Bits32},
                              {SlotId::im16, PixelFormat::Bits1}, {SlotId::ic128, PixelFormat::Bits16}, {SlotId::ic16, PixelFormat::Bits32}}) {
    Session s;
    Bitmap picture = quarters(core::controlSize(slot).width);
    picture.convertTo(format);
    s.board.offerBitmap(slot, picture);
    s.board.select(slot);
    const bool jpeg = slot == SlotId::ic16;
    const auto path = dir / (std::string(core::slotName(slot)) + (jpeg ? ".jpg" : ".bmp"));
    s.prompter.paths.push_back(path.string());
    EXPECT_EQ(test::runSave(s.ctx, jpeg ? core::Command::SaveSlotAsJpeg : core::Command::SaveSlotAsBmp), core::Outcome::Written);
    ASSERT_TRUE(jpeg ? oneSaveDialog(s.prompter, 6427, 6428) : oneSaveDialog(s.prompter, 6431, 6432));
    if (!jpeg) {
      EXPECT_EQ(readFile(path), core::encodeBmp(picture)) << core::slotName(slot);
      continue;
    }
    const ByteBuffer written = readFile(path);  // the file ends where the picture does
    EXPECT_TRUE(written.size() > 2 && written.end()[-2] == 0xFF && written.back() == 0xD9);
    VEXILO_REQUIRE_PILLOW();
    const auto decoded = decodeWithPillow(path);
    ASSERT_TRUE(decoded && decoded->width == 16 && decoded->height == 16);
    for (auto [x, y] : {std::pair{3, 3}, std::pair{12, 3}, std::pair{3, 12}, std::pair{12, 12}}) {
      const std::uint8_t* got = decoded->at(x, y);
      EXPECT_TRUE(std::abs(got[0] - picture.pixel(x, y).red) <= 8 && std::abs(got[1] - picture.pixel(x, y).green) <= 8 &&
                  std::abs(got[2] - picture.pixel(x, y).blue) <= 8 && got[3] == 255) << x << "," << y;
    }
  }
}
