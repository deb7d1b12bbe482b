// Sweeps over the sample files and the corpus. Damaged copies of real files of every kind the
// program reads: each is reported, and none gives a picture that the whole file does not give to
// the same slot. Files written at the smallest effort hold the same pixels as those written at
// memory speed: every picture of the sample files and of the corpus, the icns and .ico writers'
// elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>

#include "codecs/png_codec.h"
#include "formats/open_command.h"
#include "mac/icns.h"
#include "support/shared_data.h"
#include "win/ico_reader.h"
#include "win/ico_writer.h"

using namespace vexilo;
namespace fs = std::filesystem;

namespace {

// The files read whole: the top of each corpus folder, the executables and the samples.
std::vector<fs::path> wholeFiles() {
  const fs::path shared = test::sharedDir();
  std::vector<fs::path> out;
  for (const char* folder : {"icns", "raw", "ico", "bmp", "jpeg", "exe/generated", "macbinary", "rsrc",
                             "appledouble", "applesingle", "applesingle/synth", "../samples"})
    for (const auto& e : fs::directory_iterator(shared / "corpus" / folder))
      if (e.is_regular_file() && e.file_size() <= (std::uintmax_t{1} << 20) && e.path().extension() != ".md")
        out.push_back(e.path());
  for (const char* sample : {"animated.xcursor", "cursors.rsrc"}) out.push_back(test::dataFile(sample));
  std::sort(out.begin(), out.end());
  return out;
}

bool givesPicture(const core::DecodedFamily& whole, const core::DecodedPicture& p) {
  return std::any_of(whole.pictures.begin(), whole.pictures.end(), [&](const core::DecodedPicture& w) {
    return w.slot == p.slot && w.bitmap == p.bitmap;
  });
}

}  // namespace

TEST(DamagedCopies, AreAllReportedAndAddNoPicture) {
  VEXILO_REQUIRE_SHARED();
  std::mt19937 random(29);
  int copies = 0, reported = 0, unchanged = 0;
  for (const fs::path& path : wholeFiles()) {
    const core::ByteBuffer file = test::readFile(path);
    const std::string name = path.filename().string();
    const core::DecodedFamily whole = formats::decodeIconFile(file, name);
    if (whole.pictures.empty() || !whole.messages.empty()) continue;  // not read whole to begin with
    const bool raw = path.parent_path().filename() == "raw";

    std::vector<std::pair<std::string, core::ByteBuffer>> damaged;
    for (std::size_t cut : {std::size_t{300}, file.size() / 2, file.size() - 7, std::size_t{6}})
      if (cut < file.size()) damaged.emplace_back("cut at " + std::to_string(cut), core::ByteBuffer(file.begin(), file.begin() + cut));
    // A raw element has no header, and other bytes of its length are a picture like any other.
    if (!raw) {
      core::ByteBuffer header = file, noise(file.size());
      std::fill_n(header.begin(), std::min<std::size_t>(16, header.size()), 0xA5);
      for (auto& b : noise) b = static_cast<std::uint8_t>(random());
      damaged.emplace_back("header overwritten", header);
      damaged.emplace_back("random bytes", noise);
    }

    for (const auto& [what, bytes] : damaged) {
      const core::DecodedFamily copy = formats::decodeIconFile(bytes, name);
      const bool said = !copy.messages.empty();
      ++copies;
      reported += said;
      // Only padding was lost (MacBinary rounds forks to 128 bytes): the same pictures, no word.
      const bool same = copy.pictures.size() == whole.pictures.size() &&
                        std::all_of(copy.pictures.begin(), copy.pictures.end(),
                                    [&](const auto& p) { return givesPicture(whole, p); });
      if (!said && same) {
        ++unchanged;
        continue;
      }
      EXPECT_TRUE(said) << name << ", " << what;
      if (what == "random bytes") continue;
      for (const core::DecodedPicture& p : copy.pictures)
        EXPECT_TRUE(givesPicture(whole, p)) << name << ", " << what << ": a picture the file does not hold";
    }
  }
  for (const char* folder : {"icns/bad", "ico/bad", "jpeg/bad", "appledouble/bad", "applesingle/bad"})
    for (const auto& e : fs::directory_iterator(test::sharedDir() / "corpus" / folder)) {
      const std::string name = e.path().filename().string();
      ++copies;
      const bool said = !formats::decodeIconFile(test::readFile(e.path()), name).messages.empty();
      reported += said;
      EXPECT_TRUE(said) << name;
    }
  std::cout << "damaged copies reported: " << reported << " / " << copies << " (" << unchanged
            << " lost only padding)\n";
  EXPECT_GT(copies, 400);
}

