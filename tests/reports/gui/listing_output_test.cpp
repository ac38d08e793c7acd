// Printing recorded listing pages: a page range on the printer, the missing-printer message,
// and the preview window paging through a document and printing from it.

#include "reports/gui/listing_output.h"
#include "reports/gui/prev_form.h"

#include "tests/support/scripted_ui_services.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three pages, each saying which it is.
PrintedDocument ThreePages() {
  // Each page holds one text at the same place and size, naming the page, so the extracted PDF
  // text shows which page went to which sheet.
  PrintedDocument document;
  document.title = "Release Detail";
  QFont font("Arial");
  font.setPixelSize(42);
  for (const char *name : {"first sheet", "second sheet", "third sheet"})
    document.pages.push_back({PageText{QPointF(75, 150), font, name}});
  return document;
}

class ListingOutputTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp skips the whole test, including the tests that do not read a PDF.
    pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps.sh)";
  }
  // A printer that writes a PDF file instead of paper.
  void PdfPrinter(QPrinter &printer) const {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  }
  // Runs pdftotext with -layout and "-" so the text comes on standard output, waiting up to 60
  // seconds; pages are parted by form feeds.
  QString PrintedText() const {
    QProcess process;
    process.start(pdftotext, {"-layout", pdf, "-"});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  QTemporaryDir dir;
  // dir is declared above pdf, so the folder exists when its path is taken.
  QString pdf = dir.filePath("printed.pdf");
  QString pdftotext;
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
};

TEST_F(ListingOutputTest, PrintsOnlyThePagesOfTheRangeAndEachCopy) {
  struct Case {
    PrintOptions options;
    QStringList pages;  // the sheets printed, in order
  };
  // Options are first page, last page and copies; two copies repeat the whole range, not each page
  // twice.
  const Case cases[] = {
      {{2, 2, 1}, {"second sheet"}},
      {{2, 32000, 1}, {"second sheet", "third sheet"}},  // all the rest
      {{1, 2, 2}, {"first sheet", "second sheet", "first sheet", "second sheet"}},
  };
  for (const Case &c : cases) {
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer);
    QString error;
    ASSERT_TRUE(PrintDocument(ThreePages(), printer, c.options, &error)) << error.toStdString();
    // SkipEmptyParts drops the empty piece after the final form feed.
    const QStringList sheets = PrintedText().split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(sheets.size(), c.pages.size()) << c.options.fromPage << "-" << c.options.toPage;
    for (int i = 0; i < sheets.size(); ++i) EXPECT_EQ(sheets[i].trimmed(), c.pages[i]);
  }

  // Removing the file first lets the exists check show that the failing call wrote nothing.
  QFile::remove(pdf);
  QPrinter printer(QPrinter::HighResolution);
  PdfPrinter(printer);
  QString error;
  // Pages 4 to 5 lie past the end of a three-page document.
  EXPECT_FALSE(PrintDocument(ThreePages(), printer, {4, 5, 1}, &error));
  EXPECT_TRUE(error.contains("3 pages")) << error.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ListingOutputTest, WithoutPrintersTheUserIsToldToAddOne) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
  EXPECT_FALSE(PrinterAvailable());
  EXPECT_TRUE(ui.shown(MessageKind::Error,
                       "A default printer must be installed and selected before printing or previewing reports.  "
                       "Please use the Control Panel to add a default printer first."));
  // The message comes with a single Hand beep.
  EXPECT_EQ(ui.beeps(), std::vector<BeepKind>{BeepKind::Hand});
}

TEST_F(ListingOutputTest, PreviewPagesThroughTheDocumentAndPrintsARange) {
  TPrevForm form(ThreePages(), 4, nullptr);
  form.show();
  auto *label = form.findChild<QLabel *>("PageLabel");
  auto *bar = form.findChild<QScrollBar *>("PageBar");
  auto *zoom = form.findChild<QComboBox *>("ZoomCombo");
  ASSERT_TRUE(label && bar && zoom);
  EXPECT_EQ(form.windowTitle(), "Release Detail");
  EXPECT_EQ(label->text(), "Page 1 of 3");
  EXPECT_EQ(zoom->currentText(), "100%");
  // One step per page, up to 3.
  EXPECT_EQ(bar->maximum(), 3);

  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(form.PageNumber(), 2);
  EXPECT_EQ(label->text(), "Page 2 of 3");
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(label->text(), "Page 3 of 3");
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(label->text(), "Page 1 of 3");
  // Page 2 is shown before zooming so the zoom can be seen to keep the current page.
  form.ShowPage(2);

  // A larger zoom draws the page larger.
  auto *image = form.findChild<QLabel *>("PageImage");
  ASSERT_TRUE(image);
  // The width at 100% is kept to compare with the 150% drawing.
  const int width100 = image->pixmap().width();
  zoom->setCurrentText("150%");
  EXPECT_GT(image->pixmap().width(), width100);
  EXPECT_EQ(label->text(), "Page 2 of 3");

  QPrinter printer(QPrinter::HighResolution);
  PdfPrinter(printer);
  // Arguments are first page, last page and copies, as in PrintOptions.
  ASSERT_TRUE(form.PrintPages(printer, 2, 2, 1));
  const QStringList sheets = PrintedText().split('\f', Qt::SkipEmptyParts);
  ASSERT_EQ(sheets.size(), 1);
  EXPECT_EQ(sheets[0].trimmed(), "second sheet");
  // Printing from the preview raised no message.
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
