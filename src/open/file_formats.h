// The kinds of file the program reads, described once, in the order they are recognised: by
// their first bytes, then by their text, then by their extension. The open dispatch reads this
// table; the desktop entry's MIME list and the manual's page of file kinds are checked against it.
// Raw icon elements (.icl8, .it32, ...) are rows of the element table instead.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/bytes.h"
#include "flows/decoded_family.h"

namespace vexilo::open {

using FileHead = std::span<const std::uint8_t, 128>;

struct FileFormat {
  int kind;               // the open::Kind it is known by
  std::string_view name;  // in English, for tests and tools
  std::array<std::string_view, 2> extensions;  // lower case with the dot; empty ones unused
  std::array<std::string_view, 2> mimeTypes;   // those the desktop entry offers to open
  std::string_view manualAnchor;               // its row of the manual's page of file kinds
  // Known by its first 128 bytes (zero past the end) and its length; or by its whole text.
  bool (*byHead)(FileHead head, std::uint64_t length);
  bool (*byText)(core::Bytes bytes);
  // Whether a file named for this kind, whose content said nothing, is one (nullptr: it is):
  // never for kinds that would have been known by their content, for .ico files only with a
  // header of the kind, for drawings only with exactly their extension.
  bool (*byName)(core::Bytes bytes, std::string_view path);
  // Tried last, by its text, when neither content nor name made the file another kind.
  bool lastResort;
  core::DecodedFamily (*decode)(core::Bytes bytes, std::string_view path);
  int unopenedMessage;  // when the file cannot be opened: 6422 (pictures) or 1041 (icon files)
};

std::span<const FileFormat> fileFormats();
const FileFormat* formatOfKind(int kind);

}  // namespace vexilo::open
