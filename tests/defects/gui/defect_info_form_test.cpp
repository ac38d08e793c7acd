/*
 * Drives the defect window through its named child controls against the fixture database, then
 * checks what reached the stored tables and what the window shows. The fixture's open helper
 * builds each window with a list link: its step callback walks a given list of defect numbers, and
 * its save callback records every key the window reports as saved. Tests use these to check
 * Prev/Next navigation and the key reported after OK. The cases cover new defect numbers being
 * reserved and given back, locks held by another station, required fields per status, change
 * history, outbox notices, renumbering and moving, customers and printing. Tests that switch the
 * data directory or settings stores put them back before they end, because later tests expect them
 * unchanged.
 */
#include "app/ini_file.h"
#include "app/settings.h"
#include "defects/gui/defect_info_form.h"

#include "defects/defect_numbering.h"
#include "mail/mail_session.h"
#include "mail/outbox.h"
#include "defects/required_fields.h"
#include "defects/gui/defect_hist_form.h"
#include "defects/gui/reqd_fields_form.h"
#include "reports/gui/listing_run.h"
#include "structure/gui/copy_rel_form.h"
#include "tests/defects/defect_fixture.h"
#include "tests/support/gui/modal_driver.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/test_station.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

// Each test gets the fixture's database; the members below outlive any window opened through open,
// which the link's lambdas need because they capture this.
class DefectInfoFormTest : public DefectFixture {
protected:
  // A window on the defect, its list the numbers given in order.
  std::unique_ptr<TDefectInfoForm> open(const DefectKey &k, std::optional<DefectKey> reservation = {},
                                        QList<qint64> listed = {}) {
    // The step lambda runs long after this call returns, so it reads the member copy of the list,
    // not the parameter.
    listed_ = listed;
    // The row starts at the opened defect; indexOf gives -1 for a number not in the list, and max
    // turns that into 0, so opening defect 7 with the list {5, 6} starts at row 0.
    row_ = std::max<int>(0, listed.indexOf(k.defect));
    DefectListLink link;
    // Moves the row by the step and clamps it to the list's ends. At row 1 of {5, 6}, a step of +1
    // stays at row 1 and returns key 6 again, which is the last-row case the Next test checks.
    link.step = [this](int step) -> std::optional<DefectKey> {
      // With no list given there is nowhere to move, and the window gets no key.
      if (listed_.isEmpty())
        return std::nullopt;
      row_ = qBound(0, row_ + step, static_cast<int>(listed_.size()) - 1);
      return key(listed_[row_]);
    };
    // Keeps every key the window reports after a save, in order, so a test can see which number a
    // renumbered defect was saved under.
    link.showSaved = [this](const DefectKey &saved) { shownSaved << saved; };
    return std::make_unique<TDefectInfoForm>(database, k, reservation, chooser, link, inputs());
  }

