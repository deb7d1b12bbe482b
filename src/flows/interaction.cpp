#include "flows/interaction.h"

#include "core/messages.h"
#include "core/string_table.h"

namespace vexilo::core {

MessageKind messageKind(int id) {
  switch (id) {
    case msg::kFileNotOpened:  // a file could not be opened or created
    case msg::kNoResources:  // a file holds no resources
    case msg::kUnsupportedFile:  // a file is in no format the program reads
    case msg::kNoPictureRead:  // a file holds no picture the program reads
    case msg::kFileMissing:  // a file is missing
    case msg::kFileIsFolder:  // a folder was named as a file
    case msg::kFileNotPermitted:  // a file may not be read
    case msg::kNotRegularFile:  // a file is no regular file (a pipe, a device)
    case msg::kPictureTooLarge:  // a picture is larger than the program reads
    case msg::kSvgNotSvg:  // a drawing is refused, for the reason each names
    case msg::kSvgMalformed:
    case msg::kSvgTooLarge:
    case msg::kSvgTooDeep:
    case msg::kSvgTooManyElements:
    case msg::kSvgBadSize:
    case msg::kSvgTooSlow:
      return MessageKind::Error;
    case msg::kNoCustomIconPicture:  // the custom icon is not made: there is no 32x32 picture
    case msg::kNothingToSave:  // an output is not made: it would hold no picture
    case msg::kOnlyLargerSizes:  // an icon file is not made: the family has only larger sizes
    case msg::kOnlyLargerSizesCommandLine:
    case msg::kNoPrinter:  // nothing was printed
    case msg::kUnknownResource:  // an element was skipped; the rest of the file was read
    case msg::kDamagedFile:  // a file is damaged; the pictures read before or after the damage stay
    case msg::kSvgReferencesLeftOut:  // a drawing is read without what it refers to outside itself
    case msg::kSvgSizesLeftOut:  // a drawing is read without its sizes that ran out of time
      return MessageKind::Warning;
    default:
      return MessageKind::Information;
  }
}

void showMessage(Prompter& prompter, Language language, int id, std::string_view argument, std::string_view second) {
  prompter.showInfo(second.empty() ? messageText(id, language, argument) : messageText(id, language, argument, second),
                    messageKind(id));
}

void showFileError(Prompter& prompter, Language language, const std::string& path) {
  showMessage(prompter, language, msg::kFileNotOpened, path);
}

bool askOverwrite(Prompter& prompter, Language language, const std::string& path) {
  return prompter.askYesNo(formatMessage(loadLocalString(msg::kOverwriteQuestion, language), path));
}

FileDialogRequest dialogFromStrings(Language language, int titleId, int filterId, int extensionId,
                                 int initialNameId) {
  auto text = [language](int id) { return id ? loadLocalString(id, language) : std::string(); };
  FileDialogRequest request;
  request.title = text(titleId);
  request.filter = text(filterId);
  request.defaultExtension = text(extensionId);
  request.initialName = text(initialNameId);
  return request;
}

}  // namespace vexilo::core
