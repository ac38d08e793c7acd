// The main window's items that create and edit programs, the resources, customers and
// groups windows, adding defects to a group, the change of one's password and the user
// access window.

#include "mainwin/gui/main_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "data/data_access.h"
#include "defects/defect_edit.h"
#include "defects/defect_numbering.h"
#include "defects/gui/defect_info_form.h"
#include "mainwin/gui/grid_panel.h"
#include "mainwin/query_table_model.h"
#include "reports/gui/graph_form.h"
#include "security/gui/access_form.h"
#include "security/gui/chg_pass_form.h"
#include "security/user_rights.h"
#include "structure/customers.h"
#include "structure/gui/customer_form.h"
#include "mainwin/grid_marks.h"
#include "structure/gui/group_add_form.h"
#include "structure/gui/group_view_form.h"
#include "structure/gui/program_info_form.h"
#include "structure/gui/resource_form.h"

#include <QAction>
#include <QTableView>

void TMainForm::NewBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.NewBtnClick");
  if (StartupFailed())
    return;
  // Checked before the mode switch, so it guards new defects as well as new programs.
  if (CurProduct().isEmpty() || CurRelease().isEmpty()) {
    Ui().inform(QStringLiteral("You must select a release before continuing."));
    return;
  }
  if (mode_ != MainViewMode::Programs) {
    NewDefect();
    return;
  }
  // The insert leaves the program table in Insert state; the guard in EditProgram cancels it
  // unless the editor saves.
  sets_.ProgramTbl->insert();
  sets_.ProgramTbl->setValue(QStringLiteral("Product"), CurProduct());
  sets_.ProgramTbl->setValue(QStringLiteral("Release"), CurRelease());
  EditProgram();
  // The program box is refilled and set back to the current program, whether or not the editor
  // saved.
  UpdateProgramBox();
  SelectProgramInBox(CurProgram());
}

void TMainForm::InfoBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.InfoBtnClick");
  if (StartupFailed())
    return;
  if (mode_ != MainViewMode::Programs) {
    EditCurrentDefect();
    return;
  }
  // The lookup also moves the program table onto the row that TProgramInfoForm then edits.
  if (!sets_.ProgramTbl->findKey({CurProduct(), CurRelease(), CurProgram()})) {
    Ui().warn(QStringLiteral("A program has not been selected."));
    return;
  }
  EditProgram();
  FocusGrid();
}

// A new defect of the current program: its number reserved, then the editor on it.
void TMainForm::NewDefect() {
  TRACE_ROUTINE("bugmain", "TMainForm.NewDefect");
  // The program name is read once, and the same name is used for both the reservation and the
  // editor's key.
  const QString program = CurProgram();
  if (!sets_.ProgramTbl->findKey({CurProduct(), CurRelease(), program})) {
    Ui().warn(QStringLiteral("A program has not been selected."));
    return;
  }
  DefectKey reserved;
  try {
    // The number is reserved in the database before the editor opens, using the numbering scheme
    // from the preferences. An engine error shows its message and no editor opens.
    reserved = ReserveNewDefect(sets_.database, NumberingFromPreferences(), CurProduct(), CurRelease(), program);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return;
  }
  // The reservation goes in with the key, so EditDefect can give the number back if the editor
  // cannot open.
  EditDefect({CurProduct(), CurRelease(), program, reserved.defect}, reserved);
}

void TMainForm::EditCurrentDefect() {
  TRACE_ROUTINE("bugmain", "TMainForm.DefectSelected");
  const QString number = CurDefect();
  if (number.isEmpty()) {
    Ui().warn(QStringLiteral("A defect has not been selected."));
    FocusGrid();
    return;
  }
  // The grid holds the number as text, so "12" becomes 12. Text that is not a number becomes 0,
  // which the lookup below then fails to find.
  const DefectKey key{CurProduct(), CurRelease(), CurProgram(), number.toLongLong()};
  if (!sets_.DefectTbl->findKey({key.product, key.release, key.program, key.defect})) {
    Ui().warn(QStringLiteral("Defect \"") + number + QStringLiteral("\" could not be found."));
    return;
  }
  // An existing defect holds no reservation, so nothing is discarded if its editor fails to open.
  EditDefect(key, std::nullopt);
}

