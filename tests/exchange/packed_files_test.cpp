// Packing exchange files in place: the file becomes its packed form and back, and a
// file that cannot be packed or unpacked is kept as it was, with no temporary file left.

#include "blkpack.h"
#include "exchange/packed_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

// A failed open is recorded as a non-fatal failure naming the path, and the test goes on with
// whatever readAll then returns.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// The ASSERTs only leave this helper, not the calling test. Truncate matters where one name is
// rewritten, as received.txt is for each case, so a shorter text replaces a longer one completely.
void WriteAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Licence texts and a program: text and binary blocks, several of them.
QByteArray ExchangeLikeContents() {
  // The contents come from the machine's own licence texts plus the first 200000 bytes of bash, so
  // the tests need those files to be present.
  QByteArray all;
  for (const QString &name : QDir(QStringLiteral("/usr/share/common-licenses")).entryList(QDir::Files))
    all += ReadAll(QStringLiteral("/usr/share/common-licenses/") + name);
  all += ReadAll(QStringLiteral("/usr/bin/bash")).left(200000);
  return all;
}

// Another user of a shared folder: as soon as a temporary file appears there, its name
// is given to a link to `target`.
class TemporaryFileSwapper {
public:
  // The watch on IN_CREATE is added before the thread starts, so any file made after construction
  // is seen. stop_ is an eventfd that the destructor makes readable to wake the thread's poll.
  TemporaryFileSwapper(const QString &folder, const QString &target)
      : folder_(QFile::encodeName(folder)), target_(QFile::encodeName(target)),
        watch_(inotify_init1(IN_CLOEXEC)), stop_(eventfd(0, EFD_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(watch_, folder_.constData(), IN_CREATE), 0);
    thread_ = std::thread([this] { run(); });
  }
  // Writing 1 to the eventfd ends the thread's loop. The join comes before the closes so the
  // thread never polls or reads a closed descriptor.
  ~TemporaryFileSwapper() {
    const uint64_t one = 1;
    EXPECT_EQ(write(stop_, &one, sizeof one), ssize_t(sizeof one));
    thread_.join();
    close(watch_);
    close(stop_);
  }
  bool swapped() const { return swapped_; }

private:
  // The loop ends once a swap has succeeded, when poll fails or waits 10 seconds with no event, or
  // when the stop descriptor is readable. Each event is a header followed by len bytes of name, so
  // an event with len 16 puts the next one sizeof(inotify_event) + 16 bytes further on.
  void run() {
    alignas(inotify_event) char events[4096];
    pollfd waits[] = {{watch_, POLLIN, 0}, {stop_, POLLIN, 0}};
    while (!swapped_ && poll(waits, 2, 10000) > 0 && !(waits[1].revents & POLLIN)) {
      const ssize_t length = read(watch_, events, sizeof events);
      for (ssize_t at = 0; at < length && !swapped_;) {
        const auto *event = reinterpret_cast<const inotify_event *>(events + at);
        const QByteArray name = folder_ + '/' + event->name;
        // Only names beginning "LKS" are taken, as tempFilesLeft looks for. The unlink is needed
        // because symlink fails on an existing name, and swapped_ turns true only when the link
        // was really made.
        if (event->len && QByteArray(event->name).startsWith("LKS") && unlink(name.constData()) == 0)
          swapped_ = symlink(target_.constData(), name.constData()) == 0;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
  }

  QByteArray folder_;
  QByteArray target_;
  int watch_;
  int stop_;
  // Atomic because the test thread reads it through swapped() while run() sets it.
  std::atomic<bool> swapped_ = false;
  std::thread thread_;
};

class PackedFilesTest : public ::testing::Test {
protected:
  QString path(const QString &name) const { return folder_.filePath(name); }
  QStringList tempFilesLeft() const {
    return QDir(folder_.path()).entryList({QStringLiteral("LKS*.TMP")}, QDir::Files);
  }
  // Each test gets a fresh folder, removed with its contents when the fixture is destroyed.
  QTemporaryDir folder_;
};

TEST_F(PackedFilesTest, PacksAndUnpacksInPlaceKeepingPermissions) {
  const QByteArray original = ExchangeLikeContents();
  const QString file = path(QStringLiteral("defects.txt"));
  WriteAll(file, original);
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  const auto permissions = QFile::permissions(file);
  // blkpack's compress_file writes the reference packing to "expected", and the in-place result
  // must match it byte for byte.
  ASSERT_EQ(compress_file(QFile::encodeName(file).constData(), QFile::encodeName(path("expected")).constData()), 0);

  CompressDefectFile(file);
  EXPECT_EQ(ReadAll(file), ReadAll(path("expected")));
  EXPECT_LT(ReadAll(file).size(), original.size());
  EXPECT_EQ(QFile::permissions(file), permissions);
  EXPECT_TRUE(tempFilesLeft().isEmpty());

  DecompressDefectFile(file);
  EXPECT_EQ(ReadAll(file), original);
  EXPECT_EQ(QFile::permissions(file), permissions);
  EXPECT_TRUE(tempFilesLeft().isEmpty());
}

// The temporary file is written through the descriptor that made it: swapped for a link
// to a file of the user's while the packing runs, the link is neither written through,
// nor given the file's permissions, nor put in the file's place.
TEST_F(PackedFilesTest, ATemporaryFileSwappedForALinkIsNeitherWrittenThroughNorPutInPlace) {
  QTemporaryDir own;
  const QString notes = own.filePath(QStringLiteral("notes.txt"));
  WriteAll(notes, "the user's own notes");
  ASSERT_TRUE(QFile::setPermissions(notes, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  const auto notesPermissions = QFile::permissions(notes);
  // Repeated 100 times so packing lasts long enough for the watcher thread to swap the temporary
  // file.
  const QByteArray original = ExchangeLikeContents().repeated(100);  // long enough to be swapped while packed
  const QString file = path(QStringLiteral("defects.txt"));
  WriteAll(file, original);
  // ReadOther differs from the notes' permissions, so any change made through the link would show
  // in notesPermissions.
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

  {
    // The inner scope stops and joins the watcher before the files are checked.
    TemporaryFileSwapper other(folder_.path(), notes);
    try {
      CompressDefectFile(file);
      ADD_FAILURE() << "packed through a temporary file that was swapped";
    } catch (const PackedFileError &e) {
      EXPECT_TRUE(e.text().startsWith(QStringLiteral("The file \"%1\" could not be packed: its temporary file \"").arg(file)))
          << e.text().toStdString();
    }
    // Without the swap the test would pass without exercising the link at all.
    EXPECT_TRUE(other.swapped());
  }
  EXPECT_EQ(ReadAll(notes), "the user's own notes");
  EXPECT_EQ(QFile::permissions(notes), notesPermissions);
  EXPECT_FALSE(QFileInfo(file).isSymLink());
  EXPECT_EQ(ReadAll(file), original);
  EXPECT_TRUE(tempFilesLeft().isEmpty());
}

TEST_F(PackedFilesTest, AFileThatCannotBeUnpackedIsKeptAsItWas) {
  const QString packed = path(QStringLiteral("packed"));
  // Packing 5000 bytes of 'p' gives a real packed file whose last byte can be cut off.
  WriteAll(packed, QByteArray(5000, 'p'));
  CompressDefectFile(packed);
  const QByteArray whole = ReadAll(packed);
  const struct {
    const char *what;
    QByteArray contents;
  } cases[] = {
      {"a plain text, not a packed file", "Hello, this file was never packed.\r\n"},
      {"a packed file cut short", whole.left(whole.size() - 1)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = path(QStringLiteral("received.txt"));
    WriteAll(file, c.contents);
    try {
      DecompressDefectFile(file);
      ADD_FAILURE() << "no error";
    } catch (const PackedFileError &e) {
      EXPECT_TRUE(e.text().startsWith(QStringLiteral("The file \"%1\" could not be unpacked").arg(file)))
          << e.text().toStdString();
    }
    EXPECT_EQ(ReadAll(file), c.contents);
    EXPECT_TRUE(tempFilesLeft().isEmpty());
  }
}

TEST_F(PackedFilesTest, AMissingFileIsReportedAndNothingIsMade) {
  const QString missing = path(QStringLiteral("missing.txt"));
  EXPECT_THROW(CompressDefectFile(missing), PackedFileError);
  EXPECT_THROW(DecompressDefectFile(missing), PackedFileError);
  // Listing only files shows that neither the file itself nor any temporary file was made.
  EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
