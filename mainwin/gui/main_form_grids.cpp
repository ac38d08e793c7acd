// The main window's two lists: their columns and the menus that show and hide them,
// sorting by a title, the marks of the defect list with the commands that set them,
// their popups, and the colour and weight each row is drawn in.

#include "mainwin/gui/main_form.h"
#include "mainwin/session.h"

#include "base/call_trace.h"
#include "app/settings.h"
#include "data/data_access.h"
#include "data/data_model.h"
#include "data/engine.h"
#include "defects/defect_overdue.h"
#include "mainwin/gui/grid_panel.h"
#include "mainwin/query_table_model.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>

namespace {

// Builds and keeps the program and defect grids of the main window: column widths and visibility
// with the menus that reflect them, title-click sorting that keeps the current row, the defect
// marks the copy commands read, and each row's colour and bold. Each grid's model is a
// QueryTableModel reached by static_cast, so its columns() list is indexed by the same numbers as
// the header sections. Sort state lives in programSort_ and defectSort_, which
// SetGridColumnSorting turns back into header marks. Painting reads colors_ and gridLists_, which
// ReadGridReleaseLists fills for the current release. SortDirection maps ascending to 1 and
// descending to -1 for setSortMark.
int SortDirection(bool ascending) {
  return ascending ? 1 : -1;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Columns

int TMainForm::DefaultGridColumnWidth(TDataGrid *grid, int column) const {
  TRACE_ROUTINE("bugmain", "TMainForm.DefaultGridColumnWidth");
  // The static_cast assumes the grid passed in is backed by a QueryTableModel, and column must be
  // a valid index into its columns().
  const auto *model = static_cast<const QueryTableModel *>(grid->model());
  const GridColumn &shown = model->columns()[column];
  // Any grid other than the program grid is treated as the defect grid when the field's text width
  // is looked up.
  const QString table =
      QString::fromLatin1(grid == gridPanel_->programGrid() ? ProgramGridTable : DefectGridTable);
  const QFontMetrics title(grid->horizontalHeader()->font());
  // DefaultColumnWidth gets three inputs: the title's pixel width in the header font, the field's
  // text width from the data layer for this table, and the pixel width of an 'x' in the grid's
  // body font.
  return DefaultColumnWidth(title.horizontalAdvance(shown.title), db::TextFieldWidth(table, shown.field),
                            grid->fontMetrics().horizontalAdvance(QLatin1Char('x')));
}

// Each column from the menu's first toggled one that shows the field (every one for an
// empty field) gets its default width, or is hidden; the columns the user may not hide
// stay.
void TMainForm::ToggleGridColumns(const ColumnMenu &columns, const QString &field, bool show) {
  TRACE_ROUTINE("bugmain", "TMainForm.ToggleGridColumns");
  TDataGrid *grid = columns.grid;
  const auto *model = static_cast<const QueryTableModel *>(grid->model());
  QHeaderView *header = grid->horizontalHeader();
  // Columns before firstToggled are never touched, whether showing or hiding.
  for (int i = columns.firstToggled; i < model->columns().size(); ++i) {
    if (!field.isEmpty() && model->columns()[i].field != field)
      continue;
    if (show) {
      header->setSectionHidden(i, false);
      // Showing always resets the width, so a column the user had narrowed comes back at its
      // default.
      header->resizeSection(i, DefaultGridColumnWidth(grid, i));
    } else if (i >= columns.firstHideable) {
      header->setSectionHidden(i, true);
    }
  }
  // Called once after the loop rather than once per column.
  ResizeGrids();
}

void TMainForm::SetColumnMenu(const ColumnMenu &columns) {
  TRACE_ROUTINE("bugmain", "TMainForm.SetColumnMenu");
  const auto *model = static_cast<const QueryTableModel *>(columns.grid->model());
  const QHeaderView *header = columns.grid->horizontalHeader();
  for (QAction *item : columns.items) {
    // Each menu item carries its field name in its data, and the column found for that field
    // decides the check.
    const int column = model->columnForField(item->data().toString());
    // A section counts as shown only when it is visible and wider than zero, so a column dragged
    // to width 0 appears unchecked.
    item->setChecked(!header->isSectionHidden(column) && header->sectionSize(column) > 0);
  }
}

void TMainForm::SetDefectColumnMenu() {
  TRACE_ROUTINE("bugmain", "TMainForm.SetDefectColumnMenu");
  SetColumnMenu(defectColumns_);
}

void TMainForm::SetProgramColumnMenu() {
  TRACE_ROUTINE("bugmain", "TMainForm.SetProgramColumnMenu");
  SetColumnMenu(programColumns_);
}

void TMainForm::SetDefectGridColumnWidths() {
  TRACE_ROUTINE("bugmain", "TMainForm.SetDefectGridColumnWidths");
  TDataGrid *grid = gridPanel_->defectGrid();
  // Style 0 means check-box marking; any other value uses plain marking and hides the two leading
  // columns.
  const bool checkBoxes = Prefs().multiSelectStyle == 0;
  grid->setMarking(checkBoxes ? GridMarking::CheckBoxes : GridMarking::Plain);
  const int check = grid->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grid);
  // With check boxes the mark column gets the indicator width plus 2 pixels and the spacer gets
  // the indicator width, so a 13-pixel indicator gives 15 and 13. A width of 0 hides the column
  // instead of sizing it.
  const std::pair<int, int> widths[] = {{DefectMarkColumn, checkBoxes ? check + 2 : 0},
                                        {DefectSpacerColumn, checkBoxes ? check : 0}};
  QHeaderView *header = grid->horizontalHeader();
  for (const auto &[column, width] : widths) {
    header->setSectionHidden(column, width == 0);
    if (width > 0)
      header->resizeSection(column, width);
  }
  // Command states are updated after the marking style changes.
  UpdateCommandStates();
}

// ---------------------------------------------------------------------------------
// Sorting by a title

void TMainForm::ProgramGridTitleClick(int column) {
  TRACE_ROUTINE("bugmain", "TMainForm.ProgramGridTitleClick");
  db::Query &query = *dataSets().ProgramQry;
  // Clicks before the tables are open, or on an out-of-range section such as -1, do nothing.
  if (!session_.tablesOpen() || !query.isOpen() || column < 0 || column >= programModel_->columns().size())
    return;
  const QString field = ColumnSortField(QString::fromLatin1(ProgramGridTable), programModel_->columns()[column].field);
  // The field is compared after ColumnSortField maps it, so a second click on the same field flips
  // the direction, while a click on a new field always starts ascending.
  const bool ascending = field == programSort_.field ? !programSort_.ascending : true;
  // The current program name is saved before sorting, since sorting can move the query's record.
  const QString program = query.recordNumber() >= 0 ? query.asString(QStringLiteral("Program")) : QString();
  SortByColumnTitle(query, field, ascending);
  programSort_ = {field, ascending};
  gridPanel_->programGrid()->setSortMark(column, SortDirection(ascending));
  // The program that was current stays current.
  if (!program.isEmpty())
    ProgramInQuery(query, CurProduct(), CurRelease(), program);
  ReloadLists(true, false);
}

void TMainForm::DefectGridTitleClick(int column) {
  TRACE_ROUTINE("bugmain", "TMainForm.DefectGridTitleClick");
  db::Query &query = *dataSets().DefectQry;
  // The mark column and the blank one after it do not sort.
  if (!session_.tablesOpen() || !query.isOpen() || column <= DefectSpacerColumn || column >= defectModel_->columns().size())
    return;
  const QString field = ColumnSortField(QString::fromLatin1(DefectGridTable), defectModel_->columns()[column].field);
  const bool ascending = field == defectSort_.field ? !defectSort_.ascending : true;
  // A row is remembered only if the query sits on a record and has rows; Product, Release, Program
  // and Defect together form its key.
  const bool hadRow = query.recordNumber() >= 0 && !query.isEmpty();
  QVariantList key;
  if (hadRow)
    for (const char *name : {"Product", "Release", "Program", "Defect"})
      key.append(query.value(QString::fromLatin1(name)));
  SortByColumnTitle(query, field, ascending);
  defectSort_ = {field, ascending};
  gridPanel_->defectGrid()->setSortMark(column, SortDirection(ascending));
  // The locate runs only if there was a row and the sorted query still has rows; an exact match on
  // all four key fields puts the cursor back on the same defect.
  if (hadRow && !query.isEmpty())
    query.locate(QStringLiteral("Product;Release;Program;Defect"), key, db::LocateExact);
  ReloadLists(false, true);
}

void TMainForm::SetGridColumnSorting() {
  TRACE_ROUTINE("bugmain", "TMainForm.SetGridColumnSorting");
  // Holds pointers to the sort members, so the loop reads the current state of both grids in one
  // pass.
  const std::pair<TDataGrid *, const ColumnSort *> grids[] = {{gridPanel_->programGrid(), &programSort_},
                                                              {gridPanel_->defectGrid(), &defectSort_}};
  for (const auto &[grid, sort] : grids) {
    const auto *model = static_cast<const QueryTableModel *>(grid->model());
    // An empty sort field clears the mark with column -1 and direction 0; otherwise the column is
    // found by field name in the current column list, so the mark follows a column that has moved.
    if (sort->field.isEmpty())
      grid->setSortMark(-1, 0);
    else
      grid->setSortMark(GetGridColumnByFieldName(model->columns(), sort->field), SortDirection(sort->ascending));
  }
}

void TMainForm::ClearGridColumnSort() {
  TRACE_ROUTINE("bugmain", "TMainForm.ClearGridColumnSort");
  // Resets both fields and directions, so the next title click on any column starts ascending.
  programSort_ = {};
  defectSort_ = {};
  gridPanel_->programGrid()->setSortMark(-1, 0);
  gridPanel_->defectGrid()->setSortMark(-1, 0);
}

// ---------------------------------------------------------------------------------
// Marks

int TMainForm::MarkedDefectRows() const {
  // Counts the grid's marks, not keys; MarkedDefects() turns marks into keys through the defect
  // query.
  return gridPanel_->defectGrid()->markCount();
}

QList<DefectKey> TMainForm::MarkedDefects() const {
  TRACE_ROUTINE("bugmain", "TMainForm.MarkedDefects");
  db::Query *query = dataSets().DefectQry.get();
  // Without a defect query object the list is empty, so the copy commands warn that no defect is
  // selected.
  return query ? MarkedDefectKeys(*query, gridPanel_->defectGrid()->marks()) : QList<DefectKey>();
}

void TMainForm::ToggleSelectionClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.ToggleSelectionClick");
  TDataGrid *grid = gridPanel_->defectGrid();
  // Without a current cell nothing is toggled.
  if (grid->currentIndex().isValid())
    grid->toggleMark(grid->currentIndex().row());
}