// Inputs that once crashed, hung or misled a reader (tests/crashers/OUTCOME/, named for what they
// did), replayed through the open dispatch: each must now be reported damaged, refused as no kind
// the program reads, or read whole.
TEST(Crashers, EachHasTheOutcomeOfItsFolder) {
  int replayed = 0;
  for (const auto& folder : fs::directory_iterator(test::dataFile("../crashers"))) {
    if (!folder.is_directory()) continue;
    const std::string outcome = folder.path().filename().string();
    ASSERT_TRUE(outcome == "damaged" || outcome == "refused" || outcome == "read") << outcome;
    for (const auto& e : fs::directory_iterator(folder.path())) {
      const std::string name = e.path().filename().string();
      const core::DecodedFamily family = formats::decodeIconFile(test::readFile(e.path()), name);
      const bool refused = family.pictures.empty() && family.messages.size() == 1 &&
                           (family.messages[0].id == core::msg::kUnsupportedFile || family.messages[0].id == core::msg::kFileNotOpened);
      ++replayed;
      EXPECT_EQ(family.damaged, outcome == "damaged") << name;
      EXPECT_EQ(refused, outcome == "refused") << name;
      if (outcome != "read") EXPECT_FALSE(family.messages.empty()) << name;
      else EXPECT_TRUE(family.messages.empty() && !family.pictures.empty()) << name;
    }
  }
  EXPECT_GT(replayed, 4);
}

namespace {

// Sets the effort for one test, and puts the default back.
struct Effort {
  explicit Effort(core::PngEffort e) { core::setPngEffort(e); }
  ~Effort() { core::setPngEffort(core::PngEffort::Fast); }
};

// Whether both efforts' files of the picture read back as its 32-bit copy.
bool sameBothWays(core::Bitmap picture) {
  picture.convertTo(core::PixelFormat::Bits32);
  const bool fast = core::decodePng(*core::encodePng(picture), true) == picture;
  const Effort smallest(core::PngEffort::Smallest);
  return fast && core::decodePng(core::encodePng(picture).value_or(core::ByteBuffer{}), true) == picture;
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

// The writers' files of the sample family at both efforts: the same pictures, the smallest
// smaller. icns: no PNG elements at 16 or 32 pixels; .ico: PNG entries from 48 pixels (at memory
// speed 256 only).
TEST(SmallestFiles, WritersElementsHoldTheSamePicturesSmaller) {
  core::IconSet board;
  for (const core::DecodedPicture& p : formats::readIconFile(test::dataFile("modern.icns").string()).pictures)
    if (p.slot && p.appearance == core::Appearance::Default) board.offerBitmap(*p.slot, p.bitmap);
  ASSERT_TRUE(board.slot(core::SlotId::ic1024).filled() && board.slot(core::SlotId::ic32).filled());
  std::vector<core::Bitmap> pictures;
  for (core::SlotId id : {core::SlotId::ic16, core::SlotId::ic32, core::SlotId::ic48, core::SlotId::ic128, core::SlotId::ic256})
    pictures.push_back(board.controlPicture32(id));
  const core::ByteBuffer fast = mac::writeIcnsFamily(board), fastIco = win::writeIcoPictures(pictures);
  const Effort smallest(core::PngEffort::Smallest);
  const core::ByteBuffer small = mac::writeIcnsFamily(board), smallIco = win::writeIcoPictures(pictures);
  for (const core::ByteBuffer* file : {&fast, &small})
    for (const auto& [type, data] : records(*file))
      EXPECT_FALSE((type == "ic04" || type == "ic05" || type == "icp4" || type == "icp5") && core::isPng(data)) << type;
  const auto fastRecords = records(fast), smallRecords = records(small);
  ASSERT_EQ(fastRecords.size(), smallRecords.size());
  for (std::size_t i = 0; i < fastRecords.size(); ++i) {
    const auto& [type, data] = smallRecords[i];
    ASSERT_EQ(type, fastRecords[i].first);
    EXPECT_TRUE(!core::isPng(data) || core::decodePng(data) == core::decodePng(fastRecords[i].second)) << type;
  }
  EXPECT_LT(small.size(), fast.size() * 85 / 100);
  // Entry i's data begins at the offset in its directory row.
  const auto isPngEntry = [](const core::ByteBuffer& ico, std::size_t i) {
    return core::isPng(core::Bytes(ico).subspan(core::readLE32(ico.data() + 6 + 16 * i + 12)));
  };
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(isPngEntry(fastIco, i), pictures[i].width() == 256) << i;
    EXPECT_EQ(isPngEntry(smallIco, i), pictures[i].width() >= 48) << i;
  }
  EXPECT_LT(smallIco.size(), fastIco.size());
  const auto fastRead = win::decodeIco(fastIco), smallRead = win::decodeIco(smallIco);
  ASSERT_EQ(smallRead.pictures.size(), fastRead.pictures.size());
  // The colour pictures (the masks the reader makes differ: a PNG entry's from its alpha levels).
  for (std::size_t i = 0; i < fastRead.pictures.size(); ++i)
    EXPECT_TRUE(fastRead.pictures[i].bitmap.format() != core::PixelFormat::Bits32 || smallRead.pictures[i].bitmap == fastRead.pictures[i].bitmap) << i;
}

}  // namespace
