/*
 * Reads and writes the program's settings through store_. Each simple setting is the unnamed
 * default value of its own key. The recent-file list is the named values of one key, mirrored into
 * a RecentMenu's labels and enabled flags. Every access uses root_, which chooseRoot sets. A
 * setting whose key cannot be opened reads as its fallback and is not written.
 */
#include "flows/settings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vexilo::core {

namespace {

constexpr std::string_view kProbeKey = "Software\\Korvane\\Vexilo\\wxyz";
constexpr std::string_view kLanguageKey = "Software\\Korvane\\Vexilo\\Lang";
constexpr std::string_view kLastDirKey = "Software\\Korvane\\Vexilo\\Reper";
constexpr std::string_view kRecentKey = "Software\\Korvane\\Vexilo\\MRU1";
constexpr std::string_view kIcoSizesKey = "Software\\Korvane\\Vexilo\\IcoSizes";
constexpr std::string_view kMacosShapeKey = "Software\\Korvane\\Vexilo\\MacosShape";
constexpr std::string_view kSmallestFilesKey = "Software\\Korvane\\Vexilo\\SmallestFiles";

// The language value was always read into an 8-byte buffer: only 7 characters count.
constexpr std::size_t kLanguageChars = 7;
// The recent-file list tolerates one stray value beyond the five it writes.
constexpr std::size_t kRecentValuesRead = 6;

constexpr int kPrimaryLanguageMask = 0x3FF;
// A language id whose low ten bits equal this counts as French; 0x080C masks to 0x00C.
constexpr int kFrenchPrimaryLanguage = 0x0C;

// The default value is the first one with an empty name; when none has one, the result is empty.
std::optional<std::string> defaultValue(const std::vector<SettingValue>& values) {
  for (const auto& v : values)
    if (v.name.empty()) return v.text;
  return std::nullopt;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Whether the number at the start of `text` (read the way atoi reads it) is non-zero. Only the
// zero test matters, so large numbers cannot overflow here.
bool leadingNumberNonZero(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  // Example: " -0012" skips the blank and the sign and reaches 1, so it is non-zero; "abc" and
  // "000" give false.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (text[i] != '0') return true;
  return false;
}

std::string recentLabel(int index, std::string_view path) {
  return std::to_string(index + 1) + ". " + std::string(path);
}

void setRecentItem(RecentMenu& menu, int index, std::string_view path) {
  // The label is the one-based number, a dot, a space and the path; an empty path gives a disabled
  // item such as "1. ".
  menu.labels[index] = recentLabel(index, path);
  menu.enabled[index] = !path.empty();
}

}  // namespace

Language defaultLanguage(std::uint16_t userLanguageId, std::uint16_t systemLanguageId) {
  const bool userFrench = (userLanguageId & kPrimaryLanguageMask) == kFrenchPrimaryLanguage;
  const bool systemFrench = (systemLanguageId & kPrimaryLanguageMask) == kFrenchPrimaryLanguage;
  // French only when both the user and the system language are French.
  return userFrench && systemFrench ? Language::French : Language::English;
}

void Settings::chooseRoot() {
  // When the probe key opens under the machine root, it is deleted and that root is used;
  // otherwise settings go under the user root.
  if (store_.openKey(SettingsRoot::Machine, kProbeKey)) {
    store_.deleteKey(SettingsRoot::Machine, kProbeKey);
    root_ = SettingsRoot::Machine;
  } else {
    root_ = SettingsRoot::User;
  }
}

Language Settings::readLanguage(Language current) {
  // A missing key gives English whatever `current` is; only an empty value keeps `current`.
  if (!store_.openKey(root_, kLanguageKey)) return Language::English;
  std::string text = defaultValue(store_.values(root_, kLanguageKey)).value_or(std::string());
  // Read as a C string: a stored NUL ends it.
  text = text.substr(0, std::min(text.find('\0'), kLanguageChars));
  if (text.empty()) return current;
  return leadingNumberNonZero(text) ? Language::French : Language::English;
}

void Settings::writeLanguage(Language language) {
  if (!store_.openKey(root_, kLanguageKey)) return;
  store_.writeValue(root_, kLanguageKey, "", language == Language::French ? "1" : "0");
}

std::string Settings::readLastDir(std::string buffer) {
  if (!store_.openKey(root_, kLastDirKey)) return buffer;
  std::string text = defaultValue(store_.values(root_, kLastDirKey)).value_or(std::string());
  // With no stored folder, the current directory with a trailing separator is used instead; if
  // that fails too, `buffer` comes back unchanged.
  if (!text.empty()) return text;

  std::error_code ec;
  const auto current = std::filesystem::current_path(ec);
  if (ec) return buffer;
  std::string dir = current.string();
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (dir.empty() || (dir.back() != kSeparator && dir.back() != '/')) dir += kSeparator;
  return dir;
}

void Settings::writeLastDir(std::string_view chosenPath) {
#ifdef _WIN32
  const auto cut = chosenPath.find_last_of("/\\");
#else
  const auto cut = chosenPath.find_last_of('/');
#endif
  // Keeps the folder with its final separator, so "/a/b/x.ico" stores "/a/b/"; a bare name stores
  // nothing.
  if (cut == std::string_view::npos) return;
  if (!store_.openKey(root_, kLastDirKey)) return;
  store_.writeValue(root_, kLastDirKey, "", chosenPath.substr(0, cut + 1));
}

bool Settings::readWindowsIcoSizes() {
  if (!store_.openKey(root_, kIcoSizesKey)) return false;
  // Only the exact text "1" reads as true; any other value, or none, is false.
  return defaultValue(store_.values(root_, kIcoSizesKey)).value_or(std::string()) == "1";
}

void Settings::writeWindowsIcoSizes(bool windowsSizes) {
  if (!store_.openKey(root_, kIcoSizesKey)) return;
  store_.writeValue(root_, kIcoSizesKey, "", windowsSizes ? "1" : "0");
}

bool Settings::readMacosShape() {
  if (!store_.openKey(root_, kMacosShapeKey)) return false;
  return defaultValue(store_.values(root_, kMacosShapeKey)).value_or(std::string()) == "1";
}

void Settings::writeMacosShape(bool shape) {
  if (!store_.openKey(root_, kMacosShapeKey)) return;
  store_.writeValue(root_, kMacosShapeKey, "", shape ? "1" : "0");
}

bool Settings::readSmallestFiles() {
  if (!store_.openKey(root_, kSmallestFilesKey)) return false;
  return defaultValue(store_.values(root_, kSmallestFilesKey)).value_or(std::string()) == "1";
}

void Settings::writeSmallestFiles(bool smallest) {
  if (!store_.openKey(root_, kSmallestFilesKey)) return;
  store_.writeValue(root_, kSmallestFilesKey, "", smallest ? "1" : "0");
}

RecentMenu Settings::loadRecentFiles() {
  RecentMenu menu;
  // Every item starts blank and disabled, so a missing key still yields a full menu.
  for (int i = 0; i < RecentMenu::kItems; ++i) setRecentItem(menu, i, "");
  if (!store_.openKey(root_, kRecentKey)) return menu;

  int count = 0;
  for (const auto& value : store_.values(root_, kRecentKey)) {
    if (count == RecentMenu::kItems) break;
    // Empty values are skipped, so stored gaps close up in the menu.
    if (value.text.empty()) continue;
    setRecentItem(menu, count++, value.text);
  }
  menu.reopenEnabled = count > 0;
  return menu;
}

void Settings::addRecentFile(std::string_view path, RecentMenu& menu) {
  if (!store_.openKey(root_, kRecentKey)) return;

  std::vector<SettingValue> list = store_.values(root_, kRecentKey);
  std::size_t wanted = list.size();
  // Values past kRecentValuesRead are ignored, and the list is padded to kItems positions so every
  // menu item has a value to write.
  if (wanted == 0 || wanted > kRecentValuesRead) wanted = kRecentValuesRead;
  if (list.size() > wanted) list.resize(wanted);
  if (list.size() < RecentMenu::kItems) list.resize(RecentMenu::kItems);
  // Values under other names keep them; positions without a name get their ordinal.
  for (int i = 0; i < RecentMenu::kItems; ++i)
    if (list[i].name.empty()) list[i].name = std::to_string(i + 1);

  menu.reopenEnabled = true;

  // Drop every older copy of the path; the names stay with their positions. A position is
  // tested at most as often as there are texts left below it, so an empty path cannot loop.
  for (int i = 0; i < RecentMenu::kItems; ++i) {
    for (int tries = i; tries < RecentMenu::kItems && list[i].text == path; ++tries) {
      for (int j = i; j + 1 < RecentMenu::kItems; ++j) list[j].text = std::move(list[j + 1].text);
      list[RecentMenu::kItems - 1].text.clear();
    }
  }

  // The path goes first and each remaining text moves down one position, so the last text falls
  // off; with five items, A,B,C,D,E plus C becomes C,A,B,D,E, and plus F becomes F,A,B,C,D.
  store_.writeValue(root_, kRecentKey, list[0].name, path);
  setRecentItem(menu, 0, path);
  for (int i = 1; i < RecentMenu::kItems; ++i) {
    store_.writeValue(root_, kRecentKey, list[i].name, list[i - 1].text);
    setRecentItem(menu, i, list[i - 1].text);
  }
}

void Settings::removeRecentFile(std::string_view path, RecentMenu& menu) {
  if (!store_.openKey(root_, kRecentKey)) return;
  const std::vector<SettingValue> list = store_.values(root_, kRecentKey);
  std::vector<std::string> kept;
  for (const SettingValue& v : list)
    if (!v.text.empty() && v.text != path) kept.push_back(v.text);
  // Rewrites every stored value in order, with the remaining texts packed to the front and the
  // rest emptied: A,path,B becomes A,B,empty.
  for (std::size_t i = 0; i < list.size(); ++i)
    store_.writeValue(root_, kRecentKey, list[i].name, i < kept.size() ? kept[i] : std::string());
  // Reloading rebuilds the menu from what was just written.
  menu = loadRecentFiles();
}

std::optional<std::string> Settings::pathFromRecentLabel(std::string_view caption) {
  const auto space = caption.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // Returns everything after the first space, so "2. /home/x y.ico" gives "/home/x y.ico", and a
  // blank item such as "1. " gives an empty string.
  return std::string(caption.substr(space + 1));
}

}  // namespace vexilo::core
