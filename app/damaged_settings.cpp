/*
 * Moves an unreadable settings file aside under a free name and warns about the fallback.
 * KeepDamagedFile tries names in turn through a rename that refuses to overwrite.
 * WarnSettingsFallback keeps a set of texts already shown.
 */
#include "app/damaged_settings.h"

#include "base/call_trace.h"
#include "base/debug_log.h"
#include "base/ui_services.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Renames without replacing: where the file system cannot refuse a rename over a file,
// a second link and the removal of the first do the same.
int moveWithoutReplacing(const QByteArray &from, const QByteArray &to) {
  // RENAME_NOREPLACE fails with EEXIST when the target exists, which KeepDamagedFile reads as a
  // sign to try the next name.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return 0;
  // Only the errors saying the call or flag is unsupported fall back to link and unlink; any other
  // failure, EEXIST included, returns with errno kept.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return -1;
  // link also fails with EEXIST on a taken name, so the fallback never replaces a file either.
  if (::link(from.constData(), to.constData()) != 0)
    return -1;
  return ::unlink(from.constData());
}

}  // namespace

QString KeepDamagedFile(const QString &path, QString *problem) {
  TRACE_ROUTINE("damaged_settings", "KeepDamagedFile");
  const QByteArray from = QFile::encodeName(path);
  // Up to 999 names are tried, and any errno other than EEXIST stops at once with its message.
  for (int number = 1; number < 1000; ++number) {
    const QString kept = path + QStringLiteral(".damaged") + (number > 1 ? QStringLiteral(".%1").arg(number) : QString());
    if (moveWithoutReplacing(from, QFile::encodeName(kept)) == 0)
      return kept;
    if (errno != EEXIST) {
      if (problem)
        *problem = QString::fromLocal8Bit(std::strerror(errno));
      return {};
    }
  }
  if (problem)
    *problem = QStringLiteral("every name for a kept copy is taken");
  return {};
}

void WarnSettingsFallback(const QString &text) {
  TRACE_ROUTINE("damaged_settings", "WarnSettingsFallback");
  // Static, so a text stays in the set for the rest of the run.
  static QSet<QString> shown;
  if (shown.contains(text))
    return;
  shown.insert(text);
  DebugLog(text);
  Ui().warn(text);
}
