// The main window's copy commands: the current program, or the marked defects, copied
// into a release picked in the copy dialog or dropped on in the Releases panel.

#include "mainwin/gui/main_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "data/data_access.h"
#include "data/working_context.h"
#include "security/user_rights.h"
#include "structure/copy_cascade.h"
#include "structure/gui/copy_rel_form.h"

#include <QProgressDialog>

namespace {

// Every copy command here asks the user to confirm, gets a release from the copy dialog or a drop,
// refuses a product the user may not reach, then hands the work to the copy cascade with the
// database, the two release keys and DefectCopyRulesOfRun(). Program and defect copies go from the
// current release into the chosen or dropped one. The release-wide duplicate and the report, view
// and group copies pull from a chosen release into the current one. CopyProgressWindow turns a
// QProgressDialog into the CopyProgress callback the long copies poll, and ChooseCopySource holds
// the confirm, choose and check steps that the three settings copies share.
const QString CopyProgramText = QStringLiteral(
    "This process will copy the selected program (and its defects if desired) from this product/release into "
    "another one. This process will overwrite any existing program of the same name and defects of the same number "
    "(if copied).");
// Shown by both the menu copy and the drop copy, so both ask the same question before copying
// defects.
const QString CopyDefectsText = QStringLiteral(
    "This process will copy selected defects from this product/release into the target product/release.  If a "
    "program entry for a selected defect does not exist in the target release, the current program entry from this "
    "release will also be copied to the target release.");

// A release in a product the user may not reach is refused, as source or target.
bool MayReach(const QString &product) {
  // Called for the target in CopyProgramInto and CopyDefectsInto, and for both ends in
  // DupRelMenuClick and ChooseCopySource; the warning names the product so the user sees which end
  // was refused.
  if (UserCanAccessProduct(product))
    return true;
  Ui().warn(QStringLiteral("You do not have access rights to the product \"") + product + QStringLiteral("\"."));
  return false;
}

// Progress of a long copy in a window of its own; Cancel stops it between defects.
class CopyProgressWindow {
public:
  // A range of 0 to 0 makes the dialog a busy indicator until the first callback sets a real
  // maximum. Window modality keeps the owner from taking input while the copy runs, and the 500 ms
  // minimum duration keeps short copies from showing the dialog at all.
  CopyProgressWindow(const QString &caption, const QString &text, QWidget *owner)
      : dialog_(text, QStringLiteral("Cancel"), 0, 0, owner) {
    dialog_.setWindowTitle(caption);
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(500);
  }
  CopyProgress progress() {
    // The callback captures this window, so it must not outlive it. Each call resets the maximum
    // because only the copy knows the total, and returning false once Cancel was pressed is what
    // tells the copy to stop.
    return [this](int done, int total) {
      dialog_.setMaximum(total);
      dialog_.setValue(done);
      return !dialog_.wasCanceled();
    };
  }

private:
  QProgressDialog dialog_;
};

}  // namespace

void TMainForm::CopyDefectMenuClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyDefectMenuClick");
  // The Programs view copies the current program; any other mode goes to the defect copy, which
  // itself returns unless the view is Defects.
  if (mode_ == MainViewMode::Programs)
    PopCopyClick();
  else
    PopDefCopyClick();
}

// Returns no value if either dialog is cancelled, otherwise whether defects go with the program:
// OK then Yes gives true, OK then No gives false.
std::optional<bool> TMainForm::ConfirmCopyProgram() {
  TRACE_ROUTINE("bugmain", "TMainForm.ConfirmCopyProgram");
  if (Ui().ask(CopyProgramText, AskOk | AskCancel, MessageKind::Confirmation,
               QStringLiteral("Copy Program and Defects")) != AskOk)
    return std::nullopt;
  const int answer = Ui().ask(QStringLiteral("Duplicate defect entries for each program?"), AskYes | AskNo | AskCancel);
  if (answer == AskCancel)
    return std::nullopt;
  return answer == AskYes;
}

void TMainForm::PopCopyClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.PopCopyClick");
  // The program-create right is checked before any dialog of this routine opens.
  if (StartupFailed() || !UserHasRights(Right::ProgramCreate))
    return;
  // The current program must exist in the database for the current product and release, not just
  // be named in the view.
  if (!ProgramExists(sets_.database, CurProduct(), CurRelease(), CurProgram())) {
    Ui().warn(QStringLiteral("A program has not been selected."));
    return;
  }
  const std::optional<bool> withDefects = ConfirmCopyProgram();
  // Short-circuit order matters: the release dialog opens only after both questions are answered,
  // and its chosen product and release are read only if it returned true.
  if (!withDefects || !copyRelForm_->ChooseRelease(QStringLiteral("Copy Program"), QStringLiteral("Copy program to...")))
    return;
  CopyProgramInto(copyRelForm_->chosenProduct(), copyRelForm_->chosenRelease(), *withDefects);
}

