#include "security/login.h"

#include "base/call_trace.h"
#include "base/debug_log.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "data/engine.h"
#include "security/passwords.h"

namespace {

const QString PasswordField = QStringLiteral("UserPassword");

// Replaces the older scrambled form `scrambled` of a password just typed right by its
// hash. A record another station holds, or one changed meanwhile, is left as it is.
void RehashPassword(db::Table &userSec, const QString &scrambled, const QString &password) {
  TRACE_ROUTINE("login", "RehashPassword");
  try {
    userSec.edit();
  } catch (const db::EngineError &error) {
    if (error.code() != db::ErrRecordLocked)
      throw;
    DebugLog(QStringLiteral("The security record is in use; its password stays in the older form."));
    return;
  }
  if (userSec.asString(PasswordField) != scrambled) {
    userSec.cancel();
    return;
  }
  userSec.setValue(PasswordField, StoredPassword(password));
  userSec.post();
  DebugLog(QStringLiteral("Password stored in its hashed form."));
}

}  // namespace

QString LoginFailureText(LoginResult result) {
  switch (result) {
  case LoginResult::UnknownUser:
    return QStringLiteral("The User ID does not exist.");
  case LoginResult::WrongPassword:
    return QStringLiteral("The Password is incorrect.");
  case LoginResult::SignedIn:
    break;
  }
  return {};
}

LoginAttempts::LoginAttempts(std::shared_ptr<db::Database> database) : database_(std::move(database)) {}

LoginResult LoginAttempts::attempt(const QString &userId, const QString &password) {
  TRACE_ROUTINE("login", "LoginAttempts.attempt");
  ++count_;
  // A handle of its own, so the caller's tables are not moved.
  db::Table userSec(database_, QStringLiteral("usersec.db"));
  userSec.open();
  const auto failed = [](LoginResult result) {
    Ui().warn(LoginFailureText(result));
    return result;
  };
  if (!userSec.findKey({userId}))
    return failed(LoginResult::UnknownUser);
  const QString stored = userSec.asString(PasswordField);
  if (!PasswordMatches(stored, password))
    return failed(LoginResult::WrongPassword);
  if (UnscrambledPassword(stored))
    RehashPassword(userSec, stored, password);
  SetCurrentUserId(userId);
  signedIn_ = true;
  return LoginResult::SignedIn;
}
