// The Print menu: each built-in report runs with its saved options to where the user sends it.

#include "tests/mainwin/gui/main_form_fixture.h"

#include "reports/gui/listing_run.h"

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

}  // namespace
