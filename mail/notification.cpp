/*
 * Decides whether a saved defect gets a notice and composes that notice. NoticeOfSave asks
 * NoticeChangeText which kind of change the switches and notify rules call for. NotifyRecipients
 * then gathers addresses from the program-level rule or, when that rule names no one and revert is
 * on, from the release-level rule. The body is either a template file with its %tag% fields filled
 * from one joined query, or a fixed layout, optionally followed by the save's change log. The
 * switches are taken once by NotifySwitchesOfRun and passed down as a value, and most decisions
 * are written to the debug log.
 */
#include "mail/notification.h"

#include "app/settings.h"
#include "base/call_trace.h"
#include "base/debug_log.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"
#include "defects/defect_edit.h"
#include "mail/defect_mailing.h"
#include "mail/mail_session.h"
#include "mail/notify_rule.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace {

// Gives "1" or "0" for the debug lines.
QString Flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}

// One field of the defect's record in a table of the four.
QString StoredField(const std::shared_ptr<db::Database> &database, const char *table, const DefectKey &key,
                    const char *field) {
  db::Table records(database, QLatin1String(table));
  records.setReadOnly(true);
  records.open();
  // The key is the four parts of the defect; when no such record exists the field comes back
  // empty.
  if (!records.findKey({key.product, key.release, key.program, key.defect}))
    return {};
  return records.asString(QLatin1String(field));
}

// A rule's line: an address as it is; a name, the address of the resource, else of the
// customer, so named. Empty when the name has none.
QString ResolvedRecipient(const std::shared_ptr<db::Database> &database, const QString &line) {
  // Any line containing @ is taken as an address and is not looked up.
  if (line.contains(QLatin1Char('@')))
    return line;
  QString address = GetResourceEMail(database, line).trimmed();
  if (address.isEmpty()) {
    QStringList customer;
    // A name is tried as a resource first; only when that gives no address is it looked up as a
    // customer, and only the first address returned is kept.
    GetCustomerEMail(database, {line}, customer);
    address = customer.value(0).trimmed();
  }
  if (address.isEmpty())
    DebugLog(QStringLiteral("Notification recipient [") + line +
             QStringLiteral("] is no resource or customer with an e-mail address - left out."));
  return address;
}

// Skips empty addresses and ones already present in any letter case, so a person named by several
// lines or roles is mailed once.
void AddOnce(QStringList &list, const QString &address) {
  if (!address.isEmpty() && !list.contains(address, Qt::CaseInsensitive))
    list << address;
}

// The people a rule names for the defect. Returns how many it names, those without an
// address too: a rule that names anyone keeps the notice at its level.
int CollectFromRule(const std::shared_ptr<db::Database> &database, const NotifyRule &rule, const DefectKey &key,
                    NoticeRecipients &recipients) {
  // named counts names, not addresses. A rule whose names all lack addresses still counts as
  // naming someone, which keeps NotifyRecipients from falling back to the release rule.
  int named = 0;
  // Blank memo lines are skipped and not counted; each other line is trimmed before it is
  // resolved.
  for (const QString &line : MemoLines(rule.recipients)) {
    if (line.trimmed().isEmpty())
      continue;
    ++named;
    AddOnce(recipients.to, ResolvedRecipient(database, line.trimmed()));
  }
  // Each role pairs the rule's flag with the table and field that hold the person's name and the
  // label used in the log; programmer and tester both come from correct.db.
  const struct {
    bool on;
    const char *table;
    const char *field;
    const char *flag;
  } people[] = {{rule.assignedTo, "defect.db", "AssignedTo", "AssignedTo"},
                {rule.originTech, "origin.db", "Technician", "OriginTech"},
                {rule.workaroundTech, "workarnd.db", "Technician", "WorkaroundTech"},
                {rule.programmer, "correct.db", "Programmer", "Programmer"},
                {rule.tester, "correct.db", "Tester", "Tester"}};
  for (const auto &person : people) {
    // The table is read only for roles that are on, but a log line is written for every role.
    const QString name = person.on ? StoredField(database, person.table, key, person.field) : QString();
    DebugLog(QStringLiteral("Check %1 notification Flag =%2 [%3]")
                 .arg(QLatin1String(person.flag), Flag(person.on), name));
    if (!person.on)
      continue;
    // A role that is on counts even when nobody holds it or the holder has no address.
    ++named;
    if (!name.trimmed().isEmpty())
      AddOnce(recipients.to, GetResourceEMail(database, name).trimmed());
  }
  // Customers who reported the defect go to bcc, not to. Each address returned counts once, though
  // AddOnce still drops empty or repeated ones.
  if (rule.reportedBy) {
    QStringList customers;
    GetCustomerEMail(database, GetDefectCustomers(database, key), customers);
    for (const QString &address : customers) {
      ++named;
      AddOnce(recipients.bcc, address.trimmed());
    }
  }
  return named;
}

