// Copying defects and programs into another release: the numbers copies take, the
// target defect they replace, the files of copied attachments, programs created for
// marked defects, and what another station's locks and a failure half way leave.

#include "data/statements.h"
#include "structure/copy_cascade.h"
#include "structure/defect_cascade.h"
#include "tests/structure/defect_rows_fixture.h"
#include "tests/support/planted_files.h"
#include "tests/support/test_station.h"

#include <functional>
#include <optional>

namespace {

// A copy: everything but the calls.
const RowCounts Copied{{"Defect", 1}, {"Origin", 1}, {"Workarnd", 1}, {"Correct", 1}, {"Attach", 1},
                       {"Groups", 1}, {"CustDef", 1}, {"DefChgs", 2},  {"CallHdr", 0}};

// Two releases of one product: the copies go from the first to the second.
const ReleaseKey From{"Tracker", "2.0"};
const ReleaseKey To{"Tracker", "3.0"};
const DefectKey Source{"Tracker", "2.0", "App.exe", 1};
// The same number as Source in the target release, so a copy that keeps its number lands on this
// key.
const DefectKey Existing{"Tracker", "3.0", "App.exe", 1};  // the source's number in the target release

// Adds copy rules and Program rows to the defect fixture. App.exe exists in both releases, but
// Tool.exe only in the source, so copying a Tool.exe defect must create the target program.
class CopyCascadeTest : public DefectRowsFixture {
protected:
  void SetUp() override {
    DefectRowsFixture::SetUp();
    // Rules come from the run's settings. Tests then set renumber or numbering scope on this
    // member before calling the copy functions.
    rules = DefectCopyRulesOfRun();
    // The attachment store directory must exist before files are planted in it or copied into it.
    ASSERT_TRUE(QDir().mkpath(rules.store.directory));
    for (const char *program : {"('Tracker', '2.0', 'App.exe', 'Main')", "('Tracker', '3.0', 'App.exe', 'Target')",
                                "('Tracker', '2.0', 'Tool.exe', 'Helper')"})
      database->execute(QStringLiteral("INSERT INTO Program (Product, Release, Program, Description) VALUES ") +
                        program);
  }

  // Plants a file in the attachment store and returns its path, ready to be named as a
  // StorageFile.
  QString storedFile(const QString &name, const QByteArray &bytes = "stored copy") {
    return fileIn(rules.store.directory, name, bytes);
  }

  // Rows of every defect table in a release.
  int releaseRows(const ReleaseKey &release) {
    // Sums the row counts of every table named in Full, each filtered on the release's product and
    // release.
    int total = 0;
    for (const auto &entry : Full)
      total += count("Select Count(*) from " + QString::fromStdString(entry.first) + " where Product = '" +
                     release.product + "' and Release = '" + release.release + "'");
    return total;
  }

  // Lists only regular files, sorted by name, so a leftover half-written copy would show.
  QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
  // Links, FIFOs and folders too.
  QStringList entriesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }

  // Copy rules handed to every copy call. Each test starts from the run's values.
  DefectCopyRules rules;
};