void TMainForm::SetAllMarks(bool marked) {
  TRACE_ROUTINE("bugmain", "TMainForm.SelectAllClick");
  gridPanel_->defectGrid()->setAllMarks(marked);
}

void TMainForm::ToggleAllMarks() {
  TRACE_ROUTINE("bugmain", "TMainForm.ToggleAllSelectionsClick");
  gridPanel_->defectGrid()->toggleAllMarks();
}

void TMainForm::ClearMarks() {
  SetAllMarks(false);
}

// ---------------------------------------------------------------------------------
// Painting

void TMainForm::ReadGridReleaseLists() {
  TRACE_ROUTINE("bugmain", "TMainForm.ReadGridReleaseLists");
  // Without a database, gridLists_ is reset to an empty ReleaseLists rather than keeping the
  // previous release's lists.
  gridLists_ = dataSets().database ? ReadReleaseLists(dataSets().database, CurProduct(), CurRelease()) : ReleaseLists();
}

GridRowStyle TMainForm::ProgramRowStyle(int row) const {
  GridRowStyle style;
  // Scheme 0 leaves the default style; any other scheme picks a colour index from the row's Status
  // and the release lists.
  if (colors_.programScheme != 0)
    style.colorIndex = ProgramRowColorIndex(colors_.programScheme,
                                            programModel_->fieldValue(row, QStringLiteral("Status")).toString(), gridLists_);
  return style;
}

