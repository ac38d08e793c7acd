// The two lists of the main window on a real data directory, offscreen: sorting by a
// title, showing and hiding columns, the fixed columns, marking defects in both
// marking styles, how rows are drawn, the popups and the drag of a row.

#include "main_form_fixture.h"

#include "base/clock.h"
#include "app/registry.h"
#include "data/dates.h"
#include "mainwin/gui/grid_panel.h"
#include "mainwin/query_table_model.h"
#include "tests/support/gui/modal_driver.h"

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyleHints>

namespace {

// Logical column indexes of the defect list, matching GetGridColumnByFieldName's results for
// Severity (6) and Summary (9).
constexpr int SummaryColumn = 9;
constexpr int SeverityColumn = 6;

// Adds to MainFormTest a release with colour lists, plus helpers. The helpers click titles and
// cells with synthesized mouse events and grab titles and cells as images, so sorts, marks and
// drawing can be checked offscreen.
class MainFormGridsTest : public MainFormTest {
protected:
  // Release "Tracker" "3.0" whose lists carry colours, and whose severities rank in
  // the reverse of their alphabetical order. app.exe holds defects 1-3, tool.exe 4.
  void seedListRelease() {
    // The release row is written through db::Table rather than SQL. Each list and its colour list
    // are CRLF lines paired by position, so Open takes 9 and Closed 12, Pending 6 and Approved 13.
    std::shared_ptr<db::Database> database = db::Database::open(dataDir());
    db::Table release(database, "release.db");
    release.open();
    release.insert();
    const std::pair<const char *, const char *> values[] = {
        {"Product", "Tracker"},       {"Release", "3.0"},
        {"Description", "Lists"},     {"StatusList", "Open\r\nClosed\r\n"},
        {"StatusColor", "9\r\n12\r\n"}, {"NatureList", "Bug\r\nEnhancement\r\n"},
        {"NatureColor", "2\r\n4\r\n"}, {"SeverityList", "Showstopper\r\nMajor\r\nCosmetic\r\n"},
        {"SeverityColor", "1\r\n3\r\n5\r\n"}, {"ProgStatusList", "Pending\r\nApproved\r\n"},
        {"ProgColor", "6\r\n13\r\n"},
    };
    for (const auto &[field, value] : values)
      release.setValue(field, QString::fromUtf8(value));
    release.setValue("Hidden", false);
    release.post();

    QStringList sql = {
        "INSERT INTO Program (Product, Release, Program, Description, Status, \"EXE Time\") "
        "VALUES ('Tracker', '3.0', 'app.exe', 'The application', 'Approved', '14:05:00')",
        "INSERT INTO Program (Product, Release, Program, Description, Status) "
        "VALUES ('Tracker', '3.0', 'tool.exe', 'A tool', 'Retired')",
    };
    // SevSort ranks Showstopper 1, Major 2, Cosmetic 3, the reverse of their text order, so a sort
    // by rank and a sort by text give opposite orders.
    const char *const severities[] = {"Showstopper", "Major", "Cosmetic"};
    for (int rank = 0; rank < 3; ++rank)
      sql << QStringLiteral("INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('Tracker', '3.0', "
                            "'%1', %2)")
                 .arg(QLatin1String(severities[rank]))
                 .arg(rank + 1);
    // number, program, status, nature, severity, summary, estimated fix, actual fix
    const char *const defects[][8] = {
        {"1", "app.exe", "Closed", "Bug", "Cosmetic", "b second", "'5/1/2024'", "Null"},
        {"2", "app.exe", "Open", "Enhancement", "Showstopper", "c third", "'5/1/2024'", "'5/2/2024'"},
        {"3", "app.exe", "Reopened", "Bug", "Major", "a first", "'6/1/2024'", "Null"},
        {"4", "tool.exe", "Open", "Bug", "Major", "d fourth", "Null", "Null"},
    };
    // Status Reopened and program status Retired are in no list, which leaves their rows
    // uncoloured. The completion dates go in unquoted so that Null stays Null.
    for (const auto &d : defects) {
      const QString key = QStringLiteral("'Tracker', '3.0', '%1', %2").arg(QLatin1String(d[1]), QLatin1String(d[0]));
      sql << QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect, Status, Nature, Severity, "
                            "Summary, EstCompDate, ActCompDate) VALUES (%1, '%2', '%3', '%4', '%5', %6, %7)")
                 .arg(key, QLatin1String(d[2]), QLatin1String(d[3]), QLatin1String(d[4]), QLatin1String(d[5]),
                      QLatin1String(d[6]), QLatin1String(d[7]));
      sql << "INSERT INTO Origin (Product, Release, Program, Defect) VALUES (" + key + ")";
      sql << "INSERT INTO Correct (Product, Release, Program, Defect) VALUES (" + key + ")";
    }
    execute(sql);
  }

