#pragma once
// The user of a command-line tool (faultbk-cli, faultbk-sql): the ID it runs under,
// signed in where the data directory asks for a login, with the user's rights loaded
// but no user lock taken, so the tool works beside the user's own running program.

#include <QString>

#include <memory>
#include <optional>

namespace db {
class Database;
}

// The ID given, else the station's "User ID", else the login name; CommandRefused when
// there is none.
QString ToolUserId(const std::optional<QString> &given);

// One line without its line end; empty at the end of the input. On a terminal it is
// asked for with `prompt` on standard error and not echoed, else it is the next line
// of standard input.
QString ReadSecretLine(const char *prompt);
// As ReadSecretLine, but none when the input ended before a line.
std::optional<QString> ReadSecretLineOrEnd(const char *prompt);

// Signs `userId` in where the data directory requires a login, with the password of
// FAULTBK_PASSWORD, else ReadSecretLine (when `passwordFromInput` allows standard
// input to give it: not while the tool's own input is on it), and loads the user's
// rights. CommandRefused, in one line, when the user may not work here.
void SignInToolUser(const std::shared_ptr<db::Database> &database, const QString &dataDirectory,
                    const QString &userId, bool passwordFromInput);
