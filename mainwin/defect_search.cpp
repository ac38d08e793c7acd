/*
 * Finds the next defect whose chosen field contains a search text by walking the rows of a
 * defect-list query. SearchDefects builds that query with DefectSearchSQL and opens it together
 * with the origin table, read-only. It then hands both to FindMatchingDefect, which places the
 * rows with MoveToStart. Each row is then compared on the text RowText gives or, for origin notes,
 * on the origin record found by the row's key.
 */
#include "mainwin/defect_search.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/engine.h"
#include "data/statements.h"

namespace {

const QString DefectKeyFields = QStringLiteral("Product;Release;Program;Defect");

// The row's value of a field the search looks in; the origin notes are not in the
// row and are read by the caller.
QString RowText(const db::DataSet &rows, SearchField field) {
  switch (field) {
  case SearchField::Program:
    return rows.asString(QStringLiteral("Program"));
  case SearchField::Defect:
    return rows.asString(QStringLiteral("Defect"));
  case SearchField::Summary:
    return rows.asString(QStringLiteral("Summary"));
  case SearchField::Error:
    return rows.asString(QStringLiteral("Error"));
  case SearchField::Programmer:
    return rows.asString(QStringLiteral("Programmer"));
  case SearchField::Tester:
    return rows.asString(QStringLiteral("Tester"));
  case SearchField::ReportedBy:
    // The Reported By choice reads the Technician field.
    return rows.asString(QStringLiteral("Technician"));
  case SearchField::OriginNotes:
    break;
  }
  // Origin notes give an empty text here; FindMatchingDefect never asks for them.
  return {};
}

DefectKey RowKey(const db::DataSet &rows) {
  return {rows.asString(QStringLiteral("Product")), rows.asString(QStringLiteral("Release")),
          rows.asString(QStringLiteral("Program")), rows.asInteger(QStringLiteral("Defect"))};
}

// Puts the rows on the first one the walk looks at; false when there is none.
bool MoveToStart(db::DataSet &rows, const SearchStart &start) {
  TRACE_ROUTINE("bugmain", "MoveToStart");
  if (rows.isEmpty())
    return false;
  rows.first();
  switch (start.kind) {
  case SearchStart::FirstRow:
    break;
  case SearchStart::AtProgram:
    rows.locate(QStringLiteral("Product;Release;Program"), {start.at.product, start.at.release, start.at.program});
    break;
  case SearchStart::AfterDefect:
    // A defect no longer listed must not cost the first row its turn.
    if (rows.locate(DefectKeyFields, {start.at.product, start.at.release, start.at.program, start.at.defect}))
      rows.next();
    break;
  }
  // eof is true here when the defect found was the last row, so Find Next from the last row
  // answers nothing.
  return !rows.eof();
}

}  // namespace

QStringList SearchFieldNames() {
  return {QStringLiteral("Program"), QStringLiteral("Defect"),     QStringLiteral("Summary"),
          QStringLiteral("Error"),   QStringLiteral("Origin Notes"), QStringLiteral("Programmer"),
          QStringLiteral("Tester"),  QStringLiteral("Reported By")};
}

QString DefectSearchSQL(const std::shared_ptr<db::Database> &database, const QString &product,
                        const QString &release) {
  TRACE_ROUTINE("bugmain", "DefectSearchSQL");
  QString sql = MakeSQL(database, ListKind::Defect, product, release, {}, {});
  // Release by release, each in the list's own order.
  const int orderBy = FindOrderBy(sql);
  if (orderBy < 0)  // a defect list always has an order; the releases stay apart regardless
    return sql + QStringLiteral(" Order By Product, Release, Program");
  // The sort fields are inserted 8 characters past the ORDER BY position, so the list's own order
  // decides only within a program: "... Order By Defect" becomes "... Order By Product, Release,
  // Program,  Defect".
  sql.insert(orderBy + int(qstrlen("order by")), QStringLiteral(" Product, Release, Program, "));
  return sql;
}

std::optional<DefectKey> FindMatchingDefect(db::DataSet &rows, db::Table &origins, const SearchState &search,
                                            const QString &product, const QString &release,
                                            const SearchStart &start) {
  TRACE_ROUTINE("bugmain", "FindMatchingDefect");
  if (!MoveToStart(rows, start))
    return std::nullopt;
  // The text is lowered once and each value below, so the match ignores letter case; an empty text
  // is contained in every value, so the first row that is looked at answers.
  const QString text = search.text.toLower();
  for (; !rows.eof(); rows.next()) {
    const DefectKey key = RowKey(rows);
    // Rows come grouped by product and release, so the first row of another pair ends a
    // current-release walk.
    if (search.scope == SearchScope::CurrentRelease && (key.product != product || key.release != release))
      break;
    QString value;
    if (search.field == SearchField::OriginNotes) {
      // A defect without an origin record is skipped rather than compared as empty notes.
      if (!origins.findKey({key.product, key.release, key.program, key.defect}))
        continue;
      value = origins.asString(QStringLiteral("Notes"));
    } else {
      value = RowText(rows, search.field);
    }
    if (value.toLower().contains(text))
      return key;
  }
  return std::nullopt;
}

std::optional<DefectKey> SearchDefects(const std::shared_ptr<db::Database> &database, const SearchState &search,
                                       const QString &product, const QString &release, const SearchStart &start) {
  TRACE_ROUTINE("bugmain", "SearchDefects");
  ScopedBusyCursor busy;
  db::Table origins(database, QStringLiteral("Origin.db"));
  origins.setReadOnly(true);
  origins.open();
  // An empty release makes DefectSearchSQL list every release of the product.
  const QString listedRelease = search.scope == SearchScope::CurrentRelease ? release : QString();
  db::Query rows(database, DefectSearchSQL(database, product, listedRelease));
  rows.open();
  return FindMatchingDefect(rows, origins, search, product, release, start);
}
