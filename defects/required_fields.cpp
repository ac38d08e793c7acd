/*
 * Maps the 35 required-field names to editor control names, reads the names required for one
 * status from ReqdFlds, and checks an editor's controls against them. CheckRequiredFields walks
 * RequiredFieldCheckOrder, turns each required name into a control through RequiredFieldControl,
 * and asks the caller's controlText for that control's text, so the check needs no editor of its
 * own. RequiredFieldsSetup keeps one ReqdFlds table open: select puts the status's record into
 * edit or insert and remembers the status, and store or cancel ends that edit. The destructor
 * cancels whatever is still pending.
 */
#include "defects/required_fields.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"

namespace {

// Pairs a name, as written in a ReqdFields line, with the editor control name that
// RequiredFieldControl returns for it.
struct NamedControl {
  const char *name;
  const char *control;
};

// Alphabetical, as stored.
constexpr NamedControl Names[] = {
    {"Actual Fix Date", "ActCompleteDate"},
    {"Actual Programmer Hours", "ActProgHrs"},
    {"Actual Tester Hours", "ActTestHrs"},
    {"Assigned Date", "AssignedDate"},
    {"Assigned To", "AssignedTo"},
    {"Correction File Date", "PEXEDate"},
    {"Correction File Size", "PEXESize"},
    {"Correction File Time", "PEXETime"},
    {"Correction Notes", "PNotes"},
    {"Date Reported", "ReptDate"},
    {"Date Tested", "TestDate"},
    {"Defect File Date", "EXEDate"},
    {"Defect File Size", "EXESize"},
    {"Defect File Time", "EXETime"},
    {"Environment Notes", "ENotes"},
    {"Error Number", "ErrorNum"},
    {"Estimated Fix Date", "CompleteDate"},
    {"Estimated Programmer Hours", "EstProgHrs"},
    {"Estimated Tester Hours", "EstTestHrs"},
    {"Hardware Type", "Hardware"},
    {"Network Type", "NetType"},
    {"Operating System", "OperSys"},
    {"Origin File Date", "OEXEDate"},
    {"Origin File Size", "OEXESize"},
    {"Origin File Time", "OEXETime"},
    {"Origin Notes", "ONotes"},
    {"Origin Technician", "OTechnician"},
    {"Priority", "Priority"},
    {"Programmer", "Programmer"},
    {"Release Reported", "DetectRel"},
    {"Summary", "Summary"},
    {"Tester", "Tester"},
    {"Testing Notes", "TNotes"},
    {"Workaround Notes", "WNotes"},
    {"Workaround Technician", "WTechnician"},
};

}  // namespace

// Built once, on the first call, from Names in table order; the returned reference stays valid for
// the rest of the program.
const QStringList &RequiredFieldNames() {
  static const QStringList names = [] {
    QStringList list;
    for (const NamedControl &entry : Names)
      list << QString::fromLatin1(entry.name);
    return list;
  }();
  return names;
}

// Linear search that ignores letter case, so "hardware type" gives "Hardware". An unknown name
// gives an empty string, and CheckRequiredFields then hands that empty control name to
// controlText.
QString RequiredFieldControl(const QString &name) {
  TRACE_ROUTINE("reqdflds", "RequiredFieldControl");
  for (const NamedControl &entry : Names)
    if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(entry.control);
  return {};
}

// Alphabetical order puts "Defect File Date", "Defect File Size" and "Defect File Time" at indices
// 11, 12 and 13. After the swap they read Date, Time, Size; indices 23 and 24 of the Origin group
// are swapped the same way. The Correction group keeps the table's order.
const QStringList &RequiredFieldCheckOrder() {
  static const QStringList order = [] {
    QStringList list = RequiredFieldNames();
    for (const char *file : {"Defect", "Origin"}) {
      const int size = list.indexOf(QStringLiteral("%1 File Size").arg(QLatin1String(file)));
      const int time = list.indexOf(QStringLiteral("%1 File Time").arg(QLatin1String(file)));
      // Both names must stay in Names, because the indexOf results are passed to swapItemsAt
      // unchecked.
      list.swapItemsAt(size, time);
    }
    return list;
  }();
  return order;
}

