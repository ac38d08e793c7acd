/*
 * Describes the columns of the program and defect grids, and the rules the main window applies to
 * them: finding a column by a field name, building a column's sort expression, working out a
 * default width and deciding whether a column may be moved. Each column list is built anew on
 * every call, so callers may change their copy freely.
 */
#include "mainwin/grid_columns.h"

#include "base/call_trace.h"

#include <cmath>

QList<GridColumn> ProgramGridColumns() {
  TRACE_ROUTINE("bugmain", "ProgramGridColumns");
  return {
      {QStringLiteral("Program"), QStringLiteral("Program"), 87},
      {QStringLiteral("Description"), QStringLiteral("Description"), 220},
      {QStringLiteral("Status"), QStringLiteral("Status"), -1},
      {QStringLiteral("EXE Date"), QStringLiteral("File Date"), 80},
      {QStringLiteral("EXE Time"), QStringLiteral("File Time"), 81},
      {QStringLiteral("EXE Size"), QStringLiteral("File Size"), -1},
  };
}

QList<GridColumn> DefectGridColumns() {
  TRACE_ROUTINE("bugmain", "DefectGridColumns");
  return {
      {QStringLiteral("Selected"), QStringLiteral("X"), 15},
      {QString(), QString(), 11},
      {QStringLiteral("Defect"), QStringLiteral("Defect"), -1},
      {QStringLiteral("Program"), QStringLiteral("Program"), 92},
      {QStringLiteral("Status"), QStringLiteral("Status"), 87},
      {QStringLiteral("Nature"), QStringLiteral("Nature"), 95},
      {QStringLiteral("Severity"), QStringLiteral("Severity"), 89},
      {QStringLiteral("AssignedTo"), QStringLiteral("Assigned To"), 82},
      {QStringLiteral("Priority"), QStringLiteral("Priority"), 13},
      {QStringLiteral("Summary"), QStringLiteral("Summary"), 285},
  };
}

int GetGridColumnByFieldName(const QList<GridColumn> &columns, const QString &name) {
  TRACE_ROUTINE("bugmain", "GetGridColumnByFieldName");
  QString field = name;
  // Only the text after the first dot is kept and quotes are removed: Defect."Summary" becomes
  // Summary, the form ColumnSortField builds.
  const qsizetype dot = field.indexOf(QLatin1Char('.'));
  if (dot >= 0)
    field = field.mid(dot + 1);
  field.remove(QLatin1Char('"'));
  // The search runs from the last column, so the later of two columns on one field wins; a column
  // with an empty field never matches.
  for (qsizetype i = columns.size() - 1; i >= 0; --i)
    if (!columns[i].field.isEmpty() && columns[i].field == field)
      return static_cast<int>(i);
  return -1;
}

QString ColumnSortField(const QString &table, const QString &field) {
  TRACE_ROUTINE("bugmain", "ColumnSortField");
  return table + QStringLiteral(".\"") + field + QLatin1Char('"');
}

int DefaultColumnWidth(int boldTitleWidth, int fieldSize, int xWidth) {
  TRACE_ROUTINE("bugmain", "DefaultColumnWidth");
  // Example: a 50-pixel bold title gives 60, and a 10-character field with a 7-pixel X gives 70,
  // so the width is 70.
  const int byTitle = static_cast<int>(std::lround(boldTitleWidth * 1.2));
  const int bySize = fieldSize * xWidth;
  return byTitle > bySize ? byTitle : bySize;
}

bool ColumnMoveAllowed(int fromVisual, int toVisual, int fixedColumns) {
  TRACE_ROUTINE("bugmain", "ColumnMoveAllowed");
  // Both ends must lie past the first fixedColumns columns: with 2 of them, moving visual column 3
  // to 1 is refused.
  return fromVisual >= fixedColumns && toVisual >= fixedColumns;
}