// "Defect Change Log:" and a line for each history record of the save.
QString ChangeList(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                   const QString &transactionId) {
  // Selects the history rows that this save's transaction wrote for the defect; the key's text
  // parts go through FixQuote.
  db::Query changes(database, QStringLiteral("SELECT All * From DefChgs WHERE  (Product = '") + FixQuote(key.product) +
                                  QStringLiteral("') and (Release = '") + FixQuote(key.release) +
                                  QStringLiteral("') and (Program = '") + FixQuote(key.program) +
                                  QStringLiteral("') and (Defect = ") + QString::number(key.defect) +
                                  QStringLiteral(")  and (TransactionID = '") + transactionId + QStringLiteral("')"));
  changes.open();
  const QString crlf = QStringLiteral("\r\n");
  // The header's time and user are read from the row the query opens on, before the loop walks the
  // rows.
  QString text = crlf + crlf + QStringLiteral("Defect Change Log:       ") + crlf +
                 changes.asString(QStringLiteral("UpdateTime")) + crlf + QStringLiteral("Changes made by: ") +
                 changes.asString(QStringLiteral("UserID")) + crlf + QString(51, QLatin1Char('=')) + crlf;
  const auto quoted = [&](const char *field) { return u'"' + changes.asString(QLatin1String(field)) + u'"'; };
  for (; !changes.eof(); changes.next()) {
    const QString type = changes.asString(QStringLiteral("ChangeType")).toLower();
    // ChangeType is compared lower-cased. For example, a modified Status row from Open to Closed
    // gives: Field "Status" Changed From  "Open" To "Closed". A row of any other type adds only a
    // line break.
    if (type == QLatin1String("modified"))
      text += QStringLiteral("Field ") + quoted("FieldChanged") + QStringLiteral(" Changed From  ") +
              quoted("OriginalValue") + QStringLiteral(" To ") + quoted("CurrentValue");
    else if (type == QLatin1String("removed"))
      text += quoted("OriginalValue") + QStringLiteral(" Removed From Field ") + quoted("FieldChanged") + u' ';
    else if (type == QLatin1String("added"))
      text += quoted("CurrentValue") + QStringLiteral(" Added To Field ") + quoted("FieldChanged") + u' ';
    else if (type == QLatin1String("created"))
      text += QStringLiteral("Initial creation of this item.");
    text += crlf;
  }
  return text;
}

