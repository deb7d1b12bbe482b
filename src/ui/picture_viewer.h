// A window that shows one slot's picture, or the board's source picture, at real size or zoomed,
// over the checkerboard: 1:1, fit to the window, zoom in and out (Ctrl+wheel about the pointer,
// Ctrl+plus/minus about the centre); the slot's caption as its title. A slot's cursor hotspot is
// shown as a crosshair, and a click on a pixel asks for it to become the hotspot.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

#include "core/icon_set.h"
#include "core/string_table.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace vexilo::ui {

class PictureViewer : public QWidget {
  Q_OBJECT
 public:
  // The zoom steps, in percent.
  static constexpr int kSteps[] = {10, 25, 50, 100, 200, 300, 400, 600, 800, 1200, 1600, 2400, 3200};

  PictureViewer(const core::IconSet& board, QWidget* parent);

  // Shows `id` (1:1, or fitted when it would not fit the screen) in the language of `language`.
  void showSlot(core::SlotId id, core::Language language);
  // The same for the source picture the last import kept; closes when there is none.
  void showSource(core::Language language);
  bool showsSource() const { return source_; }
  // The board changed: the picture and the title again, the zoom kept.
  void refresh();

  core::SlotId slotId() const { return id_; }
  double zoom() const { return zoom_; }
  // The picture's point under `at` (in the scrolled area's viewport) stays there; by default the
  // viewport's centre.
  void setZoom(double zoom, std::optional<QPointF> at = std::nullopt);
  void zoomIn(std::optional<QPointF> at = std::nullopt);
  void zoomOut(std::optional<QPointF> at = std::nullopt);
  void fitToWindow();
  QWidget* canvas() const { return canvas_; }
  // The point of the canvas at the middle of the picture's pixel.
  QPoint canvasPoint(core::Hotspot pixel) const;

 signals:
  // A left click on a pixel of the slot's picture (not on a source picture, a pasteboard or a
  // palette): the window sets the hotspot there, as a change of its own.
  void hotspotClicked(core::SlotId id, core::Hotspot pixel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyTexts();
  void present();

  const core::IconSet& board_;
  core::SlotId id_ = core::SlotId::ic128;
  bool source_ = false;
  core::Language language_ = core::Language::English;
  QImage image_;
  std::optional<core::Hotspot> hotspot_;  // of the slot shown
  double zoom_ = 1;
  QScrollArea* scroll_;
  QWidget* canvas_;
  QLabel* zoomLabel_;
  QToolButton* buttons_[4]{};
};

}  // namespace vexilo::ui
