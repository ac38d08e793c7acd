/*
 * Exercises defect numbering against a temporary data directory: the next number within a scope
 * with a floor, reservations that store a bare Defect record, retries after a key violation, the
 * nine-digit ceiling, a scope reread from the shared options file at each reservation, and the
 * clearing of reservations no running station holds. The scopes are the integers 0 to 3. The cases
 * show 0 counting every defect, 1 one product, 2 one product and release, and 3 one program.
 */
#include "defects/defect_numbering.h"

#include "app/ini_file.h"
#include "app/settings.h"
#include "defect_fixture.h"
#include "defects/attachments.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/test_station.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class DefectNumberingTest : public DefectFixture {
protected:
  // A saved defect's record.
  void addKey(const QString &product, const QString &release, const QString &program, qint64 number) {
    // Unlike the bare records the cleanup test inserts as reservations, these carry a Summary.
    insert("Defect", {{"Product", product}, {"Release", release}, {"Program", program}, {"Defect", number},
                      {"Summary", "Saved"}});
  }
};

TEST_F(DefectNumberingTest, NextNumberCountsWithinTheScopeAndTakesTheMinimum) {
  // Names with an apostrophe reach the statement with their quote doubled.
  addKey("Ann's", "1.0", "A.exe", 5);
  addKey("Ann's", "1.0", "B.exe", 3);
  addKey("Ann's", "2.0", "A.exe", 9);
  addKey("Other", "1.0", "A.exe", 40);
  // The next number is the highest in the scope plus one, raised to the minimum. Scope 0 sees 40
  // and gives 41, and scope 1 sees Ann's 9 and gives 10. Scopes 2 and 3 see 5 and give 6. A
  // minimum of 100 wins over 41, while a minimum of 4 loses to 6.
  const struct {
    int scope;
    qint64 minimum;
    qint64 next;
  } cases[] = {
      {0, 0, 41}, {1, 0, 10}, {2, 0, 6}, {3, 0, 6}, {0, 100, 100}, {2, 4, 6},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetNextDefect(database, {c.scope, c.minimum}, "Ann's", "1.0", "A.exe"), c.next)
        << "scope " << c.scope << " minimum " << c.minimum;
  // Within program B.exe only 3 counts, so the next is 4. A scope with no records starts at 1.
  EXPECT_EQ(GetNextDefect(database, {3, 0}, "Ann's", "1.0", "B.exe"), 4);
  EXPECT_EQ(GetNextDefect(database, {1, 0}, "Nobody", "", ""), 1);
}

TEST_F(DefectNumberingTest, AReservationHoldsItsNumberForEveryContextOfTheScope) {
  addKey("Tracker", "2.0", "App.exe", 6);
  // The reserved key carries only the fields of its scope. Scope 0 leaves product, release and
  // program empty, so 6 plus one gives 7, and the record stored under that bare key is what
  // DefectExists finds.
  const auto [first, firstHold] = ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe");
  EXPECT_EQ(first, (DefectKey{"", "", "", 7}));
  EXPECT_TRUE(DefectExists(database, first));
  // Another product, same scope: the reservation counts.
  EXPECT_EQ(ReserveNewDefect(database, {0, 0}, "Other", "1.0", "X.exe").key, (DefectKey{"", "", "", 8}));
  // Scope 2 counts only Tracker 2.0, where the bare reservations 7 and 8 do not fall, so it
  // reserves 7 again with product and release filled.
  EXPECT_EQ(ReserveNewDefect(database, {2, 0}, "Tracker", "2.0", "App.exe").key, (DefectKey{"Tracker", "2.0", "", 7}));
}

TEST_F(DefectNumberingTest, AKeyViolationTriesTheNextNumberAndOtherFailuresEndTheAttempt) {
  int calls = 0;
  // The callback inserts under the number handed to it. On the first call, the second identical
  // insert raises a key violation.
  const qint64 taken = ReserveDefectNumber(database, {0, 0}, "Tracker", "2.0", "App.exe", [&](qint64 number) {
    ++calls;
    if (calls == 1) {  // another station's record comes in under the number first
      addKey("Tracker", "2.0", "App.exe", number);
      addKey("Tracker", "2.0", "App.exe", number);
    }
    addKey("", "", "", number);
  });
  // The retry recomputes the number. With the first attempt's records undone it is handed 1 again,
  // and only the bare record of the second call remains.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(taken, 1);  // the first attempt was rolled back with its records
  EXPECT_EQ(count("Select Count(*) from Defect"), 1);

  // Any other engine error reaches the caller with its code and leaves the table as it was.
  try {
    ReserveDefectNumber(database, {0, 0}, "", "", "", [&](qint64) {
      throw db::EngineError(db::ErrReadOnly, "The table is read-only.");
    });
    FAIL() << "a failure other than a key violation must end the attempt";
  } catch (const db::EngineError &error) {
    EXPECT_EQ(error.code(), db::ErrReadOnly);
  }
  EXPECT_EQ(count("Select Count(*) from Defect"), 1);
}

