// The one main window: the icon board, the pasteboard, the palettes, the large sizes and the dark
// appearance on their tabs, the main
// menu, the pop-up menu of every image and the status bar. It holds no format logic: commands
// act on the board model and the window repaints every image from it afterwards.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flows/command_context.h"
#include "flows/commands.h"
#include "core/file_helpers.h"
#include "flows/history.h"
#include "core/icon_set.h"
#include "flows/interaction.h"
#include "flows/menu_state.h"
#include "flows/save_flow.h"
#include "flows/settings.h"
#include "formats/file_formats.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QStatusBar;
class QTabWidget;

namespace vexilo::ui {

class PictureViewer;
class SlotView;

// The system's language identifiers (primary language in the low 10 bits, French = 0x0C).
struct SystemLanguages {
  std::uint16_t user = 0x09;
  std::uint16_t system = 0x09;
};
SystemLanguages systemLanguagesFromLocale();

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `prompter` may be null: the window then shows its own message boxes and file dialogs.
  MainWindow(core::SettingsStore& settingsStore, core::HelpViewer& help,
             SystemLanguages languages = systemLanguagesFromLocale(),
             core::Prompter* prompter = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  core::IconSet& board() { return board_; }
  const core::BoardHistory& history() const { return history_; }
  core::Language language() const { return language_; }
  const QRect& mainRect() const { return mainRect_; }
  const std::string& helpPath() const { return helpPath_; }
  std::int32_t timeZoneShift() const { return timeZoneShift_; }
  core::Prompter& prompter() { return *prompter_; }
  core::Settings& settings() { return settings_; }
  // What commands work with, in the language in use.
  core::CommandContext context();

  // A menu item, or the item of a menu or submenu.
  QAction* action(core::Command command) const;
  QMenu* popupMenu() const { return popup_; }
  SlotView* slotView(core::SlotId id) const;
  QWidget* framePanel(core::SlotId id) const;
  QTabWidget* pageMain() const { return pageMain_; }
  QTabWidget* pagePasteboard() const { return pagePB_; }
  QTabWidget* pagePalettes() const { return pagePal_; }
  QTabWidget* pageLarge() const { return pageLarge_; }
  // The dark appearance's tab: its pages of pictures, or the note saying the board has none.
  QTabWidget* pageDark() const { return pageDark_; }
  QLabel* darkNote() const { return darkNote_; }
  QStatusBar* iconBar() const;
  QLabel* statusPanel() const { return statusPanel_; }
  QProgressBar* progress() const { return progress_; }
  core::SlotId popupSlot() const { return popupSlot_; }
  // The main tab shown, and the pasteboard and palette image in view on theirs.
  core::MainTab shownTab() const;
  core::SlotId visiblePasteboard() const;
  core::SlotId visiblePalette() const;
  core::SlotId visibleLarge() const;
  // Drives the progress bar during long copies.
  core::ProgressSink& progressSink() { return progressSink_; }

  // Runs a menu command, then repaints; an item that runs nothing only repaints.
  void runCommand(core::Command command);
  // Registers what an item does, in place of what it did before.
  void setCommand(core::Command command, std::function<void()> run);
  // Called by a command that wrote the whole family: once the command's step is made, the
  // board counts as saved.
  void boardSaved() { savedInCommand_ = true; }
  // Whether the board's unsaved changes may go (closing, File > New): the question Save,
  // Discard, Cancel when there are any; Save writes the icns family.
  bool mayReplaceBoard();
  // Runs a command that writes a file; once written, the status bar names it with its size, and
  // a `family` written leaves the board saved.
  core::Outcome runSave(const std::function<core::Outcome(core::CommandContext&)>& command, bool family);
  // A save of the format table's: its dialog, its question, its encoder.
  core::Outcome saveFormat(const formats::FileFormat& format, const formats::Encoder& encoder);
  // A message across the status bar, shortened to fit; the whole text as the bar's tip.
  void showStatus(const QString& message);

  void selectSlot(core::SlotId id);
  // The slot's picture in the viewer window, at real size or zoomed.
  void viewSlot(core::SlotId id);
  // The board's source picture there.
  void viewSource();
  PictureViewer* viewer() const { return viewer_; }
  PictureViewer* makeViewer();  // the viewer window, made when first asked for
  // Readies the pop-up menu for `id`, as opening it there does: the image its commands act on
  // and the states of its items.
  void preparePopup(core::SlotId id);
  // The same for a right click at `at` in the slot's control: on a pasteboard, its picture there
  // is what Copy This Picture copies.
  void preparePopupAt(core::SlotId id, QPoint at);
  // Reads a file onto the board (File > Import, Reopen): its path in the status bar, the
  // reader of its kind, the recent files.
  void openIconFile(const std::string& path);
  // Files named on the command line or dropped on the window, each read as File > Import
  // reads it, in order.
  void openIconFiles(const QStringList& paths);
  void switchLanguage(core::Language language);
  void applyLanguage();
  // Repaints every image control from the board.
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildBoardTab(QWidget* page);
  // A main tab holding a page of tabs, one image each; returns the page.
  QTabWidget* addPagesTab(const char* tabName, const char* pagesName, const char* caption);
  void buildImageTab(QTabWidget* pages, const char* tabName, const char* caption,
                     core::SlotId id, const QColor& panelColour);
  // The dark family's square colour pictures: 16 to 128 on one page, the large ones on theirs.
  void buildDarkTab();
  void buildMenus();
  // The items of the format table's encoders placed in these groups of `menu`, separated.
  void addSaveItems(QMenu* menu, std::initializer_list<formats::SaveMenu> groups);
  QAction* addItem(QMenu* menu, core::Command command);
  QMenu* addSubmenu(QMenu* menu, core::Command command);
  void startUp();
  void applyPngEffort();
  // Wires a slot's control to the selection, the pop-up, the arrow keys and the focus frame.
  void connectView(SlotView* view);
  // The keyboard's own commands: F10 and Alt for the menu bar, Ctrl+S for the Save submenu,
  // the Menu key and Shift+F10 for the pop-up.
  void buildKeys();
  void openMenuBar();
  void openSaveMenu();
  void popupFromKeyboard();
  void moveSelection(core::SlotId from, int key);
  void showFocus(core::SlotId id, bool focused);
  // Shows `path` in the status panel, shortened in the middle to fit; the whole as its tip.
  void showPath(const QString& path);
  void displayHint(const QString& hint);
  void showRecentMenu();
  void onFileMenu();
  void onEditMenu();
  void onLanguageMenu();
  void onSaveImageMenu();
  void onColourDepthMenu();
  void onPageMainChanged(int index);
  void onPagePalChanged(int index);
  void drawVisiblePalette();
  void reopen(int item);
  // File > New: every tab emptied, the history and the imported name forgotten.
  void newBoard();
  // What the enabling rules of the menus look at.
  core::MenuInput menuInput() const;
  void applyStates(const core::ItemStates& states);
  void updateEditItems();

  class WindowProgress : public core::ProgressSink {
   public:
    explicit WindowProgress(MainWindow& window) : window_(window) {}
    void begin(int maximum) override;
    void step() override;
    void end() override;

   private:
    MainWindow& window_;
  };

  core::IconSet board_;
  core::BoardHistory history_;
  bool savedInCommand_ = false;
  WindowProgress progressSink_{*this};
  core::Settings settings_;
  core::HelpViewer& help_;
  SystemLanguages languages_;
  std::unique_ptr<core::Prompter> ownPrompter_;
  core::Prompter* prompter_ = nullptr;
  std::string lastImported_;                     // whose name save dialogs propose
  std::string lastOpened_;                       // the file Tools > Check File checks
  std::unique_ptr<core::Prompter> savePrompter_;  // prompter_ with the save dialogs' defaults

  core::Language language_ = core::Language::English;
  std::string helpPath_;
  QRect mainRect_;
  std::int32_t timeZoneShift_ = 0;
  bool started_ = false;
  bool hintsInstalled_ = false;
  bool altAlone_ = false;  // Alt is down and no other key came since
  core::RecentMenu recent_;
  core::SlotId popupSlot_ = core::SlotId::ic128;
  PictureViewer* viewer_ = nullptr;  // made when first asked for
  std::optional<core::Bitmap> popupPicture_;  // the pasteboard picture under the right click

  QTabWidget* pageMain_ = nullptr;
  QTabWidget* pagePB_ = nullptr;
  QTabWidget* pagePal_ = nullptr;
  QTabWidget* pageLarge_ = nullptr;
  QTabWidget* pageDark_ = nullptr;
  QStackedWidget* darkStack_ = nullptr;
  QLabel* darkNote_ = nullptr;
  std::vector<SlotView*> darkViews_;
  QLabel* statusPanel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QMenu* popup_ = nullptr;
  std::map<core::Command, QAction*> actions_;
  std::map<core::Command, std::function<void()>> commands_;
  std::array<SlotView*, core::kSlotCount> views_{};
  std::array<QWidget*, core::kSlotCount> frames_{};
};

}  // namespace vexilo::ui
