// faultbk-cli as build scripts run it: real processes on a real data directory, with
// settings stores of the test's own that the tool's processes inherit.

#include "app/ini_file.h"
#include "app/registry.h"
#include "app/secret_store.h"
#include "app/settings.h"
#include "data/engine.h"
#include "data/statements.h"
#include "data/view_filter.h"
#include "data/working_context.h"
#include "defects/defect_fields.h"
#include "defects/defect_history.h"
#include "security/passwords.h"
#include "security/user_rights.h"
#include "tests/defects/defect_fixture.h"
#include "mail/outgoing_mail.h"
#include "mail/user_messages.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/smtp_recorder.h"
#include "tests/support/test_station.h"
#include "tests/support/tool_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

#include <memory>
#include <set>
#include <sqlite3.h>
#include <vector>

namespace {

// The rights string has one character per right, all '1' except the withheld ones; right numbers
// count from 1, so right r clears index r - 1. For example, with a length of 4, withholding {2}
// gives "1011".
QString RightsWithout(const std::set<int> &withheld) {
  QString rights(RightsLength, u'1');
  for (const int right : withheld)
    rights[right - 1] = u'0';
  return rights;
}

// The release of DefectFixture with its severity order, its users, and the tool.
class FaultbkCliTest : public DefectFixture {
protected:
  // The fixture makes High sort before Low in release 2.0 of Tracker and adds four users: ann with
  // every right, clerk without create and status, reader without modify, and outsider with every
  // right but only the product "Other".
  void SetUp() override {
    DefectFixture::SetUp();
    insert("SevOrder", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Severity", "High"}, {"SevSort", 1}});
    insert("SevOrder", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Severity", "Low"}, {"SevSort", 2}});
    addUser("ann", RightsWithout({}));
    addUser("clerk", RightsWithout({Right::DefectCreate, Right::DefectStatus}));
    addUser("reader", RightsWithout({Right::DefectModify}));
    addUser("outsider", RightsWithout({}), "Other");
  }

  // An empty product list stores AllProducts as true; any other text stores it as false, with that
  // text as the user's products.
  void addUser(const QString &id, const QString &rights, const QString &products = {}) {
    insert("UserSec",
           {{"UserID", id}, {"Rights", rights}, {"AllProducts", products.isEmpty()}, {"Products", products}});
  }

  // The shared options live in an INI file inside the data directory, and save() writes the file
  // out so that the tool's separate processes read the new value.
  void setOption(const QString &key, int value) {
    IniFile options(SharedOptionsFilePath(data.path()));
    options.writeInteger("Options", key, value);
    options.save();
  }

  // Every command names the data directory and the user before the command words; the user is ann
  // unless another is given.
  QStringList arguments(const QStringList &command, const QString &user = "ann") const {
    return QStringList{"--dbpath", data.path(), "--user", user} + command;
  }

  ToolRun cli(const QStringList &command, const QString &user = "ann") {
    return run(arguments(command, user));
  }

  // The plain form gives no standard input and no password.
  static ToolRun run(const QStringList &arguments) { return run(arguments, {}, std::nullopt); }

  // With `input` on standard input, and FAULTBK_PASSWORD set to `password` when given.
  static ToolRun run(const QStringList &arguments, const QByteArray &input, const std::optional<QString> &password) {
    // FAULTBK_CLI is a string-literal macro that names the tool these tests start.
    return RunTool(QStringLiteral(FAULTBK_CLI), arguments, input, password);
  }

  // Reads the UserPassword field of the user's UserSec record, as the tool leaves it after a
  // passwd.
  QString storedPassword(const QString &userId) {
    db::Table userSec(database, "UserSec");
    userSec.open();
    EXPECT_TRUE(userSec.findKey({userId}));
    return userSec.asString("UserPassword");
  }

  // Edits one field of an existing App.exe defect of Tracker 2.0 through the engine; if the key is
  // missing, the test fails and the write is skipped.
  void setStored(const QString &table, qint64 defect, const QString &field, const QVariant &value) {
    db::Table t(database, table);
    t.open();
    ASSERT_TRUE(t.findKey({"Tracker", "2.0", "App.exe", defect}));
    t.edit();
    t.setValue(field, value);
    t.post();
  }

  // Every stored field of the defect's four records, the number of defects and of
  // history records: what a refused command must leave as it was.
  QStringList snapshot(qint64 defect) {
    // The snapshot joins the saved values of each of the four records that exist.
    QStringList texts;
    for (const char *table : DefectTables) {
      db::Table t(database, table);
      t.open();
      if (t.findKey({"Tracker", "2.0", "App.exe", defect}))
        texts << SaveFieldValues(t);
    }
    // The two counts catch a refused submit that left a Defect row behind, or a refused update
    // that logged history.
    texts << QString::number(count("Select Count(*) from Defect"))
          << QString::number(count("Select Count(*) from DefChgs"));
    return texts;
  }

  QTemporaryDir config;
  PrivateSettingsStores stores{config.path()};
};

// Numbering within the program starts at MinimumNewDefectNumber; change logging records both the
// submit and the update.
TEST_F(FaultbkCliTest, SubmitUpdateAndShowGoTheEditorsRoad) {
  setOption("NewDefectIncrement", 3);  // numbered within the program
  setOption("LogDefectChanges", 1);
  WriteSetting(reg::MinimumNewDefectNumber, 100);
  // Defect 500 belongs to Other.exe, so with numbering per program it does not push App.exe's
  // first number past 100.
  insert("Defect", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "Other.exe"}, {"Defect", 500}});

  const ToolRun submitted = cli({"submit", "Tracker", "2.0", "App.exe", "--summary", "Crash on start", "--set",
                                 "Severity=Low", "--set", "origin.hardware=x86"});
  ASSERT_EQ(submitted.status, 0) << submitted.err.toStdString();
  // On success, the new number is the submit's only output.
  EXPECT_EQ(submitted.out, "100\n");
  EXPECT_EQ(submitted.err, "");
  // The new-defect defaults: first status and nature, today, the user as technician,
  // and the summary as the first origin notes.
  EXPECT_EQ(stored("Defect", key(100), "Status"), "Open");
  EXPECT_EQ(stored("Defect", key(100), "Nature"), "Bug");
  // 4096 is the Program row's EXE Size, as the next test reads it back from Program unchanged.
  EXPECT_EQ(stored("Defect", key(100), "EXE Size"), "4096");
  EXPECT_EQ(stored("Origin", key(100), "Report Date"), QDate::currentDate().toString("M/d/yyyy"));
  EXPECT_EQ(stored("Origin", key(100), "Technician"), "ann");
  EXPECT_EQ(stored("Origin", key(100), "Notes"), "Crash on start");
  // EstTestHrs holds 0 after the submit, a number rather than an empty field.
  EXPECT_EQ(stored("Correct", key(100), "EstTestHrs"), "0");

  const ToolRun updated = cli({"update", "Tracker", "2.0", "App.exe", "100", "--set", "Status=Fixed", "--set",
                               "Workarnd.Notes=Restart it\nthen retry"});
  ASSERT_EQ(updated.status, 0) << updated.err.toStdString();
  EXPECT_EQ(updated.out, "");
  // The history has one Created row and then one row per changed field, in the form "table:
  // field|action|old|new"; the bare Status went to Defect.
  EXPECT_EQ(history(key(100)), QStringList({"|Created||", "Defect: Status|Modified|Open|Fixed",
                                            "Workarnd: Notes|Modified||Restart it\nthen retry"}));
  // Each command logs its rows under a single TransactionID: one for the submit and one for the
  // update.
  EXPECT_EQ(count("Select Count(Distinct TransactionID) from DefChgs"), 2);
  // There are two Defect rows, Other.exe's and number 100, so taking the number left no extra row.
  EXPECT_EQ(count("Select Count(*) from Defect"), 2) << "the reservation became the defect";

