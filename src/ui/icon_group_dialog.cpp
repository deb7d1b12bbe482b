/*
 * Asks which icon group of an executable to import, and decides whether the question is asked at
 * all. askIconGroupOf checks that the path is a regular file beginning with the two executable
 * magic bytes, reads it whole, lists its groups and shows the dialog only when there are two or
 * more. The dialog shows one row per group, each with a preview drawn from that group's decoded
 * pictures, and one last row for all groups. choice() maps the current row back to a group index.
 * The same bytes serve the listing, the previews and the final decoding of the chosen group into
 * the caller's family.
 */
#include "ui/icon_group_dialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <array>
#include <filesystem>
#include <fstream>

#include "core/file_io.h"
#include "core/mask_alpha.h"
#include "core/messages.h"
#include "core/string_table.h"
#include "ui/checkerboard.h"

namespace vexilo::ui {

namespace {

// Loads the string of that id for the language and converts it with fromStdString, which reads the
// std::string as UTF-8.
QString text(int id, core::Language language) { return QString::fromStdString(core::loadLocalString(id, language)); }

// Side in pixels of each list icon, and the largest side a picture is drawn at in it: smaller
// pictures keep their size, centred; larger ones get the whole square.
constexpr int kPreviewSide = 48;

// The group's largest picture over the checkerboard, reduced to the preview's size. The group is
// put on a board of its own first, so that a picture without alpha shows through its AND mask.
QIcon preview(core::Bytes file, const win::IconGroup& group) {
  // Every picture of the group is decoded; a picture's slot is set only when it fits one of the
  // board's slots.
  const core::DecodedFamily family = win::decodeIconGroup(file, group);
  // A board separate from the window's, so drawing previews never touches the pictures being
  // edited.
  core::IconSet board;
  for (const core::DecodedPicture& p : family.pictures)
    if (p.slot) board.offerBitmap(*p.slot, p.bitmap);
  std::optional<core::Bitmap> shown;
  for (core::SlotId id : core::kSquareColourSlots)  // largest first
    if (!shown && board.slot(id).holdsPicture()) shown = core::pictureWithMaskAlpha(board, id);
  const core::Bitmap* largest = shown ? &*shown : nullptr;
  // Only when no slot took a picture: the widest picture that is not 1 bit deep among all those
  // decoded. 1-bit pictures are never picked by this loop.
  for (const core::DecodedPicture& p : family.pictures)  // sizes no slot takes
    if (!shown && p.bitmap.format() != core::PixelFormat::Bits1 && (!largest || p.bitmap.width() > largest->width()))
      largest = &p.bitmap;
  // A QPixmap starts with undefined contents, which is why it is filled white before anything is
  // painted on it.
  QPixmap pixmap(kPreviewSide, kPreviewSide);
  QPainter painter(&pixmap);
  // With no picture at all, the image is 1 by 1, so the side computed below is 1.
  const QImage image = largest ? shownImage(largest, largest->width(), largest->height()) : shownImage(nullptr, 1, 1);
  // Worked: a 32 by 32 image gives side 32 and the area (8, 8, 32, 32); a 256 by 256 image gives
  // side 48 and the area (0, 0, 48, 48).
  const int side = std::min(kPreviewSide, std::max(image.width(), image.height()));
  const QRect area((kPreviewSide - side) / 2, (kPreviewSide - side) / 2, side, side);
  painter.fillRect(pixmap.rect(), Qt::white);
  paintOverChecker(painter, area, image);
  return QIcon(pixmap);
}

}  // namespace

IconGroupDialog::IconGroupDialog(core::Bytes file, const std::vector<win::IconGroup>& groups, core::Language language,
                                 QWidget* parent)
    : QDialog(parent) {
  // The object names let the dialog and its list be found by name with findChild.
  setObjectName("IconGroups");
  setWindowTitle(text(core::msg::kIconGroupTitle, language));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(text(core::msg::kIconGroupQuestion, language), this);
  label->setWordWrap(true);
  layout->addWidget(label);
  list_ = new QListWidget(this);
  list_->setObjectName("IconGroupList");
  list_->setIconSize(QSize(kPreviewSide, kPreviewSide));
  label->setBuddy(list_);
  // One row per group, in the order listIconGroups gives them; row k stands for groups[k], which
  // choice() relies on.
  for (std::size_t k = 0; k < groups.size(); ++k) {
    // A cursor group and an icon group have different caption formats, each filled with the
    // group's name or number.
    QString caption = text(groups[k].cursor ? core::msg::kCursorGroupItem : core::msg::kIconGroupItem, language)
                          .arg(QString::fromStdString(win::groupName(groups[k])));
    // The first row gets the note only when it is an icon group.
    if (k == 0 && !groups[k].cursor) caption += QStringLiteral(" ") + text(core::msg::kShownByWindows, language);
    // A second line in the caption carries the group's sizes, so every row is two lines tall.
    caption += '\n' + QString::fromStdString(win::groupSizes(groups[k]));
    list_->addItem(new QListWidgetItem(preview(file, groups[k]), caption));
  }
  // The row without an icon is added last, after every group. choice() treats the last row as "all
  // groups", so no row may follow it.
  list_->addItem(text(core::msg::kAllIconGroups, language));
  // The first group is current from the start, so pressing OK at once picks it.
  list_->setCurrentRow(0);
  // The list as large as its rows, so that no group's sizes need scrolling to be read; only a
  // file of hundreds of groups lets the rows scroll, below two thirds of the screen.
  const int frame = 2 * list_->frameWidth();
  // The height the rows ask for, summed over every row including the last.
  int rows = 0;
  for (int row = 0; row < list_->count(); ++row) rows += list_->sizeHintForRow(row);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen the limit equals the rows' height, so the list is never cut.
  const int tallest = screen ? screen->availableGeometry().height() * 2 / 3 : rows;
  // Room for a vertical scroll bar is added to the width only when the rows are cut. Worked: rows
  // of 900 pixels on an available height of 1080 give a limit of 720, a scroll bar's width more
  // and a height of 720 plus the frame.
  const int scrollBar = rows > tallest ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_) : 0;
  // The width already fits column 0, so a horizontal bar never shows.
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setMinimumSize(list_->sizeHintForColumn(0) + frame + scrollBar, std::min(rows, tallest) + frame);
  // Stretch 1: any height the dialog gains goes to the list, not to the label or the buttons.
  layout->addWidget(list_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // The button texts come from the string table, so they follow the chosen language.
  buttons->button(QDialogButtonBox::Ok)->setText(text(core::msg::kOkButton, language));
  buttons->button(QDialogButtonBox::Cancel)->setText(text(core::msg::kCancelAccelerated, language));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double click accepts with the clicked row current, so choice() reads that row.
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Rows 0 to count - 2 are groups. The last row (count - 1) and no current row (-1) give none.
// Worked: 3 groups make 4 rows; row 2 gives 2, row 3 gives none.
std::optional<std::size_t> IconGroupDialog::choice() const {
  const int row = list_->currentRow();
  if (row < 0 || row >= list_->count() - 1) return std::nullopt;  // the last row: all groups
  return static_cast<std::size_t>(row);
}

GroupAnswer askIconGroupOf(const std::string& path, core::Language language, QWidget* parent, core::DecodedFamily& family) {
  // Only a regular file that begins as an executable does is read here (a pipe would wait).
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path return false instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return GroupAnswer::NotAsked;
  // Zero-initialised, so a file shorter than two bytes leaves zeros and fails the check below.
  std::array<char, 2> magic{};
  std::ifstream(path, std::ios::binary).read(magic.data(), 2);
  if (magic[0] != 'M' || magic[1] != 'Z') return GroupAnswer::NotAsked;
  const auto bytes = core::readFileBytes(path);
  if (!bytes) return GroupAnswer::NotAsked;
  const std::vector<win::IconGroup> groups = win::listIconGroups(*bytes);
  // With fewer than two groups there is nothing to choose: NotAsked lets the caller read the file
  // whole.
  if (groups.size() < 2) return GroupAnswer::NotAsked;
  IconGroupDialog dialog(*bytes, groups, language, parent);
  // Cancel, Escape and closing the dialog all reject, and the import stops.
  if (dialog.exec() != QDialog::Accepted) return GroupAnswer::Cancelled;
  const auto choice = dialog.choice();
  // The "all groups" row is answered like a file that was never asked about.
  if (!choice) return GroupAnswer::NotAsked;
  // Only the chosen group is decoded, and the result replaces whatever family held before.
  family = win::decodeIconGroup(*bytes, groups[*choice]);
  return GroupAnswer::Chosen;
}

}  // namespace vexilo::ui
