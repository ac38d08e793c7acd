/*
 * Signs in the user of a command-line run: picks the user ID, reads a password from the
 * environment or from standard input with echo off, makes the one login attempt the data directory
 * may require, and loads the user's rights. Each refusal is thrown as CommandRefused carrying the
 * text to report.
 */
#include "security/tool_user.h"

#include "app/settings.h"
#include "app/startup.h"
#include "base/call_trace.h"
#include "data/engine.h"
#include "security/command_refused.h"
#include "security/login.h"
#include "security/sign_in.h"
#include "security/user_rights.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

QString ToolUserId(const std::optional<QString> &given) {
  TRACE_ROUTINE("tooluser", "ToolUserId");
  // An ID given on the command line is used as it stands, even when empty; only when none is given
  // are the stored setting and then the login name tried.
  QString userId = given ? *given : ReadSetting(reg::UserID);
  if (!given && userId.isEmpty())
    userId = GetNetUserName();
  // A blank ID from any source ends here, so later steps always get a non-blank ID.
  if (userId.trimmed().isEmpty())
    throw CommandRefused(QStringLiteral("No user ID: give one with --user."));
  return userId;
}

QString ReadSecretLine(const char *prompt) {
  // End of input reads as an empty password.
  return ReadSecretLineOrEnd(prompt).value_or(QString());
}

std::optional<QString> ReadSecretLineOrEnd(const char *prompt) {
  TRACE_ROUTINE("tooluser", "ReadSecretLine");
  termios saved{};
  // Echo is switched off only when standard input is a terminal whose settings could be read;
  // piped input is read as it comes, with no prompt.
  const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    // The prompt goes to standard error so standard output stays free for the command's own
    // output.
    std::cerr << prompt << std::flush;
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The restored terminal settings come before the newline; the newline stands in for the Enter
    // that was not echoed.
    std::cerr << std::endl;
  }
  if (!read)
    return std::nullopt;
  // A line ending in CR LF would otherwise keep the CR as part of the password.
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return QString::fromLocal8Bit(line);
}

void SignInToolUser(const std::shared_ptr<db::Database> &database, const QString &dataDirectory,
                    const QString &userId, bool passwordFromInput) {
  TRACE_ROUTINE("tooluser", "SignInToolUser");
  if (IsLoginRequired(dataDirectory, database)) {
    QString password;
    // The environment variable wins over any input, so a password can be given while standard
    // input carries statements.
    if (qEnvironmentVariableIsSet("FAULTBK_PASSWORD"))
      password = qEnvironmentVariable("FAULTBK_PASSWORD");
    else if (passwordFromInput || ::isatty(STDIN_FILENO))
      password = ReadSecretLine("Password: ");
    else
      throw CommandRefused(QStringLiteral("This data directory requires a login: give the password in "
                                          "FAULTBK_PASSWORD, since standard input holds the statements."));
    LoginAttempts attempts(database);
    // A tool run makes a single attempt; its failure text becomes the refusal message.
    if (const LoginResult result = attempts.attempt(userId, password); result != LoginResult::SignedIn)
      throw CommandRefused(LoginFailureText(result));
  }
  db::Table userSec(database, QStringLiteral("UserSec"));
  userSec.setReadOnly(true);
  userSec.open();
  // Rights are loaded on both paths, so a user with no UserSec record is refused even where no
  // login is required.
  if (!LoadUserRights(userSec, userId))
    throw CommandRefused(QStringLiteral("The user ID \"") + userId +
                         QStringLiteral("\" is not set up in this data directory."));
  // Set only once rights are loaded, so a refused run leaves the current ID from any successful
  // attempt above, not this unchecked one.
  SetCurrentUserId(userId);
}