// All eight combinations of renumbering, an existing target number, and a source without an Origin
// row.
TEST_F(CopyCascadeTest, RenumberingTargetNumberAndMissingOriginDecideTheCopy) {
  const struct {
    bool renumber;
    bool targetExists;
    bool sourceHasOrigin;
  } cases[] = {
      {false, false, true}, {false, false, false}, {false, true, true}, {false, true, false},
      {true, false, true},  {true, false, false},  {true, true, true},  {true, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "renumber " << c.renumber << ", target exists " << c.targetExists
                                    << ", source has Origin " << c.sourceHasOrigin);
    // Every table is emptied each pass, GroupHdr included, so the group count below sees only this
    // pass's copy.
    for (const char *table : {"Defect", "Origin", "Workarnd", "Correct", "Attach", "Groups", "CustDef", "DefChgs",
                              "CallHdr", "GroupHdr"})
      database->execute(QStringLiteral("DELETE From ") + table);
    ui.clearRecord();
    seedDefect(Source, {.origin = c.sourceHasOrigin});
    // Defect 7 is the highest number, so a renumbered copy takes 8.
    seedDefect({"Tracker", "2.0", "App.exe", 7}, {.summary = "Highest so far"});
    if (c.targetExists)
      seedDefect(Existing, {.summary = "Already there", .group = "Old"});
    rules.renumber = c.renumber;

    // Returns the copy's number, or nullopt when nothing was copied.
    const std::optional<qint64> number = DuplicateDefect(database, Source, To, rules);
    // Renumbered, the copy takes the next number of all defects: after 7.
    const qint64 expected = c.renumber ? 8 : 1;
    // With renumbering off, the copy keeps number 1 and, where the target had one, replaces that
    // defect.
    ASSERT_EQ(number, expected);
    const DefectKey copy{"Tracker", "3.0", "App.exe", expected};
    RowCounts copied = Copied;
    copied["Origin"] = c.sourceHasOrigin ? 1 : 0;
    // The calls of a replaced defect stay with its number.
    copied["CallHdr"] = c.targetExists && !c.renumber ? 1 : 0;
    EXPECT_EQ(rows(copy), copied);
    EXPECT_EQ(first("Select Summary from Defect" + where(copy)), "Crashes on start");
    EXPECT_EQ(first("Select GroupName from Groups" + where(copy)), "Beta");
    // A renumbered copy leaves the target's own defect 1 whole, with its original summary.
    if (c.targetExists && c.renumber) {
      EXPECT_EQ(rows(Existing), Full);
      EXPECT_EQ(first("Select Summary from Defect" + where(Existing)), "Already there");
    }
    // The group the copy belongs to is a group of the target release.
    EXPECT_EQ(count("Select Count(*) from GroupHdr where Product = 'Tracker' and Release = '3.0' and GroupName = "
                    "'Beta'"),
              1);
    // The source keeps every row; only Origin varies with the case.
    RowCounts source = Full;
    source["Origin"] = c.sourceHasOrigin ? 1 : 0;
    EXPECT_EQ(rows(Source), source);
    EXPECT_TRUE(ui.messages().empty());
  }
}

TEST_F(CopyCascadeTest, ACopyTakesTheNumberedScopeOfItsOwnReleaseWithOtherStationsDefects) {
  rules.renumber = true;
  // Numbers are taken from the target release only. Its highest is 40, so the copy gets 41, and
  // the other product's 900 is ignored.
  rules.numbering.scope = 2;  // within a release
  seedDefect(Source);
  seedDefect({"Tracker", "3.0", "App.exe", 40});
  seedDefect({"Other", "1.0", "App.exe", 900});  // another product's number does not count
  EXPECT_EQ(DuplicateDefect(database, Source, To, rules), 41);
  EXPECT_EQ(rows({"Tracker", "3.0", "App.exe", 41}), Copied);
}

TEST_F(CopyCascadeTest, AVanishedSourceCopiesNothingAndWarns) {
  seedDefect(Existing, {.summary = "Already there"});
  const int before = releaseRows(To);
  // The source key was never seeded; only the target's defect exists.
  EXPECT_EQ(DuplicateDefect(database, {"Tracker", "2.0", "App.exe", 1}, To, rules), std::nullopt);
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "The source defect #1 could not be located and was not copied."));
  // A failed copy adds no rows to the target and leaves its existing defect as it was.
  EXPECT_EQ(releaseRows(To), before);
  EXPECT_EQ(first("Select Summary from Defect" + where(Existing)), "Already there");
}