GridRowStyle TMainForm::DefectRowStyle(int row) const {
  GridRowStyle style;
  if (colors_.defectScheme != 0)
    style.colorIndex = DefectRowColorIndex(colors_.defectScheme,
                                           defectModel_->fieldValue(row, QStringLiteral("Status")).toString(),
                                           defectModel_->fieldValue(row, QStringLiteral("Nature")).toString(),
                                           defectModel_->fieldValue(row, QStringLiteral("Severity")).toString(),
                                           gridLists_);
  // Bold does not depend on the colour scheme and is decided from the estimated and actual
  // completion dates alone.
  if (colors_.overdueBold)
    style.bold = DefectOverdue(defectModel_->fieldValue(row, QStringLiteral("EstCompDate")).toDate(),
                               defectModel_->fieldValue(row, QStringLiteral("ActCompDate")).toDate());
  return style;
}

void TMainForm::SetListColors(const ListColors &colors) {
  // Stores the colours and repaints at once; no rows are reloaded, only the viewports are redrawn.
  colors_ = colors;
  RepaintGrids();
}

void TMainForm::ApplyPreferences() {
  TRACE_ROUTINE("bugmain", "TMainForm.ApplyPreferences");
  SetDefectGridColumnWidths();
  const ListColors preferred{Prefs().programColor, Prefs().defectColor, Prefs().overdueBold};
  // Colours are reapplied only when one of the three preferences changed, and the comparison is
  // against preferredColors_, not colors_, so colours set by other calls to SetListColors survive
  // an unchanged preference.
  if (preferred.programScheme != preferredColors_.programScheme || preferred.defectScheme != preferredColors_.defectScheme ||
      preferred.overdueBold != preferredColors_.overdueBold) {
    preferredColors_ = preferred;
    SetListColors(preferred);
  }
  // showByReleaseSeen_ makes this run once: only the first time the preference is found on does it
  // call SplitBtnClick when split_ is set, then refresh the display.
  if (Prefs().showByRelease && !showByReleaseSeen_) {
    showByReleaseSeen_ = true;
    if (split_)
      SplitBtnClick();
    RefreshCurrentDisplay();
  }
  UpdateCommandStates();
}

void TMainForm::RepaintGrids() {
  TRACE_ROUTINE("bugmain", "TMainForm.RepaintGrids");
  // update() schedules a repaint rather than painting now, so the row style functions run on the
  // next paint.
  programGrid()->viewport()->update();
  defectGrid()->viewport()->update();
}
