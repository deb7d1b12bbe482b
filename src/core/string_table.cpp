/*
 * Answers text lookups from a table compiled from strings.inc, each row an identifier with its
 * English and French text; find binary-searches it, so the rows must be in ascending identifier
 * order. The formatters replace the first one or two %s or %d markers, and messageText first turns
 * each "&&" of the table into "&".
 */
#include "core/string_table.h"

#include <algorithm>
#include <array>

namespace vexilo::core {

namespace {

struct Entry {
  int id;
  std::string_view english;
  std::string_view french;
};

// A named row (a message) is a row like any other here.
#define MSG(id, name, english, french) {id, english, french}
constexpr Entry kTable[] = {
#include "strings.inc"
};
#undef MSG

const Entry* find(int englishId) {
  const auto* it = std::lower_bound(std::begin(kTable), std::end(kTable), englishId,
                                    [](const Entry& e, int id) { return e.id < id; });
  return it != std::end(kTable) && it->id == englishId ? it : nullptr;
}

}  // namespace

std::string_view lookupString(int id, Language language) {
  const Entry* e = find(id);
  // An unknown identifier gives an empty view, not an error.
  if (!e) return {};
  return language == Language::French ? e->french : e->english;
}

std::string loadLocalString(int id, Language language) { return std::string(lookupString(id, language)); }

std::vector<int> stringIds() {
  std::vector<int> ids;
  for (const Entry& e : kTable) ids.push_back(e.id);
  return ids;
}

std::string formatMessage(std::string_view text, std::string_view argument) {
  // A '%' as the last character is never taken as a marker.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'd')) {
      std::string out(text.substr(0, i));
      out += argument;
      // Only the first marker is replaced: "%s of %d" with "a" gives "a of %d".
      out += text.substr(i + 2);
      return out;
    }
  }
  return std::string(text);
}

std::string formatMessage(std::string_view text, long long number) {
  return formatMessage(text, std::to_string(number));
}

std::string formatMessage(std::string_view text, std::string_view argument, std::string_view second) {
  // The second argument goes only into the text after the first marker, so a "%s" inside the first
  // argument is never replaced.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'd'))
      return std::string(text.substr(0, i)) + std::string(argument) + formatMessage(text.substr(i + 2), second);
  return std::string(text);
}

namespace {

// The table's text with its "&&" shown as one "&".
std::string shownText(int id, Language language) {
  const std::string_view stored = lookupString(id, language);
  std::string text;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    text += stored[i];
    // Skips the second '&' of a pair: "A&&B" gives "A&B", and "A&&&B" gives "A&&B".
    if (stored[i] == '&' && i + 1 < stored.size() && stored[i + 1] == '&') ++i;
  }
  return text;
}

}  // namespace

std::string messageText(int id, Language language, std::string_view argument) {
  return formatMessage(shownText(id, language), argument);
}

std::string messageText(int id, Language language, std::string_view argument, std::string_view second) {
  return formatMessage(shownText(id, language), argument, second);
}

}  // namespace vexilo::core
