/*
 * Registers the main window's two view commands and runs them against a CommandContext. Color View
 * edits either the program or the defect colour scheme, chosen by the current list mode, and
 * stores it back only when the form is accepted. Manage Views needs a current product and release.
 * It opens the view selector with callbacks that refresh the view box and apply a view. After a
 * cancel, it reapplies the view in force only if the filter table still holds it.
 */
#include "views/gui/view_commands.h"

#include "app/gui/command_table.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/main_data_sets.h"
#include "data/working_context.h"
#include "views/gui/color_view_form.h"
#include "views/gui/filter_sel_form.h"

namespace {

void ColorBtnClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.ColorBtnClick");
  const bool programs = c.mode() == MainViewMode::Programs;
  ListColors colors = c.listColors();
  TColorViewForm form(programs ? ColorViewList::Programs : ColorViewList::Defects,
                      programs ? colors.programScheme : colors.defectScheme, colors.overdueBold, c.parentWindow());
  if (form.exec() == QDialog::Accepted) {
    // Overdue bolding is stored only for the defect list; in program mode the form's value is not
    // read.
    if (programs) {
      colors.programScheme = form.scheme();
    } else {
      colors.defectScheme = form.scheme();
      colors.overdueBold = form.overdueBold();
    }
    c.SetListColors(colors);
  }
  // The status bar and the grid focus are refreshed whether or not the form was accepted.
  c.UpdateStatusBar();
  c.FocusGrid();
}

void FiltersBtnClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.FiltersBtnClick");
  const QString product = c.context().curProduct();
  const QString release = c.context().curRelease();
  // Views belong to a release.
  if (product.isEmpty() || release.isEmpty()) {
    Ui().inform(QStringLiteral("You must select a release before continuing."));
    return;
  }
  // The callbacks hold c by reference, and they run only while the modal form executes inside this
  // call.
  ViewApplying applying{[&c] { c.ClearGridColumnSort(); },
                        [&c](const QString &name) {
                          c.UpdateFilterBox();
                          c.ApplyFilter(name);
                        }};
  TFilterSelForm form(c.dataSets().database, product, release, c.context().curViewFilter(), std::move(applying),
                      c.parentWindow());
  if (form.exec() != QDialog::Accepted) {
    // Edits to the view in force take effect; one deleted meanwhile is no longer applied.
    const QString active = c.context().curViewFilter();
    c.UpdateFilterBox();
    // The lookup keys on product, release and view name; an empty active name skips it and applies
    // no view.
    c.ApplyFilter(!active.isEmpty() && c.dataSets().FilterTbl->findKey({product, release, active}) ? active
                                                                                                  : QString());
  }
  c.UpdateFilterBox();
  c.FocusGrid();
}

}  // namespace

void AddViewCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  table.add({.id = text("ColorBtn"), .caption = text("C&olor View"), .hint = text("Color Mode"),
             .icon = MainIcon::ColorMode, .menu = text("&View"), .menuPosition = 320, .toolbarPosition = 510,
             .run = ColorBtnClick});
  table.add({.id = text("FiltersBtn"), .caption = text("Manage &Views"), .shortcut = QKeySequence(Qt::CTRL | Qt::Key_V),
             .hint = text("View Filters"), .icon = MainIcon::ViewFilters, .menu = text("&View"), .menuPosition = 330,
             .toolbarPosition = 520, .run = FiltersBtnClick});
}
