// Copies from the main window: the marked defects of two programs through the defect
// popup, the current program with its defects through "&Copy Item", and a copy the user
// cancels.

#include "main_form_fixture.h"

#include "mainwin/gui/grid_view.h"
#include "mainwin/gui/select_form.h"
#include "mainwin/query_table_model.h"
#include "structure/gui/release_tree.h"
#include "tests/support/gui/modal_driver.h"

#include <QTreeWidget>

#include <algorithm>

namespace {

// Adds release 3.0 ('Autumn'), with no programs, as the target of the copies beside seedRelease's
// 2.0.
class MainFormCopiesTest : public MainFormTest {
protected:
  void seedTarget() {
    seedRelease();
    execute({"INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Tracker', '3.0', 'Autumn', False)"});
  }
  // Program names in 3.0, sorted, read straight from the database rather than from the window.
  QStringList programsOfTarget() {
    QStringList rows;
    db::Query query(form->dataSets().database, "Select Program from Program where Release = '3.0' Order By Program");
    query.open();
    for (; !query.eof(); query.next())
      rows << query.asString("Program");
    return rows;
  }
};

// Defects 1 (app.exe) and 3 (tool.exe) are marked and copied into the empty 3.0. Each copy brings
// its Origin row, both programs are made in 3.0, and unlike a move the two marks stay.
TEST_F(MainFormCopiesTest, MarkedDefectsOfTwoProgramsAreCopiedThroughThePopup) {
  WriteSetting(reg::ShowByRelease, true);
  seedTarget();
  TMainForm &f = start();
  f.DetailBtnClick();
  ASSERT_EQ(f.defectModel()->rowCount(), 3);
  TDataGrid *grid = markDefects({1, 3});
  ui.clearRecord();

  QString caption;
  // The Ok answers the notice the copy shows. The chooser answer is set up before the trigger that
  // opens it.
  ui.queueAnswer(AskOk);
  chooseRelease("Tracker", "3.0", &caption);
  ASSERT_TRUE(item("PopDefCopy")->isEnabled());
  trigger("PopDefCopy");
  EXPECT_EQ(caption, "Copy Defect(s)");
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_TRUE(ui.messages()[0].text.startsWith("This process will copy selected defects"));
  EXPECT_EQ(ui.messages()[0].caption, "Copy Defects");
  EXPECT_EQ(defectsOf("3.0"), QStringList({"app.exe 1", "tool.exe 3"}));
  EXPECT_EQ(defectsOf("3.0", "Origin"), QStringList({"app.exe 1", "tool.exe 3"}));
  EXPECT_EQ(programsOfTarget(), QStringList({"app.exe", "tool.exe"}));
  EXPECT_EQ(grid->markCount(), 2);
}

// In the program view the copy also asks whether to duplicate the defects. The first run answers
// its notice with Ok and that question with Cancel; the second run answers with Ok and Yes.
TEST_F(MainFormCopiesTest, CopyItemCopiesTheCurrentProgramWithItsDefectsWhenAskedTo) {
  seedTarget();
  TMainForm &f = start();
  ASSERT_EQ(f.mode(), MainViewMode::Programs);
  ui.clearRecord();

  // Cancel at the duplicate question copies nothing.
  ui.queueAnswer(AskOk);
  ui.queueAnswer(AskCancel);
  trigger("CopyItem");
  EXPECT_TRUE(programsOfTarget().isEmpty());

  QString caption;
  ui.queueAnswer(AskOk);
  ui.queueAnswer(AskYes);
  chooseRelease("Tracker", "3.0", &caption);
  trigger("CopyItem");
  EXPECT_EQ(caption, "Copy Program");
  const auto box = std::find_if(ui.messages().begin(), ui.messages().end(), [](const ShownMessage &m) {
    return m.text.startsWith("This process will copy the selected program");
  });
  ASSERT_NE(box, ui.messages().end());
  EXPECT_EQ(box->caption, "Copy Program and Defects");
  // The program copied is whichever row ProgramQry is on. seedRelease gives app.exe two defects
  // and tool.exe one, so the defect count in 3.0 follows from that name.
  EXPECT_EQ(programsOfTarget(), QStringList({f.dataSets().ProgramQry->asString("Program")}));
  EXPECT_EQ(defectsOf("3.0").size(), f.dataSets().ProgramQry->asString("Program") == "app.exe" ? 2 : 1);
  EXPECT_TRUE(ui.shown(MessageKind::Confirmation, "Duplicate defect entries for each program?"));
}

// 3.0 holds new.exe with defect 40. Choosing 2.0, the current release, as the source is refused
// with an error. Choosing 3.0 brings new.exe and defect 40, with its Summary, into 2.0 and into
// the program list.
TEST_F(MainFormCopiesTest, CopyProgramsBringsEveryProgramOfAnotherReleaseIntoTheCurrentOne) {
  seedTarget();
  execute({"INSERT INTO Program (Product, Release, Program, Description) VALUES ('Tracker', '3.0', 'new.exe', 'New')",
           "INSERT INTO Defect (Product, Release, Program, Defect, Summary) VALUES ('Tracker', '3.0', 'new.exe', 40, "
           "'Copied in')"});
  start();
  ui.clearRecord();

  // The current release itself is refused.
  ui.queueAnswer(AskOk);
  ui.queueAnswer(AskYes);
  chooseRelease("Tracker", "2.0");
  trigger("CopyProgramsItem");
  EXPECT_TRUE(ui.shown(MessageKind::Error, "You cannot copy FROM the current release."));

  QString caption;
  ui.queueAnswer(AskOk);
  ui.queueAnswer(AskYes);
  chooseRelease("Tracker", "3.0", &caption);
  trigger("CopyProgramsItem");
  EXPECT_EQ(caption, "Copy Programs");
  EXPECT_TRUE(ui.shown(MessageKind::Information, "Programs have been copied."));
  db::Query copied(form->dataSets().database,
                   "Select Summary from Defect where Release = '2.0' and Program = 'new.exe' and Defect = 40");
  copied.open();
  EXPECT_EQ(copied.asString("Summary"), "Copied in");
  // The main window shows the program copied.
  bool listed = false;
  // listed turns true on any row whose Program is new.exe and stays true.
  for (int row = 0; row < form->programModel()->rowCount(); ++row)
    listed = listed || form->programModel()->fieldValue(row, "Program").toString() == "new.exe";
  EXPECT_TRUE(listed);
}

// 3.0 has Beta and Gamma and 2.0 already has Beta, so the copy adds only Gamma and 2.0 ends with
// one Beta, not two.
TEST_F(MainFormCopiesTest, CopyGroupsAddsTheNamesTheCurrentReleaseLacks) {
  seedTarget();
  execute({"INSERT INTO GroupHdr (Product, Release, GroupName) VALUES ('Tracker', '3.0', 'Beta')",
           "INSERT INTO GroupHdr (Product, Release, GroupName) VALUES ('Tracker', '3.0', 'Gamma')",
           "INSERT INTO GroupHdr (Product, Release, GroupName) VALUES ('Tracker', '2.0', 'Beta')"});
  start();
  ui.clearRecord();
  const auto groupsOfCurrent = [this] {
    QStringList names;
    db::Query query(form->dataSets().database,
                    "Select GroupName from GroupHdr where Release = '2.0' Order By GroupName");
    query.open();
    for (; !query.eof(); query.next())
      names << query.asString("GroupName");
    return names;
  };

  // Cancel in the copy dialog copies nothing and says nothing.
  ui.queueAnswer(AskOk);
  // The chooser is cancelled, so the one message recorded is the one the queued Ok answers, and
  // 2.0 keeps only Beta.
  WhenModalShown([](QWidget &chooser) { chooser.findChild<QPushButton *>("CancelBtn")->click(); });
  trigger("CopyGroupsItem");
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(groupsOfCurrent(), QStringList({"Beta"}));

  QString caption;
  ui.queueAnswer(AskOk);
  chooseRelease("Tracker", "3.0", &caption);
  trigger("CopyGroupsItem");
  EXPECT_EQ(caption, "Copy Group Names");
  EXPECT_TRUE(ui.shown(MessageKind::Information, "Groups have been copied."));
  EXPECT_EQ(groupsOfCurrent(), QStringList({"Beta", "Gamma"}));
}

// Release 4.0 has a SeverityList but no programs or defects; 3.0's list is set to two lines.
TEST_F(MainFormCopiesTest, CopySetupOfTheReleaseSelectorFillsAnEmptyRelease) {
  seedTarget();
  execute({"INSERT INTO Release (Product, Release, Description, SeverityList) VALUES ('Tracker', '4.0', 'Empty', "
           "'Low')",
           "UPDATE Release SET SeverityList = 'Grave\nMinor' WHERE Release = '3.0'"});
  start();
  ui.clearRecord();
  QString caption;
  // Every step runs inside the release selector. CopyBtn on 2.0, which has programs, gives the
  // error. CopyBtn on 4.0 opens the chooser, answered with 3.0. CancelBtn then closes the
  // selector.
  WhenModalShown([&](QWidget &selector) {
    auto *tree = selector.findChild<QTreeWidget *>("ProdTree");
    // A release with programs is refused.
    tree->setCurrentItem(ReleaseToNode(*tree, "Tracker", "2.0"));
    selector.findChild<QAbstractButton *>("CopyBtn")->click();
    tree->setCurrentItem(ReleaseToNode(*tree, "Tracker", "4.0"));
    ui.queueAnswer(AskOk);
    // Registered inside the selector's handler so that it answers the chooser the second CopyBtn
    // click opens.
    chooseRelease("Tracker", "3.0", &caption);
    selector.findChild<QAbstractButton *>("CopyBtn")->click();
    selector.findChild<QPushButton *>("CancelBtn")->click();
  });
  trigger("SelectBtn");
  EXPECT_TRUE(ui.shown(MessageKind::Error, "The selected release already has existing programs and/or defects.  You "
                                           "can only copy the release setup into an empty release."));
  EXPECT_EQ(caption, "Copy Release Setup");
  db::Query setup(form->dataSets().database, "Select SeverityList from Release where Release = '4.0'");
  setup.open();
  EXPECT_EQ(setup.asString("SeverityList"), "Grave\nMinor");
  // The copied list 'Grave\nMinor' has two lines, and 4.0 ends with two SevOrder rows.
  db::Query order(form->dataSets().database, "Select Count(*) as Rows from SevOrder where Release = '4.0'");
  order.open();
  EXPECT_EQ(order.asInteger("Rows"), 2);
}

}  // namespace
