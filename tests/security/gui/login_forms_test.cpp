/*
 * Drives the login and password-change dialogs over the fixture's stored users, typing into their
 * named boxes and clicking their buttons as a user would. Each test starts and ends with no
 * current user, and has one user with a password and one with none. After each OK click the checks
 * look at the recorded message, whether the dialog stays open, where the focus lands, and what is
 * stored or signed in afterwards.
 */
#include "security/gui/chg_pass_form.h"
#include "security/gui/login_form.h"

#include "app/startup.h"
#include "security/login.h"
#include "tests/security/password_fixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class LoginFormsTest : public PasswordFixture {
protected:
  void SetUp() override {
    // Clears the signed-in user, so a success in an earlier test cannot leak in.
    SetCurrentUserId(QString());
    addUser(QStringLiteral("bob"), StoredPassword(QStringLiteral("Secret")));
    // A user whose stored password is empty.
    addUser(QStringLiteral("newbie"), QString());
  }
  void TearDown() override { SetCurrentUserId(QString()); }

  // Finds a box by object name; a missing box fails the test and returns null.
  static QLineEdit *edit(QWidget &form, const char *name) {
    auto *found = form.findChild<QLineEdit *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static void click(QWidget &form, const char *name) {
    auto *button = form.findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
  // What the user types into a box, as typed.
  static void type(QLineEdit *box, const QString &text) {
    // Selecting everything first makes the insert replace the old text, the way typing over a
    // selection does.
    box->selectAll();
    box->insert(text);
  }
  // The box has the focus and its text is selected for typing over.
  static void expectRetyping(QWidget &form, QLineEdit *box) {
    EXPECT_EQ(form.focusWidget(), box);
    EXPECT_EQ(box->selectedText(), box->text());
  }
};

TEST_F(LoginFormsTest, TheLoginWindowMakesAnAttemptAtEachOkAndClosesWhenOneSucceeds) {
  LoginAttempts attempts(directory.database());
  // The login opens with the given ID filled in and the focus in the password box.
  TLoginForm form(attempts, QStringLiteral("bob"), nullptr);
  form.show();
  QLineEdit *password = edit(form, "PasswordEdit");
  QLineEdit *userId = edit(form, "UserIDEdit");
  EXPECT_EQ(userId->text(), QStringLiteral("bob"));
  EXPECT_EQ(form.focusWidget(), password);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);

  type(password, QStringLiteral("wrong"));
  EXPECT_EQ(password->text(), QStringLiteral("WRONG"));  // letters turn upper case as typed
  click(form, "OKBtn");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ui.texts(), QStringList{"The Password is incorrect."});
  // After a failure the password box has the focus and its text selected, ready to be typed over.
  expectRetyping(form, password);

  // The ID Bob with a capital letter is reported as unknown, and the focus moves to the ID box.
  type(userId, QStringLiteral("Bob"));
  type(password, QStringLiteral("secret"));
  click(form, "OKBtn");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ui.texts().last(), QStringLiteral("The User ID does not exist."));
  expectRetyping(form, userId);

  type(userId, QStringLiteral("bob"));
  // With leading spaces in front of the password the attempt still succeeds.
  type(password, QStringLiteral("  secret"));
  click(form, "OKBtn");
  // A success accepts the dialog, marks the attempts as signed in and sets the current user.
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(attempts.signedIn());
  EXPECT_EQ(CurrentUserId(), QStringLiteral("bob"));
}

TEST_F(LoginFormsTest, TheThirdFailedAttemptClosesTheLoginWindowWithCancel) {
  LoginAttempts attempts(directory.database());
  TLoginForm form(attempts, QStringLiteral("bob"), nullptr);
  form.show();
  // The window must still be open before each of the three wrong attempts.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    EXPECT_TRUE(form.isVisible()) << attempt;
    type(edit(form, "PasswordEdit"), QStringLiteral("guess"));
    click(form, "OKBtn");
  }
  // The third failure closes the dialog with Rejected, exhausts the attempts and leaves no one
  // signed in, after one message per failure.
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(attempts.exhausted());
  EXPECT_EQ(ui.texts().size(), 3);
  EXPECT_EQ(CurrentUserId(), QString());
}

TEST_F(LoginFormsTest, ThePasswordWindowAsksTheOldPasswordOnlyWhenOneIsSet) {
  {
    // For a user with no password the old-password box is hidden.
    TChgPassForm form(directory.database(), QStringLiteral("newbie"), nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Password Dialog"));
    EXPECT_FALSE(edit(form, "OldPasswordEdit")->isVisible());
    type(edit(form, "PasswordEdit"), QStringLiteral("first"));
    // The trailing space in the confirmation does not stop it matching.
    type(edit(form, "ConfirmEdit"), QStringLiteral("first "));
    click(form, "OKBtn");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ui.texts(), QStringList{"Your password has been changed."});
    EXPECT_TRUE(PasswordMatches(storedPassword(QStringLiteral("newbie")), QStringLiteral("first")));
  }
  ui.clearRecord();
  // Kept to show that failed changes leave the stored password as it was.
  const QString before = storedPassword(QStringLiteral("bob"));
  TChgPassForm form(directory.database(), QStringLiteral("bob"), nullptr);
  form.show();
  QLineEdit *old = edit(form, "OldPasswordEdit");
  QLineEdit *password = edit(form, "PasswordEdit");
  QLineEdit *confirm = edit(form, "ConfirmEdit");
  EXPECT_TRUE(old->isVisible());

  type(old, QStringLiteral("secret"));
  type(password, QStringLiteral("next"));
  type(confirm, QStringLiteral("nest"));
  // A confirmation that differs keeps the window open and puts the focus in the confirmation box.
  click(form, "OKBtn");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ui.texts(), QStringList{"The Password and the Confirmation do not match."});
  expectRetyping(form, confirm);

  // With matching new boxes, a wrong old password is reported and the focus goes back to the old
  // box.
  type(old, QStringLiteral("secrets"));
  type(confirm, QStringLiteral("next"));
  click(form, "OKBtn");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ui.texts().last(), QStringLiteral("The Old Password is incorrect."));
  expectRetyping(form, old);
  EXPECT_EQ(storedPassword(QStringLiteral("bob")), before);

  // Only the old box is typed again; the new boxes keep their values.
  type(old, QStringLiteral("secret"));
  click(form, "OKBtn");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The stored password now matches the new one in upper case.
  EXPECT_TRUE(PasswordMatches(storedPassword(QStringLiteral("bob")), QStringLiteral("NEXT")));
}

TEST_F(LoginFormsTest, ThePasswordWindowOfAUserWithoutARecordClosesWithCancel) {
  // A user with no security record: OK rejects the dialog and reports the missing record.
  TChgPassForm form(directory.database(), QStringLiteral("Unknown User"), nullptr);
  form.show();
  click(form, "OKBtn");
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(ui.texts(), QStringList{"The security record for User ID\"Unknown User\" was not found."});
}

}  // namespace
