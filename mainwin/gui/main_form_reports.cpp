// The main window's Print menu: each built-in listing report with its saved options, sent
// to the printer, the preview or a file; and "Printer Setup...".

#include "mainwin/gui/main_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "mainwin/grid_columns.h"
#include "mainwin/query_table_model.h"
#include "reports/gui/listing_run.h"
#include "reports/gui/report_opt_form.h"
#include "reports/gui/report_print_dialog.h"
#include "reports/report_catalogue.h"
#include "reports/report_run.h"

#include <QTableView>

ReportRun TMainForm::CurrentReportRun() const {
  ReportRun run;
  run.database = sets_.database;
  run.product = CurProduct();
  run.release = CurRelease();
  run.program = CurProgram();
  for (const DefectKey &key : MarkedDefects()) run.defects.append({key.program, key.defect});
  run.selections = reportSelections_;
  // The Current Defect View prints the list as it stands: its statement and the columns
  // after the mark columns, as wide as they are on the screen.
  if (const db::Query *query = defectModel_->query()) run.defectListSql = query->sql();
  const QList<GridColumn> &columns = defectModel_->columns();
  const double unitsPerPixel = 300.0 / defectGrid()->logicalDpiX();
  for (int column = 2; column < columns.size(); ++column) {
    const int width = defectGrid()->isColumnHidden(column) ? 0 : defectGrid()->columnWidth(column);
    run.viewColumns.append({columns[column].field, columns[column].title, int(width * unitsPerPixel)});
  }
  return run;
}

void TMainForm::PrintReportClick(int code) {
  TRACE_ROUTINE("bugmain", "TMainForm.PrintReportClick");
  if (StartupFailed()) return;
  const BuiltInReport *report = FindBuiltInReport(code);
  ReportRun run = CurrentReportRun();
  if (report->detailOnly && run.defects.isEmpty()) {
    Ui().warn(QStringLiteral("A defect has not been selected."));
    FocusGrid();
    return;
  }
  if (report->needsProgram && run.program.isEmpty()) {
    Ui().warn(QStringLiteral("A program has not been selected."));
    FocusGrid();
    return;
  }
  reportSelections_ = LoadReportOptions(sets_.database, run.product, run.release, report->entryName);
  run.selections = reportSelections_;
  // The customiser changes what this run prints; "Print" there prints at once.
  std::function<bool()> customize;
  if (ReportIsCustomizable(code))
    customize = [&] {
      ReportSelections chosen;
      const ReportResult result = TReportOptForm::Customize(this, sets_.database, run.product, run.release,
                                                            report->entryName, &chosen);
      if (result == ReportResult::Cancel) return false;
      run.selections = reportSelections_ = chosen;
      return result == ReportResult::Print;
    };
  PrintReport(this, *report, run, customize);
  FocusGrid();
}

void TMainForm::PrinterSetupClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.PrinterSetupClick");
  PrinterSetup(this);
}

void TMainForm::SetReportDefaults() {
  TRACE_ROUTINE("bugmain", "TMainForm.SetReportDefaults");
  reportSelections_ = SetReportDefaultSelections(sets_.database, CurProduct(), CurRelease());
}
