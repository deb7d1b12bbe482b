// Files written at the smallest effort hold the same pixels as those written at memory speed:
// every picture of the sample files and of the corpus, the icns and .ico writers' elements.
#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/png_codec.h"
#include "formats/open_command.h"
#include "mac/icns.h"
#include "support/shared_data.h"
#include "win/ico_reader.h"
#include "win/ico_writer.h"

using namespace vexilo;
namespace fs = std::filesystem;

namespace {

// Sets the effort for one test, and puts the default back.
struct Effort {
  explicit Effort(core::PngEffort e) { core::setPngEffort(e); }
  ~Effort() { core::setPngEffort(core::PngEffort::Fast); }
};

core::ByteBuffer smallestOf(const core::Bitmap& picture) {
  const Effort smallest(core::PngEffort::Smallest);
  return core::encodePng(picture).value_or(core::ByteBuffer{});
}

// Whether both efforts' files of the picture read back as its 32-bit copy.
bool sameBothWays(core::Bitmap picture) {
  picture.convertTo(core::PixelFormat::Bits32);
  return core::decodePng(*core::encodePng(picture), true) == picture && core::decodePng(smallestOf(picture), true) == picture;
}

core::IconSet boardOf(const fs::path& file) {
  core::IconSet board;
  for (const core::DecodedPicture& p : formats::readIconFile(file.string()).pictures)
    if (p.slot && p.appearance == core::Appearance::Default) board.offerBitmap(*p.slot, p.bitmap);
  return board;
}

// The top-level records of an icns file: type and data.
std::vector<std::pair<std::string, core::Bytes>> records(core::Bytes icns) {
  std::vector<std::pair<std::string, core::Bytes>> out;
  for (std::size_t at = 8; at + 8 <= icns.size();) {
    const std::size_t length = core::readBE32(icns.data() + at + 4);
    out.emplace_back(std::string(icns.begin() + at, icns.begin() + at + 4), icns.subspan(at + 8, length - 8));
    at += length;
  }
  return out;
}

TEST(SmallestFiles, EverySampleAndCorpusPictureReadsBackTheSame) {
  // The pictures the sample files give, and every PNG file of the corpus (skipped without it).
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(test::dataFile("README.md").parent_path()))
    for (const core::DecodedPicture& p : formats::readIconFile(entry.path().string()).pictures)
      pictures += sameBothWays(p.bitmap) ? 1 : (ADD_FAILURE() << entry.path(), 0);
  EXPECT_GE(pictures, 40);
  VEXILO_REQUIRE_SHARED();
  for (const auto& entry : fs::recursive_directory_iterator(test::sharedDir() / "corpus")) {
    const auto picture = entry.path().extension() == ".png" ? core::decodePng(test::readFile(entry.path()), true) : std::nullopt;
    if (picture) pictures += sameBothWays(*picture) ? 1 : (ADD_FAILURE() << entry.path(), 0);
  }
  EXPECT_GE(pictures, 340);
}

TEST(SmallestFiles, IcnsElementsHoldTheSamePicturesSmallerAndNoPngAt16Or32) {
  const core::IconSet board = boardOf(test::dataFile("modern.icns"));
  ASSERT_TRUE(board.slot(core::SlotId::ic1024).filled() && board.slot(core::SlotId::ic32).filled());
  const core::ByteBuffer fast = mac::writeIcnsFamily(board);
  const core::ByteBuffer small = [&] {
    const Effort smallest(core::PngEffort::Smallest);
    return mac::writeIcnsFamily(board);
  }();
  for (const core::ByteBuffer* file : {&fast, &small})
    for (const auto& [type, data] : records(*file))
      EXPECT_FALSE((type == "ic04" || type == "ic05" || type == "icp4" || type == "icp5") && core::isPng(data)) << type;
  const auto fastRecords = records(fast), smallRecords = records(small);
  ASSERT_EQ(fastRecords.size(), smallRecords.size());
  for (std::size_t i = 0; i < fastRecords.size(); ++i) {
    const auto& [type, data] = smallRecords[i];
    ASSERT_EQ(type, fastRecords[i].first);
    if (core::isPng(data)) {
      EXPECT_EQ(core::decodePng(data), core::decodePng(fastRecords[i].second)) << type;
    }
  }
  EXPECT_LT(small.size(), fast.size() * 85 / 100);
}

TEST(SmallestFiles, IcoEntriesFrom48PixelsArePngWhereShorter) {
  const core::IconSet board = boardOf(test::dataFile("modern.icns"));
  std::vector<core::Bitmap> pictures;
  for (core::SlotId id : {core::SlotId::ic16, core::SlotId::ic32, core::SlotId::ic48, core::SlotId::ic128, core::SlotId::ic256})
    pictures.push_back(board.controlPicture32(id));
  const core::ByteBuffer fast = win::writeIcoPictures(pictures);
  const core::ByteBuffer small = [&] {
    const Effort smallest(core::PngEffort::Smallest);
    return win::writeIcoPictures(pictures);
  }();
  // Entry i's data begins at the offset in its directory row.
  const auto isPngEntry = [](const core::ByteBuffer& ico, std::size_t i) {
    return core::isPng(core::Bytes(ico).subspan(core::readLE32(ico.data() + 6 + 16 * i + 12)));
  };
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(isPngEntry(fast, i), pictures[i].width() == 256) << i;
    EXPECT_EQ(isPngEntry(small, i), pictures[i].width() >= 48) << i;
  }
  EXPECT_LT(small.size(), fast.size());
  const auto fastRead = win::decodeIco(fast), smallRead = win::decodeIco(small);
  ASSERT_EQ(smallRead.pictures.size(), fastRead.pictures.size());
  // The colour pictures (the masks the reader makes differ: a PNG entry's from its alpha levels).
  for (std::size_t i = 0; i < fastRead.pictures.size(); ++i)
    if (fastRead.pictures[i].bitmap.format() == core::PixelFormat::Bits32) {
      EXPECT_EQ(smallRead.pictures[i].bitmap, fastRead.pictures[i].bitmap) << i;
    }
}

}  // namespace