  // Finds a child by object name; a missing control is a non-fatal failure that names it, and the
  // caller still gets the null pointer back.
  template <typename T> static T *control(QWidget &form, const char *name) {
    T *found = form.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // QPushButton::click emits clicked at once, so the window's handler has run when this returns.
  static void click(QWidget &form, const char *name) { control<QPushButton>(form, name)->click(); }

  // The chooser works on the same database as the window; open passes it to every window it
  // builds.
  TCopyRelForm chooser{database};
  QList<qint64> listed_;
  // Shared between open, which sets it, and the step lambda, which moves it.
  int row_ = 0;
  QList<DefectKey> shownSaved;
};

// A reserved number opens as a new Open defect; OK writes each typed value into its own table,
// Defect, Correct or Workarnd, and removes the reservation.
TEST_F(DefectInfoFormTest, ANewDefectTypedIntoTheWindowIsSavedWhole) {
  // The hold is kept in scope until the test ends.
  const auto [reserved, reservedHold] = ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe");
  const DefectKey k = key(reserved.defect);
  auto form = open(k, reserved);
  EXPECT_EQ(control<QLineEdit>(*form, "Defect")->text(), QString::number(k.defect));
  EXPECT_EQ(control<QComboBox>(*form, "Status")->currentText(), "Open");
  // A new defect cannot be moved yet, but files can be attached to it.
  EXPECT_FALSE(control<QPushButton>(*form, "MoveBtn")->isEnabled());
  EXPECT_TRUE(control<QPushButton>(*form, "AttachBtn")->isEnabled());
  control<QLineEdit>(*form, "Summary")->setText("Crash on save");
  control<QComboBox>(*form, "Severity")->setCurrentText("Low");
  control<QLineEdit>(*form, "TEXEDate")->setText("6/7/2024");
  // Typing the EXE date into the T box also fills the P box with the same text.
  EXPECT_EQ(control<QLineEdit>(*form, "PEXEDate")->text(), "6/7/2024");
  control<QPlainTextEdit>(*form, "WNotes")->setPlainText("Save twice");
  click(*form, "OKBtn");
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(shownSaved, QList<DefectKey>({k}));
  EXPECT_EQ(stored("Defect", k, "Summary"), "Crash on save");
  EXPECT_EQ(stored("Defect", k, "Severity"), "Low");
  EXPECT_EQ(stored("Correct", k, "EXE Date"), "6/7/2024");
  EXPECT_EQ(stored("Workarnd", k, "Notes"), "Save twice");
  // The reservation record is gone once the defect is saved under its number.
  EXPECT_FALSE(DefectExists(database, reserved));
}

// The origin notes take the summary when the user leaves the summary for another box,
// not when the window loses the focus to another program.
TEST_F(DefectInfoFormTest, TheSummaryFillsTheNotesOnlyWhenTheUserLeavesItsBox) {
  const auto [reserved, reservedHold] = ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe");
  auto form = open(key(reserved.defect), reserved);
  auto *summary = control<QLineEdit>(*form, "Summary");
  summary->setText("Crash on save");
  const auto leave = [summary](Qt::FocusReason reason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(summary, &out);
  };
  // The reason for the window losing focus to another program; the notes stay empty.
  leave(Qt::ActiveWindowFocusReason);
  EXPECT_EQ(control<QPlainTextEdit>(*form, "ONotes")->toPlainText(), "");
  // A Tab out of the box counts as leaving it, so the summary is copied into the origin notes.
  leave(Qt::TabFocusReason);
  EXPECT_EQ(control<QPlainTextEdit>(*form, "ONotes")->toPlainText(), "Crash on save");
  // Cancel gives the reserved number back.
  click(*form, "CancelBtn");
}

TEST_F(DefectInfoFormTest, CancelGivesANewDefectsNumberBack) {
  const auto [reserved, reservedHold] = ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe");
  {
    // The inner scope destroys the window before the checks, so nothing it holds remains when they
    // run.
    auto form = open(key(reserved.defect), reserved);
    control<QLineEdit>(*form, "Summary")->setText("Never mind");
    click(*form, "CancelBtn");
  }
  EXPECT_EQ(count("Select Count(*) from Defect"), 0);
  // Reserving again yields the same key, which shows the cancelled number was released.
  EXPECT_EQ(ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe").key, reserved);
}

TEST_F(DefectInfoFormTest, ADefectAnotherStationEditsOpensWithOnlyCancel) {
  addDefect(5);
  TestStation other(data.path());
  // The other station opens defect 5 for editing and keeps it open while this window opens.
  ASSERT_EQ(other.run({"edit", "Defect", "Tracker", "2.0", "App.exe", "5"}), "ok");
  auto form = open(key(5));
  // The lock is reported with the engine's record-locked text, exactly once.
  EXPECT_EQ(ui.texts(), QStringList({db::EngineErrorText(db::ErrRecordLocked)}));
  auto *pages = control<QTabWidget>(*form, "Pages");
  for (int page = 0; page < pages->count(); ++page)
    EXPECT_FALSE(pages->widget(page)->isEnabled()) << page;
  for (const char *name : {"OKBtn", "MoveBtn", "PrevBtn", "NextBtn", "AttachBtn", "AddGroupBtn", "RemoveGroupBtn"})
    EXPECT_FALSE(control<QPushButton>(*form, name)->isEnabled()) << name;
  EXPECT_FALSE(control<QComboBox>(*form, "ProgName")->isEnabled());
  EXPECT_TRUE(control<QLineEdit>(*form, "Defect")->isReadOnly());
  EXPECT_TRUE(control<QPushButton>(*form, "CancelBtn")->isEnabled());
  EXPECT_EQ(control<QLineEdit>(*form, "Summary")->text(), "Crash");
}

TEST_F(DefectInfoFormTest, NextSavesFirstAndARequiredFieldStopsIt) {
  addDefect(5);
  addDefect(6);
  // Status Fixed on this release requires Programmer; the ReqdFlds row holds the list as memo
  // text.
  insert("ReqdFlds", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Status", "Fixed"},
                      {"ReqdFields", MemoText({"Programmer"})}});
  auto form = open(key(5), {}, {5, 6});
  control<QComboBox>(*form, "Status")->setCurrentText("Fixed");
  // Next saves before it moves; the missing Programmer stops the save, so the window stays on 5
  // and the stored status is still Open.
  click(*form, "NextBtn");
  EXPECT_EQ(ui.texts().back(), "You must enter a value for \"Programmer\".");
  EXPECT_EQ(form->edit().openingKey(), key(5));
  EXPECT_EQ(stored("Defect", key(5), "Status"), "Open");

  control<QComboBox>(*form, "Programmer")->setCurrentText("bob");
  // With Programmer set, the save goes through and the step lands on 6.
  click(*form, "NextBtn");
  EXPECT_EQ(stored("Defect", key(5), "Status"), "Fixed");
  EXPECT_EQ(form->edit().openingKey(), key(6));
  EXPECT_EQ(control<QLineEdit>(*form, "Defect")->text(), "6");
  click(*form, "NextBtn");  // the last row: stays, with a beep
  EXPECT_EQ(form->edit().openingKey(), key(6));
  EXPECT_FALSE(ui.beeps().empty());
}

TEST_F(DefectInfoFormTest, HistoryShowsEachSaveNewestFirstWithItsChanges) {
  addDefect(5);
  for (const char *status : {"Fixed", "Open"}) {
    // Each edit saves one status change, first to Fixed and then back to Open.
    DefectEdit edit(database, key(5), inputs());
    edit.setControlText("Status", status);
    ASSERT_TRUE(edit.save(entered(key(5))).saved);
  }
  TDefectHistForm history(database, key(5));
  QTableWidget *grid = history.grid();
  // Each save adds a row with the user plus a row per changed field, newest first: two saves give
  // four rows.
  ASSERT_EQ(grid->rowCount(), 4);
  const QStringList expected[] = {{"", "", "", "", "", "ann"},
                                  {"", "Defect: Status", "Modified", "Fixed", "Open", ""},
                                  {"", "", "", "", "", "ann"},
                                  {"", "Defect: Status", "Modified", "Open", "Fixed", ""}};
  // Column 0 holds the save's time, which changes from run to run, so only columns 1 to 5 are
  // compared.
  for (int row = 0; row < 4; ++row)
    for (int column = 1; column < 6; ++column)
      EXPECT_EQ(grid->item(row, column)->text(), expected[row][column]) << row << "," << column;
  EXPECT_FALSE(grid->item(0, 0)->text().isEmpty());  // the save's time
  auto *viewField = control<QPushButton>(history, "ViewFieldBtn");
  EXPECT_FALSE(viewField->isEnabled());
  // Selecting a change cell enables View Field; the text shown is that row's column 3 value,
  // "Fixed".
  grid->setCurrentCell(1, 3);
  ASSERT_TRUE(viewField->isEnabled());
  // Registered before the click that opens the modal window; the handler closes it, so the click
  // can return.
  WhenModalShown([](QWidget &window) {
    EXPECT_EQ(window.windowTitle(), "View History Text");
    EXPECT_EQ(window.findChild<QPlainTextEdit *>("HistText")->toPlainText(), "Fixed");
    window.close();
  });
  viewField->click();

  // A defect with no saves still shows one row.
  TDefectHistForm empty(database, key(6));
  EXPECT_EQ(empty.grid()->rowCount(), 1);
}

TEST_F(DefectInfoFormTest, AHistoryWindowSaysWhenChangesAreNotRecorded) {
  addDefect(5);
  QTemporaryDir settings;
  PrivateSettingsStores stores(settings.path());
  const QString savedDirectory = DataDirectory();
  SetDataDirectory(data.path());
  // Each pass writes the option and rereads the preferences before it opens a new history window.
  for (const bool recording : {true, false}) {  // ends as the other tests find it: off
    SCOPED_TRACE(recording ? "recording" : "not recording");
    // The option lives in the shared options file under the data directory.
    IniFile options(SharedOptionsFilePath(data.path()));
    options.writeBool("Options", "LogDefectChanges", recording);
    options.save();
    LoadPreferences();
    TDefectHistForm history(database, key(5));
    const auto *note = history.findChild<QLabel *>("RecordingOffLbl");
    // The note is there only while changes are not recorded.
    ASSERT_EQ(note != nullptr, !recording);
    if (note)
      EXPECT_TRUE(note->text().contains("\"Record changes to defects.\" on the System page")) << note->text().toStdString();
  }
  // Puts back the data directory the other tests expect.
  SetDataDirectory(savedDirectory);
}

// The save commits and leaves its notice to the outbox; neither the notice nor the mail
// server (here nothing listens) is waited for, and the editor's box cleared saves
// without a notice.
TEST_F(DefectInfoFormTest, ASaveLeavesItsNoticeToTheOutbox) {
  addDefect(5);
  QTemporaryDir settings;
  PrivateSettingsStores stores(settings.path());
  QTemporaryDir runtime;  // the notices the saves leave, for this test alone
  // Points the runtime directory at the temporary folder while the variable object lives.
  ScopedEnvironmentVariable runtimeDirectory("XDG_RUNTIME_DIR", runtime.path());
  const QString savedDirectory = DataDirectory();
  SetDataDirectory(data.path());
  LoadPreferences();
  // A loopback host on port 1, where nothing listens, so sending would fail if the save waited for
  // it.
  WriteSetting(reg::SMTPHost, QStringLiteral("127.0.0.1"));
  WriteSetting(reg::SMTPPort, 1);
  WriteSetting(reg::MailFromAddress, QStringLiteral("tracker@example.org"));
  // Mail is switched on for the two saves and off again before the outbox is read.
  SetMAPIEnabled(true);
  // An active Notify rule for status Fixed on this release with no program named.
  insert("Notify", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", ""}, {"Status", "Fixed"},
                    {"Active", true}, {"Recipients", "lead@example.org"}});
  {
    auto form = open(key(5));
    // The notify box starts ticked.
    EXPECT_TRUE(control<QCheckBox>(*form, "NotifyChk")->isChecked());
    control<QComboBox>(*form, "Status")->setCurrentText("Fixed");
    click(*form, "OKBtn");
    EXPECT_EQ(form->result(), QDialog::Accepted);
  }
  {
    auto form = open(key(5));
    // Unticking it saves this change without leaving a notice.
    control<QCheckBox>(*form, "NotifyChk")->setChecked(false);
    control<QLineEdit>(*form, "Summary")->setText("Saved without a notice");
    click(*form, "OKBtn");
  }
  SetMAPIEnabled(false);
  SetDataDirectory(savedDirectory);
  // The sender composes what the saves left, from the stored records.
  EXPECT_EQ(Outbox().notices().size(), 0);
  EXPECT_EQ(Outbox().composeJobs(), 1);
  const QList<OutboxNotice> waiting = Outbox().notices();
  ASSERT_EQ(waiting.size(), 1);
  // The notice is composed from the stored records, so it names the status change.
  EXPECT_EQ(waiting[0].mail.subject, "Faultbook Notification: Defect status changed.");
  EXPECT_EQ(waiting[0].mail.to, QStringList{"lead@example.org"});
  EXPECT_EQ(stored("Defect", key(5), "Summary"), "Saved without a notice");
}

