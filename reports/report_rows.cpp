/*
 * Derives values for listing rows: row counts taken by the engine, field text flattened to one
 * line, and whole percentages rounded half to even.
 */
#include "reports/report_rows.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/statements.h"

qint64 CountRows(const std::shared_ptr<db::Database> &database, const QString &selectStatement) {
  TRACE_ROUTINE("printrpt", "CountRows");
  // The select list never holds a user's text, so its first " From " is the clause.
  const int from = int(selectStatement.indexOf(QStringLiteral(" From "), 0, Qt::CaseInsensitive));
  const int order = FindOrderBy(selectStatement);
  QString counted = QStringLiteral("Select Count(*) As Entries") +
                    (order < 0 ? selectStatement.mid(from) : selectStatement.mid(from, order - from));
  db::Query query(database, counted);
  query.open();
  return query.asInteger(QStringLiteral("Entries"));
}

QString SingleLine(const QString &text) {
  QString line = text;
  // Pairs go first, so a "\r\n" break becomes one blank, not two.
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return line;
}

int RoundedPercent(qint64 count, qint64 total) {
  if (total <= 0) return 0;
  const qint64 scaled = count * 100;
  qint64 whole = scaled / total;
  const qint64 twiceRest = 2 * (scaled % total);
  // 1 of 8 is 12.5: whole 12, twiceRest 8 equals total and 12 is even, so 12 stays; 3 of 8 is
  // 37.5: whole 37 is odd, so it becomes 38.
  if (twiceRest > total || (twiceRest == total && whole % 2 != 0)) ++whole;
  return int(whole);
}
