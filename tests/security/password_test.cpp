/*
 * Checks how passwords are stored and compared, and how the login, sign-in and password-change
 * flows use them against a temporary data directory from PasswordFixture. New passwords are stored
 * as values starting with "$y$". Values in the older layout are built with Scrambled and must both
 * unscramble and match. LoginAttempts counts every try, and SignInWithLoginTest drives SignInUser
 * with a list of passwords in place of the login window. LoginTest clears the current user id
 * before and after each test, so a sign-in in one test never carries into the next.
 */
#include "security/passwords.h"

#include "base/debug_log.h"
#include "app/ini_file.h"
#include "app/settings.h"
#include "app/startup.h"
#include "security/login.h"
#include "security/password_change.h"
#include "security/sign_in.h"
#include "security/user_lock.h"
#include "security/user_rights.h"
#include "tests/security/password_fixture.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/test_station.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

// Hashing the same text twice must give two different values. Each value must still fit in 80
// characters, the length of the older layout, and must not show the password in any case.
TEST(PasswordStorage, HashesAreSaltedAndVerifyThePasswordWhateverItsCaseAndOuterBlanks) {
  const QString first = StoredPassword(QStringLiteral("Open Sesame"));
  const QString second = StoredPassword(QStringLiteral("Open Sesame"));
  EXPECT_NE(first, second);
  for (const QString &stored : {first, second}) {
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$y$"))) << stored.toStdString();
    EXPECT_LE(stored.size(), 80);
    EXPECT_FALSE(stored.contains(QStringLiteral("sesame"), Qt::CaseInsensitive));
    EXPECT_TRUE(PasswordMatches(stored, QStringLiteral("OPEN SESAME")));
    EXPECT_TRUE(PasswordMatches(stored, QStringLiteral("  open sesame ")));
    // Only outer blanks are dropped. A doubled inner blank, a missing letter or an empty attempt
    // must all fail against a real hash.
    EXPECT_FALSE(PasswordMatches(stored, QStringLiteral("open  sesame")));
    EXPECT_FALSE(PasswordMatches(stored, QStringLiteral("OPEN SESAM")));
    EXPECT_FALSE(PasswordMatches(stored, QString()));
  }
  // No password is kept as nothing, and only a blank one matches it.
  EXPECT_EQ(StoredPassword(QStringLiteral("   ")), QString());
  // An empty stored value matches any attempt that trims to nothing, and nothing else.
  EXPECT_TRUE(PasswordMatches(QString(), QStringLiteral("  ")));
  EXPECT_FALSE(PasswordMatches(QString(), QStringLiteral("x")));
  // A value that is neither a hash nor the older form lets nobody in.
  for (const char *damaged : {"OPEN SESAME", "$y$", "*0"})
    EXPECT_FALSE(PasswordMatches(QString::fromLatin1(damaged), QStringLiteral("OPEN SESAME"))) << damaged;
}

// Every readable case must come back exactly from UnscrambledPassword. Every unreadable one breaks
// a single rule of the layout and must be refused by both functions.
TEST(PasswordStorage, TheOlderScrambledFormIsReadByItsLayoutAndDamageIsRefused) {
  // With '~' (126) and key 96, every code is 126 plus the position, the length and the key. That
  // is always above 126, so every character goes through the wrap step of Scrambled.
  const QString longest(PasswordMaxLength, u'~');
  struct Case {
    const char *name;
    QString password;
    int key;
  } readable[] = {
      {"letters", QStringLiteral("OPEN SESAME"), 17},
      {"empty", QString(), 1},
      {"every shift wraps", longest, 96},
      {"blank and punctuation", QStringLiteral(" !A~"), 50},
  };
  // The empty case has length 0, so position 79 holds 1 and positions 1 to 77 are all filler.
  for (const Case &c : readable) {
    SCOPED_TRACE(c.name);
    const QString stored = Scrambled(c.password, c.key);
    EXPECT_EQ(UnscrambledPassword(stored), std::optional<QString>(c.password));
    // The lowered password with a trailing blank must still match. This shows the older form is
    // compared with the same case and outer-blank rules as the hashes.
    EXPECT_TRUE(PasswordMatches(stored, c.password.toLower() + QStringLiteral(" ")));
  }
  // A leading part of the stored password is not enough to match.
  EXPECT_FALSE(PasswordMatches(Scrambled(QStringLiteral("OPEN SESAME"), 17), QStringLiteral("OPEN")));

  const QString good = Scrambled(QStringLiteral("OPEN"), 9);
  // The position is 1-based, as in the comment on Scrambled, and exactly one character of a good
  // value is replaced.
  const auto damaged = [&good](int position, int code) {
    QString stored = good;
    stored[position - 1] = QChar(code);
    return stored;
  };
  // Key 0 and key 97 are refused here, while keys 1 and 96 are read above. A length byte of
  // PasswordMaxLength plus two stands for one character too many. A blank is below "!" and 'a' is
  // above "`", so neither may appear as filler, including at position 80.
  const struct {
    const char *name;
    QString stored;
  } unreadable[] = {
      {"one short", good.left(79)},
      {"key 0", damaged(78, 0)},
      {"key above 96", damaged(78, 97)},
      {"longer than a box", damaged(79, PasswordMaxLength + 2)},
      {"blank filler", damaged(77, ' ')},
      {"filler at 80", damaged(80, 'a')},
  };
  for (const auto &c : unreadable) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnscrambledPassword(c.stored), std::nullopt);
    EXPECT_FALSE(PasswordMatches(c.stored, QStringLiteral("OPEN")));
  }
}

