// Listings written to files: whole or not at all, and errors that say so.

#include "data/conversion_errors.h"
#include "reports/listing_file.h"
#include "reports/listing_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(WriteListingTest, WritesEachFormatAndNeverCallsAFailedFileWritten) {
  QTemporaryDir dir;
  TListingPrinter printer;
  auto draw = [](TListingPrinter &p) {
    p.PrinterOpen();
    p.PrintText(25, "a <b> & c");
    p.PrinterNewLine();
  };
  QString error;
  const QString text = dir.filePath("out.txt");
  ASSERT_TRUE(WriteListing(printer, ListingFormat::Text, text, draw, &error)) << error.toStdString();
  EXPECT_EQ(Contents(text), "  a <b> & c\n");
  // A listing is a file like any other the user saves, not a private one.
  EXPECT_TRUE(QFileInfo(text).permissions() & QFile::ReadGroup);
  ASSERT_TRUE(WriteListing(printer, ListingFormat::Html, dir.filePath("out.htm"), draw, &error));
  EXPECT_TRUE(Contents(dir.filePath("out.htm")).contains("a &lt;b&gt; &amp; c"));
  EXPECT_FALSE(printer.HtmlMode());
  ASSERT_TRUE(WriteListing(printer, ListingFormat::Pdf, dir.filePath("out.pdf"), draw, &error));
  EXPECT_TRUE(Contents(dir.filePath("out.pdf")).startsWith("%PDF"));

  // A full device and a folder that is not there are errors.
  EXPECT_FALSE(WriteListing(printer, ListingFormat::Text, "/dev/full", draw, &error));
  EXPECT_TRUE(error.contains("could not be written")) << error.toStdString();
  error.clear();
  EXPECT_FALSE(WriteListing(printer, ListingFormat::Text, dir.filePath("no/such/out.txt"), draw, &error));
  EXPECT_TRUE(error.contains("The print file could not be opened.")) << error.toStdString();
  EXPECT_FALSE(printer.FileOpen());

  // A listing that stops half-way leaves the file that was there, and nothing beside it.
  EXPECT_THROW(WriteListing(printer, ListingFormat::Text, text,
                            [](TListingPrinter &p) {
                              p.PrintText(25, "half");
                              throw OperationAborted();
                            },
                            &error),
               OperationAborted);
  EXPECT_EQ(Contents(text), "  a <b> & c\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

}  // namespace
