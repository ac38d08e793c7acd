/*
 * Moves a saved view between its row in filters.DB and a ViewFilter, and turns a ViewFilter into
 * the Where and Order By fragments that MakeSQL appends. ReadViewFilter and WriteViewFilter use
 * the same field names and must stay paired; blank texts and null numbers are read back as the
 * view:: defaults. FindViewFilter looks a view up by product, release and name, and gives nothing
 * for an empty or missing name. Each clause of ViewCriteriaSQL begins with "and", so it follows
 * the statement's key conditions. ViewSortSQL always returns an Order By.
 */
#include "data/view_filter.h"

#include "base/call_trace.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"

namespace {

// An empty text reads as the given marker; for example, a blank ReportedBy becomes view::Anyone.
QString TextOr(const db::DataSet &record, const QString &field, const QString &blank) {
  const QString text = record.asString(field);
  return text.isEmpty() ? blank : text;
}

// Only null takes the default; a stored zero stays zero.
int IntegerOr(const db::DataSet &record, const QString &field, int blank) {
  return record.isNull(field) ? blank : int(record.asInteger(field));
}

// 'a','b','c'
QString QuotedValues(const QStringList &values) {
  // Each value is quoted after its quotes are doubled: O'Hara and New give 'O''Hara','New'.
  QStringList quoted;
  for (const QString &value : values)
    quoted << QStringLiteral("'") + FixQuote(value) + QStringLiteral("'");
  return quoted.join(QLatin1Char(','));
}

QString ListClause(const QString &field, const ViewList &list) {
  // A list that does not narrow adds nothing. Otherwise the field must be one of the chosen
  // values, e.g. " and Nature  in ('Bug','Crash')".
  if (!list.narrows())
    return {};
  return QStringLiteral(" and ") + field + QStringLiteral(" ") + QStringLiteral(" in ") + QStringLiteral("(") +
         QuotedValues(list.chosen) + QStringLiteral(")");
}

QString PersonClause(const QString &field, const QString &person) {
  // view::Anyone adds nothing, view::NoOne asks for a null field, and any other text must match
  // exactly.
  if (person == view::Anyone)
    return {};
  if (person == view::NoOne)
    return QStringLiteral(" and (") + field + QStringLiteral(" IS NULL)");
  return QStringLiteral(" and (") + field + QStringLiteral(" = '") + FixQuote(person) + QStringLiteral("')");
}

// A range limits only when both ends are set.
QString DateRangeClause(const QString &field, const DateRange &range) {
  // A half-filled range is ignored entirely. Both bounds are inclusive and are written through
  // MakeSQLDate.
  if (!range.from.isValid() || !range.to.isValid())
    return {};
  return QStringLiteral(" and (") + field + QStringLiteral(" >= '") + MakeSQLDate(range.from) +
         QStringLiteral("')") + QStringLiteral(" and (") + field + QStringLiteral(" <= '") +
         MakeSQLDate(range.to) + QStringLiteral("')");
}

QString SubmittedClause(SubmittedChoice choice, qint64 minimumNewDefectNumber) {
  switch (choice) {
  case SubmittedChoice::ShowAll:
    return {};
  case SubmittedChoice::Hide:
    return QStringLiteral(" and (Submitted = False) ");
  case SubmittedChoice::OnlySubmitted:
    return QStringLiteral(" and (Submitted = True) ");
  // Keeps unsubmitted defects, and submitted ones numbered below the minimum. With a minimum of
  // 1000, submitted defect 999 is listed and submitted defect 1000 is not.
  case SubmittedChoice::HideAboveMinimum:
    return QStringLiteral(" and ((Submitted = False) or ((Submitted = True) and (Defect < ") +
           QString::number(minimumNewDefectNumber) + QStringLiteral("))) ");
  }
  // Reached only for a value outside the four choices, and then filters nothing.
  return {};
}

}  // namespace