void TMainForm::PopDefCopyClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.PopDefCopyClick");
  // Unlike the menu handler, this routine checks the view itself, so a call from the Programs view
  // does nothing.
  if (StartupFailed() || mode_ != MainViewMode::Defects)
    return;
  if (MarkedDefects().isEmpty()) {
    Ui().warn(QStringLiteral("A defect has not been selected."));
    return;
  }
  // The confirmation comes before the release dialog, and a cancel at either step copies nothing.
  if (Ui().ask(CopyDefectsText, AskOk | AskCancel, MessageKind::Confirmation, QStringLiteral("Copy Defects")) != AskOk ||
      !copyRelForm_->ChooseRelease(QStringLiteral("Copy Defect(s)"), QStringLiteral("Copy Defect(s) To...")))
    return;
  CopyDefectsInto(copyRelForm_->chosenProduct(), copyRelForm_->chosenRelease());
}

// The dropped-on release is the target, so the copy dialog is skipped; the rights and selection
// checks mirror PopCopyClick and PopDefCopyClick.
void TMainForm::DropCopyClick(const QString &product, const QString &release) {
  TRACE_ROUTINE("bugmain", "TMainForm.DropCopyClick");
  if (StartupFailed())
    return;
  if (mode_ == MainViewMode::Programs) {
    if (!UserHasRights(Right::ProgramCreate))
      return;
    if (!ProgramExists(sets_.database, CurProduct(), CurRelease(), CurProgram())) {
      Ui().warn(QStringLiteral("A program has not been selected."));
      return;
    }
    if (const std::optional<bool> withDefects = ConfirmCopyProgram())
      CopyProgramInto(product, release, *withDefects);
  } else {
    if (MarkedDefects().isEmpty()) {
      Ui().warn(QStringLiteral("A defect has not been selected."));
      return;
    }
    if (Ui().ask(CopyDefectsText, AskOk | AskCancel, MessageKind::Confirmation, QStringLiteral("Copy Defects")) == AskOk)
      CopyDefectsInto(product, release);
  }
  // Runs after a copy and also after a cancelled confirmation, but not after a missing right or an
  // empty selection, which return early.
  RefreshCurrentDisplay();
}

void TMainForm::CopyProgramInto(const QString &product, const QString &release, bool withDefects) {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyProgramInto");
  // Only the target product is checked; the source is the current release.
  if (!MayReach(product))
    return;
  CopyProgressWindow progress(QStringLiteral("Copy Program"),
                              QStringLiteral("Copying the defects of program \"") + CurProgram() +
                                  QStringLiteral("\"..."),
                              this);
  ScopedBusyCursor busy;
  // The progress callback stays valid only while the local progress window lives, which this
  // call's scope guarantees.
  CopyProgram(sets_.database, {CurProduct(), CurRelease()}, {product, release}, CurProgram(), withDefects,
              DefectCopyRulesOfRun(), progress.progress());
}

void TMainForm::CopyDefectsInto(const QString &product, const QString &release) {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyDefectsInto");
  if (!MayReach(product))
    return;
  // Defect copies get no progress window, only the busy cursor.
  ScopedBusyCursor busy;
  // MarkedDefects() is read again here, so the defects copied are the ones marked now, after the
  // dialogs have closed.
  CopyDefects(sets_.database, {CurProduct(), CurRelease()}, {product, release}, MarkedDefects(),
              DefectCopyRulesOfRun());
}

