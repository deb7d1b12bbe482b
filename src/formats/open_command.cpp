#include "formats/open_command.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

#include "core/element_types.h"
#include "core/file_io.h"
#include "flows/open_failure.h"
#include "codecs/png_codec.h"
#include "core/messages.h"
#include "core/string_table.h"
#include "mac/binhex.h"
#include "mac/envelopes.h"
#include "mac/icns.h"
#include "mac/icon_elements.h"
#include "mac/resource_fork.h"
#include "formats/file_formats.h"
#include "formats/icon_bundle.h"
#include "formats/iconset.h"
#include "formats/svg_reader.h"
#include "formats/xcursor.h"
#include "formats/pictures.h"
#include "win/ico_reader.h"
#include "win/pe_resources.h"

namespace vexilo::formats {

namespace {

const core::ElementType* rawElementOfKind(int kind) {
  for (const core::ElementType& t : core::elementTypes())
    if (!t.extension.empty() && t.extensionKind == kind) return &t;
  return nullptr;
}

// The first 128 bytes, zero past the end.
std::array<std::uint8_t, 128> headOf(core::Bytes bytes) {
  std::array<std::uint8_t, 128> head{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), head.size()), head.begin());
  return head;
}

const FileFormat* formatByHead(core::Bytes bytes, std::uint64_t length) {
  const auto head = headOf(bytes);
  for (const FileFormat& f : fileFormats())
    if (f.byHead && f.byHead(head, length)) return &f;
  return nullptr;
}

}  // namespace

int extensionKind(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return kUnknown;
  std::string_view text = path.substr(dot);
  if (text.size() > 7) return kUnknown;  // the dot and at most six characters
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto startsWith = [&lower](std::string_view extension) {
    return !extension.empty() && lower.compare(0, extension.size(), extension) == 0;
  };
  // The file kinds' extensions first, so that ".icons" is an icon file and ".icns" no raw element.
  for (const FileFormat& f : fileFormats())
    for (std::string_view extension : f.extensions)
      if (startsWith(extension)) return f.kind;
  for (const core::ElementType& t : core::elementTypes())
    if (startsWith(t.extension)) return t.extensionKind;
  return kUnknown;
}

int sniffKind(core::Bytes head, std::uint64_t length) {
  const FileFormat* f = formatByHead(head, length);
  return f ? f->kind : kUnknown;
}

int sniffFileKind(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return kUnknown;  // a pipe would wait for a writer
  std::ifstream in(path, std::ios::binary);
  if (!in) return kUnknown;
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  in.seekg(0, std::ios::beg);
  std::array<std::uint8_t, 128> head{};
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  if (length < 0) return kUnknown;
  return sniffKind(head, static_cast<std::uint64_t>(length));
}

namespace {

core::DecodedFamily decodeKind(core::Bytes bytes, std::string_view path) {
  const FileFormat* format = formatByHead(bytes, bytes.size());
  for (const FileFormat& f : fileFormats())
    if (!format && !f.lastResort && f.byText && f.byText(bytes)) format = &f;
  if (!format) {
    const int kind = extensionKind(path);
    if (const core::ElementType* type = rawElementOfKind(kind)) return mac::decodeRawElement(*type, bytes);
    // Only the name says what the file is. Bytes that do not begin as the kind would are no
    // damaged file of it, but of no kind read here (unless they form a bare resource fork).
    format = formatOfKind(kind);
    if (format && format->byName && !format->byName(bytes, path)) format = nullptr;
  }
  // Last of all, so that nothing that opens as another kind changes.
  for (const FileFormat& f : fileFormats())
    if (!format && f.lastResort && f.byText(bytes)) format = &f;
  if (format) return format->decode(bytes, path);
  core::DecodedFamily family;
  family.say(core::msg::kUnsupportedFile, std::string(path));
  return family;
}

}  // namespace

core::DecodedFamily decodeIconFile(core::Bytes bytes, std::string_view path) {
  core::DecodedFamily family = decodeKind(bytes, path);
  core::reportReading(family, path);
  return family;
}

core::DecodedFamily readIconFile(const std::string& path) {
  if (isIconsetFolder(path)) return readIconsetFolder(path);
  if (isIconBundle(path)) {
    core::DecodedFamily family = readIconBundle(path);
    core::reportReading(family, path);
    return family;
  }
  const auto bytes = core::readFileBytes(path);
  if (bytes) return decodeIconFile(*bytes, path);
  // Nothing to look at: the extension names the reader that would have read the file, and so
  // the message. Only icons and Macintosh files say that they could not be opened.
  const int kind = extensionKind(path);
  const FileFormat* format = formatOfKind(kind);
  core::DecodedFamily family;
  if (const int reason = core::openFailureMessage(path))
    family.say(reason, path);
  else
    family.say(format ? format->unopenedMessage : rawElementOfKind(kind) ? core::msg::kFileNotOpened : core::msg::kUnsupportedFile, path);
  return family;
}

void openIconFile(core::CommandContext& ctx, const std::string& path) {
  core::applyFamily(ctx, readIconFile(path));
}

std::optional<std::string> askFileToImport(core::CommandContext& ctx) {
  core::FileDialogRequest dialog = core::dialogFromStrings(ctx.language, 6420, 0, 6425, 6421);
  dialog.filter = importFilter(ctx.language);
  if (ctx.settings) dialog.initialDirectory = ctx.settings->readLastDir(std::string());
  std::optional<std::string> path = ctx.prompter.askOpenPath(dialog);
  if (!path || path->empty()) return std::nullopt;
  if (ctx.settings) ctx.settings->writeLastDir(*path);
  return path;
}

}  // namespace vexilo::formats
