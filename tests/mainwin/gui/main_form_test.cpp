// The main window on a real data directory, offscreen: the two views and split mode
// with their status texts, the keys, the views box, the refresh timer, and the state
// that a closed window leaves for the next start.

#include "main_form_fixture.h"

#include "app/registry.h"
#include "mail/outbox.h"
#include "mainwin/gui/grid_panel.h"
#include "mainwin/query_table_model.h"
#include "tests/support/gui/modal_driver.h"
#include "tests/support/smtp_recorder.h"
#include "tools/favorite_tools.h"
#include "tools/gui/prefs_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

namespace {

// Opens the product's Display key with creation allowed and writes one value. Tests use it to
// plant the state a previous run would have left before start() reads it.
void WriteDisplay(const QString &name, const RegistryValue &value) {
  OpenProductKey(QString::fromLatin1(regkey::Display), true)->writeValue(name, value);
}

// Opens the key without creating it, so an absent key gives nullopt instead of a new empty key.
// Callers can then tell a removed value from a stored one with has_value().
std::optional<RegistryValue> ReadDisplay(const QString &name) {
  std::optional<RegistryKey> key = OpenProductKey(QString::fromLatin1(regkey::Display), false);
  return key ? key->value(name) : std::nullopt;
}

// Sets the current index at column 0 with ClearAndSelect|Rows, so the whole row becomes the only
// selection and the current-row signals fire as for a click. With the seeded data, row 1 of the
// program grid is tool.exe.
void SelectRow(QTableView *grid, int row) {
  grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Reads the display text through the model rather than the view, so hidden or scrolled-out cells
// read the same.
QString Cell(QTableView *grid, int row, int column) {
  return grid->model()->index(row, column).data().toString();
}

TEST_F(MainFormTest, FirstStartShowsTheProgramsOfTheOnlyRelease) {
  seedRelease();
  TMainForm &f = start();
  ASSERT_FALSE(StartupFailed()) << ui.texts().join('\n').toStdString();
  EXPECT_EQ(CurProduct(), "Tracker");
  EXPECT_EQ(CurRelease(), "2.0");
  EXPECT_EQ(f.mode(), MainViewMode::Programs);
  // The status panels are indexed 0 to 3: the mode, an empty second panel here, the active view,
  // and the row count.
  EXPECT_EQ(f.statusPanelText(0), "Viewing Programs");
  EXPECT_EQ(f.statusPanelText(1), "");
  EXPECT_EQ(f.statusPanelText(2), "No View Applied");
  EXPECT_EQ(f.statusPanelText(3), "2 programs listed.");
  ASSERT_EQ(f.programModel()->rowCount(), 2);
  EXPECT_EQ(Cell(f.programGrid(), 0, 0), "app.exe");
  EXPECT_EQ(Cell(f.programGrid(), 1, 1), "A tool");
  EXPECT_EQ(f.programList()->count(), 2);
  // Entry 0 of the views box is "(none)", which means no view; any stored views follow it.
  EXPECT_EQ(f.filterList()->itemText(0), "(none)");
  // The first user of a new installation holds every right, and is told so.
  EXPECT_TRUE(UserHasRights(Right::Security));
  // Exactly one message is allowed at start. Any extra text is printed so a failure shows what
  // appeared.
  ASSERT_EQ(ui.messages().size(), 1u) << ui.texts().join('\n').toStdString();
  EXPECT_TRUE(ui.messages()[0].text.contains("Faultbook Admin"));
}

TEST_F(MainFormTest, KeysAndButtonsSwitchBetweenProgramsAndDefects) {
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();
  SelectRow(f.programGrid(), 1);  // tool.exe
  EXPECT_EQ(CurProgram(), "tool.exe");

  // Backspace in the program view does nothing; Enter opens the program's defects.
  pressKey(f.programGrid(), Qt::Key_Backspace);
  EXPECT_EQ(f.mode(), MainViewMode::Programs);
  // Return in the program view switches to the defect list of the current row's program.
  pressKey(f.programGrid(), Qt::Key_Return);
  ASSERT_EQ(f.mode(), MainViewMode::Defects);
  EXPECT_EQ(f.statusPanelText(0), "Viewing Defects");
  // tool.exe owns one defect in the seed, so the count reads 1 and column 9 holds that defect's
  // text.
  EXPECT_EQ(f.statusPanelText(3), "1 defects listed.");
  EXPECT_EQ(Cell(f.defectGrid(), 0, 9), "Defect number 3");
  // isVisibleTo(&f) judges visibility relative to the form, so the check does not depend on
  // whether the offscreen top-level window is exposed.
  EXPECT_TRUE(f.defectGrid()->isVisibleTo(&f));
  EXPECT_FALSE(f.programGrid()->isVisibleTo(&f));
  EXPECT_EQ(f.programList()->currentText(), "tool.exe");

  // Escape goes back and the program row is still the current one.
  pressKey(f.defectGrid(), Qt::Key_Escape);
  ASSERT_EQ(f.mode(), MainViewMode::Programs);
  EXPECT_EQ(f.statusPanelText(3), "2 programs listed.");
  EXPECT_EQ(CurProgram(), "tool.exe");

  // The program box opens the chosen program's defects.
  const int app = f.programList()->findText("app.exe");
  f.programList()->setCurrentIndex(app);
  emit f.programList()->activated(app);
  ASSERT_EQ(f.mode(), MainViewMode::Defects);
  // app.exe owns two defects in the seed.
  EXPECT_EQ(f.statusPanelText(3), "2 defects listed.");
  EXPECT_EQ(CurProgram(), "app.exe");
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(MainFormTest, DefectViewNeedsAProgram) {
  // A release with no programs is inserted directly instead of seeded, so the program grid starts
  // empty.
  execute({"INSERT INTO Release (Product, Release, Description, Hidden) VALUES ('Tracker', '1.0', 'Empty', False)"});
  TMainForm &f = start();
  ASSERT_FALSE(StartupFailed());
  EXPECT_EQ(f.statusPanelText(3), "0 programs listed.");
  // With no current program, Return must keep the program view and show only the information box.
  pressKey(f.programGrid(), Qt::Key_Return);
  EXPECT_EQ(f.mode(), MainViewMode::Programs);
  EXPECT_TRUE(ui.shown(MessageKind::Information, "A program has not been selected."));
}

TEST_F(MainFormTest, DefectsOnStartupOpenTheLastProgramsDefects) {
  seedRelease();
  // The General flag together with the Display values for the last product, release and program
  // asks the start to open that program's defect list.
  OpenProductKey(QString::fromLatin1(regkey::General), true)->writeBool("Defects on Startup", true);
  WriteDisplay("Last Product", RegistryValue("Tracker"));
  WriteDisplay("Last Release", RegistryValue("2.0"));
  WriteDisplay("Last Program", RegistryValue("tool.exe"));
  TMainForm &f = start();
  ASSERT_EQ(f.mode(), MainViewMode::Defects);
  EXPECT_EQ(CurProgram(), "tool.exe");
  EXPECT_EQ(f.statusPanelText(3), "1 defects listed.");

  // A last program that is gone: the program view.
  closeForm();
  // Deleting the stored last program between runs makes the restart fall back to the program view,
  // with one program left.
  execute({"DELETE FROM Program WHERE Program = 'tool.exe'"});
  TMainForm &again = start();
  EXPECT_EQ(again.mode(), MainViewMode::Programs);
  EXPECT_EQ(again.statusPanelText(3), "1 programs listed.");
}

TEST_F(MainFormTest, NoRightToTheLastProductEndsTheStartWithoutAUsableProduct) {
  seedRelease();
  // Two users are inserted. One is an all-products administrator with RightsLength '1' characters.
  // The other is guest, limited to product Other with no rights. The station then signs in as
  // guest.
  execute({"INSERT INTO UserSec (UserID, AllProducts, Products, Rights) VALUES ('Faultbook Admin', True, '', '" +
               QString(RightsLength, '1') + "')",
           "INSERT INTO UserSec (UserID, AllProducts, Products, Rights) VALUES ('guest', False, 'Other', '" +
               QString(RightsLength, '0') + "')"});
  OpenProductKey(QString::fromLatin1(regkey::Settings), true)->writeString("User ID", "guest");
  WriteDisplay("Last Product", RegistryValue("Tracker"));
  WriteDisplay("Last Release", RegistryValue("2.0"));
  start();
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "You do not have access rights to the product \"Tracker\".  You must "
                                             "now select a new product to work in."));
  // Both warnings are expected from the same start, and StartupFailed() must then report the
  // failure.
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "You have not selected a valid product.  Faultbook will now exit."));
  EXPECT_TRUE(StartupFailed());
}

