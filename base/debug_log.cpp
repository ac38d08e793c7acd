#include "base/debug_log.h"

#include "base/call_trace.h"
#include "base/clock.h"
#include "base/unique_fd.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QMutex logMutex;
QFile *logFile = nullptr;

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Opens the log for writing, emptied; when it cannot, says why. The starting folder may
// be one that others can write: a link put under the log's name is not followed and
// only a regular file is cut, so that nothing of the user's is cut or made elsewhere,
// and the open does not wait on a FIFO.
UniqueFd OpenEmptyLog(const QByteArray &name, QString &why) {
  const QString removeIt = QStringLiteral(". Remove it and start again.");
  struct stat status;
  if (::lstat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
    why = QLatin1String(S_ISLNK(status.st_mode) ? "it is a symbolic link" : "it is not a regular file") + removeIt;
    return {};
  }
  UniqueFd fd(::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd) {
    why = errno == ELOOP ? QStringLiteral("it is a symbolic link") + removeIt : SystemError(errno);
    return {};
  }
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    why = QStringLiteral("it is not a regular file") + removeIt;
    return {};
  }
  if (::ftruncate(fd.get(), 0) != 0) {
    why = SystemError(errno);
    return {};
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool OpenDebugLogFile(const QString &directory, QString *error) {
  TRACE_ROUTINE("debuglog", "OpenDebugLogFile");
  QMutexLocker lock(&logMutex);
  delete logFile;
  logFile = nullptr;
  const QString path = QDir(directory).filePath(QString::fromLatin1(DebugLogFileName));
  QString why;
  UniqueFd fd = OpenEmptyLog(QFile::encodeName(path), why);
  if (fd) {
    logFile = new QFile;
    if (logFile->open(fd.release(), QIODevice::WriteOnly | QIODevice::Text, QFileDevice::AutoCloseHandle))
      return true;
    why = logFile->errorString();
    delete logFile;
    logFile = nullptr;
  }
  if (error)
    *error = QStringLiteral("The diagnostic log \"%1\" cannot be created: %2").arg(QDir::toNativeSeparators(path), why);
  return false;
}

bool DiagnosticMode() {
  QMutexLocker lock(&logMutex);
  return logFile != nullptr;
}

void DebugLog(const QString &message) {
  QMutexLocker lock(&logMutex);
  if (!logFile)
    return;
  // QDateTime::toString(format) uses the C locale: AM/PM in English, as the log reads.
  const QString stamp = CurrentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss.zzz AP"));
  logFile->write(QStringLiteral("[%1] %2\n").arg(stamp, message).toUtf8());
  logFile->flush();
}

void CloseDebugLogFile() {
  TRACE_ROUTINE("debuglog", "CloseDebugLogFile");
  QMutexLocker lock(&logMutex);
  if (!logFile)
    return;
  logFile->close();
  delete logFile;
  logFile = nullptr;
}