  const ToolRun shown = cli({"show", "Tracker", "2.0", "App.exe", "100"});
  ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
  // show prints one "Table.Field: value" line per field, and a newline inside a value is printed
  // as a backslash followed by n.
  const QStringList lines = shown.out.split('\n', Qt::SkipEmptyParts);
  for (const char *line : {"Defect.Defect: 100", "Defect.Summary: Crash on start", "Defect.Status: Fixed",
                           "Defect.Severity: Low", "Defect.Priority: 1", "Origin.Hardware: x86",
                           "Origin.Network: False", "Workarnd.Notes: Restart it\\nthen retry"})
    EXPECT_TRUE(lines.contains(line)) << line;
  // Every field of the four records, in their order.
  QStringList expectedNames;
  // The expected order is the DefectTables order, and within each table the engine's field
  // definition order.
  for (const char *table : DefectTables)
    for (const db::FieldDef &field : database->fieldDefs(table))
      expectedNames << QString(table) + "." + field.name;
  QStringList names;
  for (const QString &line : lines)
    names << line.section(": ", 0, 0);
  // Comparing the names alone checks both that every field appears and their order.
  EXPECT_EQ(names, expectedNames);
}

// With AskUpdateProgram set, the question is answered no, so the program keeps 4096; with
// NoAskUpdateProgram set, the program takes the defect's 8192.
TEST_F(FaultbkCliTest, TheQuestionToCopyTheCorrectionsFileInformationIsAnsweredNo) {
  const struct {
    RegBool preference;
    const char *programSize;  // after the save
  } cases[] = {{reg::AskUpdateProgram, "4096"}, {reg::NoAskUpdateProgram, "8192"}};
  qint64 number = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.preference.name);
    // Both preferences are cleared on every pass, because settings persist between cases and the
    // previous case left its own preference on.
    WriteSetting(reg::AskUpdateProgram, false);
    WriteSetting(reg::NoAskUpdateProgram, false);
    WriteSetting(c.preference, true);
    // Each case uses a fresh defect, 1 and then 2, so that neither sees the other's stored update.
    addDefect(number);
    const ToolRun run =
        cli({"update", "Tracker", "2.0", "App.exe", QString::number(number), "--set", "Correct.EXE Size=8192"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The defect's Correct record takes 8192 in both cases; only the Program row depends on the
    // preference.
    EXPECT_EQ(stored("Correct", key(number), "EXE Size"), "8192");
    db::Table program(database, "Program");
    program.open();
    ASSERT_TRUE(program.findKey({"Tracker", "2.0", "App.exe"}));
    EXPECT_EQ(program.asString("EXE Size"), c.programSize);
    ++number;
  }
}

// A script writes hours the same way on every station: "1.500" is one and a half hours
// under a comma locale too, and a comma is no decimal point.
TEST_F(FaultbkCliTest, HoursAreReadInTheCFormWhateverTheStationsLocale) {
  addDefect(5);
  // LC_ALL is saved here so it can be restored below; a null result means it was unset, and it is
  // then removed again rather than set to empty.
  const QByteArray before = qgetenv("LC_ALL");
  // The locale is set in this process's environment, so the tool processes started next inherit
  // it.
  qputenv("LC_ALL", "de_DE.UTF-8");
  const ToolRun dotted = cli({"update", "Tracker", "2.0", "App.exe", "5", "--set", "Correct.ActProgHrs=1.500"});
  const ToolRun comma = cli({"update", "Tracker", "2.0", "App.exe", "5", "--set", "Correct.EstProgHrs=2,5"});
  if (before.isNull())
    qunsetenv("LC_ALL");
  else
    qputenv("LC_ALL", before);
  ASSERT_EQ(dotted.status, 0) << dotted.err.toStdString();
  // "1.500" is read as a number and stored as 1.5, even under a locale whose decimal mark is a
  // comma.
  EXPECT_EQ(stored("Correct", key(5), "ActProgHrs"), "1.5");
  EXPECT_EQ(comma.status, 1);
  EXPECT_EQ(comma.err, "2,5 is not a valid number.\n");
  // The refused value left the field empty.
  EXPECT_EQ(stored("Correct", key(5), "EstProgHrs"), "");
}

TEST_F(FaultbkCliTest, RefusalsPrintOneLineAndChangeNothing) {
  addDefect(5);
  // These are command prefixes, each completed by one FIELD=VALUE or left as they are for the
  // usage case.
  const QStringList update5{"update", "Tracker", "2.0", "App.exe", "5", "--set"};
  const QStringList submit{"submit", "Tracker", "2.0", "App.exe", "--summary", "Crash"};
  const struct {
    const char *user;
    QStringList command;
    QString error;
  } cases[] = {
      {"ann", update5 + QStringList{"Defect.Colour=red"}, "Defect has no field \"Colour\"."},
      {"ann", update5 + QStringList{"Foo.Bar=1"},
       "\"Foo.Bar\" is no field of a defect: name a field of Defect, Origin, Workarnd or Correct."},
      {"ann", update5 + QStringList{"Defect.Program=Other.exe"},
       "Defect.Program is part of the defect's key and cannot be set."},
      {"ann", update5 + QStringList{"submitted=True"},
       "The defect editor does not let anyone change Defect.Submitted."},
      {"ann", update5 + QStringList{"Status=Closed"},
       "Defect.Status cannot be \"Closed\": choose one of \"Open\", \"Fixed\"."},
      {"ann", update5 + QStringList{"Correct.Tester=zed"},
       "Correct.Tester cannot be \"zed\": it must be empty or the name of a resource."},
      {"ann", update5 + QStringList{"Origin.\"Original Release\"=9.9"},
       "Origin.Original Release cannot be \"9.9\": it must be empty or a release of product \"Tracker\"."},
      {"ann", update5 + QStringList{"Priority=1000"}, "Defect.Priority must be a whole number from 1 to 999."},
      {"ann", update5 + QStringList{"AssignedDate=someday"}, "someday is not a valid date."},
      {"clerk", update5 + QStringList{"Status=Fixed"}, "You do not have the right to change Defect.Status."},
      {"reader", update5 + QStringList{"Summary=Other"}, "You do not have the right to change defects."},
      {"clerk", submit, "You do not have the right to create defects."},
      {"nobody", {"show", "Tracker", "2.0", "App.exe", "5"},
       "The user ID \"nobody\" is not set up in this data directory."},
      {"outsider", {"list", "Tracker", "2.0"}, "You do not have access rights to the product \"Tracker\"."},
      {"ann", {"update", "Tracker", "2.0", "App.exe", "9", "--set", "Summary=Other"},
       "Defect #9 of Product \"Tracker\", Release \"2.0\", Program \"App.exe\" does not exist."},
      {"ann", {"submit", "Tracker", "2.0", "Nope.exe", "--summary", "Crash"},
       "Release \"2.0\" of product \"Tracker\" has no program \"Nope.exe\"."},
      {"ann", {"show", "Tracker", "2.0", "App.exe", "5x"},
       "\"5x\" is not a defect number: type a whole number from 1 to 999999999."},
      {"ann", {"update", "Tracker", "2.0", "App.exe", "5"},
       "usage: faultbk-cli [--dbpath DIR] [--user ID] update PRODUCT RELEASE PROGRAM DEFECT --set FIELD=VALUE..."},
      // Refused after a number was taken: the reservation goes again.
      {"ann", submit + QStringList{"--set", "AssignedDate=someday"}, "someday is not a valid date."},
      {"ann", submit + QStringList{"--set", "Origin.Network Type=" + QString(41, u'n')},
       "The text for field \"Network Type\" of table \"Origin\" is longer than the field's 40 characters; nothing "
       "was written. Shorten the text to at most 40 characters."},
  };
  // A single snapshot is taken before every case, so a case that wrote anything would also fail
  // every later comparison.
  const QStringList before = snapshot(5);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.command.join(' ').toStdString() + " as " + c.user);
    const ToolRun run = cli(c.command, c.user);
    // Each refusal ends with status 1, the exact single line on standard error, and nothing on
    // standard output.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.error + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(snapshot(5), before);
  }
  // The last two cases were refused after a number was taken; the next submit still gets 6, the
  // number after defect 5, so neither of them used one up.
  EXPECT_EQ(cli({"submit", "Tracker", "2.0", "App.exe", "--summary", "Crash"}).out, "6\n") << "no number was lost";
}

TEST_F(FaultbkCliTest, AMissingRequiredFieldRefusesTheSubmitAndGivesItsNumberBack) {
  // This makes "Hardware Type" required for Open defects of Tracker 2.0; the submit's default
  // status is Open, as the first test shows.
  insert("ReqdFlds", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Status", "Open"},
                      {"ReqdFields", MemoText({"Hardware Type"})}});
  const ToolRun refused = cli({"submit", "Tracker", "2.0", "App.exe", "--summary", "Crash"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "You must enter a value for \"Hardware Type\".\n");
  EXPECT_EQ(refused.out, "");
  // No Defect row remains, so the number taken for the refused submit was given back with its
  // records.
  EXPECT_EQ(count("Select Count(*) from Defect"), 0);

  const ToolRun accepted =
      cli({"submit", "Tracker", "2.0", "App.exe", "--summary", "Crash", "--set", "Origin.Hardware=x86"});
  EXPECT_EQ(accepted.status, 0) << accepted.err.toStdString();
  // The accepted submit gets number 1, the same number the refused one had taken.
  EXPECT_EQ(accepted.out, "1\n");
}

TEST_F(FaultbkCliTest, ADefectHeldByAnotherStationGetsTheEnginesMessageWhileItsUserMayWorkOn) {
  addDefect(5);
  addDefect(6);
  // TestStation drives a separate process on the same data directory, and each of its commands
  // answers "ok" when it succeeds.
  TestStation other(data.path());
  // ann has the program open: it holds her user lock.
  ASSERT_EQ(other.run({"insert", "userlock.db", "UserID=ann"}), "ok");
  ASSERT_EQ(other.run({"edit", "userlock.db", "ann"}), "ok");
  // Only defect 5's Origin record is held, so the update must fail for that one record while its
  // Defect record could still be edited.
  ASSERT_EQ(other.run({"edit", "Origin", "Tracker", "2.0", "App.exe", "5"}), "ok");

  const ToolRun held = cli({"update", "Tracker", "2.0", "App.exe", "5", "--set", "Status=Fixed"});
  EXPECT_EQ(held.status, 1);
  // The tool prints the engine's own text for a locked record, with nothing added.
  EXPECT_EQ(held.err, db::EngineErrorText(db::ErrRecordLocked) + "\n");
  EXPECT_EQ(stored("Defect", key(5), "Status"), "Open");

  // show only reads, so the held Origin record does not stop it.
  EXPECT_EQ(cli({"show", "Tracker", "2.0", "App.exe", "5"}).status, 0);
  // Defect 6 has no held record, so ann updates it while the other station still holds her user
  // lock.
  const ToolRun free = cli({"update", "Tracker", "2.0", "App.exe", "6", "--set", "Status=Fixed"});
  EXPECT_EQ(free.status, 0) << free.err.toStdString();
  EXPECT_EQ(stored("Defect", key(6), "Status"), "Fixed");
}

