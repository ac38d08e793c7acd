/*
 * Opens a path only when it names a regular file, checking its kind by path before opening and
 * again on the descriptor afterwards. A refusal is reported apart from a system failure, so
 * callers can word their own messages.
 */
#include "base/regular_file.h"

#include "base/call_trace.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

QString SystemErrorText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

RegularFile OpenRegularFile(const QString &path, int flags, LinkRule links) {
  TRACE_ROUTINE("regularfile", "OpenRegularFile");
  const auto refused = [](const char *why) { return RegularFile{UniqueFd(), QLatin1String(why), true}; };
  const auto failed = [](int error) { return RegularFile{UniqueFd(), SystemErrorText(error), false}; };
  const QByteArray name = QFile::encodeName(path);
  struct stat status;
  // With Refuse, lstat sees a link itself, so the link test below can fire; with Follow, stat sees
  // the link's target instead.
  const int seen = links == LinkRule::Refuse ? ::lstat(name.constData(), &status) : ::stat(name.constData(), &status);
  if (seen == 0 && S_ISLNK(status.st_mode))
    return refused("it is a symbolic link");
  if (seen == 0 && !S_ISREG(status.st_mode))
    return refused("it is not a regular file");
  const int noFollow = links == LinkRule::Refuse ? O_NOFOLLOW : 0;
  UniqueFd fd(::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | noFollow, 0666));
  if (!fd)
    return errno == ELOOP && links == LinkRule::Refuse ? refused("it is a symbolic link") : failed(errno);
  if (::fstat(fd.get(), &status) != 0)
    return failed(errno);
  if (!S_ISREG(status.st_mode))
    return refused("it is not a regular file");
  // A regular file's reads and writes wait for the disk as they always do.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return RegularFile{std::move(fd), QString(), false};
}
