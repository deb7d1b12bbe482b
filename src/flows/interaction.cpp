#include "flows/interaction.h"

#include "core/string_table.h"

namespace vexilo::core {

MessageKind messageKind(int id) {
  switch (id) {
    case 1041:  // a file could not be opened or created
    case 6410:  // a file holds no resources
    case 6422:  // a file is in no format the program reads
    case 7101:  // a file holds no picture the program reads
    case 7107:  // a file is missing
    case 7108:  // a folder was named as a file
    case 7109:  // a file may not be read
    case 7502:  // a file is no regular file (a pipe, a device)
    case 7503:  // a picture is larger than the program reads
      return MessageKind::Error;
    case 6100:  // the custom icon is not made: there is no 32x32 picture
    case 7102:  // an output is not made: it would hold no picture
    case 7500:  // an icon file is not made: the family has only larger sizes
    case 7501:
    case 7111:  // nothing was printed
    case 6406:  // an element was skipped; the rest of the file was read
    case 7100:  // a file is damaged; the pictures read before or after the damage stay
      return MessageKind::Warning;
    default:
      return MessageKind::Information;
  }
}

void showMessage(Prompter& prompter, int langOffset, int id, std::string_view argument, std::string_view second) {
  prompter.showInfo(second.empty() ? messageText(id, langOffset, argument) : messageText(id, langOffset, argument, second),
                    messageKind(id));
}

void showFileError(Prompter& prompter, int langOffset, const std::string& path) {
  showMessage(prompter, langOffset, 1041, path);
}

bool askOverwrite(Prompter& prompter, int langOffset, const std::string& path) {
  return prompter.askYesNo(formatMessage(loadLocalString(1051, langOffset), path));
}

FileDialogRequest dialogFromStrings(int langOffset, int titleId, int filterId, int extensionId,
                                 int initialNameId) {
  auto text = [langOffset](int id) { return id ? loadLocalString(id, langOffset) : std::string(); };
  FileDialogRequest request;
  request.title = text(titleId);
  request.filter = text(filterId);
  request.defaultExtension = text(extensionId);
  request.initialName = text(initialNameId);
  return request;
}

}  // namespace vexilo::core
