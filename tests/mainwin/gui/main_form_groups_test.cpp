// Groups from the main window: a group made in "Manage Groups", the marked defects of
// two programs added to it, the current defect alone when it is already a member, and
// the defect editor's "Add to Group".

#include "main_form_fixture.h"

#include "mainwin/gui/grid_panel.h"
#include "mainwin/gui/grid_view.h"
#include "mainwin/query_table_model.h"
#include "tests/support/gui/modal_driver.h"

#include <QListWidget>
#include <QTableWidget>

namespace {

class MainFormGroupsTest : public MainFormTest {
protected:
  void makeCurrent(qint64 defect) {
    form->defectGrid()->setCurrentIndex(form->defectModel()->index(rowOf(defect), 2));
  }
  QStringList members() {
    QStringList rows;
    db::Table t(form->dataSets().database, "Groups");
    t.open();
    for (t.first(); !t.eof(); t.next())
      rows << t.asString("Program") + " " + t.asString("Defect") + " " + t.asString("GroupName");
    return rows;
  }
};

TEST_F(MainFormGroupsTest, AGroupMadeInManageGroupsTakesMarkedDefectsAndTheEditorsDefect) {
  WriteSetting(reg::ShowByRelease, true);
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();

  QString caption;
  QStringList listed;
  ui.queueText("Beta");
  WhenModalShown([&](QWidget &groups) {
    caption = groups.windowTitle();
    groups.findChild<QPushButton *>("NewBtn")->click();
    auto *list = groups.findChild<QListWidget *>("GroupList");
    for (int row = 0; row < list->count(); ++row)
      listed << list->item(row)->text();
    groups.findChild<QPushButton *>("CloseBtn")->click();
  });
  trigger("GroupsBtn");
  EXPECT_EQ(caption, "Manage Groups");
  EXPECT_EQ(listed, QStringList({"Beta"}));

  if (f.mode() != MainViewMode::Defects)
    f.DetailBtnClick();
  ASSERT_EQ(f.defectModel()->rowCount(), 3);
  // Defects of two programs marked; the current row is a third one.
  TDataGrid *grid = f.gridPanel()->defectGrid();
  grid->toggleMark(rowOf(1));
  grid->toggleMark(rowOf(3));
  makeCurrent(2);
  ASSERT_TRUE(item("AddToGroupBtn")->isEnabled());
  WhenModalShown([&](QWidget &add) {
    caption = add.windowTitle();
    add.findChild<QPushButton *>("AddBtn")->click();
  });
  trigger("AddToGroupBtn");
  EXPECT_EQ(caption, "Add Defect to Group");
  EXPECT_EQ(members(), QStringList({"app.exe 1 Beta", "tool.exe 3 Beta"}));
  EXPECT_EQ(grid->markCount(), 2);

  // Unmarked, the current defect alone: a member already is the message, and the
  // dialog stays until cancelled.
  grid->setAllMarks(false);
  makeCurrent(3);
  bool stayed = false;
  WhenModalShown([&](QWidget &add) {
    add.findChild<QPushButton *>("AddBtn")->click();
    stayed = add.isVisible();
    add.findChild<QPushButton *>("CancelBtn")->click();
  });
  trigger("PopDefGroup");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(ui.texts(), QStringList({"The defect is already part of the selected group."}));

  // The editor adds the defect it shows and lists the group at once.
  makeCurrent(2);
  QStringList before, after;
  WhenModalShown([&](QWidget &editor) {
    auto *list = editor.findChild<QListWidget *>("GroupList");
    before << (list->count() ? list->item(0)->text() : QString());
    WhenModalShown([](QWidget &add) { add.findChild<QPushButton *>("AddBtn")->click(); });
    editor.findChild<QPushButton *>("AddGroupBtn")->click();
    for (int row = 0; row < list->count(); ++row)
      after << list->item(row)->text();
    editor.findChild<QPushButton *>("CancelBtn")->click();
  });
  trigger("InfoBtn");
  EXPECT_EQ(before, QStringList({""}));
  EXPECT_EQ(after, QStringList({"Beta"}));
  EXPECT_EQ(members(), QStringList({"app.exe 1 Beta", "app.exe 2 Beta", "tool.exe 3 Beta"}));
}

}  // namespace