// Both steps set an empty current user id, so each test starts and ends with nobody signed in.
class LoginTest : public PasswordFixture {
protected:
  void SetUp() override { SetCurrentUserId(QString()); }
  void TearDown() override { SetCurrentUserId(QString()); }
};

// The id must match as typed ("Bob" is unknown). A user with no stored password signs in only with
// a blank attempt.
TEST_F(LoginTest, EachAttemptLooksUpTheUserAsTypedAndComparesThePasswordWithoutCaseOrOuterBlanks) {
  addUser(QStringLiteral("bob"), StoredPassword(QStringLiteral("Secret")));
  addUser(QStringLiteral("newbie"), QString());
  const struct {
    QString userId;
    QString password;
    LoginResult result;
  } cases[] = {
      {"bob", "secret", LoginResult::SignedIn},
      {"bob", "  SECRET ", LoginResult::SignedIn},
      {"bob", "secre", LoginResult::WrongPassword},
      // The hash stops at a null: what follows one must not be ignored.
      {"bob", QStringLiteral("secret") + QChar(0) + "anything", LoginResult::WrongPassword},
      {"bob", "", LoginResult::WrongPassword},
      {"Bob", "secret", LoginResult::UnknownUser},
      {"newbie", "", LoginResult::SignedIn},
      {"newbie", "    ", LoginResult::SignedIn},
      {"newbie", "x", LoginResult::WrongPassword},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE((c.userId + "/" + c.password).toStdString());
    // Setting "station" first shows that a failed attempt leaves the current user as it was. Only
    // a sign-in replaces it with the typed id.
    SetCurrentUserId(QStringLiteral("station"));
    ui.clearRecord();
    // A fresh LoginAttempts for each case keeps the count well below the limit tested next.
    LoginAttempts attempts(directory.database());
    EXPECT_EQ(attempts.attempt(c.userId, c.password), c.result);
    EXPECT_EQ(attempts.signedIn(), c.result == LoginResult::SignedIn);
    EXPECT_EQ(CurrentUserId(), c.result == LoginResult::SignedIn ? c.userId : QStringLiteral("station"));
    // Each failure shows exactly one warning, and a sign-in shows none.
    const QStringList warnings =
        c.result == LoginResult::UnknownUser     ? QStringList{"The User ID does not exist."}
        : c.result == LoginResult::WrongPassword ? QStringList{"The Password is incorrect."}
                                                 : QStringList{};
    EXPECT_EQ(ui.texts(), warnings);
  }
}