  // Starts on the release and opens the defects of app.exe.
  TMainForm &startOnAppDefects() {
    TMainForm &f = start();
    // The window is sized so that columns have real widths for the clicks and grabs. app.exe, row
    // 0 of the program list, is made current before the defect view opens.
    f.resize(1000, 600);
    QApplication::processEvents();
    f.programGrid()->selectionModel()->setCurrentIndex(f.programModel()->index(0, 0),
                                                       QItemSelectionModel::ClearAndSelect);
    f.DetailBtnClick();
    EXPECT_EQ(f.mode(), MainViewMode::Defects);
    return f;
  }

  TDataGrid *defects() const { return form->gridPanel()->defectGrid(); }
  TDataGrid *programs() const { return form->gridPanel()->programGrid(); }

  QStringList column(QTableView *grid, int column) const {
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
      texts << grid->model()->index(row, column).data().toString();
    return texts;
  }

  // Sends a press and a release at the middle of the title's section, in the header viewport's
  // coordinates.
  static void clickTitle(QTableView *grid, int column) {
    QHeaderView *header = grid->horizontalHeader();
    const QPointF at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2.0,
                     header->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(header->viewport(), &event);
    }
  }

  static QPointF cellCentre(QTableView *grid, int row, int column) {
    return QRectF(grid->visualRect(grid->model()->index(row, column))).center();
  }

  // A press or move carries the button among the buttons held; a release carries none, as the
  // button is already up.
  static void mouse(QTableView *grid, QEvent::Type type, QPointF at, Qt::MouseButton button,
                    Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), keys);
    QApplication::sendEvent(grid->viewport(), &event);
  }

  static void clickCell(QTableView *grid, int row, int column, Qt::KeyboardModifiers keys = Qt::NoModifier,
                        Qt::MouseButton button = Qt::LeftButton) {
    mouse(grid, QEvent::MouseButtonPress, cellCentre(grid, row, column), button, keys);
    mouse(grid, QEvent::MouseButtonRelease, cellCentre(grid, row, column), button, keys);
  }

  QAction *named(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }

  // The keys the commands act on, as program:defect.
  QStringList markedDefects() const {
    QStringList numbers;
    for (const DefectKey &key : form->MarkedDefects())
      numbers << key.program + ":" + QString::number(key.defect);
    return numbers;
  }

  // Images of a title or a cell, compared against each other to tell whether the sort mark or the
  // check mark is drawn.
  static QImage titleImage(QTableView *grid, int column) {
    QHeaderView *header = grid->horizontalHeader();
    return header->viewport()
        ->grab(QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height()))
        .toImage();
  }

  QImage cellImage(QTableView *grid, int row, int column) const {
    return grid->viewport()->grab(grid->visualRect(grid->model()->index(row, column))).toImage();
  }
};

