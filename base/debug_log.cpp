#include "base/debug_log.h"

#include "base/call_trace.h"
#include "base/clock.h"
#include "base/regular_file.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QMutex logMutex;
QFile *logFile = nullptr;

// Opens the log for writing, emptied; when it cannot, says why. The starting folder may
// be one that others can write: a link put under the log's name is not followed and
// only a regular file is cut, so that nothing of the user's is cut or made elsewhere.
UniqueFd OpenEmptyLog(const QString &path, QString &why) {
  RegularFile log = OpenRegularFile(path, O_WRONLY | O_CREAT, LinkRule::Refuse);
  if (log.refused) {
    why = log.why + QStringLiteral(". Remove it and start again.");
    return {};
  }
  if (log.fd && ::ftruncate(log.fd.get(), 0) != 0)
    log = {UniqueFd(), SystemErrorText(errno)};
  why = log.why;
  return std::move(log.fd);
}

}  // namespace

bool OpenDebugLogFile(const QString &directory, QString *error) {
  TRACE_ROUTINE("debuglog", "OpenDebugLogFile");
  QMutexLocker lock(&logMutex);
  delete logFile;
  logFile = nullptr;
  const QString path = QDir(directory).filePath(QString::fromLatin1(DebugLogFileName));
  QString why;
  UniqueFd fd = OpenEmptyLog(path, why);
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