TEST_F(CopyCascadeTest, AttachmentCopiesGetStoredFilesOfTheirOwn) {
  const QString stored = storedFile("crash.log", "the log's bytes");
  seedDefect(Source, {.storageFile = stored});
  ASSERT_EQ(DuplicateDefect(database, Source, To, rules), 1);

  // Without renumbering the copy takes number 1 of the target, the key Existing.
  const QString copy = first("Select StorageFile from Attach" + where(Existing)).toString();
  EXPECT_NE(copy, stored);
  // The copy's file lies in the same store folder as the original but under a different name.
  EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(stored).absolutePath());
  QFile copied(copy);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), "the log's bytes");
  // FileName keeps the attached file's original path unchanged.
  EXPECT_EQ(first("Select FileName from Attach" + where(Existing)), "/home/pat/crash.log");
  // Each defect's file goes with its own defect only.
  EXPECT_TRUE(DeleteDetail(database, Existing));
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_TRUE(QFile::exists(stored));
  EXPECT_TRUE(ui.messages().empty());
}

// A stored file that cannot be copied ends up shared, and then survives the deletion of
// either defect. Here the copy's name, made from the attached file's long name, would
// not fit the StorageFile field.
TEST_F(CopyCascadeTest, AStoredFileThatCannotBeCopiedIsSharedAndSurvivesOneDeletion) {
  const QString stored = storedFile("crash.log");
  // A 240-character file name makes the copy's storage name too long for the field.
  seedDefect(Source, {.fileName = "/home/pat/" + QString(240, 'x') + ".log", .storageFile = stored});
  ASSERT_EQ(DuplicateDefect(database, Source, To, rules), 1);

  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
  // Only the start of the warning is compared; the rest names the intended target path.
  EXPECT_TRUE(ui.messages()[0].text.startsWith("The attachment storage file \"" + stored + "\" could not be copied to \""));
  // The copy's row names the source's stored file, so both defects share it.
  EXPECT_EQ(first("Select StorageFile from Attach" + where(Existing)), stored);
  // Only the original file is in the store, so no partial copy was left behind.
  EXPECT_EQ(filesIn(rules.store.directory), QStringList({"crash.log"}));  // no half copy left
  // With one defect deleted the shared file remains, and deleting the second removes it.
  EXPECT_TRUE(DeleteDetail(database, Existing));
  EXPECT_TRUE(QFile::exists(stored));
  EXPECT_TRUE(DeleteDetail(database, Source));
  EXPECT_FALSE(QFile::exists(stored));
}