ViewFilter ReadViewFilter(const db::DataSet &record) {
  TRACE_ROUTINE("bugsubs", "ReadViewFilter");
  // Each list is a pair of memo fields, chosen and available, split into lines by MemoLines.
  const auto list = [&](const char *chosen, const char *available) {
    return ViewList{MemoLines(record.asString(QLatin1String(chosen))),
                    MemoLines(record.asString(QLatin1String(available)))};
  };
  const auto range = [&](const char *from, const char *to) {
    return DateRange{record.asDate(QLatin1String(from)), record.asDate(QLatin1String(to))};
  };
  ViewFilter filter;
  filter.programStatus = list("PChosen", "PSelect");
  filter.defectStatus = list("SChosen", "SSelect");
  filter.nature = list("NChosen", "NSelect");
  filter.severity = list("VChosen", "VSelect");
  // Null priorities take view::LowestPriority and view::HighestPriority, which ViewCriteriaSQL
  // later uses as the inclusive bounds.
  filter.minPriority = IntegerOr(record, QStringLiteral("MinPriority"), view::LowestPriority);
  filter.maxPriority = IntegerOr(record, QStringLiteral("MaxPriority"), view::HighestPriority);
  filter.reported = range("StartReptDate", "EndReptDate");
  filter.fixed = range("StartFixDate", "EndFixDate");
  filter.tested = range("StartTestDate", "EndTestDate");
  filter.reportedBy = TextOr(record, QStringLiteral("ReportedBy"), view::Anyone);
  filter.assignedTo = TextOr(record, QStringLiteral("AssignedTo"), view::Anyone);
  filter.fixedBy = TextOr(record, QStringLiteral("FixedBy"), view::Anyone);
  filter.testedBy = TextOr(record, QStringLiteral("TestedBy"), view::Anyone);
  filter.groupName = TextOr(record, QStringLiteral("GroupName"), view::AnyGroup);
  filter.customerName = TextOr(record, QStringLiteral("CustomerName"), view::AnyCustomer);
  filter.summaryText = record.asString(QStringLiteral("SummaryText"));
  filter.onlyOverDue = record.asBoolean(QStringLiteral("OnlyOverDue"));
  // The stored number is cast straight to the enum, so the enum's order must match the numbers
  // WriteViewFilter stores. Anything outside 0 to 3 falls back to ShowAll.
  const qint64 submitted = record.asInteger(QStringLiteral("SubmittedFilter"));
  filter.submitted = submitted >= 0 && submitted <= 3 ? SubmittedChoice(submitted) : SubmittedChoice::ShowAll;
  // DefSortField1 to DefSortField3 and their Desc flags fill sort[0] to sort[2]; a blank name
  // becomes view::NoSort.
  for (int i = 0; i < 3; ++i) {
    const QString field = QStringLiteral("DefSortField") + QString::number(i + 1);
    filter.sort[i] = {TextOr(record, field, view::NoSort), record.asBoolean(field + QStringLiteral("Desc"))};
  }
  return filter;
}

// Mirrors ReadViewFilter field for field; a field name changed in one must change in the other.
void WriteViewFilter(db::Table &record, const ViewFilter &filter) {
  TRACE_ROUTINE("bugsubs", "WriteViewFilter");
  const auto list = [&](const char *chosen, const char *available, const ViewList &values) {
    record.setValue(QLatin1String(chosen), MemoText(values.chosen));
    record.setValue(QLatin1String(available), MemoText(values.available));
  };
  const auto range = [&](const char *from, const char *to, const DateRange &dates) {
    // An invalid date is stored as a null value, not as the invalid date itself.
    record.setValue(QLatin1String(from), dates.from.isValid() ? QVariant(dates.from) : QVariant());
    record.setValue(QLatin1String(to), dates.to.isValid() ? QVariant(dates.to) : QVariant());
  };
  list("PChosen", "PSelect", filter.programStatus);
  list("SChosen", "SSelect", filter.defectStatus);
  list("NChosen", "NSelect", filter.nature);
  list("VChosen", "VSelect", filter.severity);
  record.setValue(QStringLiteral("MinPriority"), filter.minPriority);
  record.setValue(QStringLiteral("MaxPriority"), filter.maxPriority);
  range("StartReptDate", "EndReptDate", filter.reported);
  range("StartFixDate", "EndFixDate", filter.fixed);
  range("StartTestDate", "EndTestDate", filter.tested);
  // Person markers such as view::Anyone are stored as text, which ReadViewFilter reads back
  // unchanged.
  record.setValue(QStringLiteral("ReportedBy"), filter.reportedBy);
  record.setValue(QStringLiteral("AssignedTo"), filter.assignedTo);
  record.setValue(QStringLiteral("FixedBy"), filter.fixedBy);
  record.setValue(QStringLiteral("TestedBy"), filter.testedBy);
  record.setValue(QStringLiteral("GroupName"), filter.groupName);
  record.setValue(QStringLiteral("CustomerName"), filter.customerName);
  record.setValue(QStringLiteral("SummaryText"), filter.summaryText);
  record.setValue(QStringLiteral("OnlyOverDue"), filter.onlyOverDue);
  // The enum's integer value, the number ReadViewFilter casts back.
  record.setValue(QStringLiteral("SubmittedFilter"), int(filter.submitted));
  for (int i = 0; i < 3; ++i) {
    const QString field = QStringLiteral("DefSortField") + QString::number(i + 1);
    record.setValue(field, filter.sort[i].name);
    record.setValue(field + QStringLiteral("Desc"), filter.sort[i].descending);
  }
}

