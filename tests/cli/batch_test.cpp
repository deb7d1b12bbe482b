// vexilo-convert --batch: the same files as single calls whatever -j is, a damaged input among
// good ones reported while the others are written, the second run skipping, folders walked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/oracle.h"
#include "support/shared_data.h"
#include "support/temp_dir.h"

using namespace vexilo;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int convert(const std::vector<std::string>& args, const fs::path& log) {
  std::string command = test::shellQuote(VEXILO_CONVERT);
  for (const std::string& a : args) command += " " + test::shellQuote(a);
  return test::runCommand(command + " >/dev/null 2>" + test::shellQuote(log.string()));
}

// The "status" of a JSON line.
int status(const std::string& line) {
  const auto at = line.find("\"status\":");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 9);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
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
                       (dir / "single" / (name + "-ic32.png")).string()},
                      dir / "log"),
              0)
        << slurp(dir / "log");
  }
  for (const char* jobs : {"1", "2"}) {
    const fs::path out = dir / (std::string("out") + jobs), report = dir / (std::string("report") + jobs);
    const int worst = convert({"--batch", out, "-j", jobs, "--report", report, "--icns", "--slot", "ic32", "--png", in}, dir / "log");
    for (const auto& [input, name] : singles)
      for (const char* suffix : {".icns", "-ic32.png"}) {
        const std::string file = name + suffix, written = slurp(out / file);
        EXPECT_FALSE(written.empty()) << file;
        EXPECT_EQ(written, slurp(dir / "single" / file)) << jobs << " " << file;
      }
    const auto json = lines(slurp(report));
    ASSERT_EQ(json.size(), 4u);  // in input order: a.icns a.ico b.icns sub/c.icns
    EXPECT_NE(json[1].find("\"input\":\"" + (in / "a.ico").string() + "\",\"status\":0,\"skipped\":false,\"slots\":"), std::string::npos) << json[1];
    EXPECT_NE(json[2].find("\"input\":\"" + (in / "b.icns").string() + "\",\"status\":"), std::string::npos) << json[2];
    EXPECT_NE(json[2].find("\"messages\":[\"vexilo-convert: "), std::string::npos) << json[2];
    EXPECT_GT(status(json[2]), 0);
    EXPECT_EQ(worst, status(json[2]));
    EXPECT_NE(json[3].find("\"slots\":3,\"outputs\":[\"" + (out / "sub/c.icns").string() + "\",\"" +
                           (out / "sub/c-ic32.png").string() + "\"]"), std::string::npos) << json[3];
  }
  // Run again: the converted inputs are skipped, the damaged one tried again; --force redoes all.
  const fs::path report = dir / "again";
  const int worst = convert({"--batch", dir / "out2", "--report", report, "--icns", "--slot", "ic32", "--png", in}, dir / "log");
  const auto again = lines(slurp(report));
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(worst, status(again[2]));
  for (std::size_t i : {0, 1, 3}) EXPECT_NE(again[i].find("\"status\":0,\"skipped\":true"), std::string::npos) << again[i];
  EXPECT_NE(again[2].find("\"skipped\":false"), std::string::npos);
  EXPECT_NE(slurp(dir / "log").find("3 up to date"), std::string::npos) << slurp(dir / "log");
  EXPECT_EQ(convert({"--batch", dir / "out2", "--report", report, "--force", "--icns", in / "a.icns"}, dir / "log"), 0);
  EXPECT_NE(slurp(report).find("\"skipped\":false"), std::string::npos);
}

TEST(Batch, UsageErrors) {
  test::TempDir dir;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--batch", "o", "-j", "0", "x"}, {"-j", "2", "x"}, {"--batch", "o", "--list", "x"}, {"--batch", "o", "--icns=f", "x"}})
    EXPECT_EQ(convert(args, dir / "log"), 2) << args[1];
}
