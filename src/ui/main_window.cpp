/*
 * The main window: a fixed-size board of slot views on five tabs, the menus, the keys and the
 * command dispatch. setCommand stores a handler per command, here and in the install…Commands
 * functions, and addItem stores each menu action per command. Every item triggers runCommand,
 * which wraps the handler in one undo step, then refreshes the views and item states. startUp runs
 * at the first show: it reads settings, language, recent files and help path, and applyLanguage
 * gives the items their texts and reveals the menus kept hidden until then. Files arrive through
 * Import, Reopen or a drop and are read on a worker thread by openIconFile, then applied to the
 * board as one undo step.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <system_error>
#include <tuple>
#include <string_view>
#include <utility>

#include "codecs/png_codec.h"
#include "flows/edit_commands.h"
#include "core/file_helpers.h"
#include "flows/help_path.h"
#include "core/messages.h"
#include "core/string_table.h"
#include "flows/unsaved_changes.h"
#include "imageops/all_sizes.h"
#include "imageops/masks.h"
#include "mac/icns.h"
#include "mac/palette_swatches.h"
#include "formats/doctor.h"
#include "formats/open_command.h"
#include "formats/save_format.h"
#include "formats/sized_family.h"
#include "ui/edit_commands.h"
#include "ui/help_commands.h"
#include "ui/icon_group_dialog.h"
#include "ui/import_tab.h"
#include "ui/pasteboard_pick.h"
#include "ui/qt_clipboard.h"
#include "ui/picture_viewer.h"
#include "ui/save_defaults.h"
#include "ui/slot_caption.h"
#include "ui/qt_prompter.h"
#include "ui/windows_commands.h"
#include "ui/slot_view.h"

namespace vexilo::ui {

using core::Command;
using core::SlotId;

namespace {

// The background of the board and of the pasteboard sheets; selectSlot also paints it back on the
// frame that loses the selection.
const QColor kCreamColour(255, 251, 240);
// The fill of the selected slot's frame.
const QColor kSelectedColour(192, 220, 192);
const QColor kFocusColour(0, 0, 128);  // the focus frame, a line apart from the selection's fill
const QColor kDarkPanelColour(40, 40, 44);  // the dark appearance's pictures are seen on dark
// The fixed width of the central widget and of the main tab widget; applyLanguage shrinks the tab
// captions to fit it, less 4 pixels.
constexpr int kClientWidth = 342;
// A file read that ends sooner than this never shows the progress bar.
constexpr int kProgressDelayMs = 500;
constexpr int kPageHeight = 390;
constexpr int kStatusHeight = 19;

QString text(int id, core::Language language) {
  return QString::fromStdString(core::loadLocalString(id, language));
}

// Without setAutoFillBackground a plain QWidget or QFrame does not draw its Window colour, and the
// new palette would not show.
void paint(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// The cells of the board: slot, band, x of the frame panel, frame panel name.
struct Cell {
  SlotId slot;
  int band;  // 0 Pan16, 1 Pan32, 2 Pan48, 3 Pan128
  // The left edge of the cell's frame inside its band; its top comes from kCellY for the band.
  int x;
  const char* frameName;
};
// Each slot appears once. moveSelection and the caption fitting in buildBoardTab look up cells
// here.
constexpr Cell kCells[] = {  // in reading order, which is the order Tab takes
    {SlotId::ic16, 0, 45, "Panel8"},   {SlotId::im16, 0, 76, "Panel9"},
    {SlotId::ic12, 0, 235, "Panel10"}, {SlotId::im12, 0, 267, "Panel11"},
    {SlotId::ic32, 1, 27, "Panel4"},   {SlotId::im32, 1, 75, "Panel5"},
    {SlotId::icNB, 1, 216, "Panel6"},  {SlotId::imNB, 1, 265, "Panel7"},
    {SlotId::ic48, 2, 41, "Panel2"},   {SlotId::im48, 2, 228, "Panel3"},
    {SlotId::ic128, 3, 3, "ppic128"},  {SlotId::im128, 3, 184, "Panel1"},
};

// views_ and frames_ are arrays indexed by a slot's underlying value.
constexpr std::size_t at(SlotId id) { return static_cast<std::size_t>(id); }

// An item's object name: its command's.
QString itemName(Command command) {
  const std::string_view name = core::commandName(command);
  // The size is passed explicitly, because a string_view need not end in a null character.
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

SystemLanguages systemLanguagesFromLocale() {
  // One locale stands for both the user's and the system's language here.
  const std::uint16_t id = QLocale::system().language() == QLocale::French ? 0x0C : 0x09;
  return {id, id};
}

MainWindow::MainWindow(core::SettingsStore& settingsStore, core::HelpViewer& help,
                       SystemLanguages languages, core::Prompter* prompter, QWidget* parent)
    : QMainWindow(parent), settings_(settingsStore), help_(help), languages_(languages) {
  // A prompter passed in is used as it is. Otherwise the window owns a QtPrompter, whose lambdas
  // read language_ and helpPath_ at each call, so later changes of language reach it.
  if (prompter) {
    prompter_ = prompter;
  } else {
    ownPrompter_ = std::make_unique<QtPrompter>(
        this, [this] { return language_; }, [this] { return helpPath_; }, help_);
    prompter_ = ownPrompter_.get();
  }
  // Built after prompter_ is set, since it wraps that prompter together with the settings and
  // lastImported_.
  savePrompter_ = std::make_unique<SaveDefaultsPrompter>(*prompter_, settings_, lastImported_);
  setObjectName("IconEdit");
  setAcceptDrops(true);
  setWindowTitle("Vexilo");
  QFont small = font();
  small.setPixelSize(11);  // the compact face the fixed layout was drawn for
  setFont(small);

  auto* central = new QWidget(this);
  // The central area never resizes, so every position on the board below can be given in pixels.
  central->setFixedSize(kClientWidth, kPageHeight);
  setCentralWidget(central);
  pageMain_ = new QTabWidget(central);
  pageMain_->setObjectName("PageMain");
  pageMain_->setGeometry(0, 0, kClientWidth, kPageHeight);
  // Five captions in a window of fixed width: every tab stays in view, its caption shortened
  // when need be, rather than scrolling some out of sight.
  pageMain_->setUsesScrollButtons(false);
  pageMain_->setElideMode(Qt::ElideRight);

  auto* tabMac = new QWidget;
  tabMac->setObjectName("TabMac");
  buildBoardTab(tabMac);
  // Main tab index 0. The others follow in the order they are added: Pasteboard 1, Palettes 2,
  // Large Sizes 3, Dark 4. shownTab and applyLanguage depend on that order.
  pageMain_->addTab(tabMac, "Iconaria");

  pagePB_ = addPagesTab("TabPB", "PagePB", "Pasteboard");
  buildImageTab(pagePB_, "TabPB16", "16*16", SlotId::PB16, kCreamColour);
  buildImageTab(pagePB_, "TabPB32", "32*32", SlotId::PB32, kCreamColour);
  buildImageTab(pagePB_, "TabPB48", "48*48", SlotId::PB48, kCreamColour);
  buildImageTab(pagePB_, "TabPB128", "128*128", SlotId::PB128, kCreamColour);

  pagePal_ = addPagesTab("TabPal", "PagePal", "Palettes");
  buildImageTab(pagePal_, "TabPal16", "16 Colors", SlotId::ipal16, Qt::white);
  buildImageTab(pagePal_, "TabPalIcon", "Icon Palette", SlotId::ipalicon, Qt::white);
  buildImageTab(pagePal_, "TabPal256", "256 Colors", SlotId::ipal256, Qt::white);
  // The Palettes tab opens on 256 colours; drawVisiblePalette draws whichever palette is in view
  // when the tab is shown.
  pagePal_->setCurrentIndex(2);

  pageLarge_ = addPagesTab("TabLarge", "PageLarge", "Large Sizes");
  buildImageTab(pageLarge_, "TabLarge256", "256*256", SlotId::ic256, Qt::white);
  buildImageTab(pageLarge_, "TabLarge512", "512*512", SlotId::ic512, Qt::white);
  buildImageTab(pageLarge_, "TabLarge1024", "1024*1024", SlotId::ic1024, Qt::white);
  buildDarkTab();
  // The board comes forward first, whatever tab was added last.
  pageMain_->setCurrentIndex(0);

  auto* bar = new QStatusBar(this);
  bar->setObjectName("IconBar");
  bar->setSizeGripEnabled(false);
  bar->setFixedHeight(kStatusHeight);
  // Holds the path of the last file read; showPath shortens it in the middle to this width.
  statusPanel_ = new QLabel(bar);
  statusPanel_->setFixedWidth(150);
  bar->addWidget(statusPanel_);
  setStatusBar(bar);

  buildMenus();
  buildKeys();
  connect(pageMain_, &QTabWidget::currentChanged, this, &MainWindow::onPageMainChanged);
  connect(pagePal_, &QTabWidget::currentChanged, this, &MainWindow::onPagePalChanged);
  // Which pasteboard or large slot is in view decides what Cut and Paste act on.
  for (QTabWidget* pages : {pagePB_, pageLarge_})
    connect(pages, &QTabWidget::currentChanged, this, [this] { updateEditItems(); });

  // Import adds to the board, one step to take back: nothing to ask first.
  setCommand(Command::Import, [this] {
    core::CommandContext ctx = context();
    if (const auto path = formats::askFileToImport(ctx)) {
      // The board comes forward first; openIconFile may then bring forward the tab where the
      // file's pictures went.
      pageMain_->setCurrentIndex(0);
      openIconFile(*path);
    }
  });
  // Every save of the menus: a row of the format table and one of its encoders.
  for (const formats::FileFormat& format : formats::fileFormats())
    for (const formats::Encoder* encoder : {&format.family, &format.slot})
      if (encoder->command) setCommand(*encoder->command, [this, &format, encoder] { saveFormat(format, *encoder); });
  installEditCommands(*this);
  installHelpCommands(*this, help_);
  installWindowsCommands(*this);
  // Acts on popupSlot_, the slot whose pop-up menu was prepared last.
  setCommand(Command::CreateMask, [this] { imageops::createMask(board_, popupSlot_); });
  setCommand(Command::CreateAllMasks, [this] { imageops::createAllMasks(board_); });
  setCommand(Command::CreateAllSizes, [this] {
    // Options says whether the new square pictures are macOS app icons.
    const auto shape = settings_.readMacosShape() ? std::optional(imageops::AppIconShaping{imageops::ArtworkFit::Contain, 0}) : std::nullopt;
    // The sizes are made from the selected slot, with or without macOS shaping as Options says.
    imageops::createAllSizes(board_, board_.selected(), shape);
  });
  // Only a setting changes; runCommand still records a step, and the board is the same in it.
  setCommand(Command::MacosShapeAllSizes, [this] { settings_.writeMacosShape(!settings_.readMacosShape()); });
  setCommand(Command::SmallestFiles, [this] {
    settings_.writeSmallestFiles(!settings_.readSmallestFiles());
    // Applied at once, so the very next PNG written uses the new effort.
    applyPngEffort();
  });
  setCommand(Command::CheckFile, [this] {
    // Does nothing until a file has been read since start.
    if (lastOpened_.empty()) return;
    const std::vector<formats::Finding> findings = formats::checkIconFile(lastOpened_);
    prompter_->showReport(formats::doctorReport(lastOpened_, findings, language_), formats::doctorReportKind(findings));
  });
  setCommand(Command::ViewPicture, [this] { viewSlot(popupSlot_); });
  setCommand(Command::CopyThisPicture, [this] {
    // popupPicture_ is set only by a right-click on a pasteboard (preparePopupAt); otherwise
    // nothing is copied.
    if (popupPicture_) QtClipboard().setBitmap(*popupPicture_);
  });
  // Not an undo step (see runCommand): newBoard replaces the history.
  setCommand(Command::NewFamily, [this] { newBoard(); });
  setCommand(Command::Quit, [this] { close(); });
  setCommand(Command::Undo, [this] { history_.undo(board_); });
  setCommand(Command::Redo, [this] { history_.redo(board_); });
  setCommand(Command::UseEnglish, [this] { switchLanguage(core::Language::English); });
  setCommand(Command::UseFrench, [this] { switchLanguage(core::Language::French); });
  // Ties the command list to the recent menu: its last item must be Reopen5, so a change in kItems
  // cannot leave items without commands.
  static_assert(core::reopenItem(core::RecentMenu::kItems - 1) == Command::Reopen5);
  // k is captured by value, so each item reopens its own line.
  for (int k = 0; k < core::RecentMenu::kItems; ++k) setCommand(core::reopenItem(k), [this, k] { reopen(k); });

  // Fixed size: the menu bar, the pages and the status bar, whatever the menus' captions.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

MainWindow::~MainWindow() {
  // The widgets inside go after this part of the window has: their last signals (the focus
  // leaving a slot, tabs taken away) must not reach it.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

void MainWindow::buildBoardTab(QWidget* page) {
  auto* panMac = new QFrame(page);
  panMac->setObjectName("PanMac");
  panMac->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  paint(panMac, kCreamColour);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panMac);

  // Four bands aligned to the bottom, from top to bottom 16, 32, 48 and 128.
  auto* bands = new QVBoxLayout(panMac);
  // The stretch added first takes the space above, so the bands sit at the bottom with one pixel
  // below.
  bands->setContentsMargins(0, 0, 0, 1);
  bands->setSpacing(0);
  bands->addStretch();
  static constexpr const char* kBandNames[] = {"Pan16", "Pan32", "Pan48", "Pan128"};
  static constexpr const char* kBandCaptions[] = {"16*16 - 16*12", "32*32", "48*48", "128*128"};
  static constexpr int kBandHeights[] = {70, 70, 70, 144};
  // The top of every cell in each band, in the same order as the band names.
  static constexpr int kCellY[] = {22, 16, 7, 3};
  std::array<QFrame*, 4> band{};
  std::array<QLabel*, 4> caption{};
  for (int b = 0; b < 4; ++b) {
    band[b] = new QFrame(panMac);
    band[b]->setObjectName(kBandNames[b]);
    band[b]->setFixedSize(326, kBandHeights[b]);
    band[b]->setFrameStyle(QFrame::Panel | QFrame::Raised);
    caption[b] = new QLabel(kBandCaptions[b], band[b]);
    caption[b]->setObjectName(QString(kBandNames[b]) + "Caption");
    caption[b]->setAlignment(Qt::AlignCenter);
    bands->addWidget(band[b], 0, Qt::AlignHCenter);
  }
  for (const Cell& cell : kCells) {
    const int image = core::controlSize(cell.slot).width;
    // The white panel's size plus its margin in the cream frame. Worked: 32 gives 32 + 4 + 6 = 42;
    // 128 gives 128 + 4 + 7 = 139.
    const int frameSize = image + 4 + (image == 128 ? 7 : 6);
    auto* frame = new QFrame(band[cell.band]);
    frame->setObjectName(cell.frameName);
    frame->setGeometry(cell.x, kCellY[cell.band], frameSize, frameSize);
    paint(frame, kCreamColour);
    auto* white = new QFrame(frame);
    white->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    white->setLineWidth(1);
    // The sunken white panel sits 3 pixels inside the cream frame, and the view 2 pixels inside
    // the white panel.
    white->setGeometry(3, 3, image + 4, image + 4);
    paint(white, Qt::white);
    auto* view = new SlotView(board_, cell.slot, white);
    view->move(2, 2);
    views_[at(cell.slot)] = view;
    // For a board slot the frame is the cream cell that selectSlot repaints and showFocus
    // outlines.
    frames_[at(cell.slot)] = frame;
    connectView(view);
  }
  // Each band's caption sits in the gap between its left and right cells, all in one face,
  // small enough for every whole caption to show in its gap.
  QFont face = font();
  for (int b = 0; b < 4; ++b) {
    // Each cell falls to the left or right of the band's middle by its centre, and the gap between
    // the two sides holds the caption.
    const int middle = band[b]->width() / 2;
    int left = 0, right = band[b]->width();
    for (const Cell& cell : kCells) {
      if (cell.band != b) continue;
      const QRect r = frames_[at(cell.slot)]->geometry();
      // left becomes the right edge of the rightmost left-hand cell, right the left edge of the
      // leftmost right-hand cell. Worked for 48*48: ic48 at 41, 58 wide, gives left 99; im48 at
      // 228 gives right 228, a gap of 129.
      if (r.center().x() < middle)
        left = std::max(left, r.right() + 1);
      else
        right = std::min(right, r.left());
    }
    caption[b]->setGeometry(left, 0, right - left, kBandHeights[b]);
    auto tooWide = [&] { return QFontMetrics(face).boundingRect(caption[b]->text()).width() > right - left - 2; };
    // Condensed first, then one pixel smaller at a time down to 8. The face carries from band to
    // band, so it only shrinks, and the last face is the one that fits every gap.
    if (tooWide()) face.setStretch(QFont::Condensed);
    while (tooWide() && face.pixelSize() > 8) face.setPixelSize(face.pixelSize() - 1);
  }
  for (QLabel* label : caption) label->setFont(face);

  // Parented to the board's page and hidden; WindowProgress::begin places it across the page's
  // foot when a read lasts.
  progress_ = new QProgressBar(page);
  progress_->setObjectName("Progress");
  progress_->setGeometry(148, 2, 25, 16);
  progress_->setRange(0, 100);
  progress_->hide();
}

// A page of the main tabs holding a tab widget of its own, without margins; it is added at the
// next main index.
QTabWidget* MainWindow::addPagesTab(const char* tabName, const char* pagesName, const char* caption) {
  auto* tab = new QWidget;
  tab->setObjectName(tabName);
  auto* pages = new QTabWidget(tab);
  pages->setObjectName(pagesName);
  (new QVBoxLayout(tab))->addWidget(pages);
  tab->layout()->setContentsMargins(0, 0, 0, 0);
  pageMain_->addTab(tab, caption);
  return pages;
}

// A tab sheet showing one slot, its view centred in a painted panel.
void MainWindow::buildImageTab(QTabWidget* pages, const char* tabName, const char* caption,
                               SlotId id, const QColor& panelColour) {
  auto* sheet = new QWidget;
  sheet->setObjectName(tabName);
  auto* panel = new QFrame(sheet);
  paint(panel, panelColour);
  auto* sheetLayout = new QVBoxLayout(sheet);
  sheetLayout->setContentsMargins(1, 1, 1, 1);
  sheetLayout->addWidget(panel);
  auto* view = new SlotView(board_, id, panel);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(view, 0, Qt::AlignCenter);
  views_[at(id)] = view;
  // The sheet is a plain QWidget, so showFocus, which needs a QFrame, outlines the panel instead.
  frames_[at(id)] = sheet;  // the tab sheet marks the selection of these images
  connectView(view);
  pages->addTab(sheet, caption);
}

void MainWindow::buildDarkTab() {
  auto* tab = new QWidget;
  tab->setObjectName("TabDark");
  // Page 0 is the note shown when the board has no dark family, page 1 the dark pictures; refresh
  // chooses between them.
  darkStack_ = new QStackedWidget(tab);
  (new QVBoxLayout(tab))->addWidget(darkStack_);
  tab->layout()->setContentsMargins(0, 0, 0, 0);
  darkNote_ = new QLabel;
  darkNote_->setObjectName("DarkNote");
  darkNote_->setAlignment(Qt::AlignCenter);
  darkNote_->setWordWrap(true);
  darkNote_->setMargin(24);
  darkStack_->addWidget(darkNote_);
  pageDark_ = new QTabWidget;
  pageDark_->setObjectName("PageDark");
  darkStack_->addWidget(pageDark_);
  // Shown as they are: the dark family is filled by the files read, and edited by none of the
  // commands, so its pictures take no selection, focus or pop-up.
  const auto darkView = [this](SlotId id, QWidget* parent) {
    // The view asks board_.dark() at each paint, so it follows whatever dark family the last read
    // left. It is not put in views_ or connected by connectView, so the selection, arrow keys and
    // pop-up never reach it.
    auto* view = new SlotView([this] { return board_.dark(); }, id, parent);
    // The prefix keeps the names apart from the board's views of the same slots.
    view->setObjectName(QStringLiteral("Dark") + view->objectName());
    view->setFocusPolicy(Qt::NoFocus);
    darkViews_.push_back(view);
    return view;
  };
  const auto sheet = [this](const char* name, const char* caption) {
    auto* panel = new QFrame;
    panel->setObjectName(name);
    paint(panel, kDarkPanelColour);
    pageDark_->addTab(panel, caption);
    return panel;
  };
  QFrame* small = sheet("TabDarkSmall", "16 - 128");
  auto* row = new QHBoxLayout(small);
  row->addStretch();
  // The four small sizes in one row, centred between the stretches.
  for (SlotId id : {SlotId::ic16, SlotId::ic32, SlotId::ic48, SlotId::ic128}) row->addWidget(darkView(id, small), 0, Qt::AlignCenter);
  row->addStretch();
  for (const auto& [id, name, caption] : {std::tuple{SlotId::ic256, "TabDark256", "256*256"},
                                          std::tuple{SlotId::ic512, "TabDark512", "512*512"},
                                          std::tuple{SlotId::ic1024, "TabDark1024", "1024*1024"}}) {
    QFrame* panel = sheet(name, caption);
    (new QVBoxLayout(panel))->addWidget(darkView(id, panel), 0, Qt::AlignCenter);
    panel->layout()->setContentsMargins(0, 0, 0, 0);
  }
  pageMain_->addTab(tab, "Dark");
}

void MainWindow::connectView(SlotView* view) {
  connect(view, &SlotView::pressed, this, &MainWindow::selectSlot);
  connect(view, &SlotView::popupRequested, this, [this, view](SlotId slot, QPoint pos) {
    // Mapped into the view's coordinates, so preparePopupAt can find the pasteboard picture under
    // the click.
    preparePopupAt(slot, view->mapFromGlobal(pos));
    popup_->popup(pos);
  });
  connect(view, &SlotView::arrowPressed, this, &MainWindow::moveSelection);
  connect(view, &SlotView::focusChanged, this, &MainWindow::showFocus);
  connect(view, &SlotView::viewRequested, this, &MainWindow::viewSlot);
}

PictureViewer* MainWindow::makeViewer() {
  // Made once, parented to the window, then reused.
  if (viewer_) return viewer_;
  viewer_ = new PictureViewer(board_, this);
  // A hotspot set in the viewer is a change like any command's: one step to undo.
  connect(viewer_, &PictureViewer::hotspotClicked, this, [this](SlotId id, core::Hotspot pixel) {
    // The click does not go through runCommand, so the step is opened and closed here, and refresh
    // shows the result.
    history_.begin(board_);
    board_.setHotspot(id, pixel);
    history_.commit(board_);
    refresh();
  });
  return viewer_;
}

void MainWindow::viewSlot(SlotId id) { makeViewer()->showSlot(id, language_); }

void MainWindow::viewSource() { makeViewer()->showSource(language_); }

QAction* MainWindow::addItem(QMenu* menu, Command command) {
  // The text stays empty until applyLanguage. The action is stored by command, and every trigger
  // goes through runCommand.
  auto* item = menu->addAction(QString());
  item->setObjectName(itemName(command));
  actions_[command] = item;
  connect(item, &QAction::triggered, this, [this, command] { runCommand(command); });
  return item;
}

QMenu* MainWindow::addSubmenu(QMenu* menu, Command command) {
  auto* sub = new QMenu(menu);
  sub->setObjectName(itemName(command));
  sub->menuAction()->setObjectName(itemName(command));
  // The submenu's own action is what gets stored, so enabling or hiding it acts on the submenu as
  // a whole.
  actions_[command] = sub->menuAction();
  menu->addMenu(sub);
  return sub;
}

void MainWindow::addSaveItems(QMenu* menu, std::initializer_list<formats::SaveMenu> groups) {
  for (formats::SaveMenu group : groups) {
    // A separator comes before every group but the first. Worked: {Family, Cursor} on the Save
    // menu, which already holds the Mac submenu, gets none before Family and one before Cursor.
    // Items keep the order of the format table.
    if (!menu->isEmpty() && group != *groups.begin()) menu->addSeparator();
    for (const formats::FileFormat& format : formats::fileFormats())
      for (const formats::Encoder* encoder : {&format.family, &format.slot})
        if (encoder->menu == group && encoder->command) addItem(menu, *encoder->command);
  }
}

void MainWindow::buildMenus() {
  auto topMenu = [this](Command command) {
    auto* m = new QMenu(this);
    m->setObjectName(itemName(command));
    m->menuAction()->setObjectName(itemName(command));
    actions_[command] = m->menuAction();
    menuBar()->addMenu(m);
    return m;
  };

  QMenu* file = topMenu(Command::FileMenu);
  addItem(file, Command::NewFamily);
  addItem(file, Command::Import)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  QMenu* save = addSubmenu(file, Command::SaveMenu);
  addSaveItems(addSubmenu(save, Command::SaveMacIconMenu), {formats::SaveMenu::MacIcon});
  addSaveItems(save, {formats::SaveMenu::Family, formats::SaveMenu::Cursor});
  file->addSeparator();
  addItem(file, Command::PrinterSetup);
  addItem(file, Command::Print)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  file->addSeparator();
  QMenu* reopen = addSubmenu(file, Command::ReopenMenu);
  // Their texts and visibility come from showRecentMenu.
  for (int k = 0; k < core::RecentMenu::kItems; ++k) addItem(reopen, core::reopenItem(k));
  file->addSeparator();
  addItem(file, Command::Quit);
  // The File menu's states are worked out each time it opens.
  connect(file, &QMenu::aboutToShow, this, &MainWindow::onFileMenu);

  QMenu* edit = topMenu(Command::EditMenu);
  addItem(edit, Command::Undo)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  addItem(edit, Command::Redo)->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  edit->addSeparator();
  addItem(edit, Command::Cut)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  addItem(edit, Command::Copy)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  addItem(edit, Command::Paste)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  edit->addSeparator();
  addItem(edit, Command::CreateAllMasks);
  addItem(edit, Command::CreateAllSizes);
  edit->addSeparator();
  addItem(edit, Command::WipeOut)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(edit, &QMenu::aboutToShow, this, &MainWindow::onEditMenu);

  QMenu* options = topMenu(Command::OptionsMenu);
  QMenu* language = addSubmenu(options, Command::LanguageMenu);
  // The group makes the two items exclusive; onLanguageMenu checks the current language each time
  // the menu opens.
  auto* languages = new QActionGroup(language);  // one language or the other, shown as a choice
  for (Command command : {Command::UseEnglish, Command::UseFrench}) {
    QAction* item = addItem(language, command);
    item->setCheckable(true);
    languages->addAction(item);
  }
  connect(language, &QMenu::aboutToShow, this, &MainWindow::onLanguageMenu);
  QMenu* icoSizes = addSubmenu(options, Command::IcoSizesMenu);  // its commands: windows_commands.cpp
  auto* icoSizeChoice = new QActionGroup(icoSizes);
  for (Command command : {Command::UseBoardIcoSizes, Command::UseWindowsIcoSizes}) {
    QAction* item = addItem(icoSizes, command);
    item->setCheckable(true);
    icoSizeChoice->addAction(item);
  }
  QAction* shapeSizes = addItem(options, Command::MacosShapeAllSizes);
  shapeSizes->setCheckable(true);
  QAction* smallest = addItem(options, Command::SmallestFiles);
  smallest->setCheckable(true);
  connect(options, &QMenu::aboutToShow, this, [this, shapeSizes, smallest] {
    shapeSizes->setChecked(settings_.readMacosShape());
    smallest->setChecked(settings_.readSmallestFiles());
  });
  // The menu bar shows only File and Edit until applyLanguage.
  options->menuAction()->setVisible(false);  // until the texts are applied

  QMenu* tools = topMenu(Command::ToolsMenu);
  addItem(tools, Command::CheckFile);
  // Check File is enabled only once a file has been read.
  connect(tools, &QMenu::aboutToShow, this, [this] { applyStates(core::toolsMenuStates(!lastOpened_.empty())); });
  tools->menuAction()->setVisible(false);

  QMenu* helpMenu = topMenu(Command::HelpMenu);
  addItem(helpMenu, Command::HelpTopics)->setShortcut(QKeySequence(Qt::Key_F1));
  addItem(helpMenu, Command::HelpSearch);
  addItem(helpMenu, Command::HelpIndex);
  helpMenu->addSeparator();
  addItem(helpMenu, Command::OnlineSupport);
  helpMenu->addSeparator();
  addItem(helpMenu, Command::About);
  helpMenu->menuAction()->setVisible(false);

  popup_ = new QMenu(this);
  popup_->setObjectName("PopIcon");
  addItem(popup_, Command::ViewPicture);
  popup_->addSeparator();
  addItem(popup_, Command::PopupCut);
  addItem(popup_, Command::PopupCopy);
  addItem(popup_, Command::CopyThisPicture);
  addItem(popup_, Command::PopupPaste);
  popup_->addSeparator();
  QMenu* depth = addSubmenu(popup_, Command::ColourDepthMenu);
  auto* radio = new QActionGroup(depth);
  for (Command command :
       {Command::ConvertTo32Bits, Command::ConvertTo8Bits, Command::ConvertTo4Bits, Command::ConvertTo1Bit}) {
    QAction* item = addItem(depth, command);
    item->setCheckable(true);
    radio->addAction(item);
  }
  // Lets every depth item be unchecked at once.
  radio->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  // The depth items' states come from whatever handler is registered under ColourDepthMenu.
  connect(depth, &QMenu::aboutToShow, this, &MainWindow::onColourDepthMenu);
  QMenu* rotation = addSubmenu(popup_, Command::RotationMenu);
  for (Command command : {Command::Rotate180, Command::RotateRight, Command::RotateLeft, Command::FlipHorizontal,
                          Command::FlipVertical})
    addItem(rotation, command);
  addItem(popup_, Command::CountColours);
  QMenu* premultiplication = addSubmenu(popup_, Command::PremultiplicationMenu);
  addItem(premultiplication, Command::Premultiply);
  addItem(premultiplication, Command::Demultiply);
  popup_->addSeparator();
  QMenu* saveImage = addSubmenu(popup_, Command::SaveImageMenu);
  addSaveItems(saveImage, {formats::SaveMenu::SlotPicture, formats::SaveMenu::SlotMac, formats::SaveMenu::SlotWindows});
  connect(saveImage, &QMenu::aboutToShow, this, &MainWindow::onSaveImageMenu);
  popup_->addSeparator();
  addItem(popup_, Command::CreateMask);

  // The pop-up is a window of its own: its hints stop there unless passed on to this window.
  popup_->installEventFilter(this);
  // Only submenus that already exist as children of the pop-up get the filter; one added after
  // this line would not pass its hints on.
  for (QMenu* sub : popup_->findChildren<QMenu*>()) sub->installEventFilter(this);
}

void MainWindow::buildKeys() {
  // Window actions with no menu item: their shortcuts work without any menu open.
  auto key = [this](const char* name, QList<QKeySequence> keys, void (MainWindow::*run)()) {
    auto* item = new QAction(this);
    item->setObjectName(name);
    item->setShortcuts(keys);
    addAction(item);
    connect(item, &QAction::triggered, this, run);
  };
  key("KeyMenuBar", {QKeySequence(Qt::Key_F10)}, &MainWindow::openMenuBar);
  key("KeySave", {QKeySequence(Qt::CTRL | Qt::Key_S)}, &MainWindow::openSaveMenu);
  key("KeyPopup", {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)},
      &MainWindow::popupFromKeyboard);
}

void MainWindow::openMenuBar() { menuBar()->setActiveAction(action(Command::FileMenu)); }

void MainWindow::openSaveMenu() {
  // The File menu opens as a click would open it, then its Save submenu beside it.
  openMenuBar();
  QMenu* file = action(Command::FileMenu)->menu();
  QAction* save = action(Command::SaveMenu);
  // The Save submenu is made active only when the File menu actually opened and Save is enabled.
  if (file->isVisible() && save->isEnabled()) file->setActiveAction(save);
}

void MainWindow::popupFromKeyboard() {
  // The selected slot's pop-up, below its control's centre; when the selection lies on another
  // tab, that of the slot that has the focus, which becomes the selection.
  SlotView* view = views_[at(board_.selected())];
  if (!view || !view->isVisible()) {
    view = qobject_cast<SlotView*>(focusWidget());
    if (!view) return;
    // The focused view's slot becomes the selection before its menu is prepared.
    selectSlot(view->slotId());
  }
  preparePopup(view->slotId());
  popup_->popup(view->mapToGlobal(view->rect().center()));
}

void MainWindow::moveSelection(SlotId from, int key) {
  // The neighbour in the key's direction on the board: the next cell of the same band to the
  // left or right, or the nearest cell of the band above or below.
  const Cell* here = nullptr;
  for (const Cell& cell : kCells)
    if (cell.slot == from) here = &cell;
  // Only the board's slots are in kCells.
  if (!here) return;  // the other tabs hold one slot each
  const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
  // Up and Down move to the neighbouring band; a band of -1 or 4 matches no cell, so nothing
  // moves.
  const int band = here->band + (key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0);
  const int centre = frames_[at(from)]->geometry().center().x();
  const Cell* best = nullptr;
  int bestDistance = 0;
  for (const Cell& cell : kCells) {
    if (cell.band != band || cell.slot == from) continue;
    const int offset = frames_[at(cell.slot)]->geometry().center().x() - centre;
    // With Left or Right, cells on the other side or at the same centre are skipped; with Up or
    // Down (dx 0), every cell of the band counts and the nearest centre wins. On a tie the cell
    // met first in kCells is kept.
    if (dx * offset < 0 || (dx != 0 && offset == 0)) continue;
    const int distance = std::abs(offset);
    if (!best || distance < bestDistance) {
      best = &cell;
      bestDistance = distance;
    }
  }
  if (!best) return;
  selectSlot(best->slot);
  // The view gets the focus, so the focus frame moves with the selection.
  views_[at(best->slot)]->setFocus(Qt::TabFocusReason);
}

void MainWindow::showFocus(SlotId id, bool focused) {
  // The line goes round the cell of a board slot, round the image's panel on the other tabs.
  auto* frame = qobject_cast<QFrame*>(frames_[at(id)]);
  // Image tabs store a plain sheet in frames_, so the cast fails and the panel holding the view is
  // outlined.
  if (!frame) frame = qobject_cast<QFrame*>(views_[at(id)]->parentWidget());
  if (!frame) return;
  QPalette p = frame->palette();
  p.setColor(QPalette::WindowText, kFocusColour);
  frame->setPalette(p);
  // Without focus the outline goes, and the frame shows only its fill.
  frame->setFrameStyle(focused ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
  frame->setLineWidth(1);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // True only for Alt with no other modifier; any other key resets it, so releasing Alt after a
  // chord opens nothing.
  altAlone_ = event->key() == Qt::Key_Alt && !(event->modifiers() & ~Qt::AltModifier);
  QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  // Alt pressed and let go alone opens the menu bar, where the style does not do it already.
  const bool styleDoes = style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, menuBar());
  if (event->key() == Qt::Key_Alt && altAlone_ && !styleDoes) openMenuBar();
  altAlone_ = false;
  QMainWindow::keyReleaseEvent(event);
}

// Null for a command that has no item; callers that use the result at once rely on the command
// having an item.
QAction* MainWindow::action(Command command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

SlotView* MainWindow::slotView(SlotId id) const { return views_[at(id)]; }
QWidget* MainWindow::framePanel(SlotId id) const { return frames_[at(id)]; }
QStatusBar* MainWindow::iconBar() const { return statusBar(); }

void MainWindow::runCommand(Command command) {
  auto it = commands_.find(command);
  // A command without a handler still refreshes the window.
  if (it != commands_.end()) {
    // Every command that changes the board is one step to take back; Undo and Redo move
    // through the steps themselves, and New starts a history of its own.
    const bool step = command != Command::Undo && command != Command::Redo && command != Command::NewFamily;
    if (step) history_.begin(board_);
    it->second();
    if (step) history_.commit(board_);
    // A save made during the command sets savedInCommand_. exchange clears it, and the history
    // marks as saved the state it has just committed.
    if (std::exchange(savedInCommand_, false)) history_.markSaved();
  }
  refresh();
}

bool MainWindow::mayReplaceBoard() {
  core::CommandContext ctx = context();
  // mayLoseChanges calls this function when the user chooses to save. It writes the family as icns
  // and opens and closes the step itself, since no runCommand wraps it. runSave is told false
  // here, so boardSaved is not called.
  return core::mayLoseChanges(ctx, history_, [this] {
    history_.begin(board_);  // writing converts pictures to 32 bits: a step like any other
    const formats::FileFormat& icns = *formats::formatOfKind(formats::kIcns);
    const core::Outcome outcome = runSave([&](core::CommandContext& ctx) {
      return formats::saveWithFormat(ctx, icns, icns.family, formats::requestOf(ctx), true);
    }, false);
    history_.commit(board_);
    return outcome;
  });
}

core::Outcome MainWindow::saveFormat(const formats::FileFormat& format, const formats::Encoder& encoder) {
  // Save > Windows Icon writes the board's sizes, or Windows' own when Options says so.
  const bool windowsSizes = encoder.command == Command::SaveFamilyAsIco && settings_.readWindowsIcoSizes();
  // The Save menu's commands write the family; the custom icon is the pop-up's, of one pair.
  const bool family = &encoder == &format.family && encoder.command != Command::SaveCustomIcon;
  return runSave([&](core::CommandContext& ctx) {
    formats::EncodeRequest request = formats::requestOf(ctx);
    // The request's sizes are replaced by Windows' own list.
    if (windowsSizes) request.sizes = formats::kWindowsIcoSizes;
    // Web icons name their app after the file imported, as the command line after its input.
    const std::string importedName = importedStem(lastImported_);
    // Only Save Web Icons gets the name.
    if (encoder.command == Command::SaveWebIcons) request.iconName = importedName;
    return formats::saveWithFormat(ctx, format, encoder, request, true);
  }, family);
}

core::Outcome MainWindow::runSave(const std::function<core::Outcome(core::CommandContext&)>& command, bool family) {
  std::string written;
  core::CommandContext ctx = context();
  // The command puts the path it wrote in written; an empty path leaves the status bar as it was.
  ctx.written = &written;
  const core::Outcome outcome = command(ctx);
  // A save that was cancelled or failed changes neither the saved mark nor the status.
  if (outcome != core::Outcome::Written) return outcome;
  if (family) boardSaved();
  if (!written.empty()) {
    // A folder (an .iconset) counts the files in it.
    const std::filesystem::path path(written);
    std::error_code ec;
    std::uintmax_t bytes = 0;
    // An .iconset folder is counted through all its subfolders. The error_code overloads keep a
    // path that cannot be read from throwing.
    if (std::filesystem::is_directory(path, ec)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
        if (entry.is_regular_file(ec)) bytes += entry.file_size(ec);
    } else {
      bytes = std::filesystem::file_size(path, ec);
    }
    // The locale chooses the digit grouping of the byte count to suit the language.
    const QLocale locale(language_ == core::Language::French ? QLocale::French : QLocale::English);
    showStatus(text(core::msg::kSavedStatus, language_)
                   .arg(QString::fromStdString(path.filename().string()), locale.toString(qulonglong(bytes))));
  }
  return outcome;
}

void MainWindow::newBoard() {
  // Asks first, and may save; a refusal leaves everything as it was.
  if (!mayReplaceBoard()) return;
  core::wipeEverything(board_);
  // A new history, so Undo cannot bring back the board just wiped.
  history_ = core::BoardHistory{};
  lastImported_.clear();
  statusPanel_->clear();
  statusPanel_->setToolTip(QString());
  statusBar()->clearMessage();
  if (viewer_) viewer_->refresh();
}

void MainWindow::setCommand(Command command, std::function<void()> run) {
  // A second call for the same command replaces the first handler.
  commands_[command] = std::move(run);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // started_ makes startUp run only at the first show, once the frame's geometry is known.
  if (!started_) {
    started_ = true;
    startUp();
  }
}

// Every PNG writer follows Options > Smallest Files.
void MainWindow::applyPngEffort() {
  core::setPngEffort(settings_.readSmallestFiles() ? core::PngEffort::Smallest : core::PngEffort::Fast);
}

void MainWindow::startUp() {
  if (const QScreen* screen = this->screen()) {
    // The whole frame, title bar included, is centred on the screen's available area.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  // The settings' root is chosen before any setting is read below.
  settings_.chooseRoot();
  language_ = core::defaultLanguage(languages_.user, languages_.system);
  // The default comes from the system languages; a stored language replaces it.
  language_ = settings_.readLanguage(language_);
  applyPngEffort();
  // From here on status tips reach displayHint; before this, event and eventFilter drop them.
  hintsInstalled_ = true;
  action(Command::Quit)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  mainRect_ = frameGeometry();
  recent_ = settings_.loadRecentFiles();
  showRecentMenu();
  // Worked out once, from the clock at start, and passed on in every context.
  timeZoneShift_ = core::timeZoneShift(static_cast<std::int64_t>(std::time(nullptr)));
  // started_ is already true, so selecting also updates the Edit items.
  selectSlot(SlotId::ic128);
  views_[at(SlotId::ic128)]->setFocus(Qt::OtherFocusReason);
  board_.resetPasteboard();
  helpPath_ = core::buildHelpPath(QCoreApplication::applicationFilePath().toStdString(), language_);
  // applyLanguage gives every item its text and shows the menus hidden in buildMenus.
  applyLanguage();
  refresh();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!mayReplaceBoard()) {
    // Ignoring the event keeps the window open when the user cancels.
    event->ignore();
    return;
  }
  settings_.writeLanguage(language_);
  event->accept();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // A position on the screen's left or top edge is not taken (it is what a minimised or
  // half-placed window reports).
  const QRect frame = frameGeometry();
  if (frame.x() != 0 && frame.y() != 0) mainRect_ = frame;
}

bool MainWindow::event(QEvent* event) {
  // Every status tip is taken here, so QMainWindow never shows it by itself; displayHint decides
  // what shows.
  if (event->type() == QEvent::StatusTip) {
    if (hintsInstalled_) displayHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    // The same for the pop-up menu and its submenus, which have the filter installed.
    if (hintsInstalled_) displayHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::displayHint(const QString& hint) {
  if (hint.isEmpty()) {
    statusBar()->clearMessage();  // back to the panel
    statusBar()->setToolTip(QString());
  } else if (hint.startsWith(QLatin1Char('.'))) {
    showStatus(hint.mid(1));
  }
  // Other hints are tool tips only.
}

void MainWindow::showStatus(const QString& message) {
  // One text across the whole bar, shortened with an ellipsis when it is longer.
  QStatusBar* bar = statusBar();
  // The bar's width less its frame on both sides and 8 pixels of margin.
  const int room = bar->width() - 2 * bar->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 8;
  bar->showMessage(bar->fontMetrics().elidedText(message, Qt::ElideRight, room));
  // The tip shows the whole message when the bar shows it cut.
  bar->setToolTip(message);
}

void MainWindow::applyLanguage() {
  // Each command that has an item and a caption gets both its text and its status tip in the
  // current language; a command without a hint gets an empty tip.
  for (const core::CommandInfo& label : core::kCommands) {
    QAction* item = action(label.command);
    if (!item || !label.caption) continue;
    QString caption = text(label.caption, language_);
    // Text after a tab shows in the menu's shortcut column; Ctrl+S belongs to the KeySave action,
    // not to this item.
    if (label.command == Command::SaveMenu) caption += QStringLiteral("\tCtrl+S");
    item->setText(caption);
    item->setStatusTip(label.hint ? text(label.hint, language_) : QString());
  }
  // The indices follow the order in which the constructor added the tabs.
  pageMain_->setTabText(0, text(core::msg::kIconariaTab, language_));
  pageMain_->setTabText(1, text(core::msg::kPasteboardTab, language_));
  pageMain_->setTabText(2, text(core::msg::kPalettesTab, language_));
  pageMain_->setTabText(3, text(core::msg::kLargeSizesTab, language_));
  pageMain_->setTabText(4, text(core::msg::kDarkTab, language_));
  darkNote_->setText(text(core::msg::kNoDarkFamily, language_));
  pagePal_->setTabText(0, text(core::msg::kColours16Tab, language_));
  pagePal_->setTabText(1, text(core::msg::kIconPaletteTab, language_));
  pagePal_->setTabText(2, text(core::msg::kColours256Tab, language_));
  // Captions shortened to fit the window's width show whole as their tips.
  for (QTabWidget* pages : {pageMain_, pagePB_, pagePal_, pageLarge_, pageDark_})
    for (int k = 0; k < pages->count(); ++k) pages->setTabToolTip(k, pages->tabText(k));
  // Set after the loop, so the Dark tab keeps its own tip rather than its caption.
  pageMain_->setTabToolTip(4, text(core::msg::kDarkTabTip, language_));
  // The five main captions whole across the window: their face made smaller until they fit.
  QTabBar* tabs = pageMain_->tabBar();
  QFont face = font();
  const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
  const auto needed = [&] {
    int sum = 0;
    // Each caption's width plus the style's horizontal space per tab.
    for (int k = 0; k < tabs->count(); ++k) sum += QFontMetrics(face).horizontalAdvance(tabs->tabText(k)) + space;
    return sum;
  };
  while (needed() > kClientWidth - 4 && face.pixelSize() > 8) face.setPixelSize(face.pixelSize() - 1);
  tabs->setFont(face);
  // Hidden since buildMenus; they are shown now that their texts exist.
  action(Command::OptionsMenu)->setVisible(true);
  action(Command::ToolsMenu)->setVisible(true);
  action(Command::HelpMenu)->setVisible(true);
  refresh();
}

void MainWindow::switchLanguage(core::Language language) {
  if (language == language_) return;
  language_ = language;
  // Also written by closeEvent.
  settings_.writeLanguage(language_);  // now, not only at a normal quit
  // The help path depends on the language, so it is built again.
  helpPath_ = core::buildHelpPath(QCoreApplication::applicationFilePath().toStdString(), language_);
  applyLanguage();
}

void MainWindow::selectSlot(SlotId id) {
  // The frame of the slot selected until now gets its cream back first.
  paint(frames_[at(board_.selected())], kCreamColour);
  board_.select(id);
  paint(frames_[at(id)], kSelectedColour);
  // Before startUp the menu items are not ready for their states.
  if (started_) updateEditItems();
}

void MainWindow::showRecentMenu() {
  action(Command::ReopenMenu)->setEnabled(recent_.reopenEnabled);
  for (int k = 0; k < core::RecentMenu::kItems; ++k) {
    QAction* item = action(core::reopenItem(k));
    // Menu texts take "&" as an accelerator mark: double it so that paths show as they are; the
    // item's number is its access letter.
    item->setText(QLatin1Char('&') + QString::fromStdString(recent_.labels[static_cast<std::size_t>(k)])
                                         .replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setEnabled(recent_.enabled[static_cast<std::size_t>(k)]);
    item->setVisible(recent_.enabled[static_cast<std::size_t>(k)]);  // numbers without a file are left out
  }
}

void MainWindow::reopen(int item) {
  const auto path =
      core::Settings::pathFromRecentLabel(recent_.labels[static_cast<std::size_t>(item)]);
  if (!path) return;
  std::error_code ec;
  if (!std::filesystem::exists(*path, ec)) {  // gone since: say so, and offer to forget it
    if (prompter_->askYesNo(core::formatMessage(core::loadLocalString(core::msg::kRecentFileGone, language_), *path))) {
      settings_.removeRecentFile(*path, recent_);
      showRecentMenu();
    }
    return;
  }
  openIconFile(*path);
}

void MainWindow::openIconFile(const std::string& path) {
  // The path shows in the status panel before any question is asked.
  showPath(QString::fromStdString(path));
  core::DecodedFamily group;
  const GroupAnswer answer = askIconGroupOf(path, language_, this, group);
  // Cancel in the group dialog stops the import before anything is read.
  if (answer == GroupAnswer::Cancelled) return;
  // The file is read away from this thread; a reading that lasts shows the bar at the foot of
  // the board, moving to and fro, until the pictures come.
  auto reading = std::async(std::launch::async, [path, answer, group = std::move(group)]() mutable {
    return answer == GroupAnswer::Chosen ? std::move(group) : formats::readIconFile(path);
  });
  QElapsedTimer clock;
  clock.start();
  bool shown = false;
  // Every 20 ms the window handles every event but user input: it repaints and the bar moves,
  // while clicks and keys wait until the read ends.
  while (reading.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (!shown && clock.elapsed() >= kProgressDelayMs) {
      // A maximum of 0 gives QProgressBar a range of 0 to 0, which it draws as a busy bar.
      progressSink_.begin(0);
      shown = true;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if (shown) progressSink_.end();
  core::CommandContext ctx = context();
  history_.begin(board_);  // each file read is a step of its own
  // The copy is taken after the step opens, to tell afterwards what the file changed.
  const core::IconSet before = board_;
  // An exception thrown while reading comes out here, from future::get.
  const core::DecodedFamily family = reading.get();
  core::applyFamily(ctx, family);
  history_.commit(board_);
  lastImported_ = path;
  lastOpened_ = path;
  // Whatever the file gave comes into view, and a picture that fills no slot is said to wait
  // for Create All Sizes; a file that changed nothing and said nothing is said to.
  if (const auto shown = tabShowingChanges(before, board_)) {
    // The page of the inner tab is set before the main tab comes forward. The MainTab value
    // doubles as the main tab's index, so its order must follow the tabs'.
    if (shown->tab == core::MainTab::Large) pageLarge_->setCurrentIndex(shown->page);
    if (shown->tab == core::MainTab::Pasteboard) pagePB_->setCurrentIndex(shown->page);
    pageMain_->setCurrentIndex(static_cast<int>(shown->tab));
    if (shown->sourceAlone) {
      const core::Bitmap& source = *board_.sourcePicture();
      showStatus(text(core::msg::kSourcePictureKept, language_).arg(source.width()).arg(source.height()));
      viewSource();
    }
  } else if (family.messages.empty()) {
    // A file that brought messages of its own gets no extra note.
    showStatus(text(core::msg::kNothingNew, language_));
  }
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // The absolute, normalised path is stored when it can be worked out; otherwise the path as
  // given.
  settings_.addRecentFile(ec ? path : absolute.lexically_normal().string(), recent_);
  showRecentMenu();
  refresh();
}

void MainWindow::showPath(const QString& path) {
  // Cut in the middle, so the start of the path and the file name both stay in view.
  statusPanel_->setText(statusPanel_->fontMetrics().elidedText(path, Qt::ElideMiddle, statusPanel_->width() - 4));
  statusPanel_->setToolTip(path);
}

void MainWindow::openIconFiles(const QStringList& paths) {
  // Files are read one after another, each its own step with its own questions.
  for (const QString& path : paths) {
    pageMain_->setCurrentIndex(0);
    openIconFile(path.toStdString());
  }
}

namespace {

// The local files a drag carries; none when it carries anything else.
QStringList droppedFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

// A dropped file is only read: the drop is always a copy, so the source never deletes it.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Nothing but local files is accepted, so other drags show no drop.
  if (droppedFiles(event->mimeData()).isEmpty()) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList files = droppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  openIconFiles(files);
}

core::CommandContext MainWindow::context() {
  // A fresh context each call, holding the board, the save prompter, the language, the settings,
  // the progress sink and the time zone shift.
  return core::CommandContext{board_, *savePrompter_, language_, &settings_, &progressSink_, timeZoneShift_};
}

core::MainTab MainWindow::shownTab() const {
  switch (pageMain_->currentIndex()) {
    case 1: return core::MainTab::Pasteboard;
    case 2: return core::MainTab::Palettes;
    case 3: return core::MainTab::Large;
    case 4: return core::MainTab::Dark;
    default: return core::MainTab::Board;
  }
}

SlotId MainWindow::visiblePasteboard() const {
  // currentIndex is -1 when no page is current; max turns it into the first page.
  return core::kPasteboards[static_cast<std::size_t>(std::max(0, pagePB_->currentIndex()))];
}

SlotId MainWindow::visibleLarge() const {
  return core::kLargeSlots[static_cast<std::size_t>(std::max(0, pageLarge_->currentIndex()))];
}

SlotId MainWindow::visiblePalette() const {
  return core::kPalettes[static_cast<std::size_t>(std::max(0, pagePal_->currentIndex()))];
}

core::MenuInput MainWindow::menuInput() const {
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  // Whether the clipboard holds an image is read afresh on every call.
  return {board_, shownTab(), visiblePasteboard(), clipboard && clipboard->hasImage()};
}

void MainWindow::applyStates(const core::ItemStates& states) {
  for (const core::ItemState& state : states) action(state.item)->setEnabled(state.enabled);
}

void MainWindow::onFileMenu() { applyStates(core::fileMenuStates(menuInput())); }

void MainWindow::onEditMenu() { updateEditItems(); }

void MainWindow::onLanguageMenu() {
  action(Command::UseEnglish)->setChecked(language_ == core::Language::English);
  action(Command::UseFrench)->setChecked(language_ == core::Language::French);
}

void MainWindow::preparePopup(SlotId id) {
  popupSlot_ = id;
  applyStates(core::popupStates(menuInput(), id));
  popupPicture_.reset();
  // Copy This Picture shows only for a pasteboard, and stays disabled unless preparePopupAt finds
  // a picture; from the keyboard it stays disabled.
  action(Command::CopyThisPicture)->setVisible(core::isPasteboard(id));
  action(Command::CopyThisPicture)->setEnabled(false);
}

void MainWindow::preparePopupAt(SlotId id, QPoint at) {
  preparePopup(id);
  // The pasteboard picture under the click point, if there is one.
  if (core::isPasteboard(id)) popupPicture_ = pasteboardPicture(board_, id, at.x(), at.y());
  action(Command::CopyThisPicture)->setEnabled(popupPicture_.has_value());
}

void MainWindow::onSaveImageMenu() {
  applyStates(core::saveImageMenuStates(menuInput(), popupSlot_));
}

void MainWindow::onColourDepthMenu() {
  auto it = commands_.find(Command::ColourDepthMenu);
  // Run directly, not through runCommand: no undo step and no refresh.
  if (it != commands_.end()) it->second();
}

void MainWindow::onPageMainChanged(int) {
  // The palette in view is drawn whenever the Palettes tab is brought forward.
  if (shownTab() == core::MainTab::Palettes) drawVisiblePalette();
  applyStates(core::tabChangeStates(shownTab()));
  updateEditItems();
}

void MainWindow::onPagePalChanged(int) { drawVisiblePalette(); }

void MainWindow::drawVisiblePalette() {
  mac::drawPaletteOnce(board_, visiblePalette());
  refresh();
}

void MainWindow::WindowProgress::begin(int maximum) {
  // Across the foot of the board, just above the status bar.
  QProgressBar* bar = window_.progress_;
  QWidget* page = bar->parentWidget();
  // Across the whole width of the page's foot, 16 pixels high.
  bar->setGeometry(0, page->height() - 16, page->width(), 16);
  bar->setRange(0, maximum);
  bar->setValue(0);
  bar->show();
}

void MainWindow::WindowProgress::step() {
  window_.progress_->setValue(window_.progress_->value() + 1);
  // repaint rather than update draws at once, even when no event loop runs between steps.
  window_.progress_->repaint();
}

void MainWindow::WindowProgress::end() { window_.progress_->hide(); }

void MainWindow::refresh() {
  for (SlotView* view : views_)
    if (view) {
      view->update();
      // Each slot's tip describes its current contents in the current language.
      view->setToolTip(slotCaption(view->slotId(), board_.slot(view->slotId()), language_));
    }
  const core::IconSet* dark = board_.dark();
  // The note when the board has no dark family, otherwise the dark pictures.
  darkStack_->setCurrentIndex(dark ? 1 : 0);
  for (SlotView* view : darkViews_) {
    view->update();
    view->setToolTip(dark ? slotCaption(view->slotId(), dark->slot(view->slotId()), language_) : QString());
  }
  // A hidden viewer is not refreshed.
  if (viewer_ && viewer_->isVisible()) viewer_->refresh();
  updateEditItems();
}

void MainWindow::updateEditItems() {
  // The Edit items' shortcuts act without the menu opening: their states follow the board, the
  // selection and the tab at once.
  applyStates(core::editMenuStates(menuInput()));
  // Wipe Out says when the other tabs keep pictures that a save still writes.
  action(Command::WipeOut)->setStatusTip(text(core::wipeLeavesSavedPictures(board_, shownTab()) ? core::msg::kWipeTabHint : core::commandInfo(Command::WipeOut).hint, language_));
  // Set after the Edit states, so Undo and Redo always follow the history.
  action(Command::Undo)->setEnabled(history_.canUndo());
  action(Command::Redo)->setEnabled(history_.canRedo());
}

}  // namespace vexilo::ui