void TMainForm::DupRelMenuClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.DupRelMenuClick");
  if (StartupFailed())
    return;
  // The direction is reversed here: the chosen release is the source and the current one is the
  // target.
  if (Ui().ask(QStringLiteral("This process will copy all programs (and defects if desired) from another "
                              "product/release into this one. This process will overwrite any existing programs of "
                              "the same name and defects of the same number."),
               AskOk | AskCancel, MessageKind::Confirmation, QStringLiteral("Copy Programs and Defects")) != AskOk)
    return;
  const int answer = Ui().ask(QStringLiteral("Duplicate defect entries for each program?"), AskYes | AskNo | AskCancel);
  // The answer is kept and turned into the with-defects flag later as answer == AskYes, so No
  // copies programs only.
  if (answer == AskCancel ||
      !copyRelForm_->ChooseRelease(QStringLiteral("Copy Programs"), QStringLiteral("Select a Release to copy from...")))
    return;
  const ReleaseKey current{CurProduct(), CurRelease()};
  const ReleaseKey chosen{copyRelForm_->chosenProduct(), copyRelForm_->chosenRelease()};
  // Copying a release onto itself is refused before any rights check.
  if (chosen == current) {
    Ui().error(QStringLiteral("You cannot copy FROM the current release."));
    return;
  }
  // The source is checked first and short-circuits, so at most one access warning appears.
  if (!MayReach(chosen.product) || !MayReach(current.product))
    return;
  CopyResult result;
  {
    // The inner scope closes the progress window and the busy cursor before the release is
    // reloaded and the result reported.
    CopyProgressWindow progress(QStringLiteral("Duplicate Release"), QStringLiteral("Duplicating Release"), this);
    ScopedBusyCursor busy;
    result = CopyPrograms(sets_.database, chosen, current, answer == AskYes, DefectCopyRulesOfRun(),
                          progress.progress());
  }
  // Reloads the current release whatever the copy's result, so the lists show what was written
  // even after a cancel.
  ChangeRelease(current.product, current.release, {}, {});
  // Only CopyResult::Copied gets a message; any other result ends silently.
  if (result == CopyResult::Copied)
    Ui().inform(QStringLiteral("Programs have been copied."));
}

// Returns the source release for the report, view and group copies, or no value if startup failed,
// the user cancelled, the source equals the current release, or either product is out of reach.
std::optional<ReleaseKey> TMainForm::ChooseCopySource(const QString &text, const QString &caption) {
  TRACE_ROUTINE("bugmain", "TMainForm.ChooseCopySource");
  if (StartupFailed() || Ui().ask(text, AskOk | AskCancel, MessageKind::Confirmation, caption) != AskOk ||
      !copyRelForm_->ChooseRelease(caption, QStringLiteral("Select a Product && Release to Copy From and Click OK.")))
    return std::nullopt;
  const ReleaseKey chosen{copyRelForm_->chosenProduct(), copyRelForm_->chosenRelease()};
  if (chosen == ReleaseKey{CurProduct(), CurRelease()}) {
    Ui().error(QStringLiteral("You cannot copy FROM the current release."));
    return std::nullopt;
  }
  if (!MayReach(chosen.product) || !MayReach(CurProduct()))
    return std::nullopt;
  return chosen;
}

void TMainForm::CopyReptMenuClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyReptMenuClick");
  const std::optional<ReleaseKey> source = ChooseCopySource(
      QStringLiteral("This process will copy reports from another product/release into this one.  Since each product "
                     "and release can have different statuses, natures and severities, the report settings may not "
                     "have meaning in this release.  Please verify your report settings before printing these "
                     "reports.  This process will overwrite any existing reports of the same name."),
      QStringLiteral("Copy Custom Reports"));
  // A false result from CopyReports, like a missing source, ends without a message.
  if (source && CopyReports(sets_.database, *source, {CurProduct(), CurRelease()}))
    Ui().inform(QStringLiteral("Reports have been copied."));
}

void TMainForm::CopyViewsMenuClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyViewsMenuClick");
  const std::optional<ReleaseKey> source = ChooseCopySource(
      QStringLiteral("This process will copy views from another product/release into this one.  Since each product "
                     "and release can have different statuses, natures and severities, the view settings may not "
                     "have meaning in this release.  Please verify your view settings before using these views.  "
                     "This process will overwrite any existing views of the same name."),
      QStringLiteral("Copy Custom Views"));
  // The filter box is refreshed only after a successful copy, so the copied views appear in it.
  if (!source || !CopyFilters(sets_.database, *source, {CurProduct(), CurRelease()}))
    return;
  UpdateFilterBox();
  Ui().inform(QStringLiteral("Filters have been copied."));
}

void TMainForm::CopyGroupsMenuClick() {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyGroupsMenuClick");
  const std::optional<ReleaseKey> source = ChooseCopySource(
      QStringLiteral("This process will copy group names from another product/release into this one.  This process "
                     "copies only the group names and not the defects assignments to each group."),
      QStringLiteral("Copy Group Names"));
  // A false result from CopyGroupHdrs ends without a message, as for reports.
  if (source && CopyGroupHdrs(sets_.database, *source, {CurProduct(), CurRelease()}))
    Ui().inform(QStringLiteral("Groups have been copied."));
}
