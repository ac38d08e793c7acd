/*
 * Tests how startup finds the database directory, stores the choice, prepares the per-user private
 * directory, writes the diagnostic log and moves old registry values. The StartupTest fixture
 * builds folders under the settings fixture's root and uses root/program as the program folder. It
 * installs a ScriptedUiServices whose queued answers and dialog results LocateDatabase consumes in
 * order; the test then checks the recorded messages and dialogs. The startup-failed flag is
 * cleared before and after each test, and the debug log is closed on teardown, so neither a
 * failure nor an open log carries into the next test.
 */
#include "base/debug_log.h"
#include "app/data_directory.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "data/engine.h"
#include "tests/support/scripted_ui_services.h"
#include "settings_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Expected right after a location turns out to hold no database, just before the folder dialog
// opens; it is compared whole, so any change to the wording must be made here too.
const QString PickedNoDatabaseText = QStringLiteral(
    "Faultbook was unable to determine the location of its database files, or it was unable to obtain access to "
    "its database files. You will now be asked to specify the location of the Faultbook database files. You "
    "should also make sure that this station has full access to the directory where these files are located");
// Expected as the last message whenever LocateDatabase gives up and the start fails.
const QString WillCloseText = QStringLiteral(
    "Faultbook was unable to determine the location of its database files, or it was unable to obtain full access "
    "to the database files. The application will now close.");

// Gives an empty string when the file cannot be opened, so a missing log makes the contains checks
// fail instead of stopping the test.
QString ReadText(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class StartupTest : public SettingsTest {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The failed flag outlives a test, so it is cleared before each test as well as after it.
    SetStartupFailed(false);
  }
  void TearDown() override {
    SetStartupFailed(false);
    // Closes any log a diagnostic test opened, so later tests run outside diagnostic mode.
    CloseDebugLogFile();
    SettingsTest::TearDown();
  }

  // A folder with a data directory in it (or an empty one).
  QString folder(const QString &name, bool withDatabase) {
    const QString path = root.filePath(name);
    // CreateDataDirectory makes a real data directory; mkpath alone gives a folder that the search
    // treats as holding no database.
    if (withDatabase)
      CreateDataDirectory(path);
    else
      QDir().mkpath(path);
    return path;
  }
  // Nothing creates this folder up front; LocateDatabase looks in its Data subfolder, which a test
  // makes with folder("program/Data", true) when it needs one.
  QString programFolder() const { return root.filePath(QStringLiteral("program")); }
  DatabaseSearch search(const QStringList &parameters = {}) const { return {programFolder(), parameters}; }

  // The installer is declared after ui, so it is built after ui and destroyed before it;
  // LocateDatabase talks to ui for the fixture's whole lifetime.
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
};

