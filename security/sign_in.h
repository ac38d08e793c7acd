#pragma once
// Under which user ID this run works: the station's ID or the login name, the login
// when the data directory asks for one, the first user of an empty installation, and
// then the user's rights with the user lock.

#include <QString>

#include <functional>
#include <memory>

class LoginAttempts;

namespace db {
class Database;
class Table;
}

// Shows the login with `userId` in its User ID box and makes the user's attempts
// through `attempts` until one succeeds, they run out or the user cancels.
using LoginPrompt = std::function<void(LoginAttempts &attempts, const QString &userId)>;

// The login name of this process as NetUserNameOf gives it; empty when it has none.
QString GetNetUserName();
// The user ID a login name gives: its first 15 characters, the room a user ID has.
QString NetUserNameOf(const QString &loginName);

// `[Options] Require Login` of the data directory's FAULTBK.INI (default false). Options
// that were lost (the file unreadable or damaged) fail closed: the login is asked for
// as soon as a user of `database` has a password.
bool IsLoginRequired(const QString &dataDirectory, const std::shared_ptr<db::Database> &database);

// Signs the user in, through `login` when the data directory requires a login, and
// loads the user's rights (CheckUserSecurity). Tables are the main window's open
// UserSec and UserLock tables. False, with the user told and StartupFailed set, when
// the start cannot go on.
bool SignInUser(db::Table &userSec, db::Table &userLock, const QString &dataDirectory, const LoginPrompt &login);
