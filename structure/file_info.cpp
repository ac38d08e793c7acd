#include "structure/file_info.h"

#include "app/base/call_trace.h"
#include "app/base/ui_services.h"
#include "app/settings.h"

#include <QStringList>

namespace {

// The dialog's filters as its users have always known them (captions as they stand).
const char *const FileInformationPairs =
    "Program Files  (*.exe)|*.EXE|Dynamic Link Libraries  (*.dll)|*.DLL|Batch Files  (*.bat)|*.BAT|"
    "Help Files  (*.hlp)|*.HLP|Documenation Files (*.doc)  |*.DOC|Database Files|*.DB;*.MDB;*.DAT|"
    "All Files  (*.*)|*.*";

}  // namespace

QString FileInformationFilter() {
  TRACE_ROUTINE("fileinfo", "FileInformationFilter");
  return QtFileFilter(QString::fromLatin1(FileInformationPairs));
}

QString QtFileFilter(const QString &captionPatternPairs) {
  TRACE_ROUTINE("fileinfo", "QtFileFilter");
  const QStringList parts = captionPatternPairs.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString given = pattern.trimmed();
      if (given == QLatin1String("*.*")) {
        patterns << QStringLiteral("*");
        continue;
      }
      patterns << given;
      if (given.toLower() != given)
        patterns << given.toLower();
    }
    filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

std::optional<FileDetails> GetFileInfo() {
  TRACE_ROUTINE("fileinfo", "GetFileInfo");
  const QString chosen =
      Ui().pickOpenFile(QStringLiteral("File Information"), Prefs().defaultFindPath, FileInformationFilter());
  if (chosen.isEmpty())
    return std::nullopt;
  return GetFileDateTimeSize(chosen);
}
