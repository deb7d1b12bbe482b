// .iconset folders: read through the import dispatch, written as PNG files of their names' sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "codecs/png_codec.h"
#include "core/string_table.h"
#include "imageops/all_sizes.h"
#include "imageops/resize.h"
#include "formats/iconset.h"
#include "formats/open_command.h"
#include "support/fake_prompter.h"
#include "support/oracle.h"
#include "support/save_command.h"
#include "support/temp_dir.h"

using namespace vexilo;
using core::Bitmap;
using core::SlotId;
namespace fs = std::filesystem;

namespace {

// Every byte its own, alpha included (transparent pixels keep a colour of their own too).
Bitmap noise(int side, unsigned seed) {
  // Four bytes a pixel, blue, green, red and alpha, so that every channel gets bytes from the
  // generator below.
  Bitmap b(side, side, core::PixelFormat::Bits32);
  // Each byte is one linear congruential step on seed, cut to bits 16 to 23 by the cast, so the
  // same seed always gives the same bitmap and alpha varies like the colours.
  for (std::uint8_t& byte : b.data()) byte = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return b;
}

// Builds the expected prompter text from the string table, so the tests do not depend on its
// wording or language.
std::string message(int id, const fs::path& path) { return core::formatMessage(core::lookupString(id), path.string()); }

// ctx is declared after board and prompter, and members are built in declaration order, so the
// references it takes are to objects that already exist.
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
  // Each side's own value seeds its noise, so every slot holds different pixels; no 64-pixel
  // picture is offered, because colourSlotOf has no slot for it.
  for (int side : {16, 32, 48, 128, 256, 512, 1024}) board.offerBitmap(*core::colourSlotOf(side, side), noise(side, side));
  ASSERT_EQ(test::runSave(ctx, core::Command::SaveIconset, (dir / "a.iconset").string()), core::Outcome::Written);
  for (const formats::IconsetFile& file : formats::kIconsetFiles) {
    const auto image = test::decodeWithPillow(dir / "a.iconset" / file.name);
    // Pillow reads the file independently, so the size check covers the PNG header itself and not
    // only the writer's own reader.
    ASSERT_TRUE(image && image->width == file.pixels && image->height == file.pixels) << file.name;
    // When slot is empty, expected is made with the same Lanczos call, so an exact match requires
    // the writer to reduce ic128 that way too.
    const auto slot = core::colourSlotOf(file.pixels, file.pixels);  // 64: reduced from ic128, the next larger
    const Bitmap expected = slot ? *board.slot(*slot).picture
                                 : imageops::resizeLanczos(*board.slot(SlotId::ic128).picture, {{{64, 64}}}).front();
    // i walks the pixels row by row: at side 16, i = 17 is x = 17 % 16 = 1, y = 17 / 16 = 1.
    for (int i = 0; i < file.pixels * file.pixels; ++i) {
      const core::Bgra c = expected.pixel(i % file.pixels, i / file.pixels);
      // Pillow gives R, G, B, A bytes in that order, while Bgra is compared field by field, so no
      // channel swap can pass.
      const std::uint8_t* p = image->rgba.data() + std::size_t(i) * 4;
      ASSERT_TRUE(p[0] == c.red && p[1] == c.green && p[2] == c.blue && p[3] == c.alpha) << file.name;
    }
  }
  // Folder in, folder out: the same slots (ic48 has no file), the same files.
  core::IconSet back;
  core::CommandContext readBack{back, prompter};
  // The trailing slash is part of the path given, so the import dispatch must accept folder paths
  // written that way.
  formats::openIconFile(readBack, (dir / "a.iconset/").string());
  // The read-back set has nothing at 48, so the same slot is emptied in the expected set before
  // the two are compared.
  board.wipeSlot(SlotId::ic48);
  for (SlotId id : imageops::kSquareColourSlots) EXPECT_EQ(back.slot(id), board.slot(id)) << core::slotName(id);
  // An empty infos list means the read reported nothing, because both contexts share one prompter.
  ASSERT_TRUE(prompter.infos.empty() && test::runSave(readBack, core::Command::SaveIconset, (dir / "b.iconset").string()) == core::Outcome::Written);
  // Byte-equal files show that writing the same slots twice gives the same bytes, the 64-pixel
  // file made again from ic128 included.
  for (const formats::IconsetFile& file : formats::kIconsetFiles)
    EXPECT_EQ(test::readFile(dir / "a.iconset" / file.name), test::readFile(dir / "b.iconset" / file.name)) << file.name;
}

