/*
 * Tests startup sign-in against a temporary data directory's user security and user lock tables,
 * along with rights loading without a lock and login-name truncation. Each SignInTest gets a fresh
 * private settings store and an empty data directory. SetUp clears the run-wide startup state
 * before opening both tables, and TearDown releases any user lock and clears that state again.
 * Tests sign in through signIn, then check the global current user, rights and startup-failed
 * flag, and the messages the scripted UI recorded. A TestStation on the same directory plays
 * another process that holds or takes record locks.
 */
#include "security/user_rights.h"

#include "app/ini_file.h"
#include "app/settings.h"
#include "app/startup.h"
#include "security/sign_in.h"
#include "security/user_lock.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Expected text of the information message shown when an empty security table makes the signing-in
// station its first user.
const QString FirstUserText = QStringLiteral(
    "You are the first person to access this installation of Faultbook. You will be granted security administrator "
    "rights.  You will be able to set up other users' access rights.  Your User ID will be 'Faultbook Admin'");

// Builds the expected error text for a user ID whose lock row another process already holds,
// quoting the ID it was given.
QString InUseText(const QString &userId) {
  return "Your station has tried to start Faultbook with a User ID of \"" + userId +
         "\", which is currently in use. Please verify that each station on your network has a unique name or "
         "that your Registry contains a unique \"UserID\" value.";
}

// One station's start on a data directory of its own, with a registry of its own:
// the main window's UserSec and UserLock tables, open.
class SignInTest : public ::testing::Test {
protected:
  // The config directory must be valid before the stores are rooted in it. Global state is reset
  // before the tables open, so nothing left by an earlier test affects this sign-in.
  void SetUp() override {
    ASSERT_TRUE(config.isValid());
    stores.emplace(config.path());
    resetRun();
    userSec.open();
    userLock.open();
  }
  // The user lock is released before the reset so the next test starts with no held lock. The
  // stores are dropped last, while config still exists.
  void TearDown() override {
    ReleaseUserLock(userLock);
    resetRun();
    stores.reset();
  }
  // Clears the three pieces of global state that sign-in sets. Tests also call it between two
  // sign-ins to mimic a fresh start.
  static void resetRun() {
    SetStartupFailed(false);
    SetCurrentUserId(QString());
    ResetCurrentUserRights();
  }

  // Inserts and posts one security row. Products is only set when a list is given, so all-products
  // users leave the field unset.
  void addUser(const QString &id, const QString &rights, bool allProducts, const QString &products = {}) {
    userSec.insert();
    userSec.setValue("UserID", id);
    userSec.setValue("Rights", rights);
    userSec.setValue("AllProducts", allProducts);
    if (!products.isEmpty())
      userSec.setValue("Products", products);
    userSec.post();
  }
  // The login, when one is required, is cancelled.
  bool signIn(const QString &userId) {
    // Sign-in reads the current user ID set here. The login callback does nothing, so a start that
    // requires a login ends without one.
    SetCurrentUserId(userId);
    return SignInUser(userSec, userLock, directory.path(), [](LoginAttempts &, const QString &) {});
  }
  // Counts record locks on the lock table in the shared database, including those held by another
  // station, as the test of loading rights shows.
  int locksHeld() const { return directory.database()->recordLockCount(QStringLiteral("userlock.db")); }

  QTemporaryDir config;
  // Optional so it can be built in SetUp after the config check, and destroyed in TearDown before
  // config's directory goes.
  std::optional<PrivateSettingsStores> stores;
  TempDataDirectory directory;
  // Both tables use the temporary directory's database, which TestStation instances also open by
  // path.
  db::Table userSec{directory.database(), QStringLiteral("usersec.db")};
  db::Table userLock{directory.database(), QStringLiteral("userlock.db")};
  ScriptedUiServices ui;
  // Installs the scripted UI for the fixture's lifetime, so every message sign-in shows is
  // recorded in ui.
  UiServicesInstaller installer{ui};
};