TEST_F(FaultbkCliTest, SubmitsAndCopiesAtOnceNeverShareANumber) {
  addDefect(1);
  // Four rounds of four submits give 16 numbers, and the copier adds 20, so 36 new numbers in all.
  constexpr int Lanes = 4, Rounds = 4, Copies = 20;
  QProcess copier;
  // The copier repeats defect 1 twenty times, pausing 25 ms between copies, so that its copies
  // fall between the rounds of submits.
  copier.start(QStringLiteral(FB_DEFECT_COPIER),
               {data.path(), "Tracker", "2.0", "App.exe", "1", QString::number(Copies), "25"});
  QStringList numbers;
  for (int round = 0; round < Rounds; ++round) {
    std::vector<std::unique_ptr<QProcess>> lanes;
    // Each round starts four submits at once and waits for all of them before the next round
    // begins.
    for (int lane = 0; lane < Lanes; ++lane) {
      lanes.push_back(std::make_unique<QProcess>());
      lanes.back()->start(QStringLiteral(FAULTBK_CLI),
                          arguments({"submit", "Tracker", "2.0", "App.exe", "--summary",
                                     QStringLiteral("Lane %1, round %2").arg(lane).arg(round)}));
    }
    for (auto &process : lanes) {
      // Finished waits for the process to end and collects its status and output.
      const ToolRun run = Finished(*process);
      ASSERT_EQ(run.status, 0) << run.err.toStdString();
      // A submit prints its number followed by a newline; trimming leaves only the number.
      numbers << run.out.trimmed();
    }
  }
  const ToolRun copied = Finished(copier);
  ASSERT_EQ(copied.status, 0) << copied.out.toStdString() << copied.err.toStdString();
  // The copier prints one number per line.
  numbers << copied.out.split('\n', Qt::SkipEmptyParts);

  const int created = Lanes * Rounds + Copies;
  ASSERT_EQ(numbers.size(), created);
  // The set is as large as the list only if no two processes took the same number.
  EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), created) << numbers.join(' ').toStdString();
  // There are 37 Defect rows: the 36 created plus defect 1.
  EXPECT_EQ(count("Select Count(*) from Defect"), created + 1);
  // The join counts only defects that have all four records, so matching the Defect count means no
  // creation left a defect half written.
  EXPECT_EQ(count("Select Count(*) from Defect, Origin, Workarnd, Correct where "
                  "Defect.Product = Origin.Product and Defect.Release = Origin.Release and "
                  "Defect.Program = Origin.Program and Defect.Defect = Origin.Defect and "
                  "Defect.Product = Workarnd.Product and Defect.Release = Workarnd.Release and "
                  "Defect.Program = Workarnd.Program and Defect.Defect = Workarnd.Defect and "
                  "Defect.Product = Correct.Product and Defect.Release = Correct.Release and "
                  "Defect.Program = Correct.Program and Defect.Defect = Correct.Defect"),
            created + 1);
}

TEST_F(FaultbkCliTest, ListPrintsTheMainWindowsDefectListingOfTheRelease) {
  // The defects are added out of order and marked High, a severity the release's SevOrder lists.
  for (const qint64 number : {3, 1, 2}) {
    addDefect(number);
    setStored("Defect", number, "Severity", "High");
  }
  // A tab inside the summary would split a column unless the listing escapes it.
  setStored("Defect", 2, "Summary", "Tab\there");

  const ToolRun listed = cli({"list", "Tracker", "2.0"});
  ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
  const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
  // This is the statement the main window builds for the release, used here for its field names
  // and their order.
  db::Query listing(database, MakeSQL(database, ListKind::Defect, "Tracker", "2.0", "", ""));
  listing.open();
  // The output is one header line followed by the three defect rows.
  ASSERT_EQ(lines.size(), 4);
  const QStringList columns = listing.fieldNames();
  // The header is the listing's field names joined by tabs, in the statement's order.
  EXPECT_EQ(lines[0], columns.join('\t'));
  const int defectColumn = columns.indexOf("Defect");
  const int summaryColumn = columns.indexOf("Summary");
  for (int row = 1; row <= 3; ++row) {
    const QStringList values = lines[row].split('\t');
    ASSERT_EQ(values.size(), columns.size()) << row;
    // The rows come out as defects 1, 2 and 3, although they were added in the order 3, 1, 2.
    EXPECT_EQ(values[defectColumn], QString::number(row));
    // Row 2 shows the tab as a backslash and t, so its line still splits into exactly as many
    // values as there are columns.
    EXPECT_EQ(values[summaryColumn], row == 2 ? "Tab\\there" : "Crash");
  }
}

TEST_F(FaultbkCliTest, ListThroughAViewNarrowsAndOrdersAsTheWindowDoes) {
  for (const qint64 number : {1, 2, 3, 4}) {
    // Defect 3 is Closed and defect 2 is Low, so only 1 and 4 are Open and High, which is what the
    // view keeps.
    addDefect(number, number == 3 ? "Closed" : "Open");
    setStored("Defect", number, "Severity", number == 2 ? "Low" : "High");
  }
  ViewFilter filter;
  filter.defectStatus = {{"Open"}, {"Closed"}};
  filter.severity = {{"High"}, {"Low"}};
  // The first sort key is the defect number with the true flag, and the rows come out 4 and then
  // 1.
  filter.sort[0] = {"Defect Number", true};
  // The view is stored in filters.DB under its product, release and name, which is what --view
  // looks up.
  db::Table views(database, "filters.DB");
  views.open();
  views.insert();
  views.setValue("Product", "Tracker");
  views.setValue("Release", "2.0");
  views.setValue("Filter Name", "Open High's");
  WriteViewFilter(views, filter);
  views.post();

  const ToolRun listed = cli({"list", "Tracker", "2.0", "--view", "Open High's"});
  ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
  const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  const int defectColumn = lines[0].split('\t').indexOf("Defect");
  // value() returns an empty string if the Defect column were missing, so the comparison fails
  // instead of indexing out of range.
  EXPECT_EQ(lines[1].split('\t').value(defectColumn), "4");
  EXPECT_EQ(lines[2].split('\t').value(defectColumn), "1");
  // The window's statement for the same release and view lists the same rows.
  const FixedWorkingContext window({.product = "Tracker", .release = "2.0", .viewFilter = "Open High's"});
  db::Query listing(database, MakeSQL(database, ListKind::Defect, "Tracker", "2.0", "", ""));
  listing.open();
  EXPECT_EQ(listing.recordCount(), 2);
  EXPECT_EQ(listing.asInteger("Defect"), 4);

  const struct {
    QStringList arguments;
    QString error;
  } refused[] = {
      {{"list", "Tracker", "2.0", "--view", "Gone"}, "The filter \"Gone\" was not found.\n"},
      {{"show", "Tracker", "2.0", "App.exe", "1", "--view", "Open High's"}, "--view belongs to list.\n"},
  };
  // Each refusal has status 1, an empty standard output and exactly the expected message.
  for (const auto &r : refused) {
    const ToolRun run = cli(r.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, r.error);
  }
}

