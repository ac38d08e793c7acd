#include "reports/gui/report_commands.h"

#include "app/gui/command_table.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/defect_key.h"
#include "data/main_data_sets.h"
#include "data/working_context.h"
#include "reports/gui/graph_form.h"
#include "reports/gui/listing_run.h"
#include "reports/gui/report_opt_form.h"
#include "reports/gui/report_print_dialog.h"
#include "reports/report_catalogue.h"
#include "reports/report_options.h"
#include "reports/report_run.h"

namespace {

// The current product, release, program, marked defects and defect list, for a report.
ReportRun CurrentReportRun(CommandContext &c) {
  ReportRun run;
  run.database = c.dataSets().database;
  run.product = c.context().curProduct();
  run.release = c.context().curRelease();
  run.program = c.context().curProgram();
  // Marks and the current row are the defect list's only while it is on the screen; a
  // list left behind by the program view names nothing.
  if (c.DefectListShown())
    for (const DefectKey &key : c.MarkedDefects())
      run.defects.append({key.program, key.defect});
  // The Current Defect View prints the list as it stands.
  run.defectListSql = c.DefectListSql();
  run.viewColumns = c.DefectListColumns();
  return run;
}

// The Print menu's listing report of that code, with its saved options.
void PrintReportClick(CommandContext &c, int code) {
  TRACE_ROUTINE("bugmain", "TMainForm.PrintReportClick");
  const BuiltInReport *report = FindBuiltInReport(code);
  ReportRun run = CurrentReportRun(c);
  if (report->detailOnly && run.defects.isEmpty()) {
    Ui().warn(QStringLiteral("A defect has not been selected."));
    c.FocusGrid();
    return;
  }
  if (report->needsProgram && run.program.isEmpty()) {
    Ui().warn(QStringLiteral("A program has not been selected."));
    c.FocusGrid();
    return;
  }
  run.selections = LoadReportOptions(run.database, run.product, run.release, report->entryName);
  // The customiser changes what this run prints; "Print" there prints at once.
  std::function<bool()> customize;
  if (ReportIsCustomizable(code))
    customize = [&] {
      ReportSelections chosen;
      const ReportResult result = TReportOptForm::Customize(c.parentWindow(), run.database, run.product, run.release,
                                                            report->entryName, &chosen);
      if (result == ReportResult::Cancel)
        return false;
      run.selections = chosen;
      return result == ReportResult::Print;
    };
  PrintReport(c.parentWindow(), *report, run, customize);
  c.FocusGrid();
}

void ChartsBtnClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.ChartsBtnClick");
  TGraphForm charts(c.dataSets().database, c.context().curProduct(), c.context().curRelease(), c.parentWindow());
  charts.exec();
  c.FocusGrid();
}

}  // namespace

void AddReportCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  int position = 100;
  for (const BuiltInReport &report : BuiltInReports()) {
    const int code = report.code;
    table.add({.id = QStringLiteral("PrintReport%1").arg(code), .caption = report.menuItem, .menu = text("&Print"),
               .menuPosition = ++position,
               // Defect Detail prints the current defect: the defect view's.
               .enabled = code == 14 ? CommandRule(rules::InDefectView) : CommandRule(),
               .run = [code](CommandContext &c) { PrintReportClick(c, code); }});
  }
  table.add({.id = text("PrintBtn"), .caption = text("&Print Reports"), .shortcut = QKeySequence(Qt::CTRL | Qt::Key_P),
             .hint = text("Print"), .icon = MainIcon::Print, .menu = text("&Print"), .menuPosition = 210,
             .toolbarPosition = 320});
  table.add({.id = text("PrinterSetupItem"), .caption = text("Printer &Setup..."), .menu = text("&Print"),
             .menuPosition = 220, .run = [](CommandContext &c) { PrinterSetup(c.parentWindow()); }});
  table.add({.id = text("PopDefPrint"), .caption = text("&Print"), .popup = text("DefectPopup"), .popupPosition = 230,
             .run = [](CommandContext &c) { PrintReportClick(c, 14); }});
  table.add({.id = text("ChartsBtn"), .caption = text("&Charts"), .hint = text("Charts"), .icon = MainIcon::Charts,
             .menu = text("&View"), .menuPosition = 310, .toolbarPosition = 330, .run = ChartsBtnClick});
  table.add({.id = text("ReportDesignerItem"), .caption = text("&Report Designer"), .menu = text("&Tools"),
             .menuPosition = 110});
}