TEST_F(MainFormTest, SplitModeShowsBothListsAndFollowsTheProgramRow) {
  seedRelease();
  TMainForm &f = start();
  // Resizing and then processing events gives the grid panel a real height before split mode
  // derives its position from that height.
  f.resize(800, 600);
  QApplication::processEvents();
  f.SplitBtnClick();
  ASSERT_TRUE(f.splitMode());
  QTableView *programs = f.programGrid();
  QTableView *defects = f.defectGrid();
  EXPECT_TRUE(programs->isVisibleTo(&f));
  EXPECT_TRUE(defects->isVisibleTo(&f));
  // The program grid takes exactly splitPos pixels, a 6-pixel gap follows, and the defect grid
  // fills the rest down to the panel's bottom. For example, splitPos 270 puts the defect grid's
  // top at 276.
  EXPECT_EQ(programs->height(), f.splitPos());
  EXPECT_EQ(defects->y(), f.splitPos() + 6);
  EXPECT_EQ(defects->y() + defects->height(), f.gridPanel()->height());
  // In split mode the defect list follows the current program row, which after start is row 0,
  // app.exe.
  EXPECT_EQ(f.defectModel()->rowCount(), 2);  // app.exe's defects

  // Each change of the program row rebuilds the defect list for that program.
  SelectRow(programs, 1);
  EXPECT_EQ(f.defectModel()->rowCount(), 1);
  EXPECT_EQ(Cell(defects, 0, 9), "Defect number 3");

  // The list that takes the focus decides the view.
  QFocusEvent focusIn(QEvent::FocusIn);
  // One FocusIn event is reused for both grids. sendEvent delivers it synchronously, so the mode
  // can be checked right after each send.
  QApplication::sendEvent(defects, &focusIn);
  EXPECT_EQ(f.mode(), MainViewMode::Defects);
  EXPECT_EQ(f.statusPanelText(3), "1 defects listed.");
  QApplication::sendEvent(programs, &focusIn);
  EXPECT_EQ(f.mode(), MainViewMode::Programs);

  // A second click leaves split mode: the defect grid hides and the program grid takes the whole
  // panel height.
  f.SplitBtnClick();
  EXPECT_FALSE(f.splitMode());
  EXPECT_TRUE(programs->isVisibleTo(&f));
  EXPECT_FALSE(defects->isVisibleTo(&f));
  EXPECT_EQ(programs->height(), f.gridPanel()->height());
}