QString TemplateQuery(const DefectKey &key) {
  // %1 is a table alias; join.arg with W, O and C ties the workarnd, origin and correct rows to
  // the defect row D by the four key parts.
  const QString join = QStringLiteral(" AND (%1.Product = D.Product)  AND (%1.Release = D.Release)  AND (%1.Program = "
                                      "D.Program)  AND (%1.Defect = D.Defect) ");
  // The AS clauses give each table's three EXE columns their own names, such as DEXEDate, OEXEDate
  // and CEXEDate, and CreateNotificationMessage reads the fields by those names.
  return QStringLiteral(
             "SELECT D.Product, D.Release, D.Program, D.Defect, D.\"EXE Date\" AS D.\"EXE Date\".\"DEXEDate\", "
             "D.\"EXE Time\" AS D.\"EXE Time\".\"DEXETime\", D.\"EXE Size\" AS D.\"EXE Size\".\"DEXESize\", D.Status, "
             "D.Error, D.Nature, D.Severity, D.Priority, D.Summary, D.AssignedTo, D.AssignedDate, D.EstCompDate, "
             "D.ActCompDate, D.Selected, O.\"Original Release\", O.\"EXE Date\" AS O.\"EXE Date\".\"OEXEDate\", "
             "O.\"EXE Time\" AS O.\"EXE Time\".\"OEXETime\", O.\"EXE Size\" AS O.\"EXE Size\".\"OEXESize\", "
             "O.\"Operating System\", O.Hardware, O.Network, O.\"Network Type\", O.Technician AS O.OTechnician, "
             "O.\"Report Date\", O.Notes AS O.ONotes, O.\"Environment Notes\", W.Technician AS W.WTechnician, "
             "W.Notes AS W.WNotes, C.\"EXE Date\" AS C.\"EXE Date\".\"CEXEDate\", C.\"EXE Time\" AS "
             "C.\"EXE Time\".\"CEXETime\", C.\"EXE Size\" AS C.\"EXE Size\".\"CEXESize\", C.Programmer, C.Tester, "
             "C.\"Programming Date\", C.\"Testing Date\", C.\"Programmer Notes\", C.\"Tester Notes\", C.EstProgHrs, "
             "C.ActProgHrs, C.EstTestHrs, C.ActTestHrs FROM \"workarnd\" W, \"defect\" D, \"origin\" O, \"correct\" C "
             "WHERE (D.Product = '") +
         FixQuote(key.product) + QStringLiteral("') AND (D.Release = '") + FixQuote(key.release) +
         QStringLiteral("') AND (D.Program = '") + FixQuote(key.program) + QStringLiteral("') AND (D.Defect  = '") +
         QString::number(key.defect) + QStringLiteral("')") + join.arg(QLatin1String("W")) + join.arg(QLatin1String("O")) + join.arg(QLatin1String("C"));
}

// The fixed layout of a notice.
QString FixedLayout(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  db::Table defect(database, QStringLiteral("defect.db"));
  defect.setReadOnly(true);
  defect.open();
  defect.findKey({key.product, key.release, key.program, key.defect});
  const QString crlf = QStringLiteral("\r\n");
  // CRLF-ended lines: the key, then status, nature and severity, the summary, and the origin notes
  // read from origin.db.
  return QStringLiteral("Product :  ") + key.product + crlf + QStringLiteral("Release :  ") + key.release + crlf +
         QStringLiteral("Program :  ") + key.program + crlf + QStringLiteral("Defect  :  ") +
         QString::number(key.defect) + crlf + crlf + QStringLiteral("Status  :  ") +
         defect.asString(QStringLiteral("Status")) + crlf + QStringLiteral("Nature  :  ") +
         defect.asString(QStringLiteral("Nature")) + crlf + QStringLiteral("Severity:  ") +
         defect.asString(QStringLiteral("Severity")) + crlf + crlf + QStringLiteral("Summary :  ") +
         defect.asString(QStringLiteral("Summary")) + crlf + crlf + QStringLiteral("Origin Notes: ") +
         StoredField(database, "origin.db", key, "Notes");
}

}  // namespace

// savedAs is the key after the save and openingKey the key the edit opened with, so a defect saved
// under a new key carries both. The status is the one now on the Defect page; NoticeChangeText
// compares it with openingStatus.
SavedDefect SavedDefectOf(const DefectEdit &edit, const DefectKey &savedAs, const QString &transactionId) {
  return {savedAs,
          edit.openingKey(),
          edit.text(QStringLiteral("Defect"), QStringLiteral("Status")),
          edit.openingStatus(),
          edit.newDefect(),
          transactionId};
}

NotifySwitches NotifySwitchesOfRun() {
  const Preferences &p = Prefs();
  NotifySwitches s;
  // The mail flag is read when this is called, so switches taken before the start-up log-on see
  // mail as off.
  s.mailEnabled = MAPIEnabled();
  s.notify = p.gpNotifyChk;
  s.revert = p.gpRevertChk;
  s.onNew = p.gpNotifyNewDefectChk;
  s.onStatusChange = p.gpNotifyStatusChgChk;
  s.onSave = p.gpNotifyDefectSaveChk;
  s.listChanges = p.notifyListChanges;
  s.useTemplate = p.notifyUseTemplate;
  s.templateFile = p.notifyTemplate;
  return s;
}