// The limit is three attempts. After the third failure, exhausted() is true and nobody is signed
// in.
TEST_F(LoginTest, TheThirdFailedAttemptEndsTheLoginWhileAThirdRightOneSignsIn) {
  addUser(QStringLiteral("bob"), StoredPassword(QStringLiteral("Secret")));
  LoginAttempts failing(directory.database());
  for (const char *password : {"a", "b"}) {
    failing.attempt(QStringLiteral("bob"), QString::fromLatin1(password));
    EXPECT_FALSE(failing.exhausted());
  }
  failing.attempt(QStringLiteral("bob"), QStringLiteral("c"));
  EXPECT_TRUE(failing.exhausted());
  EXPECT_FALSE(failing.signedIn());

  LoginAttempts recovering(directory.database());
  recovering.attempt(QStringLiteral("bob"), QStringLiteral("a"));
  // An unknown user also counts as an attempt. The right password on the third try still signs in,
  // and the count reads 3 without being exhausted.
  recovering.attempt(QStringLiteral("nobody"), QStringLiteral("secret"));
  EXPECT_EQ(recovering.attempt(QStringLiteral("bob"), QStringLiteral("secret")), LoginResult::SignedIn);
  EXPECT_EQ(recovering.count(), 3);
  EXPECT_FALSE(recovering.exhausted());
}

// The older value must be accepted as it is. It is replaced by a hash only once the user's record
// can be written.
TEST_F(LoginTest, AnOlderScrambledPasswordIsAcceptedAndReplacedByItsHash) {
  const QString scrambled = Scrambled(QStringLiteral("OPEN SESAME"), 17);
  addUser(QStringLiteral("bob"), scrambled);

  // While another station holds the record, the login still goes through.
  {
    // The other station holds bob's usersec record, so the hash cannot be written. The sign-in
    // must still succeed and the scrambled value must stay.
    TestStation other(directory.path());
    ASSERT_EQ(other.run({"edit", "usersec.db", "bob"}), "ok");
    EXPECT_EQ(LoginAttempts(directory.database()).attempt("bob", "open sesame"), LoginResult::SignedIn);
    EXPECT_EQ(storedPassword("bob"), scrambled);
  }
  // A failed attempt leaves the scrambled value alone.
  EXPECT_EQ(LoginAttempts(directory.database()).attempt("bob", "open"), LoginResult::WrongPassword);
  EXPECT_EQ(storedPassword("bob"), scrambled);

  // With the record free, a right attempt rewrites the value as a hash. The hash matches the same
  // password in any case.
  EXPECT_EQ(LoginAttempts(directory.database()).attempt("bob", "open sesame"), LoginResult::SignedIn);
  const QString hashed = storedPassword("bob");
  EXPECT_TRUE(hashed.startsWith(QStringLiteral("$y$"))) << hashed.toStdString();
  EXPECT_TRUE(PasswordMatches(hashed, QStringLiteral("Open Sesame")));
  EXPECT_EQ(LoginAttempts(directory.database()).attempt("bob", " OPEN SESAME"), LoginResult::SignedIn);
  // Signing in against a hash does not rewrite it, so the stored value stays the same.
  EXPECT_EQ(storedPassword("bob"), hashed);
}

// A start that requires a login, with the login window's road played by a list of
// passwords tried until the login ends.
class SignInWithLoginTest : public LoginTest {
protected:
  // Require Login is written to the shared options file, and bob gets a password. Both tables are
  // opened once here and passed to every SignInUser call.
  void SetUp() override {
    LoginTest::SetUp();
    ASSERT_TRUE(config.isValid());
    SetStartupFailed(false);
    ResetCurrentUserRights();
    IniFile options(SharedOptionsFilePath(directory.path()));
    options.writeBool("Options", "Require Login", true);
    options.save();
    addUser(QStringLiteral("bob"), StoredPassword(QStringLiteral("Secret")));
    userSec.open();
    userLock.open();
  }
  void TearDown() override {
    // The user lock is released before the rights and the startup flag are reset, so a lock taken
    // by a sign-in does not outlast the test.
    ReleaseUserLock(userLock);
    SetStartupFailed(false);
    ResetCurrentUserRights();
    LoginTest::TearDown();
  }
  // The callback plays the login window. It records the id it was given, then tries passwords in
  // order until one signs in or the attempts run out, so later passwords are never tried.
  bool signIn(const QStringList &passwords) {
    SetCurrentUserId(QStringLiteral("bob"));
    return SignInUser(userSec, userLock, directory.path(), [&](LoginAttempts &attempts, const QString &userId) {
      shownUserId = userId;
      for (const QString &password : passwords)
        if (attempts.attempt(userId, password) == LoginResult::SignedIn || attempts.exhausted())
          return;
    });
  }
  // Counts record locks held on userlock.db. A sign-in is expected to leave exactly one.
  int locksHeld() const { return directory.database()->recordLockCount(QStringLiteral("userlock.db")); }