TEST_F(MainFormTest, SplitDragStopsAtAQuarterAndThreeQuarters) {
  seedRelease();
  TMainForm &f = start();
  f.resize(800, 600);
  f.SplitBtnClick();
  QApplication::processEvents();
  TGridPanel *panel = f.gridPanel();
  const int height = panel->height();
  // Builds a mouse event at x=10 on the panel with matching local and global points. The buttons
  // held are LeftButton while pressing or moving and none on release, as in a real drag.
  auto mouse = [panel](QEvent::Type type, int y) {
    QMouseEvent event(type, QPointF(10, y), panel->mapToGlobal(QPointF(10, y)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &event);
  };
  // Pressing at splitPos+3 lands inside the 6-pixel gap between the grids, which starts the drag.
  mouse(QEvent::MouseButtonPress, f.splitPos() + 3);  // in the gap
  mouse(QEvent::MouseMove, 5);
  // Dragging up to y=5 clamps to a quarter of the panel height, so a height of 500 gives 125. The
  // program grid's height follows the new position.
  EXPECT_EQ(f.splitPos(), qRound(height * 0.25));
  EXPECT_EQ(f.programGrid()->height(), f.splitPos());
  mouse(QEvent::MouseMove, height - 2);
  // Dragging down to height-2 clamps to three quarters, 375 for a height of 500.
  EXPECT_EQ(f.splitPos(), qRound(height * 0.75));
  mouse(QEvent::MouseButtonRelease, height - 2);
  // After the release, moves no longer shift the split, so it stays at three quarters.
  mouse(QEvent::MouseMove, height / 2);  // no longer dragging
  EXPECT_EQ(f.splitPos(), qRound(height * 0.75));
}

TEST_F(MainFormTest, StatusBarHintFollowsThePanelUnderThePointer) {
  seedRelease();
  TMainForm &f = start();
  f.resize(800, 600);
  QApplication::processEvents();
  QStatusBar *bar = f.statusBar();
  // There is one hint per status panel, indexed like the panels.
  const QStringList hints = StatusPanelHints();
  auto moveTo = [bar](int x) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, 5), bar->mapToGlobal(QPointF(x, 5)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
  };
  moveTo(10);
  EXPECT_EQ(bar->toolTip(), hints[0]);
  // StatusPanelWidth*2+20 lies 20 pixels into the third panel, which gives hint index 2.
  moveTo(StatusPanelWidth * 2 + 20);
  EXPECT_EQ(bar->toolTip(), hints[2]);
  // Any x past the start of the last panel yields the last hint rather than no hint.
  moveTo(bar->width() - 2);  // beyond the last panel
  EXPECT_EQ(bar->toolTip(), hints[3]);
}

