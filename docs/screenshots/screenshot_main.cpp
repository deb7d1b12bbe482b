// Takes the user guide's pictures of the real window: the board with an icon family on it, the
// 32*32 pasteboard (the family's largest set of pictures), the palettes and the large sizes of
// a modern icon; the viewer at 400 % over the checkerboard; the icon group question of an
// executable with two groups. Run by scripts/screenshots under a virtual X server:
//   vexilo-screenshots OUTPUT_FOLDER ICNS_FILE MODERN_ICNS_FILE EXE_FILE
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>

#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/picture_viewer.h"
#include "ui/qsettings_store.h"
#include "ui/resources.h"

namespace {

bool save(QWidget& widget, const char* folder, const char* name) {
  QTest::qWait(200);  // let every pending paint land
  const std::filesystem::path file = std::filesystem::path(folder) / name;
  if (widget.grab().save(QString::fromStdString(file.string()), "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", file.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 5) return std::fprintf(stderr, "usage: %s OUTPUT_FOLDER ICNS_FILE MODERN_ICNS_FILE EXE_FILE\n", argv[0]), 2;
  vexilo::ui::initResources();
  vexilo::ui::QSettingsStore settings;
  vexilo::ui::QtHelpViewer help;
  vexilo::ui::MainWindow window(settings, help, {0x09, 0x09});
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  window.openIconFile(argv[2]);
  window.openIconFile(argv[3]);  // its classic sizes come after the family's: the family's stay
  window.pagePasteboard()->setCurrentIndex(1);
  window.pageLarge()->setCurrentIndex(2);
  for (const auto& [tab, name] :
       {std::pair{0, "board.png"}, {1, "pasteboard.png"}, {2, "palettes.png"}, {3, "large.png"}}) {
    window.pageMain()->setCurrentIndex(tab);
    if (!save(window, argv[1], name)) return 1;
  }
  window.pageMain()->setCurrentIndex(0);
  window.viewSlot(vexilo::core::SlotId::ic32);
  window.viewer()->resize(420, 400);
  window.viewer()->setZoom(4);
  if (!save(*window.viewer(), argv[1], "viewer.png")) return 1;
  window.viewer()->close();
  bool saved = false;
  QTimer::singleShot(500, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      saved = save(*dialog, argv[1], "groups.png");
      dialog->close();
    }
  });
  window.openIconFile(argv[4]);
  if (!saved) return 1;
  // Tools > Check File on the last file opened: an icon made by ImageMagick, which lacks sizes.
  window.openIconFile((std::filesystem::path(argv[2]).parent_path() / "peer_magick_32bit.ico").string());
  saved = false;
  QTimer::singleShot(500, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      saved = save(*box, argv[1], "check.png");
      box->close();
    }
  });
  window.runCommand(vexilo::core::Command::CheckFile);
  return saved ? 0 : 1;
}
