// Recognising files by content first, then by extension, and handing them to their reader.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "codecs/bmp_codec.h"
#include "core/element_types.h"
#include "core/messages.h"
#include "core/string_table.h"
#include "formats/file_formats.h"
#include "formats/open_command.h"
#include "support/fake_prompter.h"
#include "support/memory_settings_store.h"
#include "support/shared_data.h"
#include "support/temp_dir.h"
#include "formats/pictures.h"
#include "win/ico_writer.h"

using namespace vexilo;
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
// import dialog's first filter shows every extension read, and the manual
// has a row for each kind read or written in both languages.
TEST(OpenCommand, DesktopEntryImportFilterAndManualNameEveryFileKind) {
  const auto text = [](const char* path) {
    const auto bytes = test::readFile(std::filesystem::path(VEXILO_SOURCE_DIR) / path);
    return std::string(bytes.begin(), bytes.end());
  };
  const std::string desktop = text("packaging/vexilo.desktop");
  const std::string readme = text("README.md");
  const auto at = desktop.find("\nMimeType=") + 10;
  std::set<std::string> offered, read;
  std::string previewed;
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
  }
  EXPECT_EQ(offered, read);
  EXPECT_NE(text("packaging/vexilo.thumbnailer").find("\nMimeType=" + previewed + "\n"), std::string::npos) << previewed;
  const std::string mime = text("packaging/vexilo-mime.xml");
  for (auto at = mime.find("<mime-type type=\""); at != std::string::npos; at = mime.find("<mime-type type=\"", at + 1)) {
    const auto from = at + 17;
    EXPECT_TRUE(read.contains(mime.substr(from, mime.find('"', from) - from))) << mime.substr(from, 40);
  }
}

// Every save dialog has a title; its filter offers the extension and the pattern it proposes, then
// every file; in both languages.
TEST(OpenCommand, EverySaveDialogOffersTheExtensionAndPatternItProposes) {
  int dialogs = 0;
  for (const formats::FileFormat& f : formats::fileFormats())
    for (const formats::Encoder* e : {&f.family, &f.slot}) {
      if (!*e || e->dialog[0] == 0) continue;
      ++dialogs;
      for (core::Language language : {core::Language::English, core::Language::French}) {
        const auto text = [&](int id) { return core::loadLocalString(id, language); };
        const std::string filter = text(e->dialog[1]);
        EXPECT_TRUE(!text(e->dialog[0]).empty() && filter.ends_with("|*.*")) << f.name;
        const std::string extension = "|*." + text(e->dialog[2]), pattern = e->dialog[3] ? "|" + text(e->dialog[3]) + "|" : "|";
        EXPECT_TRUE(e->dialog[2] == 0 || filter.find(extension + "|") != std::string::npos || filter.find(extension + ";") != std::string::npos) << f.name;
        EXPECT_NE(filter.find(pattern), std::string::npos) << f.name;
      }
    }
  EXPECT_EQ(dialogs, 17);
}

class OpenFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const core::ByteBuffer& bytes) {
    const auto path = (dir / name).string();
    test::writeFile(path, bytes);
    return path;
  }
  core::CommandContext context() { return {board, prompter, core::Language::English, &settings}; }

  test::TempDir dir;
  core::IconSet board;
  test::FakePrompter prompter;
  test::MemorySettingsStore store;
  core::Settings settings{store};
};

TEST_F(OpenFiles, ContentWinsOverTheExtension) {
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
}

