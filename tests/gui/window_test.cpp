// The real main window on the offscreen platform, driven through its menus: a session that
// imports files of both systems, edits the board through the pop-up, the Edit menu and the
// system clipboard, saves with every command and reads each output again; the menus' states;
// selection, hints, language and the settings kept for the next run; Help, About and Print.
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QFileDialog>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <fstream>
#include <set>

#include "codecs/png_codec.h"
#include "core/string_table.h"
#include "support/fake_prompter.h"
#include "support/memory_settings_store.h"
#include "support/modal.h"
#include "support/oracle.h"
#include "support/pictures.h"
#include "support/shared_data.h"
#include "support/temp_dir.h"
#include "formats/sized_family.h"
#include "mac/icns.h"
#include "support/two_group_exe.h"
#include "ui/about_box.h"
#include "ui/help_commands.h"
#include "ui/main_window.h"
#include "ui/picture_viewer.h"
#include "ui/printing.h"
#include "ui/qsettings_store.h"
#include "ui/qt_clipboard.h"
#include "ui/qt_prompter.h"
#include "ui/slot_view.h"
#include "win/ico_writer.h"

using namespace vexilo;
using core::Command;
using core::PixelFormat;
using core::SlotId;
using test::WhenModal;

namespace {

// The mean colour difference of two slots' pictures (alpha left out: file formats keep it
// apart); 1000 for an empty slot or other sizes.
double meanDiff(const core::Slot& a, const core::Slot& b) {
  if (!a.picture || !b.picture || a.picture->width() != b.picture->width() || a.picture->height() != b.picture->height())
    return 1000;
  double sum = 0;
  for (int i = 0, w = a.picture->width(), n = w * a.picture->height(); i < n; ++i) {
    const core::Bgra p = a.picture->pixel(i % w, i / w), q = b.picture->pixel(i % w, i / w);
    sum += (std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue)) / (3.0 * n);
  }
  return sum;
}

// The program's message boxes and file dialogs are driven through QtPrompter as the commands use
// them: keys, buttons and the close box, texts in both languages, help.
void press(QWidget& box, Qt::Key key) { QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, key); }
void click(QWidget& box, const char* name) { QTest::mouseClick(box.findChild<QAbstractButton*>(name), Qt::LeftButton); }
void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m); }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QGuiApplication::clipboard()->clear();
    window = open();
  }
  // A new window, shown after `prepare` has run on it.
  std::unique_ptr<ui::MainWindow> open(core::SettingsStore* settings = nullptr,
                                       const std::function<void(ui::MainWindow&)>& prepare = {}) {
    auto w = std::make_unique<ui::MainWindow>(settings ? *settings : store, help,
                                              ui::SystemLanguages{0x09, 0x09}, &prompter);
    if (prepare) prepare(*w);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  // A menu opened (none: an item of the pop-up itself), then its item chosen, which must be
  // enabled. With `slot`, the pop-up as a right click opens it first.
  void choose(ui::MainWindow& w, std::optional<Command> menu, Command item, std::optional<SlotId> slot = {}) {
    if (slot) {
      w.selectSlot(*slot);
      w.preparePopup(*slot);
    }
    if (menu) emit w.action(*menu)->menu()->aboutToShow();
    ASSERT_TRUE(w.action(item)->isEnabled()) << item;
    w.action(item)->trigger();
  }
  // Import adds to the board: it asks nothing, whatever changes the board holds.
  void import(ui::MainWindow& w, const std::filesystem::path& path) {
    const std::size_t asked = prompter.questions.size();
    prompter.paths.push_back(path.string());
    choose(w, Command::FileMenu, Command::Import);
    EXPECT_EQ(prompter.questions.size(), asked);
    // The whole path as the panel's tip, its text shortened in the middle to fit the panel.
    const QLabel* panel = w.statusPanel();
    EXPECT_EQ(panel->toolTip().toStdString(), path.string());
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->width());
    EXPECT_TRUE(panel->text().endsWith(QString::fromStdString(path.filename().string()).right(6)));
  }
  // The menu opened (none: the states already applied), then its items' states as expected.
  void expectShown(std::optional<Command> menu, const core::ItemStates& states) {
    if (menu) emit window->action(*menu)->menu()->aboutToShow();
    for (const auto& [item, enabled] : states) EXPECT_EQ(window->action(item)->isEnabled(), enabled) << item;
  }

  test::MemorySettingsStore store;
  test::RecordingHelp help;
  test::FakePrompter prompter;
  test::TempDir dir;
  std::unique_ptr<ui::MainWindow> window;
  core::Language lang = core::Language::English;
  std::string helpPath = "/usr/share/vexilo/vexiloe.qhc";
  ui::QtPrompter qt{nullptr, [this] { return lang; }, [this] { return helpPath; }, help};
};

}  // namespace