// The cases pin the rule: at most one leading / or - is stripped, the name is matched without
// regard to case, and the split is at the first '='. Only the first matching parameter counts, so
// a bare /dbpath hides a later /dbpath=/later. For example, "/dbpath=/srv/a=b" yields "/srv/a=b".
TEST(CommandLineParam, SplitsAtTheFirstEqualsSignAndTakesTheFirstMatch) {
  struct Case {
    QStringList parameters;
    QString expected;
  } cases[] = {
      {{"/dbpath=/srv/fb"}, "/srv/fb"},
      {{"-DBPATH=/srv/fb"}, "/srv/fb"},
      {{"dbpath=/srv/fb"}, "/srv/fb"},
      {{"/dbpath=/srv/a=b"}, "/srv/a=b"},
      {{"/other=/x", "-dbpath=/first", "-dbpath=/second"}, "/first"},
      {{"/dbpath", "/dbpath=/later"}, ""},  // the first match has no value
      {{"--dbpath=/x"}, ""},                // one dash is stripped, not two
      {{"/dbpathx=/x"}, ""},
      {{}, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GetCommandLineParam(QStringLiteral("dbpath"), c.parameters), c.expected) << c.parameters.join(' ').toStdString();
}

// The order of sources is a command-line dbpath of any case or position, then the stored location,
// then program/Data. A bare /dbpath or an unrelated parameter falls through to the stored
// location, and a relative path comes back as the absolute folder.
TEST_F(StartupTest, CommandLineOverridesRegistryWhichOverridesProgramFolder) {
  const QString inProgram = folder(QStringLiteral("program/Data"), true);
  const QString inRegistry = folder(QStringLiteral("registry"), true);
  const QString inCommandLine = folder(QStringLiteral("cmdline"), true);
  struct Case {
    bool registry;
    QStringList parameters;
    QString expected;
  } cases[] = {
      {false, {}, inProgram},
      {true, {}, inRegistry},
      {false, {"/dbpath=" + inCommandLine}, inCommandLine},
      {true, {"/dbpath=" + inCommandLine}, inCommandLine},
      {true, {"-DBPATH=" + inCommandLine}, inCommandLine},
      {true, {"-DbPath=" + inCommandLine, "/other=x"}, inCommandLine},
      {true, {"/other=" + inCommandLine}, inRegistry},
      {true, {"/dbpath"}, inRegistry},
      {false, {"-dbpath=" + QDir::current().relativeFilePath(inCommandLine)}, inCommandLine},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.parameters.join(' ').toStdString() + (c.registry ? " with registry" : ""));
    // The cases share one settings store, so each case writes or deletes the stored location
    // itself.
    if (c.registry)
      WriteSetting(reg::DatabaseLocation, inRegistry);
    else
      DeleteSetting(reg::DatabaseLocation);
    EXPECT_EQ(LocateDatabase(search(c.parameters)), c.expected);
    EXPECT_FALSE(StartupFailed());
    // Found without asking, and the stored location stays as it was.
    EXPECT_TRUE(ui.messages().empty());
    // A location found without asking is never written back: the setting exists only when the case
    // wrote it.
    EXPECT_EQ(SettingExists(reg::DatabaseLocation), c.registry);
    if (c.registry) {
      EXPECT_EQ(ReadSetting(reg::DatabaseLocation), inRegistry);
    }
  }
}

// A stored location is where the team's database was: one that holds none now (a share
// not connected, a folder moved) is reported, never offered for a new empty database.
TEST_F(StartupTest, StoredLocationWithoutDatabaseLeadsToTheFolderDialogAndThePickReplacesIt) {
  struct Case {
    const char *name;
    bool folderThere;  // an empty mount point, or nothing at all
  } cases[] = {{"unmounted", true}, {"gone", false}};
  const QString stillEmpty = folder(QStringLiteral("still empty"), false);
  const QString good = folder(QStringLiteral("good"), true);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's record, so the counts below cover this case alone.
    ui.clearRecord();
    const QString stale = root.filePath(QString::fromLatin1(c.name));
    if (c.folderThere)
      QDir().mkpath(stale);
    WriteSetting(reg::DatabaseLocation, stale);
    ui.queueDialogResult(stillEmpty);  // a folder the user names is offered: declined, asked again
    ui.queueAnswer(AskNo);
    ui.queueDialogResult(good + "/");  // the trailing separator goes

    EXPECT_EQ(LocateDatabase(search()), good);

    EXPECT_FALSE(StartupFailed());
    EXPECT_EQ(ReadSetting(reg::DatabaseLocation), good);
    // The first dialog starts at the stale location and the second at the folder just declined.
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[0].caption, QStringLiteral("Locate Faultbook Database"));
    EXPECT_EQ(ui.dialogs()[0].start, stale);
    EXPECT_EQ(ui.dialogs()[1].start, stillEmpty);
    // The messages come in this order: the stale-location error, the no-database notice, the
    // Yes/No offer for stillEmpty, and the notice again before the second dialog.
    ASSERT_EQ(ui.messages().size(), 4u);
    EXPECT_EQ(ui.messages()[0].kind, MessageKind::Error);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("The data directory \"" + stale + "\" that this station used last"));
    EXPECT_TRUE(ui.messages()[0].text.contains("choose the data directory in the next window"));
    EXPECT_EQ(ui.messages()[1].text, PickedNoDatabaseText);
    EXPECT_EQ(ui.messages()[2].buttons, AskYes | AskNo);
    EXPECT_TRUE(ui.messages()[2].text.contains(stillEmpty));
    EXPECT_EQ(ui.messages()[3].text, PickedNoDatabaseText);
    // Neither the stale location nor the declined folder gains a database, and a stale folder that
    // was gone is not recreated.
    EXPECT_FALSE(db::Database::isDataDirectory(stale));
    EXPECT_EQ(QFileInfo::exists(stale), c.folderThere);
    EXPECT_FALSE(db::Database::isDataDirectory(stillEmpty));
  }
}

