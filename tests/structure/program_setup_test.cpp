// The program editor's rules without its window: the controls each right opens, the
// save steps with their warnings, the overwrite of a program that exists, the letter
// case of new names, the record lock, and the file information of "Find...".

#include "program_fixture.h"

#include "data/conversion_errors.h"
#include "data/data_model.h"
#include "data/dates.h"
#include "security/user_rights.h"
#include "structure/program_setup.h"
#include "tests/support/test_station.h"

#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace {

using ProgramSetupTest = ProgramFixture;

// Builds the rights predicate that ProgramControlsFor takes: it answers true only for positions in
// the set, so Granting({ProgramCreate}) grants that one right and refuses every other. The set is
// moved into the lambda, so the predicate keeps its own copy after the caller's set is gone.
std::function<bool(int)> Granting(std::set<int> rights) {
  return [rights = std::move(rights)](int position) { return rights.count(position) > 0; };
}

TEST(ProgramControlsTest, EachRightOpensItsControls) {
  using namespace Right;
  // Each case gives whether the record is new, whether it is held read-only, the rights granted,
  // and the controls expected. The five flags of each expected value are written in the order of
  // the comment on its member.
  const struct {
    const char *name;
    bool newProgram;
    bool readOnly;
    std::set<int> rights;
    ProgramControls expected;  // ok, program, status, fileInformation, description
  } cases[] = {
      {"new, create only", true, false, {ProgramCreate}, {true, true, false, false, false}},
      {"new, no create", true, false, {ProgramModify, ProgramMove}, {false, true, false, false, false}},
      {"existing, modify and fields",
       false,
       false,
       {ProgramModify, ProgramStatus, ProgramFileInformation, ProgramDescription},
       {true, false, true, true, true}},
      // Create does not save an existing program; the name stays even with Move.
      {"existing, create and move", false, false, {ProgramCreate, ProgramMove}, {false, false, false, false, false}},
      {"existing, status only", false, false, {ProgramStatus}, {false, false, true, false, false}},
      {"held by another user", false, true, {ProgramModify, ProgramMove, ProgramStatus, ProgramFileInformation,
                                             ProgramDescription},
       {false, false, false, false, false}},
  };
  for (const auto &c : cases) {
    // Labels any failure with the case name, so a failing row can be told apart inside the loop.
    SCOPED_TRACE(c.name);
    const ProgramControls got = ProgramControlsFor(c.newProgram, c.readOnly, Granting(c.rights));
    EXPECT_EQ(got.ok, c.expected.ok);
    EXPECT_EQ(got.program, c.expected.program);
    EXPECT_EQ(got.status, c.expected.status);
    EXPECT_EQ(got.fileInformation, c.expected.fileInformation);
    EXPECT_EQ(got.description, c.expected.description);
  }
}

// An overwrite whose transaction fails after the post (a commit refused) is undone
// whole; the next OK saves the program from what the user typed.
TEST_F(ProgramSetupTest, ASaveUndoneAfterItsPostCanBeSavedAgain) {
  insertProgram();
  ProgramEdit edit(programs, 0);
  ProgramEntry entry = edit.shown();
  entry.program = "later.exe";
  entry.description = "Saved at last";
  {
    // The post runs inside a transaction that is never committed, so leaving the block undoes it.
    // The two asserts below check that the table is back in Browse and that no later.exe was
    // stored.
    db::Database::Transaction undone(*programs.database());
    programs.setValue("Program", entry.program);
    programs.post();
  }
  ASSERT_EQ(programs.state(), db::EditState::Browse);
  ASSERT_EQ(count("Select Count(*) from Program where Program = 'later.exe'"), 0);
  // The table is no longer in Insert here, yet save still stores a new record from the entry the
  // user typed.
  ASSERT_TRUE(edit.save(entry));
  EXPECT_EQ(stored("later.exe", "Description"), "Saved at last");
}

