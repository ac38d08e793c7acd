/*
 * Builds a FileDetails from QFileInfo: the path exactly as given, the last-modified stamp in the
 * system locale's short date and time formats, and the size in bytes as decimal text.
 */
#include "app/file_details.h"

#include "base/call_trace.h"
#include "data/dates.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

FileDetails GetFileDateTimeSize(const QString &path) {
  TRACE_ROUTINE("fileinfo", "GetFileDateTimeSize");
  const QFileInfo file(path);
  const QDateTime changed = file.lastModified();
  const QLocale locale = QLocale::system();
  FileDetails details;
  details.fileName = path;
  details.date = locale.toString(changed.date(), ShortDateFormat());
  details.time = locale.toString(changed.time(), ShortTimeFormat());
  details.size = QString::number(file.size());
  return details;
}