// Two stations on their first run answer Yes on one new shared directory: the later one
// goes on in the database the earlier one made.
TEST_F(StartupTest, ANewDatabaseAnotherStationMadeMeanwhileIsTaken) {
  const QString shared = folder(QStringLiteral("shared"), false);
  // The hook runs while the offer is being shown, so the directory gains a database between the
  // check and the Yes answer.
  ui.whileNextAsked([&] { CreateDataDirectory(shared); });
  ui.queueAnswer(AskYes);

  EXPECT_EQ(LocateDatabase(search({"-dbpath=" + shared})), shared);

  EXPECT_FALSE(StartupFailed());
  EXPECT_TRUE(ui.dialogs().empty());
  ASSERT_EQ(ui.messages().size(), 1u);  // the offer, and no error after it
  EXPECT_TRUE(db::Database::isDataDirectory(shared));
}

// The test declines the program-folder offer and then cancels the dialog, which gives an empty
// result. LocateDatabase should then return empty, set the failed flag, end with the close message
// and store nothing.
TEST_F(StartupTest, CancelledFolderDialogEndsTheStart) {
  ui.queueAnswer(AskNo);
  ui.queueDialogResult(QString());

  EXPECT_EQ(LocateDatabase(search()), QString());

  EXPECT_TRUE(StartupFailed());
  EXPECT_EQ(ui.texts().last(), WillCloseText);
  EXPECT_EQ(ui.messages().back().kind, MessageKind::Error);
  EXPECT_FALSE(SettingExists(reg::DatabaseLocation));
}

// With no database anywhere, the first question offers to create one at program/Data with Yes, No
// and Cancel. Yes creates the database and returns its path; Cancel fails the start with the close
// message.
TEST_F(StartupTest, FirstRunOffersANewDatabaseWhereTheProgramLooked) {
  const QString expected = programFolder() + "/Data";
  struct Case {
    int answer;
    QString result;
    bool created;
  } cases[] = {{AskYes, expected, true}, {AskCancel, QString(), false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    // Both cases run in one test, so the flag and the record are reset by hand.
    SetStartupFailed(false);
    ui.clearRecord();
    ui.queueAnswer(c.answer);

    EXPECT_EQ(LocateDatabase(search()), c.result);

    EXPECT_EQ(db::Database::isDataDirectory(expected), c.created);
    EXPECT_EQ(StartupFailed(), !c.created);
    EXPECT_TRUE(ui.dialogs().empty());
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages()[0].buttons, AskYes | AskNo | AskCancel);
    EXPECT_TRUE(ui.messages()[0].text.contains(expected));
    if (!c.created) {
      EXPECT_EQ(ui.texts().last(), WillCloseText);
    }
    // The place where the program looks by itself is not stored.
    EXPECT_FALSE(SettingExists(reg::DatabaseLocation));
    // Removes the database the Yes case created, so the Cancel case again finds none.
    QDir(programFolder()).removeRecursively();
  }
}

// After No to the program-folder offer, the picked folder is offered in the third message with
// only Yes and No. Yes creates the database together with its shared options file, and the pick,
// unlike the program-folder location, is stored.
TEST_F(StartupTest, NewDatabaseInAPickedFolderIsStored) {
  const QString picked = folder(QStringLiteral("new place"), false);
  ui.queueAnswer(AskNo);  // not where the program looked
  ui.queueDialogResult(picked);
  ui.queueAnswer(AskYes);

  EXPECT_EQ(LocateDatabase(search()), picked);

  EXPECT_TRUE(db::Database::isDataDirectory(picked));
  EXPECT_TRUE(QFileInfo::exists(SharedOptionsFilePath(picked)));
  EXPECT_EQ(ReadSetting(reg::DatabaseLocation), picked);
  EXPECT_EQ(ui.messages()[2].buttons, AskYes | AskNo);
}

