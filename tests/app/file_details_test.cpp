// A file's date, time and size, read from exactly the path given.

#include "app/file_details.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "data/dates.h"

namespace {

void WriteFile(const QString &path, const QByteArray &bytes, const QDateTime &changed) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.flush();  // a write still buffered would change the time when the file closes
  ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
}

TEST(FileDetailsTest, TheFilesOwnDateTimeAndSizeEvenWhenItsNameLooksLikeAPattern) {
  QTemporaryDir folder;
  const QDateTime patternTime(QDate(2024, 3, 15), QTime(14, 5));
  // A file whose name matches the pattern, listed first, must not be the one read.
  WriteFile(folder.filePath("a1.txt"), "other file", QDateTime(QDate(2020, 1, 2), QTime(8, 0)));
  const QString path = folder.filePath("a?.txt");
  WriteFile(path, "abc", patternTime);

  const FileDetails details = GetFileDateTimeSize(path);
  EXPECT_EQ(details.fileName, path);
  EXPECT_EQ(details.size, "3");
  EXPECT_EQ(details.date, QLocale::system().toString(patternTime.date(), ShortDateFormat()));
  EXPECT_EQ(details.time, QLocale::system().toString(patternTime.time(), ShortTimeFormat()));
}

}  // namespace
