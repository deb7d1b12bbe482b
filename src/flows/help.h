// The Help menu's requests to the help viewer, the maker's addresses and the program's version.
#pragma once

#include <string>
#include <string_view>

#include "flows/interaction.h"

namespace vexilo::core {

// The maker's addresses: support pages, support mailbox and web site.
inline constexpr std::string_view kSupportHost = "https://support.korvane.example";
inline constexpr std::string_view kSupportMail = "support@korvane.example";
inline constexpr std::string_view kWebSite = "https://www.korvane.example";

// Help contexts of the English manual.
inline constexpr int kHelpTopicsContext = 998;
inline constexpr int kAboutHelpContext = 1006;
// What Help Search looks up.
inline constexpr std::string_view kHelpSearchQuery = "Quillon";

// The support page of the language: supporten.php3, or supportfr.php3.
// The context of topic `context` in the manual of `language`: the French manual numbers its
// topics 10000 higher.
int helpContext(int context, Language language);
std::string supportPageUrl(Language language);
std::string supportMailUrl();

// Help Topics, Help Search and Help Index. Without a help file (empty path) nothing happens.
void showHelpTopics(HelpViewer& help, const std::string& helpPath, Language language);
void showHelpSearch(HelpViewer& help, const std::string& helpPath);
void showHelpIndex(HelpViewer& help, const std::string& helpPath);

struct ProgramVersion {
  int major;
  int minor;
  int patch;
  int build;
};
ProgramVersion programVersion();
// Text kVersionLabel followed by the version as "1.0.0.0".
std::string versionText(Language language);

}  // namespace vexilo::core
