// vexilo-convert --batch: the same files as single calls whatever -j is, a damaged input among
// good ones reported while the others are written, the second run skipping, folders walked.
#include <gtest/gtest.h>

#include <sstream>

#include "formats/json.h"
#include "support/convert_runner.h"

using namespace vexilo;
using test::convert;
using test::Outcome;
using test::slurp;
namespace fs = std::filesystem;

namespace {

// The report's JSON lines, each as input, status, skipped, slots and the outputs' names.
std::vector<std::string> report(const fs::path& file) {
  std::vector<std::string> out;
  std::istringstream in(slurp(file));
  for (std::string line; std::getline(in, line);) {
    const auto o = formats::parseJson(line);
    std::string shown = fs::path(o->find("input")->text).filename().string() + " " + std::to_string(int(o->find("status")->number)) +
                        (o->find("skipped")->boolean ? " true " : " false ") + std::to_string(int(o->find("slots")->number));
    for (const formats::JsonValue& written : o->find("outputs")->items) shown += " " + written.text;
    out.push_back(o->find("messages")->items.empty() ? shown : shown + " " + o->find("messages")->items[0].text.substr(0, 16));
  }
  return out;
}

}  // namespace

TEST(Batch, SameFilesAsSingleCallsWhateverTheJobsADamagedInputReportedAndTheRerunSkipping) {
  test::TempDir dir;
  const fs::path in = dir / "in";
  fs::create_directories(in / "sub");
  fs::copy_file(test::dataFile("modern.icns"), in / "a.icns");
  fs::copy_file(test::dataFile("peer_magick_32bit.ico"), in / "a.ico");  // the same name: kept whole
  test::writeFile(in / "b.icns", std::vector<std::uint8_t>{'g', 'a', 'r', 'b', 'a', 'g', 'e'});
  fs::copy_file(test::dataFile("il32.icns"), in / "sub/c.icns");

  // What single calls write.
  const std::vector<std::pair<fs::path, std::string>> singles = {
      {in / "a.icns", "a.icns"}, {in / "a.ico", "a.ico"}, {in / "sub/c.icns", "sub/c"}};
  for (const auto& [input, name] : singles) {
    fs::create_directories((dir / "single" / name).parent_path());
    ASSERT_EQ(convert({input, "--icns", (dir / "single" / (name + ".icns")).string(), "--slot", "ic32", "--png",
                       (dir / "single" / (name + "-ic32.png")).string()}).status, 0);
  }
  for (const char* jobs : {"1", "2"}) {
    const fs::path out = dir / (std::string("out") + jobs), log = dir / (std::string("report") + jobs);
    const int worst = convert({"--batch", out, "-j", jobs, "--report", log, "--icns", "--slot", "ic32", "--png", in}).status;
    for (const auto& [input, name] : singles)
      for (const char* suffix : {".icns", "-ic32.png"}) {
        const std::string file = name + suffix, written = slurp(out / file);
        EXPECT_TRUE(!written.empty() && written == slurp(dir / "single" / file)) << jobs << " " << file;
      }
    // In input order, the damaged input with its status and message.
    const std::string c = out / "sub/c";
    EXPECT_EQ(report(log), (std::vector<std::string>{
                               "a.icns 0 false 9 " + (out / "a.icns.icns").string() + " " + (out / "a.icns-ic32.png").string(),
                               "a.ico 0 false 12 " + (out / "a.ico.icns").string() + " " + (out / "a.ico-ic32.png").string(),
                               "b.icns " + std::to_string(worst) + " false 0 vexilo-convert: ",
                               "c.icns 0 false 3 " + c + ".icns " + c + "-ic32.png"}));
    EXPECT_GT(worst, 0);
  }
  // Run again: the converted inputs are skipped, the damaged one tried again; --force redoes all.
  const fs::path log = dir / "again";
  const Outcome again = convert({"--batch", dir / "out2", "--report", log, "--icns", "--slot", "ic32", "--png", in});
  const auto lines = report(log);
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i : {0, 1, 3}) EXPECT_NE(lines[i].find(" 0 true "), std::string::npos) << lines[i];
  EXPECT_EQ(lines[2].substr(0, 7 + std::to_string(again.status).size() + 7), "b.icns " + std::to_string(again.status) + " false ");
  EXPECT_TRUE(again.says("3 up to date")) << again.err;
  EXPECT_EQ(convert({"--batch", dir / "out2", "--report", log, "--force", "--icns", in / "a.icns"}).status, 0);
  EXPECT_EQ(report(log)[0].substr(0, 15), "a.icns 0 false ");
}
