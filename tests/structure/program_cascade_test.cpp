// Programs, releases and marked defects deleted or moved whole: every table below them,
// the rows that stay, the stored files, the questions, and another station's lock that
// stops a command before it writes anything.

#include "structure/program_cascade.h"
#include "tests/structure/defect_rows_fixture.h"
#include "tests/support/test_station.h"

#include <functional>
#include <map>

namespace {

// Lists every table the commands touch. Release comes first, and Program through CallHdr sit at
// positions 1 to 11, which programRows takes with mid(1, 11).
const QStringList AllTables{"Release", "Program", "Notify",  "Defect",  "Origin",   "Workarnd",
                            "Correct", "Attach",  "Groups",  "CustDef", "DefChgs",  "CallHdr",
                            "Reports", "Filters", "GroupHdr", "ReqdFlds", "SevOrder"};

// App and Tool share release 2.0. OtherRelease, App's name in 3.0, is the target of the moves onto
// an existing program.
const ProgramKey App{"Tracker", "2.0", "App.exe"};
const ProgramKey Tool{"Tracker", "2.0", "Tool.exe"};
const ProgramKey OtherRelease{"Tracker", "3.0", "App.exe"};  // the same name in a second release
// The last text expected when a program delete stops on a held defect record.
const QString DefectLocked = "Faultbook was unable to delete all defects for this program.  Some defects may be "
                             "locked by other users at this time.  This program will not be deleted.  Some defects "
                             "for this program may remain.";
// The last text expected when a release delete stops on a held record.
const QString ProgramLocked = "Faultbook was unable to delete all programs for this release.  Some programs or "
                              "defects may be locked by other users at this time.  This release will not be "
                              "deleted.  Some programs for this release may remain.";
// The last text expected after a successful program move.
const QString Moved = "Defects associated with this program have been moved.";

class ProgramCascadeTest : public DefectRowsFixture {
protected:
  // A test may call SetUp again after emptying every table, so each call must rebuild the full
  // starting rows and files.
  void SetUp() override {
    DefectRowsFixture::SetUp();
    // mkpath also succeeds when the folder already exists, which matters when SetUp runs a second
    // time.
    attachDir = Prefs().attachmentLocation;
    ASSERT_TRUE(QDir().mkpath(attachDir));
    // Release 2.0 with two programs of two defects each, release 3.0 with one program
    // of one defect; App.exe 1 and Tool.exe 1 share one stored file.
    for (const char *release : {"2.0", "3.0"}) {
      const QString r = QString::fromLatin1(release);
      // Each release gets its record, a release-wide rule with an empty Program, and one row each
      // of reports, filters, group headers, required fields and severity order.
      for (const QString &sql :
           {"INSERT INTO Release (Product, Release, Description) VALUES ('Tracker', '" + r + "', 'Rel " + r + "')",
            "INSERT INTO Notify (Product, Release, Program, Status) VALUES ('Tracker', '" + r + "', '', 'Open')",
            "INSERT INTO Reports (Product, Release, \"Report Name\") VALUES ('Tracker', '" + r + "', 'All')",
            "INSERT INTO Filters (Product, Release, \"Filter Name\") VALUES ('Tracker', '" + r + "', 'Mine')",
            "INSERT INTO GroupHdr (Product, Release, GroupName) VALUES ('Tracker', '" + r + "', 'Beta')",
            "INSERT INTO ReqdFlds (Product, Release, Status) VALUES ('Tracker', '" + r + "', 'Open')",
            "INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('Tracker', '" + r + "', 'High', 1)"})
        database->execute(sql);
    }
    shared = storedFile("shared.log");
    seedProgram(App, "Editor", {{1, shared}, {2, storedFile("app-2.log")}});
    seedProgram(Tool, "Viewer", {{1, shared}, {2, storedFile("tool-2.log")}});
    seedProgram(OtherRelease, "Old editor", {{1, storedFile("old-1.log")}});
  }

  QString storedFile(const QString &name) { return fileIn(attachDir, name); }

  // Builds a where clause for one program's rows, with the values quoted inline. None of the keys
  // used here contains a quote.
  static QString where(const ProgramKey &p) {
    return QStringLiteral(" where Product = '%1' and Release = '%2' and Program = '%3'")
        .arg(p.product, p.release, p.program);
  }

