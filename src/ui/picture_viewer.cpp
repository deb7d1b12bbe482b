/*
 * A separate window shows one slot's picture or the board's source picture on a canvas inside a
 * scroll area, zoomed between the steps of kSteps. The canvas reads the viewer's image_ and
 * hotspot_ by reference, so refresh only replaces those members and calls setZoom, which resizes
 * the canvas and repaints it. present picks the first zoom once the window is shown. eventFilter
 * watches both the canvas and the viewport: a left click on a slot's picture becomes
 * hotspotClicked, and Ctrl+wheel zooms one step about the pointer.
 */
#include "ui/picture_viewer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/messages.h"
#include "core/string_table.h"
#include "ui/checkerboard.h"
#include "ui/slot_caption.h"

namespace vexilo::ui {

namespace {

QString text(int id, core::Language language) { return QString::fromStdString(core::loadLocalString(id, language)); }

// The picture scaled by the zoom over the checkerboard, and the hotspot's crosshair: a line
// across the canvas each way through the middle of its pixel, black edged with white so that it
// shows over any picture, and the pixel framed.
class Canvas : public QWidget {
 public:
  // Both members are references to the viewer's own members, so whatever the viewer assigns to
  // them is painted on the next update.
  Canvas(const QImage& image, const std::optional<core::Hotspot>& hotspot, QWidget* parent)
      : QWidget(parent), image_(image), hotspot_(hotspot) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintOverChecker(painter, rect(), image_);
    if (!hotspot_ || image_.isNull()) return;
    // sx and sy are canvas pixels per picture pixel; a 32-pixel image on a 256-pixel canvas gives
    // 8, so hotspot (3, 5) frames the 8 by 8 square at (24, 40).
    const double sx = double(width()) / image_.width(), sy = double(height()) / image_.height();
    const QRectF pixel(hotspot_->x * sx, hotspot_->y * sy, sx, sy);
    const QPointF c = pixel.center();
    // The white 3-pixel pass is drawn first and the black 1-pixel pass over it, which leaves black
    // lines edged with white.
    for (const auto& [colour, thickness] : {std::pair{Qt::white, 3}, std::pair{Qt::black, 1}}) {
      painter.setPen(QPen(colour, thickness));
      painter.drawLine(QPointF(0, c.y()), QPointF(width(), c.y()));
      painter.drawLine(QPointF(c.x(), 0), QPointF(c.x(), height()));
      // The pixel's frame is drawn only when a picture pixel is at least 4 canvas pixels wide; the
      // test looks at sx alone.
      if (sx >= 4) painter.drawRect(pixel);
    }
  }

 private:
  const QImage& image_;
  const std::optional<core::Hotspot>& hotspot_;
};

}  // namespace

PictureViewer::PictureViewer(const core::IconSet& board, QWidget* parent)
    : QWidget(parent, Qt::Window), board_(board) {
  setObjectName("Viewer");
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  // The canvas is bound to image_ and hotspot_ while they are still empty.
  canvas_ = new Canvas(image_, hotspot_, scroll_);
  canvas_->setObjectName("ViewerCanvas");
  scroll_->setWidget(canvas_);
  // Filtering both widgets catches Ctrl+wheel over the canvas and over the viewport's margin
  // around a canvas smaller than the view.
  scroll_->viewport()->installEventFilter(this);
  canvas_->installEventFilter(this);

  auto* bar = new QHBoxLayout;
  const char* names[] = {"ViewActual", "ViewFit", "ViewIn", "ViewOut"};
  const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_0),
                               QKeySequence::ZoomIn, QKeySequence::ZoomOut};
  // names, keys and commands are read together by index k; the button texts later use message ids
  // kRealSize + k in the same order.
  const std::function<void()> commands[] = {[this] { setZoom(1); }, [this] { fitToWindow(); },
                                            [this] { zoomIn(); }, [this] { zoomOut(); }};
  for (int k = 0; k < 4; ++k) {
    auto* action = new QAction(this);
    action->setObjectName(names[k]);
    // Zoom in answers Ctrl+= as well as the standard ZoomIn key.
    action->setShortcuts(k == 2 ? QList<QKeySequence>{keys[k], QKeySequence(Qt::CTRL | Qt::Key_Equal)}
                                : QList<QKeySequence>{keys[k]});
    addAction(action);
    connect(action, &QAction::triggered, this, commands[k]);
    buttons_[k] = new QToolButton(this);
    buttons_[k]->setDefaultAction(action);
    buttons_[k]->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(buttons_[k]);
  }
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  bar->addStretch();
  zoomLabel_ = new QLabel(this);
  zoomLabel_->setObjectName("ViewerZoom");
  bar->addWidget(zoomLabel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(scroll_, 1);
  resize(560, 560);
}