TEST_F(DefectInfoFormTest, RequiredFieldsAreTickedPerStatusAndStoredOnClose) {
  {
    TReqdFieldsForm form(database, "Tracker", "2.0");
    auto *statuses = control<QListWidget>(form, "StatusList");
    auto *fields = control<QListWidget>(form, "FieldList");
    // Two statuses for this release and one list row per required-field name.
    ASSERT_EQ(statuses->count(), 2);
    ASSERT_EQ(fields->count(), 35);
    // Ticks Tester for the first status, the one that starts selected.
    fields->findItems("Tester", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    // Switching the status keeps the first status's ticks; Select All then ticks every field for
    // the second.
    statuses->setCurrentRow(1);
    click(form, "SelectAllBtn");
    // Closing the window stores the selected status's ticks.
    click(form, "CloseBtn");
  }
  EXPECT_EQ(ReadRequiredFields(database, "Tracker", "2.0", "Open"), QStringList({"Tester"}));
  EXPECT_EQ(ReadRequiredFields(database, "Tracker", "2.0", "Fixed").size(), 35);
}

TEST_F(DefectInfoFormTest, ANewNumberMovesTheDefectWithItsHistoryAfterTheSave) {
  addDefect(5);
  // A customer link on defect 5 that must follow the defect to its new number.
  insert("CustDef", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 5},
                     {"Customer", "Acme"}});
  auto form = open(key(5));
  control<QComboBox>(*form, "Status")->setCurrentText("Fixed");
  // A new number typed into the header; the save happens first, then the move.
  control<QLineEdit>(*form, "Defect")->setText("9");
  click(*form, "OKBtn");
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // The window reports the saved defect under its new key.
  EXPECT_EQ(shownSaved, QList<DefectKey>({key(9)}));
  EXPECT_FALSE(DefectExists(database, key(5)));
  EXPECT_EQ(stored("Defect", key(9), "Status"), "Fixed");
  EXPECT_EQ(stored("Correct", key(9), "Defect"), "9");
  EXPECT_EQ(count("Select Count(*) from CustDef where Defect = 9"), 1);
  // The change history moves with the defect: its rows are found under 9 and none remain under 5.
  EXPECT_EQ(count("Select Count(*) from DefChgs where Defect = 9"), 1);
  EXPECT_EQ(count("Select Count(*) from DefChgs where Defect = 5"), 0);
}

