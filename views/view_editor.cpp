/*
 * Holds the criteria being edited in the view window, and the release's values they are chosen
 * from, apart from any widgets. ReadViewEditorChoices reads the status, nature and severity lists,
 * the people, the groups and the customers once. ViewEditor keeps a chosen side and an available
 * side for each of the four lists, plus six date texts. SelectAll, DeselectAll and Load reset the
 * whole state, and MoveToChosen and MoveToAvailable move values between the sides. FirstEmptyList
 * checks the lists before a save, and Result turns the date texts into dates.
 */
#include "views/view_editor.h"

#include "base/call_trace.h"
#include "data/data_access.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"

#include <QLocale>

namespace {

QStringList FieldValues(const std::shared_ptr<db::Database> &database, const QString &sql, const QString &field) {
  db::Query query(database, sql);
  query.open();
  QStringList values;
  for (query.first(); !query.eof(); query.next())
    values << query.asString(field);
  return values;
}

QString DateText(const QDate &date) {
  return date.isValid() ? QLocale::system().toString(date, ShortDateFormat()) : QString();
}

}  // namespace

ViewEditorChoices ReadViewEditorChoices(const std::shared_ptr<db::Database> &database, const QString &product,
                                        const QString &release) {
  TRACE_ROUTINE("filters", "ReadViewEditorChoices");
  const ReleaseLists lists = ReadReleaseLists(database, product, release);
  ViewEditorChoices choices{lists.programStatus, lists.defectStatus, lists.nature, lists.severity, {}, {}, {}};
  QStringList people;
  UpdateResourceList(database, people);  // sorted by name, as the defect editor lists them
  choices.people = QStringList{view::Anyone, view::NoOne} + people;
  // Product and release pass through FixQuote before being spliced into the SQL text, and only the
  // groups of this release are read.
  choices.groups = QStringList{view::AnyGroup} +
                   FieldValues(database,
                               QStringLiteral("Select all * from GroupHdr where Product in ('") + FixQuote(product) +
                                   QStringLiteral("') and Release in ('") + FixQuote(release) + QStringLiteral("')"),
                               QStringLiteral("GroupName"));
  choices.customers = QStringList{view::AnyCustomer} +
                      FieldValues(database, QStringLiteral("Select all * from Customer Order By Customer"),
                                  QStringLiteral("Customer"));
  return choices;
}

const QStringList &ViewSortNames() {
  // The list is built once, on the first call. Entry 0 is view::NoSort, followed by twelve fields;
  // Load drops any stored sort name not found here.
  static const QStringList names{view::NoSort,         QStringLiteral("Program"),     QStringLiteral("Defect Number"),
                                 QStringLiteral("Status"), QStringLiteral("Nature"),  QStringLiteral("Severity"),
                                 QStringLiteral("Priority"), QStringLiteral("Assigned To"),
                                 QStringLiteral("Programmer"), QStringLiteral("Tester"),
                                 QStringLiteral("Date Reported"), QStringLiteral("Fixed Date"),
                                 QStringLiteral("Tested Date")};
  return names;
}

ViewEditor::ViewEditor(ViewEditorChoices choices) : choices_(std::move(choices)) {
  // A new editor starts with every list value chosen.
  SelectAll();
}

ViewList &ViewEditor::listOf(ViewListTab tab) {
  switch (tab) {
  case ViewListTab::ProgramStatus: return filter_.programStatus;
  case ViewListTab::DefectStatus: return filter_.defectStatus;
  case ViewListTab::Nature: return filter_.nature;
  // Severity ends the switch, so any other enum value also maps to the severity list.
  case ViewListTab::Severity: break;
  }
  return filter_.severity;
}

const ViewList &ViewEditor::list(ViewListTab tab) const {
  // Reuses listOf's tab mapping; listOf returns a reference and changes nothing.
  return const_cast<ViewEditor *>(this)->listOf(tab);
}

const QStringList &ViewEditor::releaseList(ViewListTab tab) const {
  switch (tab) {
  case ViewListTab::ProgramStatus: return choices_.programStatus;
  case ViewListTab::DefectStatus: return choices_.defectStatus;
  case ViewListTab::Nature: return choices_.nature;
  case ViewListTab::Severity: break;
  }
  return choices_.severity;
}

void ViewEditor::Reset(bool chooseEverything) {
  filter_ = ViewFilter();
  dates_ = {};
  for (ViewListTab tab : {ViewListTab::ProgramStatus, ViewListTab::DefectStatus, ViewListTab::Nature,
                          ViewListTab::Severity}) {
    ViewList &side = listOf(tab);
    (chooseEverything ? side.chosen : side.available) = releaseList(tab);
  }
}

void ViewEditor::SelectAll() {
  TRACE_ROUTINE("filters", "TFilterForm.SelectAllBtnClick");
  Reset(true);
}

void ViewEditor::DeselectAll() {
  TRACE_ROUTINE("filters", "TFilterForm.DeselectAllBtnClick");
  Reset(false);
  // Deselect All also sets all four people to view::NoOne; Select All leaves them at their
  // ViewFilter defaults.
  filter_.reportedBy = filter_.assignedTo = filter_.fixedBy = filter_.testedBy = view::NoOne;
}