void PictureViewer::showSlot(core::SlotId id, core::Language language) {
  id_ = id;
  source_ = false;
  language_ = language;
  present();
}

void PictureViewer::showSource(core::Language language) {
  source_ = true;
  language_ = language;
  // With no source picture the window is not shown, yet source_ stays set, so a later refresh
  // closes it.
  if (board_.sourcePicture()) present();
}

void PictureViewer::present() {
  refresh();
  show();
  raise();
  activateWindow();
  scroll_->setFocus();  // arrows scroll, the shortcuts act
  // The viewport has its real size only after show(): a picture wider or taller than it is fitted,
  // any other is reset to 1:1 rather than keeping the last zoom.
  const QSize room = scroll_->viewport()->size();
  if (image_.width() > room.width() || image_.height() > room.height())
    fitToWindow();
  else
    setZoom(1);
}

void PictureViewer::refresh() {
  if (source_) {
    if (!board_.sourcePicture()) {  // File > New took it away
      close();
      return;
    }
    image_ = shownImage(board_.sourcePicture().get(), board_.sourcePicture()->width(), board_.sourcePicture()->height());
    hotspot_.reset();
    applyTexts();
    // Calling setZoom with the current zoom resizes the canvas to the new image while keeping the
    // zoom.
    setZoom(zoom_);
    return;
  }
  const core::Slot& slot = board_.slot(id_);
  // A picture at its own size (a large slot's too); an empty slot at its control's size.
  const core::SlotSize control = core::controlSize(id_);
  const int width = slot.picture ? slot.picture->width() : control.width;
  const int height = slot.picture ? slot.picture->height() : control.height;
  image_ = shownImage(slot.picture ? &*slot.picture : nullptr, width, height);
  hotspot_ = slot.hotspot;
  applyTexts();
  setZoom(zoom_);
}

void PictureViewer::applyTexts() {
  // The source title takes the picture's width and height as its two arguments.
  setWindowTitle(source_ ? text(core::msg::kSourcePictureTitle, language_).arg(image_.width()).arg(image_.height())
                         : slotCaption(id_, board_.slot(id_), language_));
  for (int k = 0; k < 4; ++k) buttons_[k]->defaultAction()->setText(text(core::msg::kRealSize + k, language_));
  for (int k = 0; k < 4; ++k)
    buttons_[k]->setToolTip(QString(text(core::msg::kRealSize + k, language_)).remove(QLatin1Char('&')) + QStringLiteral(" (") +
                            buttons_[k]->defaultAction()->shortcut().toString(QKeySequence::NativeText) + ')');
}

