/*
 * Runs the defect commands through the editor's DefectEdit and the shared data routines: context
 * checks, submit, update, show, list and defect-number parsing. Submit reserves a number, opens an
 * editor on it, applies the summary and the --set changes, runs the summary and origin-notes exit
 * handlers, and saves. Update opens the existing defect and saves the same way. Save turns an
 * unsaved result into a CommandRefused carrying the editor's newest message and, when asked, hands
 * the saved state to NotifySaved, which queues the change notice in the outbox and tries to send
 * it. Show and list only read, writing each value on one line.
 */
#include "programs/faultbk-cli/defect_commands.h"

#include "base/call_trace.h"
#include "programs/faultbk-cli/cli_ui_services.h"
#include "security/command_refused.h"
#include "app/settings.h"
#include "app/settings_error.h"
#include "app/startup.h"
#include "mail/notification.h"
#include "mail/outbox.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"
#include "data/view_filter.h"
#include "data/working_context.h"
#include "defects/defect_edit.h"
#include "defects/defect_fields.h"
#include "defects/defect_numbering.h"
#include "security/user_rights.h"

namespace {

// One value on one line, as faultbk-sql writes texts.
QString Printable(QString text) {
  // Escaping keeps a multi-line value on one output line and keeps the tab-separated listing
  // columns aligned.
  text.replace(u'\t', QLatin1String("\\t"));
  text.replace(u'\n', QLatin1String("\\n"));
  text.replace(u'\r', QLatin1String("\\r"));
  return text;
}

QString KeyText(const DefectKey &key) {
  return QStringLiteral("Defect #") + QString::number(key.defect) + QStringLiteral(" of Product \"") + key.product +
         QStringLiteral("\", Release \"") + key.release + QStringLiteral("\", Program \"") + key.program +
         QStringLiteral("\"");
}

void CheckDefectExists(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  if (!DefectExists(database, key))
    throw CommandRefused(KeyText(key) + QStringLiteral(" does not exist."));
}

// The editor's OK: a save that stops carries the message the editor would have shown.
// The change notice of a save, as the editor sends it: composed from what was stored,
// put into the outbox and sent at once. A notice the server did not take waits in the
// outbox (faultbk-cli outbox send tries again); the note says so.
void NotifySaved(const std::shared_ptr<db::Database> &database, const DefectEdit &edit, const QString &transactionId,
                 CliUiServices &ui) {
  TRACE_ROUTINE("faultbkcli", "NotifySaved");
  // The notice is composed from what the editor stored under the key it opened, together with the
  // save's transaction id.
  const SavedDefect saved = SavedDefectOf(edit, edit.openingKey(), transactionId);
  std::optional<OutgoingMail> notice;
  try {
    // An engine error here only warns, because the defect is already saved and the command must
    // not fail after that.
    notice = NoticeOfSave(database, saved, NotifySwitchesOfRun(), true, CurrentUserId());
  } catch (const db::EngineError &error) {
    ui.warn(QStringLiteral("The defect was saved, but its change notice could not be composed: ") + error.text());
    return;
  }
  // An empty result queues nothing and adds no note.
  if (!notice)
    return;
  Outbox outbox;
  QString error;
  // An empty id from put means the notice never reached the outbox; the warning carries put's
  // error text.
  if (outbox.put(*notice, &error).isEmpty()) {
    ui.warn(QStringLiteral("The defect was saved, but its change notice could not be stored for mailing: ") + error);
    return;
  }
  try {
    const OutboxSendResult sent = outbox.send(StationMailServer());
    // Only the last server answer is shown. A non-empty list means the notice stayed in the
    // outbox, and a settings error leaves it there too.
    if (!sent.answers.isEmpty())
      ui.warn(QStringLiteral("The change notice waits in the outbox: ") + sent.answers.last());
  } catch (const SettingsError &error) {
    ui.warn(QStringLiteral("The change notice waits in the outbox: ") + error.text());
  }
}

void Save(const std::shared_ptr<db::Database> &database, DefectEdit &edit, CliUiServices &ui, bool notify) {
  TRACE_ROUTINE("faultbkcli", "Save");
  const DefectKey &key = edit.openingKey();
  // Messages are counted before the save, so only a message the save itself raised becomes the
  // refusal text.
  const qsizetype shownBefore = ui.messages().size();
  const DefectSaveResult result = edit.save({key.product, key.release, key.program, QString::number(key.defect)});
  if (!result.saved)
    throw CommandRefused(ui.messages().size() > shownBefore ? ui.messages().last()
                                                            : KeyText(key) + QStringLiteral(" was not saved."));
  // Notification runs only after a successful save, and its failures become warnings, never a
  // refusal.
  if (notify)
    NotifySaved(database, edit, result.transactionId, ui);
}

// The editor's inputs of this run, with numbers as scripts write them: the same on every
// station, whatever its locale.
DefectEditInputs ScriptInputs() {
  DefectEditInputs inputs = DefectEditInputsOfRun();
  inputs.numbers = NumberForm::Script;
  return inputs;
}

}  // namespace

void CheckDefectContext(const std::shared_ptr<db::Database> &database, const QString &product,
                        const QString &release, const QString &program) {
  TRACE_ROUTINE("faultbkcli", "CheckDefectContext");
  // Checked from the top down (product access, then release, then program), so the first missing
  // level is the one the message names.
  if (!UserCanAccessProduct(product))
    throw CommandRefused(QStringLiteral("You do not have access rights to the product \"") + product +
                         QStringLiteral("\"."));
  if (!ReleaseExists(database, product, release))
    throw CommandRefused(QStringLiteral("Product \"") + product + QStringLiteral("\" has no release \"") + release +
                         QStringLiteral("\"."));
  // An empty program skips the program check, as for a copy target, which is checked only down to
  // its release.
  if (!program.isEmpty() && !ProgramExists(database, product, release, program))
    throw CommandRefused(QStringLiteral("Release \"") + release + QStringLiteral("\" of product \"") + product +
                         QStringLiteral("\" has no program \"") + program + QStringLiteral("\"."));
}