TEST_F(DefectInfoFormTest, AMoveThatCannotBeDoneLeavesTheDefectSavedWhereItWas) {
  addDefect(5);
  auto form = open(key(5));
  control<QComboBox>(*form, "Status")->setCurrentText("Fixed");
  control<QLineEdit>(*form, "Defect")->setText("6");
  // The chooser's release without the program: the move is refused after the save.
  insert("Release", {{"Product", "Tracker"}, {"Release", "3.0"}});
  control<QLineEdit>(*form, "ReleaseName")->setText("3.0");
  // The save goes through; the move is refused with the message, the window stays open and the
  // release box goes back to 2.0.
  click(*form, "OKBtn");
  EXPECT_EQ(ui.texts().back(), "Product \"Tracker\", Release \"3.0\", Program \"App.exe\" does not exist.  Defects "
                               "cannot be moved until a Program entry exists.");
  EXPECT_NE(form->result(), QDialog::Accepted);
  EXPECT_EQ(stored("Defect", key(5), "Status"), "Fixed");
  EXPECT_EQ(form->edit().openingKey(), key(5));
  EXPECT_EQ(control<QLineEdit>(*form, "ReleaseName")->text(), "2.0");
  // Cancel after the refused move does not undo the save.
  click(*form, "CancelBtn");
  EXPECT_EQ(stored("Defect", key(5), "Status"), "Fixed");
}