TEST_F(MainFormTest, ViewsBoxAndTheLastViewOfTheLastRun) {
  seedRelease();
  // Only one stored view, Mine, exists. Last Filter names Gone, which does not exist.
  execute({"INSERT INTO Filters (Product, Release, \"Filter Name\") VALUES ('Tracker', '2.0', 'Mine')"});
  WriteDisplay("Last Product", RegistryValue("Tracker"));
  WriteDisplay("Last Release", RegistryValue("2.0"));
  WriteDisplay("Last Filter", RegistryValue("Gone"));
  TMainForm &f = start();
  // A view deleted since the last run: told so, and no view.
  EXPECT_TRUE(ui.shown(MessageKind::Information,
                       "The last view you selected no longer exists.  No view will be applied."));
  EXPECT_EQ(f.statusPanelText(2), "No View Applied");
  // The stale name is removed from the registry, so it is not reported again on the next start.
  EXPECT_FALSE(ReadDisplay("Last Filter").has_value());
  // The box holds two entries: "(none)" and Mine.
  ASSERT_EQ(f.filterList()->count(), 2);

  const int mine = f.filterList()->findText("Mine");
  // Activating the entry applies the view and records its name as Last Filter.
  emit f.filterList()->activated(mine);
  EXPECT_EQ(f.statusPanelText(2), "Mine");
  EXPECT_EQ(ReadDisplay("Last Filter"), RegistryValue("Mine"));
  EXPECT_EQ(f.filterList()->currentText(), "Mine");

  // A view another user deleted meanwhile keeps the stored view and the box as they are.
  execute({"DELETE FROM Filters WHERE \"Filter Name\" = 'Mine'"});
  // ApplyFilter on a view deleted meanwhile leaves the stored name and the box on Mine without a
  // word. Only the activated path below raises the not-found warning.
  f.ApplyFilter("Mine");
  EXPECT_EQ(ReadDisplay("Last Filter"), RegistryValue("Mine"));
  EXPECT_EQ(f.filterList()->currentText(), "Mine");
  emit f.filterList()->activated(mine);
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "The filter \"Mine\" was not found."));

  // Entry 0, "(none)", clears the view and deletes Last Filter.
  emit f.filterList()->activated(0);  // "(none)"
  EXPECT_EQ(f.statusPanelText(2), "No View Applied");
  EXPECT_FALSE(ReadDisplay("Last Filter").has_value());
}

