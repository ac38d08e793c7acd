/*
 * Creates symbolic links and FIFOs for tests, recording a failure with errno's text when the
 * system call fails, and runs a thread that opens a planted FIFO after a delay unless the
 * FifoRelease is destroyed first.
 */
#include "tests/support/planted_files.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString PlantLink(const QString &path, const QString &target) {
  EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
      << path.toStdString() << ": " << std::strerror(errno);
  return path;
}

QString PlantFifo(const QString &path) {
  EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0) << path.toStdString() << ": " << std::strerror(errno);
  return path;
}

FifoRelease::FifoRelease(const QString &fifo, std::chrono::milliseconds after) {
  thread_ = std::thread([this, name = QFile::encodeName(fifo), after] {
    std::unique_lock lock(mutex_);
    // With a predicate, wait_for returns true when ending_ was set before the delay ran out, so a
    // destruction before then skips the open.
    if (ended_.wait_for(lock, after, [this] { return ending_; }))
      return;
    // Read and write at once: neither end waits for the other, and whoever waits in
    // open() for a partner has had one.
    const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
      ::close(fd);
  });
}

// ending_ is set under the lock before notifying, so the wakeup cannot fall between the thread's
// check and its wait; join then waits out any open already under way.
FifoRelease::~FifoRelease() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  ended_.notify_all();
  thread_.join();
}