bool NotifyActive(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
                  const QString &status, const QString &program, const NotifySwitches &switches) {
  TRACE_ROUTINE("bugsubs", "NotifyActive");
  DebugLog(QStringLiteral("NotifyActive:  Prod=") + product + QStringLiteral(" Rel=") + release +
           QStringLiteral(" Prog=") + program + QStringLiteral(" Status=") + status);
  // An empty program selects the release-level rule; both lookups use the same status.
  const std::optional<NotifyRule> releaseRule = FindNotifyRule(database, product, release, QString(), status);
  const std::optional<NotifyRule> programRule = FindNotifyRule(database, product, release, program, status);
  const bool releaseActive = releaseRule && releaseRule->active;
  const bool programActive = programRule && programRule->active;
  DebugLog(releaseRule ? QStringLiteral(" Found RELEASE notify record - Active Flag = ") + Flag(releaseActive)
                       : QStringLiteral(" Could not find RELEASE notify record - set RelStatusActive = False."));
  DebugLog(programRule ? QStringLiteral(" Found PROGRAM notify record - Active Flag = ") + Flag(programActive)
                       : QStringLiteral(" Could not find PROGRAM notify record - set ProgStatusActive = False."));
  DebugLog(QStringLiteral("Set Result of NotifyActive: RelStatusActive=") + Flag(releaseActive) +
           QStringLiteral(" Globals.gpRevertChk=") + Flag(switches.revert) + QStringLiteral(" ProgStatusActive=") +
           Flag(programActive) + QStringLiteral(" Globals.gpNotifyChk=") + Flag(switches.notify));
  // A release rule counts only with revert on, a program rule counts on its own, and nothing
  // counts without notify. For example, an active release rule, an inactive program rule and
  // revert off give false.
  return ((releaseActive && switches.revert) || programActive) && switches.notify;
}

std::optional<QString> NoticeChangeText(const std::shared_ptr<db::Database> &database, const SavedDefect &saved,
                                        const NotifySwitches &switches, bool notifyBox) {
  TRACE_ROUTINE("bugdef", "NoticeChangeText");
  // NotifyActive is called, and the rules are looked up, only when mail is on and the notify box
  // is checked.
  const bool active =
      switches.mailEnabled && notifyBox &&
      NotifyActive(database, saved.key.product, saved.key.release, saved.status, saved.key.program, switches);
  DebugLog(QStringLiteral("Checking notification flags:  MAPIEnabled=") + Flag(switches.mailEnabled) +
           QStringLiteral(" NotifyActive=") + Flag(active) + QStringLiteral(" NotifyChk.Checked=") + Flag(notifyBox));
  std::optional<QString> change;
  if (active) {
    DebugLog(QStringLiteral("Check if NEW notification:  NewDefect=") + Flag(saved.isNew) +
             QStringLiteral(" gpNotifyNewDefectChk=") + Flag(switches.onNew));
    DebugLog(QStringLiteral("Check if STATUS CHG notification:  CurStatus=") + saved.status +
             QStringLiteral(" OrigStatus=") + saved.originalStatus + QStringLiteral("  gpNotifyStatusChgChk=") +
             Flag(switches.onStatusChange));
    DebugLog(QStringLiteral("Check if DEFECT SAVE notification:  gpNotifyDefectSaveChk=") + Flag(switches.onSave));
    // The first matching kind wins. A new defect with onNew off falls through to a status change,
    // then to a plain save; with all three switches off there is no notice.
    if (saved.isNew && switches.onNew)
      change = QStringLiteral("New defect entry.");
    else if (saved.status != saved.originalStatus && switches.onStatusChange)
      change = QStringLiteral("Defect status changed.");
    else if (switches.onSave)
      change = QStringLiteral("Defect saved.");
  }
  if (!change)
    DebugLog(QStringLiteral("Notifications will not be sent."));
  DebugLog(QStringLiteral("After notifications checking."));
  return change;
}

