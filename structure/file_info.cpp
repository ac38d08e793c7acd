/*
 * Lets the user pick a file in the "File Information" open dialog and returns that file's date,
 * time and size; the dialog's filters come from caption|pattern pairs turned into the form the
 * file dialog takes.
 */
#include "structure/file_info.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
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

std::optional<FileDetails> GetFileInfo() {
  TRACE_ROUTINE("fileinfo", "GetFileInfo");
  const QString chosen =
      Ui().pickOpenFile(QStringLiteral("File Information"), Prefs().defaultFindPath, FileInformationFilter());
  // A cancelled dialog gives an empty path, so nothing is read and the caller gets no details.
  if (chosen.isEmpty())
    return std::nullopt;
  return GetFileDateTimeSize(chosen);
}