// The defect editor; the list follows its saves and its steps.
void TMainForm::EditDefect(const DefectKey &key, std::optional<DefectKey> reservation) {
  TRACE_ROUTINE("bugmain", "TMainForm.EditDefect");
  DefectListLink list;
  // Moves the list's current row by the editor's step, clears the grid's marks, keeps the grid's
  // column, and returns the key of the new row. It returns nullopt when the query is closed or
  // empty.
  list.step = [this](int step) -> std::optional<DefectKey> {
    const int rows = sets_.DefectQry->isOpen() ? sets_.DefectQry->recordCount() : 0;
    if (rows == 0)
      return std::nullopt;
    gridPanel_->defectGrid()->setAllMarks(false);
    // The step is clamped to the list. For example, with 5 rows at row 4, a step of +1 stays on
    // row 4 and a step of -6 goes to row 0.
    const int row = qBound(0, sets_.DefectQry->recordNumber() + step, rows - 1);
    sets_.DefectQry->moveTo(row);
    defectGrid()->setCurrentIndex(defectModel_->index(row, defectGrid()->currentIndex().column()));
    const db::Query &q = *sets_.DefectQry;
    return DefectKey{q.asString(QStringLiteral("Product")), q.asString(QStringLiteral("Release")),
                     q.asString(QStringLiteral("Program")), q.asInteger(QStringLiteral("Defect"))};
  };
  // After a save the display is refreshed first. The defect list is reloaded only if the saved
  // defect is then found in the open query.
  list.showSaved = [this](const DefectKey &saved) {
    RefreshCurrentDisplay();
    if (sets_.DefectQry->isOpen() &&
        sets_.DefectQry->locate(QStringLiteral("Product;Release;Program;Defect"),
                                {saved.product, saved.release, saved.program, saved.defect}))
      ReloadLists(false, true);
  };
  TDefectInfoForm editor(sets_.database, key, reservation, *copyRelForm_, list, DefectEditInputsOfRun(), this);
  if (editor.opened()) {
    editor.exec();
  } else if (reservation) {
    // The editor said why it could not open; the number goes back.
    try {
      DiscardReservation(sets_.database, *reservation);
    } catch (const db::EngineError &error) {
      db::ShowEngineError(error);
    }
  }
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
  // The query is reopened with its own statement so that the saved program is read, then moved
  // onto the saved key.
  OpenQry(*sets_.ProgramQry, sets_.ProgramQry->sql());
  ProgramInQuery(*sets_.ProgramQry, saved.product, saved.release, saved.program);
  ReloadLists(true, false);
  // In the split view, the defect list of the newly current program is opened too.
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

void TMainForm::GroupsMenuClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.GroupsMenuClick");
  if (StartupFailed())
    return;
  if (CurProduct().isEmpty() || CurRelease().isEmpty()) {
    Ui().inform(QStringLiteral("You must select a release before continuing."));
    return;
  }
  TGroupViewForm groups(sets_.database, CurProduct(), CurRelease(), this);
  groups.exec();
  FocusGrid();
}

void TMainForm::ChartsBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.ChartsBtnClick");
  if (StartupFailed())
    return;
  TGraphForm charts(sets_.database, CurProduct(), CurRelease(), this);
  charts.exec();
  FocusGrid();
}

void TMainForm::AddGroupBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.AddGroupBtnClick");
  // Returns without any message outside the defects view or without the DefectGroups right.
  if (StartupFailed() || mode_ != MainViewMode::Defects || !UserHasRights(Right::DefectGroups))
    return;
  // The list stays as it is meanwhile: the dialog is modal, and adding moves no row.
  const std::optional<DefectKey> current =
      sets_.DefectQry ? CurrentDefectKey(*sets_.DefectQry) : std::optional<DefectKey>();
  if (!current) {
    Ui().warn(QStringLiteral("A defect has not been selected."));
    FocusGrid();
    return;
  }
  // The addition carries the current defect together with the defects marked in the grid.
  TGroupAddForm add(sets_.database, CurProduct(), CurRelease(), GroupAddition{*current, MarkedDefects()}, this);
  add.exec();
  FocusGrid();
}

void TMainForm::CustomersClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.CustomersClick");
  if (StartupFailed())
    return;
  TCustomerForm customers(sets_.database, CustomerInputsOfRun(), this);
  customers.exec();
  FocusGrid();
}

void TMainForm::ChangePasswordMenuClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.ChangePasswordMenuClick");
  if (StartupFailed())
    return;
  TChgPassForm password(sets_.database, CurrentUserId(), this);
  password.exec();
}

void TMainForm::UserAccessMenuClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.UserAccessMenuClick");
  if (StartupFailed())
    return;
  // The access window gets the user's id and whether the user holds the Security right.
  TAccessForm access(sets_.database, CurrentUserId(), UserHasRights(Right::Security), this);
  access.exec();
  FocusGrid();
}
