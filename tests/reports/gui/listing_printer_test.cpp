// The listing printer: text and HTML files, recorded pages and their PDF, clipping and word wrap.

#include "reports/listing_printer.h"

#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fixed clock makes the heading's time predictable: 14:05 prints as 2:05 PM.
QDateTime FixedClock() { return QDateTime(QDate(2026, 3, 4), QTime(14, 5)); }

QString ReadAll(const QString &path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

class ListingPrinterTest : public ::testing::Test {
protected:
  // The clock is set before any test prints a heading.
  ListingPrinterTest() { printer.SetClock(FixedClock); }
  QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir;
  TListingPrinter printer;
};

// The column is trunc((x + 1) / 20), and a text at column c starts after c + 1 blanks: x = 25
// gives column 1 and two blanks, and x = 300 gives column 15 and sixteen.
TEST_F(ListingPrinterTest, TextColumnsComeFromPositionsOfTwentyUnits) {
  struct Case {
    QString before;  // text already on the line, at x = 0
    int x;
    QString expected;
  };
  const Case cases[] = {
      {"", 25, "  A"},                          // column 1: two blanks on an empty line
      {"", 300, QString(16, ' ') + "A"},        // column 15
      {"", 0, " A"},
      {"", 19, "  A"},                          // trunc((19 + 1) / 20) = 1
      {"longer text", 25, " longer textA"},     // the line is past the column: follows directly
  };
  for (const Case &c : cases) {
    // Reopening the file for each case starts it empty, so each expectation holds only that case's
    // line.
    ASSERT_TRUE(printer.PrinterFileOpen(Path("columns.txt")));
    if (!c.before.isEmpty()) printer.PrintText(0, c.before);
    printer.PrintText(c.x, "A");
    ASSERT_TRUE(printer.PrinterFileClose());
    EXPECT_EQ(ReadAll(Path("columns.txt")), c.expected) << c.x << " after " << c.before.toStdString();
  }
}

TEST_F(ListingPrinterTest, TextPagesHoldSixtyLinesAndRepeatTheHeadings) {
  printer.PrinterTitle("Release Detail", "Defect  Summary");
  ASSERT_TRUE(printer.PrinterFileOpen(Path("long.txt")));
  printer.PrintHeading();
  printer.PrintColHeadings();
  for (int i = 1; i <= 100; ++i) {
    printer.PrintText(25, QString("row %1").arg(i));
    printer.PrinterNewLine();
  }
  ASSERT_TRUE(printer.PrinterFileClose());
  // Exactly one form feed: it comes between the pages, with none after the last.
  const QStringList pages = ReadAll(Path("long.txt")).split('\f');
  ASSERT_EQ(pages.size(), 2);
  for (int p = 0; p < 2; ++p) {
    const QStringList lines = pages[p].split('\n');
    EXPECT_TRUE(lines[0].contains("Release Detail")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QString("Page: %1").arg(p + 1)));
    EXPECT_TRUE(lines[0].startsWith("  Date: "));
    EXPECT_TRUE(lines[0].contains("   Time: 2:05 PM"));
    // The column headings stand on the third line of every page.
    EXPECT_EQ(lines[2], "  Defect  Summary");
  }
  // Three heading lines and 57 rows fill the first page of 60 lines.
  const QStringList first = pages[0].split('\n', Qt::SkipEmptyParts);
  // SkipEmptyParts drops blank lines, so the last remaining line is the last row on the page.
  EXPECT_EQ(first.last(), "  row 57");
  EXPECT_EQ(pages[0].count('\n'), 60);
  EXPECT_TRUE(pages[1].contains("  row 58\n"));
  // The 43 remaining rows and the headings fit on the second page, so no third page follows.
  EXPECT_TRUE(pages[1].endsWith("  row 100\n"));
}