TEST_F(OpenFiles, EachKindReachesItsReader) {
  core::CommandContext ctx = context();
  core::IconSet source;
  source.offerBitmap(SlotId::ic48, core::Bitmap(48, 48, core::PixelFormat::Bits32));
  core::Bitmap blue(32, 32, core::PixelFormat::Bits32);
  blue.fill({200, 20, 30, 255});
  formats::openIconFile(ctx, write("a.ico", win::writeIcoFamily(source)));
  formats::openIconFile(ctx, write("b.bmp", core::encodeBmp(blue)));
  formats::openIconFile(ctx, write("c.jpeg", *formats::encodeJpeg(core::Bitmap(16, 16, core::PixelFormat::Bits32))));
  EXPECT_EQ(board.slot(SlotId::ic48).depth, 7);
  EXPECT_EQ(board.slot(SlotId::im48).depth, 1);
  EXPECT_EQ(*board.slot(SlotId::ic32).picture, blue);
  EXPECT_EQ(board.slot(SlotId::ic16).depth, 7);
  const core::IconSet before = board;
  formats::openIconFile(ctx, write("d.ico", {'M', 'Z', 0, 0}));  // an executable with no PE image
  EXPECT_EQ(board.slot(SlotId::ic128).depth, before.slot(SlotId::ic128).depth);
  ASSERT_EQ(prompter.infos.size(), 1u);
  EXPECT_NE(prompter.infos[0].find("holds no picture"), std::string::npos);
  prompter.infos.clear();

  // Every raw element file goes to the slots of its size: pairs to the colour and mask slot,
  // planes to the colour slot, 8-bit masks to the mask slot.
  for (const core::ElementType& t : core::elementTypes()) {
    if (t.extension.empty()) continue;
    core::IconSet fresh;
    core::CommandContext raw{fresh, prompter};
    formats::openIconFile(raw, write("e" + std::string(t.extension), core::ByteBuffer(t.dataBytes, 0x5A)));
    const SlotId colour = *core::colourSlotOf(t.width, t.height);
    const SlotId mask = *core::maskSlotOf(t.width, t.height);
    const bool colourFilled = t.role != core::ElementRole::Mask;
    const bool maskFilled = t.role != core::ElementRole::Colour;
    EXPECT_EQ(fresh.slot(colour).filled(), colourFilled) << t.name();
    EXPECT_EQ(fresh.slot(mask).filled(), maskFilled) << t.name();
  }
  EXPECT_TRUE(prompter.infos.empty());
}

TEST_F(OpenFiles, UnsupportedFilesAreReportedAndMissingMacFilesToo) {
  core::CommandContext ctx = context();
  const std::string text = write("notes.txt", {'h', 'i'});
  formats::openIconFile(ctx, text);
  ASSERT_EQ(prompter.infos.size(), 1u);
  EXPECT_EQ(prompter.infos[0], "File\n" + text + "\nis not a supported graphic format.");
  // Files that cannot be read say why: not there, a folder, not permitted to be read.
  const std::string missing = (dir / "gone.icns").string(), folder = (dir / "f.bmp").string(),
                    locked = write("locked.ico", {0, 0, 1, 0});
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  formats::openIconFile(ctx, missing);
  formats::openIconFile(ctx, folder);
  ASSERT_EQ(prompter.infos.size(), 3u);
  EXPECT_EQ(prompter.infos[1], core::messageText(7107, core::Language::English, missing));
  EXPECT_EQ(prompter.infos[2], core::messageText(7108, core::Language::English, folder));
  EXPECT_EQ(prompter.kinds, std::vector<core::MessageKind>(3, core::MessageKind::Error));
  if (!std::ifstream(locked)) {  // the superuser reads it all the same
    formats::openIconFile(ctx, locked);
    EXPECT_EQ(prompter.infos.back(), core::messageText(7109, core::Language::English, locked));
  }
  ctx.language = core::Language::French;
  formats::openIconFile(ctx, text);
  EXPECT_EQ(prompter.infos.back(), "Le fichier\n" + text + "\nn'est pas dans un format graphique reconnu.");
  for (SlotId id : core::kBoardSlots) EXPECT_FALSE(board.slot(id).filled());
}

TEST_F(OpenFiles, ImportDialogStartsInTheLastFolderAndStoresTheNewOne) {
  core::CommandContext ctx = context();
  settings.writeLastDir("/icons/old/a.icns");
  prompter.paths = {std::nullopt, std::string("/icons/new/b.icns")};
  EXPECT_FALSE(formats::askFileToImport(ctx));
  ASSERT_EQ(prompter.openDialogs.size(), 1u);
  EXPECT_EQ(prompter.openDialogs[0].initialDirectory, "/icons/old/");
  EXPECT_EQ(prompter.openDialogs[0].title, "Opening an Icon File");
  EXPECT_TRUE(prompter.openDialogs[0].initialName == "*.ico;*.bmp;*.icns" && prompter.openDialogs[0].defaultExtension == "bin");
  EXPECT_EQ(prompter.openDialogs[0].filter, formats::importFilter(core::Language::English));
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
  const auto asBin = formats::decodeIconFile(twin, "x.bin");
  const auto asFork = formats::decodeIconFile(test::readFile(corpus / "rsrc/apple1991_Installer.rsrc"), "x");
  ASSERT_EQ(asBin.pictures.size(), asFork.pictures.size());
  for (std::size_t i = 0; i < asBin.pictures.size(); ++i)
    EXPECT_TRUE(asBin.pictures[i].slot == asFork.pictures[i].slot && asBin.pictures[i].bitmap == asFork.pictures[i].bitmap);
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
