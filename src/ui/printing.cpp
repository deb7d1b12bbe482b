/*
 * Prints the main window's central widget together with its status bar as one picture, enlarged by
 * a whole factor to fill the page's width inside a margin on each side. A printer that cannot
 * start the job gets message 7111 instead. Page setup runs Qt's page dialog on the same printer.
 */
#include "ui/printing.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>

#include "flows/interaction.h"
#include "ui/main_window.h"

namespace vexilo::ui {

int printScale(int pageWidth, int captureWidth) {
  // Integer division drops the fraction, so a capture wider than the space inside the margins
  // gives 0 and nothing is drawn.
  if (captureWidth <= 0 || pageWidth <= 2 * kPrintMargin) return 0;
  return (pageWidth - 2 * kPrintMargin) / captureWidth;
}

QImage captureClientArea(MainWindow& window) {
  QRect area = window.centralWidget()->geometry();
  // The united rectangle is the smallest one holding both, in the window's coordinates.
  if (const QStatusBar* bar = window.statusBar()) area = area.united(bar->geometry());
  return window.grab(area).toImage();
}

void printWindow(MainWindow& window, QPrinter& printer) {
  const QImage capture = captureClientArea(window);
  printer.setPageOrientation(QPageLayout::Portrait);
  const int pageWidth = printer.pageRect(QPrinter::DevicePixel).toRect().width();
  // In the window's own pixels, whatever the screen's pixel ratio.
  const QSize size = capture.deviceIndependentSize().toSize();
  const int scale = printScale(pageWidth, size.width());
  QPainter painter;
  if (!painter.begin(&printer)) {  // no printer, or it refused the job: said, not silent
    core::showMessage(window.prompter(), window.langOffset(), 7111);
    return;
  }
  // With a scale of 0 the job still begins and ends with nothing drawn.
  if (scale > 0) {
    const QRect target(kPrintMargin, kPrintMargin, scale * size.width(), scale * size.height());
    painter.drawImage(target, capture);
  }
  painter.end();
}

void setUpPrinter(QPrinter& printer, QWidget* owner) {
  QPageSetupDialog dialog(&printer, owner);
  dialog.exec();
}

}  // namespace vexilo::ui