TEST_F(WindowTest, ImportEditSaveEverywhereAndReopen) {
  ui::MainWindow& w = *window;
  import(w, test::dataFile("peer_png2icns.icns"));
  import(w, test::dataFile("classic.bin"));
  ASSERT_EQ(w.board().slot(SlotId::icNB).depth, 1) << "the ICN# of the resource fork";
  import(w, test::dataFile("peer_magick_32bit.ico"));
  ASSERT_EQ(w.pageMain()->currentIndex(), 1) << "only the pasteboards took the icon's pictures";
  w.pageMain()->setCurrentIndex(0);

  // The masks, a quarter turn, a colour depth; Copy of the pasteboard in view, Cut from the
  // Edit menu and Paste from the pop-up through the system clipboard.
  choose(w, Command::EditMenu, Command::CreateAllMasks);
  for (SlotId id : {SlotId::im16, SlotId::im32, SlotId::im48}) EXPECT_TRUE(w.board().slot(id).picture);
  const core::Bitmap before48 = *w.board().slot(SlotId::ic48).picture;
  choose(w, Command::RotationMenu, Command::RotateRight, SlotId::ic48);  // a quarter turn right: (x, y) goes to (47 - y, x)
  EXPECT_EQ(w.board().slot(SlotId::ic48).picture->pixel(47 - 9, 2), before48.pixel(2, 9));
  choose(w, Command::ColourDepthMenu, Command::ConvertTo8Bits, SlotId::ic32);
  EXPECT_EQ(w.board().slot(SlotId::ic32).picture->format(), PixelFormat::Bits8);
  emit w.action(Command::ColourDepthMenu)->menu()->aboutToShow();
  EXPECT_TRUE(w.action(Command::ConvertTo8Bits)->isChecked());
  w.pageMain()->setCurrentIndex(1);
  w.pagePasteboard()->setCurrentIndex(2);
  choose(w, Command::EditMenu, Command::Copy);
  EXPECT_EQ(ui::QtClipboard().bitmap(), w.board().slot(SlotId::PB48).picture);
  w.pageMain()->setCurrentIndex(0);
  const core::Slot blackWhite = w.board().slot(SlotId::icNB);
  w.selectSlot(SlotId::icNB);
  choose(w, Command::EditMenu, Command::Cut);
  ASSERT_FALSE(w.board().slot(SlotId::icNB).filled());
  choose(w, {}, Command::PopupPaste, SlotId::icNB);
  EXPECT_EQ(w.board().slot(SlotId::icNB).picture, blackWhite.picture) << "1 bit kept";
  const core::IconSet edited = w.board();
  const std::size_t steps = w.history().undoSteps();
  import(w, test::dataFile("is32.icns"));
  EXPECT_EQ(w.history().undoSteps(), steps + 1);
  choose(w, Command::EditMenu, Command::Undo);
  for (std::size_t i = 0; i < core::kSlotCount; ++i) EXPECT_TRUE(w.board().slot(SlotId(i)) == edited.slot(SlotId(i))) << i;

  // Every save command: File > Save for the family, the pop-up's Save Image As on the 32x32
  // image (a resource file always takes ".bin" for the dialog's ".icns"); each output read by a new window.
  const std::vector<std::pair<Command, std::string>> saves = {
      {Command::SaveDataFork, "family.icns"},   {Command::SaveResourceFork, "resource.bin"},
      {Command::SaveBothForks, "both.bin"},     {Command::SaveFamilyAsIco, "family.ico"},
      {Command::SaveCursor, "family.cur"},      {Command::SaveXcursor, "family-cursor"},
      {Command::SaveSlotAsIcns, "slot32.icns"}, {Command::SaveSlotAsResource, "slot32.icns"},
      {Command::SaveCustomIcon, "a&b.bin"},     {Command::SaveSlotAsIco, "slot32.ico"},
      {Command::SaveSlotAsBmp, "slot32.bmp"},   {Command::SaveSlotAsJpeg, "slot32.jpg"}};
  for (std::size_t i = 0; i < saves.size(); ++i) {
    auto [item, name] = saves[i];
    prompter.paths.push_back((dir / name).string());
    choose(w, i < 6 ? Command::FileMenu : Command::SaveImageMenu, item,
           i < 6 ? std::nullopt : std::optional(SlotId::ic32));
    if (item == Command::SaveSlotAsResource) name = "slot32.bin";  // never "slot32.icns.bin"
    EXPECT_EQ(w.iconBar()->toolTip(), QString("Saved %1 (%2 bytes)").arg(QString::fromStdString(name),
              QLocale(QLocale::English).toString(qulonglong(std::filesystem::file_size(dir / name)))));
    // Read by a new window: the family's 32 and 48 (turned) pixels, the custom icon's pair, or
    // the one selected image alone.
    auto reader = open();
    import(*reader, dir / name);
    const bool pair = i < 6 || item == Command::SaveCustomIcon;
    const double tolerance = name == "slot32.jpg" ? 12 : name == "family-cursor";  // X11's premultiplied
    EXPECT_LE(meanDiff(reader->board().slot(SlotId::ic32), edited.slot(SlotId::ic32)), tolerance) << name;
    EXPECT_LE(meanDiff(reader->board().slot(SlotId::ic48), edited.slot(SlotId::ic48)), pair ? tolerance : 1000) << name;
    EXPECT_EQ(reader->board().slot(SlotId::ic48).filled(), pair) << name;
  }
  EXPECT_TRUE(prompter.infos.empty());
  // The cursor theme: the X11 cursor in the folder's cursors/, an index.theme beside it.
  prompter.paths.push_back((dir / "Theme" / "left_ptr").string());
  std::filesystem::create_directory(dir / "Theme");
  choose(w, Command::FileMenu, Command::SaveXcursorTheme);
  EXPECT_EQ(test::readFile(dir / "Theme" / "cursors" / "left_ptr"), test::readFile(dir / "family-cursor"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Theme" / "index.theme"));

  // File > Reopen: the last five read, the latest first, "&" doubled in the captions.
  auto again = open();
  EXPECT_EQ(again->action(Command::Reopen1)->text().toStdString(), "&1. " + (dir / "slot32.jpg").string());
  EXPECT_EQ(again->action(Command::Reopen4)->text().toStdString(), "&4. " + (dir / "a&&b.bin").string());
  choose(*again, Command::ReopenMenu, Command::Reopen5);
  EXPECT_EQ(meanDiff(again->board().slot(SlotId::ic32), edited.slot(SlotId::ic32)), 0);
  EXPECT_EQ(again->action(Command::Reopen1)->text().toStdString(), "&1. " + (dir / "slot32.bin").string());
  // Wipe Out empties what the tab in view shows.
  for (int tab : {2, 1, 0}) {
    again->pageMain()->setCurrentIndex(tab);
    again->runCommand(Command::WipeOut);
    EXPECT_TRUE(again->board().slot(SlotId::ic32).filled() == (tab != 0) &&
                again->board().slot(SlotId::PB32).filled() == (tab == 2)) << tab;
  }
  EXPECT_TRUE(again->close() && prompter.questions.empty()) << "an empty board is nothing to save";
}

// A logo of no icon size goes whole to Create All Sizes, shown in the viewer and told in the
// status bar; with Options > macOS Shape checked the sizes made are app icons, transparent round
// the shape. An SVG drawing is imported as one step; Save > Windows Icon writes the sizes Options
// chooses. Both choices are kept for the next window. Each import brings its tab to the front;
// File > New asks, then empties every tab.
TEST_F(WindowTest, AnyPictureMakesEverySizeAsOptionsSayAndItsTabComesForward) {
  ui::MainWindow& w = *window;
  test::writeFile(dir / "logo.png", *core::encodePng(test::solid(600, 400, PixelFormat::Bits32, {0, 90, 200, 255})));
  w.pageMain()->setCurrentIndex(2);
  import(w, dir / "logo.png");
  EXPECT_EQ(w.pageMain()->currentIndex(), 0);
  EXPECT_TRUE(w.viewer() && w.viewer()->isVisible() && w.viewer()->windowTitle() == QString::fromUtf8("Source picture, 600×400"));
  EXPECT_EQ(w.iconBar()->toolTip(), QString::fromUtf8("600×400 picture: Create All Sizes makes every size of it."));
  for (const int edgeAlpha : {255, 0}) {  // at the left edge, halfway down
    if (!edgeAlpha) choose(w, Command::OptionsMenu, Command::MacosShapeAllSizes);
    choose(w, Command::EditMenu, Command::CreateAllSizes);
    const core::Bitmap& made = *w.board().slot(SlotId::ic128).picture;
    EXPECT_TRUE(made.pixel(1, 64).alpha == edgeAlpha && made.pixel(64, 64).alpha == 255) << edgeAlpha;
    for (SlotId id : core::kSquareColourSlots)
      EXPECT_EQ(w.board().slot(id).holdsPicture(), id != SlotId::ic1024) << core::slotName(id);
    EXPECT_TRUE(!edgeAlpha || w.board().slot(SlotId::ic512).picture->pixel(511, 256) == (core::Bgra{0, 90, 200, 255}));
    choose(w, Command::EditMenu, Command::Undo);
  }
  std::ofstream(dir / "d.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)";
  import(w, dir / "d.svg");
  EXPECT_TRUE(prompter.infos.empty() && w.board().slot(SlotId::ic1024).holdsPicture());
  const auto entries = [&](Command item) {
    choose(w, Command::OptionsMenu, item);
    const std::filesystem::path ico = dir / core::commandName(item);
    prompter.paths.push_back(ico.string());
    choose(w, Command::SaveMenu, Command::SaveFamilyAsIco);
    return test::readFile(ico).at(4);  // the count of the icon directory
  };
  EXPECT_EQ(entries(Command::UseWindowsIcoSizes), formats::kWindowsIcoSizes.size());
  const auto again = open(&store);
  emit again->action(Command::IcoSizesMenu)->menu()->aboutToShow();
  emit again->action(Command::OptionsMenu)->menu()->aboutToShow();
  EXPECT_TRUE(again->action(Command::UseWindowsIcoSizes)->isChecked() && !again->action(Command::UseBoardIcoSizes)->isChecked() &&
              again->action(Command::MacosShapeAllSizes)->isChecked());
  EXPECT_EQ(entries(Command::UseBoardIcoSizes), 5);
  choose(w, Command::EditMenu, Command::Undo);  // the import, all of it
  EXPECT_FALSE(w.board().slot(SlotId::ic16).filled());
  test::writeFile(dir / "big.png", *core::encodePng(test::solid(1024, 1024, PixelFormat::Bits32, {1, 2, 3, 255})));
  import(w, dir / "big.png");
  EXPECT_TRUE(w.pageMain()->currentIndex() == 3 && w.pageLarge()->currentIndex() == 2);
  prompter.saveAnswers = {core::SaveAnswer::Discard};
  choose(w, Command::FileMenu, Command::NewFamily);
  EXPECT_EQ(prompter.questions, std::vector{core::loadLocalString(7103, core::Language::English)});
  const core::IconSet fresh;
  for (std::size_t i = 0; i < core::kSlotCount; ++i)
    EXPECT_TRUE(std::ranges::count(core::kPalettes, SlotId(i)) || w.board().slot(SlotId(i)) == fresh.slot(SlotId(i))) << i;
  EXPECT_FALSE(w.board().sourcePicture() || w.history().isModified() || w.viewer()->isVisible());
}

// The viewer from the pop-up, Enter and a double click; its zoom steps by keys and Ctrl+wheel;
// the slot's caption as its title and the control's tooltip, in both languages.
TEST_F(WindowTest, ViewerZoomsByKeysAndWheelAndNamesTheSlot) {
  ui::MainWindow& w = *window;
  w.board().offerBitmap(SlotId::ic32, test::solid(32, 32, PixelFormat::Bits32, {128, 128, 128, 128}));
  choose(w, {}, Command::ViewPicture, SlotId::ic32);
  ui::PictureViewer* viewer = w.viewer();
  ASSERT_TRUE(viewer && viewer->isVisible() && QTest::qWaitForWindowActive(viewer));
  EXPECT_EQ(viewer->windowTitle(), QString::fromUtf8("32×32 colour (ic32), 32-bit"));
  EXPECT_EQ(w.slotView(SlotId::ic32)->toolTip(), viewer->windowTitle());
  // A picture converted from the colour profile it came with names it in the slot's tooltip.
  w.board().slot(SlotId::ic32).profile = "Compatible with Adobe RGB (1998)";
  w.refresh();
  EXPECT_EQ(w.slotView(SlotId::ic32)->toolTip(),
            QString::fromUtf8("32×32 colour (ic32), 32-bit, converted to sRGB from Compatible with Adobe RGB (1998)"));
  const auto zoomAfter = [&](auto step) {
    step();
    EXPECT_EQ(viewer->canvas()->width(), std::lround(32 * viewer->zoom()));
    return viewer->zoom();
  };
  const auto ctrl = [](int k) { return [=] { key(k, Qt::ControlModifier); }; };
  const auto wheel = [&](int delta, QPointF at = QPointF(5, 5)) {
    return [=] {
      QWheelEvent event(at, at, {}, {0, delta}, Qt::NoButton, Qt::ControlModifier,
                        Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(viewer->canvas(), &event);
    };
  };
  QApplication::setActiveWindow(viewer);  // the offscreen platform leaves the main window active
  const std::pair<std::function<void()>, double> steps[] = {{[] {}, 1.0}, {ctrl(Qt::Key_Plus), 2.0}, {wheel(120), 3.0},
      {wheel(-120), 2.0}, {ctrl(Qt::Key_Minus), 1.0}, {ctrl(Qt::Key_Minus), 0.5}, {ctrl(Qt::Key_1), 1.0}};
  for (const auto& [step, zoom] : steps) EXPECT_EQ(zoomAfter(step), zoom);
  const double fit = zoomAfter(ctrl(Qt::Key_0));
  EXPECT_TRUE(fit > 8 && 32 * fit <= viewer->canvas()->parentWidget()->width()) << fit;
  const double next = zoomAfter(ctrl(Qt::Key_Plus));  // the next step up
  EXPECT_TRUE(next > fit && next < fit * 1.5) << next;
  // The wheel zooms about the pointer, the keys about the centre: the picture's point there stays.
  const auto under = [&](QPointF onPicture) { return viewer->canvas()->mapTo(viewer->canvas()->parentWidget(), onPicture * viewer->zoom()); };
  viewer->setZoom(24);
  const QPointF pointed = under({6, 19});
  zoomAfter(wheel(120, QPointF(6, 19) * 24));
  EXPECT_LE((under({6, 19}) - pointed).manhattanLength(), 1);
  const QPointF centre = QRectF(viewer->canvas()->parentWidget()->rect()).center();
  const QPointF middle = (centre - viewer->canvas()->pos()) / viewer->zoom();
  zoomAfter(ctrl(Qt::Key_Minus));
  EXPECT_LE((under(middle) - centre).manhattanLength(), 1);
  // A click on a pixel makes it the hotspot, one step to undo; the crosshair's lines cross there.
  viewer->setZoom(8);
  QTest::mouseClick(viewer->canvas(), Qt::LeftButton, {}, QPoint(7 * 8 + 1, 20 * 8 + 6));
  EXPECT_TRUE(w.board().slot(SlotId::ic32).hotspot == (core::Hotspot{7, 20}) && w.history().isModified());
  const QImage shown = viewer->canvas()->grab().toImage();
  const QPoint at = viewer->canvasPoint({7, 20});
  const auto black = [&](int x, int y) {  // within a pixel of (x, y) across the line
    for (int d : {-1, 0, 1})
      if (shown.pixel(x == at.x() ? x + d : x, y == at.y() ? y + d : y) == qRgb(0, 0, 0)) return true;
    return false;
  };
  EXPECT_TRUE(black(0, at.y()) && black(255, at.y()) && black(at.x(), 0) && black(at.x(), 255) && !black(0, at.y() - 8));
  w.runCommand(Command::Undo);
  EXPECT_FALSE(w.board().slot(SlotId::ic32).hotspot || w.history().isModified());
  key(Qt::Key_Escape);
  EXPECT_FALSE(viewer->isVisible());
  w.runCommand(Command::UseFrench);
  w.slotView(SlotId::ic16)->setFocus();
  QTest::keyClick(w.slotView(SlotId::ic16), Qt::Key_Return);
  EXPECT_TRUE(viewer->isVisible() && viewer->windowTitle() == QString::fromUtf8("16×16 couleur (ic16), vide"));
  QTest::mouseDClick(w.slotView(SlotId::im48), Qt::LeftButton);
  EXPECT_EQ(viewer->windowTitle(), QString::fromUtf8("48×48 masque (im48), vide"));
}

// An executable with two groups asks which, every group's sizes shown whole (eight here); the
// second chosen brings its picture alone, the first is proposed; Cancel reads nothing.
TEST_F(WindowTest, GroupDialogReadsTheChosenGroup) {
  VEXILO_REQUIRE_MINGW();
  std::vector<core::Bitmap> eight;
  for (const int side : formats::kWindowsIcoSizes) eight.emplace_back(side, side, PixelFormat::Bits32);
  test::writeFile(dir / "eight.ico", win::writeIcoPictures(eight));
  const auto exe = test::twoGroupExe(dir.path(), "APPICON", (dir / "eight.ico").string());
  ASSERT_TRUE(exe);
  {
    WhenModal choose2([](QWidget& box) {
      auto* list = box.findChild<QListWidget*>("IconGroupList");
      QApplication::processEvents();  // the list's layout
      EXPECT_TRUE(list->count() == 3 && list->currentRow() == 0 && list->item(0)->text().startsWith("Group APPICON"));
      EXPECT_TRUE(list->horizontalScrollBar()->maximum() == 0 && list->verticalScrollBar()->maximum() == 0);
      list->setCurrentRow(1);
      press(box, Qt::Key_Return);
    });
    import(*window, *exe);
  }
  EXPECT_TRUE(window->board().slot(SlotId::ic32).depth == 3 && !window->board().slot(SlotId::ic16).filled());
  // A right click on that picture on its pasteboard copies it alone; between cells, nothing.
  window->pageMain()->setCurrentIndex(1);
  window->preparePopupAt(SlotId::PB32, {35, 20});
  EXPECT_FALSE(window->action(Command::CopyThisPicture)->isEnabled());
  window->preparePopupAt(SlotId::PB32, {30, 20});
  window->action(Command::CopyThisPicture)->trigger();
  core::Bitmap shown = *window->board().slot(SlotId::ic32).picture;
  shown.convertTo(PixelFormat::Bits32);  // the sheet's format
  EXPECT_EQ(ui::QtClipboard().bitmap(), shown);
  window = open();
  {
    WhenModal cancel([](QWidget& box) { press(box, Qt::Key_Escape); });
    import(*window, *exe);
  }
  EXPECT_FALSE(window->board().slot(SlotId::ic32).filled());
  // Cursor groups after the icon, named as such; the one chosen brings its 48-pixel picture.
  {
    WhenModal chooseCursor([](QWidget& box) {
      auto* list = box.findChild<QListWidget*>("IconGroupList");
      EXPECT_TRUE(list->count() == 4 && list->item(0)->text().contains("(shown by Windows)") &&
                  list->item(1)->text() == "Cursor POINTER\n16x16x32@5,6 32x32x32@5,6" && list->item(2)->text().startsWith("Cursor 7\n"));
      list->setCurrentRow(2);
      press(box, Qt::Key_Return);
    });
    import(*window, test::dataFile("cursors.exe"));
  }
  EXPECT_TRUE(window->board().slot(SlotId::ic48).filled() && !window->board().slot(SlotId::ic32).filled());
}

// Closing a board with changes since its last save asks first: Cancel keeps the window, Discard
// closes, Save closes once the icns family is written. Saving or undoing back to the saved board
// leaves nothing to ask; the language is kept as soon as it is chosen.
TEST_F(WindowTest, ClosingAsksBeforeUnsavedChangesAreLost) {
  const auto change = [this](ui::MainWindow& w) {
    w.setCommand(Command::Cut, [&w] { w.board().offerBitmap(SlotId::ic32, test::pattern(32, 32)); });
    w.runCommand(Command::Cut);
  };
  const std::string question = core::loadLocalString(7103, core::Language::English);
  EXPECT_TRUE(window->close()) << "nothing to lose";
  EXPECT_TRUE(prompter.questions.empty());
  for (const auto answer : {core::SaveAnswer::Cancel, core::SaveAnswer::Save, core::SaveAnswer::Discard}) {
    auto w = open();
    change(*w);
    prompter.saveAnswers = {answer};
    prompter.paths = {(dir / "closing.icns").string()};
    EXPECT_EQ(w->close(), answer != core::SaveAnswer::Cancel);
    EXPECT_EQ(prompter.questions.back(), question);
    EXPECT_EQ(std::filesystem::exists(dir / "closing.icns"), answer != core::SaveAnswer::Cancel);
  }
  // Save whose dialog is cancelled keeps the window; a family saved from the menu, or the change
  // undone, asks nothing.
  auto w = open();
  change(*w);
  prompter.saveAnswers = {core::SaveAnswer::Save};
  prompter.questions.clear();
  EXPECT_FALSE(w->close());
  prompter.paths = {(dir / "menu.icns").string()};
  choose(*w, {}, Command::SaveDataFork);
  change(*w);
  w->runCommand(Command::Undo);
  prompter.questions.clear();
  w->switchLanguage(core::Language::French);
  EXPECT_EQ(open()->language(), core::Language::French) << "written when chosen";
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(prompter.questions.empty());
  // The real box: Save, Discard and Cancel; Esc cancels.
  for (const auto& [button, answer] : {std::pair{"MessOui", core::SaveAnswer::Save}, {"MessNon", core::SaveAnswer::Discard},
                                       {"MessAnnuler", core::SaveAnswer::Cancel}, {"", core::SaveAnswer::Cancel}}) {
    WhenModal act([&, button = button](QWidget& box) {
      *button ? click(box, button) : press(box, Qt::Key_Escape);
    });
    EXPECT_EQ(qt.askSaveChanges(question), answer) << button;
  }
}

TEST_F(WindowTest, MenusShowTheRulesForWhatTheWindowShows) {
  window->board().offerBitmap(SlotId::ic32, test::pattern(32, 32));  // PB32 too
  window->board().offerBitmap(SlotId::ic48, test::pattern(48, 48, PixelFormat::Bits4));
  QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
  // Tab, pasteboard in view and clipboard each differ between two of the cases.
  for (const auto& [tab, pasteboard, clipboard] : {std::tuple{1, 1, true}, {2, 0, true}, {3, 0, true}, {0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "tab " << tab << ", pasteboard " << pasteboard);
    if (!clipboard) QGuiApplication::clipboard()->clear();
    window->pagePasteboard()->setCurrentIndex(pasteboard);
    window->pageMain()->setCurrentIndex(tab);
    const core::MenuInput in{window->board(), static_cast<core::MainTab>(tab),
                             core::kPasteboards[static_cast<std::size_t>(pasteboard)], clipboard};
    // Without a menu opening, the tab sets Save, and the Edit items as the Edit menu shows them.
    expectShown({}, core::editMenuStates(in));
    expectShown({}, {core::tabChangeStates(in.tab).front()});
    expectShown(Command::FileMenu, core::fileMenuStates(in));
    expectShown(Command::EditMenu, core::editMenuStates(in));
    for (SlotId id : {SlotId::ic32, SlotId::im16, SlotId::PB32, SlotId::ic256, SlotId::ic1024}) {
      window->preparePopup(id);
      expectShown({}, core::popupStates(in, id));
      expectShown(Command::SaveImageMenu, core::saveImageMenuStates(in, id));
    }
  }
}

// A modern icon fills the large slots, shown whole on their own tab (the window keeps its size),
// where they take the edit commands and save as PNG; a dark appearance has a tab of its own.
TEST_F(WindowTest, LargeSizesDarkAppearanceAndCheckFileOfTheFileLastOpened) {
  ui::MainWindow& w = *window;
  expectShown(Command::ToolsMenu, {{Command::CheckFile, false}});  // until a file is opened
  const QSize size = w.size();
  import(w, test::dataFile("modern.icns"));
  EXPECT_TRUE(prompter.infos.empty());
  EXPECT_FALSE(w.findChild<QProgressBar*>("Progress")->isVisible());
  w.pageMain()->setCurrentIndex(3);
  for (SlotId id : core::kLargeSlots) {
    EXPECT_EQ(w.board().slot(id).depth, 7);
    const int side = std::min(core::controlSize(id).width, 320);  // reduced, never enlarged
    EXPECT_EQ(w.slotView(id)->size(), QSize(side, side));
  }
  EXPECT_EQ(w.size(), size);
  // Save dialogs start in the folder of the file imported, with its name; later ones in the last
  // folder used. Web Icons writes what vexilo-convert writes from the same file.
  prompter.paths.push_back((dir / "family.iconset").string());
  choose(w, Command::FileMenu, Command::SaveIconset);
  EXPECT_FALSE(w.history().isModified()) << "the family saved as a folder";
  EXPECT_EQ(prompter.saveDialogs.back().initialName, "modern.iconset");
  EXPECT_EQ(prompter.saveDialogs.back().initialDirectory, test::dataFile("").string());
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "family.iconset" / "icon_16x16@2x.png"));
  prompter.paths.push_back((dir / "web").string());
  choose(w, Command::FileMenu, Command::SaveWebIcons);
  EXPECT_EQ(prompter.saveDialogs.back().initialDirectory, (dir / "").string());
  ASSERT_EQ(test::runCommand(test::shellQuote(VEXILO_CONVERT) + " " + test::shellQuote(test::dataFile("modern.icns").string()) +
                             " --web " + test::shellQuote((dir / "cli").string()) + " >/dev/null"), 0);
  for (const auto& entry : std::filesystem::directory_iterator(dir / "web"))
    EXPECT_EQ(test::readFile(entry.path()), test::readFile(dir / "cli" / entry.path().filename())) << entry.path();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "cli"), {}), 6) << "the favicon, 3 PNG sizes, the touch icon, the manifest";
  choose(w, Command::EditMenu, Command::Copy);  // nothing selected on this tab yet: the board's selection
  w.pageLarge()->setCurrentIndex(2);
  choose(w, {}, Command::RotateRight, SlotId::ic1024);
  EXPECT_FALSE(w.action(Command::CreateMask)->isEnabled());
  prompter.paths.push_back((dir / "big.png").string());
  choose(w, Command::SaveImageMenu, Command::SaveSlotAsPng, SlotId::ic1024);
  EXPECT_EQ(core::decodePng(test::readFile(dir / "big.png"))->width(), 1024);
  choose(w, Command::EditMenu, Command::WipeOut);
  for (SlotId id : core::kLargeSlots) EXPECT_FALSE(w.board().slot(id).filled());
  EXPECT_TRUE(w.iconBar()->toolTip() == "Other tabs still hold pictures that Save writes." &&
              w.action(Command::WipeOut)->statusTip() == ".Empty this tab; other tabs still hold pictures to save.");
  EXPECT_TRUE(w.board().slot(SlotId::ic128).filled());
  // Create All Sizes fills the empty slots below the largest picture, as one step to take back.
  w.board().wipeSlot(SlotId::ic32);
  choose(w, Command::EditMenu, Command::CreateAllSizes);
  EXPECT_TRUE(w.board().slot(SlotId::ic32).filled() && !w.board().slot(SlotId::ic256).filled());
  choose(w, Command::EditMenu, Command::Undo);
  EXPECT_FALSE(w.board().slot(SlotId::ic32).filled());
  // An icns holding a dark appearance: the Dark tab shows its pictures; Wipe Out on the tab drops
  // them and Undo brings them back.
  core::IconSet made;
  made.offerBitmap(SlotId::ic32, test::solid(32, 32, PixelFormat::Bits32, {0, 200, 0, 255}));
  made.editDark().offerBitmap(SlotId::ic16, test::solid(16, 16, PixelFormat::Bits32, {40, 30, 20, 255}));
  test::writeFile(dir / "dark.icns", mac::writeIcnsFamily(made));
  import(w, dir / "dark.icns");
  w.pageMain()->setCurrentIndex(4);
  ASSERT_TRUE(w.pageDark()->isVisible() && !w.darkNote()->isVisible());
  EXPECT_EQ(w.findChild<ui::SlotView*>("Darkic16")->grab().toImage().pixel(3, 3), qRgb(20, 30, 40));
  choose(w, Command::EditMenu, Command::WipeOut);
  EXPECT_TRUE(!w.board().dark() && w.darkNote()->isVisible() && w.board().slot(SlotId::ic32).filled());
  w.runCommand(Command::Undo);
  EXPECT_TRUE(w.board().dark() && w.pageDark()->isVisible());
  // Tools > Check File reports the faults of the file last opened in a box of their gravity, in
  // the language in use: a file of one PNG entry shows wrong on some systems.
  const std::string path = (dir / "one.ico").string();
  w.board().offerBitmap(SlotId::ic256, test::pattern(256, 256));
  test::writeFile(path, *win::writeIcoImage(w.board(), SlotId::ic256));
  w.switchLanguage(core::Language::French);
  w.openIconFile(path);
  prompter.infos.clear();
  choose(w, Command::ToolsMenu, Command::CheckFile);
  ASSERT_EQ(prompter.infos.size(), 1u);
  EXPECT_EQ(prompter.kinds[0], core::MessageKind::Warning);
  for (int id : {core::msg::kDoctorShowsWrong, core::msg::kDoctorAllPng, core::msg::kDoctorAllPngMend})
    EXPECT_NE(prompter.infos[0].find(core::loadLocalString(id, core::Language::French)), std::string::npos) << id;
  EXPECT_NE(prompter.infos[0].find(path), std::string::npos);
}