TEST_F(DefectInfoFormTest, ANumberTakenByAnotherDefectGoesBackToTheOpenedOne) {
  addDefect(5);
  addDefect(6);
  auto form = open(key(5));
  control<QLineEdit>(*form, "Defect")->setText("6");
  click(*form, "OKBtn");
  // Number 6 belongs to another defect, so the box goes back to 5 and the window stays open.
  EXPECT_EQ(control<QLineEdit>(*form, "Defect")->text(), "5");
  EXPECT_NE(form->result(), QDialog::Accepted);
}

TEST_F(DefectInfoFormTest, NextOntoADefectDeletedMeanwhileStaysOnTheCurrentOne) {
  addDefect(5);
  addDefect(6);
  auto form = open(key(5), {}, {5, 6});
  // Defect 6 is deleted after the window opened, so the step returns a key whose record is gone.
  database->execute("DELETE FROM Defect WHERE Defect = 6");
  click(*form, "NextBtn");
  EXPECT_EQ(ui.texts().back(), "Defect #6 no longer exists: another user may have deleted it.");
  EXPECT_EQ(form->edit().openingKey(), key(5));
  // Staying on 5 leaves its save allowed.
  EXPECT_TRUE(form->edit().saveAllowed());
}

TEST_F(DefectInfoFormTest, ACustomerOfTheProductIsAddedAndShownAndGoesWithANewDefectLeftUnsaved) {
  addDefect(5);
  for (const char *customer : {"Acme", "Beta"}) {
    insert("Customer", {{"Customer", customer}});
    insert("CustProd", {{"Customer", customer}, {"Product", "Tracker"}});
  }
  // A customer another station is still creating.
  insert("CustProd", {{"Customer", "{2F1C0C4E-7B0A-4C55-9A51-3A3C6F1D2B7E}"}, {"Product", "Tracker"}});
  auto form = open(key(5));
  QStringList offered;
  WhenModalShown([&offered](QWidget &select) {
    EXPECT_EQ(select.windowTitle(), "Add Customer to Defect");
    auto *list = select.findChild<QListWidget *>("CustomerList");
    for (int row = 0; row < list->count(); ++row)
      offered << list->item(row)->text();
    // Row 1 of the offered list is Beta.
    list->setCurrentRow(1);
    select.findChild<QPushButton *>("AddBtn")->click();
  });
  click(*form, "AddCustomerBtn");
  EXPECT_EQ(offered, QStringList({"Acme", "Beta"}));
  auto *custList = control<QListWidget>(*form, "CustList");
  ASSERT_EQ(custList->count(), 1);
  EXPECT_EQ(custList->item(0)->text(), "Beta");

  QString shown;
  WhenModalShown([&shown](QWidget &editor) {
    EXPECT_EQ(editor.windowTitle(), "Customer Information");
    shown = editor.findChild<QLineEdit *>("Customer")->text();
    // The customer window shows the name read-only; Cancel closes it without a change.
    EXPECT_TRUE(editor.findChild<QLineEdit *>("Customer")->isReadOnly());
    editor.findChild<QPushButton *>("CancelBtn")->click();
  });
  click(*form, "CustomerInfoBtn");
  EXPECT_EQ(shown, "Beta");
  click(*form, "OKBtn");
  // The save records the addition in the defect's history as one field change.
  EXPECT_EQ(history(key(5)), QStringList({"Customers|Added||Beta"}));
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();

  const auto [reserved, reservedHold] = ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe");
  {
    auto fresh = open(key(reserved.defect), reserved);
    // Adds whichever customer the list starts on.
    WhenModalShown([](QWidget &select) { select.findChild<QPushButton *>("AddBtn")->click(); });
    click(*fresh, "AddCustomerBtn");
    EXPECT_EQ(control<QListWidget>(*fresh, "CustList")->count(), 1);
    click(*fresh, "CancelBtn");
  }
  // The number's next defect does not inherit the customer.
  EXPECT_EQ(count("Select Count(*) from CustDef"), 1);
}