qint64 SubmitDefect(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const DefectKey &program,
                    const QString &summary, const QList<FieldAssignment> &changes, bool notify) {
  TRACE_ROUTINE("faultbkcli", "SubmitDefect");
  // Checked before a number is taken; the editor checks it again on save.
  if (!UserHasRights(Right::DefectCreate))
    throw CommandRefused(QStringLiteral("You do not have the right to create defects."));
  // From here on, every failure path must give the reserved number back.
  const NewDefectReservation reservation =
      ReserveNewDefect(database, NumberingFromPreferences(), program.product, program.release, program.program);
  DefectKey key = program;
  key.defect = reservation.key.defect;
  std::optional<DefectEdit> opened;
  try {
    // Because emplace lets the constructor throw while leaving opened empty, that catch only has
    // to return the reservation.
    opened.emplace(database, key, reservation.key, ScriptInputs());
  } catch (...) {
    // The number goes back: nothing else was given to it yet.
    DiscardReservation(database, reservation.key);
    throw;
  }
  DefectEdit &edit = *opened;
  try {
    // The summary goes in as an ordinary Defect.Summary assignment, placed ahead of the --set
    // changes.
    ApplyFieldAssignments(database, edit,
                          QList<FieldAssignment>{{QStringLiteral("Defect"), QStringLiteral("Summary"), summary}} +
                              changes);
    // What leaving the summary and the origin notes does in the editor.
    edit.SummaryExit();
    edit.OriginNotesExit();
    Save(database, edit, ui, notify);
  } catch (...) {
    // A failure in the changes, the exit handlers or the save discards the edit, which by the
    // function's contract leaves no reservation behind. The exception then travels on to the
    // caller.
    edit.discard();
    throw;
  }
  // The number returned is the reserved one: key.defect was set from the reservation before the
  // editor opened.
  return key.defect;
}

void UpdateDefect(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const DefectKey &key,
                  const QList<FieldAssignment> &changes, bool notify) {
  TRACE_ROUTINE("faultbkcli", "UpdateDefect");
  // Checked before the editor opens, so a missing defect is refused with its full key text.
  CheckDefectExists(database, key);
  DefectEdit edit(database, key, ScriptInputs());
  // A read-only editor means the record is held elsewhere; its lock message becomes the refusal.
  if (edit.readOnly())
    throw CommandRefused(edit.lockMessage());
  // Refused before any field is touched, so a user without the right changes nothing.
  if (!edit.saveAllowed())
    throw CommandRefused(QStringLiteral("You do not have the right to change defects."));
  ApplyFieldAssignments(database, edit, changes);
  Save(database, edit, ui, notify);
}

QStringList ShowDefect(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("faultbkcli", "ShowDefect");
  CheckDefectExists(database, key);
  QStringList lines;
  // Each table of DefectTables is opened read-only and searched by the four-part key. A table with
  // no row for the key adds no lines.
  for (const char *table : DefectTables) {
    db::Table record(database, QLatin1String(table));
    record.setReadOnly(true);
    record.open();
    if (!record.findKey({key.product, key.release, key.program, key.defect}))
      continue;
    for (const QString &field : record.fieldNames())
      lines << QLatin1String(table) + u'.' + field + QStringLiteral(": ") + Printable(record.asString(field));
  }
  return lines;
}

QStringList ListDefects(const std::shared_ptr<db::Database> &database, const QString &product,
                        const QString &release, const QString &viewName) {
  TRACE_ROUTINE("faultbkcli", "ListDefects");
  // An empty view name lists without a filter. A named view must exist in this release before the
  // statement is built.
  if (!viewName.isEmpty() && !FindViewFilter(database, product, release, viewName))
    throw CommandRefused(QStringLiteral("The filter \"") + viewName + QStringLiteral("\" was not found."));
  // The release and view as the main window has them current.
  const FixedWorkingContext context({.product = product,
                                     .release = release,
                                     .viewFilter = viewName,
                                     .showByRelease = true,
                                     .minimumNewDefectNumber = Prefs().minimumNewDefectNumber.toLongLong()});
  // The view is not passed here; it takes effect through the working context set just above, which
  // stays in scope while the query is built and read.
  db::Query listing(database, MakeSQL(database, ListKind::Defect, product, release, QString(), QString()));
  listing.open();
  const QStringList columns = listing.fieldNames();
  // The first line is the header of column names, so an empty listing still prints one line.
  QStringList lines{columns.join(u'\t')};
  for (; !listing.eof(); listing.next()) {
    QStringList row;
    for (const QString &column : columns)
      row << Printable(listing.asString(column));
    lines << row.join(u'\t');
  }
  return lines;
}

qint64 DefectNumberArgument(const QString &text) {
  bool isNumber = false;
  const qint64 number = text.trimmed().toLongLong(&isNumber);
  // The trimmed text must parse in full: "12" and " 12 " pass, while "12a", "0" and anything above
  // MaxDefectNumber are refused.
  if (!isNumber || number < 1 || number > MaxDefectNumber)
    throw CommandRefused(u'"' + text + QStringLiteral("\" is not a defect number: type a whole number from 1 to "
                                                      "999999999."));
  return number;
}
