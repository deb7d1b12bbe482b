// A save command of the menus run as the window runs it: its row of the format table, its
// encoder, the dialog answered by the test's prompter.
#pragma once

#include "formats/save_format.h"

namespace vexilo::test {

// With a path, no dialog: the file the command line would name.
inline core::Outcome runSave(core::CommandContext& ctx, core::Command command, const std::string& path = {}) {
  for (const formats::FileFormat& format : formats::fileFormats())
    for (const formats::Encoder* encoder : {&format.family, &format.slot})
      if (encoder->command == command) {
        formats::EncodeRequest request = formats::requestOf(ctx);
        request.path = path;
        return formats::saveWithFormat(ctx, format, *encoder, request, path.empty());
      }
  return core::Outcome::Refused;
}

}  // namespace vexilo::test
