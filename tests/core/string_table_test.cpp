// The string table and message formatting.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/string_table.h"

using namespace vexilo::core;

TEST(StringTable, EveryTextExistsInBothLanguagesWithTheSameArgument) {
  const std::vector<int> ids = stringIds();
  // adjacent_find with greater_equal finds the first pair that is not strictly rising, so a
  // duplicate id fails too.
  EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end())
      << "lookups rely on strictly ascending identifiers";
  // A text has a placeholder when formatting it with the byte 0x01 leaves that byte in the result.
  auto placeholders = [](std::string_view t) { return formatMessage(t, "\x01").find('\x01') != std::string::npos; };
  for (int id : ids) {
    const std::string english = loadLocalString(id, Language::English), french = loadLocalString(id, Language::French);
    // Counts UTF-8 code points as the bytes that are not continuation bytes (10xxxxxx).
    const auto codePoints = std::count_if(french.begin(), french.end(), [](char c) { return (c & 0xC0) != 0x80; });
    // The French length is measured in code points and the English in bytes; both must fit in 255.
    EXPECT_TRUE(!english.empty() && !french.empty() && std::max<std::ptrdiff_t>(codePoints, english.size()) <= 255) << id;
    EXPECT_EQ(placeholders(english), placeholders(french)) << id;
    EXPECT_TRUE(id < 6600 || id >= 6700 || english.front() == '.') << id << ": a status-bar hint";
  }
  // Ids the table lacks, negative ones included, give an empty string.
  for (int id : {6408, 16408, -3, 75000}) EXPECT_TRUE(lookupString(id, Language::French).empty()) << id;
  // A % not followed by s or d stays literal, and an inserted argument's own % codes are not
  // expanded.
  const std::pair<std::string, std::string> formatted[] = {
      {formatMessage(lookupString(6422), "/tmp/a%sb%d.ico"), "File\n/tmp/a%sb%d.ico\nis not a supported graphic format."},
      {formatMessage(lookupString(6101, Language::French), 42), "42 différentes couleurs dans l'image."},
      {formatMessage(lookupString(6406), "vers"), "Unknown vers resource."},
      {formatMessage("100% sure", "x"), "100% sure"}, {formatMessage("ends with %", "x"), "ends with %"},
      // A second argument goes after the first, which is kept as it is.
      {formatMessage("%s is %d, not %s", "/a%s", "7"), "/a%s is 7, not %s"},
      // A message shows the table's "&&" as one "&", and the argument as it is.
      {messageText(6100, Language::French), "Pas d'icône 32*32 en N&B ou en couleurs. Abandon."},
      {messageText(1041, Language::English, "/a&&b&"), "File\n/a&&b&\ncould not be opened or created."}};
  for (const auto& [ours, expected] : formatted) EXPECT_EQ(ours, expected);
}
