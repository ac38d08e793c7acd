// faultbk-cli: the road of one edit without windows, for build scripts and
// administrators.
//   faultbk-cli [--dbpath DIR] [--user ID] submit PRODUCT RELEASE PROGRAM --summary TEXT [--set FIELD=VALUE]...
//               [--no-notify]
//   faultbk-cli [--dbpath DIR] [--user ID] update PRODUCT RELEASE PROGRAM DEFECT --set FIELD=VALUE... [--no-notify]
//   faultbk-cli [--dbpath DIR] [--user ID] show PRODUCT RELEASE PROGRAM DEFECT
//   faultbk-cli [--dbpath DIR] [--user ID] list PRODUCT RELEASE [--view NAME]
//   faultbk-cli [--dbpath DIR] [--user ID] move PRODUCT RELEASE PROGRAM [DEFECT] --to PRODUCT RELEASE
//                                          [--program NAME] [--overwrite]
//   faultbk-cli [--dbpath DIR] [--user ID] delete PRODUCT RELEASE PROGRAM [DEFECT]
//   faultbk-cli [--dbpath DIR] [--user ID] delete-release PRODUCT RELEASE
//   faultbk-cli [--dbpath DIR] [--user ID] passwd
//   faultbk-cli [--dbpath DIR] [--user ID] copy PRODUCT RELEASE PROGRAM [DEFECT] --to PRODUCT RELEASE
//               [--program NAME] [--overwrite]
//   faultbk-cli [--dbpath DIR] [--user ID] report CODE PRODUCT RELEASE [--program NAME]
//               [--format pdf|html|text] --output FILE
//   faultbk-cli settings list [KEY] | settings get KEY NAME | settings set KEY NAME VALUE
//   faultbk-cli [--dbpath DIR] [--user ID] options get NAME | options set NAME VALUE
//   faultbk-cli secret list | secret set NAME
//   faultbk-cli outbox list | outbox send | outbox discard ID
//   faultbk-cli mail-test ADDRESS
//   faultbk-cli [--dbpath DIR] [--user ID] mail-customers PRODUCT RELEASE PROGRAM DEFECT
//   faultbk-cli [--dbpath DIR] [--user ID] mail-defect PRODUCT RELEASE PROGRAM DEFECT --to ADDRESS...
//               [--subject TEXT]
//   faultbk-cli [--dbpath DIR] [--user ID] message --to USER... TEXT
// The data directory is --dbpath, else the one the program's start-up finds without
// asking (the stored "Database Location", else Data beside the tool); the user is
// --user, else the station's "User ID", else the login name. Where the data directory
// requires a login, the user's password is FAULTBK_PASSWORD, else asked on the
// terminal, else the first line of standard input. The user's rights are read without
// the user lock, so a user who has the program open can run the tool. passwd reads the
// old password, the new one and its confirmation, a line each.
// Success prints its result on standard output (notes the editor would show on
// standard error) and ends with status 0; anything refused or failed prints one line
// on standard error and ends with status 1.

#include "base/call_trace.h"
#include "programs/faultbk-cli/cli_arguments.h"
#include "programs/faultbk-cli/cli_ui_services.h"
#include "security/command_refused.h"
#include "programs/faultbk-cli/copy_commands.h"
#include "programs/faultbk-cli/defect_commands.h"
#include "programs/faultbk-cli/mail_commands.h"
#include "mail/defect_mailing.h"
#include "mail/mail_session.h"
#include "programs/faultbk-cli/report_command.h"
#include "programs/faultbk-cli/settings_commands.h"
#include "programs/faultbk-cli/structure_commands.h"
#include "app/settings.h"
#include "app/settings_error.h"
#include "app/startup.h"
#include "data/conversion_errors.h"
#include "data/engine.h"
#include "security/password_change.h"
#include "security/tool_user.h"
#include "security/user_rights.h"
#include "reports/data_directory_upgrade.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>

#include <iostream>
#include <memory>
#include <optional>

