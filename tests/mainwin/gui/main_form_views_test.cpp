// Views in the main window: "Manage Views" makes, applies and customises a view, and
// the lists follow it.

#include "main_form_fixture.h"
#include "app/registry.h"
#include "mainwin/query_table_model.h"
#include "tests/support/gui/modal_driver.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

// app.exe holds defect 1 (Confirmed) and 2 (Fixed); tool.exe defect 3 (Confirmed).
class MainFormViewsTest : public MainFormTest {
protected:
  // Fills the release's value lists with CRLF-separated entries, sets every defect to priority 1
  // and marks defect 2 Fixed. A view that leaves out Fixed therefore shows one defect for app.exe.
  void seed() {
    seedRelease();
    execute({"UPDATE Release SET ProgStatusList = 'Pending\r\nApproved\r\n', StatusList = 'Confirmed\r\nFixed\r\n', "
             "NatureList = 'Bug\r\n', SeverityList = 'Minor\r\n'",
             "UPDATE Defect SET Priority = 1", "UPDATE Defect SET Status = 'Fixed' WHERE Defect = 2"});
  }

  // Asserts that the button exists and is enabled before clicking, so a disabled button fails the
  // test instead of clicking silently. A failed ASSERT returns only from this helper.
  static void click(QWidget &window, const char *button) {
    QPushButton *pressed = window.findChild<QPushButton *>(button);
    ASSERT_NE(pressed, nullptr) << button;
    ASSERT_TRUE(pressed->isEnabled()) << button;
    pressed->click();
  }

  // In the editor: every value chosen but the defect status "Fixed", then saved.
  static void chooseAllButFixed(QWidget &editor) {
    // After every value is chosen, page 1's chosen list, which holds the defect statuses, has
    // Fixed removed before saving.
    click(editor, "SelectAllBtn");
    auto *tabs = editor.findChild<QTabWidget *>("FilterPages");
    tabs->setCurrentIndex(1);
    auto *chosen = editor.findChild<QListWidget *>("SelectedList1");
    chosen->findItems("Fixed", Qt::MatchExactly).first()->setSelected(true);
    click(editor, "RemoveBtn");
    click(editor, "SaveBtn");
  }

  int defectRows() const { return form->defectModel()->rowCount(); }
};

TEST_F(MainFormViewsTest, ManageViewsMakesAppliesAndCustomizesTheActiveView) {
  seed();
  TMainForm &f = start();
  ASSERT_TRUE(item("FiltersBtn")->isEnabled());

  WhenModalShown([&](QWidget &selector) {
    EXPECT_EQ(selector.windowTitle(), "View Selector");
    EXPECT_FALSE(selector.findChild<QPushButton *>("ApplyBtn")->isEnabled());
    WhenModalShown([&](QWidget &editor) {
      EXPECT_EQ(editor.windowTitle(), "(New View)");
      // A new view starts with nothing chosen: the first empty list is shown and named.
      editor.findChild<QTabWidget *>("FilterPages")->setCurrentIndex(3);
      click(editor, "SaveBtn");
      EXPECT_EQ(editor.findChild<QTabWidget *>("FilterPages")->currentIndex(), 0);
      EXPECT_TRUE(ui.shown(MessageKind::Warning, "You must select at least one Program Status."));
      chooseAllButFixed(editor);
    });
    ui.queueText(QString("Confirmed only"));
    click(selector, "NewBtn");
    auto *views = selector.findChild<QListWidget *>("FilterGrid");
    ASSERT_EQ(views->count(), 1);
    EXPECT_EQ(views->currentItem()->text(), "Confirmed only");
    click(selector, "ApplyBtn");
  });
  trigger("FiltersBtn");
  EXPECT_EQ(f.statusPanelText(2), "Confirmed only");
  EXPECT_EQ(f.filterList()->currentText(), "Confirmed only");
  // Shows app.exe's defects. With Fixed excluded, only defect 1 remains.
  f.DetailBtnClick();
  ASSERT_EQ(CurProgram(), "app.exe");
  EXPECT_EQ(defectRows(), 1);

  // Customising the view in force re-applies it at once, even when the selector is
  // then cancelled.
  ui.clearRecord();
  WhenModalShown([&](QWidget &selector) {
    WhenModalShown([&](QWidget &editor) {
      EXPECT_EQ(editor.windowTitle(), "View - Confirmed only");
      EXPECT_EQ(editor.findChild<QListWidget *>("SelectedList1")->count(), 1);  // loaded
      click(editor, "SelectAllBtn");
      click(editor, "SaveBtn");
    });
    click(selector, "CustomizeBtn");
    // Saving the customised view re-applies it at once: the list grows to 2 before the selector is
    // cancelled.
    EXPECT_EQ(defectRows(), 2);
    click(selector, "CancelBtn");
  });
  trigger("FiltersBtn");
  EXPECT_TRUE(ui.shown(MessageKind::Information,
                       "You have changed the view which is currently active.  The contents of the program and/or "
                       "defect detail browse lists may change as a result of the new criteria for this view."));
  EXPECT_EQ(f.statusPanelText(2), "Confirmed only");
  EXPECT_EQ(defectRows(), 2);

  // Cl&ear applies no view.
  WhenModalShown([&](QWidget &selector) { click(selector, "ClearBtn"); });
  trigger("FiltersBtn");
  EXPECT_EQ(f.statusPanelText(2), "No View Applied");
}

TEST_F(MainFormViewsTest, DeletingTheActiveViewInTheSelectorLeavesNoViewApplied) {
  seed();
  // Mine admits only priorities 2 to 9.
  execute({"INSERT INTO Filters (Product, Release, \"Filter Name\", MinPriority, MaxPriority) "
           "VALUES ('Tracker', '2.0', 'Mine', 2, 9)"});
  TMainForm &f = start();
  f.ApplyFilter("Mine");
  f.DetailBtnClick();
  EXPECT_EQ(defectRows(), 0);  // every defect has priority 1
  WhenModalShown([&](QWidget &selector) {
    ui.queueAnswer(AskYes);
    click(selector, "DeleteBtn");
    // With the only view gone, Delete is disabled.
    EXPECT_FALSE(selector.findChild<QPushButton *>("DeleteBtn")->isEnabled());
    click(selector, "CancelBtn");
  });
  trigger("FiltersBtn");
  EXPECT_EQ(f.statusPanelText(2), "No View Applied");
  // Only "(none)" remains in the box, and the defect list is rebuilt without a view, giving 2
  // rows.
  EXPECT_EQ(f.filterList()->count(), 1);
  EXPECT_EQ(defectRows(), 2);
}

TEST_F(MainFormViewsTest, AStoredColumnSortTheListLacksIsForgotten) {
  seed();
  const auto display = [] { return OpenProductKey(QString::fromLatin1(regkey::Display), true); };
  display()->writeValue("Last Product", RegistryValue("Tracker"));
  display()->writeValue("Last Release", RegistryValue("2.0"));
  // The stored sort names a column the list lacks. The defects must still load, and closing must
  // drop the stored sort.
  display()->writeValue("Last Defect Sort Field", RegistryValue(R"(Defect."No Such Field")"));
  TMainForm &f = start();
  f.DetailBtnClick();
  EXPECT_EQ(defectRows(), 2);
  closeForm();
  EXPECT_FALSE(display()->value("Last Defect Sort Field").has_value());
}

}  // namespace