TEST_F(ProgramSetupTest, NewProgramTakesTheFirstStatusTheForcedCaseAndItsNotificationRules) {
  {
    insertProgram();
    // Under option 2, a new program name is trimmed and set to lower case before it is saved.
    ProgramEdit edit(programs, 2);
    ASSERT_TRUE(edit.newProgram());
    // A new record starts on the first line of the release's program status list, Pending rather
    // than Approved.
    EXPECT_EQ(edit.shown().status, "Pending");
    EXPECT_EQ(edit.statusList(), QStringList({"Pending", "Approved"}));
    ProgramEntry entry = edit.shown();
    // The spaces and capitals are there so the saved key shows both rules: " NEW Tool.EXE " is
    // stored as "new tool.exe".
    entry.program = " NEW Tool.EXE ";
    entry.description = "Command line tool";
    ASSERT_TRUE(edit.save(entry));
    EXPECT_EQ(edit.savedKey(), (ProgramKey{"Tracker", "2.0", "new tool.exe"}));
  }
  EXPECT_EQ(stored("new tool.exe", "Status"), "Pending");
  EXPECT_EQ(stored("new tool.exe", "Description"), "Command line tool");
  // Saving the new program also writes two Notify rows for it.
  EXPECT_EQ(count("Select Count(*) from Notify where Program = 'new tool.exe'"), 2);

  // An existing name keeps its case under the same option.
  seekProgram("App.exe");
  {
    ProgramEdit edit(programs, 2);
    ASSERT_FALSE(edit.newProgram());
    // For an existing program, programName returns the text as typed, with no change of case.
    EXPECT_EQ(edit.programName("App.EXE"), "App.EXE");
    ProgramEntry entry = edit.shown();
    entry.description = "Renewed";
    ASSERT_TRUE(edit.save(entry));
  }
  EXPECT_EQ(stored("App.exe", "Description"), "Renewed");
  // The edit replaced nothing and added nothing: App.exe and new tool.exe are the only two
  // records.
  EXPECT_EQ(count("Select Count(*) from Program"), 2);
  EXPECT_TRUE(ui.messages().empty()) << ui.texts().join('\n').toStdString();
}

TEST_F(ProgramSetupTest, OnlyTheChangedFieldsAreWrittenAndBadTextsStopTheSave) {
  // With these formats the stored date 2001-03-04 shows as "3/4/2001", and 10:30:15 shows as
  // "10:30 AM", without its seconds.
  FixedUserFormats formats("M/d/yyyy", "h:mm AP");
  seekProgram("App.exe");
  ProgramEdit edit(programs, 0);
  EXPECT_EQ(edit.shown().exeDate, "3/4/2001");
  EXPECT_EQ(edit.shown().exeTime, "10:30 AM");
  EXPECT_EQ(edit.shown().exeSize, "4096");

  // Each row spoils one field. The save must throw a ConversionError whose text names the bad
  // input.
  const struct {
    const char *field;
    const char *text;
    const char *error;
  } bad[] = {
      {"time", "half past", "half past is not a valid time."},
      {"date", "3/33/2001", "3/33/2001 is not a valid date."},
  };
  for (const auto &b : bad) {
    SCOPED_TRACE(b.field);
    ProgramEntry entry = edit.shown();
    (QLatin1String(b.field) == QLatin1String("time") ? entry.exeTime : entry.exeDate) = b.text;
    try {
      edit.save(entry);
      ADD_FAILURE() << "saved";
    } catch (const ConversionError &error) {
      EXPECT_EQ(error.text(), b.error);
    }
  }
  // Neither refusal ends the edit: the record stays open to be corrected.
  EXPECT_EQ(programs.state(), db::EditState::Edit);

  // The time shown without seconds is not written back unless it was changed.
  ProgramEntry entry = edit.shown();
  // Only the size changes. The time still reads "10:30 AM", and since it was not changed, the
  // stored 10:30:15 keeps its seconds.
  entry.exeSize = "8192";
  ASSERT_TRUE(edit.save(entry));
  EXPECT_EQ(stored("App.exe", "EXE Time").toTime(), QTime(10, 30, 15));
  EXPECT_EQ(stored("App.exe", "EXE Size").toLongLong(), 8192);
  EXPECT_EQ(stored("App.exe", "EXE Date").toDate(), QDate(2001, 3, 4));
}

