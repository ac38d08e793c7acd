/*
 * Builds the counting statements of the chart window by joining text. Each value is placed between
 * single quotes after FixQuote, and list positions are turned into their values here, so callers
 * pass 1-based indexes rather than texts.
 */
#include "reports/chart_sql.h"

#include "base/call_trace.h"
#include "data/statements.h"

namespace {

// The list line an index above 0 names; an index past the list's end names no value.
QString LineAt(const QStringList &list, int index) { return list.value(index - 1); }

QString Quoted(const QString &value) { return QLatin1Char('\'') + FixQuote(value) + QLatin1Char('\''); }

}  // namespace

// The table and the order are put in as written, without quoting. E.g. table "Defect", product
// "P", severity index 2 and a severity list {"Low", "High"} give "Select All * From Defect Where
// Product = 'P' and Severity = 'High'".
QString MakeChartSQL(const QString &table, const QString &product, const QString &order, int natureIndex,
                     int severityIndex, int statusIndex, const QString &program, const QString &release,
                     const ChartLists &lists, bool exceptNature) {
  TRACE_ROUTINE("graph", "MakeChartSQL");
  QString sql = QStringLiteral("Select All * From ") + table + QStringLiteral(" Where ") +
                QStringLiteral(" Product = ") + Quoted(product);
  if (!release.isEmpty())
    sql += QStringLiteral(" and Release = ") + Quoted(release);
  if (!program.isEmpty())
    sql += QStringLiteral(" and Program = ") + Quoted(program);
  if (statusIndex > 0)
    sql += QStringLiteral(" and Status = ") + Quoted(LineAt(lists.status, statusIndex));
  if (severityIndex > 0)
    sql += QStringLiteral(" and Severity = ") + Quoted(LineAt(lists.severity, severityIndex));
  // An index past the end of the list names no line, so the statement compares Nature with an
  // empty quoted text.
  if (natureIndex > 0)
    sql += QStringLiteral(" and Nature ") + (exceptNature ? QStringLiteral(" <> ") : QStringLiteral(" = ")) +
           Quoted(LineAt(lists.nature, natureIndex));
  if (!order.isEmpty())
    sql += QStringLiteral(" Order By ") + order;
  return sql;
}

// The statement joins Defect and Origin on all four key fields. The product is a one-item "in"
// list, and "Original Release" is written in double quotes because the field name holds a space.
QString ReleaseOriginSQL(const QString &product, const QString &nature, const QString &originalRelease) {
  TRACE_ROUTINE("graph", "ReleaseOriginSQL");
  QString sql = QStringLiteral("Select all * FROM Defect D, Origin O Where ") + QStringLiteral(" Product in ('") +
                FixQuote(product) + QStringLiteral("') and ");
  if (!nature.isEmpty())
    sql += QStringLiteral(" (D.Nature = '") + FixQuote(nature) + QStringLiteral("') and ");
  sql += QStringLiteral(" (O.Product = D.Product) and (O.Release = D.Release) and ") +
         QStringLiteral(" (O.Program = D.Program) and (O.Defect = D.Defect) and ") +
         QStringLiteral(" (O.\"Original Release\" = '") + FixQuote(originalRelease) + QStringLiteral("')");
  return sql;
}
