// The report customiser as a user meets it: moving values and saving under a new name, a
// blank name, an entry another station holds (read-only, and a save that cannot be stored),
// and printing with choices that are never stored.

#include "data/engine.h"
#include "data/release_lists.h"
#include "reports/gui/report_opt_form.h"
#include "reports/report_catalogue.h"
#include "reports/report_options_editor.h"

#include "tests/reports/small_release.h"
#include "tests/support/gui/modal_driver.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Names starting with '*' are the entries these tests expect to stay not Modifiable, while an
// entry saved from them under a new name is stored as Modifiable.
const QString Product = QStringLiteral("Tracker");
const QString Release = QStringLiteral("1.0");
const QString Summary = QStringLiteral("*Release Summary");

// SetUp gives every test a fresh directory holding a small release and its report entries, so
// nothing one test stores is seen by another.
class ReportOptFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    InsertSmallRelease(db(), Product, Release);
    CreateReports(db(), Product, Release);
  }
  std::shared_ptr<db::Database> db() const { return dir.database(); }
  ReportSelections Defaults() const { return SetReportDefaultSelections(db(), Product, Release); }

  // The customiser is modal and returns only when its window closes, so each test registers
  // WhenModalShown first to drive the form from inside the modal loop.
  ReportResult Customize(ReportSelections &selections, QString &savedName) {
    return TReportOptForm::Customize(nullptr, db(), Product, Release, Summary, &selections, &savedName);
  }
  // The table is opened read-only and looked up by Product, Release and name; a missing entry
  // returns the text "(no entry)", which shows up in any failed comparison.
  QVariant Stored(const QString &name, const QString &field) const {
    db::Table reports(db(), "Reports");
    reports.setReadOnly(true);
    reports.open();
    if (!reports.findKey({Product, Release, name}))
      return QStringLiteral("(no entry)");
    return reports.value(field);
  }
  static QPushButton &Button(QWidget &form, const char *name) { return *form.findChild<QPushButton *>(name); }
  static TReportOptForm &Form(QWidget &modal) { return dynamic_cast<TReportOptForm &>(modal); }
  // Clearing first leaves exactly one selected item, so the buttons and double click act on that
  // value alone.
  static void Select(QListWidget *list, const QString &text) {
    list->clearSelection();
    list->findItems(text, Qt::MatchExactly).first()->setSelected(true);
  }

  ScriptedUiServices ui;
  // The installer takes ui by reference, so ui is declared above it and is built first.
  UiServicesInstaller installer{ui};
  TempDataDirectory dir;
};

// The first answer, all spaces, is refused with a warning and the form stays open; the second, "
// Weekly ", is trimmed, giving the saved name "Weekly".
TEST_F(ReportOptFormTest, SavesUnderANewNameAfterABlankOneWasRefused) {
  WhenModalShown([&](QWidget &modal) {
    TReportOptForm &form = Form(modal);
    EXPECT_EQ(form.windowTitle(), "Report Customizer   [*Release Summary]");
    EXPECT_EQ(form.pages()->currentIndex(), 0);
    EXPECT_TRUE(Button(form, "AddBtn").isVisibleTo(&form));
    form.pages()->setCurrentIndex(4);  // "Options...": no arrows
    EXPECT_FALSE(Button(form, "AddBtn").isVisibleTo(&form));

    // A double click moves the selected values of that list to the other one.
    form.pages()->setCurrentIndex(1);
    // With the page shown, the arrow buttons are visible on screen, not just relative to the form.
    EXPECT_TRUE(Button(form, "AddBtn").isVisible());
    QListWidget *chosen = form.chosenList(1);
    Select(chosen, "Closed");
    // The release's status list starts with Open and Closed chosen; after the move, each list
    // holds one value.
    emit chosen->itemDoubleClicked(chosen->selectedItems().first());
    EXPECT_EQ(form.offeredList(1)->count(), 1);
    EXPECT_EQ(chosen->count(), 1);

    ui.queueText(QStringLiteral("   "));
    Button(form, "SaveAsBtn").click();
    EXPECT_TRUE(ui.shown(MessageKind::Warning, "The Report Name cannot be blank."));
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(ui.inputs().size(), 1u);
    EXPECT_EQ(ui.inputs()[0].caption, "Save Report Options");
    EXPECT_EQ(ui.inputs()[0].prompt, "Save Options As:");

    ui.queueText(QStringLiteral(" Weekly "));
    Button(form, "SaveAsBtn").click();
  });
  ReportSelections selections;
  QString savedName;
  EXPECT_EQ(Customize(selections, savedName), ReportResult::Save);
  EXPECT_EQ(savedName, "Weekly");
  // The returned selections reflect the move: only Open is left chosen.
  EXPECT_EQ(selections.statuses, QStringList{"Open"});
  EXPECT_EQ(Stored("Weekly", "ReportToPrint"), 10);
  EXPECT_EQ(Stored("Weekly", "Modifiable"), true);
  EXPECT_EQ(Stored("Weekly", "SChosen"), "Open\r\n");
  EXPECT_EQ(Stored("Weekly", "SSelect"), "Closed\r\n");
  // Saving under a new name leaves the original entry untouched: it is still not Modifiable and
  // still loads as the defaults.
  EXPECT_EQ(Stored(Summary, "Modifiable"), false);
  EXPECT_EQ(LoadReportOptions(db(), Product, Release, Summary), Defaults());
}

