/*
 * Keeps the signed-in user's rights in one file-scope record: LoadUserRights fills it from
 * UserSec, and the query functions read it without touching the database. At start,
 * InitializeFirstUser seeds an empty UserSec, then CheckUserSecurity loads the current ID and
 * takes its user lock through TakeUserLock. A tool calls LoadUserRights alone. After
 * ResetCurrentUserRights no right or product is granted.
 */
#include "security/user_rights.h"

#include "base/call_trace.h"
#include "base/debug_log.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "app/settings.h"
#include "data/engine.h"
#include "security/user_lock.h"

#include <QRegularExpression>

namespace {

struct CurrentUserRightsState {
  QString rights;
  bool allProducts = false;
  QStringList products;
};

CurrentUserRightsState current;

const QString UserIdField = QStringLiteral("UserID");

// The product names of a Products memo, one a line.
QStringList ProductLines(const QString &memo) {
  TRACE_ROUTINE("usersec", "ProductLines");
  // Static, so the pattern compiles once. CR LF is tried before a lone CR or LF, and empty pieces,
  // such as one after a trailing line end, are dropped.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList products;
  for (const QString &line : memo.split(lineBreak))
    if (!line.isEmpty())
      products << line;
  return products;
}

}  // namespace

bool UserHasRights(int position) {
  TRACE_ROUTINE("usersec", "UserHasRights");
  // Position n reads character n - 1. A string never loaded is empty, so every position is
  // refused.
  return position >= 1 && position <= current.rights.size() && current.rights.at(position - 1) == u'1';
}

bool UserCanAccessProduct(const QString &product) {
  TRACE_ROUTINE("usersec", "UserCanAccessProduct");
  return current.allProducts || current.products.contains(product, Qt::CaseInsensitive);
}

QString CurrentUserRights() {
  TRACE_ROUTINE("usersec", "CurrentUserRights");
  return current.rights;
}

bool AllProductsAccess() {
  TRACE_ROUTINE("usersec", "AllProductsAccess");
  return current.allProducts;
}

QStringList ProductAccessList() {
  TRACE_ROUTINE("usersec", "ProductAccessList");
  return current.products;
}

void ResetCurrentUserRights() {
  TRACE_ROUTINE("usersec", "ResetCurrentUserRights");
  current = {};
}

void InitializeFirstUser(db::Table &userSec, db::Table &userLock) {
  TRACE_ROUTINE("usersec", "InitializeFirstUser");
  userSec.refresh();
  // Refreshed first, so a record another station added since the table opened counts.
  if (!userSec.isEmpty())
    return;
  const QString firstUser = QString::fromLatin1(FirstUserId);
  DebugLog(QStringLiteral("Security file is empty.  User ID is Faultbook Admin."));
  DebugLog(QStringLiteral("Inserting first user record in security file."));
  userSec.insert();
  userSec.setValue(UserIdField, firstUser);
  userSec.setValue(QStringLiteral("Rights"), QString(RightsLength, u'1'));
  userSec.setValue(QStringLiteral("AllProducts"), true);
  try {
    userSec.post();
  } catch (const db::EngineError &error) {
    // Another station became the first user at the same moment: this one is not it.
    userSec.cancel();
    // A key violation means another station posted the first record under this ID; this station
    // keeps its own ID.
    if (error.code() == db::ErrKeyViolation)
      return;
    throw;
  }
  // Set only after the post succeeds, so a station that lost the race keeps its own ID.
  SetCurrentUserId(firstUser);
  DebugLog(QStringLiteral("Adding user lock record."));
  // The lock row may already exist and is then reused.
  if (!userLock.findKey({firstUser})) {
    userLock.insert();
    userLock.setValue(UserIdField, firstUser);
    userLock.post();
  }
  DebugLog(QStringLiteral("Adding user ID to the Registry."));
  WriteSetting(reg::UserID, firstUser);
  Ui().inform(QStringLiteral(
      "You are the first person to access this installation of Faultbook. You will be granted security "
      "administrator rights.  You will be able to set up other users' access rights.  Your User ID will be "
      "'Faultbook Admin'"));
}

bool LoadUserRights(db::Table &userSec, const QString &userId) {
  TRACE_ROUTINE("usersec", "LoadUserRights");
  DebugLog(QStringLiteral("Checking for user ID in security file."));
  // Only the rights are reset here; allProducts and products keep whatever an earlier load left in
  // them.
  if (!userSec.findKey({userId})) {
    current.rights = QString(RightsLength, u'0');
    return false;
  }
  DebugLog(QStringLiteral("User ID exists."));
  current.rights = userSec.asString(QStringLiteral("Rights"));
  current.allProducts = userSec.asBoolean(QStringLiteral("AllProducts"));
  current.products = ProductLines(userSec.asString(QStringLiteral("Products")));
  return true;
}

void CheckUserSecurity(db::Table &userSec, db::Table &userLock) {
  TRACE_ROUTINE("usersec", "CheckUserSecurity");
  // An ID missing from UserSec takes no lock.
  if (!LoadUserRights(userSec, CurrentUserId())) {
    SetCurrentUserId(QString::fromLatin1(UnknownUserId));
    return;
  }
  // The ID exactly as stored, which is what the lock row carries.
  const QString userId = userSec.asString(UserIdField);
  DebugLog(QStringLiteral("Checking for user lock record."));
  if (userLock.findKey({userId}))
    DebugLog(QStringLiteral("User lock record exists."));
  // False means another running program holds this row in edit. Other engine errors pass to the
  // caller.
  if (!TakeUserLock(userLock, userId)) {
    Ui().error(QStringLiteral("Your station has tried to start Faultbook with a User ID of \"") + userId +
               QStringLiteral("\", which is currently in use. Please verify that each station on your network has "
                              "a unique name or that your Registry contains a unique \"UserID\" value."));
    SetStartupFailed();
  }
}