TEST_F(ListingPrinterTest, HtmlEscapesTextAndShowsTheHeadingsOnce) {
  printer.SetHtmlMode(true);
  printer.PrinterTitle("Bugs & <Fixes>", "Defect  Summary");
  ASSERT_TRUE(printer.PrinterFileOpen(Path("list.html")));
  printer.PrintHeading();
  printer.PrintColHeadings();
  // Seventy rows would pass a 60-line text page; in HTML neither a page break nor a second heading
  // appears.
  for (int i = 0; i < 70; ++i) {
    printer.PrintText(25, "<script>alert(\"x\")</script> & 'quoted'");
    printer.PrinterNewLine();
  }
  // Large text is escaped as well, and the horizontal line becomes an hr rule.
  printer.PrintLarge(25, "Total <b>");
  printer.PrintHorizLine(25, 2000);
  ASSERT_TRUE(printer.PrinterFileClose());
  const QString html = ReadAll(Path("list.html"));
  EXPECT_TRUE(html.startsWith("<html>\n<head>\n</head>\n<body bgcolor=#FFFFFF>\n<font size=2 color=#000000> <pre>\n"));
  EXPECT_TRUE(html.endsWith("</pre>\n</body>\n"));
  EXPECT_FALSE(html.contains("<script>"));
  EXPECT_FALSE(html.contains("<Fixes>"));
  EXPECT_FALSE(html.contains("Total <b>"));
  // Double quotes become &quot; while single quotes are left as they are.
  EXPECT_TRUE(html.contains("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; 'quoted'"));
  EXPECT_TRUE(html.contains("<b>Bugs &amp; &lt;Fixes&gt;</b>"));
  // The gap in the column headings is written with &nbsp;, and the title is bold.
  EXPECT_TRUE(html.contains("Defect&nbsp;Summary"));
  EXPECT_EQ(html.count("Bugs &amp;"), 1);
  EXPECT_EQ(html.count("Defect&nbsp;Summary"), 1);
  EXPECT_FALSE(html.contains('\f'));
  EXPECT_TRUE(html.contains("<hr align=center size=1><br>"));
}

TEST_F(ListingPrinterTest, AFileThatCannotBeWrittenIsAnError) {
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Opening /dev/full succeeds and only the writes fail, so the failure is reported by the close.
  ASSERT_TRUE(printer.PrinterFileOpen("/dev/full"));
  for (int i = 0; i < 2000; ++i) {
    printer.PrintText(25, "a line that does not reach the disk");
    printer.PrinterNewLine();
  }
  EXPECT_FALSE(printer.PrinterFileClose());
  EXPECT_TRUE(printer.ErrorText().contains("/dev/full"));
  // A failed close still leaves the file closed.
  EXPECT_FALSE(printer.FileOpen());

  // A missing folder makes the open itself fail.
  EXPECT_FALSE(printer.PrinterFileOpen(Path("no-such-folder/list.txt")));
  EXPECT_TRUE(printer.ErrorText().contains("could not be created"));
}

TEST_F(ListingPrinterTest, ClipStringEndsForAnyWidth) {
  printer.PrinterOpen();
  const QString text = "A summary much longer than the space given to it";
  // A width far larger than the text returns it whole.
  const int full = printer.PrinterClipString(text, 100000).size();
  EXPECT_EQ(full, text.size());
  // Zero and negative widths give an empty string rather than dots.
  for (int width : {0, -1, -500}) EXPECT_EQ(printer.PrinterClipString(text, width), QString()) << width;
  // Any width too small for the text ends in dots, with the trailing blank trimmed off before
  // them.
  for (int width : {1, 40, 200, 600}) {
    const QString clipped = printer.PrinterClipString(text, width);
    EXPECT_TRUE(clipped.endsWith("...")) << width;
    EXPECT_LT(clipped.size(), text.size() + 3);
    EXPECT_FALSE(clipped.contains(" ...")) << "trimmed before the dots";
  }

  // On a page, a text that does not fit between its position and the right limit is clipped.
  printer.PrintText(printer.RightLimit() - 200, text);
  // With no file open, the printer records pages in its Document, one item per text printed.
  ASSERT_EQ(printer.Document().pages.size(), 1u);
  EXPECT_TRUE(printer.Document().pages[0].back().text.endsWith("..."));
}