TEST_F(ReportOptFormTest, PrintsTheWindowsChoicesWithoutStoringThem) {
  WhenModalShown([&](QWidget &modal) {
    TReportOptForm &form = Form(modal);
    // Deselect all clears every page and every column, which is why the expected value fills both
    // with false and then sets only the Error column.
    Button(form, "DeselectAllBtn").click();
    EXPECT_FALSE(form.findChild<QCheckBox *>("InformationChk")->isChecked());
    form.pages()->setCurrentIndex(1);
    Select(form.offeredList(1), "Open");
    Button(form, "AddBtn").click();
    form.findChild<QCheckBox *>("ShowErrorChk")->setChecked(true);
    form.findChild<QSpinBox *>("MinPriorityEdit")->setValue(5);
    form.findChild<QComboBox *>("SortByCombo")->setCurrentText("Error");
    Button(form, "PrintBtn").click();
  });
  ReportSelections selections;
  QString savedName;
  EXPECT_EQ(Customize(selections, savedName), ReportResult::Print);
  ReportSelections expected;
  expected.statuses = {"Open"};
  expected.pages.fill(false);
  expected.columns.fill(false);
  expected.columns[ReportSelections::Error] = true;
  expected.minPriority = 5;
  expected.sortBy = "Error";
  EXPECT_EQ(selections, expected);

  // Print hands the choices back but stores nothing; the entry still loads as the defaults.
  EXPECT_EQ(LoadReportOptions(db(), Product, Release, Summary), Defaults());
  EXPECT_EQ(Stored(Summary, "Modifiable"), false);
  // A fresh edit object finds the entry editable, so the form let go of its hold on the entry when
  // it closed.
  EXPECT_TRUE(ReportEntryEdit(db(), Product, Release, Summary).editable());  // let go
}

TEST_F(ReportOptFormTest, AnEntryAnotherStationHoldsOpensReadOnly) {
  TestStation station(dir.path());
  // The other station takes the entry before the form opens, so the form finds it held and opens
  // with editing turned off.
  ASSERT_EQ(station.run({"edit", "Reports", Product, Release, Summary}), "ok");
  WhenModalShown([&](QWidget &modal) {
    TReportOptForm &form = Form(modal);
    for (const char *name : {"SaveBtn", "SaveAsBtn", "SelectAllBtn", "DeselectAllBtn", "AddBtn", "RemoveBtn"})
      EXPECT_FALSE(Button(form, name).isEnabled()) << name;
    EXPECT_FALSE(form.pages()->widget(0)->isEnabled());
    EXPECT_FALSE(form.findChild<QGroupBox *>("DetailGroup")->isEnabled());
    EXPECT_TRUE(Button(form, "PrintBtn").isEnabled());
    Button(form, "PrintBtn").click();
  });
  ReportSelections selections;
  QString savedName;
  EXPECT_EQ(Customize(selections, savedName), ReportResult::Print);
  // Only Print stays enabled, and it returns the stored defaults, since no control could change
  // them.
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "Record locked by another user."));
  EXPECT_EQ(selections, Defaults());
}

TEST_F(ReportOptFormTest, ASaveThatCannotBeStoredIsReportedAndTheWindowComesBack) {
  {
    ReportEntryEdit entry(db(), Product, Release, Summary);
    SaveOptions(entry, "Weekly", ReportOptionsEditor(ReadReleaseLists(db(), Product, Release)));
  }
  TestStation station(dir.path());
  ASSERT_EQ(station.run({"edit", "Reports", Product, Release, "Weekly"}), "ok");
  WhenModalShown([&](QWidget &modal) {
    TReportOptForm &form = Form(modal);
    Button(form, "DeselectAllBtn").click();
    ui.queueText(QStringLiteral("Weekly"));
    // The name is the entry the other station holds, so the store fails, the warning is shown and
    // the customiser opens again.
    Button(form, "SaveAsBtn").click();
    // Closed now: the same window comes up again once the store failed.
    WhenModalShown([&](QWidget &again) {
      EXPECT_EQ(again.windowTitle(), "Report Customizer   [*Release Summary]");
      // The choices made before are still there.
      EXPECT_EQ(Form(again).chosenList(1)->count(), 0);
      Button(again, "CancelBtn").click();
    });
  });
  ReportSelections selections;
  QString savedName;
  EXPECT_EQ(Customize(selections, savedName), ReportResult::Cancel);
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "Record locked by another user."));
  // Weekly still holds the statuses from the first save; the deselected choices that would have
  // emptied them were never written.
  EXPECT_EQ(Stored("Weekly", "SChosen"), "Open\r\nClosed\r\n");
  EXPECT_EQ(Stored(Summary, "Modifiable"), false);
}

}  // namespace
