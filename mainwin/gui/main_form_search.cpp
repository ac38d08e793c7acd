// The main window's defect search and its choice of row colours.

#include "mainwin/gui/main_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "data/data_access.h"
#include "data/statements.h"
#include "mainwin/gui/find_form.h"
#include "views/gui/color_view_form.h"
#include "views/gui/filter_sel_form.h"

#include <QTableView>

void TMainForm::FindBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.FindBtnClick");
  TFindForm form(lastSearch_, this);
  if (form.exec() != QDialog::Accepted)
    return;
  lastSearch_ = form.search();
  SearchForDefect(lastSearch_.field, lastSearch_.text, lastSearch_.scope, true);
  FocusGrid();
}

void TMainForm::FindNextClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.FindNextClick");
  SearchForDefect(lastSearch_.field, lastSearch_.text, lastSearch_.scope, false);
}

void TMainForm::SearchForDefect(SearchField field, const QString &text, SearchScope scope, bool fromStart) {
  TRACE_ROUTINE("bugmain", "TMainForm.SearchForDefect");
  if (!tablesOpen_ || StartupFailed())
    return;
  const QString product = CurProduct();
  const QString release = CurRelease();
  SearchStart start;
  if (!fromStart) {
    // The program view goes on from the current program's first defect, the defect
    // view from the defect after the current one.
    if (mode_ == MainViewMode::Programs)
      start = {SearchStart::AtProgram, {product, release, CurProgram(), 0}};
    else
      start = {SearchStart::AfterDefect, {product, release, CurProgram(), CurDefect().toLongLong()}};
  }
  const std::optional<DefectKey> found = SearchDefects(sets_.database, {text, scope, field}, product, release, start);
  if (!found) {
    Ui().inform(QStringLiteral("No matching defects were found."));
    return;
  }
  // The release being left is the current one: a defect found in it keeps the view
  // and the applied filter, one found in another release starts that release afresh.
  ChangeRelease(found->product, found->release, product, release);
  SetRememberedRelease(found->product, found->release);
  SeekToDefect(found->product, found->release, found->program, found->defect);
}

void TMainForm::SeekToDefect(const QString &product, const QString &release, const QString &program,
                             qint64 defect) {
  TRACE_ROUTINE("bugmain", "TMainForm.SeekToDefect");
  ScopedBusyCursor busy;
  OpenQry(*sets_.ProgramQry, MakeSQL(sets_.database, ListKind::Program, product, release, {}, {}));
  sets_.ProgramQry->locate(QStringLiteral("Program"), {program});
  ReloadLists(true, false);
  DetailBtnClick();
  // The defect view has just read its list: the grid only moves to the defect, so a
  // long list is not read a second time.
  sets_.DefectQry->locate(QStringLiteral("Product;Release;Program;Defect"), {product, release, program, defect});
  ReloadLists(false, true);
  Ui().processEvents();
  defectGrid()->viewport()->update();
}

void TMainForm::SetRememberedRelease(const QString &product, const QString &release) {
  TRACE_ROUTINE("bugmain", "TMainForm.SetRememberedRelease");
  rememberedProduct_ = product;
  rememberedRelease_ = release;
}

void TMainForm::ColorBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.ColorBtnClick");
  const bool programs = mode_ == MainViewMode::Programs;
  TColorViewForm form(programs ? ColorViewList::Programs : ColorViewList::Defects,
                      programs ? programColorScheme_ : defectColorScheme_, overdueBold_, this);
  if (form.exec() == QDialog::Accepted) {
    if (programs) {
      programColorScheme_ = form.scheme();
    } else {
      defectColorScheme_ = form.scheme();
      overdueBold_ = form.overdueBold();
    }
    RepaintGrids();
  }
  UpdateStatusBar();
  FocusGrid();
}

void TMainForm::FiltersBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.FiltersBtnClick");
  if (StartupFailed())
    return;
  // Views belong to a release.
  if (CurProduct().isEmpty() || CurRelease().isEmpty()) {
    Ui().inform(QStringLiteral("You must select a release before continuing."));
    return;
  }
  ViewApplying applying{[this] { ClearGridColumnSort(); },
                        [this](const QString &name) {
                          UpdateFilterBox();
                          ApplyFilter(name);
                        }};
  TFilterSelForm form(sets_.database, CurProduct(), CurRelease(), CurViewFilter(), std::move(applying), this);
  if (form.exec() != QDialog::Accepted) {
    // Edits to the view in force take effect; one deleted meanwhile is no longer applied.
    const QString active = CurViewFilter();
    UpdateFilterBox();
    ApplyFilter(!active.isEmpty() && sets_.FilterTbl->findKey({CurProduct(), CurRelease(), active}) ? active
                                                                                                    : QString());
  }
  UpdateFilterBox();
  FocusGrid();
}