TEST_F(MainFormTest, RefreshTimerRereadsTheListsWhenAutoRefreshIsOn) {
  seedRelease();
  // Auto refresh is turned on with a delay of 1. The test expects the timer interval in
  // milliseconds, so 1 becomes 1000.
  OpenProductKey(QString::fromLatin1(regkey::System), true)->writeBool("Auto Refresh Display", true);
  OpenProductKey(QString::fromLatin1(regkey::System), true)->writeInteger("Refresh Display Delay", 1);
  TMainForm &f = start();
  ASSERT_EQ(f.refreshTimer()->interval(), 1000);
  ASSERT_EQ(f.programModel()->rowCount(), 2);
  // The form is activated, and the wait confirms it, before the insert. This way the refresh is
  // observed with the form in front, as a user would have it.
  f.activateWindow();
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(waitFor([&] { return f.isActiveWindow(); }));
  // Another station adds a program.
  execute({"INSERT INTO Program (Product, Release, Program) VALUES ('Tracker', '2.0', 'new.exe')"});
  // waitFor polls until a third program appears, which can only come from the timer rereading the
  // table.
  EXPECT_TRUE(waitFor([&] { return f.programModel()->rowCount() == 3; }));
  EXPECT_EQ(f.statusPanelText(3), "3 programs listed.");
}

TEST_F(MainFormTest, ClosedWindowComesBackAsItWasLeft) {
  seedRelease();
  {
    TMainForm &f = start();
    f.resize(900, 640);
    f.move(40, 30);
    QApplication::processEvents();
    SelectRow(f.programGrid(), 1);  // tool.exe
    f.SplitBtnClick();
    // Hiding a toolbar, hiding the releases panel, resizing one column and hiding another each
    // leave layout state that the restart must bring back.
    f.findChild<QToolBar *>("ToolbarSelFilter")->hide();
    f.ShowReleasesPanel(false);
    f.programGrid()->horizontalHeader()->resizeSection(1, 133);
    f.defectGrid()->horizontalHeader()->setSectionHidden(5, true);
    closeForm();
  }
  EXPECT_EQ(ReadDisplay("Last Product"), RegistryValue("Tracker"));
  EXPECT_EQ(ReadDisplay("Last Program"), RegistryValue("tool.exe"));
  EXPECT_EQ(ReadDisplay("Last Width"), RegistryValue(900));
  // Split mode is stored as the integer 1, not as a bool.
  EXPECT_EQ(ReadDisplay("Split Mode"), RegistryValue(1));
  std::optional<RegistryKey> columns = OpenProductKey(QString::fromLatin1(regkey::Columns), false);
  ASSERT_TRUE(columns);
  EXPECT_EQ(columns->readInteger("Program Col 1 Width"), 133);
  // A hidden column is stored with width 0, and the restart shows it hidden again.
  EXPECT_EQ(columns->readInteger("Defect Col 5 Width"), 0);
  // The user lock went with the window.
  EXPECT_EQ(db::Database::open(dataDir())->recordLockCount("userlock.db"), 0);

  TMainForm &again = start();
  EXPECT_EQ(again.size(), QSize(900, 640));
  EXPECT_EQ(again.pos(), QPoint(40, 30));
  EXPECT_TRUE(again.splitMode());
  EXPECT_TRUE(again.defectGrid()->isVisibleTo(&again));
  // The split comes back where it was, though the window had no size yet when it was set.
  const std::optional<RegistryValue> splitPos = ReadDisplay("Split Pos");
  ASSERT_TRUE(splitPos);
  // The stored position must exceed 100 pixels, so a split saved while the panel had no height
  // would fail here.
  EXPECT_GT(splitPos->integer(), 100);
  EXPECT_EQ(again.splitPos(), splitPos->integer());
  EXPECT_EQ(again.programGrid()->height(), splitPos->integer());
  EXPECT_TRUE(again.findChild<QToolBar *>("ToolbarSelFilter")->isHidden());
  // The other toolbar is checked too, so only the hidden one comes back hidden.
  EXPECT_FALSE(again.findChild<QToolBar *>("ToolbarSelProg")->isHidden());
  EXPECT_TRUE(again.releasePanel()->isHidden());
  EXPECT_EQ(again.programGrid()->horizontalHeader()->sectionSize(1), 133);
  EXPECT_TRUE(again.defectGrid()->horizontalHeader()->isSectionHidden(5));
  EXPECT_EQ(CurProduct(), "Tracker");
  EXPECT_EQ(CurRelease(), "2.0");
}