  // The program record, a rule, and per defect its four records and a row of every
  // table below it, the Attach row naming the stored file given.
  void seedProgram(const ProgramKey &p, const QString &description, const QList<std::pair<int, QString>> &defects) {
    const QString key = QStringLiteral("'%1', '%2', '%3'").arg(p.product, p.release, p.program);
    database->execute("INSERT INTO Program (Product, Release, Program, Description) VALUES (" + key + ", '" +
                      description + "')");
    database->execute("INSERT INTO Notify (Product, Release, Program, Status) VALUES (" + key + ", 'Open')");
    const QString fields = "Product, Release, Program, Defect";
    // Each defect gets one row in each of the nine per-defect tables, which is why programOf(n)
    // expects n rows per table.
    for (const auto &[number, storage] : defects) {
      const QString v = key + ", " + QString::number(number);
      for (const QString &sql : {
               "INSERT INTO Defect (" + fields + ", Summary) VALUES (" + v + ", 'Defect of " + description + "')",
               "INSERT INTO Origin (" + fields + ", Technician) VALUES (" + v + ", 'Kim')",
               "INSERT INTO Workarnd (" + fields + ", Technician) VALUES (" + v + ", 'Lee')",
               "INSERT INTO Correct (" + fields + ", Programmer) VALUES (" + v + ", 'Ada')",
               "INSERT INTO Attach (" + fields + ", FileName, StorageFile) VALUES (" + v + ", '/home/pat/a.log', '" +
                   storage + "')",
               "INSERT INTO Groups (" + fields + ", GroupName) VALUES (" + v + ", 'Beta')",
               "INSERT INTO CustDef (" + fields + ", Customer) VALUES (" + v + ", 'Acme')",
               "INSERT INTO DefChgs (" + fields + ", TransactionID, FieldChanged) VALUES (" + v + ", 'T1', 'Status')",
               "INSERT INTO CallHdr (" + fields + ", Caller) VALUES (" + v + ", 'Pat')"})
        database->execute(sql);
    }
  }

  // Rows of each table below a program: its own record and rules, and its defects' rows.
  std::map<QString, int> programRows(const ProgramKey &p) {
    std::map<QString, int> rows;
    // Uses the eleven tables from Program to CallHdr, skipping Release, which has no Program
    // column.
    for (const QString &table : AllTables.mid(1, 11))
      rows[table] = count("Select Count(*) from " + table + where(p));
    return rows;
  }

  // Expected counts for a program with the given number of defects. With record false, its Program
  // and Notify rows are gone, as after a move away.
  static std::map<QString, int> programOf(int defects, bool record = true) {
    std::map<QString, int> rows{{"Program", record ? 1 : 0}, {"Notify", record ? 1 : 0}};
    for (const char *table : {"Defect", "Origin", "Workarnd", "Correct", "Attach", "Groups", "CustDef", "DefChgs",
                              "CallHdr"})
      rows[table] = defects;
    return rows;
  }

  // Every row of every table, as text, and which stored files exist.
  QStringList everything() {
    QStringList all;
    for (const QString &table : AllTables) {
      db::Query query(database, "Select * from " + table);
      query.open();
      for (; !query.eof(); query.next()) {
        QStringList values;
        for (const QString &field : query.fieldNames())
          values << query.value(field).toString();
        all << table + ": " + values.join('|');
      }
    }
    // Rows are sorted so only content is compared, not order. The file names are appended after
    // the sort, so a deleted or created file also shows as a difference.
    all.sort();
    all << QDir(attachDir).entryList(QDir::Files);
    return all;
  }

