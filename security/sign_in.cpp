/*
 * Decides the user ID this run works under and whether it must be proved by a login. The ID comes
 * from whatever is already current or from the process's login name; IsLoginRequired reads the
 * shared options and, when they are lost, falls back to the database. SignInUser then either runs
 * the login prompt or sets up the first user, and in both cases finishes with CheckUserSecurity.
 */
#include "security/sign_in.h"

#include "base/call_trace.h"
#include "base/debug_log.h"
#include "base/ui_services.h"
#include "app/ini_file.h"
#include "app/settings.h"
#include "app/startup.h"
#include "data/engine.h"
#include "security/login.h"
#include "security/user_rights.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// Room the user ID has, as the station's network name always had.
constexpr int NetUserNameLength = 15;

}  // namespace

QString GetNetUserName() {
  TRACE_ROUTINE("login", "GetNetUserName");
  QString name;
  // sysconf may return -1 when no limit is known; the buffer then falls back to 16384 bytes.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd *found = nullptr;
  // getpwuid_r returns 0 with `found` null when no entry exists, so both are checked before
  // reading the name.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    name = QString::fromLocal8Bit(found->pw_name);
  if (name.isEmpty())
    name = qEnvironmentVariable("LOGNAME", qEnvironmentVariable("USER"));
  return NetUserNameOf(name);
}

QString NetUserNameOf(const QString &loginName) {
  // For example the 19-character login name "maintenance_admin01" gives "maintenance_adm"; shorter
  // names pass unchanged.
  return loginName.left(NetUserNameLength);
}

bool IsLoginRequired(const QString &dataDirectory, const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("login", "IsLoginRequired");
  const IniFile options(SharedOptionsFilePath(dataDirectory));
  if (options.readBool(QLatin1String(ini::RequireLogin.section), QLatin1String(ini::RequireLogin.key),
                       ini::RequireLogin.defaultValue))
    return true;
  // An options file that was read as written and does not require a login settles the answer; only
  // lost options reach the database check.
  if (options.heldAsWritten())
    return false;
  db::Query withPassword(database, QStringLiteral("Select UserID from UserSec where UserPassword <> ''"));
  withPassword.open();
  // Any user with a non-empty password is enough to require the login.
  return !withPassword.isEmpty();
}

bool SignInUser(db::Table &userSec, db::Table &userLock, const QString &dataDirectory, const LoginPrompt &login) {
  TRACE_ROUTINE("login", "SignInUser");
  DebugLog(QStringLiteral("Obtaining network user name [") + CurrentUserId() + QStringLiteral("]"));
  // An ID set earlier in the start is kept; only an empty one is replaced by the login name.
  if (CurrentUserId().isEmpty())
    SetCurrentUserId(GetNetUserName());
  DebugLog(QStringLiteral("User ID after getting network user name [") + CurrentUserId() + QStringLiteral("]"));
  if (IsLoginRequired(dataDirectory, userSec.database())) {
    DebugLog(QStringLiteral("Requesting user login."));
    LoginAttempts attempts(userSec.database());
    // The prompt is given the current ID for its User ID box; on success LoginAttempts sets the
    // current ID to what was typed, which may differ.
    login(attempts, CurrentUserId());
    if (!attempts.signedIn()) {
      Ui().error(QStringLiteral("You did not successfully log in.  Faultbook will now shut down."));
      SetStartupFailed();
      return false;
    }
  } else {
    if (CurrentUserId().trimmed().isEmpty()) {
      Ui().error(QStringLiteral("Faultbook was unable to determine your station's ID. Please run the Workstation "
                                "Setup program and enter a unique name for this station, then restart Faultbook."));
      SetStartupFailed();
      return false;
    }
    // Reached only without a login: a blank ID was refused just above, so the first user is set up
    // under a real ID.
    InitializeFirstUser(userSec, userLock);
  }
  CheckUserSecurity(userSec, userLock);
  // CheckUserSecurity runs on both paths, and the result follows StartupFailed after it.
  return !StartupFailed();
}