TEST_F(FaultbkCliTest, TheDataDirectoryAndUserAreThoseStartUpFindsButNeverANewOne) {
  addDefect(5);
  const QStringList show5{"show", "Tracker", "2.0", "App.exe", "5"};
  WriteSetting(reg::DatabaseLocation, data.path());
  WriteSetting(reg::UserID, "ann");
  // With the location and the user stored in the settings, show needs neither --dbpath nor --user.
  const ToolRun stored = run(show5);
  EXPECT_EQ(stored.status, 0) << stored.err.toStdString();

  // --dbpath wins over the stored location, for the shared options too.
  TempDataDirectory elsewhere;
  // The stored location now names a second data directory that has no UserSec row for ann.
  WriteSetting(reg::DatabaseLocation, elsewhere.path());
  setOption("LogDefectChanges", 1);
  const ToolRun given =
      run({"--dbpath", data.path(), "submit", "Tracker", "2.0", "App.exe", "--summary", "Logged"});
  EXPECT_EQ(given.status, 0) << given.err.toStdString();
  // A Created history row for defect 6 shows that LogDefectChanges was read from the options of
  // the directory given with --dbpath.
  EXPECT_EQ(history(key(6)), QStringList{"|Created||"});
  // Without --dbpath, the tool opens the stored location, where ann is not set up.
  EXPECT_EQ(run(show5).err, "The user ID \"ann\" is not set up in this data directory.\n");

  QTemporaryDir empty;
  // An empty directory is refused and stays empty, so the tool never creates a database where it
  // finds none.
  const ToolRun none = run(QStringList{"--dbpath", empty.path()} + show5);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "There is no Faultbook database in \"" + empty.path() + "\".\n");
  EXPECT_FALSE(db::Database::isDataDirectory(empty.path()));
  EXPECT_EQ(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(FaultbkCliTest, ADirectoryThatRequiresALoginTakesOnlyTheUsersPassword) {
  addDefect(5);
  {
    db::Table userSec(database, "UserSec");
    userSec.open();
    ASSERT_TRUE(userSec.findKey({"ann"}));
    userSec.edit();
    // StoredPassword turns the text into the form kept in UserPassword.
    userSec.setValue("UserPassword", StoredPassword("Ann's Key"));
    userSec.post();
  }
  // With Require Login set, every command asks for the user's password.
  setOption("Require Login", 1);
  const QStringList show5{"show", "Tracker", "2.0", "App.exe", "5"};
  const struct {
    const char *name;
    QString user;
    QByteArray input;
    std::optional<QString> password;
    QString err;
  } cases[] = {
      {"from the environment", "ann", {}, "ann's key ", ""},
      {"the environment before the input", "ann", "ANN'S KEY\n", "ann", "The Password is incorrect.\n"},
      {"a line of standard input", "ann", "ANN'S KEY\n", std::nullopt, ""},
      {"wrong", "ann", {}, "anns key", "The Password is incorrect.\n"},
      {"none", "ann", {}, std::nullopt, "The Password is incorrect.\n"},
      {"no such user", "nobody", {}, "ann's key", "The User ID does not exist.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // When the environment gives a password, that one is used: with "ann" there, the correct line
    // on standard input does not rescue the login.
    const ToolRun ran = run(arguments(show5, c.user), c.input, c.password);
    EXPECT_EQ(ran.err, c.err);
    // The status is 0 exactly when no error is expected, and output appears only on success.
    EXPECT_EQ(ran.status, c.err.isEmpty() ? 0 : 1);
    EXPECT_EQ(ran.out.isEmpty(), !c.err.isEmpty());
  }
}

TEST_F(FaultbkCliTest, PasswdChangesTheUsersOwnPasswordOnlyAfterTheOldOne) {
  // The input lines are old, new and confirmation; ann has no password yet, so the old line is
  // empty, and " FIRST KEY" still confirms "first key".
  const ToolRun first = run(arguments({"passwd"}), "\nfirst key\n FIRST KEY\n", std::nullopt);
  EXPECT_EQ(first.status, 0) << first.err.toStdString();
  EXPECT_EQ(first.err, "Your password has been changed.\n");
  const QString stored = storedPassword("ann");
  // The stored value begins with that prefix rather than the typed text, and PasswordMatches is
  // what tests it.
  EXPECT_TRUE(stored.startsWith("$y$"));
  // "First Key" matches although "first key" was typed, because letter case does not count.
  EXPECT_TRUE(PasswordMatches(stored, "First Key"));

  const struct {
    const char *name;
    QByteArray input;
    QString err;
  } refused[] = {
      {"no old password", "\nnew\nnew\n", "The Old Password is incorrect.\n"},
      {"wrong old password", "first\nnew\nnew\n", "The Old Password is incorrect.\n"},
      {"confirmation differs", "first key\nnew\nnwe\n", "The Password and the Confirmation do not match.\n"},
      {"confirmation missing", "first key\nnew\n", "The Password and the Confirmation do not match.\n"},
  };
  // Each refusal must leave the stored password exactly as the first change left it.
  for (const auto &c : refused) {
    SCOPED_TRACE(c.name);
    const ToolRun ran = run(arguments({"passwd"}), c.input, std::nullopt);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, c.err);
    EXPECT_EQ(storedPassword("ann"), stored);
  }

  // Where a login is required, the old password is all passwd asks for, and the new
  // one is the one that logs in.
  setOption("Require Login", 1);
  // Here the old password on standard input also serves as the login, and the next two lines set
  // and confirm the new one.
  EXPECT_EQ(run(arguments({"passwd"}), "first key\nnew key\nnew key\n", std::nullopt).status, 0);
  const QStringList list{"list", "Tracker", "2.0"};
  // From now on the new key logs in and the old one is refused.
  EXPECT_EQ(run(arguments(list), {}, "new key").status, 0);
  EXPECT_EQ(run(arguments(list), {}, "first key").err, "The Password is incorrect.\n");
}

TEST_F(FaultbkCliTest, ReportWritesABuiltInReportAndRefusesWhatItCannotWrite) {
  const QString text = QDir(data.path()).filePath("stats.txt");
  const ToolRun written =
      cli({"report", "17", "Tracker", "2.0", "--format", "text", "--output", text});
  ASSERT_EQ(written.status, 0) << written.err.toStdString();
  // The output names the report's title and its page count before the path it wrote.
  EXPECT_TRUE(written.out.startsWith("Wrote Release Statistics By Severity (1 pages) to ")) << written.out.toStdString();
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString listing = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(listing.contains("RELEASE STATISTICS BY SEVERITY")) << listing.toStdString();
  EXPECT_TRUE(listing.contains("Total Entries for Tracker - 2.0:")) << listing.toStdString();

  const QString pdf = QDir(data.path()).filePath("summary.pdf");
  // With no --format, the file written to summary.pdf begins with the PDF signature.
  EXPECT_EQ(cli({"report", "10", "Tracker", "2.0", "--output", pdf}).status, 0);
  QFile pdfFile(pdf);
  ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdfFile.read(4) == "%PDF");

  struct Refusal {
    QStringList command;
    const char *says;
  };
  // Each refusal is matched by a part of its message; writing to /dev/full fails for lack of
  // space, which is the case for an output that cannot be written.
  const Refusal refusals[] = {
      {{"report", "99", "Tracker", "2.0", "--output", text}, "There is no built-in report with the code \"99\""},
      {{"report", "14", "Tracker", "2.0", "--output", text}, "runs only in the program"},
      {{"report", "12", "Tracker", "2.0", "--output", text}, "name it with --program"},
      {{"report", "10", "Tracker", "9.9", "--output", text}, "9.9"},
      {{"report", "10", "Tracker", "2.0", "--format", "rtf", "--output", text}, "Unknown format \"rtf\""},
      {{"report", "10", "Tracker", "2.0", "--format", "text", "--output", "/dev/full"}, "could not be written"},
      {{"report", "10", "Tracker", "2.0"}, "usage: faultbk-cli"},
  };
  for (const Refusal &refusal : refusals) {
    const ToolRun refused = cli(refusal.command);
    EXPECT_EQ(refused.status, 1) << refusal.command.join(' ').toStdString();
    EXPECT_TRUE(refused.err.contains(QLatin1String(refusal.says))) << refused.err.toStdString();
  }
  // The refusals left the file that was written before as it was.
  file.seek(0);
  EXPECT_EQ(QString::fromUtf8(file.readAll()), listing);
}

// The deletes and moves: "Program Defect Summary" of every defect per release.
class FaultbkCliCascadeTest : public FaultbkCliTest {
protected:
  // The cascade fixture adds release 3.0, a keeper lacking every delete and move right, and
  // defects 1 and 2 of App.exe in 2.0.
  void SetUp() override {
    FaultbkCliTest::SetUp();
    insert("Release", {{"Product", "Tracker"}, {"Release", "3.0"}});
    addUser("keeper", RightsWithout({Right::ProgramDelete, Right::DefectDelete, Right::ReleaseDelete,
                                     Right::ProgramMove, Right::DefectMove}));
    addDefect(1);
    addDefect(2);
  }

  QStringList defects(const QString &release) {
    // The release is spliced into the SQL as a quoted literal; only the tests' own names are ever
    // passed.
    db::Query query(database, "Select Program, Defect, Summary from Defect where Release = '" + release +
                                  "' Order By Program, Defect");
    query.open();
    QStringList rows;
    for (; !query.eof(); query.next())
      rows << query.asString("Program") + " " + query.asString("Defect") + " " + query.asString("Summary");
    return rows;
  }

  // Every row of the tables a delete or move changes.
  QStringList everything() {
    QStringList rows;
    // These are the six tables the cascades touch; DefChgs is not part of the comparison.
    for (const char *table : {"Release", "Program", "Defect", "Origin", "Workarnd", "Correct"}) {
      db::Query query(database, QString("Select * from ") + table);
      query.open();
      for (; !query.eof(); query.next())
        rows << QString(table) + ": " + SaveFieldValues(query).join('|');
    }
    return rows;
  }
};