  QTemporaryDir config;
  PrivateSettingsStores stores{config.path()};
  db::Table userSec{directory.database(), QStringLiteral("usersec.db")};
  db::Table userLock{directory.database(), QStringLiteral("userlock.db")};
  QString shownUserId;
};

// The fourth password is right but is never reached. The third failure ends the start with an
// Error message, no Security right and no lock held.
TEST_F(SignInWithLoginTest, ThreeFailedAttemptsEndTheStart) {
  EXPECT_FALSE(signIn({"a", "b", "c", "secret"}));

  EXPECT_EQ(shownUserId, QStringLiteral("bob"));
  EXPECT_TRUE(StartupFailed());
  EXPECT_EQ(ui.texts(), (QStringList{"The Password is incorrect.", "The Password is incorrect.",
                                     "The Password is incorrect.",
                                     "You did not successfully log in.  Faultbook will now shut down."}));
  EXPECT_EQ(ui.messages().back().kind, MessageKind::Error);
  EXPECT_FALSE(UserHasRights(Right::Security));
  EXPECT_EQ(locksHeld(), 0);
}

// Two failures before a right password still sign in. The match ignores case, and bob's rights and
// his user lock are taken.
TEST_F(SignInWithLoginTest, ARightPasswordLoadsTheUsersRightsAndTakesTheLock) {
  EXPECT_TRUE(signIn({"a", "b", "SECRET"}));

  EXPECT_FALSE(StartupFailed());
  EXPECT_EQ(CurrentUserId(), QStringLiteral("bob"));
  EXPECT_TRUE(UserHasRights(Right::Security));
  EXPECT_EQ(locksHeld(), 1);
}

// Options lost to damage fail closed: while a user has a password, the start asks for the
// login; a file merely missing keeps the default, no login.
TEST_F(LoginTest, LostOptionsAskForTheLoginWhileAUserHasAPassword) {
  const QString options = SharedOptionsFilePath(directory.path());
  // A readable "Require Login=0" followed by null bytes stands for a damaged file.
  const QByteArray damaged = QByteArray("[Options]\nRequire Login=0\n") + QByteArray(3, '\0');
  // A damaged file, or no file with a ".damaged" copy left beside it, requires the login only
  // while some user has a password. A readable file is taken as written, even with a copy aside.
  const struct {
    const char *name;
    std::optional<QByteArray> file;  // nullopt: no FAULTBK.INI
    bool keptDamaged;                // a damaged copy set aside earlier
    bool password;
    bool required;
  } cases[] = {
      {"no options file", std::nullopt, false, true, false},
      {"login off as written", QByteArray("[Options]\nRequire Login=0\n"), false, true, false},
      {"login on", QByteArray("[Options]\nRequire Login=1\n"), false, false, true},
      {"a damaged file", damaged, false, true, true},
      {"a damaged file, nobody with a password", damaged, false, false, false},
      {"lost earlier, kept aside", std::nullopt, true, true, true},
      {"written again since", QByteArray("[Options]\nRequire Login=0\n"), true, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The "FAULTBK.INI*" pattern also removes any ".damaged" copy, so each case starts from only
    // the files it writes.
    for (const QString &path : QDir(directory.path()).entryList({"FAULTBK.INI*"}))
      QFile::remove(QDir(directory.path()).filePath(path));
    if (c.file)
      WriteTestFile(options, *c.file);
    if (c.keptDamaged)
      WriteTestFile(options + ".damaged", damaged);
    // UserSec is emptied so that bob is the only user, and the case alone decides whether anyone
    // has a password.
    directory.database()->execute("DELETE FROM UserSec");
    addUser(QStringLiteral("bob"), c.password ? StoredPassword(QStringLiteral("Secret")) : QString());
    ui.clearRecord();
    EXPECT_EQ(IsLoginRequired(directory.path(), directory.database()), c.required);
  }
}

class PasswordChangeTest : public PasswordFixture {};

TEST_F(PasswordChangeTest, ARefusedChangeSaysWhyAndWritesNothing) {
  const QString stored = StoredPassword(QStringLiteral("Old One"));
  addUser(QStringLiteral("bob"), stored);
  // This is one character over the limit. The expected warning gives the limit as 64.
  const QString tooLong(PasswordMaxLength + 1, u'x');
  const struct {
    const char *name;
    QString userId;
    QString oldPassword, password, confirmation;
    PasswordChangeResult result;
    QString warning;
  } cases[] = {
      {"wrong old password", "bob", "old two", "new", "new", PasswordChangeResult::OldPasswordWrong,
       "The Old Password is incorrect."},
      {"no old password", "bob", "", "new", "new", PasswordChangeResult::OldPasswordWrong,
       "The Old Password is incorrect."},
      {"confirmation differs", "bob", "old one", "new", "news", PasswordChangeResult::ConfirmationDiffers,
       "The Password and the Confirmation do not match."},
      {"longer than the box", "bob", "old one", tooLong, tooLong, PasswordChangeResult::TooLong,
       "The Password cannot be longer than 64 characters."},
      {"no such user", "Unknown User", "", "new", "new", PasswordChangeResult::UserMissing,
       "The security record for User ID\"Unknown User\" was not found."},
      {"a null character", "bob", "old one", QStringLiteral("new") + QChar(0) + "er",
       QStringLiteral("new") + QChar(0) + "er", PasswordChangeResult::NullCharacter,
       "The Password cannot contain a null character."},
  };
  // A wrong old password is refused even when the new password and its confirmation agree. An
  // empty old password counts as wrong once one is stored.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ui.clearRecord();
    // A new PasswordChange is made for each case. Each refusal shows exactly one Warning and
    // leaves bob's stored value untouched, including when the user id is unknown.
    EXPECT_EQ(PasswordChange(directory.database(), c.userId).apply(c.oldPassword, c.password, c.confirmation),
              c.result);
    EXPECT_EQ(ui.texts(), QStringList{c.warning});
    EXPECT_EQ(ui.messages().back().kind, MessageKind::Warning);
    EXPECT_EQ(storedPassword(QStringLiteral("bob")), stored);
  }
}

