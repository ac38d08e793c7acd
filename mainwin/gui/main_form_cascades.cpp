// The main window's deletes and moves of programs and defects: Delete Item and the
// popups' Delete, Mo&ve Item and the popups' Move, and rows dropped on a release with
// "&Move Item". The cascades themselves are structure/program_cascade.h's.

#include "mainwin/gui/main_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "mainwin/gui/grid_panel.h"
#include "mainwin/gui/grid_view.h"
#include "security/user_rights.h"
#include "structure/defect_cascade.h"
#include "structure/gui/copy_rel_form.h"
#include "structure/program_cascade.h"

namespace {

// The one message both moves show when the user may not change the target product; it names the
// product as "selected", though the product checked is the one chosen as the target.
const QString NoAccess = QStringLiteral("You do not have permission to modify the selected product.");

}  // namespace

// Picks the delete by the view: in Programs view the current program goes, in any other view the
// marked defects do. Nothing happens when start-up failed or the delete item is greyed. Focus goes
// back to the grid whether the user deleted, cancelled or got a warning.
void TMainForm::DeleteBtnClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.DeleteBtnClick");
  if (StartupFailed() || !deleteBtn_->isEnabled())
    return;
  if (mode_ == MainViewMode::Programs)
    DeleteCurrentProgram();
  else
    DeleteMarkedDefects();
  FocusGrid();
}

void TMainForm::DeleteCurrentProgram() {
  TRACE_ROUTINE("bugmain", "TMainForm.DeleteCurrentProgram");
  if (StartupFailed())
    return;
  // The key is read once, so the program checked, named in the question and deleted is the same
  // one even if the current row changes while the question is open.
  const ProgramKey program{CurProduct(), CurRelease(), CurProgram()};
  if (!sets_.ProgramTbl->findKey({program.product, program.release, program.program})) {
    Ui().warn(QStringLiteral("A program has not been selected."));
    return;
  }
  if (Ui().ask(QStringLiteral("Are you sure you want to delete program \"") + program.program +
                   QStringLiteral("\" and all associated defects?"),
               AskYes | AskNo) != AskYes)
    return;
  {
    // The busy cursor covers only the cascade; the block ends it before the lists are re-read.
    ScopedBusyCursor busy;
    DeleteProgram(sets_.database, program);
  }
  // Order matters: the lists are re-read first, the program box is rebuilt without the deleted
  // name, and only then is the box set to whatever program the refreshed list now makes current.
  RefreshCurrentDisplay();
  UpdateProgramBox();
  SelectProgramInBox(CurProgram());
}

void TMainForm::DeleteMarkedDefects() {
  TRACE_ROUTINE("bugmain", "TMainForm.DeleteMarkedDefects");
  if (StartupFailed())
    return;
  const QList<DefectKey> defects = MarkedDefects();
  if (defects.isEmpty()) {
    Ui().warn(QStringLiteral("A defect has not been selected."));
    return;
  }
  // The question counts marked rows, not keys: with two or more rows it asks in the plural,
  // otherwise it names the first defect, e.g. defect 42 gives "delete defect "42"?".
  const QString question = MarkedDefectRows() > 1
                               ? QStringLiteral("Are you sure you want to delete the selected defects?")
                               : QStringLiteral("Are you sure you want to delete defect \"") +
                                     QString::number(defects.constFirst().defect) + QStringLiteral("\"?");
  if (Ui().ask(question, AskYes | AskNo) != AskYes)
    return;
  {
    ScopedBusyCursor busy;
    // Each defect goes whole or stays whole; one that cannot go says why, and the others
    // still go.
    for (const DefectKey &defect : defects)
      DeleteDetail(sets_.database, defect);
  }
  // The marks are cleared before the re-read, so no mark is left over for rows that are gone.
  gridPanel_->defectGrid()->setAllMarks(false);
  RefreshCurrentDisplay();
}

// The menu item reuses the popups' handlers: program move in Programs view, defect move otherwise.
void TMainForm::MoveItemClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.MoveItemClick");
  if (StartupFailed())
    return;
  if (mode_ == MainViewMode::Programs)
    PopMoveClick();
  else
    PopDefMoveClick();
}

// Without the ProgramMove right it returns silently. It needs a current program row, then the
// chooser; cancelling the chooser moves nothing.
void TMainForm::PopMoveClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.PopMoveClick");
  if (StartupFailed() || !UserHasRights(Right::ProgramMove))
    return;
  if (!sets_.ProgramTbl->findKey({CurProduct(), CurRelease(), CurProgram()})) {
    Ui().warn(QStringLiteral("A program has not been selected."));
    return;
  }
  if (!copyRelForm_->ChooseRelease(QStringLiteral("Move Program"), QStringLiteral("Move Program To...")))
    return;
  MoveProgramTo(copyRelForm_->chosenProduct(), copyRelForm_->chosenRelease());
}

// Without the DefectMove right it returns silently. The explanation comes before the chooser, and
// cancelling either one stops the move.
void TMainForm::PopDefMoveClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.PopDefMoveClick");
  if (StartupFailed() || !UserHasRights(Right::DefectMove))
    return;
  if (MarkedDefects().isEmpty()) {
    Ui().warn(QStringLiteral("A defect has not been selected."));
    return;
  }
  if (!ConfirmMoveDefect() ||
      !copyRelForm_->ChooseRelease(QStringLiteral("Move Defect(s)"), QStringLiteral("Move Defect(s) To...")))
    return;
  MoveDefectsTo(copyRelForm_->chosenProduct(), copyRelForm_->chosenRelease());
}

// True only when the user presses OK; Cancel or closing the box gives false.
bool TMainForm::ConfirmMoveDefect() {
  return Ui().ask(QStringLiteral("This process will move selected defects from this product/release into the target "
                                 "product/release.  If a program entry for a selected defect does not exist in the "
                                 "target release, the current program entry from this release will also be copied "
                                 "to the target release."),
                  AskOk | AskCancel, MessageKind::Information, QStringLiteral("Move Defects")) == AskOk;
}

// Only the target product's access is checked here. The program keeps its name: the same name is
// the last part of both the source key and the target key.
void TMainForm::MoveProgramTo(const QString &product, const QString &release) {
  TRACE_ROUTINE("bugmain", "TMainForm.MoveProgramTo");
  if (!UserCanAccessProduct(product)) {
    Ui().warn(NoAccess);
    return;
  }
  const QString program = CurProgram();
  {
    ScopedBusyCursor busy;
    MoveProgram(sets_.database, {CurProduct(), CurRelease(), program}, {product, release, program});
  }
  // The same re-read, box rebuild and reselect as after a delete, since the moved program has left
  // this release's list.
  RefreshCurrentDisplay();
  UpdateProgramBox();
  SelectProgramInBox(CurProgram());
  FocusGrid();
}

void TMainForm::MoveDefectsTo(const QString &product, const QString &release) {
  TRACE_ROUTINE("bugmain", "TMainForm.MoveDefectsTo");
  if (!UserCanAccessProduct(product)) {
    Ui().warn(NoAccess);
    return;
  }
  {
    ScopedBusyCursor busy;
    // The marked keys are read at the moment of the move, after both questions, so marks changed
    // while they were open are the ones moved.
    MoveDefects(sets_.database, MarkedDefects(), product, release);
  }
  // Marks are cleared, as after a delete, so no mark is left over for rows that left this release.
  gridPanel_->defectGrid()->setAllMarks(false);
  RefreshCurrentDisplay();
  FocusGrid();
}