void PictureViewer::setZoom(double zoom, std::optional<QPointF> at) {
  QWidget* viewport = scroll_->viewport();
  const QPointF anchor = at.value_or(QPointF(viewport->width() / 2.0, viewport->height() / 2.0));
  // The picture's point under the anchor, in the picture's pixels.
  const QPointF onPicture = (anchor - QPointF(canvas_->pos())) / zoom_;
  // The zoom is held between 0.1 and 32; a fitted zoom between two steps stays as it is.
  zoom_ = std::clamp(zoom, kSteps[0] / 100.0, kSteps[std::size(kSteps) - 1] / 100.0);
  // At least one pixel each way, so a null image still leaves a sized canvas.
  canvas_->resize(std::max(1, int(std::lround(image_.width() * zoom_))),
                  std::max(1, int(std::lround(image_.height() * zoom_))));
  // Scrolled so that it lies under the anchor again (where the canvas is larger than the view;
  // a smaller one stays centred).
  scroll_->horizontalScrollBar()->setValue(int(std::lround(onPicture.x() * zoom_ - anchor.x())));
  scroll_->verticalScrollBar()->setValue(int(std::lround(onPicture.y() * zoom_ - anchor.y())));
  // The label shows the zoom rounded to a whole percent.
  zoomLabel_->setText(text(core::msg::kZoomPercent, language_).arg(std::lround(zoom_ * 100)));
  canvas_->update();
}

void PictureViewer::zoomIn(std::optional<QPointF> at) {
  // The test uses the rounded percent, so from a fitted 37% zoom in goes to 50%; at 3200% nothing
  // happens.
  for (int step : kSteps)
    if (step > std::lround(zoom_ * 100)) return setZoom(step / 100.0, at);
}

void PictureViewer::zoomOut(std::optional<QPointF> at) {
  // Zoom out goes to the next lower step; at 10% nothing happens.
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
    if (*it < std::lround(zoom_ * 100)) return setZoom(*it / 100.0, at);
}

void PictureViewer::fitToWindow() {
  // The fitted canvas stays two pixels short of the viewport each way: a 402 by 302 viewport and a
  // 100 by 50 picture give min(4, 6) = 4. A null image leaves the zoom as it was.
  const QSize room = scroll_->viewport()->size() - QSize(2, 2);
  if (image_.isNull()) return;
  setZoom(std::min(double(room.width()) / image_.width(), double(room.height()) / image_.height()));
}

QPoint PictureViewer::canvasPoint(core::Hotspot pixel) const {
  // The max(1, ...) keeps a null image from dividing by zero.
  return QPoint(int((pixel.x + 0.5) * canvas_->width() / std::max(1, image_.width())),
                int((pixel.y + 0.5) * canvas_->height() / std::max(1, image_.height())));
}

bool PictureViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == canvas_ && event->type() == QEvent::MouseButtonPress && !source_ && !image_.isNull()) {
    auto* press = static_cast<QMouseEvent*>(event);
    const core::SlotKind kind = core::slotInfo(id_).kind;
    // A click on an empty slot, a pasteboard or a palette is not consumed and goes on to the
    // default handling.
    if (press->button() == Qt::LeftButton && board_.slot(id_).picture && kind != core::SlotKind::Pasteboard &&
        kind != core::SlotKind::Palette) {
      const QPointF at = press->position();
      // Canvas coordinates are scaled back to picture pixels and floored: x 100 on a 256-pixel
      // canvas showing a 32-pixel picture gives pixel 12.
      const int x = int(std::floor(at.x() * image_.width() / canvas_->width()));
      const int y = int(std::floor(at.y() * image_.height() / canvas_->height()));
      if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height()) emit hotspotClicked(id_, core::Hotspot{x, y});
      // The press is consumed even when it lands outside the picture.
      return true;
    }
  }
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      auto* from = static_cast<QWidget*>(watched);
      // watched is the canvas or the viewport, so the position is mapped through screen
      // coordinates into the viewport's, which setZoom takes as its anchor.
      const QPointF at = scroll_->viewport()->mapFromGlobal(from->mapToGlobal(wheel->position()));
      // Each wheel event moves exactly one step whatever its size; a Ctrl+wheel with only a
      // horizontal delta is consumed without zooming.
      if (wheel->angleDelta().y() > 0) zoomIn(at);
      if (wheel->angleDelta().y() < 0) zoomOut(at);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vexilo::ui
