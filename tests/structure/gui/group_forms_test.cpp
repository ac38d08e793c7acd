// "Manage Groups" and "Add Defect to Group" on a real data directory, with a second
// station changing the same groups while the windows are open.

#include "structure/gui/group_add_form.h"
#include "structure/gui/group_view_form.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Release 2.0 starts with group Beta holding App.exe 1 and Tool.exe 3. App.exe 2 is a defect in no
// group.
class GroupFormsTest : public ::testing::Test {
protected:
  void SetUp() override {
    database->execute("INSERT INTO GroupHdr (Product, Release, GroupName) VALUES ('Tracker', '2.0', 'Beta')");
    for (const char *row : {"'App.exe', 1", "'Tool.exe', 3"})
      database->execute(QStringLiteral("INSERT INTO Groups (Product, Release, Program, Defect, GroupName) VALUES "
                                       "('Tracker', '2.0', %1, 'Beta')")
                            .arg(QLatin1String(row)));
    for (const char *row : {"'App.exe', 1", "'App.exe', 2", "'Tool.exe', 3"})
      database->execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect) VALUES ('Tracker', "
                                       "'2.0', %1)")
                            .arg(QLatin1String(row)));
  }

  static QStringList items(const QListWidget *list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
      texts << list->item(row)->text();
    return texts;
  }
  // Each row's cells are joined by one blank, e.g. "App.exe 1".
  static QStringList rows(const QTableWidget *grid) {
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < grid->columnCount(); ++column)
        cells << grid->item(row, column)->text();
      texts << cells.join(' ');
    }
    return texts;
  }
  static void pressKey(QWidget *target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }
  // Counts a group's members by name alone, over every product and release.
  int members(const QString &group) {
    db::Query q(database, "Select Count(*) from Groups where GroupName = '" + group + "'");
    q.open();
    return static_cast<int>(q.value(0).toLongLong());
  }

  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  TempDataDirectory data;
  std::shared_ptr<db::Database> database = data.database();
};

TEST_F(GroupFormsTest, ManageGroupsCreatesDeletesAndRemovesWithItsButtonsAndKeys) {
  TGroupViewForm form(database, "Tracker", "2.0");
  EXPECT_EQ(form.windowTitle(), "Manage Groups");
  auto *list = form.findChild<QListWidget *>("GroupList");
  auto *grid = form.findChild<QTableWidget *>("MemberGrid");
  ASSERT_TRUE(list && grid);
  EXPECT_EQ(items(list), QStringList({"Beta"}));
  EXPECT_EQ(rows(grid), QStringList({"App.exe 1", "Tool.exe 3"}));

  // Insert in the member grid is New; the new group is selected, with no members.
  ui.queueText("Night");
  // Insert in the member grid acts as New. The queued text answers its name prompt.
  pressKey(grid, Qt::Key_Insert);
  EXPECT_EQ(items(list), QStringList({"Beta", "Night"}));
  EXPECT_EQ(list->currentItem()->text(), "Night");
  EXPECT_EQ(grid->rowCount(), 0);

  // A name another station has just taken is the message, and the list shows it now.
  TestStation other(data.path());
  ASSERT_EQ(other.run({"insert", "GroupHdr", "Product=Tracker", "Release=2.0", "GroupName=Late"}), "ok");
  ui.queueText("Late");
  form.findChild<QPushButton *>("NewBtn")->click();
  EXPECT_EQ(ui.texts(), QStringList({"That group already exists."}));
  EXPECT_EQ(items(list), QStringList({"Beta", "Late", "Night"}));

  // Delete in the member grid removes the selected member.
  list->setCurrentRow(0);
  ASSERT_EQ(grid->rowCount(), 2);
  // Beta is current again and the second row, Tool.exe 3, is selected, so Delete removes only that
  // member.
  grid->setCurrentCell(1, 0);
  pressKey(grid, Qt::Key_Delete);
  EXPECT_EQ(rows(grid), QStringList({"App.exe 1"}));
  EXPECT_EQ(members("Beta"), 1);

  ui.clearRecord();
  ui.queueAnswer(AskYes);
  // Confirming removes Beta from the list along with its last member.
  form.findChild<QPushButton *>("DeleteBtn")->click();
  EXPECT_EQ(ui.texts(), QStringList({"Are you sure you want to delete this group?"}));
  EXPECT_EQ(items(list), QStringList({"Late", "Night"}));
  EXPECT_EQ(members("Beta"), 0);
}

TEST_F(GroupFormsTest, AddDefectToGroupOnAReleaseWithoutGroupsSaysSoAndGreysAdd) {
  // Release 1.0 has no groups, so the message appears while the form is being built, before it is
  // shown.
  TGroupAddForm form(database, "Tracker", "1.0", {DefectKey{"Tracker", "1.0", "App.exe", 1}, {}});
  EXPECT_EQ(form.windowTitle(), "Add Defect to Group");
  EXPECT_EQ(ui.texts(), QStringList({"There are no groups set up for this Product and Release."}));
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Information);
  EXPECT_FALSE(form.findChild<QPushButton *>("AddBtn")->isEnabled());
  EXPECT_FALSE(form.findChild<QTableWidget *>("GroupGrid")->isEnabled());
}

TEST_F(GroupFormsTest, AddStaysOpenOnAMemberAnotherStationAddedAndClosesWithOkOnADoubleClick) {
  database->execute("INSERT INTO GroupHdr (Product, Release, GroupName) VALUES ('Tracker', '2.0', 'Night')");
  const DefectKey app2{"Tracker", "2.0", "App.exe", 2};
  // App2 is in neither group when the form reads its list, and the first group, Beta, starts
  // current.
  TGroupAddForm form(database, "Tracker", "2.0", {app2, {}});
  auto *grid = form.findChild<QTableWidget *>("GroupGrid");
  EXPECT_EQ(rows(grid), QStringList({"Beta", "Night"}));
  EXPECT_EQ(grid->currentRow(), 0);
  form.show();

  TestStation other(data.path());
  ASSERT_EQ(other.run({"insert", "Groups", "Product=Tracker", "Release=2.0", "Program=App.exe", "Defect=2",
                       "GroupName=Beta"}),
            "ok");
  // Another station made App2 a member of Beta after the form opened. Add reports it and leaves
  // the window open.
  form.findChild<QPushButton *>("AddBtn")->click();
  EXPECT_EQ(ui.texts(), QStringList({"The defect is already part of the selected group."}));
  EXPECT_TRUE(form.isVisible());

  grid->setCurrentCell(1, 0);
  // The signal is emitted directly instead of simulating a mouse click, with the row made current
  // first so the double-click adds to Night.
  emit grid->cellDoubleClicked(1, 0);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(members("Night"), 1);
  // Beta's two first members plus App2, which the other station added.
  EXPECT_EQ(members("Beta"), 3);
}

}  // namespace