TEST_F(ProgramSetupTest, MissingKeyValuesAndAReleaseThatDoesNotExistAreRefused) {
  const struct {
    const char *release;
    const char *program;
    const char *warning;
  } cases[] = {
      {"2.0", "   ", "You must enter a Product, Release, and Program."},
      {"", "x.exe", "You must enter a Product, Release, and Program."},
      {"9.9", "x.exe",
       "Product \"Tracker\", Release \"9.9\" does not exist.  Programs can be moved only to existing Releases."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.warning);
    // The recorded messages are cleared for each case, so only that case's warning is compared.
    ui.clearRecord();
    insertProgram(c.release);
    ProgramEdit edit(programs, 0);
    ProgramEntry entry = edit.shown();
    entry.program = c.program;
    // Each refusal returns false and shows exactly one warning. A blank program name counts as
    // missing.
    EXPECT_FALSE(edit.save(entry));
    EXPECT_EQ(ui.texts(), QStringList({c.warning}));
    EXPECT_EQ(programs.state(), db::EditState::Insert);  // the window stays open on it
  }
  // None of the three refused entries reached the table: only App.exe is stored.
  EXPECT_EQ(count("Select Count(*) from Program"), 1);
  EXPECT_EQ(programs.state(), db::EditState::Browse);  // each editor cancelled its insert
}

TEST_F(ProgramSetupTest, ANewProgramOfAnExistingNameReplacesTheRecordOnlyWhenToldAndKeepsItsDefects) {
  insertProgram();
  ProgramEdit edit(programs, 0);
  ProgramEntry entry = edit.shown();
  // A new record given the name of a program that already exists makes save ask before replacing
  // it.
  entry.program = "App.exe";
  entry.description = "Replacement";
  const QString question =
      "Program \"App.exe\" already exists in Product \"Tracker\", Release \"2.0\".  Do you want to overwrite it?";

  // The scripted answer to the overwrite question. No keeps the stored record and leaves the new
  // record in Insert.
  ui.queueAnswer(AskNo);
  EXPECT_FALSE(edit.save(entry));
  EXPECT_TRUE(ui.shown(MessageKind::Warning, question));
  EXPECT_EQ(stored("App.exe", "Description"), "The application");
  EXPECT_EQ(programs.state(), db::EditState::Insert);

  // A post that fails takes the delete back with it: the old record stays whole.
  ProgramEntry tooLong = entry;
  // The width is read from the field itself, so the description is one character too long whatever
  // that width is.
  tooLong.description = QString(db::TextFieldWidth("Program", "Description") + 1, 'x');
  // An answer is queued before each save that reaches the question.
  ui.queueAnswer(AskYes);
  try {
    edit.save(tooLong);
    ADD_FAILURE() << "saved";
  } catch (const db::EngineError &error) {
    EXPECT_EQ(error.code(), db::ErrFieldTooLong);
  }
  EXPECT_EQ(stored("App.exe", "Description"), "The application");
  EXPECT_EQ(stored("App.exe", "EXE Size").toLongLong(), 4096);

  ui.queueAnswer(AskYes);
  ASSERT_TRUE(edit.save(entry));
  EXPECT_EQ(stored("App.exe", "Description"), "Replacement");
  // The replacement is the new record whole: it takes the new record's first status, not the old
  // Approved, and an empty size instead of 4096.
  EXPECT_EQ(stored("App.exe", "Status"), "Pending");
  EXPECT_TRUE(stored("App.exe", "EXE Size").isNull());
  EXPECT_EQ(count("Select Count(*) from Program"), 1);
  // Replacing the program leaves its two defect rows in place.
  EXPECT_EQ(count("Select Count(*) from Defect where Program = 'App.exe'"), 2);
}