TEST_F(SignInTest, FirstUserOfAnEmptyInstallationGetsEveryRight) {
  ASSERT_TRUE(signIn(QStringLiteral("alice")));

  EXPECT_EQ(CurrentUserId(), QStringLiteral("Faultbook Admin"));
  // A string of 128 '1' characters grants every right.
  EXPECT_EQ(CurrentUserRights(), QString(128, u'1'));
  EXPECT_TRUE(AllProductsAccess());
  EXPECT_TRUE(UserHasRights(Right::Security));
  EXPECT_TRUE(UserCanAccessProduct(QStringLiteral("Anything")));
  // The stored ID written to the settings is what the second start below signs in with.
  EXPECT_EQ(ReadSetting(reg::UserID), QStringLiteral("Faultbook Admin"));
  EXPECT_EQ(ui.texts(), QStringList{FirstUserText});
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Information);
  ASSERT_TRUE(userSec.findKey({QStringLiteral("Faultbook Admin")}));
  EXPECT_EQ(userSec.asString("Rights"), QString(128, u'1'));
  // The new user's lock row is taken and held.
  EXPECT_EQ(locksHeld(), 1);

  // The next start comes in under the stored ID and finds the record: nothing to say.
  ReleaseUserLock(userLock);
  // Releasing the lock and resetting state stands in for quitting and starting again.
  resetRun();
  ui.clearRecord();
  ASSERT_TRUE(signIn(ReadSetting(reg::UserID)));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(CurrentUserId(), QStringLiteral("Faultbook Admin"));
  EXPECT_EQ(userSec.recordCount(), 1);
  EXPECT_EQ(locksHeld(), 1);
}

TEST_F(SignInTest, RightsAndProductsAreThoseOfTheStoredRecord) {
  // Rights are 1-based positions in the string. Index 0 and index 127 set rights 1 and 128; the
  // 'x' at index 56 leaves right 57 withheld.
  QString rights(128, u'0');
  rights[0] = u'1';
  rights[127] = u'1';
  rights[56] = u'x';  // only "1" grants
  // Products are separated by CR LF and become separate list entries.
  addUser(QStringLiteral("bob"), rights, false, QStringLiteral("Widgets\r\nGadgets"));

  ASSERT_TRUE(signIn(QStringLiteral("bob")));

  EXPECT_TRUE(UserHasRights(Right::ReleaseCreate));
  // 128 is the last position; 0 and 129 lie outside the string and are always false.
  EXPECT_TRUE(UserHasRights(128));
  EXPECT_FALSE(UserHasRights(Right::ReleaseModify));
  EXPECT_FALSE(UserHasRights(Right::Security));
  EXPECT_FALSE(UserHasRights(0));
  EXPECT_FALSE(UserHasRights(129));
  EXPECT_FALSE(AllProductsAccess());
  EXPECT_EQ(ProductAccessList(), (QStringList{"Widgets", "Gadgets"}));
  // Product names are compared without regard to case.
  EXPECT_TRUE(UserCanAccessProduct(QStringLiteral("WIDGETS")));
  EXPECT_TRUE(UserCanAccessProduct(QStringLiteral("gadgets")));
  EXPECT_FALSE(UserCanAccessProduct(QStringLiteral("Gizmos")));
  // An empty product name matches no listed product.
  EXPECT_FALSE(UserCanAccessProduct(QString()));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SignInTest, UserMissingFromTheSecurityTableRunsAsUnknownUserWithoutALock) {
  addUser(QStringLiteral("bob"), QString(128, u'1'), true);

  // Sign-in still succeeds, but with the fallback identity and no rights.
  EXPECT_TRUE(signIn(QStringLiteral("carol")));

  EXPECT_EQ(CurrentUserId(), QStringLiteral("Unknown User"));
  EXPECT_EQ(CurrentUserRights(), QString(128, u'0'));
  EXPECT_FALSE(AllProductsAccess());
  EXPECT_FALSE(UserCanAccessProduct(QStringLiteral("Widgets")));
  EXPECT_EQ(locksHeld(), 0);
  EXPECT_FALSE(userLock.findKey({QStringLiteral("carol")}));
}

TEST_F(SignInTest, SecondProcessWithTheSameUserIdIsRefused) {
  addUser(QStringLiteral("bob"), QString(128, u'1'), true);
  TestStation other(directory.path());
  // The other station adds a lock row for the ID and holds it by editing it.
  ASSERT_EQ(other.run({"insert", "userlock.db", "UserID=bob"}), "ok");
  ASSERT_EQ(other.run({"edit", "userlock.db", "bob"}), "ok");

  EXPECT_FALSE(signIn(QStringLiteral("bob")));

  // Refusal sets the startup-failed flag as well as returning false.
  EXPECT_TRUE(StartupFailed());
  EXPECT_EQ(ui.texts(), QStringList{InUseText(QStringLiteral("bob"))});
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Error);

  // Once the other copy has gone (however it ended), the ID can start again.
  other.kill();
  resetRun();
  ui.clearRecord();
  EXPECT_TRUE(signIn(QStringLiteral("bob")));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SignInTest, LockTakenAtStartHoldsOffOtherProcessesUntilReleased) {
  addUser(QStringLiteral("bob"), QString(128, u'1'), true);
  ASSERT_TRUE(signIn(QStringLiteral("bob")));  // adds bob's lock row, then locks it
  TestStation other(directory.path());
  // While this process holds the row, the other station's edit fails with an error.
  EXPECT_TRUE(other.run({"edit", "userlock.db", "bob"}).startsWith("error 10241"));
  EXPECT_EQ(other.run({"count", "userlock.db"}), "1");

  ReleaseUserLock(userLock);

  // Releasing deletes the lock row as well as unlocking it, so the count drops to zero.
  EXPECT_EQ(other.run({"count", "userlock.db"}), "0");
  EXPECT_EQ(other.run({"edit", "userlock.db", "bob"}), "ok");
}

