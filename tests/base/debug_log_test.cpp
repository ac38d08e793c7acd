/*
 * Tests the diagnostic log file. Opening it turns diagnostic mode on, DebugLog writes stamped
 * lines that are on disk at once, closing turns the mode off, and reopening truncates the file.
 * FixedClock pins the stamp, and TearDown closes the log so the mode does not carry over. Opening
 * fails with a reason, and leaves the mode off, when the directory is missing or a link or FIFO
 * sits where the log goes.
 */
#include "base/clock.h"
#include "base/debug_log.h"
#include "tests/support/planted_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A failed open is reported through EXPECT_TRUE, and the function still returns the empty read.
QString ReadLog(const QTemporaryDir &dir) {
  QFile file(dir.filePath(QString::fromLatin1(DebugLogFileName)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QString::fromUtf8(file.readAll());
}

class DebugLogTest : public ::testing::Test {
protected:
  void TearDown() override { CloseDebugLogFile(); }
  QTemporaryDir dir;
};

TEST_F(DebugLogTest, WritesStampedLinesFlushedAtOnce) {
  ASSERT_TRUE(OpenDebugLogFile(dir.path()));
  EXPECT_TRUE(DiagnosticMode());
  {
    // The stamp shows milliseconds on a 12-hour clock, so 14:05:07.045 prints as 02:05:07.045 PM
    // and 00:30 prints as 12:30:00.000 AM.
    FixedClock clock(QDateTime(QDate(2000, 3, 15), QTime(14, 5, 7, 45)));
    DebugLog("Created diagnostic log file.");
  }
  {
    FixedClock clock(QDateTime(QDate(2000, 3, 16), QTime(0, 30, 0, 0)));
    DebugLog("Database path is [/srv/faultbook]");
  }
  // Read while still open: each line is on disk as soon as it is written.
  EXPECT_EQ(ReadLog(dir), "[03/15/2000 02:05:07.045 PM] Created diagnostic log file.\n"
                          "[03/16/2000 12:30:00.000 AM] Database path is [/srv/faultbook]\n");
}

// A line written after closing is dropped, and the next open empties the file the previous run
// left.
TEST_F(DebugLogTest, NothingIsWrittenOutsideDiagnosticModeAndOpeningTruncates) {
  ASSERT_TRUE(OpenDebugLogFile(dir.path()));
  DebugLog("from the last run");
  CloseDebugLogFile();
  EXPECT_FALSE(DiagnosticMode());
  DebugLog("after closing");
  EXPECT_TRUE(ReadLog(dir).endsWith("] from the last run\n"));

  ASSERT_TRUE(OpenDebugLogFile(dir.path()));
  EXPECT_EQ(ReadLog(dir), "");
}

TEST_F(DebugLogTest, UnwritableDirectoryLeavesDiagnosticModeOffWithAReason) {
  QString error;
  EXPECT_FALSE(OpenDebugLogFile(dir.filePath("missing/folder"), &error));
  EXPECT_FALSE(DiagnosticMode());
  EXPECT_TRUE(error.contains("DebugLog.txt")) << error.toStdString();
}

// The log lies in a folder others may write: a link or a FIFO put in its place is
// neither followed nor waited on, and nothing of the user's is cut or made.
TEST_F(DebugLogTest, ALinkOrAFifoInPlaceOfTheLogIsRefused) {
  QTemporaryDir own;
  const QString notes = own.filePath("notes.txt");
  const QString log = dir.filePath(QString::fromLatin1(DebugLogFileName));
  const struct {
    const char *what;
    std::function<void()> plant;
    const char *why;
  } cases[] = {
      {"a link to a file of the user's", [&] { PlantLink(log, notes); }, "it is a symbolic link"},
      {"a link to a file not there yet", [&] { PlantLink(log, own.filePath("new.txt")); }, "it is a symbolic link"},
      {"a FIFO", [&] { PlantFifo(log); }, "it is not a regular file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Removes whatever the previous case planted before planting again.
    QFile::remove(log);
    {
      QFile file(notes);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("the user's own notes");
    }
    c.plant();
    QString error;
    {
      FifoRelease release(log);
      EXPECT_FALSE(OpenDebugLogFile(dir.path(), &error));
    }
    EXPECT_FALSE(DiagnosticMode());
    // The error names the path and gives one reason for each kind of planted file.
    EXPECT_EQ(error, QStringLiteral("The diagnostic log \"%1\" cannot be created: %2. Remove it and start again.")
                         .arg(log, QLatin1String(c.why)));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's own notes");
    // A link to a file that does not exist must not cause that file to be created.
    EXPECT_FALSE(QFile::exists(own.filePath("new.txt")));
    CloseDebugLogFile();
  }
}

}  // namespace
