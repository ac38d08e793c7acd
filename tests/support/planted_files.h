#pragma once
// What another user of a shared directory can leave under a name the program expects:
// a symbolic link or a FIFO, made by the test.

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A symbolic link at `path` to `target`, which need not exist; the test fails when it
// cannot be made. Returns `path`.
QString PlantLink(const QString &path, const QString &target);
// A FIFO at `path`; returns `path`.
QString PlantFifo(const QString &path);

// Opens the FIFO once at both ends after a while, so that code stuck in opening it goes
// on (a reader then meets the end of the file at once) and the test fails on what it
// checks instead of hanging. Does nothing when it goes before that.
class FifoRelease {
public:
  explicit FifoRelease(const QString &fifo, std::chrono::milliseconds after = std::chrono::seconds(3));
  ~FifoRelease();
  FifoRelease(const FifoRelease &) = delete;
  FifoRelease &operator=(const FifoRelease &) = delete;

private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool ending_ = false;
  std::thread thread_;
};
