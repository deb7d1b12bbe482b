// The program's texts in English and French, each under one identifier for both languages.
// Messages have names (core/messages.h, made from the same table).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexilo::core {

enum class Language { English, French };

// The text of identifier `id` in `language`; empty when the table has none.
std::string loadLocalString(int id, Language language);
std::string_view lookupString(int id, Language language = Language::English);
// Every English identifier of the table, in ascending order.
std::vector<int> stringIds();

// The text with its first "%s" or "%d" replaced by the argument; nothing else changes, so a
// path holding "%" is shown as it is.
std::string formatMessage(std::string_view text, std::string_view argument);
std::string formatMessage(std::string_view text, long long number);
// The same with the second "%s" or "%d" replaced by `second`: looked for after the first, so
// the first argument is kept as it is too.
std::string formatMessage(std::string_view text, std::string_view argument, std::string_view second);
// Message `id` as a message box shows it: the table's "&&" as one "&", then formatMessage with
// the argument (and the second one of a text that has two), which is kept as it is.
std::string messageText(int id, Language language, std::string_view argument = {});
std::string messageText(int id, Language language, std::string_view argument, std::string_view second);

}  // namespace vexilo::core