  QString attachDir;
  QString shared;
};

TEST_F(ProgramCascadeTest, DeleteProgramTakesItsDefectsRulesAndFilesAndLeavesTheRest) {
  const QString tool2 = attachDir + "/tool-2.log";
  EXPECT_TRUE(DeleteProgram(database, Tool));
  // CallHdr keeps Tool's two rows; every other table below Tool is cleared.
  EXPECT_EQ(programRows(Tool), (std::map<QString, int>{{"Program", 0}, {"Notify", 0}, {"Defect", 0}, {"Origin", 0},
                                                        {"Workarnd", 0}, {"Correct", 0}, {"Attach", 0}, {"Groups", 0},
                                                        {"CustDef", 0}, {"DefChgs", 0}, {"CallHdr", 2}}));
  EXPECT_EQ(programRows(App), programOf(2));
  EXPECT_EQ(programRows(OtherRelease), programOf(1));
  EXPECT_EQ(count("Select Count(*) from Notify where Program = ''"), 2);  // the releases' own rules
  // tool-2.log was named only by Tool's defect 2, so it is removed.
  EXPECT_FALSE(QFile::exists(tool2));
  EXPECT_TRUE(QFile::exists(shared));  // App.exe 1 still names it
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ProgramCascadeTest, DeleteReleaseTakesItsProgramsDefectsReportsAndRulesAndKeepsItsSetup) {
  EXPECT_TRUE(DeleteRelease(database, "Tracker", "2.0"));
  const QString release = " where Product = 'Tracker' and Release = '2.0'";
  for (const char *gone : {"Release", "Program", "Notify", "Defect", "Origin", "Workarnd", "Correct", "Attach",
                           "Groups", "CustDef", "DefChgs", "Reports"})
    EXPECT_EQ(count(QString("Select Count(*) from ") + gone + release), 0) << gone;
  // Filters, group headers, required fields and severity order keep their one row for 2.0.
  for (const char *kept : {"Filters", "GroupHdr", "ReqdFlds", "SevOrder"})
    EXPECT_EQ(count(QString("Select Count(*) from ") + kept + release), 1) << kept;
  // CallHdr keeps four rows: two from App's defects and two from Tool's.
  EXPECT_EQ(count("Select Count(*) from CallHdr" + release), 4);
  EXPECT_EQ(programRows(OtherRelease), programOf(1));
  EXPECT_EQ(count("Select Count(*) from Release"), 1);
  // Only release 3.0's file remains. The shared file goes as well, since both defects naming it
  // are deleted.
  EXPECT_EQ(QDir(attachDir).entryList(QDir::Files), QStringList({"old-1.log"}));
  EXPECT_TRUE(ui.messages().empty());
}

// One record held by another station anywhere below what a command takes stops it
// before it writes: every row and every file stays.
TEST_F(ProgramCascadeTest, ARecordHeldElsewhereStopsTheWholeCommand) {
  // A second station on the same data directory takes a lock with an edit command and frees it
  // with cancel, each answered ok.
  TestStation other(data.path());
  const QStringList originOfApp2{"edit", "Origin", "Tracker", "2.0", "App.exe", "2"};
  const QStringList release2{"edit", "Release", "Tracker", "2.0"};
  const QStringList targetProgram{"edit", "Program", "Tracker", "3.0", "App.exe"};
  const struct {
    const char *name;
    QStringList held;
    std::function<bool()> run;
    QString warning;  // shown after the engine's message
  } cases[] = {
      {"program delete, an Origin held", originOfApp2, [&] { return DeleteProgram(database, App); }, DefectLocked},
      {"release delete, an Origin held", originOfApp2, [&] { return DeleteRelease(database, "Tracker", "2.0"); },
       ProgramLocked},
      {"release delete, the release held", release2, [&] { return DeleteRelease(database, "Tracker", "2.0"); },
       ProgramLocked},
      {"program move, an Origin held", originOfApp2, [&] {
         // One Yes answers the move question. New.exe does not exist in 3.0, so no overwrite is
         // asked.
         ui.queueAnswer(AskYes);
         return MoveProgram(database, App, {"Tracker", "3.0", "New.exe"});
       }, {}},
      {"program move, the target program held", targetProgram, [&] {
         // Two Yes answers: one for the move, one for overwriting the existing App.exe in 3.0.
         ui.queueAnswer(AskYes);
         ui.queueAnswer(AskYes);
         return MoveProgram(database, App, OtherRelease);
       }, {}},
  };
  const QStringList before = everything();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ui.clearRecord();
    ASSERT_EQ(other.run(c.held), "ok");
    EXPECT_FALSE(c.run());
    EXPECT_TRUE(ui.shown(MessageKind::Warning, "Record locked by another user."));
    // The move cases add no warning of their own, so for them only the lock warning is checked.
    if (!c.warning.isEmpty()) {
      EXPECT_EQ(ui.texts().constLast(), c.warning);
    }
    // Nothing changed, stored files included.
    EXPECT_EQ(everything(), before);
    // Frees the lock by table name, the second word of each held command, so the next case starts
    // unlocked.
    ASSERT_EQ(other.run({"cancel", c.held[1]}), "ok");
  }
  // Let go, the same commands run.
  EXPECT_TRUE(DeleteProgram(database, App));
  EXPECT_TRUE(DeleteRelease(database, "Tracker", "2.0"));
}

