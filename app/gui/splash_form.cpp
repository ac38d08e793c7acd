/*
 * Draws the splash picture in code and shows it with a short version line along its bottom edge.
 * ShowSplashScreen forces a paint and runs pending events other than user input, so the window
 * appears before the caller's long start-up work.
 */
#include "app/gui/splash_form.h"

#include "base/call_trace.h"
#include "base/debug_log.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

// The product picture: the name on a quiet gradient, with room for the version line.
QPixmap ProductPicture() {
  TRACE_ROUTINE("splash", "ProductPicture");
  // Fixed at 420 by 220 pixels; the title rectangle leaves the bottom 50 pixels free for the
  // version message.
  QPixmap picture(420, 220);
  QPainter painter(&picture);
  QLinearGradient background(0, 0, 0, picture.height());
  background.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
  background.setColorAt(1, QColor(0x10, 0x1e, 0x33));
  painter.fillRect(picture.rect(), background);
  painter.setPen(QColor(0xf0, 0xf0, 0xf0));
  QFont title = QApplication::font();
  title.setPointSize(28);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(picture.rect().adjusted(0, 0, 0, -50), Qt::AlignCenter, QStringLiteral("Faultbook"));
  return picture;
}

}  // namespace

QString SplashVersionText(const QString &version) {
  TRACE_ROUTINE("splash", "SplashVersionText");
  // Example: "10.25" has its dot at index 2, so left(4) gives "Version 10.2"; "12" has no dot and
  // is shown whole.
  const qsizetype dot = version.indexOf(u'.');
  return QStringLiteral("Version ") + (dot < 0 ? version : version.left(dot + 2));
}

TSplashForm::TSplashForm(const QString &version) : QSplashScreen(ProductPicture()) {
  TRACE_ROUTINE("splash", "TSplashForm.Create");
  showMessage(SplashVersionText(version), Qt::AlignHCenter | Qt::AlignBottom, QColor(0xd0, 0xd8, 0xe0));
}

void TSplashForm::ShowSplashScreen() {
  TRACE_ROUTINE("splash", "TSplashForm.ShowSplashScreen");
  DebugLog(QStringLiteral("Display splash screen."));
  show();
  raise();
  repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