TEST_F(DefectInfoFormTest, PrintPagePrintsThePageShownAndHistoryItsChanges) {
  addDefect(5);
  DefectEdit edit(database, key(5), inputs());
  edit.setControlText("Status", "Fixed");
  // One saved change, so the history window has something to print.
  ASSERT_TRUE(edit.save(entered(key(5))).saved);
  const QString path = QDir(data.path()).filePath("printed.txt");
  // Prints with the Print button of `window` into the text file and returns the file.
  auto printToText = [&](QWidget &window) {
    QFile::remove(path);
    // Answers the file dialog with the path, so the listing goes to that file.
    ui.queueDialogResult(path);
    WhenModalShown([](QWidget &dialog) {
      // The button name is built from the text target's enum value.
      dialog.findChild<QRadioButton *>(QStringLiteral("Target%1").arg(int(ListingTarget::Text)))->click();
      dialog.findChild<QPushButton *>("PrintBtn")->click();
    });
    click(window, "PrintBtn");
    QFile file(path);
    // On failure the window's messages are shown, to explain why no file was written.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << ui.texts().join('\n').toStdString();
    return QString::fromUtf8(file.readAll());
  };

  addDefect(6);
  // Different origin notes on 5 and 6 tell which defect's page was printed.
  database->execute("UPDATE Origin SET Notes = 'Seen on six' WHERE Defect = 6");
  database->execute("UPDATE Origin SET Notes = 'Seen on five' WHERE Defect = 5");
  const auto form = open(key(5));
  // Page index 1 is the Origin page; only the page shown is printed.
  control<QTabWidget>(*form, "Pages")->setCurrentIndex(1);  // Origin
  // A number typed in the header, not saved, names no defect to print.
  control<QLineEdit>(*form, "Defect")->setText("6");
  // The print follows the opened defect, 5, not the 6 typed in the header.
  const QString page = printToText(*form);
  EXPECT_TRUE(page.contains("Seen on five")) << page.toStdString();
  EXPECT_FALSE(page.contains("Seen on six")) << page.toStdString();
  EXPECT_TRUE(page.contains("DEFECT ORIGIN")) << page.toStdString();
  EXPECT_FALSE(page.contains("DEFECT INFORMATION")) << page.toStdString();
  EXPECT_FALSE(page.contains("DEFECT CORRECTION")) << page.toStdString();

  // The history window prints the saved changes with their field labels and values.
  TDefectHistForm history(database, key(5));
  const QString changes = printToText(history);
  EXPECT_TRUE(changes.contains("DEFECT CHANGE HISTORY")) << changes.toStdString();
  EXPECT_TRUE(changes.contains("Field: ")) << changes.toStdString();
  EXPECT_TRUE(changes.contains("Fixed")) << changes.toStdString();
}