// Opens its own read-only table on each call. With no row for (product, release, status), the
// empty result means nothing is required.
QStringList ReadRequiredFields(const std::shared_ptr<db::Database> &database, const QString &product,
                               const QString &release, const QString &status) {
  TRACE_ROUTINE("reqdflds", "ReadRequiredFields");
  db::Table required(database, QStringLiteral("ReqdFlds"));
  required.setReadOnly(true);
  required.open();
  if (!required.findKey({product, release, status}))
    return {};
  // The names come back in whatever letter case they were stored in; IsFieldRequired ignores case,
  // so that case does not matter here.
  return MemoLines(required.asString(QStringLiteral("ReqdFields")));
}

bool IsFieldRequired(const QStringList &required, const QString &name) {
  return required.contains(name, Qt::CaseInsensitive);
}

// Stops at the first gap in check order. If "Defect File Size" and "Defect File Time" are both
// required and both blank, the result is "Defect File Time". Text made only of spaces counts as
// blank.
std::optional<QString> CheckRequiredFields(const QStringList &required,
                                           const std::function<QString(const QString &control)> &controlText) {
  TRACE_ROUTINE("reqdflds", "CheckRequiredFields");
  for (const QString &name : RequiredFieldCheckOrder())
    if (IsFieldRequired(required, name) && controlText(RequiredFieldControl(name)).trimmed().isEmpty())
      return name;
  return std::nullopt;
}

QString RequiredFieldMessage(const QString &name) {
  return QStringLiteral("You must enter a value for \"") + name + QStringLiteral("\".");
}

// The table is not read-only, because select edits existing records and inserts new ones.
RequiredFieldsSetup::RequiredFieldsSetup(std::shared_ptr<db::Database> database, const QString &product,
                                         const QString &release)
    : database_(std::move(database)), product_(product), release_(release),
      table_(std::make_unique<db::Table>(database_, QStringLiteral("ReqdFlds"))) {
  table_->open();
}

RequiredFieldsSetup::~RequiredFieldsSetup() { cancel(); }

QStringList RequiredFieldsSetup::statuses() const {
  TRACE_ROUTINE("reqdflds", "RequiredFieldsSetup.statuses");
  db::Query release(database_, QStringLiteral("Select StatusList From Release Where Product = '") +
                                   FixQuote(product_) + QStringLiteral("' and Release = '") + FixQuote(release_) +
                                   QStringLiteral("' "));
  release.open();
  return MemoLines(release.asString(QStringLiteral("StatusList")));
}

// selected_ is cleared first. If edit fails on a record that another user holds, nothing stays
// selected and a later store does nothing.
QStringList RequiredFieldsSetup::select(const QString &status) {
  TRACE_ROUTINE("reqdflds", "RequiredFieldsSetup.select");
  selected_.clear();
  if (table_->findKey({product_, release_, status})) {
    table_->edit();
    selected_ = status;
    return MemoLines(table_->asString(QStringLiteral("ReqdFields")));
  }
  // No record yet: the record is inserted with an empty list, so the later post in store creates
  // the row.
  table_->insert();
  table_->setValue(QStringLiteral("Product"), product_);
  table_->setValue(QStringLiteral("Release"), release_);
  table_->setValue(QStringLiteral("Status"), status);
  table_->setValue(QStringLiteral("ReqdFields"), QString());
  selected_ = status;
  return {};
}

// Keeps only known names, spelled as in RequiredFieldNames and in that order. For example,
// {"summary", "Priority", "Foo"} is stored as "Priority" then "Summary".
void RequiredFieldsSetup::store(const QStringList &checked) {
  TRACE_ROUTINE("reqdflds", "RequiredFieldsSetup.store");
  if (selected_.isEmpty())
    return;
  QStringList names;
  for (const QString &name : RequiredFieldNames())
    if (checked.contains(name, Qt::CaseInsensitive))
      names << name;
  table_->setValue(QStringLiteral("ReqdFields"), MemoText(names));
  table_->post();
  // Clearing the status makes a second store a no-op until the next select.
  selected_.clear();
}

void RequiredFieldsSetup::cancel() {
  TRACE_ROUTINE("reqdflds", "RequiredFieldsSetup.cancel");
  table_->cancel();
  selected_.clear();
}