TEST_F(Iconset, AnExistingFolderIsAskedAboutOnceAndOneThatCannotBeMadeIsReported) {
  // No path is given, so on an empty board the refusal must come before any save dialog.
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconset), core::Outcome::Refused);
  EXPECT_TRUE(prompter.saveDialogs.empty() && fs::is_empty(dir.path())) << "nothing to write, nothing asked";
  board.offerBitmap(SlotId::ic16, noise(16, 1));
  const fs::path folder = dir / "x.iconset";
  fs::create_directory(folder);
  // The folder exists but holds no file of the list, so no question is asked.
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconset, (folder).string()), core::Outcome::Written) << "no file of the list: no question";
  // This file is removed so that the cancelled save below can be seen to have written nothing.
  fs::remove(folder / "icon_16x16.png");
  // One file of the list and one file outside it, both holding the same three bytes.
  for (const char* name : {"icon_32x32.png", "notes.txt"}) test::writeFile(folder / name, core::ByteBuffer{'o', 'l', 'd'});
  // With a file of the list present and no answer queued, the save comes back Cancelled.
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconset, (folder).string()), core::Outcome::Cancelled);
  EXPECT_TRUE(prompter.questions == std::vector<std::string>{message(1051, folder)} && !fs::exists(folder / "icon_16x16.png"));
  prompter.answers = {true};
  prompter.paths = {folder.string()};
  // No path is given, so the queued path comes through the save dialog, and the queued yes lets it
  // overwrite; one more question makes two.
  EXPECT_TRUE(test::runSave(ctx, core::Command::SaveIconset) == core::Outcome::Written && prompter.questions.size() == 2u);
  // The board has only ic16, so icon_32x32.png is removed, while notes.txt, which is not on the
  // list, stays.
  EXPECT_TRUE(fs::exists(folder / "icon_16x16.png") && !fs::exists(folder / "icon_32x32.png") && fs::exists(folder / "notes.txt"));
  // A folder whose parent is missing, and a regular file given as the folder.
  for (const fs::path& bad : {dir / "no/such.iconset", folder / "notes.txt"}) {
    EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconset, (bad).string()), core::Outcome::Failed);
    EXPECT_EQ(prompter.infos.back(), message(1041, bad));
  }
  // A failed save creates no parent folder and leaves the regular file's bytes unchanged.
  EXPECT_TRUE(!fs::exists(dir / "no") && test::readFile(folder / "notes.txt") == core::ByteBuffer({'o', 'l', 'd'}));
}

TEST_F(Iconset, OnlyTheListsRegularFilesAreReadOneXFirstAndWithinTheLimit) {
  // The extension is upper case, so it is matched whatever its case.
  const fs::path folder = dir / "Y.ICONSET";
  fs::create_directory(folder);
  formats::openIconFile(ctx, folder.string());
  // Opening an empty folder gives exactly one message, and it names the folder.
  EXPECT_EQ(prompter.infos, std::vector<std::string>{message(6422, folder)}) << "an empty folder";
  const Bitmap own = noise(32, 2);
  test::writeFile(folder / "icon_16x16@2x.png", *core::encodePng(noise(32, 3)));
  test::writeFile(folder / "icon_32x32.png", *core::encodePng(own));
  test::writeFile(folder / "icon_64x64.png", *core::encodePng(noise(16, 4)));  // not of the list
  test::writeFile(folder / "icon_128x128.png", core::ByteBuffer{'h', 'i'});
  // A directory with a listed name is reported and never read as a file.
  fs::create_directory(folder / "icon_16x16.png");
  test::writeFile(folder / "icon_256x256.png", *core::encodePng(noise(256, 5)));
  // Only the size grows: the PNG is intact, so the size limit alone refuses it.
  fs::resize_file(folder / "icon_256x256.png", core::kMaxEmbeddedBytes + 1);  // a PNG, and more
  ASSERT_EQ(::mkfifo((folder / "icon_512x512.png").c_str(), 0600), 0);  // reading would wait forever
  // Cleared so that only the second open's messages are compared.
  prompter.infos.clear();
  formats::openIconFile(ctx, folder.string());
  EXPECT_EQ(*board.slot(SlotId::ic32).picture, own);
  // ic16 stays empty: its file is a directory, and the @2x picture does not fill it.
  EXPECT_FALSE(board.slot(SlotId::ic16).filled() || board.slot(SlotId::ic256).filled());
  // Messages come in list order; icon_64x64.png and the @2x file give none.
  EXPECT_EQ(prompter.infos, (std::vector<std::string>{message(6422, folder / "icon_16x16.png"),
                                                      message(6422, folder / "icon_128x128.png"),
                                                      message(6422, folder / "icon_256x256.png"),
                                                      message(6422, folder / "icon_512x512.png")}));
  // A regular file, not a folder, that carries the extension.
  test::writeFile(dir / "f.iconset", core::ByteBuffer{'i', 'c', 'n', 's'});
  // A trailing slash after the name is still recognised.
  EXPECT_TRUE(formats::isIconsetFolder(folder.string() + "/"));
  // A regular file with the extension, and a folder without it, are both not iconset folders.
  EXPECT_FALSE(formats::isIconsetFolder(dir / "f.iconset") || formats::isIconsetFolder(dir.path()));
}
