/*
 * Turns faultbk-cli's arguments into an Invocation and then checks that Invocation against the
 * shape each command accepts. ParseArguments reads the arguments in one pass: flags, repeated --to
 * lists, options with a value after '=' or in the next argument, then the command and its words.
 * AssignTargets then hands the surplus --to entries back to the words. CheckShape applies its
 * rules in a fixed order, so an earlier rule decides which message a user sees. Every rejection is
 * thrown as CommandRefused, carrying the usage line of the command concerned.
 */
#include "programs/faultbk-cli/cli_arguments.h"

#include "base/call_trace.h"
#include "security/command_refused.h"

namespace {

QString Unquoted(const QString &name) {
  const QString trimmed = name.trimmed();
  // Trims first, then strips one pair of surrounding double quotes: "\"Due Date\"" gives Due Date,
  // while a lone quote character is kept as it is.
  if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"'))
    return trimmed.mid(1, trimmed.size() - 2);
  return trimmed;
}

}  // namespace

FieldAssignment ParseFieldAssignment(const QString &argument) {
  TRACE_ROUTINE("faultbkcli", "ParseFieldAssignment");
  // Only the first '=' splits the argument, so the value may itself contain '=' and is kept
  // untrimmed; "Defect.Status= Open" gives table Defect, field Status and text " Open".
  const qsizetype equals = argument.indexOf(u'=');
  const QString name = argument.left(equals);
  if (equals < 0 || name.trimmed().isEmpty())
    throw CommandRefused(u'"' + argument + QStringLiteral("\" is no FIELD=VALUE."));
  FieldAssignment assignment;
  assignment.text = argument.mid(equals + 1);
  const qsizetype dot = name.indexOf(u'.');
  // The first dot in the name separates the table from the field; a name without a dot refers to
  // the Defect table.
  assignment.table = dot < 0 ? QStringLiteral("Defect") : name.left(dot).trimmed();
  assignment.field = Unquoted(dot < 0 ? name : name.mid(dot + 1));
  return assignment;
}

namespace {

// --to takes what follows it up to the next option. A copy or move takes the product and
// release and leaves the rest to its words ("... --to P R 7" names defect 7); a message
// leaves its last argument as the text when no word was given before.
void AssignTargets(Invocation &invocation) {
  // Without --to nothing moves; an empty --to still counts as given, because invocation.to holds
  // an empty list.
  if (!invocation.to)
    return;
  QStringList &to = *invocation.to;
  if (invocation.command == QLatin1String("copy") || invocation.command == QLatin1String("move")) {
    if (to.size() < 2)
      throw CommandRefused(QStringLiteral("--to needs a product and a release."));
    // For "copy ... --to P R 7", the targets become P and R, and 7 is appended after the words
    // already parsed.
    invocation.words << to.mid(2);
    to = to.mid(0, 2);
  } else if (invocation.command == QLatin1String("message") && invocation.words.isEmpty() && to.size() > 1) {
    // The last target becomes the message text only when at least two targets exist, so a single
    // recipient is never consumed.
    invocation.words << to.takeLast();
  }
}

}  // namespace