TEST_F(StartupTest, DiagnosticLogGoesToTheStartingDirectory) {
  const QString starting = folder(QStringLiteral("starting"), false);
  const QString data = folder(QStringLiteral("data dir"), true);
  // DiagnosticModeRequested follows this environment variable; the variable is unset again at
  // once, so no later step or test sees it.
  qputenv("FAULTBK_DIAGNOSTIC", "1");
  EXPECT_TRUE(DiagnosticModeRequested());
  qunsetenv("FAULTBK_DIAGNOSTIC");
  EXPECT_FALSE(DiagnosticModeRequested());

  // The log goes to the directory passed here, not to the data directory the search then finds.
  StartDiagnosticMode(starting);
  LocateDatabase(search({"-dbpath=" + data}));
  CloseDebugLogFile();

  EXPECT_TRUE(ui.shown(MessageKind::Information,
                       QStringLiteral("Diagnostic logging mode is active.  You may notice some delays while the "
                                      "program is loading.  These delays are necessary in order to produce "
                                      "diagnostic information during application startup.")));
  // Each line is matched from its closing bracket on, which skips the variable time stamp.
  const QString log = ReadText(QDir(starting).filePath(DebugLogFileName));
  EXPECT_TRUE(log.contains("] Created diagnostic log file.\n"));
  EXPECT_TRUE(log.contains("] Database path from command line [" + data + "]\n"));
  EXPECT_TRUE(log.contains("] Checking for USERSEC.DB in database directory.\n"));
  EXPECT_TRUE(log.contains("] Database path is [" + data + "]\n"));
  EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(DebugLogFileName)));
}

// Points TMPDIR at root/tmp for each test and restores it afterwards, so the private directory is
// made inside the test root. A null saved value means the variable was unset, so it is unset
// again.
class PrivateDirectoryTest : public StartupTest {
protected:
  void SetUp() override {
    StartupTest::SetUp();
    savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(root.filePath(QStringLiteral("tmp"))));
    QDir().mkpath(root.filePath(QStringLiteral("tmp")));
  }
  void TearDown() override {
    if (savedTemp.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", savedTemp);
    StartupTest::TearDown();
  }
  QString expectedPrivate() const {
    // The name the tests expect: LKS_Priv- followed by the numeric user id, under TMPDIR.
    return root.filePath(QStringLiteral("tmp/LKS_Priv-") + QString::number(getuid()));
  }
  QByteArray savedTemp;
};

// ConfigureBDESettings makes the private directory with mode 0700. A second call deletes files
// left inside it but keeps the directory, and shows no message and no failure.
TEST_F(PrivateDirectoryTest, IsMadeForTheUserAloneAndEmptiedAtEachStart) {
  const QString data = folder(QStringLiteral("data dir"), true);
  ConfigureBDESettings(data);
  EXPECT_EQ(PrivateDirectory(), expectedPrivate());
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(expectedPrivate()).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // A leftover file that the second call must delete.
  QFile stale(QDir(expectedPrivate()).filePath(QStringLiteral("ER010203.TXT")));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  ConfigureBDESettings(data);
  EXPECT_FALSE(stale.exists());
  EXPECT_TRUE(QFileInfo(expectedPrivate()).isDir());
  EXPECT_FALSE(StartupFailed());
  EXPECT_TRUE(ui.messages().empty());
}

// A private directory that already exists with mode 0755 has its mode set back to 0700 instead of
// being refused.
TEST_F(PrivateDirectoryTest, OneLeftOpenToOthersIsClosedAgain) {
  const QString data = folder(QStringLiteral("data dir"), true);
  QDir().mkpath(expectedPrivate());
  ::chmod(QFile::encodeName(expectedPrivate()).constData(), 0755);
  ConfigureBDESettings(data);
  EXPECT_EQ(PrivateDirectory(), expectedPrivate());
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(expectedPrivate()).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// A symbolic link in the private directory's place fails the start with one error naming the path.
// Nothing is deleted through the link, so the folder it points to keeps its file.
TEST_F(PrivateDirectoryTest, ALinkInItsPlaceIsNotFollowed) {
  const QString data = folder(QStringLiteral("data dir"), true);
  const QString elsewhere = folder(QStringLiteral("someone else's"), false);
  QFile kept(QDir(elsewhere).filePath(QStringLiteral("keep.txt")));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.close();
  ASSERT_TRUE(QFile::link(elsewhere, expectedPrivate()));

  ConfigureBDESettings(data);

  EXPECT_TRUE(kept.exists());
  EXPECT_TRUE(StartupFailed());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Error);
  EXPECT_TRUE(ui.messages()[0].text.contains(expectedPrivate()));
}