TEST_F(MainFormTest, MaximisedWindowKeepsItsNormalPlace) {
  seedRelease();
  // The normal geometry, 11,12 at 700x500, is stored before the start.
  WriteDisplay("Last X-Pos", RegistryValue(11));
  WriteDisplay("Last Y-Pos", RegistryValue(12));
  WriteDisplay("Last Width", RegistryValue(700));
  WriteDisplay("Last Height", RegistryValue(500));
  TMainForm &f = start();
  f.showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(f.isMaximized());
  closeForm();
  // The maximised state is stored as its own value. Width and position keep the normal geometry
  // written before, not the maximised size.
  EXPECT_EQ(ReadDisplay("Last Window State"), RegistryValue(2));
  EXPECT_EQ(ReadDisplay("Last Width"), RegistryValue(700));
  EXPECT_EQ(ReadDisplay("Last X-Pos"), RegistryValue(11));

  TMainForm &again = start();
  EXPECT_TRUE(again.isMaximized());
}

TEST_F(MainFormTest, MenuItemsOfPartsStillToComeAreDisabled) {
  seedRelease();
  TMainForm &f = start();
  ui.clearRecord();
  // Each action is looked up by name, and a missing one fails with that name streamed. The first
  // list must be disabled and the second enabled.
  for (const char *text : {"PrintBtn", "ImportRemoteItem"}) {
    QAction *action = item(QString::fromLatin1(text));
    ASSERT_NE(action, nullptr) << text;
    EXPECT_FALSE(action->isEnabled()) << text;
  }
  for (const char *text :
       {"ViewDefectsItem", "RefreshItem", "DeleteBtn", "ExitItem", "AboutItem", "PrintReport10", "PreferencesItem"}) {
    QAction *action = item(QString::fromLatin1(text));
    ASSERT_NE(action, nullptr) << text;
    EXPECT_TRUE(action->isEnabled()) << text;
  }
  EXPECT_FALSE(item("ViewProgramsItem")->isEnabled());  // already in the program view
  // Delete is taken by the window: it asks first, and No keeps the program.
  ui.queueAnswer(AskNo);
  // Delete pressed on the grid raises a confirmation. The queued No keeps both programs, and the
  // question is the only message recorded.
  pressKey(f.programGrid(), Qt::Key_Delete);
  EXPECT_EQ(f.programModel()->rowCount(), 2);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.startsWith("Are you sure you want to delete program \""));
}

// Ticking "Show all defects by release." leaves split mode and disables its button at
// once; clearing it again keeps the button disabled until the next start.
TEST_F(MainFormTest, ShowingDefectsByReleaseLeavesSplitModeUntilTheNextStart) {
  ScopedEnvironmentVariable secrets("FAULTBK_SECRET_STORE", QStringLiteral("file"));  // never the desktop's keyring
  seedRelease();
  TMainForm &f = start();
  f.resize(800, 600);
  f.SplitBtnClick();
  ASSERT_TRUE(f.splitMode());
  // Registers a handler that ticks or clears ShowByReleaseChk and calls OKBtnClick directly. It
  // then triggers the menu item that opens the preferences modal.
  const auto setShowByRelease = [this](bool on) {
    WhenModalShown([on](QWidget &modal) {
      modal.findChild<QCheckBox *>(QStringLiteral("ShowByReleaseChk"))->setChecked(on);
      qobject_cast<TPrefsForm *>(&modal)->OKBtnClick();
    });
    trigger(QStringLiteral("PreferencesItem"));
  };
  setShowByRelease(true);
  EXPECT_FALSE(f.splitMode());
  EXPECT_FALSE(item(QStringLiteral("SplitBtn"))->isEnabled());
  setShowByRelease(false);
  EXPECT_FALSE(item(QStringLiteral("SplitBtn"))->isEnabled());
  // The saved preference is off again, yet the split button stays disabled for the rest of this
  // run.
  EXPECT_FALSE(Prefs().showByRelease);
}

