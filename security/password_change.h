#pragma once
// A user changing their own password (the password window, faultbk-cli passwd): the
// old password when one is set, the new one twice, the same once trimmed and
// upper-cased; then its hash is written. The checks show the window's messages.

#include <QString>

#include <memory>

namespace db {
class Database;
}

enum class PasswordChangeResult { Changed, UserMissing, ConfirmationDiffers, TooLong, NullCharacter, OldPasswordWrong };

class PasswordChange {
public:
  PasswordChange(std::shared_ptr<db::Database> database, const QString &userId);

  // The user has a password, so the old one must be given.
  bool asksOldPassword() const;

  // Checks in this order, each failure with its message and nothing written: the
  // user's record exists; `password` and `confirmation` are the same; `password` fits
  // the password box and holds no null character; `oldPassword` is the user's password (blank when none is set).
  // Then stores the new password and says "Your password has been changed.".
  PasswordChangeResult apply(const QString &oldPassword, const QString &password, const QString &confirmation);

private:
  std::shared_ptr<db::Database> database_;
  QString userId_;
};