TEST_F(FaultbkCliCascadeTest, MoveAndDeleteRunTheWindowsCascades) {
  // Release 3.0 has no programs yet, so moving defect 2 there also creates App.exe in it.
  const ToolRun moved = cli({"move", "Tracker", "2.0", "App.exe", "2", "--to", "Tracker", "3.0"});
  ASSERT_EQ(moved.status, 0) << moved.err.toStdString();
  EXPECT_EQ(defects("3.0"), QStringList({"App.exe 2 Crash"}));  // its program made there first
  EXPECT_EQ(count("Select Count(*) from Program where Release = '3.0'"), 1);

  // A move within the same release that gives --program renames the program: defect 1 is now under
  // Core.exe.
  const ToolRun renamed = cli({"move", "Tracker", "2.0", "App.exe", "--to", "Tracker", "2.0", "--program", "Core.exe"});
  ASSERT_EQ(renamed.status, 0) << renamed.err.toStdString();
  EXPECT_EQ(renamed.err, "Defects associated with this program have been moved.\n");
  EXPECT_EQ(defects("2.0"), QStringList({"Core.exe 1 Crash"}));

  // Onto an existing program, only with --overwrite.
  const QStringList before = everything();
  // App.exe exists in 3.0 since defect 2's move, so without --overwrite this move is refused and
  // nothing changes.
  const ToolRun refused = cli({"move", "Tracker", "2.0", "Core.exe", "--to", "Tracker", "3.0", "--program", "App.exe"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Program \"App.exe\" already exists in Product \"Tracker\", Release \"3.0\".  Use "
                         "--overwrite to overwrite it.\n");
  EXPECT_EQ(everything(), before);
  const ToolRun overwritten =
      cli({"move", "Tracker", "2.0", "Core.exe", "--to", "Tracker", "3.0", "--program", "App.exe", "--overwrite"});
  ASSERT_EQ(overwritten.status, 0) << overwritten.err.toStdString();
  // After the overwrite, 3.0's App.exe holds defect 1 from Core.exe as well as defect 2, which it
  // already had.
  EXPECT_EQ(defects("3.0"), QStringList({"App.exe 1 Crash", "App.exe 2 Crash"}));

  // The deletes go from small to large: one defect, then the program, then the release, leaving
  // only release 2.0.
  ASSERT_EQ(cli({"delete", "Tracker", "3.0", "App.exe", "1"}).status, 0);
  EXPECT_EQ(defects("3.0"), QStringList({"App.exe 2 Crash"}));
  ASSERT_EQ(cli({"delete", "Tracker", "3.0", "App.exe"}).status, 0);
  EXPECT_EQ(defects("3.0"), QStringList());
  ASSERT_EQ(cli({"delete-release", "Tracker", "3.0"}).status, 0);
  EXPECT_EQ(count("Select Count(*) from Release"), 1);
}

// Refused or failed: one line on standard error, status 1, nothing changed.
TEST_F(FaultbkCliCascadeTest, ARefusedOrFailedCommandChangesNothing) {
  TestStation other(data.path());
  // The locked-record text leads each cascade message, followed by the cascade's own explanation.
  const QString locked = "Record locked by another user.  ";
  const struct {
    const char *name;
    QStringList held;  // the other station's
    QStringList command;
    QString user;
    QString err;
  } cases[] = {
      {"program delete, an Origin held", {"edit", "Origin", "Tracker", "2.0", "App.exe", "2"},
       {"delete", "Tracker", "2.0", "App.exe"}, "ann",
       locked + "Faultbook was unable to delete all defects for this program.  Some defects may be locked by other "
                "users at this time.  This program will not be deleted.  Some defects for this program may remain."},
      {"release delete, the release held", {"edit", "Release", "Tracker", "2.0"},
       {"delete-release", "Tracker", "2.0"}, "ann",
       locked + "Faultbook was unable to delete all programs for this release.  Some programs or defects may be "
                "locked by other users at this time.  This release will not be deleted.  Some programs for this "
                "release may remain."},
      {"program move, an Origin held", {"edit", "Origin", "Tracker", "2.0", "App.exe", "1"},
       {"move", "Tracker", "2.0", "App.exe", "--to", "Tracker", "3.0", "--program", "New.exe"}, "ann",
       "Record locked by another user."},
      {"defect move onto an existing defect", {},
       {"move", "Tracker", "2.0", "App.exe", "1", "--to", "Tracker", "3.0"}, "ann",
       "Defect #1 already exists for Product \"Tracker\", Release \"3.0\", Program \"App.exe\".  Use --overwrite "
       "to overwrite it."},
      {"no right to delete", {}, {"delete", "Tracker", "2.0", "App.exe", "1"}, "keeper",
       "You do not have the right to delete defects."},
      {"no right to move", {}, {"move", "Tracker", "2.0", "App.exe", "--to", "Tracker", "3.0"}, "keeper",
       "You do not have the right to move programs."},
      {"no product access", {}, {"delete-release", "Tracker", "2.0"}, "outsider",
       "You do not have access rights to the product \"Tracker\"."},
      {"a missing defect", {}, {"delete", "Tracker", "2.0", "App.exe", "9"}, "ann",
       "Defect #9 of Product \"Tracker\", Release \"2.0\", Program \"App.exe\" does not exist."},
      {"--to without copy or move", {}, {"delete", "Tracker", "2.0", "App.exe", "--to", "Tracker", "3.0"}, "ann",
       "usage: faultbk-cli [--dbpath DIR] [--user ID] delete PRODUCT RELEASE PROGRAM [DEFECT]"},
  };
  // Program App.exe with defect 1 in 3.0 makes the defect move collide; they are inserted before
  // the snapshot, so every case is compared with them present.
  insert("Program", {{"Product", "Tracker"}, {"Release", "3.0"}, {"Program", "App.exe"}});
  insert("Defect", {{"Product", "Tracker"}, {"Release", "3.0"}, {"Program", "App.exe"}, {"Defect", 1}});
  const QStringList before = everything();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.held.isEmpty()) {
      // The other station takes the case's record first; held[1] is the table name, which cancel
      // needs afterwards.
      ASSERT_EQ(other.run(c.held), "ok");
    }
    const ToolRun run = cli(c.command, c.user);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.toStdString(), (c.err + "\n").toStdString());
    EXPECT_EQ(run.out, "");
    // Comparing every row after each case also catches a cascade that deleted some defects before
    // it hit the held one.
    EXPECT_EQ(everything(), before);
    if (!c.held.isEmpty()) {
      // The held record is released before the next case, so locks never build up across cases.
      ASSERT_EQ(other.run({"cancel", c.held[1]}), "ok");
    }
  }
}

// Copies: a defect and a whole program into another release, refusals that change
// nothing, and a copy killed half way.
class FaultbkCliCopyTest : public FaultbkCliTest {
protected:
  void SetUp() override {
    FaultbkCliTest::SetUp();
    // The target release lists only High among its severities.
    insert("Release", {{"Product", "Tracker"}, {"Release", "3.0"}, {"SeverityList", "High"}});
  }
  int inTarget(const QString &table) {
    // Counts a table's rows in Tracker 3.0, the copy's target.
    return count("Select Count(*) from " + table + " where Product = 'Tracker' and Release = '3.0'");
  }
  // `defects` defects of App.exe in release 2.0 made by statement, each with its four
  // records and two history rows: enough that a long command is still at work after
  // its first batch is committed, on a fast machine too.
  QStringList fillRelease(int defects) {
    // The recursive CTE yields 1 to defects, so one statement makes every Defect row.
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(d) AS (SELECT 1 UNION ALL SELECT d + 1 FROM n WHERE d < %1) ").arg(defects);
    QStringList fill{"BEGIN",
                     numbers + "INSERT INTO Defect (Product, Release, Program, Defect, Status, Summary) SELECT 'Tracker', "
                               "'2.0', 'App.exe', d, 'Open', 'Crash' FROM n"};
    // The other three records are copied from the keys of every Defect row present; in these tests
    // those are only the rows just made.
    for (const char *table : {"Origin", "Workarnd", "Correct"})
      fill << QStringLiteral("INSERT INTO %1 (Product, Release, Program, Defect) SELECT Product, Release, Program, "
                             "Defect FROM Defect")
                  .arg(QLatin1String(table));
    // Each defect gets two DefChgs rows, T1 and T2, which is the 2 × defects that
    // expectWholeDefects expects.
    for (const char *change : {"T1", "T2"})
      fill << QStringLiteral("INSERT INTO DefChgs (Product, Release, Program, Defect, TransactionID, FieldChanged) "
                             "SELECT Product, Release, Program, Defect, '%1', 'Status' FROM Defect")
                  .arg(QLatin1String(change));
    // The list begins with BEGIN but has no COMMIT; callers add their statements and the COMMIT.
    return fill;
  }
  // Starts the tool, waits until `started` says it has committed part of its work, and
  // kills it there.
  void killPartWay(const QStringList &command, const std::function<bool()> &started) {
    QProcess tool;
    tool.start(QStringLiteral(FAULTBK_CLI), arguments(command));
    // started is polled every 20 ms for at most 60 s, and only while the tool still runs; the tool
    // is killed in every case, and the callers' checks tell a finished or a timed-out run apart.
    ASSERT_TRUE(tool.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!started() && tool.state() == QProcess::Running && waited.elapsed() < 60000)
      QThread::msleep(20);
    tool.kill();
    tool.waitForFinished();
  }
  // Each defect of the release is whole: its records and its history, or none of them.
  void expectWholeDefects(const QString &release) {
    // Counts a table's rows for Tracker and the given release.
    const auto rows = [&](const QString &table) {
      return count("Select Count(*) from " + table + " where Product = 'Tracker' and Release = '" + release + "'");
    };
    const int defects = rows("Defect");
    EXPECT_EQ(rows("Origin"), defects);
    EXPECT_EQ(rows("Workarnd"), defects);
    EXPECT_EQ(rows("Correct"), defects);
    EXPECT_EQ(rows("DefChgs"), 2 * defects);
    // No DefChgs row may be left without its Defect; the join matches release and defect only,
    // since every defect here belongs to App.exe.
    EXPECT_EQ(count("Select Count(*) from DefChgs c where Release = '" + release +
                    "' and not exists (Select * from Defect d where d.Release = c.Release and d.Defect = c.Defect)"),
              0);
  }
};