TEST_F(ProgramCascadeTest, MoveProgramToANewNameOrReleaseTakesEverythingAlong) {
  const ProgramKey to{"Tracker", "3.0", "New.exe"};
  // Counts taken before the move must reappear unchanged under the new key.
  const std::map<QString, int> app = programRows(App);
  ui.queueAnswer(AskYes);
  EXPECT_TRUE(MoveProgram(database, App, to));
  EXPECT_EQ(programRows(to), app);
  // The source loses its record and rule as well as its defects.
  EXPECT_EQ(programRows(App), programOf(0, false));
  // The record moved with its description, so exactly one program is still described as Editor.
  EXPECT_EQ(count("Select Count(*) from Program where Description = 'Editor'" ), 1);
  EXPECT_EQ(programRows(Tool), programOf(2));
  // The shared file stays because Tool's defect 1 still names it.
  EXPECT_TRUE(QFile::exists(shared));
  EXPECT_EQ(ui.texts().constLast(), Moved);
}

// Onto an existing program: Yes gives it the source's record and rules, No keeps its
// own; the defects join it either way, a declined defect staying whole at home.
TEST_F(ProgramCascadeTest, MoveProgramOntoAnExistingProgram) {
  std::map<QString, int> withItsOwnCall = programOf(2);
  // App's two calls move in, and the overwritten defect 1 keeps its one call: 2 + 1 = 3.
  withItsOwnCall["CallHdr"] = 3;  // an overwritten defect's calls stay
  const struct {
    const char *name;
    int programAnswer;
    int overwriteDefect1;
    QString description;  // the target's afterwards
    std::map<QString, int> source, target;
    bool moved;
  } cases[] = {
      {"Yes, overwrite defect 1", AskYes, AskYes, "Editor", programOf(0, false), withItsOwnCall, true},
      {"No, overwrite defect 1", AskNo, AskYes, "Old editor", programOf(0, false), withItsOwnCall, true},
      {"Yes, keep the target's defect 1", AskYes, AskNo, "Editor", programOf(1), programOf(2), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString &table : AllTables)  // each case from the same start
      database->execute("DELETE FROM " + table);
    // Rebuilds the seeded rows and stored files for this case.
    SetUp();
    ui.clearRecord();
    // The answers, in order, are: the move; whether the target takes the source's record and
    // rules; whether to overwrite defect 1.
    ui.queueAnswer(AskYes);
    ui.queueAnswer(c.programAnswer);
    ui.queueAnswer(c.overwriteDefect1);
    EXPECT_EQ(MoveProgram(database, App, OtherRelease), c.moved);
    EXPECT_EQ(programRows(App), c.source);
    EXPECT_EQ(programRows(OtherRelease), c.target);
    db::Query target(database, "Select Description from Program" + where(OtherRelease));
    target.open();
    EXPECT_EQ(target.value(0).toString(), c.description);
    if (c.moved) {
      EXPECT_EQ(ui.texts().constLast(), Moved);
      // The stored file of the target's overwritten defect 1 is removed.
      EXPECT_FALSE(QFile::exists(attachDir + "/old-1.log"));
    } else {
      EXPECT_EQ(ui.texts().constLast(),
                "Not every defect could be moved.  Defect(s) 1 remain under Product \"Tracker\", Release \"2.0\", "
                "Program \"App.exe\".");
      // Declined, the target keeps its own defect 1 under its own summary. App keeps its record,
      // since its defect 1 stays there.
      EXPECT_EQ(count("Select Count(*) from Defect" + where(OtherRelease) + " and Summary = 'Defect of Old editor'"),
                1);
    }
  }
}