// A stored file that another user replaced by something other than a regular file is
// never read: the defect's copy stops whole with an error, the copy already made of its
// other attachment is removed, and nothing the planted entry leads to reaches the
// attachment directory. Through one defect and through a program's run of defects.
TEST_F(CopyCascadeTest, AStoredFileThatIsNoRegularFileStopsTheDefectsCopyWhole) {
  QTemporaryDir own;
  // A file outside the store stands for data the planted link might reach.
  const QString privateFile = fileIn(own.path(), "id_key", "the user's own secret");
  // The store path the link, FIFO or large file is planted at.
  const QString planted = rules.store.directory + "/crash.log";
  const struct {
    const char *what;
    std::function<QString()> plant;  // the StorageFile the row names
    const char *why;
    // Marks the case whose command runs with a FifoRelease in scope.
    bool fifo = false;
  } cases[] = {
      {"a link to the user's own file", [&] { return PlantLink(planted, privateFile); }, "it is a symbolic link"},
      {"a link to an endless device", [&] { return PlantLink(planted, "/dev/zero"); }, "it is a symbolic link"},
      {"a FIFO", [&] { return PlantFifo(planted); }, "it is not a regular file", true},
      {"a device named by the row", [] { return QStringLiteral("/dev/null"); }, "it is not a regular file"},
      {"a file of 2 GB",
       [&] {
         QFile large(fileIn(rules.store.directory, "crash.log", ""));
         EXPECT_TRUE(large.resize(qint64(1) << 31));  // sparse: no disk is used
         return planted;
       },
       "it is 2 GB or larger"},
  };
  const struct {
    const char *name;
    std::function<bool()> copy;  // whether the command reports its refusal
  } commands[] = {
      {"DuplicateDefect", [&] { return DuplicateDefect(database, Source, To, rules) == std::nullopt; }},
      {"CopyProgram",
       [&] { return CopyProgram(database, From, To, "App.exe", true, rules) == CopyResult::Refused; }},
  };
  // Each of the five planted entries is tried through both commands, ten runs in all.
  for (const auto &command : commands)
    for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << command.name << ", " << c.what);
      for (const char *table : {"Defect", "Origin", "Workarnd", "Correct", "Attach", "Groups", "CustDef", "DefChgs",
                                "CallHdr"})
        database->execute(QStringLiteral("DELETE From ") + table);
      // The store is rebuilt each run, so the last entry planted there is gone.
      QDir(rules.store.directory).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(rules.store.directory));
      ui.clearRecord();
      const QString stored = c.plant();
      // A regular attachment of the same defect, copied before the bad entry is met, so its copy
      // must be removed again.
      const QString first = storedFile("a-first.log", "copied before the refusal");
      seedDefect(Source, {.storageFile = stored});
      database->execute("INSERT INTO Attach (Product, Release, Program, Defect, FileName, StorageFile) VALUES (" +
                        values(Source) + ", '/home/pat/a-first.log', '" + first + "')");
      // Snapshot of the store, links and FIFOs included, before the copy.
      const QStringList before = entriesIn(rules.store.directory);

      {
        // The FifoRelease exists only for FIFO cases and only while the command runs, since this
        // block ends right after.
        std::optional<FifoRelease> release;
        if (c.fifo)
          release.emplace(stored);
        EXPECT_TRUE(command.copy());
      }

      ASSERT_EQ(ui.messages().size(), 1u);
      EXPECT_EQ(ui.messages()[0].kind, MessageKind::Error);
      const QString &text = ui.messages()[0].text;
      // The reason clause must match the kind of entry planted.
      EXPECT_TRUE(text.startsWith("The attachment storage file \"" + stored + "\" cannot be copied: " + c.why + "."))
          << text.toStdString();
      EXPECT_TRUE(text.contains("Defect #1 was not copied")) << text.toStdString();
      // No row of the defect reaches the target.
      EXPECT_EQ(rows(Existing), None);
      // The store is exactly as before: the first attachment's copy is gone and nothing new
      // appeared.
      EXPECT_EQ(entriesIn(rules.store.directory), before);
      // Both attachment rows of the source remain.
      EXPECT_EQ(rows(Source)["Attach"], 2);
    }
}

// Another station holds the target's customer row, which the replacing copy must
// delete after the attachment was copied: the whole copy is undone, its file too.
TEST_F(CopyCascadeTest, AFailureHalfWayUndoesTheCopyAndRemovesItsFiles) {
  const QString stored = storedFile("crash.log");
  const QString targetStored = storedFile("old.log");
  seedDefect(Source, {.storageFile = stored});
  // The target defect has its own attachment, which must survive the undo.
  seedDefect(Existing, {.summary = "Already there", .fileName = "/home/kim/old.log", .storageFile = targetStored});
  TestStation other(data.path());
  // The other station holds the target defect's customer row, so deleting it fails after the
  // attachment copy was made.
  ASSERT_EQ(other.run({"edit", "CustDef", "Tracker", "3.0", "App.exe", "1", "Acme"}), "ok");

  // The failure returns nullopt and shows the lock warning.
  EXPECT_EQ(DuplicateDefect(database, Source, To, rules), std::nullopt);
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "Record locked by another user."));
  // The target defect keeps every row and its summary.
  EXPECT_EQ(rows(Existing), Full);
  EXPECT_EQ(first("Select Summary from Defect" + where(Existing)), "Already there");
  // Only the two original files remain; the copy of the source's file was removed.
  EXPECT_EQ(filesIn(rules.store.directory), QStringList({"crash.log", "old.log"}));
}

