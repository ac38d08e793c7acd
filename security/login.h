#pragma once
// The login asked for at start when the data directory requires one: each press of OK
// is one attempt, a user ID looked up exactly as typed and a password compared without
// regard to letter case and outer blanks. The third failed attempt ends the login. The
// login window shows and asks; these are its rules, with its messages.

#include <QString>

#include <memory>

namespace db {
class Database;
}

// Attempts one start allows.
inline constexpr int LoginAttemptLimit = 3;

enum class LoginResult { SignedIn, UnknownUser, WrongPassword };

// What the user is told of a failed attempt; empty for SignedIn.
QString LoginFailureText(LoginResult result);

class LoginAttempts {
public:
  explicit LoginAttempts(std::shared_ptr<db::Database> database);

  // One attempt: "The User ID does not exist." or "The Password is incorrect." is
  // shown when it fails. When it succeeds the current user ID becomes `userId` as
  // typed, and a password kept in the older scrambled form is replaced by its hash.
  LoginResult attempt(const QString &userId, const QString &password);

  int count() const { return count_; }
  bool signedIn() const { return signedIn_; }
  // The last allowed attempt failed: the login is over.
  bool exhausted() const { return !signedIn_ && count_ >= LoginAttemptLimit; }

private:
  std::shared_ptr<db::Database> database_;
  int count_ = 0;
  bool signedIn_ = false;
};