// The arguments, options anywhere ("--set X=Y" or "--set=X=Y").
Invocation ParseArguments(const QStringList &arguments) {
  Invocation invocation;
  for (int i = 0; i < arguments.size(); ++i) {
    QString argument = arguments[i];
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      invocation.help = true;
      continue;
    }
    if (argument == QLatin1String("--overwrite")) {
      invocation.overwrite = true;
      continue;
    }
    if (argument == QLatin1String("--no-notify")) {
      invocation.noNotify = true;
      continue;
    }
    if (argument == QLatin1String("--to")) {
      // Every argument up to the next option; AssignTargets gives the command its share.
      QStringList targets;
      // Collection stops at the next argument beginning with "--"; repeated --to options add to
      // the same list.
      while (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--")))
        targets << arguments[++i];
      invocation.to = invocation.to.value_or(QStringList()) + targets;
      continue;
    }
    if (!argument.startsWith(QLatin1String("--"))) {
      if (invocation.command.isEmpty())
        invocation.command = argument;
      else
        invocation.words << argument;
      continue;
    }
    std::optional<QString> value;
    // "--set=X=Y" splits at its first '=' into --set and X=Y; without an '=', the next argument is
    // taken as the value, even when it starts with "--".
    if (const qsizetype equals = argument.indexOf(u'='); equals >= 0) {
      value = argument.mid(equals + 1);
      argument.truncate(equals);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    }
    const bool known = argument == QLatin1String("--dbpath") || argument == QLatin1String("--user") ||
                       argument == QLatin1String("--summary") || argument == QLatin1String("--set") ||
                       argument == QLatin1String("--program") || argument == QLatin1String("--view") ||
                       argument == QLatin1String("--format") || argument == QLatin1String("--output") ||
                       argument == QLatin1String("--subject");
    // An unknown option is reported before a missing value, since the known-option test runs
    // first.
    if (!known)
      throw CommandRefused(QStringLiteral("Unknown option ") + argument +
                           QStringLiteral(" (faultbk-cli --help shows the usage)."));
    if (!value)
      throw CommandRefused(argument + QStringLiteral(" needs a value."));
    // A repeated option keeps its last value; only --set, the one remaining known option, reaches
    // the final else and accumulates.
    if (argument == QLatin1String("--dbpath"))
      invocation.dataDirectory = *value;
    else if (argument == QLatin1String("--user"))
      invocation.userId = *value;
    else if (argument == QLatin1String("--summary"))
      invocation.summary = *value;
    else if (argument == QLatin1String("--program"))
      invocation.program = *value;
    else if (argument == QLatin1String("--view"))
      invocation.view = *value;
    else if (argument == QLatin1String("--format"))
      invocation.format = *value;
    else if (argument == QLatin1String("--output"))
      invocation.output = *value;
    else if (argument == QLatin1String("--subject"))
      invocation.subject = *value;
    else
      invocation.changes << ParseFieldAssignment(*value);
  }
  // Targets are assigned only after every argument is read, because the command may come after
  // --to.
  AssignTargets(invocation);
  return invocation;
}

namespace {

// The usage line of settings, secret, outbox or options; empty when the words fit.
QString SettingsCommandUsage(const QString &command, const QStringList &words) {
  // words.value(0) is empty when there are no words, so no subcommand fits and the usage line is
  // returned.
  const QString sub = words.value(0);
  if (command == QLatin1String("settings")) {
    // "settings list" takes an optional KEY, so either one or two words fit.
    if ((sub == QLatin1String("list") && words.size() <= 2) || (sub == QLatin1String("get") && words.size() == 3) ||
        (sub == QLatin1String("set") && words.size() == 4))
      return {};
    return QStringLiteral("usage: faultbk-cli settings list [KEY] | settings get KEY NAME | settings set KEY NAME VALUE");
  }
  if (command == QLatin1String("outbox")) {
    if ((sub == QLatin1String("list") && words.size() == 1) || (sub == QLatin1String("send") && words.size() == 1) ||
        (sub == QLatin1String("discard") && words.size() == 2))
      return {};
    return QStringLiteral("usage: faultbk-cli outbox list | outbox send | outbox discard ID");
  }
  if (command == QLatin1String("secret")) {
    if ((sub == QLatin1String("list") && words.size() == 1) || (sub == QLatin1String("set") && words.size() == 2))
      return {};
    return QStringLiteral("usage: faultbk-cli secret list | secret set NAME (the secret on standard input)");
  }
  // Only options reaches this point, because CheckShape calls this function for just the four
  // commands.
  if ((sub == QLatin1String("get") && words.size() == 2) || (sub == QLatin1String("set") && words.size() == 3))
    return {};
  return QStringLiteral("usage: faultbk-cli [--dbpath DIR] [--user ID] options get NAME | options set NAME VALUE");
}

}  // namespace