TEST_F(CopyCascadeTest, ARecordHeldByAnotherStationStopsTheCopyBeforeItWrites) {
  seedDefect(Source);
  seedDefect(Existing, {.summary = "Already there"});
  TestStation other(data.path());
  // First the source's Origin row is held, then the target's; both stop the copy.
  for (const DefectKey &held : {Source, Existing}) {
    SCOPED_TRACE(held.release.toStdString());
    ui.clearRecord();
    // Origin rows are keyed by product, release, program and defect number.
    ASSERT_EQ(other.run({"edit", "Origin", held.product, held.release, held.program, QString::number(held.defect)}),
              "ok");
    EXPECT_EQ(DuplicateDefect(database, Source, To, rules), std::nullopt);
    EXPECT_TRUE(ui.shown(MessageKind::Warning, "Record locked by another user."));
    EXPECT_EQ(rows(Existing), Full);
    EXPECT_EQ(first("Select Summary from Defect" + where(Existing)), "Already there");
    // No Defect record lock is left behind after the refusal.
    EXPECT_EQ(database->recordLockCount("Defect"), 0);
    // The hold is cancelled so the next pass starts unheld.
    ASSERT_EQ(other.run({"cancel", "Origin"}), "ok");
  }
}

TEST_F(CopyCascadeTest, MarkedDefectsOfTwoProgramsAreCopiedUnderTheirOwnPrograms) {
  seedDefect(Source);
  const DefectKey tool{"Tracker", "2.0", "Tool.exe", 3};
  seedDefect(tool, {.summary = "Tool fails"});
  // Same program as a marked defect, but left out of the marked list, so it must not be copied.
  seedDefect({"Tracker", "2.0", "Tool.exe", 4});  // not marked
  // A notify rule of the source's Tool.exe, which must follow the program into the target.
  database->execute("INSERT INTO Notify (Product, Release, Program, Status, Active) VALUES "
                    "('Tracker', '2.0', 'Tool.exe', 'Open', True)");

  // The marked defects are passed by key, from two programs.
  EXPECT_EQ(CopyDefects(database, From, To, {Source, tool}, rules), CopyResult::Copied);
  // The App.exe defect lands at number 1 of the target, where nothing was before.
  EXPECT_EQ(rows(Existing), Copied);
  EXPECT_EQ(rows({"Tracker", "3.0", "Tool.exe", 3}), Copied);
  EXPECT_EQ(rows({"Tracker", "3.0", "Tool.exe", 4}), None);
  // The program the target lacked came with its record and rules; the one it had stays.
  EXPECT_EQ(first("Select Description from Program where Release = '3.0' and Program = 'Tool.exe'"), "Helper");
  EXPECT_EQ(first("Select Description from Program where Release = '3.0' and Program = 'App.exe'"), "Target");
  EXPECT_EQ(count("Select Count(*) from Notify where Release = '3.0' and Program = 'Tool.exe'"), 1);
  EXPECT_TRUE(ui.messages().empty());

  // Copying into the source release itself is refused with a warning.
  EXPECT_EQ(CopyDefects(database, From, From, {Source}, rules), CopyResult::Refused);
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "The source release and the target release cannot be the same."));
}

TEST_F(CopyCascadeTest, CopyProgramReplacesTheTargetProgramWithItsRulesAndDefects) {
  seedDefect(Source);
  seedDefect({"Tracker", "2.0", "App.exe", 2}, {.summary = "Second"});
  // Exists only in the target and is not among the source's defects.
  seedDefect({"Tracker", "3.0", "App.exe", 9}, {.summary = "Kept in the target"});
  database->execute("INSERT INTO Notify (Product, Release, Program, Status) VALUES ('Tracker', '2.0', 'App.exe', "
                    "'Fixed')");
  database->execute("INSERT INTO Notify (Product, Release, Program, Status) VALUES ('Tracker', '3.0', 'App.exe', "
                    "'Open')");
  QList<int> told;
  // Progress is told as defects done out of a total; returning true keeps the copy going.
  EXPECT_EQ(CopyProgram(database, From, To, "App.exe", true, rules,
                        [&](int done, int total) {
                          told << done << total;
                          return true;
                        }),
            CopyResult::Copied);
  // Neither number is in the target: both go as one run, told before it and at the end.
  EXPECT_EQ(told, QList<int>({0, 2, 2, 2}));
  EXPECT_EQ(first("Select Description from Program where Release = '3.0' and Program = 'App.exe'"), "Main");
  // The target's own notify rule for the program is replaced by the source's, leaving one.
  EXPECT_EQ(first("Select Status from Notify where Release = '3.0' and Program = 'App.exe'"), "Fixed");
  EXPECT_EQ(count("Select Count(*) from Notify where Release = '3.0'"), 1);
  EXPECT_EQ(rows(Existing), Copied);
  EXPECT_EQ(first("Select Summary from Defect where Release = '3.0' and Defect = 2"), "Second");
  // Target defects the source does not have survive the program copy.
  EXPECT_EQ(first("Select Summary from Defect where Release = '3.0' and Defect = 9"), "Kept in the target");
  EXPECT_EQ(database->recordLockCount("Defect"), 0);
  EXPECT_TRUE(ui.messages().empty());
}