std::optional<ViewFilter> FindViewFilter(const std::shared_ptr<db::Database> &database, const QString &product,
                                         const QString &release, const QString &name) {
  TRACE_ROUTINE("bugsubs", "FindViewFilter");
  // An empty name means no active view, so no table is opened.
  if (name.isEmpty())
    return std::nullopt;
  // Opened read-only on each call. The key is product, release and view name, and a row that is
  // not found gives no filter.
  db::Table filters(database, QStringLiteral("filters.DB"));
  filters.setReadOnly(true);
  filters.open();
  if (!filters.findKey({product, release, name}))
    return std::nullopt;
  return ReadViewFilter(filters);
}

QString ViewCriteriaSQL(const ViewFilter &filter, ListKind kind, const ViewClauseInputs &inputs) {
  TRACE_ROUTINE("bugsubs", "ViewCriteriaSQL");
  // Program status is the only criterion of the program list, which reads no other table.
  QString sql = ListClause(QStringLiteral("Program.Status"), filter.programStatus);
  if (kind == ListKind::Program)
    return sql;
  sql += ListClause(QStringLiteral("Defect.Status"), filter.defectStatus);
  sql += ListClause(QStringLiteral("Nature"), filter.nature);
  sql += ListClause(QStringLiteral("Severity"), filter.severity);
  // The priority range is always added, inclusive at both ends, even when neither bound was
  // stored.
  sql += QStringLiteral(" and (Priority >= ") + QString::number(filter.minPriority) + QStringLiteral(")") +
         QStringLiteral(" and (Priority <= ") + QString::number(filter.maxPriority) + QStringLiteral(")");
  sql += PersonClause(QStringLiteral("AssignedTo"), filter.assignedTo);
  sql += PersonClause(QStringLiteral("Origin.Technician"), filter.reportedBy);
  sql += PersonClause(QStringLiteral("Correct.Programmer"), filter.fixedBy);
  sql += PersonClause(QStringLiteral("Correct.Tester"), filter.testedBy);
  // These tests match the ones MakeSQL uses to join Groups and CustDef, so these conditions name
  // only tables that are in the From list.
  if (filter.joinsGroups())
    sql += QStringLiteral(" and (Groups.GroupName = '") + FixQuote(filter.groupName) + QStringLiteral("')");
  if (filter.joinsCustomers())
    sql += QStringLiteral(" and (CustDef.Customer = '") + FixQuote(filter.customerName) + QStringLiteral("')");
  sql += DateRangeClause(QStringLiteral("Origin.\"Report Date\""), filter.reported);
  sql += DateRangeClause(QStringLiteral("Defect.\"ActCompDate\""), filter.fixed);
  sql += DateRangeClause(QStringLiteral("Correct.\"Testing Date\""), filter.tested);
  // Overdue means an estimated completion date before today and no actual completion date yet.
  if (filter.onlyOverDue)
    sql += QStringLiteral(" and (EstCompDate < '") + MakeSQLDate(inputs.today) + QStringLiteral("') ") +
           QStringLiteral(" and (ActCompDate IS NULL) ");
  // Quotes are doubled before upper-casing, and both sides are upper-cased, so the match ignores
  // case: a summary text of crash gives "and (UPPER(Summary) Like '%CRASH%')". Blank text adds
  // nothing.
  const QString summary = FixQuote(filter.summaryText).trimmed().toUpper();
  if (!summary.isEmpty())
    sql += QStringLiteral(" and (UPPER(Summary) Like '%") + summary + QStringLiteral("%') ");
  sql += SubmittedClause(filter.submitted, inputs.minimumNewDefectNumber);
  return sql;
}

QString ViewSortSQL(const ViewFilter &filter) {
  TRACE_ROUTINE("bugsubs", "ViewSortSQL");
  QString fields;
  // Each of the three sort slots adds its text; a name outside AddSortFieldSQL's table adds
  // nothing.
  for (const ViewSortField &field : filter.sort)
    fields += AddSortFieldSQL(field.name, field.descending);
  // Every field "(none)", or none the list knows.
  if (fields.isEmpty())
    return QStringLiteral(" Order By Defect");
  // Example: Priority ascending, then Status descending, gives " Priority  , Status  Desc ,". With
  // the comma cut, the result is " Order By  Priority  , Status  Desc ".
  fields.chop(1);  // the trailing comma
  return QStringLiteral(" Order By ") + fields;
}