// The command's own usage line when its words or options do not fit it.
void CheckShape(const Invocation &invocation) {
  // These two checks run for every command, before its own shape is looked at.
  if (invocation.subject && invocation.command != QLatin1String("mail-defect"))
    throw CommandRefused(QStringLiteral("--subject belongs to mail-defect."));
  if (invocation.noNotify && invocation.command != QLatin1String("submit") &&
      invocation.command != QLatin1String("update"))
    throw CommandRefused(QStringLiteral("--no-notify belongs to submit and update."));
  if (invocation.command == QLatin1String("mail-test")) {
    // mail-test accepts its address alone; --subject and --no-notify were already refused above.
    if (invocation.words.size() != 1 || invocation.dataDirectory || invocation.userId || invocation.summary ||
        !invocation.changes.isEmpty() || invocation.to || invocation.program || invocation.view || invocation.format ||
        invocation.output || invocation.overwrite)
      throw CommandRefused(QStringLiteral("usage: faultbk-cli mail-test ADDRESS"));
    return;
  }
  if (invocation.command == QLatin1String("settings") || invocation.command == QLatin1String("secret") ||
      invocation.command == QLatin1String("options") || invocation.command == QLatin1String("outbox")) {
    // Only options accepts --dbpath and --user; settings, secret and outbox refuse both.
    if (invocation.command != QLatin1String("options") && (invocation.dataDirectory || invocation.userId))
      throw CommandRefused(QStringLiteral("%1 works on this user's own settings: it takes neither --dbpath nor --user.")
                               .arg(invocation.command));
    const QString usage = SettingsCommandUsage(invocation.command, invocation.words);
    if (!usage.isEmpty() || invocation.summary || !invocation.changes.isEmpty() || invocation.to || invocation.program ||
        invocation.view || invocation.format || invocation.output || invocation.overwrite)
      throw CommandRefused(usage.isEmpty() ? SettingsCommandUsage(invocation.command, {}) : usage);
    return;
  }
  if (invocation.view && invocation.command != QLatin1String("list"))
    throw CommandRefused(QStringLiteral("--view belongs to list."));
  if (invocation.command == QLatin1String("report")) {
    // report needs exactly three words and --output; --program and --format are allowed here, and
    // --view was refused just above.
    if (invocation.words.size() != 3 || !invocation.output || invocation.summary || !invocation.changes.isEmpty() ||
        invocation.to || invocation.overwrite)
      throw CommandRefused(QStringLiteral("usage: faultbk-cli [--dbpath DIR] [--user ID] report CODE PRODUCT RELEASE "
                                          "[--program NAME] [--format pdf|html|text] --output FILE"));
    return;
  }
  if (invocation.format || invocation.output)
    throw CommandRefused(QStringLiteral("--format and --output belong to report."));
  // The copies, deletes and moves take an optional defect number and options of their own.
  const struct {
    const char *command;
    int words;
    bool target;  // --to required, --program and --overwrite allowed; else refused
    const char *usage;
  } cascades[] = {
      {"copy", 3, true, "copy PRODUCT RELEASE PROGRAM [DEFECT] --to PRODUCT RELEASE [--program NAME] [--overwrite]"},
      {"move", 3, true, "move PRODUCT RELEASE PROGRAM [DEFECT] --to PRODUCT RELEASE [--program NAME] [--overwrite]"},
      {"delete", 3, false, "delete PRODUCT RELEASE PROGRAM [DEFECT]"},
      {"delete-release", 2, false, "delete-release PRODUCT RELEASE"},
  };
  for (const auto &shape : cascades) {
    if (invocation.command != QLatin1String(shape.command))
      continue;
    // A three-word shape also accepts a fourth word, the optional defect number; delete-release
    // takes exactly two words.
    const int maxWords = shape.words == 3 ? 4 : shape.words;
    const bool fits = invocation.words.size() >= shape.words && invocation.words.size() <= maxWords &&
                      !invocation.summary && invocation.changes.isEmpty() && invocation.to.has_value() == shape.target &&
                      (shape.target || (!invocation.program && !invocation.overwrite));
    if (!fits)
      throw CommandRefused(QStringLiteral("usage: faultbk-cli [--dbpath DIR] [--user ID] ") +
                           QLatin1String(shape.usage));
    return;
  }
  // The mails and messages name their recipients with --to.
  const struct {
    const char *command;
    int words;
    bool subject;  // --subject allowed
    const char *usage;
  } addressed[] = {
      {"mail-defect", 4, true, "mail-defect PRODUCT RELEASE PROGRAM DEFECT --to ADDRESS... [--subject TEXT]"},
      {"message", 1, false, "message --to USER... TEXT"},
  };
  for (const auto &shape : addressed) {
    if (invocation.command != QLatin1String(shape.command))
      continue;
    // At least one recipient is required; the single word of message may have come from the last
    // --to entry.
    const bool fits = invocation.words.size() == shape.words && invocation.to && !invocation.to->isEmpty() &&
                      (shape.subject || !invocation.subject) && !invocation.summary && invocation.changes.isEmpty() &&
                      !invocation.program && !invocation.overwrite;
    if (!fits)
      throw CommandRefused(QStringLiteral("usage: faultbk-cli [--dbpath DIR] [--user ID] ") +
                           QLatin1String(shape.usage));
    return;
  }
  // The commands past this point take none of these options.
  if (invocation.to || invocation.program || invocation.overwrite)
    throw CommandRefused(
        QStringLiteral("--program and --overwrite belong to copy and move, --to to them and to the mails and messages."));
  const struct {
    const char *command;
    int words;
    bool summary;  // --summary required, else refused
    bool changes;  // --set allowed
    bool changesRequired;
    const char *usage;
  } shapes[] = {
      {"submit", 3, true, true, false, "submit PRODUCT RELEASE PROGRAM --summary TEXT [--set FIELD=VALUE]..."},
      {"update", 4, false, true, true, "update PRODUCT RELEASE PROGRAM DEFECT --set FIELD=VALUE..."},
      {"show", 4, false, false, false, "show PRODUCT RELEASE PROGRAM DEFECT"},
      {"list", 2, false, false, false, "list PRODUCT RELEASE [--view NAME]"},
      {"passwd", 0, false, false, false, "passwd"},
      {"mail-customers", 4, false, false, false, "mail-customers PRODUCT RELEASE PROGRAM DEFECT"},
  };
  for (const auto &shape : shapes) {
    if (invocation.command != QLatin1String(shape.command))
      continue;
    // --summary must be present exactly when the shape requires it; update without any --set and
    // submit without --summary are both refused.
    const bool fits = invocation.words.size() == shape.words && invocation.summary.has_value() == shape.summary &&
                      (shape.changes || invocation.changes.isEmpty()) &&
                      (!shape.changesRequired || !invocation.changes.isEmpty());
    if (!fits)
      throw CommandRefused(QStringLiteral("usage: faultbk-cli [--dbpath DIR] [--user ID] ") +
                           QLatin1String(shape.usage));
    return;
  }
  const QString commands = QStringLiteral(
      "submit, update, show, list, copy, move, delete, delete-release, report, passwd, settings, options, secret, "
      "outbox, mail-test, mail-customers, mail-defect or message");
  // A missing command and an unknown command get different messages, and both list every command.
  if (invocation.command.isEmpty())
    throw CommandRefused(QStringLiteral("No command: use ") + commands +
                         QStringLiteral(" (faultbk-cli --help shows the usage)."));
  throw CommandRefused(QStringLiteral("Unknown command \"") + invocation.command + QStringLiteral("\": use ") +
                       commands + u'.');
}