// Defects 1 and 2 of App.exe and 3 of Tool.exe are in the source; the target already has 2.
TEST_F(CopyCascadeTest, ACancelStopsBetweenDefectsAndACopyReplacesTheTargetsDefectsWhole) {
  // Number 2 is in the target already; App.exe's defects come before Tool.exe's.
  for (const qint64 number : {1, 2})
    seedDefect({"Tracker", "2.0", "App.exe", number});
  seedDefect({"Tracker", "2.0", "Tool.exe", 3});
  seedDefect({"Tracker", "3.0", "App.exe", 2}, {.summary = "Kept in the target", .group = "Old"});
  QList<int> told;
  EXPECT_EQ(CopyPrograms(database, From, To, true, rules,
                         [&](int done, int) {
                           told << done;
                           // Returns false once two defects are done, which cancels before
                           // Tool.exe's defect.
                           return done < 2;
                         }),
            CopyResult::Cancelled);
  // Progress was told at the start and after App.exe's two defects, then the copy stopped.
  EXPECT_EQ(told, QList<int>({0, 2}));
  RowCounts replaced = Copied;
  replaced["CallHdr"] = 1;  // the replaced defect's calls stay
  EXPECT_EQ(rows(Existing), Copied);
  EXPECT_EQ(rows({"Tracker", "3.0", "App.exe", 2}), replaced);
  EXPECT_EQ(first("Select Summary from Defect where Release = '3.0' and Defect = 2"), "Crashes on start");
  // The replaced defect's old group is gone, leaving only the copied one.
  EXPECT_EQ(column("Select GroupName from Groups where Release = '3.0' and Defect = 2"), QStringList({"Beta"}));
  // The cancelled program's defect was never copied.
  EXPECT_EQ(rows({"Tracker", "3.0", "Tool.exe", 3}), None);
}

TEST_F(CopyCascadeTest, CopyProgramRefusedByNameLeavesTheTargetAlone) {
  seedDefect(Existing, {.summary = "Already there"});
  // An unknown program name is refused with an error.
  EXPECT_EQ(CopyProgram(database, From, To, "Gone.exe", true, rules), CopyResult::Refused);
  EXPECT_TRUE(ui.shown(MessageKind::Error, "Unable to locate program \"Gone.exe\"."));
  // Copying a release onto itself is refused with a warning.
  EXPECT_EQ(CopyProgram(database, To, To, "App.exe", true, rules), CopyResult::Refused);
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "The source release and the target release cannot be the same."));
  EXPECT_EQ(first("Select Description from Program where Release = '3.0' and Program = 'App.exe'"), "Target");
  // The target's existing defect is untouched by either refusal.
  EXPECT_EQ(rows(Existing), Full);
}

// A defect of the source program being edited elsewhere keeps the whole program copy
// from starting.
TEST_F(CopyCascadeTest, CopyProgramWithADefectHeldElsewhereChangesNothing) {
  seedDefect(Source);
  TestStation other(data.path());
  // The other station edits the source defect's Correct row.
  ASSERT_EQ(other.run({"edit", "Correct", "Tracker", "2.0", "App.exe", "1"}), "ok");
  EXPECT_EQ(CopyProgram(database, From, To, "App.exe", true, rules), CopyResult::Refused);
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "Record locked by another user."));
  EXPECT_EQ(first("Select Description from Program where Release = '3.0' and Program = 'App.exe'"), "Target");
  // Nothing was written to the target, not even the program record.
  EXPECT_EQ(rows(Existing), None);
}