TEST_F(DefectNumberingTest, NumbersBeyondNineDigitsAreRefused) {
  // With the highest number already stored, the next one would need a tenth digit. The error names
  // that number, and no reservation record is written.
  addKey("Tracker", "2.0", "App.exe", MaxDefectNumber);
  try {
    ReserveNewDefect(database, {0, 0}, "Tracker", "2.0", "App.exe");
    FAIL() << "a tenth digit must be refused";
  } catch (const db::EngineError &error) {
    EXPECT_EQ(error.code(), db::ErrInvalidValue);
    EXPECT_TRUE(error.text().contains("1000000000"));
  }
  EXPECT_EQ(count("Select Count(*) from Defect"), 1);
}

// Each reservation numbers in the scope FAULTBK.INI holds now: a station started before the
// administrator narrowed it to programs takes the next number of the program.
TEST_F(DefectNumberingTest, EachReservationReadsTheScopeTheDataDirectoryHoldsNow) {
  // The data directory is process-wide, so it is saved here and restored at the end for the tests
  // that follow.
  const QString before = DataDirectory();
  SetDataDirectory(data.path());
  addKey("Tracker", "2.0", "App.exe", 6);
  addKey("Tracker", "2.0", "Other.exe", 40);
  const struct {
    int scope;
    qint64 number;
  } cases[] = {{3, 7}, {0, 41}, {3, 8}};
  std::vector<NewDefectReservation> held;  // each still in its editor
  for (const auto &c : cases) {
    // The option is written before each reservation and NumberingFromPreferences is called anew,
    // so each reservation follows the file's value at that moment.
    IniFile options(SharedOptionsFilePath(data.path()));
    options.writeInteger("Options", "NewDefectIncrement", c.scope);
    options.save();
    held.push_back(ReserveNewDefect(database, NumberingFromPreferences(), "Tracker", "2.0", "App.exe"));
    EXPECT_EQ(held.back().key.defect, c.number) << "scope " << c.scope;
  }
  SetDataDirectory(before);
}

// A station stopped between reserving a number and the first save leaves its
// reservation; the next reservation clears it with the rows given to it, while one that
// a running station holds stays, and so does a saved defect.
TEST_F(DefectNumberingTest, TheNextReservationClearsThoseNoStationHolds) {
  const QString before = DataDirectory();
  SetDataDirectory(data.path());
  // 6 is a saved defect, while 7 and 8 are bare records standing for reservations left behind. 7
  // also gets a group row and an attachment whose stored file exists on disk.
  addKey("Tracker", "2.0", "App.exe", 6);
  for (const int reservation : {7, 8})
    insert("Defect", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", reservation}});
  insert("Groups", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 7},
                    {"GroupName", "Beta"}});
  // Private settings point at a temporary folder before the preferences load, which decides where
  // this run's attachment store lies.
  QTemporaryDir settingsFolder;
  PrivateSettingsStores stores{settingsFolder.path()};
  LoadPreferences();
  const QString attachDir = AttachmentStoreOfRun().directory;
  ASSERT_TRUE(QDir().mkpath(attachDir));
  const QString stored = attachDir + "/given.log";
  QFile file(stored);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  insert("Attach", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 7},
                    {"FileName", "/home/pat/given.log"}, {"StorageFile", stored}});
  // A second station process opens the editor of 8, so that reservation counts as held.
  TestStation station(data.path());
  ASSERT_EQ(station.run({"edit", "Defect", "Tracker", "2.0", "App.exe", "8"}), "ok");  // its editor is open

  // The highest number is still 8, so 9 is reserved. The sweep removes 7 with its group, its
  // attachment row and its stored file, but keeps the held 8 and the saved 6.
  const auto [first, firstHold] = ReserveNewDefect(database, {3, 0}, "Tracker", "2.0", "App.exe");
  EXPECT_EQ(first.defect, 9);
  EXPECT_FALSE(DefectExists(database, {"Tracker", "2.0", "App.exe", 7}));
  EXPECT_EQ(count("Select Count(*) from Groups"), 0);
  EXPECT_EQ(count("Select Count(*) from Attach"), 0);
  EXPECT_FALSE(QFile::exists(stored));
  EXPECT_TRUE(DefectExists(database, {"Tracker", "2.0", "App.exe", 8}));
  EXPECT_TRUE(DefectExists(database, {"Tracker", "2.0", "App.exe", 6}));

  // With the station process gone its reservation is no longer held, so the next sweep clears 8.
  // This test's first reservation survives through firstHold, still in scope, and 10 follows 9.
  station.kill();
  const auto [second, secondHold] = ReserveNewDefect(database, {3, 0}, "Tracker", "2.0", "App.exe");
  EXPECT_EQ(second.defect, 10);
  EXPECT_FALSE(DefectExists(database, {"Tracker", "2.0", "App.exe", 8}));
  EXPECT_TRUE(DefectExists(database, first)) << "this station's own reservation is held";
  SetDataDirectory(before);
}
