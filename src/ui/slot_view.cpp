/*
 * Draws one slot of the board in a fixed-size widget and turns mouse, keyboard and focus events
 * into signals carrying the slot id. The board is reached through a function asked at every paint,
 * so the control follows whatever board it returns and shows an empty slot when it returns none.
 * At its own size a slot is blended pixel by pixel by renderSlot. The large slots, reduced to at
 * most 320 pixels, are instead painted scaled over the checkerboard.
 */
#include "ui/slot_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "ui/checkerboard.h"

namespace vexilo::ui {

QImage renderSlot(const core::Slot& slot, core::SlotSize size) {
  QImage image(size.width, size.height, QImage::Format_RGB32);
  const QImage shown = shownImage(slot.picture ? &*slot.picture : nullptr, size.width, size.height);
  for (int y = 0; y < size.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const auto* from = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
    for (int x = 0; x < size.width; ++x) {
      // Straight alpha over the checkerboard: c * a + grey * (1 - a), rounded.
      const int a = qAlpha(from[x]), rest = 255 - a, grey = checkerGrey(x, y) * rest;
      // Example: a = 255 gives the colour exactly, (c·255 + 127) / 255 = c, while a = 0 gives the
      // checker grey.
      line[x] = qRgb((qRed(from[x]) * a + grey + 127) / 255, (qGreen(from[x]) * a + grey + 127) / 255,
                     (qBlue(from[x]) * a + grey + 127) / 255);
    }
  }
  return image;
}

namespace {

// The large slots are shown whole within their sheet: reduced to this when larger, never enlarged.
constexpr int kLargestShown = 320;

}  // namespace

// Wraps the board in a function that always returns it.
SlotView::SlotView(const core::IconSet& board, core::SlotId id, QWidget* parent)
    : SlotView([&board] { return &board; }, id, parent) {}

SlotView::SlotView(std::function<const core::IconSet*()> board, core::SlotId id, QWidget* parent)
    : QWidget(parent), board_(std::move(board)), id_(id) {
  const core::SlotSize size = core::controlSize(id);
  // A 512-pixel slot becomes 320×320 here, which paintEvent then sees as a size other than its
  // control size.
  if (core::isLargeSlot(id))
    setFixedSize(std::min(size.width, kLargestShown), std::min(size.height, kLargestShown));
  else
    setFixedSize(size.width, size.height);
  setObjectName(QString::fromLatin1(core::slotName(id).data(),
                                    static_cast<int>(core::slotName(id).size())));
  setFocusPolicy(Qt::StrongFocus);  // reached by Tab and by a click
}

void SlotView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const core::SlotSize control = core::controlSize(id_);
  const core::Slot& slot = shownSlot();
  if (control.width == width() && control.height == height()) {
    painter.drawImage(0, 0, renderSlot(slot, control));
    return;
  }
  paintOverChecker(painter, rect(), shownImage(slot.picture ? &*slot.picture : nullptr, control.width, control.height));
}

const core::Slot& SlotView::shownSlot() const {
  // Returned by reference, so it is static to outlive the call.
  static const core::Slot kEmpty;
  const core::IconSet* board = board_();
  return board ? board->slot(id_) : kEmpty;
}

void SlotView::mousePressEvent(QMouseEvent* event) {
  emit pressed(id_);  // any button selects
  QWidget::mousePressEvent(event);
}

void SlotView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit viewRequested(id_);
}

void SlotView::contextMenuEvent(QContextMenuEvent* event) {
  emit popupRequested(id_, event->globalPos());
}

void SlotView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Any modifier other than the keypad flag leaves the key to QWidget.
      if (event->modifiers() & ~Qt::KeypadModifier) break;
      emit pressed(id_);
      // Space only selects, while Return and Enter also open the viewer.
      if (event->key() != Qt::Key_Space) emit viewRequested(id_);
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (event->modifiers() & ~Qt::KeypadModifier) break;
      emit arrowPressed(id_, event->key());
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void SlotView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  emit focusChanged(id_, true);
}

void SlotView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  emit focusChanged(id_, false);
}

}  // namespace vexilo::ui