TEST_F(FaultbkCliCopyTest, ADefectIsCopiedWithItsProgramAndReplacedOnlyWithOverwrite) {
  addDefect(1);
  const QStringList copy{"copy", "Tracker", "2.0", "App.exe", "1", "--to", "Tracker", "3.0"};
  const ToolRun copied = cli(copy);
  ASSERT_EQ(copied.status, 0) << copied.err.toStdString();
  // copy prints the number of the defect it copied.
  EXPECT_EQ(copied.out, "1\n");
  EXPECT_EQ(inTarget("Program"), 1);
  // The four records arrived together with the program, which is made in 3.0 because it was
  // missing there.
  EXPECT_EQ(inTarget("Defect") + inTarget("Origin") + inTarget("Workarnd") + inTarget("Correct"), 4);

  // Changing the target's summary lets the refused copy and the overwrite be told apart.
  database->execute("UPDATE Defect SET Summary = 'Changed' WHERE Release = '3.0'");
  const ToolRun refused = cli(copy);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Defect #1 of Program \"App.exe\" of Product \"Tracker\", Release \"3.0\" already exists: "
                         "give --overwrite to replace it.\n");
  EXPECT_EQ(refused.out, "");
  // The refused copy left the changed summary in place.
  EXPECT_EQ(count("Select Count(*) from Defect where Release = '3.0' and Summary = 'Changed'"), 1);

  const ToolRun replaced = cli(copy + QStringList{"--overwrite"});
  ASSERT_EQ(replaced.status, 0) << replaced.err.toStdString();
  // The overwrite replaced the target with the source's "Crash".
  EXPECT_EQ(count("Select Count(*) from Defect where Release = '3.0' and Summary = 'Crash'"), 1);
}

TEST_F(FaultbkCliCopyTest, RefusalsPrintOneLineAndChangeNothing) {
  addDefect(1);
  const struct {
    const char *name;
    QStringList command;
    QString user;
    QString error;
  } cases[] = {
      {"no target", {"copy", "Tracker", "2.0", "App.exe"}, "ann",
       "usage: faultbk-cli [--dbpath DIR] [--user ID] copy PRODUCT RELEASE PROGRAM [DEFECT] --to PRODUCT RELEASE "
       "[--program NAME] [--overwrite]"},
      {"a product the user may not reach", {"copy", "Tracker", "2.0", "App.exe", "--to", "Tracker", "3.0"},
       "outsider", "You do not have access rights to the product \"Tracker\"."},
      {"no right to create programs", {"copy", "Tracker", "2.0", "App.exe", "--to", "Tracker", "3.0"}, "noprograms",
       "You do not have the right to create programs."},
      {"a defect without the right to create programs", {"copy", "Tracker", "2.0", "App.exe", "1", "--to", "Tracker",
                                                          "3.0"}, "noprograms",
       "You do not have the right to create programs."},
      {"the same release", {"copy", "Tracker", "2.0", "App.exe", "--to", "Tracker", "2.0", "--overwrite"}, "ann",
       "The source release and the target release cannot be the same."},
      {"a missing target release", {"copy", "Tracker", "2.0", "App.exe", "1", "--to", "Tracker", "9.0"}, "ann",
       "Product \"Tracker\" has no release \"9.0\"."},
      {"a missing target program", {"copy", "Tracker", "2.0", "App.exe", "1", "--to", "Tracker", "3.0", "--program",
                                    "Gone.exe"}, "ann",
       "Release \"3.0\" of product \"Tracker\" has no program \"Gone.exe\"."},
      {"a defect that is not there", {"copy", "Tracker", "2.0", "App.exe", "7", "--to", "Tracker", "3.0"}, "ann",
       "Defect #7 of Program \"App.exe\" of Product \"Tracker\", Release \"2.0\" does not exist."},
      {"options of copy elsewhere", {"show", "Tracker", "2.0", "App.exe", "1", "--overwrite"}, "ann",
       "--program and --overwrite belong to copy and move, --to to them and to the mails and messages."},
  };
  // noprograms lacks only ProgramCreate; it is added before the loop, since two of the cases run
  // as this user.
  addUser("noprograms", RightsWithout({Right::ProgramCreate}));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = cli(c.command, c.user);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.error + "\n");
    EXPECT_EQ(run.out, "");
    // After every case, neither a program nor a defect exists in 3.0.
    EXPECT_EQ(inTarget("Program") + inTarget("Defect"), 0);
  }
}

// Runs statements straight on the data directory's database file, as a fixture that
// is too large to write record by record.
void RunOnDatabaseFile(const QString &directory, const QStringList &statements) {
  // The sqlite3 handle can be set even when the open fails, so the unique_ptr takes ownership
  // before rc is checked and closes it on every return, including a failed ASSERT.
  sqlite3 *opened = nullptr;
  const int rc = sqlite3_open(QDir(directory).filePath("faultbk.sqlite").toUtf8().constData(), &opened);
  const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> connection(opened, sqlite3_close);
  ASSERT_EQ(rc, SQLITE_OK);
  // Execution stops at the first statement that fails, and the failure reports SQLite's error
  // text.
  for (const QString &sql : statements)
    ASSERT_EQ(sqlite3_exec(connection.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(connection.get());
}

// Killed while it copies a program, the copy leaves every defect of the target either
// wholly copied, wholly as it was, or absent.
TEST_F(FaultbkCliCopyTest, AProgramCopyKilledHalfWayLeavesEveryDefectWholeOrAbsent) {
  // Every even number is in the target already.
  constexpr int Defects = 100000;
  QStringList fill = fillRelease(Defects);
  // The target program already exists, so the copy only fills in defects.
  fill << "INSERT INTO Program (Product, Release, Program) VALUES ('Tracker', '3.0', 'App.exe')";
  // Each pair's field list is appended after Defect in both the column list and the select list,
  // so every table also copies its extra columns.
  for (const auto &[table, fields] : {std::pair{"Defect", ", Status, Summary"}, std::pair{"Origin", ""},
                                      std::pair{"Workarnd", ""}, std::pair{"Correct", ""},
                                      std::pair{"DefChgs", ", TransactionID, FieldChanged"}})
    fill << QStringLiteral("INSERT INTO %1 (Product, Release, Program, Defect%2) SELECT Product, '3.0', Program, "
                           "Defect%2 FROM %1 WHERE Release = '2.0' AND Defect % 2 = 0")
                .arg(QLatin1String(table), QLatin1String(fields));
  // Marking the target's records 'Old' lets each defect show whether it is still the old one or
  // the copy's.
  fill << "UPDATE Defect SET Summary = 'Old' WHERE Release = '3.0'"
       << "UPDATE Origin SET Technician = 'Old' WHERE Release = '3.0'" << "COMMIT";
  // The 100000 defects go in as one transaction written straight to the file, which is far faster
  // than the record-by-record helpers.
  RunOnDatabaseFile(data.path(), fill);
  const auto copiedDefects = [&] { return count("Select Count(*) from Defect where Release = '3.0' and Summary = 'Crash'"); };
  // The copy is killed once any target defect shows "Crash", that is, once a first batch has
  // committed.
  killPartWay({"copy", "Tracker", "2.0", "App.exe", "--to", "Tracker", "3.0", "--overwrite"},
              [&] { return copiedDefects() > 0; });
  const int copied = copiedDefects();
  EXPECT_GT(copied, 0);
  // Had the copy finished, all 100000 target defects would show "Crash".
  EXPECT_LT(copied, Defects) << "the copy ended before it was killed";
  // Each defect there has its records and its history, all of the copy or all as it was.
  expectWholeDefects("3.0");
  // In each target defect, Defect and Origin must both still be Old or both be copied; a mismatch
  // would mean a defect was half replaced.
  EXPECT_EQ(count("Select Count(*) from Defect d, Origin o where d.Release = '3.0' and o.Release = '3.0' and "
                  "o.Defect = d.Defect and (d.Summary = 'Old') <> (o.Technician = 'Old')"),
            0);
}

// A large release is deleted in runs: killed part-way, what is left is whole, and the
// same command run again finishes the deletion.
TEST_F(FaultbkCliCopyTest, AReleaseDeleteKilledHalfWayLeavesWholeDefectsAndFinishesWhenRunAgain) {
  constexpr int Defects = 100000;
  // fillRelease leaves the transaction open, so COMMIT is added here.
  RunOnDatabaseFile(data.path(), fillRelease(Defects) << "COMMIT");
  const auto left = [&] { return count("Select Count(*) from Defect where Release = '2.0'"); };
  // The deletion is killed once the 2.0 Defect count drops below the full count.
  killPartWay({"delete-release", "Tracker", "2.0"}, [&] { return left() < Defects; });
  EXPECT_LT(left(), Defects);
  EXPECT_GT(left(), 0) << "the deletion ended before it was killed";
  expectWholeDefects("2.0");
  EXPECT_EQ(count("Select Count(*) from Release where Release = '2.0'"), 1) << "the release goes last";

  const ToolRun again = cli({"delete-release", "Tracker", "2.0"});
  ASSERT_EQ(again.status, 0) << again.err.toStdString();
  // The second run removed every 2.0 row from all seven tables.
  for (const char *table : {"Release", "Program", "Defect", "Origin", "Workarnd", "Correct", "DefChgs"})
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from %1 where Release = '2.0'").arg(QLatin1String(table))), 0)
        << table;
}

// What the preferences window would clamp or filter is refused with one line, nothing
// written; what it takes is stored with the catalogue's type.
TEST_F(FaultbkCliTest, SettingsAreCheckedAsTheWindowChecksThem) {
  const struct {
    QStringList command;
    const char *error;  // empty: accepted
  } cases[] = {
      {{"set", "Preferences\\Messaging", "Message Polling Delay", "5"}, ""},
      {{"set", "Preferences\\Messaging", "Message Polling Delay", "2"},
       "\"Message Polling Delay\" takes a whole number from 3 to 60, not \"2\".\n"},
      {{"set", "Preferences\\Remote", "FTP Port", "21a"}, "\"FTP Port\" takes a whole number from 1 to 65535, not \"21a\".\n"},
      {{"set", "Preferences\\Remote", "FTP Port", "0"}, "\"FTP Port\" takes a whole number from 1 to 65535, not \"0\".\n"},
      {{"set", "Preferences\\System", "Minimum New Defect Number", "2147483648"},
       "\"Minimum New Defect Number\" takes a whole number from 0 to 2147483647, not \"2147483648\".\n"},
      {{"set", "Preferences\\Remote", "Remote Receive Polling Delay", "12"},
       "\"Remote Receive Polling Delay\" takes a whole number from 5 to 1440 in steps of 5, not \"12\".\n"},
      {{"set", "Preferences\\General", "Overdue Bold", "maybe"}, "\"Overdue Bold\" takes 1 or 0 (true or false), not \"maybe\".\n"},
      {{"set", "Preferences\\General", "Overdue Bold", "true"}, ""},
      {{"set", "Preferences\\Remote", "FTP Password", "x"},
       "\"FTP Password\" is kept in the secret store, not in the settings: use faultbk-cli secret set \"FTP Password\".\n"},
      {{"set", "Preferences\\General", "Colour Of Sky", "blue"},
       "\"Colour Of Sky\" under \"Preferences\\General\" is not a setting Faultbook keeps (faultbk-cli settings list shows "
       "the stored ones).\n"},
  };
  // Settings commands run here without --dbpath or --user.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.command.join(' ').toStdString());
    const ToolRun set = run(QStringList{"settings"} + c.command);
    EXPECT_EQ(set.err, QString::fromUtf8(c.error));
    // The status is 1 exactly when an error line is expected, and 0 otherwise.
    EXPECT_EQ(set.status, *c.error ? 1 : 0);
  }
  // Only the accepted values were stored: the delay as 5, and Overdue Bold, given as "true", as
  // the integer 1.
  EXPECT_EQ(ReadSetting(reg::MessagePollingDelay), 5);
  EXPECT_EQ(OpenProductKey(regkey::General, false)->value("Overdue Bold"), RegistryValue(1));
  // The refused FTP Port values wrote nothing, yet get still prints the default.
  EXPECT_FALSE(SettingExists(reg::FTPPort));
  EXPECT_EQ(run({"settings", "get", "Preferences\\Remote", "FTP Port"}).out, "21\n");  // the default
  // list shows only the stored settings under the prefix, as key, name and value separated by
  // tabs, one per line.
  EXPECT_EQ(run({"settings", "list", "Preferences"}).out,
            "Preferences\\Messaging\tMessage Polling Delay\t5\nPreferences\\General\tOverdue Bold\t1\n");
}

TEST_F(FaultbkCliTest, SharedOptionsNeedTheSecurityRightToChange) {
  // keeper has every right, Security included, while helper lacks only Security; reading the
  // options needs no right.
  addUser("keeper", RightsWithout({}));
  addUser("helper", RightsWithout({Right::Security}));
  EXPECT_EQ(cli({"options", "get", "LogDefectChanges"}, "helper").out, "0\n");
  const ToolRun refused = cli({"options", "set", "LogDefectChanges", "1"}, "helper");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Changing the shared options needs the Security right.\n");
  const ToolRun outOfRange = cli({"options", "set", "NewDefectIncrement", "4"}, "keeper");
  EXPECT_EQ(outOfRange.err, "\"NewDefectIncrement\" takes a whole number from 0 to 3, not \"4\".\n");
  // The option name matches without regard to letter case, and "yes" is accepted as true.
  const ToolRun set = cli({"options", "set", "logdefectchanges", "yes"}, "keeper");
  ASSERT_EQ(set.status, 0) << set.err.toStdString();
  EXPECT_TRUE(IniFile(SharedOptionsFilePath(data.path())).readBool("Options", "LogDefectChanges", false));
  // The out-of-range value was refused without writing, so NewDefectIncrement is still absent and
  // reads as the default -1.
  EXPECT_EQ(IniFile(SharedOptionsFilePath(data.path())).readInteger("Options", "NewDefectIncrement", -1), -1);
}

TEST_F(FaultbkCliTest, ASecretIsReadFromStandardInputAndOnlyItsNameIsListed) {
  // While place exists, the environment variable puts the secret store in a file, away from the
  // station's own store.
  ScopedEnvironmentVariable place("FAULTBK_SECRET_STORE", QStringLiteral("file"));
  const ToolRun set = run({"secret", "set", "FTP Password"}, "s3cret word\n", std::nullopt);
  ASSERT_EQ(set.status, 0) << set.err.toStdString();
  // The line ending is dropped, while the space inside the secret is kept.
  EXPECT_EQ(ReadSecret(secret::FTPPassword), "s3cret word");
  const ToolRun list = run({"secret", "list"});
  EXPECT_EQ(list.out, "FTP Password\n");
  EXPECT_FALSE(list.out.contains("s3cret"));
  // An input that ended before a line (a script's empty variable) removes nothing.
  const ToolRun ended = run({"secret", "set", "FTP Password"}, "", std::nullopt);
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ReadSecret(secret::FTPPassword), "s3cret word");
  // An empty line does remove the secret, unlike input that has no line at all.
  EXPECT_EQ(run({"secret", "set", "FTP Password"}, "\n", std::nullopt).status, 0);
  EXPECT_EQ(run({"secret", "list"}).out, "");
}

