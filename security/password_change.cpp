/*
 * Checks and stores a user's own password change against their UserSec record, opening its own
 * table handle for each call, so nothing stays open between asksOldPassword and apply. Every
 * failed check warns the user and returns its result before any record is locked or written.
 */
#include "security/password_change.h"

#include "base/call_trace.h"
#include "base/debug_log.h"
#include "base/ui_services.h"
#include "data/engine.h"
#include "security/passwords.h"

namespace {

const QString PasswordField = QStringLiteral("UserPassword");

}  // namespace

PasswordChange::PasswordChange(std::shared_ptr<db::Database> database, const QString &userId)
    : database_(std::move(database)), userId_(userId) {}

bool PasswordChange::asksOldPassword() const {
  TRACE_ROUTINE("chgpass", "PasswordChange.asksOldPassword");
  db::Table userSec(database_, QStringLiteral("usersec.db"));
  userSec.setReadOnly(true);
  userSec.open();
  // Both conditions are needed: no record, or a record with an empty password, means no old
  // password is asked for.
  return userSec.findKey({userId_}) && !userSec.asString(PasswordField).isEmpty();
}

PasswordChangeResult PasswordChange::apply(const QString &oldPassword, const QString &password,
                                           const QString &confirmation) {
  TRACE_ROUTINE("chgpass", "PasswordChange.apply");
  db::Table userSec(database_, QStringLiteral("usersec.db"));
  userSec.open();
  if (!userSec.findKey({userId_})) {
    Ui().warn(QStringLiteral("The security record for User ID\"") + userId_ + QStringLiteral("\" was not found."));
    return PasswordChangeResult::UserMissing;
  }
  // Compared normalised, so "secret " and "SECRET" count as the same entry.
  if (NormalisedPassword(password) != NormalisedPassword(confirmation)) {
    Ui().warn(QStringLiteral("The Password and the Confirmation do not match."));
    return PasswordChangeResult::ConfirmationDiffers;
  }
  // Measured on the text as typed, before trimming: 64 letters plus a trailing space is 65 and
  // refused, although its normalised form would fit.
  if (password.size() > PasswordMaxLength) {
    Ui().warn(QStringLiteral("The Password cannot be longer than %1 characters.").arg(PasswordMaxLength));
    return PasswordChangeResult::TooLong;
  }
  // The hash takes its phrase up to the first null: "AB\0CD" would be kept as "AB".
  if (password.contains(QChar(0))) {
    Ui().warn(QStringLiteral("The Password cannot contain a null character."));
    return PasswordChangeResult::NullCharacter;
  }
  // The old password is checked against the record as locked, so a change made
  // meanwhile elsewhere is not written over unseen.
  userSec.edit();
  // With no password set the stored value is empty and only an old password that is blank once
  // trimmed matches.
  if (!PasswordMatches(userSec.asString(PasswordField), oldPassword)) {
    // Cancel releases the lock taken by edit, leaving the record unchanged.
    userSec.cancel();
    Ui().warn(QStringLiteral("The Old Password is incorrect."));
    return PasswordChangeResult::OldPasswordWrong;
  }
  // StoredPassword normalises the password itself, then hashes it with a fresh salt; a password
  // blank once trimmed is stored as empty, which removes the user's password.
  userSec.setValue(PasswordField, StoredPassword(password));
  userSec.post();
  DebugLog(QStringLiteral("Password changed for user ID [") + userId_ + QStringLiteral("]."));
  Ui().inform(QStringLiteral("Your password has been changed."));
  return PasswordChangeResult::Changed;
}