// On a page, a value wider than its column is cut where the next column begins, in
// whichever order the columns are printed, so each stays under its heading; a value
// printed to follow its label moves on past a label that runs into its place.
TEST_F(ListingPrinterTest, AValueWiderThanItsColumnIsCutAtTheNextWhileAValueFollowsItsLabel) {
  printer.PrinterOpen();
  const QString wide = "A summary far wider than the column given to it";
  printer.PrintText(50, wide);
  printer.PrintText(400, "Open");
  printer.PrintText(700, "High");
  printer.PrinterNewLine();
  printer.PrintText(400, "Open");
  printer.PrintText(50, wide);  // printed after the column to its right
  printer.PrinterNewLine();
  printer.PrintText(50, "Estimated Fix Date:");
  printer.PrintFollowing(400, "3/1/2026");
  printer.PrinterNewLine();
  printer.PrintText(50, "Tester:");
  printer.PrintFollowing(400, "Tess Hill");
  // Items are in print order: 0 and 4 are the wide summaries, 1 and 3 are Open at 400, 2 is High
  // at 700, and 5 to 8 are the labels and values.
  const std::vector<PageText> &page = printer.Document().pages.at(0);
  ASSERT_EQ(page.size(), 9u);
  // The right edge of an item, measured in its own font.
  const auto end = [](const PageText &text) {
    return text.baseline.x() + QFontMetricsF(text.font).horizontalAdvance(text.text);
  };
  // The summary is cut short of 400 both when Open was already printed and when it came after.
  for (const size_t cut : {0u, 4u}) {
    SCOPED_TRACE(cut);
    EXPECT_TRUE(page[cut].text.endsWith("...")) << page[cut].text.toStdString();
    EXPECT_LT(end(page[cut]), 400);
  }
  EXPECT_EQ(page[1].baseline.x(), 400);
  EXPECT_EQ(page[2].baseline.x(), 700);
  EXPECT_EQ(page[3].baseline.x(), 400);

  EXPECT_EQ(page[5].text, "Estimated Fix Date:");
  EXPECT_GT(end(page[5]), 400) << "the case needs a label that runs past the value's place";
  // The date moves right, past the end of a label that reaches over its place.
  EXPECT_GT(page[6].baseline.x(), end(page[5]));
  EXPECT_EQ(page[8].baseline.x(), 400);  // a new line starts afresh
}

TEST_F(ListingPrinterTest, MemoWrapsByWordAndBreaksWordsWiderThanTheMargins) {
  struct Case {
    int right;  // the margins are x = 0 .. right; 20 units per character
    QString text;
    QString expected;
  };
  // At 20 units a character, right = 200 gives ten characters: "one two three" would need 13, so
  // "three" wraps.
  const Case cases[] = {
      {200, "one two three four", " one two\n three four\n"},  // ten characters a line
      {200, "first\nsecond line", " first\n second\n line\n"},
      {200, "a\r\nb", " a\n b\n"},
      {100, "abcdefghijkl xy", " abcde\n fghij\n kl xy\n"},  // broken, not cut
      {0, "ab", " a\n b\n"},                                  // no room still ends
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(printer.PrinterFileOpen(Path("memo.txt")));
    const int height = printer.GetMemoHeight(0, c.right, c.text);
    printer.PrintMemo(0, c.right, c.text);
    EXPECT_EQ(printer.LineNumber(), height) << c.text.toStdString();
    ASSERT_TRUE(printer.PrinterFileClose());
    EXPECT_EQ(ReadAll(Path("memo.txt")), c.expected) << c.text.toStdString();
  }
}

TEST_F(ListingPrinterTest, PagesBreakAtTheLastUsableLineAndReplayToPdf) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps.sh)";
  printer.PrinterPreviewDesc("Release Detail");
  printer.PrinterTitle("Release Detail", "Defect      Summary");
  printer.PrinterOpen();
  printer.PrintHeading();
  printer.PrintColHeadings();
  int rows = 0;
  // Rows go on until there are two pages and at least 80 rows; the assertion stops the loop if no
  // second page ever begins.
  while (printer.Document().pages.size() < 2 || rows < 80) {
    printer.PrintText(25, QString("row %1").arg(++rows));
    printer.PrinterNewLine();
    ASSERT_LT(rows, 1000);
  }
  const PrintedDocument &document = printer.Document();
  ASSERT_EQ(document.pages.size(), 2u);
  // No text on any page sits below the last usable line.
  for (const auto &page : document.pages)
    for (const PageText &item : page) EXPECT_LE(item.baseline.y(), printer.LastLine()) << item.text.toStdString();

  const QString pdf = Path("listing.pdf");
  QString error;
  // WritePdf replays the recorded pages into a PDF file.
  ASSERT_TRUE(WritePdf(document, pdf, &error)) << error.toStdString();
  QProcess process;
  process.start(pdftotext, {"-layout", pdf, "-"});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QString text = QString::fromUtf8(process.readAllStandardOutput());
  EXPECT_TRUE(text.contains("Page: 1"));
  EXPECT_TRUE(text.contains("Page: 2"));
  // The regex allows for pdftotext changing the spacing; the headings appear once per page.
  EXPECT_EQ(text.count(QRegularExpression("Defect +Summary")), 2) << text.toStdString();
  // pdftotext ends each page with a form feed, so two pages give two.
  EXPECT_EQ(text.count('\f'), 2);
  EXPECT_TRUE(text.contains(QString("row %1").arg(rows)));

  // A missing folder makes WritePdf fail with a message.
  EXPECT_FALSE(WritePdf(document, Path("no-such-folder/listing.pdf"), &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