TEST_F(FaultbkCliTest, MailGoesThroughTheStationsServerAndNeverToNobody) {
  SmtpRecorder recorder;
  WriteSetting(reg::SMTPHost, QStringLiteral("127.0.0.1"));
  // The station's server settings point at the recorder's local port, which the tool reads from
  // the shared settings stores.
  WriteSetting(reg::SMTPPort, recorder.port());
  WriteSetting(reg::SMTPSecurity, 0);
  WriteSetting(reg::MailFromAddress, QStringLiteral("tracker@example.org"));

  // mail-test needs neither a data directory nor a user.
  const ToolRun test = run({"mail-test", "ann@example.org"});
  ASSERT_EQ(test.status, 0) << test.err.toStdString();
  ASSERT_EQ(recorder.received().size(), 1);
  EXPECT_EQ(recorder.received()[0].recipients, QStringList{"ann@example.org"});

  addDefect(5);
  addDefect(6);
  insert("Customer", {{"Customer", "Acme"}, {"EMailAddr", "acme@example.org"}});
  // Blank's address is only spaces, so defect 5 goes to two customers and defect 6 has no one to
  // mail.
  insert("Customer", {{"Customer", "Blank"}, {"EMailAddr", "   "}});
  insert("Customer", {{"Customer", "Cyan"}, {"EMailAddr", "cyan@example.org"}});
  for (const char *customer : {"Acme", "Blank", "Cyan"})
    insert("CustDef", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 5},
                       {"Customer", customer}});
  insert("CustDef", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", "App.exe"}, {"Defect", 6},
                     {"Customer", "Blank"}});

  const ToolRun mailed = cli({"mail-customers", "Tracker", "2.0", "App.exe", "5"});
  ASSERT_EQ(mailed.status, 0) << mailed.err.toStdString();
  const Received received = recorder.received().last();
  EXPECT_EQ(received.recipients, (QStringList{"acme@example.org", "cyan@example.org"}));
  // The customers are recipients of the envelope but are not written in the message itself.
  EXPECT_FALSE(received.raw.contains("acme@example.org"));  // Bcc: no customer sees another
  EXPECT_EQ(DecodedHeaderText(received.header("Subject")), "Faultbook Defect Detail Report for Defect #5");
  EXPECT_TRUE(received.text().startsWith(
      "The attached document contains the current detail report for defect #5, an issue which you have reported."));
  // The report goes out as an attachment whose name ends in .TXT.
  EXPECT_TRUE(received.raw.contains(".TXT\""));

  const ToolRun nobody = cli({"mail-customers", "Tracker", "2.0", "App.exe", "6"});
  EXPECT_EQ(nobody.status, 1);
  EXPECT_EQ(nobody.err, "The mail was not sent: No customer who reported defect #6 has an e-mail address, so nothing "
                        "was sent.\n");
  // The count is still 2, so nothing was sent for defect 6.
  EXPECT_EQ(recorder.received().size(), 2);

  // --to takes the addresses up to the next option, wherever the words stand.
  const ToolRun toTwo = cli({"mail-defect", "--to", "ann@example.org", "bo@example.org", "--subject", "Fixed in 2.0",
                             "Tracker", "2.0", "App.exe", "5"});
  ASSERT_EQ(toTwo.status, 0) << toTwo.err.toStdString();
  EXPECT_EQ(recorder.received().last().recipients, (QStringList{"ann@example.org", "bo@example.org"}));
  EXPECT_EQ(DecodedHeaderText(recorder.received().last().header("Subject")), "Fixed in 2.0");
  EXPECT_TRUE(recorder.received().last().raw.contains(".TXT\""));
  const ToolRun plain = cli({"mail-defect", "Tracker", "2.0", "App.exe", "5", "--to", "ann@example.org"});
  ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
  EXPECT_EQ(DecodedHeaderText(recorder.received().last().header("Subject")), "Faultbook Defect Report");
  // An entry that could add a header is left out, and the tool says so and fails.
  const ToolRun injected = cli({"mail-defect", "Tracker", "2.0", "App.exe", "5", "--to", "ann@example.org",
                                "x@example.org\r\nBcc: y@example.org"});
  EXPECT_EQ(injected.status, 1);
  EXPECT_TRUE(injected.err.contains("Left out: ")) << injected.err.toStdString();
  EXPECT_EQ(recorder.received().last().recipients, QStringList{"ann@example.org"});
  const int sent = recorder.received().size();
  // A missing defect, a missing --to, a missing defect number, and --subject with mail-customers
  // are each refused with one line, and nothing is sent.
  for (const QStringList &refused :
       {QStringList{"mail-defect", "Tracker", "2.0", "App.exe", "99", "--to", "ann@example.org"},
        QStringList{"mail-defect", "Tracker", "2.0", "App.exe", "5"},
        QStringList{"mail-defect", "Tracker", "2.0", "App.exe", "--to", "ann@example.org"},
        QStringList{"mail-customers", "Tracker", "2.0", "App.exe", "5", "--subject", "x"}}) {
    const ToolRun run = cli(refused);
    EXPECT_EQ(run.status, 1) << refused.join(' ').toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  }
  EXPECT_EQ(recorder.received().size(), sent);

  // Nothing accepts a connection on port 1, so the send fails.
  WriteSetting(reg::SMTPPort, 1);  // nothing listens there
  const ToolRun down = run({"mail-test", "ann@example.org"});
  EXPECT_EQ(down.status, 1);
  EXPECT_TRUE(down.err.startsWith("The mail was not sent: ")) << down.err.toStdString();
}

