// The main window's defect search.

#include "mainwin/gui/main_form.h"
#include "mainwin/session.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "data/data_access.h"
#include "data/statements.h"
#include "mainwin/gui/find_form.h"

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
  if (!session_.tablesOpen() || StartupFailed())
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
  const std::optional<DefectKey> found = SearchDefects(dataSets().database, {text, scope, field}, product, release, start);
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
  OpenQry(*dataSets().ProgramQry, MakeSQL(dataSets().database, ListKind::Program, product, release, {}, {}));
  dataSets().ProgramQry->locate(QStringLiteral("Program"), {program});
  ReloadLists(true, false);
  DetailBtnClick();
  // The defect view has just read its list: the grid only moves to the defect, so a
  // long list is not read a second time.
  dataSets().DefectQry->locate(QStringLiteral("Product;Release;Program;Defect"), {product, release, program, defect});
  ReloadLists(false, true);
  Ui().processEvents();
  defectGrid()->viewport()->update();
}

void TMainForm::SetRememberedRelease(const QString &product, const QString &release) {
  TRACE_ROUTINE("bugmain", "TMainForm.SetRememberedRelease");
  rememberedProduct_ = product;
  rememberedRelease_ = release;
}