namespace {

const char UsageText[] =
    "usage: faultbk-cli [--dbpath DIR] [--user ID] submit PRODUCT RELEASE PROGRAM --summary TEXT "
    "[--set FIELD=VALUE]... [--no-notify]\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] update PRODUCT RELEASE PROGRAM DEFECT --set FIELD=VALUE... "
    "[--no-notify]\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] show PRODUCT RELEASE PROGRAM DEFECT\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] list PRODUCT RELEASE [--view NAME]\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] move PRODUCT RELEASE PROGRAM [DEFECT] --to PRODUCT RELEASE "
    "[--program NAME] [--overwrite]\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] delete PRODUCT RELEASE PROGRAM [DEFECT]\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] delete-release PRODUCT RELEASE\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] passwd\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] copy PRODUCT RELEASE PROGRAM [DEFECT] --to PRODUCT RELEASE "
    "[--program NAME] [--overwrite]\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] report CODE PRODUCT RELEASE [--program NAME] "
    "[--format pdf|html|text] --output FILE\n"
    "       faultbk-cli settings list [KEY] | settings get KEY NAME | settings set KEY NAME VALUE\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] options get NAME | options set NAME VALUE\n"
    "       faultbk-cli secret list | secret set NAME\n"
    "       faultbk-cli outbox list | outbox send | outbox discard ID\n"
    "       faultbk-cli mail-test ADDRESS\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] mail-customers PRODUCT RELEASE PROGRAM DEFECT\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] mail-defect PRODUCT RELEASE PROGRAM DEFECT --to ADDRESS... "
    "[--subject TEXT]\n"
    "       faultbk-cli [--dbpath DIR] [--user ID] message --to USER... TEXT\n"
    "FIELD is Table.Field of Defect, Origin, Workarnd or Correct (\"Origin.Report Date\"), or a field of Defect.\n"
    "copy copies a program with all its defects, or one defect (under --program in the target release).\n"
    "report writes the built-in listing report of that code (10 to 27) with its saved options.\n"
    "settings reads and writes this user's settings (KEY as 'Preferences\\Messaging'); options the shared\n"
    "options of the data directory's FAULTBK.INI (set needs the Security right); secret set reads the\n"
    "password from standard input (an empty line removes it), secret list names the stored ones.\n";

// The data directory as start-up finds it, but never offered for a new database:
// one without a database is refused.
void SetUpDataDirectory(const std::optional<QString> &dataDirectory) {
  TRACE_ROUTINE("faultbkcli", "SetUpDataDirectory");
  if (dataDirectory && dataDirectory->isEmpty())
    throw CommandRefused(QStringLiteral("--dbpath needs a directory."));
  const DatabaseSearch search{QCoreApplication::applicationDirPath(),
                              dataDirectory ? QStringList{QStringLiteral("-dbpath=") + *dataDirectory} : QStringList{}};
  const QString directory = DatabaseLocationOf(search);
  if (!db::Database::isDataDirectory(directory))
    throw CommandRefused(QStringLiteral("There is no Faultbook database in \"") + directory + QStringLiteral("\"."));
  SetDataDirectory(QFileInfo(directory).absoluteFilePath());
}

// The user's own password changed, the old one being the proof of who asks.
void ChangeOwnPassword(const std::shared_ptr<db::Database> &database, const std::optional<QString> &given,
                       const CliUiServices &ui) {
  TRACE_ROUTINE("faultbkcli", "ChangeOwnPassword");
  const QString userId = ToolUserId(given);
  const QString oldPassword = ReadSecretLine("Old password: ");
  const QString password = ReadSecretLine("New password: ");
  const QString confirmation = ReadSecretLine("Confirm: ");
  if (PasswordChange(database, userId).apply(oldPassword, password, confirmation) != PasswordChangeResult::Changed)
    throw CommandRefused(ui.messages().last());
}

// Runs the command; returns its lines for standard output.
QStringList Run(const Invocation &invocation, CliUiServices &ui) {
  TRACE_ROUTINE("faultbkcli", "Run");
  if (invocation.command == QLatin1String("settings"))
    return SettingsCommand(invocation.words);
  if (invocation.command == QLatin1String("secret"))
    return SecretCommand(invocation.words);
  if (invocation.command == QLatin1String("outbox"))
    return OutboxCommand(invocation.words);
  if (invocation.command == QLatin1String("mail-test"))
    return MailTestCommand(invocation.words[0]);
  SetUpDataDirectory(invocation.dataDirectory);
  const std::shared_ptr<db::Database> database = db::Database::open(DataDirectory());
  UpgradeDataDirectory(database);
  LoadPreferences();
  ConnectMAPIQuietly();
  if (invocation.command == QLatin1String("passwd")) {
    ChangeOwnPassword(database, invocation.userId, ui);
    return {};
  }
  // Logged in where the data directory requires it, the rights read without the user lock.
  SignInToolUser(database, DataDirectory(), ToolUserId(invocation.userId), true);
  if (invocation.command == QLatin1String("options"))
    return OptionsCommand(DataDirectory(), invocation.words);
  const QStringList &w = invocation.words;
  if (invocation.command == QLatin1String("message")) {
    MessageCommand(database, *invocation.to, w[0]);
    return {};
  }
  if (invocation.command == QLatin1String("report"))
    return ReportCommand(database, {w[0], w[1], w[2], invocation.program.value_or(QString()),
                                    invocation.format.value_or(QString()), *invocation.output});
  if (invocation.command == QLatin1String("copy")) {
    CopyRequest request{w[0], w[1], w[2], std::nullopt, invocation.to->at(0), invocation.to->at(1),
                        invocation.program.value_or(QString()), invocation.overwrite};
    if (w.size() == 4)
      request.defect = DefectNumberArgument(w[3]);
    return CopyCommand(database, ui, request);
  }
  if (invocation.command == QLatin1String("delete-release")) {
    DeleteReleaseCommand(database, ui, w[0], w[1]);
    return {};
  }
  if (invocation.command == QLatin1String("delete") || invocation.command == QLatin1String("move")) {
    const std::optional<qint64> defect =
        w.size() > 3 ? std::optional<qint64>(DefectNumberArgument(w[3])) : std::nullopt;
    if (invocation.command == QLatin1String("delete"))
      DeleteItemCommand(database, ui, w[0], w[1], w[2], defect);
    else
      MoveItemCommand(database, ui, w[0], w[1], w[2], defect,
                      {invocation.to->at(0), invocation.to->at(1), invocation.program.value_or(QString()),
                       invocation.overwrite});
    return {};
  }
  CheckDefectContext(database, w[0], w[1], w.value(2));
  if (invocation.command == QLatin1String("mail-customers"))
    return MailCustomersCommand(database, {w[0], w[1], w[2], DefectNumberArgument(w[3])});
  if (invocation.command == QLatin1String("mail-defect"))
    return MailDefectCommand(database, {w[0], w[1], w[2], DefectNumberArgument(w[3])}, *invocation.to,
                             invocation.subject.value_or(QString::fromLatin1(DefectReportSubject)));
  if (invocation.command == QLatin1String("list"))
    return ListDefects(database, w[0], w[1], invocation.view.value_or(QString()));
  if (invocation.command == QLatin1String("submit"))
    return {QString::number(SubmitDefect(database, ui, {w[0], w[1], w[2], 0}, *invocation.summary,
                                         invocation.changes, !invocation.noNotify))};
  const DefectKey key{w[0], w[1], w[2], DefectNumberArgument(w[3])};
  if (invocation.command == QLatin1String("show"))
    return ShowDefect(database, key);
  UpdateDefect(database, ui, key, invocation.changes, !invocation.noNotify);
  return {};
}

int Refuse(const QString &text) {
  std::cerr << OneLineMessage(text).toStdString() << std::endl;
  return 1;
}

// Reports measure their text with fonts, which need the graphical side of Qt; it runs
// without a display.
std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "report") != 0) continue;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
  }
  return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int main(int argc, char **argv) {
  const std::unique_ptr<QCoreApplication> application = MakeApplication(argc, argv);
  CliUiServices ui;
  InstallUiServices(&ui);
  QStringList output;
  try {
    const Invocation invocation = ParseArguments(application->arguments().mid(1));
    if (invocation.help) {
      std::cout << UsageText;
      return 0;
    }
    CheckShape(invocation);
    output = Run(invocation, ui);
  } catch (const CommandRefused &refused) {
    return Refuse(refused.text());
  } catch (const ConversionError &error) {
    return Refuse(error.text());
  } catch (const db::EngineError &error) {
    return Refuse(error.text());
  } catch (const SettingsError &error) {
    return Refuse(error.text());
  } catch (const std::exception &error) {
    return Refuse(QString::fromLocal8Bit(error.what()));
  }
  for (const QString &note : ui.messages())
    std::cerr << note.toStdString() << '\n';
  for (const QString &line : output)
    std::cout << line.toStdString() << '\n';
  return 0;
}