// Messages left by tools running at the same moment all arrive, earliest first, for the
// exact user named.
TEST_F(FaultbkCliTest, MessagesFromProcessesSendingAtOnceAllArrive) {
  constexpr int Senders = 6;
  std::vector<std::unique_ptr<QProcess>> senders;
  for (int i = 0; i < Senders; ++i) {
    senders.push_back(std::make_unique<QProcess>());
    // Senders alternate between clerk and ann, and each names both "bob" and "Bob".
    senders.back()->start(QStringLiteral(FAULTBK_CLI),
                          arguments({"message", "--to", "bob", "Bob", QStringLiteral("note %1").arg(i)},
                                    i % 2 ? "ann" : "clerk"));
  }
  for (auto &process : senders) {
    const ToolRun run = Finished(*process);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
  }
  db::Table messages(database, "messages.db");
  messages.open();
  QStringList texts;
  // Each call returns bob's next message until nullopt, and the texts are sorted so that only
  // completeness is compared.
  for (std::optional<TUserMessage> message; (message = GetNextMessage(messages, "bob"));)
    texts << message->message;
  texts.sort();
  QStringList expected;
  for (int i = 0; i < Senders; ++i)
    expected << QStringLiteral("note %1").arg(i);
  EXPECT_EQ(texts, expected);
  // Twelve copies were left and bob's six have been read, so the six rows left are Bob's.
  EXPECT_EQ(count("Select Count(*) from Messages"), Senders);  // "Bob"'s copies wait for Bob

  const ToolRun noText = cli({"message", "--to", "bob"});
  EXPECT_EQ(noText.status, 1);
  // With no text after the recipients, the command prints its usage.
  EXPECT_EQ(noText.err, "usage: faultbk-cli [--dbpath DIR] [--user ID] message --to USER... TEXT\n");
}

// A save's change notice goes out as the editor sends it; one the server cannot take
// waits in the outbox, and the save is not refused for it.
class FaultbkCliNoticeTest : public FaultbkCliTest {
protected:
  void SetUp() override {
    FaultbkCliTest::SetUp();
    WriteSetting(reg::MAPIServices, true);
    WriteSetting(reg::SMTPHost, QStringLiteral("127.0.0.1"));
    WriteSetting(reg::SMTPSecurity, 0);
    WriteSetting(reg::MailFromAddress, QStringLiteral("tracker@example.org"));
    // The rule notifies the recipient of Open defects of Tracker 2.0, and an empty Program is
    // given.
    insert("Notify", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Program", ""}, {"Status", "Open"},
                      {"Active", true}, {"Recipients", "lead@example.org"}});
  }

  qint64 addDefectThroughCli() {
    const ToolRun submitted =
        cli({"submit", "Tracker", "2.0", "App.exe", "--summary", "Crash", "--set", "Status=Open"});
    EXPECT_EQ(submitted.status, 0) << submitted.err.toStdString();
    // Returns the number the submit printed, or 0 if it failed.
    return submitted.out.trimmed().toLongLong();
  }

  QStringList subjects(const SmtpRecorder &recorder) {
    QStringList found;
    // The Subject headers are collected as raw text, without decoding.
    for (const Received &mail : recorder.received())
      found << QString::fromUtf8(mail.header("Subject"));
    return found;
  }
};

TEST_F(FaultbkCliNoticeTest, SubmitAndUpdateNotifyAndANoticeTheServerRefusedWaits) {
  SmtpRecorder recorder;
  WriteSetting(reg::SMTPPort, recorder.port());
  const ToolRun submitted =
      cli({"submit", "Tracker", "2.0", "App.exe", "--summary", "Crash", "--set", "Status=Open"});
  ASSERT_EQ(submitted.status, 0) << submitted.err.toStdString();
  const qint64 number = submitted.out.trimmed().toLongLong();
  const QString defect = QString::number(number);
  // --no-notify suppresses this update's notice, so only the submit and the third update send one.
  ASSERT_EQ(cli({"update", "Tracker", "2.0", "App.exe", defect, "--set", "Priority=2", "--no-notify"}).status, 0);
  ASSERT_EQ(cli({"update", "Tracker", "2.0", "App.exe", defect, "--set", "Priority=3"}).status, 0);
  EXPECT_EQ(subjects(recorder), (QStringList{"Faultbook Notification: New defect entry.",
                                             "Faultbook Notification: Defect saved."}));
  EXPECT_EQ(recorder.received()[0].recipients, QStringList{"lead@example.org"});
  // The notice body opens with the product line, ended by CR LF.
  EXPECT_TRUE(recorder.received()[0].text().startsWith("Product :  Tracker\r\n"));

  WriteSetting(reg::SMTPPort, 1);  // nothing listens there
  // The save succeeds although the server is down; stderr says the notice waits in the outbox.
  const ToolRun waiting = cli({"update", "Tracker", "2.0", "App.exe", defect, "--set", "Priority=4"});
  EXPECT_EQ(waiting.status, 0);
  EXPECT_TRUE(waiting.err.startsWith("The change notice waits in the outbox: ")) << waiting.err.toStdString();
  const ToolRun listed = run({"outbox", "list"});
  ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
  // outbox list prints one tab-separated line of five fields per waiting notice, and fields[0] is
  // what discard takes.
  const QStringList fields = listed.out.trimmed().split('\t');
  ASSERT_EQ(fields.size(), 5) << listed.out.toStdString();
  EXPECT_EQ(fields[2], "1");
  EXPECT_EQ(fields[3], "Faultbook Notification: Defect saved.");
  // While the server is still down, sending fails and keeps the notice.
  EXPECT_EQ(run({"outbox", "send"}).status, 1);

  WriteSetting(reg::SMTPPort, recorder.port());
  const ToolRun sent = run({"outbox", "send"});
  EXPECT_EQ(sent.status, 0) << sent.err.toStdString();
  // The summary line counts what was sent and what still waits.
  EXPECT_EQ(sent.out, "1 sent, 0 waiting.\n");
  EXPECT_EQ(recorder.received().size(), 3);
  EXPECT_EQ(run({"outbox", "list"}).out, "");
  // The sent notice is gone, so discarding its identifier fails.
  EXPECT_EQ(run({"outbox", "discard", fields[0]}).status, 1);
}

// A sender killed while the server takes a notice loses none: each arrives at least once.
TEST_F(FaultbkCliNoticeTest, ASenderKilledWhileSendingLosesNoNotice) {
  // With nothing accepting on port 1, the notices of the submit and both updates wait.
  WriteSetting(reg::SMTPPort, 1);
  const QString defect = QString::number(addDefectThroughCli());
  for (const char *summary : {"Second", "Third"})
    ASSERT_EQ(cli({"update", "Tracker", "2.0", "App.exe", defect, "--set", QString("Summary=") + summary}).status, 0);
  ASSERT_EQ(run({"outbox", "list"}).out.count('\n'), 3);

  SmtpRecorder slow({"--delay", "1"});
  WriteSetting(reg::SMTPPort, slow.port());
  QProcess sender;
  sender.start(QStringLiteral(FAULTBK_CLI), {"outbox", "send"});
  ASSERT_TRUE(sender.waitForStarted());
  // The sender is killed after 1.5 s against the slow recorder, while it is still sending.
  QThread::msleep(1500);
  sender.kill();
  sender.waitForFinished();
  // The second run sends whatever remains; a notice already sent before the kill may go twice,
  // which is why arrivals are gathered in a set.
  const ToolRun again = run({"outbox", "send"});
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_EQ(run({"outbox", "list"}).out, "");
  // Each save's notice, told apart by the summary it carries, arrived at least once.
  QSet<QString> arrived;
  for (const Received &mail : slow.received())
    for (const char *summary : {"Crash", "Second", "Third"})
      if (mail.text().contains(QByteArray("Summary :  ") + summary + "\r\n"))
        arrived.insert(summary);
  EXPECT_EQ(arrived, (QSet<QString>{"Crash", "Second", "Third"}));
}

}  // namespace
