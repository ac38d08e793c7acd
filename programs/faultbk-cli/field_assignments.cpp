/*
 * Applies a list of table.field=text changes to a defect edit, one at a time, refusing each change
 * the way the editor's controls would. For each assignment, the table name is matched
 * case-insensitively against DefectTables and the field against the database's field definitions,
 * and key fields are refused. DefectControlFields is then searched for a row whose control the
 * edit reports enabled. CheckChoice limits list, person, release and priority controls before
 * setText stores the text. Nothing is rolled back: a refusal leaves the earlier assignments
 * already set in the edit.
 */
#include "programs/faultbk-cli/field_assignments.h"

#include "base/call_trace.h"
#include "security/command_refused.h"
#include "data/engine.h"
#include "defects/defect_edit.h"
#include "defects/defect_fields.h"

namespace {

// Compared with the stored spelling that StoredFieldName returns, so "defect" and "DEFECT" are
// refused alike.
const QStringList KeyFields{QStringLiteral("Product"), QStringLiteral("Release"), QStringLiteral("Program"),
                            QStringLiteral("Defect")};
// Controls whose text must be empty or one of edit.resources().
const QStringList PersonControls{QStringLiteral("AssignedTo"), QStringLiteral("OTechnician"),
                                 QStringLiteral("WTechnician"), QStringLiteral("Programmer"),
                                 QStringLiteral("Tester")};
// The editor's priority box counts from 1 to 999.
constexpr int LowestPriority = 1;
constexpr int HighestPriority = 999;

// Builds the choice list of a refusal. Example: {"Open", "Closed"} becomes "Open", "Closed" with
// the quotes. An empty list gives an empty string.
QString Quoted(const QStringList &texts) {
  QStringList quoted;
  for (const QString &text : texts)
    quoted << u'"' + text + u'"';
  return quoted.join(QStringLiteral(", "));
}

// The record's own spelling of one of DefectTables; empty for any other name.
QString DefectTableName(const QString &table) {
  // Returns the DefectTables spelling rather than the input's, so the exact comparisons with
  // DefectControlFields rows below see one spelling.
  for (const char *name : DefectTables)
    if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return QLatin1String(name);
  return {};
}

QString StoredFieldName(const std::shared_ptr<db::Database> &database, const QString &table, const QString &field) {
  // Field names get the same treatment: the definition's spelling comes back, or empty text when
  // the table has no field of that name.
  for (const db::FieldDef &def : database->fieldDefs(table))
    if (def.name.compare(field, Qt::CaseInsensitive) == 0)
      return def.name;
  return {};
}

// What the editor's control would let the user pick: a drop-down list takes only its
// entries, a person box a resource or nothing, the original release a release of the
// product or nothing.
void CheckChoice(const DefectEdit &edit, const QString &control, const QString &name, const QString &text) {
  const ReleaseLists &lists = edit.releaseLists();
  // Only Status, Nature and Severity take their entries from the release lists; every other
  // control gets nullptr and skips the list check.
  const QStringList *list = control == QLatin1String("Status")     ? &lists.defectStatus
                            : control == QLatin1String("Nature")   ? &lists.nature
                            : control == QLatin1String("Severity") ? &lists.severity
                                                                   : nullptr;
  // An empty list refuses every text, even an empty one.
  if (list && !list->contains(text))
    throw CommandRefused(name + QStringLiteral(" cannot be \"") + text + QStringLiteral("\": ") +
                         (list->isEmpty() ? QStringLiteral("the release's list of them is empty.")
                                          : QStringLiteral("choose one of ") + Quoted(*list) + u'.'));
  // Empty text passes, which clears the person.
  if (PersonControls.contains(control) && !text.isEmpty() && !edit.resources().contains(text))
    throw CommandRefused(name + QStringLiteral(" cannot be \"") + text +
                         QStringLiteral("\": it must be empty or the name of a resource."));
  if (control == QLatin1String("DetectRel") && !text.isEmpty() && !edit.releases().contains(text))
    throw CommandRefused(name + QStringLiteral(" cannot be \"") + text +
                         QStringLiteral("\": it must be empty or a release of product \"") +
                         edit.openingKey().product + QStringLiteral("\"."));
  if (control == QLatin1String("Priority")) {
    bool isNumber = false;
    // Trimmed, so " 5 " counts as 5, while "0", "1000" and "abc" are refused.
    const int priority = text.trimmed().toInt(&isNumber);
    if (!isNumber || priority < LowestPriority || priority > HighestPriority)
      throw CommandRefused(name + QStringLiteral(" must be a whole number from 1 to 999."));
  }
}

void ApplyFieldAssignment(const std::shared_ptr<db::Database> &database, DefectEdit &edit,
                          const FieldAssignment &assignment) {
  TRACE_ROUTINE("faultbkcli", "ApplyFieldAssignment");
  const QString table = DefectTableName(assignment.table);
  if (table.isEmpty())
    throw CommandRefused(u'"' + assignment.table + u'.' + assignment.field +
                         QStringLiteral("\" is no field of a defect: name a field of Defect, Origin, Workarnd or "
                                        "Correct."));
  const QString field = StoredFieldName(database, table, assignment.field);
  if (field.isEmpty())
    throw CommandRefused(table + QStringLiteral(" has no field \"") + assignment.field + QStringLiteral("\"."));
  const QString name = table + u'.' + field;
  if (KeyFields.contains(field))
    throw CommandRefused(name + QStringLiteral(" is part of the defect's key and cannot be set."));
  // Correct's file information has a control on two pages, each under its own right.
  const DefectControlField *control = nullptr;
  bool shown = false;
  // The first enabled row wins, and its control name decides which checks CheckChoice runs.
  for (const DefectControlField &row : DefectControlFields()) {
    if (table != QLatin1String(row.table) || field != QLatin1String(row.field))
      continue;
    shown = true;
    if (edit.controlEnabled(QLatin1String(row.control))) {
      control = &row;
      break;
    }
  }
  if (!shown)
    throw CommandRefused(QStringLiteral("The defect editor does not let anyone change ") + name + u'.');
  if (!control)
    throw CommandRefused(QStringLiteral("You do not have the right to change ") + name + u'.');
  // Runs before setText, so a refused value leaves the field as it was.
  CheckChoice(edit, QLatin1String(control->control), name, assignment.text);
  edit.setText(table, field, assignment.text);
}

}  // namespace

void ApplyFieldAssignments(const std::shared_ptr<db::Database> &database, DefectEdit &edit,
                           const QList<FieldAssignment> &assignments) {
  TRACE_ROUTINE("faultbkcli", "ApplyFieldAssignments");
  // A throw stops the loop, and the texts set before it stay in the edit.
  for (const FieldAssignment &assignment : assignments)
    ApplyFieldAssignment(database, edit, assignment);
}
