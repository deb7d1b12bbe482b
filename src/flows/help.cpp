#include "flows/help.h"

#include <cstdio>

#include "core/messages.h"
#include "core/string_table.h"

namespace vexilo::core {

int helpContext(int context, Language language) {
  return language == Language::French ? context + 10000 : context;
}

std::string supportPageUrl(Language language) {
  return std::string(kSupportHost) + (language == Language::English ? "/supporten.php3" : "/supportfr.php3");
}

std::string supportMailUrl() { return "mailto:" + std::string(kSupportMail); }

void showHelpTopics(HelpViewer& help, const std::string& helpPath, Language language) {
  if (!helpPath.empty()) help.showContext(helpPath, helpContext(kHelpTopicsContext, language));
}

void showHelpSearch(HelpViewer& help, const std::string& helpPath) {
  if (!helpPath.empty()) help.showSearch(helpPath, std::string(kHelpSearchQuery));
}

void showHelpIndex(HelpViewer& help, const std::string& helpPath) {
  if (!helpPath.empty()) help.showIndex(helpPath);
}

ProgramVersion programVersion() {
  return {VEXILO_VERSION_MAJOR, VEXILO_VERSION_MINOR, VEXILO_VERSION_PATCH, VEXILO_VERSION_BUILD};
}

std::string versionText(Language language) {
  const ProgramVersion v = programVersion();
  char number[64];
  std::snprintf(number, sizeof number, "%d.%d.%d.%d", v.major, v.minor, v.patch, v.build);
  return loadLocalString(msg::kVersionLabel, language) + number;
}

}  // namespace vexilo::core
