// Delete Item and Mo&ve Item of the main window, through the questions and the release
// chooser a user answers: a program deleted from the program view, marked defects of
// two programs deleted or moved from the defect view, a program moved by the popup.

#include "main_form_fixture.h"

#include "app/settings.h"
#include "mainwin/gui/grid_view.h"
#include "mainwin/query_table_model.h"
#include "tests/support/test_station.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace {

using MainFormCascadesTest = MainFormTest;

// The program view opens on seedRelease's release 2.0 with app.exe current. One scripted Yes
// answers the delete question, after which only tool.exe is listed and current, and its defect 3
// is the only defect left in 2.0.
TEST_F(MainFormCascadesTest, DeleteItemDeletesTheCurrentProgramWithItsDefects) {
  seedRelease();
  TMainForm &f = start();
  // Drops what start-up showed, so ui.texts() holds only the messages of the delete.
  ui.clearRecord();
  ASSERT_EQ(CurProgram(), "app.exe");
  ui.queueAnswer(AskYes);
  trigger("DeleteBtn");
  EXPECT_EQ(ui.texts(), QStringList({"Are you sure you want to delete program \"app.exe\" and all associated defects?"}));
  ASSERT_EQ(f.programModel()->rowCount(), 1);
  EXPECT_EQ(f.programList()->count(), 1);
  EXPECT_EQ(CurProgram(), "tool.exe");
  EXPECT_EQ(defectsOf("2.0"), QStringList({"tool.exe 3"}));
}

// Release 3.0 already holds app.exe but not tool.exe, so moving defects 1 (app.exe) and 3
// (tool.exe) covers both a program joined and a program made. With ShowByRelease set, the defect
// view is asserted to list all three defects of 2.0.
TEST_F(MainFormCascadesTest, MarkedDefectsOfTwoProgramsAreDeletedOrMovedUnderTheirOwnPrograms) {
  WriteSetting(reg::ShowByRelease, true);
  seedRelease();
  execute({"INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Tracker', '3.0', 'Next', False)",
           "INSERT INTO Program (Product, Release, Program) VALUES ('Tracker', '3.0', 'app.exe')"});
  TMainForm &f = start();
  f.DetailBtnClick();
  ASSERT_EQ(f.defectModel()->rowCount(), 3);

  // Moved: app.exe joins the program there, tool.exe is made there first.
  TDataGrid *grid = markDefects({1, 3});
  ui.clearRecord();
  // The Ok answers the move notice. The chooser's answer is registered before the trigger because
  // the chooser opens modally inside it.
  ui.queueAnswer(AskOk);
  QString caption;
  chooseRelease("Tracker", "3.0", &caption);
  trigger("MoveItem");
  EXPECT_EQ(caption, "Move Defect(s)");
  EXPECT_TRUE(ui.texts().constFirst().startsWith("This process will move selected defects"));
  EXPECT_EQ(ui.messages().front().caption, "Move Defects");
  EXPECT_EQ(defectsOf("3.0"), QStringList({"app.exe 1", "tool.exe 3"}));
  EXPECT_EQ(defectsOf("2.0"), QStringList({"app.exe 2"}));
  // A move clears the marks and re-reads the list, leaving defect 2 as its one row.
  EXPECT_EQ(grid->markCount(), 0);
  EXPECT_EQ(f.defectModel()->rowCount(), 1);

  // Deleted: the one left, alone, with its own question.
  ui.clearRecord();
  // With no marks left, the delete acts on the current defect and names it in the question.
  ui.queueAnswer(AskYes);
  trigger("DeleteBtn");
  EXPECT_EQ(ui.texts(), QStringList({"Are you sure you want to delete defect \"2\"?"}));
  EXPECT_EQ(defectsOf("2.0"), QStringList());
}

// Another station holds defect 1 open for editing, so deleting the marks 1 and 3 shows the lock
// message. Defect 1 keeps its Defect and Origin rows while defect 3 loses both.
TEST_F(MainFormCascadesTest, AMarkedDefectAnotherStationHoldsStaysWholeAndTheOthersAreDeleted) {
  WriteSetting(reg::ShowByRelease, true);
  seedRelease();
  TestStation other(dataDir());
  ASSERT_EQ(other.run({"edit", "Origin", "Tracker", "2.0", "app.exe", "1"}), "ok");
  TMainForm &f = start();
  f.DetailBtnClick();
  markDefects({1, 3});
  ui.clearRecord();
  ui.queueAnswer(AskYes);
  trigger("DeleteBtn");
  EXPECT_EQ(ui.texts(), QStringList({"Are you sure you want to delete the selected defects?",
                                     "Record locked by another user."}));
  EXPECT_EQ(defectsOf("2.0"), QStringList({"app.exe 1", "app.exe 2"}));
  EXPECT_EQ(defectsOf("2.0", "Origin"), QStringList({"app.exe 1", "app.exe 2"}));
}

// The program popup's &Move item is found by its text, the chooser picks 3.0 and one Yes confirms.
// Both defects of app.exe land in 3.0 and the program list is left with one row.
TEST_F(MainFormCascadesTest, ThePopupsMoveAProgramIntoTheChosenRelease) {
  seedRelease();
  execute({"INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Tracker', '3.0', 'Next', False)"});
  TMainForm &f = start();
  ui.clearRecord();
  ui.queueAnswer(AskYes);
  QString caption;
  chooseRelease("Tracker", "3.0", &caption);
  for (QAction *action : f.findChild<QMenu *>("ProgramPopup")->actions())
    if (action->text() == "&Move")
      action->trigger();
  EXPECT_EQ(caption, "Move Program");
  EXPECT_EQ(ui.texts(), QStringList({"Move this program and all its associated defects?",
                                     "Defects associated with this program have been moved."}));
  EXPECT_EQ(defectsOf("3.0"), QStringList({"app.exe 1", "app.exe 2"}));
  EXPECT_EQ(f.programModel()->rowCount(), 1);
}

}  // namespace