// Files from outside: named on the command line, and dropped on the window (local files only),
// each read as File > Import reads it, in order, into the recent files.
TEST_F(WindowTest, FilesNamedOrDroppedOpenInOrder) {
  const QString small = QString::fromStdString(test::dataFile("is32.icns").string());
  const QString large = QString::fromStdString(test::dataFile("il32.icns").string());
  const QString relative = QString::fromStdString(std::filesystem::relative(large.toStdString()).string());
  window->openIconFiles({small, relative});
  EXPECT_TRUE(window->board().slot(SlotId::ic16).filled() && window->board().slot(SlotId::ic32).filled());
  EXPECT_EQ(window->statusPanel()->toolTip(), relative);
  // Kept as an absolute path, so that Reopen finds it from any working folder.
  EXPECT_EQ(window->action(Command::Reopen1)->text(), "&1. " + large);
  window = open();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(large), QUrl("https://example.org/x.icns")});
  QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.setAccepted(false);
  QCoreApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted() && enter.dropAction() == Qt::CopyAction) << "never a move";
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &drop);
  EXPECT_TRUE(window->board().slot(SlotId::ic32).filled() && !window->board().slot(SlotId::ic16).filled());
  QMimeData text;
  text.setText("not a file");
  QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  refused.setAccepted(false);
  QCoreApplication::sendEvent(window.get(), &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(WindowTest, SelectionHintsPicturesAndTheLanguageKeptForTheNextRun) {
  // A click selects an image and marks its frame (a tab sheet for the pasteboard) alone.
  QTest::mouseClick(window->slotView(SlotId::ic32), Qt::LeftButton);
  window->pageMain()->setCurrentIndex(1);
  QTest::mouseClick(window->slotView(SlotId::PB16), Qt::RightButton);
  EXPECT_EQ(window->board().selected(), SlotId::PB16);
  for (SlotId id : {SlotId::PB16, SlotId::ic32, SlotId::ic128})
    EXPECT_EQ(window->framePanel(id)->palette().color(QPalette::Window),
              id == SlotId::PB16 ? QColor(192, 220, 192) : QColor(255, 251, 240));

  // Dotted hints go to the status bar without their dot; no hint: the panel comes back.
  window->statusPanel()->setText("/some/file.icns");
  window->action(Command::CreateMask)->showStatusText(window->popupMenu());
  EXPECT_EQ(window->iconBar()->currentMessage(), "Create the mask for the current icon.");
  window->action(Command::SaveSlotAsJpeg)->showStatusText(window->popupMenu());
  EXPECT_TRUE(window->iconBar()->currentMessage().isEmpty());
  EXPECT_EQ(window->statusPanel()->text(), "/some/file.icns");

  // Straight alpha over the checkerboard (light 255, dark 221 from x = 8), as the control shows
  // it: grey 128 at alpha 128 is (128 * 128 + g * 127) / 255; alpha all 0 is opaque; an empty
  // slot and an all-white 8-bit mask differ.
  window->pageMain()->setCurrentIndex(0);
  window->board().offerBitmap(SlotId::ic16, test::solid(16, 16, PixelFormat::Bits32, {128, 128, 128, 128}));
  window->board().offerBitmap(SlotId::im32, test::solid(32, 32, PixelFormat::Bits8, core::kWhite));
  window->board().offerBitmap(SlotId::ic48, test::solid(48, 48, PixelFormat::Bits32, {0, 0, 100, 0}));
  window->update();
  const auto shownAt = [&](SlotId id, int x) { return window->slotView(id)->grab().toImage().pixel(x, 0); };
  EXPECT_TRUE(shownAt(SlotId::ic16, 0) == qRgb(191, 191, 191) && shownAt(SlotId::ic16, 8) == qRgb(174, 174, 174));
  EXPECT_TRUE(shownAt(SlotId::im32, 8) == qRgb(255, 255, 255) && shownAt(SlotId::ic32, 8) == qRgb(221, 221, 221));
  EXPECT_EQ(shownAt(SlotId::ic48, 8), qRgb(100, 0, 0));

  // Through the system clipboard ours keep their format and pixels; 4-bit ones come back 8-bit.
  for (int ordinal : {1, 2, 4, 7}) {  // 1-bit, 4-bit, 16-bit words, 32-bit
    const core::Bitmap b = test::pattern(13, 13, PixelFormat(ordinal));
    const auto back = ui::fromQImage(ui::toQImage(b));
    ASSERT_TRUE(back && back->depth == (ordinal == 2 ? 3 : ordinal) && back->bitmap.format() == PixelFormat(back->depth));
    for (int i = 0; i < 13 * 13; ++i) ASSERT_EQ(back->bitmap.pixel(i % 13, i / 13), b.pixel(i % 13, i / 13)) << ordinal;
  }

  // The language chosen and the files opened are kept, whatever the system's language, in the
  // user's settings (the test's own folders), never in the machine-wide folder, writable as it is.
  ui::QSettingsStore kept;
  window = open(&kept);
  window->runCommand(Command::UseFrench);
  EXPECT_EQ(window->pageMain()->tabText(1), "Montage");
  core::Bitmap twoColours = test::solid(16, 16, PixelFormat::Bits32, {0, 0, 0, 255});
  twoColours.setPixel(3, 5, {255, 255, 255, 255});
  twoColours.convertTo(PixelFormat::Bits1);
  window->board().offerBitmap(SlotId::ic16, twoColours);
  window->preparePopup(SlotId::ic16);
  window->action(Command::CountColours)->trigger();
  EXPECT_EQ(prompter.infos, std::vector<std::string>{"2 différentes couleurs dans l'image."});
  emit window->action(Command::LanguageMenu)->menu()->aboutToShow();
  EXPECT_TRUE(window->action(Command::UseFrench)->isChecked() && !window->action(Command::UseEnglish)->isChecked());
  window->openIconFile("/data/b.icns");  // not there: said so, listed all the same
  window->action(Command::Quit)->trigger();  // closing stores the language
  window = open(&kept);
  EXPECT_EQ(window->action(Command::EditMenu)->text(), "&Edition");
  EXPECT_EQ(window->action(Command::Reopen1)->text(), "&1. /data/b.icns");
  EXPECT_TRUE(window->action(Command::Reopen1)->isVisible() && !window->action(Command::Reopen2)->isVisible());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Korvane/Vexilo.conf"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(std::getenv("XDG_CONFIG_DIRS")) / "Korvane/Vexilo.conf"));
}

// Help, About and printing: the window's help commands print to a PDF file and open web
// addresses through `opener`. Help files named after this program lie beside it (made by the
// build), so the window finds one per language.
TEST_F(WindowTest, HelpItemsAboutBoxAndPrintInBothLanguages) {
  QPrinter printer{QPrinter::HighResolution};
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "page.pdf").string()));
  std::vector<std::string> urls;
  bool browserThere = true;
  const ui::UrlOpener opener = [&](const QUrl& url) {
    urls.push_back(url.toString().toStdString());
    return browserThere;
  };
  window = open(nullptr, [&](ui::MainWindow& w) { ui::installHelpCommands(w, help, {opener, &printer}); });
  for (const auto& [command, language, lang, file, offset, caption] :
       {std::tuple{Command::UseEnglish, core::Language::English, "en", "gui_testse.qhc", 0, "About Vexilo"},
        std::tuple{Command::UseFrench, core::Language::French, "fr", "gui_testsf.qhc", 10000, "À propos de Vexilo"}}) {
    window->runCommand(command);
    EXPECT_EQ(std::filesystem::path(window->helpPath()).filename(), file);
    help.calls.clear(), urls.clear();
    for (Command item : {Command::HelpTopics, Command::HelpSearch, Command::HelpIndex, Command::OnlineSupport})
      window->action(item)->trigger();
    ui::AboutBox box(language, "/opt/vexilo/vexilo.qhc", help, opener, window.get());
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8(caption));
    EXPECT_EQ(box.findChild<QLabel*>("ctl111")->text().toStdString(), core::loadLocalString(1056, language));
    for (const char* name : {"ctl141", "ctl113", "ctl114"}) box.findChild<QPushButton*>(name)->click();
    std::vector<std::string> calls;
    for (const auto& c : help.calls)
      calls.push_back(c.kind + std::to_string(c.context) + c.query + (c.path == window->helpPath() ? "" : c.path));
    EXPECT_EQ(calls, (std::vector<std::string>{"context" + std::to_string(998 + offset), "search0Quillon", "index0",
                                               "context" + std::to_string(1006 + offset) + "/opt/vexilo/vexilo.qhc"}));
    EXPECT_EQ(urls, (std::vector<std::string>{"https://support.korvane.example/support" + std::string(lang) +
                                              ".php3", "mailto:support@korvane.example", "https://www.korvane.example"}));
  }
  // With no browser to take the address, a message gives it (here in French, the last language).
  browserThere = false;
  window->action(Command::OnlineSupport)->trigger();
  ASSERT_EQ(prompter.infos.size(), 1u);
  EXPECT_EQ(prompter.infos[0], core::formatMessage(core::loadLocalString(1061, core::Language::French), urls.back()));
  EXPECT_NE(prompter.infos[0].find("https://support.korvane.example/supportfr.php3"), std::string::npos);
  // The box is laid out in dialog units: the classic 8-point face's are 6 by 13, and halves
  // round away from 0.
  EXPECT_EQ(ui::fromDialogUnits({155, 133, 80, 14}, {6, 13}), QRect(233, 216, 120, 23));


  // The window's last position is kept, but not one on the screen's left edge.
  QRect placed;
  for (const QPoint& at : {QPoint(60, 70), QPoint(0, 90)}) {
    window->move(at);
    QApplication::processEvents();
    if (at.x() != 0) placed = window->frameGeometry();
    QRect shownAt;
    WhenModal esc([&](QWidget& box) {
      shownAt = box.frameGeometry();
      QTest::keyClick(&box, Qt::Key_Escape);
    });
    window->action(Command::About)->trigger();
    EXPECT_EQ(shownAt.topLeft(), ui::centredOver(placed, shownAt.size(), window->screen()->geometry().size()));
  }
  // Halves truncate toward zero; past the right or bottom edge the box is pulled back, but a
  // box larger than the screen keeps its top-left corner on it.
  EXPECT_EQ(ui::centredOver({10, 10, 357, 241}, {360, 244}, {1024, 768}), QPoint(9, 9));
  EXPECT_EQ(ui::centredOver({900, 700, 342, 450}, {360, 244}, {1024, 768}), QPoint(664, 524));
  EXPECT_EQ(ui::centredOver({0, -50, 300, 300}, {2000, 1000}, {1024, 768}), QPoint(0, 0));


  for (const auto& [page, scale] : {std::pair{4800, 12}, {742, 1}, {741, 0}, {300, 0}})
    EXPECT_EQ(ui::printScale(page, 342), scale) << page;
  core::Bitmap red(128, 128, core::PixelFormat::Bits32);
  red.fill({0, 0, 255, 255});
  window->board().offerBitmap(core::SlotId::ic128, red);
  printer.setPageOrientation(QPageLayout::Landscape);  // Print takes portrait whatever was set
  window->action(Command::Print)->trigger();
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  // Printer Setup sets up the pages of that same printer.
  WhenModal cancel([&](QWidget& box) {
    auto* dialog = qobject_cast<QPageSetupDialog*>(&box);
    EXPECT_EQ(dialog ? dialog->printer() : nullptr, &printer);
    static_cast<QDialog&>(box).reject();
  });
  window->action(Command::PrinterSetup)->trigger();
  // A printer that cannot take the job says so, in the language chosen last.
  printer.setOutputFileName(QString::fromStdString((dir / "no/such/page.pdf").string()));
  prompter.infos.clear();
  window->action(Command::Print)->trigger();
  EXPECT_EQ(prompter.infos, std::vector{core::messageText(7111, core::Language::French)});
  if (!test::inCi() && test::runCommand("command -v pdftoppm >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftoppm (poppler-utils) is missing";  // in CI the run below fails
  ASSERT_EQ(test::runCommand("pdftoppm -r 100 -png " + test::shellQuote((dir / "page.pdf").string()) + " " +
                             test::shellQuote((dir / "page").string())), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "page-2.png"));
  const QImage page(QString::fromStdString((dir / "page-1.png").string()));
  // The pages and the status bar, no menu, enlarged from the printable area's corner plus the
  // margin: the centre of the red image.
  const QRect client = window->centralWidget()->geometry().united(window->statusBar()->geometry());
  const QRect printable = printer.pageRect(QPrinter::DevicePixel).toRect();
  const QPoint at = window->slotView(core::SlotId::ic128)->mapTo(window.get(), QPoint(64, 64)) - client.topLeft();
  const QColor printed = page.pixelColor(((QPointF(printable.topLeft()) + QPointF(ui::kPrintMargin, ui::kPrintMargin) +
                                           QPointF(at) * ui::printScale(printable.width(), 342)) *
                                          (100.0 / printer.resolution())).toPoint());
  EXPECT_TRUE(printed.red() > 200 && printed.green() < 60 && printed.blue() < 60) << printed.name().toStdString();

}