TEST_F(MainFormTest, TheFavouriteToolsEndTheToolsMenu) {
  seedRelease();
  // Two tools are stored. The menu has slots CustomMenu0 to CustomMenu4, and slots without a tool
  // are hidden.
  PutTools({{"Editor", "/usr/bin/editor", "", ""}, {"R&D notes", "/srv/notes.txt", "", ""}});
  start();
  EXPECT_TRUE(item(QStringLiteral("CustomMenu0"))->isVisible());
  // The ampersand is doubled in the action text, so Qt shows a literal "&" instead of using it as
  // a mnemonic marker.
  EXPECT_EQ(item(QStringLiteral("CustomMenu1"))->text(), "R&&D notes");
  for (const char *empty : {"CustomMenu2", "CustomMenu3", "CustomMenu4"})
    EXPECT_FALSE(item(QString::fromLatin1(empty))->isVisible()) << empty;
}

TEST_F(MainFormTest, MailToCustomersSendsTheCurrentDefectsReportAndTellsWhatDidNotGo) {
  // The SMTP settings point the mail at the local recorder's port, so sent messages can be counted
  // without a real server.
  SmtpRecorder recorder;
  WriteSetting(reg::MAPIServices, true);
  WriteSetting(reg::SMTPHost, QStringLiteral("127.0.0.1"));
  WriteSetting(reg::SMTPPort, recorder.port());
  WriteSetting(reg::SMTPSecurity, 0);
  WriteSetting(reg::MailFromAddress, QStringLiteral("tracker@example.org"));
  seedRelease();
  // One customer with an e-mail address is linked to defect 1 of app.exe. Defect 2 has no
  // customer.
  execute({"INSERT INTO Customer (Customer, EMailAddr) VALUES ('Acme', 'acme@example.org')",
           "INSERT INTO CustDef (Product, Release, Program, Defect, Customer) VALUES ('Tracker', '2.0', 'app.exe', 1, "
           "'Acme')"});
  TMainForm &f = start();
  // Opens the defect view of the current program, app.exe, where row 0 is defect 1 and row 1 is
  // defect 2.
  f.DetailBtnClick();
  ui.clearRecord();
  SelectRow(f.defectGrid(), 0);
  trigger(QStringLiteral("MailCustomersItem"));
  // Exactly one message must reach the recorder, and it goes to the customer of defect 1.
  ASSERT_EQ(recorder.received().size(), 1) << ui.texts().join('\n').toStdString();
  EXPECT_EQ(recorder.received()[0].recipients, QStringList{"acme@example.org"});
  EXPECT_TRUE(ui.messages().empty());

  SelectRow(f.defectGrid(), 1);  // defect 2: no customer
  trigger(QStringLiteral("MailCustomersItem"));
  // The count stays at 1, so nothing was sent for defect 2. The failure comes back as a single
  // message prefixed with the defect number.
  EXPECT_EQ(recorder.received().size(), 1);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Defect #2: The mail was not sent: No customer who reported defect #2 has an "
                                   "e-mail address, so nothing was sent.");
}

}  // namespace

// Notices an earlier run left are counted at start, and the status bar says so.
TEST_F(MainFormTest, TheStatusBarTellsHowManyNoticesWaitToBeMailed) {
  seedRelease();
  OutgoingMail notice;
  notice.subject = "left by an earlier run";
  notice.to = {"lead@example.org"};
  // Two notices are put in the outbox. A non-empty return from put() is taken as success.
  for (int i = 0; i < 2; ++i)
    ASSERT_FALSE(Outbox().put(notice).isEmpty());
  start();
  auto *panel = form->findChild<QLabel *>("OutboxPanel");
  ASSERT_NE(panel, nullptr);
  // The panel updates later than start(), so the loop pumps events up to 100 times at 20 ms each,
  // about two seconds, and stops once the panel is visible.
  for (int i = 0; i < 100 && !panel->isVisible(); ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->text(), "2 notices waiting to be mailed");
}