TEST_F(CopyCascadeTest, CopyProgramsCopiesEveryProgramAndCountsTheReleasesDefects) {
  seedDefect(Source);
  seedDefect({"Tracker", "2.0", "App.exe", 2});
  seedDefect({"Tracker", "2.0", "Tool.exe", 3});
  QList<int> told;
  EXPECT_EQ(CopyPrograms(database, From, To, true, rules,
                         [&](int done, int total) {
                           told << done;
                           // The total is every defect of the source release, counted over all its
                           // programs.
                           EXPECT_EQ(total, 3);
                           return true;
                         }),
            CopyResult::Copied);
  // Progress starts at zero and ends at the full count.
  EXPECT_EQ(told.first(), 0);
  EXPECT_EQ(told.last(), 3);
  EXPECT_EQ(rows(Existing), Copied);
  EXPECT_EQ(rows({"Tracker", "3.0", "Tool.exe", 3}), Copied);
  EXPECT_EQ(first("Select Description from Program where Release = '3.0' and Program = 'Tool.exe'"), "Helper");
}

// A defect of the last program held elsewhere keeps even the first program from being
// copied.
TEST_F(CopyCascadeTest, CopyProgramsTakesEveryProgramBeforeItWrites) {
  seedDefect(Source);
  seedDefect({"Tracker", "2.0", "Tool.exe", 3});
  TestStation other(data.path());
  // The other station edits the Defect row of Tool.exe's defect 3, which comes after App.exe's.
  ASSERT_EQ(other.run({"edit", "Defect", "Tracker", "2.0", "Tool.exe", "3"}), "ok");
  EXPECT_EQ(CopyPrograms(database, From, To, true, rules), CopyResult::Refused);
  EXPECT_TRUE(ui.shown(MessageKind::Warning, "Record locked by another user."));
  EXPECT_EQ(first("Select Description from Program where Release = '3.0' and Program = 'App.exe'"), "Target");
  // Even App.exe, which was not held, was not copied.
  EXPECT_EQ(rows(Existing), None);
}