// The boxes and dialogs the commands use through QtPrompter: message boxes answer keys, buttons
// and the close box, show help and their text as it is, in either language; file dialogs never
// ask about overwriting and add the extension.
TEST_F(WindowTest, MessageBoxesAndFileDialogsAnswerAsTheCommandsExpect) {
  // The whole text as it is: characters a rich-text label would swallow, two-byte ones, far
  // more than the box has room for.
  std::string text = "Le fichier\n/";
  while (text.size() < 2000) text += "Icônes <vieilles> & neuves/";
  // yes: the question's answer, -1 when a question has no such button; info: whether an
  // information box has it. Help shows the box's topic and leaves the box open.
  struct Case { const char* how; std::function<void(QWidget&)> act; int yes; bool info; };
  const std::vector<Case> cases = {
      {"Enter", [](QWidget& box) { press(box, Qt::Key_Return); }, 1, true},
      {"Yes", [](QWidget& box) { click(box, "MessOui"); }, 1, false},
      {"Esc", [](QWidget& box) { press(box, Qt::Key_Escape); }, 0, true},
      {"close box", [](QWidget& box) { box.close(); }, 0, true},
      {"No", [](QWidget& box) { click(box, "MessNon"); }, 0, false},
      {"Close", [](QWidget& box) { click(box, "MessFermer"); }, -1, true},
      {"Help, then Esc",
       [](QWidget& box) { click(box, "Aide"); EXPECT_TRUE(box.isVisible()); press(box, Qt::Key_Escape); }, 0, true},
  };
  for (const auto& [language, question, info] : {std::tuple{core::Language::English, "&Yes&No-", "--&Close"},
                                             std::tuple{core::Language::French, "&Oui&Non-", "--&Fermer"}}) {
    lang = language;
    for (const Case& c : cases)
      for (const bool yesNo : {true, false}) {  // a question, then an information box
        SCOPED_TRACE(c.how);
        if (yesNo ? c.yes < 0 : !c.info) continue;
        WhenModal driver([&](QWidget& box) {
          QString captions;  // of Yes, No and Close; "-" for a button the box does not have
          for (const char* name : {"MessOui", "MessNon", "MessFermer"})
            captions += box.findChild<QAbstractButton*>(name) ? box.findChild<QAbstractButton*>(name)->text() : "-";
          const auto* label = box.findChild<QLabel*>("MessText");
          EXPECT_TRUE(captions == (yesNo ? question : info) && label->text().toStdString() == text &&
                      label->textFormat() == Qt::PlainText &&
                      label->textInteractionFlags().testFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
          EXPECT_EQ(box.findChild<QToolButton*>("Aide")->toolTip().toStdString(), core::lookupString(1047, lang));
          c.act(box);
        });
        if (yesNo) EXPECT_EQ(qt.askYesNo(text), c.yes == 1);
        else qt.showInfo(text);  // returns once the box is closed
      }
  }
  helpPath.clear();  // no help file: nothing shown
  WhenModal noHelp(cases.back().act);
  qt.showInfo(text);
  std::vector<int> contexts;
  for (const auto& call : help.calls) contexts.push_back(call.path.empty() ? -1 : call.context);
  EXPECT_EQ(contexts, (std::vector<int>{1003, 1001, 11003, 11001}));
  // The style's icon tells the kind: a failure, a refusal, a question, anything else. The
  // table's "&&" shows as one "&" (French "N&B" of 6100); the path keeps its own.
  using Icon = QStyle::StandardPixmap;
  for (const auto& [id, kind, icon] : {std::tuple{1041, "error", Icon::SP_MessageBoxCritical},
                                       {6410, "error", Icon::SP_MessageBoxCritical}, {6422, "error", Icon::SP_MessageBoxCritical},
                                       {6100, "warning", Icon::SP_MessageBoxWarning}, {6406, "warning", Icon::SP_MessageBoxWarning},
                                       {1061, "information", Icon::SP_MessageBoxInformation},
                                       {6101, "information", Icon::SP_MessageBoxInformation},
                                       {1051, "question", Icon::SP_MessageBoxQuestion}}) {
    const std::string shown = core::messageText(id, lang, "/a&&b");
    WhenModal driver([&, id = id, kind = kind, icon = icon](QWidget& box) {
      const auto* label = box.findChild<QLabel*>("MessIcon");
      const QImage image = label->pixmap().toImage();
      EXPECT_TRUE(label->property("kind").toString() == kind && !image.isNull() &&
                  image == box.style()->standardIcon(icon, nullptr, &box).pixmap(label->pixmap().size()).toImage()) << id;
      EXPECT_EQ(box.findChild<QLabel*>("MessText")->text().toStdString(), shown);
      press(box, Qt::Key_Escape);
    });
    if (id == 1051) EXPECT_FALSE(qt.askYesNo(shown));
    else core::showMessage(qt, lang, id, "/a&&b");
  }
  EXPECT_EQ(ui::toQtFilter("Icons| *.ico ; *.icns |All|*.*||"), QString("Icons (*.ico *.icns);;All (*)"));
  const std::string existing = (dir / "old.ico").string();
  std::ofstream(existing) << "x";
  core::FileDialogRequest request{"Save", std::string(core::lookupString(6440, core::Language::French)), "ico", "*.ico",
                                  dir.path().string()};
  for (const auto& [save, initialName, chosen, expected] :
       {std::tuple{true, "*.ico", existing, existing}, {false, "*.ico", existing, existing},
        {true, "draft", std::string(), (dir / "draft.ico").string()}}) {
    request.initialName = initialName;  // a pattern names no file
    WhenModal driver([&, save = save, chosen = chosen](QWidget& box) {
      auto& dialog = static_cast<QFileDialog&>(box);
      EXPECT_EQ(dialog.fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
      EXPECT_EQ(dialog.testOption(QFileDialog::DontConfirmOverwrite), save);
      EXPECT_EQ(dialog.nameFilters().join("|").toStdString(),
                "Fichiers d'icônes [*.ico] (*.ico)|Tous les fichiers [*.*] (*)");
      if (!chosen.empty()) dialog.selectFile(QString::fromStdString(chosen));  // else the name shown
      static_cast<QDialog&>(dialog).accept();  // a second modal box would be left to the watchdog
    });
    EXPECT_EQ(save ? qt.askSavePath(request) : qt.askOpenPath(request), expected);
  }
  WhenModal cancel([](QWidget& box) { press(box, Qt::Key_Escape); });
  EXPECT_EQ(qt.askSavePath(request), std::nullopt);
  // A macOS icon set, a folder, is chosen by going into it; another folder is only gone into.
  const auto iconset = dir / "logo.iconset";
  std::filesystem::create_directories(iconset);
  std::filesystem::create_directories(dir / "plain");
  WhenModal enter([&](QWidget& box) {
    auto* name = box.findChild<QLineEdit*>("fileNameEdit");
    for (const auto& folder : {dir / "plain", iconset}) {
      EXPECT_TRUE(box.isVisible());
      name->setText(QString::fromStdString(folder.string()));
      QTest::keyClick(name, Qt::Key_Return);
    }
  });
  EXPECT_EQ(qt.askOpenPath(request), iconset.string());
}

// The window worked from the keyboard alone: Tab through the slots in reading order, the
// arrows to the neighbouring slot, Space to select, the pop-up, the menu bar and Save's submenu.
TEST_F(WindowTest, KeyboardWalksTheSlotsAndOpensEveryMenu) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto focused = [] { auto* v = qobject_cast<ui::SlotView*>(QApplication::focusWidget()); return v ? v->slotId() : SlotId::ipal16; };
  EXPECT_EQ(focused(), SlotId::ic128);  // the selection has the focus from the start
  window->slotView(SlotId::ic16)->setFocus();
  std::vector<SlotId> order{SlotId::ic16};
  for (int k = 0; k < 11; ++k, order.push_back(focused())) key(Qt::Key_Tab);
  EXPECT_EQ(order, (std::vector{SlotId::ic16, SlotId::im16, SlotId::ic12, SlotId::im12, SlotId::ic32, SlotId::im32,
                                SlotId::icNB, SlotId::imNB, SlotId::ic48, SlotId::im48, SlotId::ic128, SlotId::im128}));
  key(Qt::Key_Tab, Qt::ShiftModifier);
  key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(focused() == SlotId::im48 && window->board().selected() == SlotId::ic128);  // focus alone moved
  key(Qt::Key_Space);
  EXPECT_EQ(window->board().selected(), SlotId::im48);
  window->slotView(SlotId::im16)->setFocus();
  key(Qt::Key_Return);
  EXPECT_EQ(window->board().selected(), SlotId::im16);
  // Arrows: along the band, to the nearest slot of the next band, nothing past the edges.
  for (auto [k, to] : {std::pair{Qt::Key_Right, SlotId::ic12}, {Qt::Key_Left, SlotId::im16}, {Qt::Key_Down, SlotId::im32},
                       {Qt::Key_Down, SlotId::ic48}, {Qt::Key_Up, SlotId::ic32}, {Qt::Key_Left, SlotId::ic32},
                       {Qt::Key_Down, SlotId::ic48}, {Qt::Key_Down, SlotId::ic128}, {Qt::Key_Down, SlotId::ic128}}) {
    key(k);
    EXPECT_TRUE(window->board().selected() == to && focused() == to) << core::slotName(to);
  }
  // The focus frame is a line round the cell, apart from the selection's fill inside it.
  const QImage cell = window->framePanel(SlotId::ic128)->grab().toImage();
  EXPECT_EQ(cell.pixelColor(0, 0), QColor(0, 0, 128));
  EXPECT_EQ(cell.pixelColor(1, 1), QColor(192, 220, 192));
  window->slotView(SlotId::im128)->setFocus();
  EXPECT_NE(window->framePanel(SlotId::ic128)->grab().toImage().pixelColor(0, 0), QColor(0, 0, 128));

  // Shift+F10 and the Menu key: the selection's pop-up; F10 and Alt alone: the File menu;
  // Ctrl+S: the Save submenu beside it, once something can be saved.
  QMenu* file = window->action(Command::FileMenu)->menu();
  for (auto [k, m, menu] : {std::tuple{Qt::Key_F10, Qt::ShiftModifier, window->popupMenu()}, {Qt::Key_Menu, Qt::NoModifier, window->popupMenu()},
                            {Qt::Key_F10, Qt::NoModifier, file}, {Qt::Key_Alt, Qt::NoModifier, file}}) {
    key(k, m);
    // Where the style leads the menu bar by Alt itself, Alt puts the bar in keyboard mode.
    EXPECT_TRUE(QApplication::activePopupWidget() == menu || window->menuBar()->activeAction() == menu->menuAction()) << k;
    while (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    QTest::keyClick(window->menuBar(), Qt::Key_Escape);
    window->slotView(SlotId::ic128)->setFocus();
  }
  window->board().offerBitmap(SlotId::ic32, test::pattern(32, 32));
  window->refresh();
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(file->isVisible() && window->action(Command::SaveMenu)->menu()->isVisible());
  while (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
  // Ctrl+Z takes the picture back, Ctrl+Y puts it there again.
  window->runCommand(Command::WipeOut);
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(window->board().slot(SlotId::ic32).filled());
  key(Qt::Key_Z, Qt::ControlModifier);
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_FALSE(window->board().slot(SlotId::ic32).filled());
}

// In both languages at the platform's font: every size caption shows whole, clear of the cells
// around it and drawn; every hint fits the status bar, shortened with an ellipsis if need be.
TEST_F(WindowTest, TextsFitTheirPlaceAndTheManualNamesEveryMenuItemInBothLanguages) {
  for (core::Language language : {core::Language::English, core::Language::French}) {
    window->switchLanguage(language);
    const QImage shot = window->grab().toImage();
    for (const char* name : {"Pan16Caption", "Pan32Caption", "Pan48Caption", "Pan128Caption"}) {
      const auto* label = window->findChild<QLabel*>(name);
      ASSERT_TRUE(label) << name;
      const QRect ink = label->fontMetrics().boundingRect(label->rect(), int(label->alignment()), label->text());
      EXPECT_TRUE(label->rect().contains(ink)) << name;
      for (const auto* cell : label->parentWidget()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(cell == label || !cell->geometry().intersects(label->geometry())) << name << " " << cell->objectName().toStdString();
      const QRect onShot(label->mapTo(window.get(), ink.topLeft()), ink.size());
      int dark = 0;
      for (int y = onShot.top(); y <= onShot.bottom(); ++y)
        for (int x = onShot.left(); x <= onShot.right(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
      EXPECT_GT(dark, ink.width()) << name;
      EXPECT_EQ(label->font(), window->findChild<QLabel*>("Pan16Caption")->font()) << name;
    }
    // The menu bar's menus open by Alt and a letter every keyboard has, each its own.
    std::set<int> tops;
    for (QAction* top : window->menuBar()->actions()) {
      const int letter = QKeySequence::mnemonic(top->text())[0].key();
      EXPECT_TRUE(letter >= Qt::Key_A && letter <= Qt::Key_Z && tops.insert(letter).second) << top->text().toStdString();
    }
    // One access letter in every menu item, none twice in a menu, and the item's words a keyword
    // of the manual's index in that language (the recent files, numbered items shown only when
    // they hold a file, aside).
    QHelpEngineCore manual(QStringLiteral(VEXILO_HELP_DIR) + (language == core::Language::French ? "/vexilof.qhc" : "/vexiloe.qhc"));
    manual.setReadOnly(true);
    ASSERT_TRUE(manual.setupData());
    for (QMenu* menu : window->findChildren<QMenu*>()) {
      if (menu == window->action(Command::ReopenMenu)->menu()) continue;
      std::set<QChar> letters;
      for (QAction* item : menu->actions()) {
        if (item->isSeparator()) continue;
        const QString caption = QString(item->text()).replace("&&", "");
        const qsizetype at = caption.indexOf('&');
        EXPECT_TRUE(at >= 0 && at + 1 < caption.size() && caption.indexOf('&', at + 1) < 0 &&
                    letters.insert(caption[at + 1].toLower()).second)
            << caption.toStdString();
        const QString words = caption.section('\t', 0, 0).remove('&');
        EXPECT_FALSE(manual.documentsForKeyword(words).isEmpty()) << "not in the manual: " << words.toStdString();
      }
    }
    // Every tab caption whole: no tab narrower than it asks to be.
    for (QTabWidget* pages : {window->pageMain(), window->pagePasteboard(), window->pagePalettes(), window->pageLarge()})
      for (int k = 0; k < pages->count(); ++k)
        EXPECT_GE(pages->tabBar()->tabRect(k).width(),
                  pages->tabBar()->fontMetrics().horizontalAdvance(pages->tabText(k)) +
                      pages->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, pages->tabBar()))
            << pages->tabText(k).toStdString();
    QStatusBar* bar = window->iconBar();
    for (QAction* item : window->findChildren<QAction*>()) {
      if (!item->statusTip().startsWith('.')) continue;
      item->showStatusText(window.get());
      const QString shown = bar->currentMessage();
      EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->width()) << shown.toStdString();
      // French hints whole; the English ones as they are given, shortened if need be.
      EXPECT_TRUE(shown == item->statusTip().mid(1) || (language == core::Language::English && shown.endsWith(QChar(0x2026))))
          << shown.toStdString();
      EXPECT_EQ(bar->toolTip(), item->statusTip().mid(1));
    }
  }
}