TEST_F(ProgramSetupTest, AProgramHeldByAnotherStationOpensReadOnly) {
  // A second station on the same data directory. Its "edit" answers "ok" when it gets hold of the
  // record.
  TestStation other(data.path());
  ASSERT_EQ(other.run({"edit", "Program", "Tracker", "2.0", "App.exe"}), "ok");
  seekProgram("App.exe");
  {
    ProgramEdit edit(programs, 0);
    EXPECT_TRUE(edit.readOnly());
    // The only message shown is the engine's text for a locked record. The record is still shown,
    // but save is refused.
    EXPECT_EQ(ui.texts(), QStringList({db::EngineErrorText(db::ErrRecordLocked)}));
    EXPECT_EQ(edit.shown().description, "The application");
    EXPECT_FALSE(edit.save(edit.shown()));
  }
  // Cancelling on the other station lets go of the record.
  ASSERT_EQ(other.run({"cancel", "Program"}), "ok");

  // Once free, the editor holds the record for as long as it is open.
  ProgramEdit edit(programs, 0);
  EXPECT_FALSE(edit.readOnly());
  // While this editor is open, the other station's edit is refused with an error.
  EXPECT_TRUE(other.run({"edit", "Program", "Tracker", "2.0", "App.exe"}).startsWith("error 10241"));
  // Cancelling the editor lets go of the record, so the other station can then take it.
  edit.cancel();
  EXPECT_EQ(other.run({"edit", "Program", "Tracker", "2.0", "App.exe"}), "ok");
}

TEST_F(ProgramSetupTest, FindFillsTheFileInformationAndOnlyANewProgramTakesTheName) {
  FixedUserFormats formats("M/d/yyyy", "h:mm AP");
  QTemporaryDir folder;
  const QString path = folder.filePath("Report.EXE");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(1234, 'x'));
  file.flush();  // a write still pending would stamp the file again
  // The modification time is set to 2002-03-15 14:05 after the flush, so the checks below see this
  // exact stamp.
  ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2002, 3, 15), QTime(14, 5)), QFileDevice::FileModificationTime));
  file.close();
  // Date and time come back in the user formats: "3/15/2002" and "2:05 PM", with the size as the
  // byte count.
  const FileDetails details = GetFileDateTimeSize(path);
  EXPECT_EQ(details.date, "3/15/2002");
  EXPECT_EQ(details.time, "2:05 PM");
  EXPECT_EQ(details.size, "1234");

  {
    insertProgram();
    ProgramEdit edit(programs, 2);
    // On a new record under option 2, the name is taken from the file, without its folder and in
    // lower case, together with its date, time and size.
    const ProgramEntry taken = edit.takeFile(edit.shown(), details);
    EXPECT_EQ(taken.program, "report.exe");
    EXPECT_EQ(taken.exeDate, "3/15/2002");
    EXPECT_EQ(taken.exeTime, "2:05 PM");
    EXPECT_EQ(taken.exeSize, "1234");

    // A file name longer than a program name is not cut to fit.
    FileDetails longName = details;
    // The name is one character wider than the Program field. takeFile keeps the previous name and
    // shows one message naming the file.
    longName.fileName = folder.filePath(QString(db::TextFieldWidth("Program", "Program") + 1, 'a'));
    EXPECT_EQ(edit.takeFile(taken, longName).program, "report.exe");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("The file name \"aaa"));
  }

  seekProgram("App.exe");
  ProgramEdit edit(programs, 2);
  // An existing program keeps its name but takes the file's information. Its changed time is
  // written as 14:05 with no seconds.
  const ProgramEntry taken = edit.takeFile(edit.shown(), details);
  EXPECT_EQ(taken.program, "App.exe");
  EXPECT_EQ(taken.exeSize, "1234");
  ASSERT_TRUE(edit.save(taken));
  EXPECT_EQ(stored("App.exe", "EXE Time").toTime(), QTime(14, 5));
  EXPECT_EQ(stored("App.exe", "EXE Date").toDate(), QDate(2002, 3, 15));
}

}  // namespace