NoticeRecipients NotifyRecipients(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                                  const QString &status, const NotifySwitches &switches) {
  TRACE_ROUTINE("bugsubs", "NotifySendMessage");
  DebugLog(QStringLiteral("Entering NotifySendMessage"));
  // With mail off, no rule is looked up and the result is empty.
  if (!switches.mailEnabled) {
    DebugLog(QStringLiteral("Exiting NotifySendMessage - MAPIEnabled flag is FALSE"));
    return {};
  }
  NoticeRecipients recipients;
  int named = 0;
  DebugLog(QStringLiteral("Checking for Notify.DB PROGRAM record for Product=[") + key.product +
           QStringLiteral("]  Release=[") + key.release + QStringLiteral("  Program=[") + key.program +
           QStringLiteral("  Status=[") + status + u']');
  if (const std::optional<NotifyRule> rule = FindNotifyRule(database, key.product, key.release, key.program, status)) {
    DebugLog(QStringLiteral("Found notification PROGRAM record"));
    // An inactive program rule ends the search, and the release rule is not tried even with revert
    // on.
    if (!rule->active) {
      DebugLog(QStringLiteral("Exiting - Notification PROGRAM record is not active."));
      return {};
    }
    named = CollectFromRule(database, *rule, key, recipients);
  }
  DebugLog(QStringLiteral("Preparing to check for RELEASE notification records.  RecipientList.Count=") +
           QString::number(named) + QStringLiteral("   RevertChk=") + Flag(switches.revert));
  // The release rule is consulted only when no program rule exists or the program rule names no
  // one.
  if (named > 0)
    return recipients;
  if (!switches.revert) {
    DebugLog(QStringLiteral("No PROGRAM level recipients and no option to revert -- exit now "));
    return {};
  }
  DebugLog(QStringLiteral("Checking for Notify.DB RELEASE record for Product=[") + key.product +
           QStringLiteral("]  Release=[") + key.release + QStringLiteral("  Status=[") + status + u']');
  const std::optional<NotifyRule> rule = FindNotifyRule(database, key.product, key.release, QString(), status);
  if (!rule) {
    DebugLog(QStringLiteral("Notification RELEASE record not found - exiting."));
    return {};
  }
  DebugLog(QStringLiteral("Found RELEASE record.  Check if active."));
  if (!rule->active) {
    DebugLog(QStringLiteral("RELEASE record not active - exit now."));
    return {};
  }
  DebugLog(QStringLiteral("RELEASE record is active - continue"));
  // Collects into the same recipients, which are still empty here because the program rule named
  // no one. The count is not needed afterwards.
  CollectFromRule(database, *rule, key, recipients);
  DebugLog(QStringLiteral("START of Recipient List:"));
  for (const QString &address : recipients.to)
    DebugLog(QStringLiteral("  [") + address + u']');
  DebugLog(QStringLiteral("END of Recipient List:"));
  return recipients;
}

QString CreateNotificationMessage(const std::shared_ptr<db::Database> &database, const SavedDefect &saved,
                                  const QString &changeText, const QString &templateFile, const QString &userId) {
  TRACE_ROUTINE("bugsubs", "CreateNotificationMessage");
  // One joined row of the four tables, whose fields are read by their AS names.
  db::Query row(database, TemplateQuery(saved.key));
  row.open();
  const auto field = [&](const char *name) { return row.asString(QLatin1String(name)); };
  // The change time uses the short date format and LongTimeText; the Original tags carry the key
  // the edit opened with.
  const QDateTime now = QDateTime::currentDateTime();
  const std::pair<const char *, QString> tags[] = {
      {"ChangeType", changeText},
      {"DateTimeChanged", now.date().toString(ShortDateFormat()) + u' ' + LongTimeText(now.time())},
      {"User", userId},
      {"OriginalProduct", saved.original.product},
      {"OriginalRelease", saved.original.release},
      {"OriginalProgram", saved.original.program},
      {"OriginalDefect", QString::number(saved.original.defect)},
      {"Product", saved.key.product},
      {"Release", saved.key.release},
      {"Program", saved.key.program},
      {"Defect", QString::number(saved.key.defect)},
      {"Status", field("Status")},
      {"Nature", field("Nature")},
      {"Severity", field("Severity")},
      {"Summary", field("Summary")},
      {"Priority", field("Priority")},
      {"ErrorNumber", field("Error")},
      {"DefectFileDate", field("DEXEDate")},
      {"DefectFileTime", field("DEXETime")},
      {"DefectFileSize", field("DEXESize")},
      {"AssignedTo", field("AssignedTo")},
      {"AssignedDate", field("AssignedDate")},
      {"ReleaseReported", field("Original Release")},
      {"DateReported", field("Report Date")},
      {"OriginTechnician", field("OTechnician")},
      {"OriginFileDate", field("OEXEDate")},
      {"OriginFileTime", field("OEXETime")},
      {"OriginFileSize", field("OEXESize")},
      {"OriginNotes", field("ONotes")},
      {"Hardware", field("Hardware")},
      {"OperatingSystem", field("Operating System")},
      {"NetworkAttached", row.asBoolean(QStringLiteral("Network")) ? QStringLiteral("Yes") : QStringLiteral("No")},
      {"NetworkType", field("Network Type")},
      {"EnvironmentNotes", field("Environment Notes")},
      {"WorkaroundTechnician", field("WTechnician")},
      {"WorkaroundNotes", field("WNotes")},
      {"Programmer", field("Programmer")},
      {"EstimatedFixDate", field("EstCompDate")},
      {"ActualFixDate", field("ActCompDate")},
      {"CorrectionFileDate", field("CEXEDate")},
      {"CorrectionFileTime", field("CEXETime")},
      {"CorrectionFileSize", field("CEXESize")},
      {"CorrectionNotes", field("Programmer Notes")},
      {"Tester", field("Tester")},
      {"DateTested", field("Testing Date")},
      {"TestingNotes", field("Tester Notes")},
      {"EstimatedProgrammerHrs", field("EstProgHrs")},
      {"ActualProgrammerHrs", field("ActProgHrs")},
      {"EstimatedTesterHrs", field("EstTestHrs")},
      {"ActualTesterHrs", field("ActTestHrs")},
  };
  // A template that cannot be opened gives an empty body; NoticeOfSave checks only that the file
  // exists.
  QFile file(templateFile);
  QString body;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return body;
  QTextStream lines(&file);
  while (!lines.atEnd()) {
    QString line = lines.readLine();
    for (const auto &[tag, value] : tags)
      line.replace(u'%' + QLatin1String(tag) + u'%', value, Qt::CaseInsensitive);
    body += line + QStringLiteral("\r\n");
  }
  return body;
}

