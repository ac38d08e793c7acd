#pragma once
// The columns of the two main lists: the field each shows, its title and its designed
// width. The index of a column is its number in the `Columns` values saved at close.

#include <QList>
#include <QString>

struct GridColumn {
  QString field;   // empty: a blank column with no field
  QString title;
  int width = -1;  // designed width in pixels; -1 the default width, 0 hidden
};

QList<GridColumn> ProgramGridColumns();
QList<GridColumn> DefectGridColumns();

// The table whose fields each list shows (and whose name its sort texts carry).
inline constexpr const char *ProgramGridTable = "Program";
inline constexpr const char *DefectGridTable = "Defect";

// The defect list's mark column ("X") and the blank column after it; with the defect
// number they stay in front and never hide.
inline constexpr int DefectMarkColumn = 0;
inline constexpr int DefectSpacerColumn = 1;
inline constexpr int DefectFixedColumns = 3;
// The first column the user may hide: the program name and the defect number stay.
inline constexpr int ProgramFirstHideableColumn = 1;
inline constexpr int DefectFirstHideableColumn = 3;
// The first column that "Restore All" and showing every column give their default
// width.
inline constexpr int ProgramFirstToggledColumn = 1;
inline constexpr int DefectFirstToggledColumn = 2;

// The index of the last column showing the field named. The name may carry its table
// and quotes, as a stored sort does (`Defect."Severity"` names Severity); -1 when no
// column shows it.
int GetGridColumnByFieldName(const QList<GridColumn> &columns, const QString &name);

// The sort text of a column of a list: `Program."EXE Date"`, `Defect."Severity"`.
QString ColumnSortField(const QString &table, const QString &field);


// The width a column gets when it is shown: the width of its bold title × 1.2, rounded,
// or its field's size × the width of an "x", whichever is larger.
int DefaultColumnWidth(int boldTitleWidth, int fieldSize, int xWidth);

// Whether a column dragged from one place to another may stay there: never from or
// into the fixed columns at the front.
bool ColumnMoveAllowed(int fromVisual, int toVisual, int fixedColumns);