TEST_F(PasswordChangeTest, ThePasswordIsStoredHashedNeverShownAndTheOldOneIsAskedOnceSet) {
  QTemporaryDir logFolder;
  ASSERT_TRUE(OpenDebugLogFile(logFolder.path()));
  addUser(QStringLiteral("bob"), QString());
  PasswordChange change(directory.database(), QStringLiteral("bob"));
  // With no password stored, the old one is not asked for. Once one is stored it is.
  EXPECT_FALSE(change.asksOldPassword());

  // " Blue Moon" and "BLUE MOON  " count as the same text, so the confirmation is compared without
  // case or outer blanks.
  EXPECT_EQ(change.apply(QString(), QStringLiteral(" Blue Moon"), QStringLiteral("BLUE MOON  ")),
            PasswordChangeResult::Changed);
  EXPECT_EQ(ui.texts(), QStringList{"Your password has been changed."});
  EXPECT_EQ(ui.messages().back().kind, MessageKind::Information);
  const QString stored = storedPassword(QStringLiteral("bob"));
  EXPECT_TRUE(stored.startsWith(QStringLiteral("$y$")));
  EXPECT_FALSE(stored.contains(QStringLiteral("moon"), Qt::CaseInsensitive));
  EXPECT_TRUE(change.asksOldPassword());
  EXPECT_EQ(LoginAttempts(directory.database()).attempt("bob", "blue moon"), LoginResult::SignedIn);

  // Back to no password: the old one is needed now.
  EXPECT_EQ(change.apply(QStringLiteral("blue moon"), QString(), QStringLiteral(" ")), PasswordChangeResult::Changed);
  EXPECT_EQ(storedPassword(QStringLiteral("bob")), QString());
  EXPECT_FALSE(change.asksOldPassword());

  // The log must name the user id of the change. Comparing in upper case ensures no spelling of
  // the new password appears in it.
  CloseDebugLogFile();
  QFile log(logFolder.path() + "/" + DebugLogFileName);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray logged = log.readAll();
  EXPECT_TRUE(logged.contains("Password changed for user ID [bob]."));
  EXPECT_FALSE(logged.toUpper().contains("BLUE MOON"));
}

}  // namespace