// A new defect of the target with a copied severity is listed: the sort order of the
// severities came with the copy.
TEST_F(CopyCascadeTest, CopySetupBringsTheReleasesListsRulesAndSeverityOrder) {
  // Source release row with its severity and status lists separated by newlines.
  database->execute("INSERT INTO Release (Product, Release, Description, SeverityList, StatusList) VALUES ('Tracker', "
                    "'2.0', 'Spring', 'Critical\nMinor', 'Open\nClosed')");
  // The target release has its own description, lists, severity order, required fields and notify
  // rule, all to be replaced.
  database->execute("INSERT INTO Release (Product, Release, Description, SeverityList) VALUES ('Empty', '1.0', "
                    "'Its own', 'Low')");
  database->execute("INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('Empty', '1.0', 'Low', 1)");
  database->execute("INSERT INTO ReqdFlds (Product, Release, Status, ReqdFields) VALUES ('Tracker', '2.0', 'Closed', "
                    "'Summary')");
  database->execute("INSERT INTO ReqdFlds (Product, Release, Status, ReqdFields) VALUES ('Empty', '1.0', 'Old', 'X')");
  database->execute("INSERT INTO Notify (Product, Release, Program, Status) VALUES ('Tracker', '2.0', '', 'Open')");
  database->execute("INSERT INTO Notify (Product, Release, Program, Status) VALUES ('Empty', '1.0', '', 'Gone')");
  const ReleaseKey empty{"Empty", "1.0"};

  // The target starts with no programs, which copying the setup requires.
  EXPECT_FALSE(ReleaseHasPrograms(database, empty));
  ASSERT_TRUE(CopyReleaseSetup(database, From, empty));
  EXPECT_EQ(first("Select Description from Release where Product = 'Empty'"), "Spring");
  EXPECT_EQ(first("Select StatusList from Release where Product = 'Empty'"), "Open\nClosed");
  EXPECT_EQ(first("Select Status from ReqdFlds where Product = 'Empty'"), "Closed");
  // The target's old required-fields row is gone, leaving only the copied one.
  EXPECT_EQ(count("Select Count(*) from ReqdFlds where Product = 'Empty'"), 1);
  EXPECT_EQ(first("Select Status from Notify where Product = 'Empty'"), "Open");
  // The target's old notify rule is likewise replaced by the source's.
  EXPECT_EQ(count("Select Count(*) from Notify where Product = 'Empty'"), 1);

  database->execute("INSERT INTO Program (Product, Release, Program) VALUES ('Empty', '1.0', 'App.exe')");
  const DefectKey added{"Empty", "1.0", "App.exe", 1};
  seedDefect(added);
  // 'Critical' appears only in the copied severity list, so listing this defect depends on the
  // copied order.
  database->execute("UPDATE Defect SET Severity = 'Critical'" + where(added));
  // Builds and runs the defect list query for the new program of the target release.
  db::Query listed(database, MakeSQL(database, ListKind::Defect, "Empty", "1.0", "App.exe", ""));
  listed.open();
  EXPECT_EQ(listed.recordCount(), 1);
  EXPECT_TRUE(ui.messages().empty());

  // Now the release has a program, and the same release is no source.
  EXPECT_TRUE(ReleaseHasPrograms(database, empty));
  // Once the release has a program it can no longer take a setup copy.
  EXPECT_FALSE(CopyReleaseSetup(database, From, empty));
  EXPECT_TRUE(ui.shown(MessageKind::Error, "The selected release already has existing programs and/or defects.  You "
                                           "can only copy the release setup into an empty release."));
  // Copying a release onto itself is refused before the program check.
  EXPECT_FALSE(CopyReleaseSetup(database, empty, empty));
  EXPECT_TRUE(ui.shown(MessageKind::Error, "The cannot copy from the same release you are copying into."));
}

TEST_F(CopyCascadeTest, CopyReportsViewsAndGroupsReplaceOrSkipByName) {
  // Both releases get a report, a filter and a group of the same names, tagged with their release.
  for (const ReleaseKey &release : {From, To}) {
    const QString key = "'" + release.product + "', '" + release.release + "'";
    const QString tag = release == From ? "source" : "target";
    database->execute("INSERT INTO Reports (Product, Release, \"Report Name\", Description) VALUES (" + key +
                      ", 'Open defects', '" + tag + "')");
    database->execute("INSERT INTO Filters (Product, Release, \"Filter Name\", SummaryText) VALUES (" + key +
                      ", 'Mine', '" + tag + "')");
    database->execute("INSERT INTO GroupHdr (Product, Release, GroupName) VALUES (" + key + ", 'Beta')");
  }
  // A group only the source has.
  database->execute("INSERT INTO GroupHdr (Product, Release, GroupName) VALUES ('Tracker', '2.0', 'Gamma')");
  // A report only the target has, which must survive.
  database->execute("INSERT INTO Reports (Product, Release, \"Report Name\") VALUES ('Tracker', '3.0', 'Kept')");

  EXPECT_TRUE(CopyReports(database, From, To));
  EXPECT_TRUE(CopyFilters(database, From, To));
  EXPECT_TRUE(CopyGroupHdrs(database, From, To));
  EXPECT_EQ(first("Select Description from Reports where Release = '3.0' and \"Report Name\" = 'Open defects'"),
            "source");
  // The same-named report was replaced by the source's and the target's own report kept, two in
  // all.
  EXPECT_EQ(count("Select Count(*) from Reports where Release = '3.0'"), 2);
  EXPECT_EQ(first("Select SummaryText from Filters where Release = '3.0'"), "source");
  // Beta is not duplicated and Gamma is added, two groups in all.
  EXPECT_EQ(count("Select Count(*) from GroupHdr where Release = '3.0'"), 2);
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