// One case uses a whitespace-only station ID; the other requires a login, which the callback in
// signIn never completes.
TEST_F(SignInTest, StartsThatCannotGoOnSayWhy) {
  struct Case {
    const char *name;
    QString userId;
    bool requireLogin;
    QString lastText;
  } cases[] = {
      {"blank station ID", QStringLiteral("   "), false,
       QStringLiteral("Faultbook was unable to determine your station's ID. Please run the Workstation Setup program "
                      "and enter a unique name for this station, then restart Faultbook.")},
      {"login required", QStringLiteral("bob"), true,
       QStringLiteral("You did not successfully log in.  Faultbook will now shut down.")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    resetRun();
    ui.clearRecord();
    // The shared options file in the data directory is rewritten each time, so the previous case's
    // Require Login value does not carry over.
    IniFile options(SharedOptionsFilePath(directory.path()));
    options.writeBool("Options", "Require Login", c.requireLogin);
    options.save();

    EXPECT_FALSE(signIn(c.userId));

    EXPECT_TRUE(StartupFailed());
    ASSERT_FALSE(ui.messages().empty());
    // Only the last message's text is compared, because earlier messages may come before the
    // shutdown notice.
    EXPECT_EQ(ui.texts().last(), c.lastText);
    EXPECT_EQ(ui.messages().back().kind, MessageKind::Error);
    // No first user is made and no lock is taken on a start that ends here.
    EXPECT_TRUE(userSec.isEmpty());
    EXPECT_EQ(locksHeld(), 0);
  }
}

TEST_F(SignInTest, RightsAreReadWithoutTheUserLockWhileTheUserWorksElsewhere) {
  QString rights(128, u'0');
  // Right values are 1-based, so the value's character is at index value minus one.
  rights[Right::DefectCreate - 1] = u'1';
  addUser(QStringLiteral("bob"), rights, false, QStringLiteral("Widgets"));
  TestStation other(directory.path());
  ASSERT_EQ(other.run({"insert", "userlock.db", "UserID=bob"}), "ok");
  ASSERT_EQ(other.run({"edit", "userlock.db", "bob"}), "ok");

  // LoadUserRights reads the stored record without touching the lock table, so another station's
  // held lock does not stop it.
  ASSERT_TRUE(LoadUserRights(userSec, QStringLiteral("bob")));

  EXPECT_TRUE(UserHasRights(Right::DefectCreate));
  EXPECT_FALSE(UserHasRights(Right::DefectModify));
  EXPECT_TRUE(UserCanAccessProduct(QStringLiteral("widgets")));
  EXPECT_FALSE(UserCanAccessProduct(QStringLiteral("Gadgets")));
  // The one lock counted belongs to the other station and is released by its cancel.
  EXPECT_EQ(locksHeld(), 1);  // the other station's, still held
  EXPECT_EQ(other.run({"cancel", "userlock.db"}), "ok");
  EXPECT_EQ(locksHeld(), 0);  // none was taken here
  EXPECT_TRUE(ui.messages().empty());

  // An ID is matched exactly; one not stored withholds every right read before.
  EXPECT_FALSE(LoadUserRights(userSec, QStringLiteral("Bob")));
  // A failed load leaves every right withheld, clearing the rights loaded just before.
  EXPECT_EQ(CurrentUserRights(), QString(128, u'0'));
}

// Logins of up to 15 characters pass through unchanged, and longer ones keep their first 15.
TEST(NetUserName, IsTheLoginNameCutTo15Characters) {
  const struct {
    QString login;
    QString userId;
  } cases[] = {
      {"", ""},
      {"pat", "pat"},
      {"fifteen-letters", "fifteen-letters"},
      {"administrator-of-the-tracker", "administrator-o"},
      {QString::fromUtf8("m\u00fcller-schmidt-12"), QString::fromUtf8("m\u00fcller-schmidt-")},  // characters, not bytes
  };
  // The login is streamed with each failure to show which case failed.
  for (const auto &c : cases)
    EXPECT_EQ(NetUserNameOf(c.login), c.userId) << c.login.toStdString();
}

}  // namespace
