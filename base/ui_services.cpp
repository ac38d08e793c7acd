/*
 * Holds the services in force, falling back to the silent set when none or null is installed. It
 * also counts the write transactions open in the process and turns filter strings and folder
 * choices into the forms callers use.
 */
#include "base/ui_services.h"

#include "base/call_trace.h"

#include <atomic>

int SilentUiServices::ask(const QString &, int buttons, MessageKind, const QString &) {
  // Bits are scanned from AskOk upward, so the lowest set bit wins: AskYes | AskNo gives AskYes.
  for (int bit = 1; bit <= AskIgnore; bit <<= 1)
    if (buttons & bit)
      return bit;
  return AskNone;
}

namespace {

SilentUiServices silentServices;
UiServices *currentServices = &silentServices;

}  // namespace

UiServices &Ui() {
  return *currentServices;
}

namespace {

std::atomic<int> openWriteTransactions{0};

}  // namespace

void NoteWriteTransaction(bool opened) {
  // The count is atomic, so notes made from several threads at once are not lost.
  openWriteTransactions += opened ? 1 : -1;
}

bool WriteTransactionOpen() {
  return openWriteTransactions > 0;
}

UiServices *InstallUiServices(UiServices *services) {
  UiServices *previous = currentServices;
  currentServices = services ? services : &silentServices;
  return previous;
}

QString QtFileFilter(const QString &captionPatternPairs) {
  TRACE_ROUTINE("uiservices", "QtFileFilter");
  const QStringList parts = captionPatternPairs.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken two at a time; a trailing caption with no pattern part after it is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString given = pattern.trimmed();
      if (given == QLatin1String("*.*")) {
        patterns << QStringLiteral("*");
        continue;
      }
      patterns << given;
      // "Text|*.TXT;*.*" gives "Text (*.TXT *.txt *)".
      if (given.toLower() != given)
        patterns << given.toLower();
    }
    filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

bool BrowseFolder(const QString &prompt, const QString &caption, QString &path) {
  TRACE_ROUTINE("browsefolder", "BrowseFolder");
  QString chosen = Ui().pickFolder(caption, prompt, path);
  // Trailing slashes are removed, but a lone "/" is kept because the size must exceed one.
  while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
    chosen.chop(1);
  path = chosen;
  return !chosen.isEmpty();
}
