// New Item, Edit Item, Manage Resources and Manage Customers of the main window, through the windows
// they open: programs created and edited from the program view, defects from the defect
// view, and the messages when there is nothing to work on.

#include "main_form_fixture.h"

#include "data/data_access.h"
#include "mainwin/query_table_model.h"
#include "reports/gui/chart_widget.h"
#include "reports/gui/graph_form.h"
#include "tests/support/gui/modal_driver.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {

// Reuses MainFormTest's setup and adds only a reader for the text a grid displays.
class MainFormItemsTest : public MainFormTest {
protected:
  // Reads through the view's own model, so the value is what the grid shows, converted with
  // toString. An index outside the model gives an invalid QVariant and so an empty string.
  static QString cell(QTableView *grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
  }
};

// seedRelease leaves two programs, so a third row after Insert means exactly one program was
// created.
TEST_F(MainFormItemsTest, InsertCreatesAProgramThatTheListThenStandsOn) {
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();
  QString caption;
  // The handler is registered before the key press because the editor is modal and runs inside
  // pressKey. The handler fills the editor and accepts it with OK.
  WhenModalShown([&caption](QWidget &editor) {
    caption = editor.windowTitle();
    editor.findChild<QLineEdit *>("ProgramEdit")->setText("beta.exe");
    editor.findChild<QLineEdit *>("DescriptionEdit")->setText("The beta");
    editor.findChild<QPushButton *>("OKBtn")->click();
  });
  // Insert on the program grid opens the program editor; the caption check below confirms which
  // window opened.
  pressKey(f.programGrid(), Qt::Key_Insert);
  EXPECT_EQ(caption, "Program Information");
  ASSERT_EQ(f.programModel()->rowCount(), 3);
  EXPECT_EQ(CurProgram(), "beta.exe");
  // The row is taken from the grid's current index rather than assumed, so this checks column 1 of
  // the row the grid now stands on.
  EXPECT_EQ(cell(f.programGrid(), f.programGrid()->currentIndex().row(), 1), "The beta");
  // The program combo box is refreshed too and follows the new program.
  EXPECT_EQ(f.programList()->count(), 3);
  EXPECT_EQ(f.programList()->currentText(), "beta.exe");
  // On failure, every recorded message text is streamed so the unexpected one can be seen.
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(MainFormItemsTest, EditChangesTheCurrentProgramAndCancelChangesNothing) {
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();
  // Row 1 is made current with ClearAndSelect | Rows. The assertion confirms the seeded order puts
  // tool.exe second.
  f.programGrid()->selectionModel()->setCurrentIndex(f.programModel()->index(1, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ASSERT_EQ(CurProgram(), "tool.exe");

  // The Cancel path runs first: the description is changed and then discarded, so row 1 must still
  // read "A tool".
  WhenModalShown([](QWidget &editor) {
    editor.findChild<QLineEdit *>("DescriptionEdit")->setText("Never saved");
    editor.findChild<QPushButton *>("CancelBtn")->click();
  });
  trigger("InfoBtn");
  EXPECT_EQ(cell(f.programGrid(), 1, 1), "A tool");

  QString shownName;
  // The OK path captures the name the editor shows, proving Edit opened the current program and
  // not the first one.
  WhenModalShown([&shownName](QWidget &editor) {
    shownName = editor.findChild<QLineEdit *>("ProgramEdit")->text();
    editor.findChild<QLineEdit *>("DescriptionEdit")->setText("A better tool");
    editor.findChild<QPushButton *>("OKBtn")->click();
  });
  trigger("InfoBtn");
  EXPECT_EQ(shownName, "tool.exe");
  EXPECT_EQ(cell(f.programGrid(), 1, 1), "A better tool");
  EXPECT_EQ(CurProgram(), "tool.exe");
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(MainFormItemsTest, EditNeedsAProgram) {
  // A release without programs: nothing to edit. (Without any release the program never
  // reaches its window: the selector insists on one.)
  execute({"INSERT INTO Release (Product, Release, Hidden) VALUES ('Empty', '1.0', False)"});
  // start() reaches the main window because one release exists, but that release has no program to
  // edit.
  start();
  ui.clearRecord();
  trigger("InfoBtn");
  EXPECT_EQ(ui.texts(), QStringList({"A program has not been selected."}));
}

TEST_F(MainFormItemsTest, InTheDefectViewInsertAndEditOpenTheDefectEditor) {
  seedRelease();
  // A new defect takes the first severity, which the list's order needs.
  execute({"UPDATE Release SET SeverityList = 'Minor' WHERE Product = 'Tracker'"});
  TMainForm &f = start();
  // Return on the program grid opens that program's defects and switches the form to the defect
  // view.
  pressKey(f.programGrid(), Qt::Key_Return);
  ASSERT_EQ(f.mode(), MainViewMode::Defects);
  ASSERT_TRUE(item("NewBtn")->isEnabled());
  ASSERT_TRUE(item("InfoBtn")->isEnabled());
  ui.clearRecord();

  QString caption, number;
  WhenModalShown([&](QWidget &editor) {
    caption = editor.windowTitle();
    number = editor.findChild<QLineEdit *>("Defect")->text();
    editor.findChild<QLineEdit *>("Summary")->setText("Made in the window");
    editor.findChild<QPushButton *>("OKBtn")->click();
  });
  // Insert on the defect grid opens the defect editor rather than the program editor.
  pressKey(f.defectGrid(), Qt::Key_Insert);
  EXPECT_EQ(caption, "Defect Information");
  EXPECT_EQ(number, "4");  // one past every defect of the data directory
  // The list gains the new defect, and the recorded texts are printed if the count is wrong.
  ASSERT_EQ(f.defectModel()->rowCount(), 3) << ui.texts().join('\n').toStdString();
  EXPECT_EQ(CurDefect(), "4");

  // Edit opens the current defect; Cancel leaves it as it is.
  QString shown;
  WhenModalShown([&](QWidget &editor) {
    shown = editor.findChild<QLineEdit *>("Summary")->text();
    editor.findChild<QLineEdit *>("Summary")->setText("Never saved");
    editor.findChild<QPushButton *>("CancelBtn")->click();
  });
  trigger("InfoBtn");
  EXPECT_EQ(shown, "Made in the window");
  // Checks the table directly. The key Product, Release, Program, Defect finds defect 4 with the
  // saved summary, and a record count of 4 shows that Cancel added no row.
  db::Table defects(f.dataSets().database, "Defect");
  defects.open();
  ASSERT_TRUE(defects.findKey({"Tracker", "2.0", "app.exe", 4}));
  EXPECT_EQ(defects.asString("Summary"), "Made in the window");
  EXPECT_EQ(defects.recordCount(), 4);
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(MainFormItemsTest, ManageResourcesAddsAResourceWithItsAddress) {
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();
  // Supplies the name the New button asks for, since that prompt is answered from the queue and
  // not by a modal handler.
  ui.queueText("Pat Doe");
  WhenModalShown([](QWidget &resources) {
    resources.findChild<QPushButton *>("NewBtn")->click();
    QLineEdit *address = resources.findChild<QLineEdit *>("EMailAddrEdit");
    // Sends the whole address as the text of a single key press with key code 0. The line edit
    // then treats it as typed input, not as a programmatic setText.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, "p@example.com");
    QApplication::sendEvent(address, &key);
    resources.findChild<QPushButton *>("CloseBtn")->click();
  });
  trigger("ResourcesItem");
  QStringList names;
  // Reads the resource names back through the data layer, independent of the dialog's own list.
  UpdateResourceList(f.dataSets().database, names);
  EXPECT_EQ(names, QStringList({"Pat Doe"}));
  // The resource table is keyed by name, and the address is stored in the EMailAddr field.
  db::Table resources(f.dataSets().database, "resource.db");
  resources.open();
  ASSERT_TRUE(resources.findKey({"Pat Doe"}));
  EXPECT_EQ(resources.asString("EMailAddr"), "p@example.com");
}

TEST_F(MainFormItemsTest, ManageCustomersOpensTheCustomerList) {
  seedRelease();
  start();
  QString caption;
  WhenModalShown([&caption](QWidget &customers) {
    caption = customers.windowTitle();
    customers.findChild<QPushButton *>("CloseBtn")->click();
  });
  // The action must be enabled before triggering, because a disabled QAction ignores trigger().
  QAction *customers = item("CustomersBtn");
  ASSERT_TRUE(customers->isEnabled());
  customers->trigger();
  EXPECT_EQ(caption, "Manage Customers");
}

TEST_F(MainFormItemsTest, ChartsCountTheCurrentReleasesDefects) {
  seedRelease();
  // The severity list holds two entries separated by CR LF: Major, then Minor.
  execute({"UPDATE Release SET SeverityList = 'Major\r\nMinor' WHERE Product = 'Tracker'"});
  TMainForm &f = start();
  QAction *charts = item("ChartsBtn");
  ASSERT_TRUE(charts);
  EXPECT_TRUE(charts->isEnabled());
  QString caption;
  QStringList title;
  QList<ChartEntry> entries;
  WhenModalShown([&](QWidget &window) {
    caption = window.windowTitle();
    // dynamic_cast to a reference throws std::bad_cast if the modal is not a TGraphForm, which
    // ends the test at that point.
    auto &graph = dynamic_cast<TGraphForm &>(window);
    // Switches the chart to counts by severity before its title and entries are read.
    graph.findChild<QPushButton *>("SeverityBtn")->click();
    title = graph.chartWidget().chart().title;
    entries = graph.chartWidget().chart().entries;
    graph.findChild<QPushButton *>("CloseBtn")->click();
  });
  charts->trigger();
  EXPECT_EQ(caption, "Chart Defects");
  EXPECT_EQ(title, QStringList{"Entries By Severity"});
  // Only the Minor entry appears, although the release's list also names Major.
  EXPECT_EQ(entries, (QList<ChartEntry>{{"Minor", 3, 2}}));
  // Closing the chart leaves the main window shown.
  EXPECT_TRUE(f.isVisible());
}

}  // namespace
