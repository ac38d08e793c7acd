// The Print menu: each built-in report runs with its saved options to where the user sends it.

#include "tests/mainwin/gui/main_form_fixture.h"

#include "mainwin/grid_columns.h"
#include "reports/gui/listing_run.h"
#include "reports/report_run.h"

#include <QHeaderView>

#include <QRadioButton>

namespace {

class MainFormReportsTest : public MainFormTest {
protected:
  // Runs the Print menu's report into a text file and returns the file.
  QString printToText(const QString &command) {
    const QString path = root.filePath("report.txt");
    QFile::remove(path);
    ui.queueDialogResult(path);
    WhenModalShown([](QWidget &dialog) {
      dialog.findChild<QRadioButton *>(QStringLiteral("Target%1").arg(int(ListingTarget::Text)))->click();
      dialog.findChild<QPushButton *>("PrintBtn")->click();
    });
    QAction *report = item(command);
    EXPECT_TRUE(report && report->isEnabled());
    if (report) report->trigger();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << ui.texts().join('\n').toStdString();
    return QString::fromUtf8(file.readAll());
  }
};

TEST_F(MainFormReportsTest, MenuReportsPrintWithTheirSavedOptions) {
  seedRelease();
  start();
  ui.clearRecord();
  const QString all = printToText("PrintReport10");
  EXPECT_TRUE(all.contains("RELEASE SUMMARY")) << all.toStdString();
  EXPECT_TRUE(all.contains("Defect number 2")) << all.toStdString();
  EXPECT_TRUE(all.contains("Total Defects for Release \"2.0\":  3")) << all.toStdString();

  // The catalogue entry was made at start-up; what it stores is what the menu prints.
  execute({"UPDATE Reports SET PChosen = 'Approved' WHERE Product = 'Tracker' AND \"Report Name\" = "
           "'*Release Summary'"});
  const QString approvedOnly = printToText("PrintReport10");
  EXPECT_FALSE(approvedOnly.contains("Defect number 2")) << approvedOnly.toStdString();
  EXPECT_TRUE(approvedOnly.contains("Total Defects for Release \"2.0\":  1")) << approvedOnly.toStdString();
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

// The defect reports print the defects of the list on the screen: in the program view
// the defect list last shown names none.
TEST_F(MainFormReportsTest, TheProgramViewGivesTheDefectReportsNoDefectLeftOverFromTheDefectView) {
  seedRelease();
  TMainForm &f = start();
  f.DetailBtnClick();
  markDefects({1, 2});
  f.SummaryBtnClick();
  ui.clearRecord();
  trigger("PrintReport24");  // Defect Change History
  EXPECT_EQ(ui.texts(), QStringList{"A defect has not been selected."});
  EXPECT_TRUE(ui.dialogs().empty());
}

// The Current Defect View prints the columns in the order the user dragged them to.
TEST_F(MainFormReportsTest, TheDefectListsColumnsComeInTheirOrderOnTheScreen) {
  seedRelease();
  TMainForm &f = start();
  f.DetailBtnClick();
  QHeaderView *header = f.defectGrid()->horizontalHeader();
  const QList<ReportViewColumn> before = f.DefectListColumns();
  ASSERT_GE(before.size(), 3);
  // The last column dragged two places to the left, where the user may move columns.
  const int last = header->count() - 1;
  header->moveSection(header->visualIndex(last), last - 2);
  ASSERT_EQ(header->visualIndex(last), last - 2);
  const QList<ReportViewColumn> after = f.DefectListColumns();
  ASSERT_EQ(after.size(), before.size());
  const qsizetype n = before.size();
  EXPECT_EQ(after[n - 3].field, before[n - 1].field);
  EXPECT_EQ(after[n - 2].field, before[n - 3].field);
  EXPECT_EQ(after[n - 1].field, before[n - 2].field);
}

}  // namespace