// Rows start in insertion order. Defect 2 (row 1, 'c third') is made current, so after the
// ascending Summary sort it moves to row 2 yet stays current.
TEST_F(MainFormGridsTest, TitleClicksSortKeepTheRowAndComeBackAtTheNextStart) {
  seedListRelease();
  TMainForm &f = startOnAppDefects();
  ASSERT_EQ(column(f.defectGrid(), SummaryColumn), (QStringList{"b second", "c third", "a first"}));
  f.defectGrid()->selectionModel()->setCurrentIndex(f.defectModel()->index(1, 0), QItemSelectionModel::ClearAndSelect);
  ASSERT_EQ(CurDefect(), "2");

  const QImage unsorted = titleImage(f.defectGrid(), SummaryColumn);
  clickTitle(f.defectGrid(), SummaryColumn);
  EXPECT_EQ(column(f.defectGrid(), SummaryColumn), (QStringList{"a first", "b second", "c third"}));
  const QImage ascending = titleImage(f.defectGrid(), SummaryColumn);
  EXPECT_NE(ascending, unsorted);  // the mark is drawn in the title
  EXPECT_EQ(f.defectSort().field, "Defect.\"Summary\"");
  EXPECT_EQ(defects()->sortColumn(), SummaryColumn);
  // Direction 1 is ascending and -1 descending; the second click on the same title reverses it.
  EXPECT_EQ(defects()->sortDirection(), 1);
  EXPECT_EQ(CurDefect(), "2");  // the current defect stays current
  EXPECT_EQ(f.defectGrid()->currentIndex().row(), 2);

  clickTitle(f.defectGrid(), SummaryColumn);
  EXPECT_EQ(column(f.defectGrid(), SummaryColumn), (QStringList{"c third", "b second", "a first"}));
  EXPECT_NE(titleImage(f.defectGrid(), SummaryColumn), ascending);
  EXPECT_EQ(defects()->sortDirection(), -1);
  EXPECT_FALSE(f.defectSort().ascending);

  // Severity sorts by the rank of the release's list, not by its text; another title
  // starts ascending.
  clickTitle(f.defectGrid(), SeverityColumn);
  // Alphabetically this would be Cosmetic, Major, Showstopper; ranks 1, 2 and 3 give this order
  // instead.
  EXPECT_EQ(column(f.defectGrid(), SeverityColumn), (QStringList{"Showstopper", "Major", "Cosmetic"}));
  EXPECT_EQ(defects()->sortColumn(), SeverityColumn);
  EXPECT_EQ(defects()->sortDirection(), 1);
  EXPECT_EQ(titleImage(f.defectGrid(), SummaryColumn), unsorted);  // one mark at a time

  // The mark and blank columns do not sort, and the mark stays where it was.
  clickTitle(f.defectGrid(), 0);
  clickTitle(f.defectGrid(), 1);
  EXPECT_EQ(f.defectSort().field, "Defect.\"Severity\"");
  EXPECT_TRUE(f.defectSort().ascending);
  EXPECT_EQ(defects()->sortColumn(), SeverityColumn);

  f.SummaryBtnClick();
  clickTitle(f.programGrid(), 1);  // Description
  clickTitle(f.programGrid(), 1);
  EXPECT_EQ(column(f.programGrid(), 0), (QStringList{"app.exe", "tool.exe"}));  // "The application", "A tool"
  EXPECT_EQ(f.programSort().field, "Program.\"Description\"");
  EXPECT_EQ(programs()->sortDirection(), -1);
  closeForm();

  // The stores live until TearDown, so the second start reads back the ascending Severity sort of
  // the defects and the descending Description sort of the programs.
  TMainForm &again = startOnAppDefects();
  EXPECT_EQ(column(again.defectGrid(), SeverityColumn), (QStringList{"Showstopper", "Major", "Cosmetic"}));
  EXPECT_EQ(defects()->sortColumn(), SeverityColumn);
  EXPECT_EQ(programs()->sortColumn(), 1);
  EXPECT_EQ(programs()->sortDirection(), -1);

  // Choosing no view clears both sorts and their marks.
  emit again.filterList()->activated(0);
  EXPECT_TRUE(again.defectSort().field.isEmpty());
  EXPECT_TRUE(again.programSort().field.isEmpty());
  EXPECT_EQ(defects()->sortColumn(), -1);
  EXPECT_EQ(programs()->sortColumn(), -1);
}