std::optional<OutgoingMail> NoticeOfSave(const std::shared_ptr<db::Database> &database, const SavedDefect &saved,
                                         const NotifySwitches &switches, bool notifyBox, const QString &userId) {
  TRACE_ROUTINE("bugsubs", "NoticeOfSave");
  // Recipients are looked up only after a kind of change has been chosen; without one there is no
  // notice and no lookup.
  const std::optional<QString> change = NoticeChangeText(database, saved, switches, notifyBox);
  if (!change)
    return std::nullopt;
  const NoticeRecipients recipients = NotifyRecipients(database, saved.key, saved.status, switches);
  // A notice that reaches no one is dropped.
  if (recipients.empty()) {
    DebugLog(QStringLiteral("Final check for recipients -- none found -- exit now."));
    return std::nullopt;
  }
  OutgoingMail mail;
  mail.to = recipients.to;
  mail.bcc = recipients.bcc;
  mail.subject = QStringLiteral("Faultbook Notification: ") + *change;
  // The template is used only when it is turned on, named and present on disk; otherwise the fixed
  // layout is used.
  if (switches.useTemplate && !switches.templateFile.isEmpty() && QFile::exists(switches.templateFile)) {
    mail.body = CreateNotificationMessage(database, saved, *change, switches.templateFile, userId);
    const qsizetype lineEnd = mail.body.indexOf(QLatin1Char('\n'));
    // A first line starting with SUBJECT:, in any case, replaces the subject. For "Subject:
    // Fixed\r\nBody", lineEnd is 15, mid(8, 7) is " Fixed\r", the chop leaves " Fixed" with its
    // leading space, and the body starts at "Body".
    if (mail.body.left(8).compare(QLatin1String("SUBJECT:"), Qt::CaseInsensitive) == 0 && lineEnd >= 0) {
      mail.subject = mail.body.mid(8, lineEnd - 8);
      if (mail.subject.endsWith(QLatin1Char('\r')))
        mail.subject.chop(1);
      mail.body = mail.body.mid(lineEnd + 1);
    }
  } else {
    mail.body = FixedLayout(database, saved.key);
  }
  // The change log follows either kind of body when listChanges is on and the save has a
  // transaction id.
  if (switches.listChanges && !saved.transactionId.isEmpty())
    mail.body += ChangeList(database, saved.key, saved.transactionId);
  DebugLog(QStringLiteral("Call SendMAPIMessage to send the message now."));
  // The mail is only composed and returned; the caller does the sending.
  return mail;
}
