// The main window's items that create and edit programs, and the resources window.

#include "mainwin/gui/main_form.h"

#include "app/base/call_trace.h"
#include "app/base/ui_services.h"
#include "app/startup.h"
#include "data/data_access.h"
#include "structure/gui/program_info_form.h"
#include "structure/gui/resource_form.h"

#include <QAction>
#include <QTableView>

void TMainForm::ApplyItemAvailability(MainViewMode mode) {
  TRACE_ROUTINE("bugmain", "TMainForm.ApplyItemAvailability");
  for (QAction *item : {newBtn_, infoBtn_}) {
    if (mode == MainViewMode::Defects)
      unavailable_.insert(item);
    else
      unavailable_.remove(item);
  }
  SetActionEnabled(infoBtn_, true);
}

void TMainForm::NewBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.NewBtnClick");
  if (StartupFailed() || mode_ != MainViewMode::Programs)
    return;
  if (CurProduct().isEmpty() || CurRelease().isEmpty()) {
    Ui().inform(QStringLiteral("You must select a release before continuing."));
    return;
  }
  sets_.ProgramTbl->insert();
  sets_.ProgramTbl->setValue(QStringLiteral("Product"), CurProduct());
  sets_.ProgramTbl->setValue(QStringLiteral("Release"), CurRelease());
  EditProgram();
  UpdateProgramBox();
  SelectProgramInBox(CurProgram());
}

void TMainForm::InfoBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.InfoBtnClick");
  if (StartupFailed() || mode_ != MainViewMode::Programs)
    return;
  if (!sets_.ProgramTbl->findKey({CurProduct(), CurRelease(), CurProgram()})) {
    Ui().warn(QStringLiteral("A program has not been selected."));
    return;
  }
  EditProgram();
  FocusGrid();
}

// The program editor on the program table as New or Edit left it; after a save the
// list is read again and stands on the saved program.
void TMainForm::EditProgram() {
  TRACE_ROUTINE("bugmain", "TMainForm.EditProgram");
  // However the editor ends, even by an error, no half-made record is left behind
  // for the table's next move to post.
  struct CancelUnsaved {
    db::Table &table;
    ~CancelUnsaved() {
      if (table.state() == db::EditState::Insert || table.state() == db::EditState::Edit)
        table.cancel();
    }
  } cancelUnsaved{*sets_.ProgramTbl};
  ProgramKey saved;
  {
    TProgramInfoForm editor(*sets_.ProgramTbl, this);
    if (editor.exec() != QDialog::Accepted)
      return;
    saved = editor.savedKey();
  }
  OpenQry(*sets_.ProgramQry, sets_.ProgramQry->sql());
  ProgramInQuery(*sets_.ProgramQry, saved.product, saved.release, saved.program);
  ReloadLists(true, false);
  if (split_)
    OpenDefectList();
}

void TMainForm::ResourceMenuClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.ResourceMenuClick");
  if (StartupFailed())
    return;
  TResourceForm resources(sets_.database, this);
  resources.exec();
  FocusGrid();
}
