// Damaged copies of real files of every kind the program reads: each is reported, and none gives
// a picture that the whole file does not give to the same slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>

#include "formats/open_command.h"
#include "support/shared_data.h"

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
