#include "app/atomic_write.h"

#include "base/call_trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

bool WriteFileAtomically(const QString &path, const QByteArray &contents, QString *error, FileAccess access) {
  TRACE_ROUTINE("atomic_write", "WriteFileAtomically");
  QSaveFile file(path);
  // Unbuffered: a buffered write that fails only while committing would still have the
  // short file put in place of the old one. The mode is set on the new file before any
  // byte is in it.
  if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
      (access == FileAccess::Usual || ::fchmod(file.handle(), 0600) == 0) && file.write(contents) == contents.size() &&
      file.commit())
    return true;
  if (error)
    *error = file.errorString();
  file.cancelWriting();
  return false;
}

bool MakeOwnerOnlyPath(const QString &directory) {
  TRACE_ROUTINE("atomic_write", "MakeOwnerOnlyPath");
  const QString absolute = QDir::cleanPath(QDir(directory).absolutePath());
  if (QFileInfo(absolute).isDir())
    return true;
  const QString parent = QFileInfo(absolute).path();
  if (parent != absolute && !MakeOwnerOnlyPath(parent))
    return false;
  return ::mkdir(QFile::encodeName(absolute).constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(absolute).isDir());
}
