/*
 * Finds help pages in a Help folder beside the executable and opens them with the desktop's
 * handler for local files. A Help button is enabled only if the contents page exists.
 */
#include "app/gui/help_pages.h"

#include "base/call_trace.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString ContentsPage = QStringLiteral("contents.html");
}

QString HelpPagePath(const QString &page) {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Help/") + page);
}

bool HelpPageExists(const QString &page) {
  return QFileInfo::exists(HelpPagePath(page));
}

void ShowHelpPage(const QString &page) {
  TRACE_ROUTINE("helppages", "ShowHelpPage");
  QDesktopServices::openUrl(QUrl::fromLocalFile(HelpPagePath(page)));
}

void ConnectHelpButton(QAbstractButton &button) {
  TRACE_ROUTINE("helppages", "ConnectHelpButton");
  // Checked once, when the button is connected, so pages installed later leave it greyed until it
  // is connected again.
  button.setEnabled(HelpPageExists(ContentsPage));
  QObject::connect(&button, &QAbstractButton::clicked, &button, [] { ShowHelpPage(ContentsPage); });
}