// Hiding goes through the checkable popup items, one per hideable column. The moves are checked
// against the fixed front columns, and both hidden columns survive a restart.
TEST_F(MainFormGridsTest, ColumnsHideFromTheirMenusAndTheFixedOnesStay) {
  seedListRelease();
  TMainForm &f = startOnAppDefects();
  QHeaderView *titles = f.defectGrid()->horizontalHeader();
  // Only the columns a user may hide have items.
  for (const char *name : {"PopDefSelected", "PopDefDefect", "PopProgProgram"})
    EXPECT_EQ(named(name), nullptr) << name;
  QAction *summary = named("PopDefSummary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->text(), "Summary");
  EXPECT_TRUE(summary->isChecked());
  summary->trigger();
  EXPECT_TRUE(titles->isSectionHidden(SummaryColumn));
  ASSERT_NE(named("PopProgEXESize"), nullptr);
  named("PopProgEXESize")->trigger();
  EXPECT_TRUE(f.programGrid()->horizontalHeader()->isSectionHidden(5));

  // A title dragged into or out of the fixed columns goes back; others stay moved.
  titles->moveSection(3, 1);
  EXPECT_EQ(titles->visualIndex(3), 3);
  EXPECT_EQ(titles->logicalIndex(1), 1);
  titles->moveSection(2, 6);
  EXPECT_EQ(titles->visualIndex(2), 2);
  titles->moveSection(8, 4);
  EXPECT_EQ(titles->visualIndex(8), 4);
  closeForm();

  TMainForm &again = startOnAppDefects();
  QHeaderView *restored = again.defectGrid()->horizontalHeader();
  EXPECT_TRUE(restored->isSectionHidden(SummaryColumn));
  EXPECT_FALSE(named("PopDefSummary")->isChecked());
  EXPECT_TRUE(named("PopDefNature")->isChecked());
  again.SummaryBtnClick();
  EXPECT_FALSE(named("PopProgEXESize")->isChecked());

  // Restore All shows every column of its list again and ticks its items.
  QMenu *columns = again.findChild<QMenu *>("DefectPopup")->findChild<QMenu *>();
  ASSERT_NE(columns, nullptr);
  QAction *restoreAll = columns->actions().constLast();
  ASSERT_EQ(restoreAll->text(), "Restore All");
  restoreAll->trigger();
  EXPECT_FALSE(restored->isSectionHidden(SummaryColumn));
  // A size above zero shows the column comes back with a width, not only unhidden.
  EXPECT_GT(restored->sectionSize(SummaryColumn), 0);
  EXPECT_TRUE(named("PopDefSummary")->isChecked());
  EXPECT_TRUE(again.programGrid()->horizontalHeader()->isSectionHidden(5));  // the other list's stay
}

// Check-box marking is the default: column 0 carries the X and is two pixels wider than column 1.
TEST_F(MainFormGridsTest, CheckBoxMarksStayWhenRowsAreClicked) {
  seedListRelease();
  TMainForm &f = startOnAppDefects();
  QHeaderView *titles = f.defectGrid()->horizontalHeader();
  ASSERT_EQ(defects()->marking(), GridMarking::CheckBoxes);
  EXPECT_FALSE(titles->isSectionHidden(0));
  EXPECT_EQ(titles->sectionSize(0), titles->sectionSize(1) + 2);
  EXPECT_EQ(f.statusPanelText(3), "3 defects listed.");

  // No marks: the current defect is the one commands act on.
  EXPECT_EQ(markedDefects(), QStringList{"app.exe:1"});

  clickCell(f.defectGrid(), 1, 0);  // the "X" of defect 2
  EXPECT_TRUE(defects()->isMarked(1));
  clickCell(f.defectGrid(), 2, 5);  // another row elsewhere: the mark stays
  EXPECT_EQ(defects()->markCount(), 1);
  EXPECT_EQ(CurDefect(), "3");
  EXPECT_EQ(markedDefects(), QStringList{"app.exe:2"});
  trigger("ToggleSelectionItem");  // the current row, defect 3
  EXPECT_EQ(markedDefects(), (QStringList{"app.exe:2", "app.exe:3"}));
  EXPECT_EQ(CurDefect(), "3");  // reading the marks leaves the current row
  // A middle-button click on defect 2's X toggles that mark off as well.
  clickCell(f.defectGrid(), 1, 0, Qt::NoModifier, Qt::MiddleButton);
  EXPECT_EQ(markedDefects(), QStringList{"app.exe:3"});

  // SelectAll marks 3, ToggleAll inverts 3 to 0 and back again, and DeselectAll clears them.
  trigger("SelectAllItems");
  EXPECT_EQ(defects()->markCount(), 3);
  trigger("ToggleAllItem");
  EXPECT_EQ(defects()->markCount(), 0);
  trigger("ToggleAllItem");
  EXPECT_EQ(defects()->markCount(), 3);
  trigger("DeselectAllItems");
  EXPECT_EQ(defects()->markCount(), 0);

  // Marks belong to the list as it was read: reading it again drops them.
  trigger("SelectAllItems");
  trigger("RefreshItem");
  EXPECT_EQ(defects()->markCount(), 0);

  // The selection items are the defect view's.
  f.SummaryBtnClick();
  EXPECT_FALSE(item("SelectAllItems")->isEnabled());
  EXPECT_FALSE(item("ToggleSelectionItem")->isEnabled());
}

// MultiSelectStyle 1 gives plain marking, which hides both the mark and blank columns and takes
// the marks from clicks with Ctrl and Shift.
TEST_F(MainFormGridsTest, PlainMarkingFollowsCtrlAndShift) {
  seedListRelease();
  WriteSetting(reg::MultiSelectStyle, 1);
  TMainForm &f = startOnAppDefects();
  QTableView *grid = f.defectGrid();
  ASSERT_EQ(defects()->marking(), GridMarking::Plain);
  EXPECT_TRUE(grid->horizontalHeader()->isSectionHidden(0));
  EXPECT_TRUE(grid->horizontalHeader()->isSectionHidden(1));

  // A plain click on row 0 marks nothing. The Ctrl click then marks rows 0 and 2, and the Shift
  // click replaces them with rows 1 to 2.
  clickCell(grid, 0, 5);
  EXPECT_EQ(defects()->markCount(), 0);
  clickCell(grid, 2, 5, Qt::ControlModifier);  // the row shown selected joins the marks
  EXPECT_EQ(markedDefects(), (QStringList{"app.exe:1", "app.exe:3"}));
  clickCell(grid, 1, 5, Qt::ShiftModifier);  // from the last Ctrl click
  EXPECT_EQ(markedDefects(), (QStringList{"app.exe:2", "app.exe:3"}));
  // A plain click clears the marks; Shift+Down from row 0 then marks rows 0 and 1.
  clickCell(grid, 0, 5);
  EXPECT_EQ(defects()->markCount(), 0);
  QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
  QApplication::sendEvent(grid, &shiftDown);
  EXPECT_EQ(markedDefects(), (QStringList{"app.exe:1", "app.exe:2"}));

  // Marked rows are drawn as selected rows.
  const QRect summary = grid->visualRect(f.defectModel()->index(0, 5));
  const QPoint blank(summary.right() - 2, summary.top() + 2);
  grid->setFocus();
  const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(grid->viewport()->grab().toImage().pixelColor(blank), highlight);
  trigger("DeselectAllItems");
  clickCell(grid, 2, 5);
  EXPECT_NE(grid->viewport()->grab().toImage().pixelColor(blank), highlight);
}

// With the clock at 20 May 2024: defect 1 is Closed (12), due 1 May with no actual date, so it is
// bold. Defect 2 is Open (9) and was completed 2 May, so it is not bold. Defect 3 is Reopened, in
// no list (0), and due in June.
TEST_F(MainFormGridsTest, RowsTakeTheirReleasesColoursAndOverdueDefectsAreBold) {
  seedListRelease();
  WriteSetting(reg::ProgramColor, 1);
  WriteSetting(reg::DefectColor, 1);
  WriteSetting(reg::OverdueBold, true);
  FixedClock clock(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
  // The fixed formats make EXE Time 14:05:00 read as 2:05 PM under h:mm AP.
  FixedUserFormats formats(QStringLiteral("M/d/yy"), QStringLiteral("h:mm AP"));
  TMainForm &f = start();
  EXPECT_EQ(programs()->rowStyle(0).colorIndex, 13);  // app.exe: Approved
  EXPECT_EQ(programs()->rowStyle(1).colorIndex, 0);   // tool.exe: Retired is not in the list
  EXPECT_EQ(f.programModel()->index(0, 4).data().toString(), "2:05 PM");

  f.DetailBtnClick();
  ASSERT_EQ(CurDefect(), "1");
  const GridRowStyle closedOverdue = defects()->rowStyle(0);
  EXPECT_EQ(closedOverdue.colorIndex, 12);
  EXPECT_TRUE(closedOverdue.bold);
  const GridRowStyle fixedLate = defects()->rowStyle(1);
  EXPECT_EQ(fixedLate.colorIndex, 9);
  EXPECT_FALSE(fixedLate.bold);
  const GridRowStyle unknownStatus = defects()->rowStyle(2);
  EXPECT_EQ(unknownStatus.colorIndex, 0);
  EXPECT_FALSE(unknownStatus.bold);  // due in June

  // The "X" of a marked row shows checked.
  f.resize(1000, 600);
  QApplication::processEvents();
  f.defectGrid()->selectionModel()->setCurrentIndex(f.defectModel()->index(1, 0), QItemSelectionModel::ClearAndSelect);
  const QImage unmarked = cellImage(f.defectGrid(), 1, 0);
  trigger("ToggleSelectionItem");
  EXPECT_NE(cellImage(f.defectGrid(), 1, 0), unmarked);
  trigger("ToggleSelectionItem");
  EXPECT_EQ(cellImage(f.defectGrid(), 1, 0), unmarked);
}

// A move of one pixel stays under the style's drag distance. A move of that distance plus five
// starts a QDrag from the grid, with the dragged rows in its GridRowsMimeType data.
TEST_F(MainFormGridsTest, DraggingARowStartsADragFromTheGrid) {
  seedListRelease();
  TMainForm &f = startOnAppDefects();
  QTableView *grid = f.defectGrid();
  const QPointF from = cellCentre(grid, 1, 5);
  const int threshold = QApplication::styleHints()->startDragDistance();
  mouse(grid, QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(grid, QEvent::MouseMove, from + QPointF(1, 0), Qt::LeftButton);
  EXPECT_EQ(grid->findChild<QDrag *>(), nullptr);  // not past the threshold yet
  mouse(grid, QEvent::MouseMove, from + QPointF(threshold + 5, 0), Qt::LeftButton);
  QDrag *drag = grid->findChild<QDrag *>();
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->source(), grid);
  EXPECT_EQ(drag->mimeData()->data(GridRowsMimeType), "1\n");
  EXPECT_EQ(defects()->markCount(), 0);  // a drag marks nothing
}

// Both popups are built at start. The defect popup enables only the commands named in built, and
// the program popup's Edit and Insert open the program editor, which is cancelled here.
TEST_F(MainFormGridsTest, PopupsOpenWithTheirDefaultsAndViewDefectsOpensTheDefectView) {
  seedListRelease();
  TMainForm &f = start();
  auto *programPopup = f.findChild<QMenu *>("ProgramPopup");
  auto *defectPopup = f.findChild<QMenu *>("DefectPopup");
  ASSERT_TRUE(programPopup && defectPopup);
  EXPECT_EQ(programPopup->defaultAction()->text(), "&View Defects");
  EXPECT_EQ(defectPopup->defaultAction()->text(), "&Edit");
  // Edit and Insert open the defect editor, Group adds to a group, Delete, Move, Copy and
  // Print are built; commands of parts still to come are shown disabled.
  for (QAction *action : defectPopup->actions()) {
    if (!action->menu() && !action->isSeparator()) {
      const bool built = action->text() == "&Edit" || action->text() == "&Insert" || action->text() == "&Group" ||
                         action->text() == "&Delete" || action->text() == "Mo&ve" || action->text() == "&Copy" ||
                         action->text() == "&Print";
      EXPECT_EQ(action->isEnabled(), built) << action->text().toStdString();
    }
  }
  // The program popup's Edit and Insert open the program editor.
  for (const char *text : {"&Edit", "&Insert"}) {
    QAction *command = nullptr;
    for (QAction *action : programPopup->actions())
      if (action->text() == QLatin1String(text))
        command = action;
    ASSERT_NE(command, nullptr) << text;
    QString caption;
    // Set up before each trigger, since the editor opens modally inside it.
    WhenModalShown([&caption](QWidget &editor) {
      caption = editor.windowTitle();
      editor.findChild<QPushButton *>("CancelBtn")->click();
    });
    command->trigger();
    EXPECT_EQ(caption, "Program Information") << text;
  }
  // Triggering View Defects opens the defect view on app.exe, the current program, with its three
  // defects.
  programPopup->defaultAction()->trigger();
  EXPECT_EQ(f.mode(), MainViewMode::Defects);
  EXPECT_EQ(f.statusPanelText(3), "3 defects listed.");
}

}  // namespace