// MoveRegistryTree copies the machine product tree to the current user only while the user has
// none. The first call copies it and leaves the machine key in place; the second call finds the
// user's own value and keeps it.
TEST_F(StartupTest, MoveRegistryTreeCopiesTheMachineTreeOnlyWhenTheUserHasNone) {
  const QString display = QLatin1String(ProductKey) + QStringLiteral("\\Display");
  LocalMachineRegistry().openKey(display, true)->writeString(QStringLiteral("Last Product"), QStringLiteral("Old"));

  MoveRegistryTree();
  EXPECT_EQ(CurrentUserRegistry().openKey(display, false)->readString(QStringLiteral("Last Product")), "Old");
  EXPECT_TRUE(LocalMachineRegistry().keyExists(display));

  CurrentUserRegistry().openKey(display, true)->writeString(QStringLiteral("Last Product"), QStringLiteral("Mine"));
  LocalMachineRegistry().openKey(display, true)->writeString(QStringLiteral("Last Product"), QStringLiteral("Older"));
  MoveRegistryTree();
  EXPECT_EQ(CurrentUserRegistry().openKey(display, false)->readString(QStringLiteral("Last Product")), "Mine");
}

}  // namespace

namespace {

// MoveRegistryValuesIntoCategories moves product-key values into the Display, Tools and Messaging
// keys by name, keeping their types, and leaves unknown names where they are. StationLastProduct
// reads the same value before and after the move.
TEST_F(StartupTest, OldValuesMoveIntoTheirKeysAndTheOlderNotifyNameGivesWay) {
  RegistryKey product = *CurrentUserRegistry().openKey(ProductKey, true);
  product.writeString("Last Product", "Widgets");
  product.writeInteger("Split Pos", 120);
  product.writeInteger("Tool Program 4", 7);  // an integer stays an integer
  // Both the older name and the newer name are set here: the older one is dropped and the newer
  // one's value reaches Messaging.
  product.writeInteger("Notify Defect Status ChangedData", 0);
  product.writeInteger("Notify Defect Status Changed", 1);
  product.writeString("Unknown Value", "stays");
  RegistryKey messaging = *OpenProductKey(regkey::Messaging, true);
  messaging.writeInteger("Notify Defect Status ChangedData", 0);  // alone: takes the current name

  EXPECT_EQ(StationLastProduct(), "Widgets");
  MoveRegistryValuesIntoCategories();

  EXPECT_EQ(product.valueNames(), QStringList{"Unknown Value"});
  EXPECT_EQ(OpenProductKey(regkey::Display, false)->readString("Last Product"), "Widgets");
  EXPECT_EQ(OpenProductKey(regkey::Display, false)->readInteger("Split Pos"), 120);
  EXPECT_EQ(OpenProductKey(regkey::Tools, false)->value("Tool Program 4"), RegistryValue(7));
  EXPECT_EQ(messaging.valueNames(), QStringList{"Notify Defect Status Changed"});
  EXPECT_EQ(messaging.readInteger("Notify Defect Status Changed"), 1);  // the newer name's own value
  EXPECT_EQ(StationLastProduct(), "Widgets");

  // A current store: nothing to move, nothing changes.
  const QByteArray before = ReadText(CurrentUserRegistry().filePath()).toUtf8();
  // The store file is compared byte for byte, which shows that a second run writes nothing.
  MoveRegistryValuesIntoCategories();
  EXPECT_EQ(ReadText(CurrentUserRegistry().filePath()).toUtf8(), before);
}

}  // namespace
