/*
 * Converts report selections between the release's lists, a saved "Reports" record and the
 * statement of a listing. LoadReportOptions reads a saved entry with ReadReportOptions and falls
 * back to the release defaults; WriteReportOptions puts selections back into a record the caller
 * posts. MakeReportSQL and the two match functions then apply one set of selections, and in each
 * of them an empty chosen list restricts nothing.
 */
#include "reports/report_options.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"

namespace {

// Field names in the order of ReportSelections::Page, so pages[i] is read from and written to
// PageFields[i]; a new page needs its enum value and its field name in the same place.
const char *const PageFields[ReportSelections::PageCount] = {"PrintInfo",       "PrintOrigin",     "PrintEnvironment",
                                                             "PrintWorkaround", "PrintCorrection", "PrintVerification"};
// Field names in the order of ReportSelections::Column, indexed the same way as PageFields.
const char *const ColumnFields[ReportSelections::ColumnCount] = {"ShowStatus",  "ShowNature",  "ShowSeverity",
                                                                 "ShowError",   "ShowPriority", "ShowSummary",
                                                                 "ShowCustomers", "ShowGroups"};

// " and Field  in ('A','B')", nothing for an empty list.
QString InClause(const QString &field, const QStringList &values) {
  // Returning nothing leaves the statement unrestricted by this field, so an empty chosen list
  // lets every value through.
  if (values.isEmpty()) return {};
  QStringList quoted;
  for (const QString &value : values) quoted << QLatin1Char('\'') + FixQuote(value) + QLatin1Char('\'');
  return QStringLiteral(" and ") + field + QStringLiteral("  in (") + quoted.join(QLatin1Char(',')) +
         QLatin1Char(')');
}

// A missing or non-numeric value gives the fallback: a null MinPriority reads as 1 and "abc" in
// MaxPriority as 999. The converted number is used only when ok is set.
int PriorityOf(const db::DataSet &entry, const char *field, int fallback) {
  const QVariant value = entry.value(QLatin1String(field));
  bool ok = false;
  const int number = value.toInt(&ok);
  return value.isNull() || !ok ? fallback : number;
}

}  // namespace

const QStringList &ReportSortFields() {
  static const QStringList fields{QStringLiteral("Defect"),   QStringLiteral("Status"),   QStringLiteral("Nature"),
                                  QStringLiteral("Severity"), QStringLiteral("Priority"), QStringLiteral("Error")};
  return fields;
}

// Pages, columns, priorities and sort keep ReportSelections' member initialisers, so changing
// those initialisers changes these defaults too.
ReportSelections DefaultReportSelections(const ReleaseLists &lists) {
  ReportSelections selections;
  selections.statuses = lists.defectStatus;
  selections.natures = lists.nature;
  selections.severities = lists.severity;
  selections.programStatuses = lists.programStatus;
  return selections;
}

ReportSelections SetReportDefaultSelections(const std::shared_ptr<db::Database> &database, const QString &product,
                                            const QString &release) {
  TRACE_ROUTINE("repopt", "SetReportDefaultSelections");
  return DefaultReportSelections(ReadReleaseLists(database, product, release));
}

// Reads the data set's current record; MemoLines splits each chosen memo into a list, and the
// flags come from the names in PageFields and ColumnFields.
ReportSelections ReadReportOptions(const db::DataSet &entry) {
  ReportSelections selections;
  selections.statuses = MemoLines(entry.asString(QStringLiteral("SChosen")));
  selections.natures = MemoLines(entry.asString(QStringLiteral("NChosen")));
  selections.severities = MemoLines(entry.asString(QStringLiteral("VChosen")));
  selections.programStatuses = MemoLines(entry.asString(QStringLiteral("PChosen")));
  for (int page = 0; page < ReportSelections::PageCount; ++page)
    selections.pages[page] = entry.asBoolean(QLatin1String(PageFields[page]));
  for (int column = 0; column < ReportSelections::ColumnCount; ++column)
    selections.columns[column] = entry.asBoolean(QLatin1String(ColumnFields[column]));
  selections.minPriority = PriorityOf(entry, "MinPriority", 1);
  selections.maxPriority = PriorityOf(entry, "MaxPriority", 999);
  // Trimmed first, so " Status" still counts as one of the sort fields.
  const QString sortBy = entry.asString(QStringLiteral("SortBy")).trimmed();
  // The sort goes into a statement as it stands, so only the six field names are taken.
  selections.sortBy = ReportSortFields().contains(sortBy) ? sortBy : ReportSortFields().first();
  return selections;
}