void ViewEditor::Load(const ViewFilter &stored) {
  TRACE_ROUTINE("filters", "LoadFilter");
  // Starting from Select All gives every field not read below its Select All value.
  SelectAll();
  for (ViewListTab tab : {ViewListTab::ProgramStatus, ViewListTab::DefectStatus, ViewListTab::Nature,
                          ViewListTab::Severity}) {
    ViewList &side = listOf(tab);
    switch (tab) {
    // chosen is copied as stored, so a stored value the release no longer offers stays chosen, and
    // available gets the rest. With release natures {A, B, C} and stored {B, X}, chosen is {B, X}
    // and available is {A, C}.
    case ViewListTab::ProgramStatus: side.chosen = stored.programStatus.chosen; break;
    case ViewListTab::DefectStatus: side.chosen = stored.defectStatus.chosen; break;
    case ViewListTab::Nature: side.chosen = stored.nature.chosen; break;
    case ViewListTab::Severity: side.chosen = stored.severity.chosen; break;
    }
    side.available.clear();
    for (const QString &value : releaseList(tab))
      if (!side.chosen.contains(value))
        side.available << value;
  }
  filter_.minPriority = stored.minPriority;
  filter_.maxPriority = stored.maxPriority;
  // The six texts follow the order reported, fixed, tested, each from then to, which Result reads
  // back by ViewDate index; an invalid date becomes empty text.
  dates_ = {DateText(stored.reported.from), DateText(stored.reported.to), DateText(stored.fixed.from),
            DateText(stored.fixed.to),      DateText(stored.tested.from), DateText(stored.tested.to)};
  filter_.summaryText = stored.summaryText;
  filter_.onlyOverDue = stored.onlyOverDue;
  filter_.submitted = stored.submitted;
  const auto pick = [](QString &box, const QString &value, const QStringList &offered) {
    // A stored name no longer offered keeps its Select All value instead.
    if (offered.contains(value))
      box = value;
  };
  pick(filter_.reportedBy, stored.reportedBy, choices_.people);
  pick(filter_.assignedTo, stored.assignedTo, choices_.people);
  pick(filter_.fixedBy, stored.fixedBy, choices_.people);
  pick(filter_.testedBy, stored.testedBy, choices_.people);
  pick(filter_.groupName, stored.groupName, choices_.groups);
  pick(filter_.customerName, stored.customerName, choices_.customers);
  for (int i = 0; i < 3; ++i) {
    // The field is set before the descending flag because descendingEnabled reads the field; an
    // unknown name becomes empty and so clears descending.
    setSortField(i, ViewSortNames().contains(stored.sort[i].name) ? stored.sort[i].name : QString());
    setSortDescending(i, stored.sort[i].descending);
  }
}

void ViewEditor::MoveToChosen(ViewListTab tab, const QStringList &values) {
  ViewList &side = listOf(tab);
  for (const QString &value : values) {
    // Values not on the available side, or already chosen, are skipped, so a repeated value moves
    // only once; moved values go to the end in request order.
    if (!side.available.contains(value) || side.chosen.contains(value))
      continue;
    side.available.removeOne(value);
    side.chosen << value;
  }
}

void ViewEditor::MoveToAvailable(ViewListTab tab, const QStringList &values) {
  ViewList &side = listOf(tab);
  for (const QString &value : values) {
    if (!side.chosen.contains(value) || side.available.contains(value))
      continue;
    side.chosen.removeOne(value);
    side.available << value;
  }
}

void ViewEditor::setSortField(int index, const QString &name) {
  filter_.sort[index].name = name;
  // Naming no field, or view::NoSort, clears descending, so the flag never outlives its field.
  if (!descendingEnabled(index))
    filter_.sort[index].descending = false;
}

void ViewEditor::setSortDescending(int index, bool descending) {
  filter_.sort[index].descending = descending && descendingEnabled(index);
}

bool ViewEditor::descendingEnabled(int index) const {
  const QString &name = filter_.sort[index].name;
  return !name.isEmpty() && name != view::NoSort;
}

std::optional<ViewListTab> ViewEditor::FirstEmptyList() const {
  for (ViewListTab tab : {ViewListTab::ProgramStatus, ViewListTab::DefectStatus, ViewListTab::Nature,
                          ViewListTab::Severity})
    // A list the release has no values for has nothing to choose and adds no clause.
    if (list(tab).chosen.isEmpty() && !list(tab).available.isEmpty())
      return tab;
  // nullopt means every list that has values has at least one value chosen.
  return std::nullopt;
}

QString ViewEditor::EmptyListWarning(ViewListTab tab) {
  switch (tab) {
  case ViewListTab::ProgramStatus: return QStringLiteral("You must select at least one Program Status.");
  case ViewListTab::DefectStatus: return QStringLiteral("You must select at least one Defect Status.");
  case ViewListTab::Nature: return QStringLiteral("You must select at least one Defect Nature.");
  case ViewListTab::Severity: break;
  }
  return QStringLiteral("You must select at least one Defect Severity.");
}

ViewFilter ViewEditor::Result() const {
  TRACE_ROUTINE("filters", "ViewEditor.Result");
  ViewFilter result = filter_;
  // Each text is trimmed before TranslateDate reads it.
  const auto date = [this](ViewDate which) { return TranslateDate(dates_[int(which)].trimmed()); };
  result.reported = {date(ViewDate::ReportedFrom), date(ViewDate::ReportedTo)};
  result.fixed = {date(ViewDate::FixedFrom), date(ViewDate::FixedTo)};
  result.tested = {date(ViewDate::TestedFrom), date(ViewDate::TestedTo)};
  return result;
}