// Rows of no defect left in the target (older or imported data) are taken for a defect
// there: they never join a defect moved to their number.
TEST_F(ProgramCascadeTest, RowsOfNoDefectInTheTargetNeverJoinAMovedDefect) {
  // A DefChgs row for defect 2 in the target, where no defect 2 exists.
  database->execute("INSERT INTO DefChgs (Product, Release, Program, Defect, TransactionID, FieldChanged) VALUES "
                    "('Tracker', '3.0', 'App.exe', 2, 'T9', 'Summary')");
  ui.queueAnswer(AskYes);  // move
  ui.queueAnswer(AskNo);   // keep the target program's own record
  ui.queueAnswer(AskYes);  // overwrite defect 1
  EXPECT_TRUE(MoveProgram(database, App, OtherRelease));
  // Only the two moved defects' change rows remain. T9 is removed rather than attached to the
  // moved defect 2.
  EXPECT_EQ(programRows(OtherRelease)["DefChgs"], 2);
  EXPECT_EQ(count("Select Count(*) from DefChgs" + where(OtherRelease) + " and TransactionID = 'T9'"), 0);
}

TEST_F(ProgramCascadeTest, AMoveRefusedByNameChangesNothing) {
  const struct {
    const char *name;
    ProgramKey to;
    std::vector<int> answers;
    QString lastText;
  } cases[] = {
      {"the same program", App, {}, "The source and target program are the same."},
      {"a missing release", {"Tracker", "9.0", "App.exe"}, {},
       "Product \"Tracker\", Release \"9.0\" does not exist.  Programs can be moved only to existing Releases."},
      {"the move declined", OtherRelease, {AskNo}, "Move this program and all its associated defects?"},
      {"the overwrite cancelled", OtherRelease, {AskYes, AskCancel},
       "Program \"App.exe\" already exists in Product \"Tracker\", Release \"3.0\".  Do you want to overwrite it?"},
  };
  // Each case is judged by the last text shown, a message or the question answered No or Cancel,
  // and by all data staying as it was.
  const QStringList before = everything();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ui.clearRecord();
    for (const int answer : c.answers)
      ui.queueAnswer(answer);
    EXPECT_FALSE(MoveProgram(database, App, c.to));
    EXPECT_EQ(ui.texts().constLast(), c.lastText);
    EXPECT_EQ(everything(), before);
  }
}

TEST_F(ProgramCascadeTest, MarkedDefectsOfTwoProgramsMoveUnderTheirOwnPrograms) {
  const QList<DefectKey> marked{{"Tracker", "2.0", "App.exe", 2}, {"Tracker", "2.0", "Tool.exe", 1}};
  // Each marked defect goes to the program of the same name in 3.0. App's defect joins the
  // existing program, and Tool.exe is created there.
  EXPECT_TRUE(MoveDefects(database, marked, "Tracker", "3.0"));
  EXPECT_EQ(programRows(App), programOf(1));
  EXPECT_EQ(programRows(Tool), programOf(1));
  EXPECT_EQ(programRows(OtherRelease), programOf(2));  // joined the existing program
  const ProgramKey toolThere{"Tracker", "3.0", "Tool.exe"};
  EXPECT_EQ(programRows(toolThere), programOf(1));  // made with the source's record and rule
  EXPECT_EQ(count("Select Count(*) from Program" + where(toolThere) + " and Description = 'Viewer'"), 1);
  // App's defect 2 keeps its number in 3.0.
  EXPECT_EQ(count("Select Count(*) from Defect where Release = '3.0' and Defect = 2 and Program = 'App.exe'"), 1);
  EXPECT_TRUE(ui.messages().empty());

  const QStringList before = everything();
  ui.clearRecord();
  // A move within the same release is refused, and so is a move to a missing release; neither
  // changes anything.
  EXPECT_FALSE(MoveDefects(database, {{"Tracker", "3.0", "App.exe", 1}}, "Tracker", "3.0"));
  EXPECT_EQ(ui.texts(), QStringList({"The source release and the target release cannot be the same."}));
  ui.clearRecord();
  EXPECT_FALSE(MoveDefects(database, {{"Tracker", "3.0", "App.exe", 1}}, "Tracker", "9.0"));
  EXPECT_EQ(ui.texts(), QStringList({"Product \"Tracker\", Release \"9.0\" does not exist.  Programs can be moved "
                                     "only to existing Releases."}));
  EXPECT_EQ(everything(), before);
}

}  // namespace