ReportSelections LoadReportOptions(const std::shared_ptr<db::Database> &database, const QString &product,
                                   const QString &release, const QString &entryName) {
  TRACE_ROUTINE("repopt", "LoadReportOptions");
  db::Table reports(database, QStringLiteral("Reports"));
  reports.setReadOnly(true);
  reports.open();
  // The key is product, release and entry name; no match gives the release's lists instead of
  // failing.
  if (!reports.findKey({product, release, entryName}))
    return SetReportDefaultSelections(database, product, release);
  return ReadReportOptions(reports);
}

// Only sets values on the current record: the edit or insert before it and the post after it are
// the caller's, as in SaveOptions through WriteEntry.
void WriteReportOptions(db::Table &entry, const ReportSelections &selections) {
  entry.setValue(QStringLiteral("SChosen"), MemoText(selections.statuses));
  entry.setValue(QStringLiteral("NChosen"), MemoText(selections.natures));
  entry.setValue(QStringLiteral("VChosen"), MemoText(selections.severities));
  entry.setValue(QStringLiteral("PChosen"), MemoText(selections.programStatuses));
  for (int page = 0; page < ReportSelections::PageCount; ++page)
    entry.setValue(QLatin1String(PageFields[page]), selections.pages[page]);
  for (int column = 0; column < ReportSelections::ColumnCount; ++column)
    entry.setValue(QLatin1String(ColumnFields[column]), selections.columns[column]);
  entry.setValue(QStringLiteral("MinPriority"), selections.minPriority);
  entry.setValue(QStringLiteral("MaxPriority"), selections.maxPriority);
  entry.setValue(QStringLiteral("SortBy"), selections.sortBy);
}

QString MakeReportSQL(const QString &table, const QString &product, const QString &release, qint64 defect,
                      const QString &program, const ReportSelections &selections) {
  // The table name goes in as given, while product, release and program pass through FixQuote.
  QString sql = QStringLiteral("Select ") + table + QStringLiteral(".* From ") + table + QStringLiteral(" Where ") +
                QStringLiteral(" Product in ('") + FixQuote(product) + QStringLiteral("')");
  if (!release.isEmpty()) sql += QStringLiteral(" and Release in ('") + FixQuote(release) + QStringLiteral("')");
  if (!program.isEmpty()) sql += QStringLiteral(" and Program in ('") + FixQuote(program) + QStringLiteral("')");
  if (defect > 0) sql += QStringLiteral(" and Defect in (%1)").arg(defect);
  // Table names compare case-insensitively; a table other than "Program" or "Defect" gets only the
  // product, release, program and defect conditions and no sort.
  if (table.compare(QLatin1String("Program"), Qt::CaseInsensitive) == 0)
    sql += InClause(QStringLiteral("Status"), selections.programStatuses);
  if (table.compare(QLatin1String("Defect"), Qt::CaseInsensitive) == 0) {
    sql += InClause(QStringLiteral("Status"), selections.statuses);
    sql += InClause(QStringLiteral("Nature"), selections.natures);
    sql += InClause(QStringLiteral("Severity"), selections.severities);
    // The whole range restricts nothing, so defects without a priority are listed too.
    const bool wholeRange = selections.minPriority <= 1 && selections.maxPriority >= 999;
    // A bound of zero or less also drops the clause. Min 5 and max 10 add " and (Priority >= 5)
    // and (Priority <= 10)", while min 1 and max 999 add nothing.
    if (selections.minPriority > 0 && selections.maxPriority > 0 && !wholeRange)
      sql += QStringLiteral(" and (Priority >= %1) and (Priority <= %2)")
                 .arg(selections.minPriority)
                 .arg(selections.maxPriority);
    // Order By comes after every condition; only the Defect table is sorted.
    if (!selections.sortBy.isEmpty()) sql += QStringLiteral(" Order By ") + selections.sortBy;
  }
  return sql;
}

// Filters in code by the same rule the statement uses for program statuses; matching is exact and
// case-sensitive.
bool ProgramMatchCriteria(const ReportSelections &selections, const QString &programStatus) {
  return selections.programStatuses.isEmpty() || selections.programStatuses.contains(programStatus);
}

bool SeveritySelected(const ReportSelections &selections, const QString &severity) {
  return selections.severities.isEmpty() || selections.severities.contains(severity);
}
