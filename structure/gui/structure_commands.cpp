// The commands that change the structure of the data: deleting, moving and copying
// programs and defects (from the Edit menu, the lists' popups and rows dropped on a
// release), the Setup menu's copies from another release, groups, customers and
// resources. The cascades themselves are structure/*_cascade.h's.

#include "structure/gui/structure_commands.h"

#include "app/gui/command_table.h"
#include "base/call_trace.h"
#include "base/invariant.h"
#include "base/ui_services.h"
#include "data/data_access.h"
#include "data/main_data_sets.h"
#include "data/working_context.h"
#include "mainwin/grid_marks.h"
#include "security/user_rights.h"
#include "structure/copy_cascade.h"
#include "structure/customers.h"
#include "structure/defect_cascade.h"
#include "structure/gui/copy_rel_form.h"
#include "structure/gui/customer_form.h"
#include "structure/gui/group_add_form.h"
#include "structure/gui/group_view_form.h"
#include "structure/gui/resource_form.h"
#include "structure/program_cascade.h"
#include "structure/program_setup.h"

#include <QProgressDialog>

namespace {

// Messages shared by several commands below, so each check words its refusal the same way.
const QString NoProgram = QStringLiteral("A program has not been selected.");
const QString NoDefect = QStringLiteral("A defect has not been selected.");
const QString NoRelease = QStringLiteral("You must select a release before continuing.");
const QString NoModifyAccess = QStringLiteral("You do not have permission to modify the selected product.");
const QString CopyProgramText = QStringLiteral(
    "This process will copy the selected program (and its defects if desired) from this product/release into "
    "another one. This process will overwrite any existing program of the same name and defects of the same number "
    "(if copied).");
const QString CopyDefectsText = QStringLiteral(
    "This process will copy selected defects from this product/release into the target product/release.  If a "
    "program entry for a selected defect does not exist in the target release, the current program entry from this "
    "release will also be copied to the target release.");
const QString DuplicateQuestion = QStringLiteral("Duplicate defect entries for each program?");
const QString CopyFromCurrent = QStringLiteral("You cannot copy FROM the current release.");

// The current product and release as one key: the source of program and defect copies, and the
// release that Setup copies must not come from.
ReleaseKey CurrentRelease(const CommandContext &c) {
  return {c.context().curProduct(), c.context().curRelease()};
}

// Both parts must be non-empty; otherwise the user is told and the caller stops.
bool HasRelease(const CommandContext &c) {
  if (!c.context().curProduct().isEmpty() && !c.context().curRelease().isEmpty())
    return true;
  Ui().inform(NoRelease);
  return false;
}

// The release the user picks in the window's chooser; nullopt when cancelled.
std::optional<ReleaseKey> ChooseRelease(CommandContext &c, const QString &caption, const QString &prompt) {
  // One chooser belongs to each window, so ForWindow returns the same form on every call; its
  // chosen product and release are read only after ChooseRelease reports OK.
  TCopyRelForm &chooser = TCopyRelForm::ForWindow(*c.parentWindow(), c.dataSets().database);
  if (!chooser.ChooseRelease(caption, prompt))
    return std::nullopt;
  return ReleaseKey{chooser.chosenProduct(), chooser.chosenRelease()};
}

// The marked defects, or the current one, are there to act on; else the user is told.
bool AnyDefectChosen(const CommandContext &c) {
  if (!c.MarkedDefects().isEmpty())
    return true;
  Ui().warn(NoDefect);
  return false;
}

// A release in a product the user may not reach is refused, as source or target.
bool MayReach(const QString &product) {
  // The refusal names the product, so a copy that checks both source and target shows which of the
  // two failed.
  if (UserCanAccessProduct(product))
    return true;
  Ui().warn(QStringLiteral("You do not have access rights to the product \"") + product + QStringLiteral("\"."));
  return false;
}

// Progress of a long copy in a window of its own; Cancel stops it between defects.
class CopyProgressWindow {
public:
  // A 0 to 0 range makes the bar a busy indicator until the first progress call sets a maximum;
  // the dialog appears only after 500 ms, so short copies show no window, and it blocks only its
  // owner window.
  CopyProgressWindow(const QString &caption, const QString &text, QWidget *owner)
      : dialog_(text, QStringLiteral("Cancel"), 0, 0, owner) {
    dialog_.setWindowTitle(caption);
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(500);
  }
  CopyProgress progress() {
    // The callback captures this, so the window must outlive the copy that calls it; for example,
    // done 3 of total 10 shows 30%, and the call returns false once Cancel was pressed, which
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

// ---------------------------------------------------------------------------------
// Deletes

void DeleteCurrentProgram(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.DeleteCurrentProgram");
  // The key comes from the window's context; if ProgramTbl has no row for it, the warning is shown
  // and nothing is asked.
  const ProgramKey program{c.context().curProduct(), c.context().curRelease(), c.context().curProgram()};
  if (!c.dataSets().ProgramTbl->findKey({program.product, program.release, program.program})) {
    Ui().warn(NoProgram);
    return;
  }
  // Only Yes goes on; No, or closing the box, leaves the program in place.
  if (Ui().ask(QStringLiteral("Are you sure you want to delete program \"") + program.program +
                   QStringLiteral("\" and all associated defects?"),
               AskYes | AskNo) != AskYes)
    return;
  {
    // The busy cursor is scoped to the delete itself, so it is gone before the display and the
    // program box are updated.
    ScopedBusyCursor busy;
    DeleteProgram(c.dataSets().database, program);
  }
  c.RefreshCurrentDisplay();
  // The program box is refreshed so that the deleted program leaves it.
  c.UpdateProgramBox();
}

void DeleteMarkedDefects(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.DeleteMarkedDefects");
  // The list is read once, so the question and the deletes act on the same defects.
  const QList<DefectKey> defects = c.MarkedDefects();
  if (defects.isEmpty()) {
    Ui().warn(NoDefect);
    return;
  }
  // With more than one marked row the question is general; otherwise it names the first defect,
  // for example defect 42 gives "Are you sure you want to delete defect "42"?".
  const QString question = c.MarkedDefectRows() > 1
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
      DeleteDetail(c.dataSets().database, defect);
  }
  // The marks are cleared before the refresh because the rows they named are gone.
  c.ClearMarks();
  c.RefreshCurrentDisplay();
}

// Delete Item: the current program in the program view, else the marked defects (or
// the current one), each after its question.
void DeleteBtnClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.DeleteBtnClick");
  if (c.mode() == MainViewMode::Programs)
    DeleteCurrentProgram(c);
  else
    DeleteMarkedDefects(c);
  // The grid gets the focus on every path, including after a No or a warning.
  c.FocusGrid();
}

// ---------------------------------------------------------------------------------
// Moves

// The "Move Defects" box: true when OK was pressed.
bool ConfirmMoveDefect() {
  // Only OK returns true; Cancel or closing the box returns false.
  return Ui().ask(QStringLiteral("This process will move selected defects from this product/release into the target "
                                 "product/release.  If a program entry for a selected defect does not exist in the "
                                 "target release, the current program entry from this release will also be copied "
                                 "to the target release."),
                  AskOk | AskCancel, MessageKind::Information, QStringLiteral("Move Defects")) == AskOk;
}

void MoveProgramTo(CommandContext &c, const ReleaseKey &target) {
  TRACE_ROUTINE("bugmain", "TMainForm.MoveProgramTo");
  // Only the target product is checked here; a refusal leaves everything as it was.
  if (!UserCanAccessProduct(target.product)) {
    Ui().warn(NoModifyAccess);
    return;
  }
  const QString program = c.context().curProgram();
  {
    ScopedBusyCursor busy;
    // The program keeps its name: only product and release change between source and target keys.
    MoveProgram(c.dataSets().database, {c.context().curProduct(), c.context().curRelease(), program},
                {target.product, target.release, program});
  }
  c.RefreshCurrentDisplay();
  c.UpdateProgramBox();
  c.FocusGrid();
}

void MoveDefectsTo(CommandContext &c, const ReleaseKey &target) {
  TRACE_ROUTINE("bugmain", "TMainForm.MoveDefectsTo");
  if (!UserCanAccessProduct(target.product)) {
    Ui().warn(NoModifyAccess);
    return;
  }
  {
    ScopedBusyCursor busy;
    // The marked defects are read when the move runs, after the chooser has closed.
    MoveDefects(c.dataSets().database, c.MarkedDefects(), target.product, target.release);
  }
  c.ClearMarks();
  c.RefreshCurrentDisplay();
  c.FocusGrid();
}

void PopMoveClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.PopMoveClick");
  // The program must exist before the chooser opens, so nothing is asked about a missing program.
  if (!c.dataSets().ProgramTbl->findKey({c.context().curProduct(), c.context().curRelease(), c.context().curProgram()})) {
    Ui().warn(NoProgram);
    return;
  }
  if (const std::optional<ReleaseKey> target =
          ChooseRelease(c, QStringLiteral("Move Program"), QStringLiteral("Move Program To...")))
    MoveProgramTo(c, *target);
}

void PopDefMoveClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.PopDefMoveClick");
  // The order is defect check, confirmation, then chooser; cancelling any step stops the command
  // with nothing moved.
  if (!AnyDefectChosen(c))
    return;
  if (!ConfirmMoveDefect())
    return;
  if (const std::optional<ReleaseKey> target =
          ChooseRelease(c, QStringLiteral("Move Defect(s)"), QStringLiteral("Move Defect(s) To...")))
    MoveDefectsTo(c, *target);
}

// Mo&ve Item: the program command in the program view, the defect command otherwise.
void MoveItemClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.MoveItemClick");
  if (c.mode() == MainViewMode::Programs)
    PopMoveClick(c);
  else
    PopDefMoveClick(c);
}

// Rows dropped on a release with "&Move Item".
void DropMoveClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.DropMoveClick");
  const std::optional<ReleaseKey> target = c.DropTarget();
  // A drop that carries no target release stops here.
  if (!FB_CHECK(target.has_value()))
    return;
  // A dropped program moves without a confirmation, while dropped defects still get the Move
  // Defects box.
  if (c.mode() == MainViewMode::Programs)
    MoveProgramTo(c, *target);
  else if (ConfirmMoveDefect())
    MoveDefectsTo(c, *target);
}

// ---------------------------------------------------------------------------------
// Copies of programs and defects

// The confirmation and the duplicate question of a program copy: whether the defects
// go too; nullopt when the user cancelled.
std::optional<bool> ConfirmCopyProgram() {
  TRACE_ROUTINE("bugmain", "TMainForm.ConfirmCopyProgram");
  // Two boxes: OK/Cancel, then Yes/No/Cancel; Yes gives true (defects copied too), No gives false
  // (program only), Cancel at either box gives nullopt.
  if (Ui().ask(CopyProgramText, AskOk | AskCancel, MessageKind::Confirmation,
               QStringLiteral("Copy Program and Defects")) != AskOk)
    return std::nullopt;
  const int answer = Ui().ask(DuplicateQuestion, AskYes | AskNo | AskCancel);
  if (answer == AskCancel)
    return std::nullopt;
  return answer == AskYes;
}

bool ConfirmCopyDefects() {
  return Ui().ask(CopyDefectsText, AskOk | AskCancel, MessageKind::Confirmation, QStringLiteral("Copy Defects")) ==
         AskOk;
}

void CopyProgramInto(CommandContext &c, const ReleaseKey &target, bool withDefects) {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyProgramInto");
  // The target must be reachable; the source is the current release.
  if (!MayReach(target.product))
    return;
  const QString program = c.context().curProgram();
  // The progress window is owned by the main window and lives until this function returns, so the
  // callback handed to CopyProgram stays valid for the whole copy.
  CopyProgressWindow progress(QStringLiteral("Copy Program"),
                              QStringLiteral("Copying the defects of program \"") + program + QStringLiteral("\"..."),
                              c.parentWindow());
  ScopedBusyCursor busy;
  CopyProgram(c.dataSets().database, CurrentRelease(c), target, program, withDefects, DefectCopyRulesOfRun(),
              progress.progress());
}

void CopyDefectsInto(CommandContext &c, const ReleaseKey &target) {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyDefectsInto");
  if (!MayReach(target.product))
    return;
  ScopedBusyCursor busy;
  // Defect copies run without a progress window and cannot be cancelled part way.
  CopyDefects(c.dataSets().database, CurrentRelease(c), target, c.MarkedDefects(), DefectCopyRulesOfRun());
}

bool CurrentProgramExists(CommandContext &c) {
  // Unlike the move and delete, this checks the program through the database by product, release
  // and program name.
  if (ProgramExists(c.dataSets().database, c.context().curProduct(), c.context().curRelease(),
                    c.context().curProgram()))
    return true;
  Ui().warn(NoProgram);
  return false;
}

void PopCopyClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.PopCopyClick");
  if (!CurrentProgramExists(c))
    return;
  const std::optional<bool> withDefects = ConfirmCopyProgram();
  if (!withDefects)
    return;
  if (const std::optional<ReleaseKey> target =
          ChooseRelease(c, QStringLiteral("Copy Program"), QStringLiteral("Copy program to...")))
    CopyProgramInto(c, *target, *withDefects);
}

void PopDefCopyClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.PopDefCopyClick");
  // In the program view this does nothing and shows no message.
  if (c.mode() != MainViewMode::Defects)
    return;
  if (!AnyDefectChosen(c))
    return;
  if (!ConfirmCopyDefects())
    return;
  if (const std::optional<ReleaseKey> target =
          ChooseRelease(c, QStringLiteral("Copy Defect(s)"), QStringLiteral("Copy Defect(s) To...")))
    CopyDefectsInto(c, *target);
}

// "&Copy Item" runs the program copy in the program view and the defect copy in the
// defect view.
void CopyDefectMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyDefectMenuClick");
  if (c.mode() == MainViewMode::Programs)
    PopCopyClick(c);
  else
    PopDefCopyClick(c);
}

// Rows dropped on a release with "&Copy Item": the same commands without the chooser.
void DropCopyClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.DropCopyClick");
  const std::optional<ReleaseKey> target = c.DropTarget();
  if (!FB_CHECK(target.has_value()))
    return;
  // The same checks and questions as the menu commands, but the target comes from the drop instead
  // of the chooser.
  if (c.mode() == MainViewMode::Programs) {
    if (!CurrentProgramExists(c))
      return;
    if (const std::optional<bool> withDefects = ConfirmCopyProgram())
      CopyProgramInto(c, *target, *withDefects);
  } else {
    if (!AnyDefectChosen(c))
      return;
    if (ConfirmCopyDefects())
      CopyDefectsInto(c, *target);
  }
  // The refresh runs on every path past the target check, even when the user cancelled or a check
  // failed.
  c.RefreshCurrentDisplay();
}

// ---------------------------------------------------------------------------------
// The Setup menu's copies from another release into the current one

// Setup menu "Copy Pr&ograms": every program of a release picked in the chooser into
// the current release, with progress and Cancel between defects.
void DupRelMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.DupRelMenuClick");
  // Order: confirmation, the duplicate question, the chooser, the same-release check, access to
  // both products, then the copy; a Cancel anywhere stops before any data changes.
  if (Ui().ask(QStringLiteral("This process will copy all programs (and defects if desired) from another "
                              "product/release into this one. This process will overwrite any existing programs of "
                              "the same name and defects of the same number."),
               AskOk | AskCancel, MessageKind::Confirmation, QStringLiteral("Copy Programs and Defects")) != AskOk)
    return;
  const int answer = Ui().ask(DuplicateQuestion, AskYes | AskNo | AskCancel);
  if (answer == AskCancel)
    return;
  const std::optional<ReleaseKey> chosen =
      ChooseRelease(c, QStringLiteral("Copy Programs"), QStringLiteral("Select a Release to copy from..."));
  if (!chosen)
    return;
  const ReleaseKey current = CurrentRelease(c);
  // Copying a release onto itself is refused, since the source and target would be the same rows.
  if (*chosen == current) {
    Ui().error(CopyFromCurrent);
    return;
  }
  if (!MayReach(chosen->product) || !MayReach(current.product))
    return;
  CopyResult result;
  {
    // The progress window is scoped to the copy, so it closes before the release is reloaded.
    CopyProgressWindow progress(QStringLiteral("Duplicate Release"), QStringLiteral("Duplicating Release"),
                                c.parentWindow());
    ScopedBusyCursor busy;
    // A No to the duplicate question copies the programs without their defects.
    result = CopyPrograms(c.dataSets().database, *chosen, current, answer == AskYes, DefectCopyRulesOfRun(),
                          progress.progress());
  }
  // The current release is reloaded on every path that reached the copy, even a cancelled one;
  // only a full copy gets the message.
  c.ChangeRelease(current.product, current.release);
  if (result == CopyResult::Copied)
    Ui().inform(QStringLiteral("Programs have been copied."));
}

// The source release of a Setup menu copy: the box, then the chooser; nullopt when the
// user cancelled or the release was refused.
std::optional<ReleaseKey> ChooseCopySource(CommandContext &c, const QString &text, const QString &caption) {
  TRACE_ROUTINE("bugmain", "TMainForm.ChooseCopySource");
  // The source must differ from the current release, and both the source product and the current
  // product must be reachable.
  if (Ui().ask(text, AskOk | AskCancel, MessageKind::Confirmation, caption) != AskOk)
    return std::nullopt;
  const std::optional<ReleaseKey> chosen =
      ChooseRelease(c, caption, QStringLiteral("Select a Product && Release to Copy From and Click OK."));
  if (!chosen)
    return std::nullopt;
  if (*chosen == CurrentRelease(c)) {
    Ui().error(CopyFromCurrent);
    return std::nullopt;
  }
  if (!MayReach(chosen->product) || !MayReach(c.context().curProduct()))
    return std::nullopt;
  return chosen;
}

void CopyReptMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyReptMenuClick");
  const std::optional<ReleaseKey> source = ChooseCopySource(
      c,
      QStringLiteral("This process will copy reports from another product/release into this one.  Since each product "
                     "and release can have different statuses, natures and severities, the report settings may not "
                     "have meaning in this release.  Please verify your report settings before printing these "
                     "reports.  This process will overwrite any existing reports of the same name."),
      QStringLiteral("Copy Custom Reports"));
  // The message appears only when CopyReports reports a copy.
  if (source && CopyReports(c.dataSets().database, *source, CurrentRelease(c)))
    Ui().inform(QStringLiteral("Reports have been copied."));
}

void CopyViewsMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyViewsMenuClick");
  const std::optional<ReleaseKey> source = ChooseCopySource(
      c,
      QStringLiteral("This process will copy views from another product/release into this one.  Since each product "
                     "and release can have different statuses, natures and severities, the view settings may not "
                     "have meaning in this release.  Please verify your view settings before using these views.  "
                     "This process will overwrite any existing views of the same name."),
      QStringLiteral("Copy Custom Views"));
  // Views are stored as filters, so the filter box is refreshed to list the copied ones.
  if (!source || !CopyFilters(c.dataSets().database, *source, CurrentRelease(c)))
    return;
  c.UpdateFilterBox();
  Ui().inform(QStringLiteral("Filters have been copied."));
}

void CopyGroupsMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.CopyGroupsMenuClick");
  const std::optional<ReleaseKey> source = ChooseCopySource(
      c,
      QStringLiteral("This process will copy group names from another product/release into this one.  This process "
                     "copies only the group names and not the defects assignments to each group."),
      QStringLiteral("Copy Group Names"));
  // Only group names are copied; which defects belong to each group is not.
  if (source && CopyGroupHdrs(c.dataSets().database, *source, CurrentRelease(c)))
    Ui().inform(QStringLiteral("Groups have been copied."));
}

// ---------------------------------------------------------------------------------
// Groups, customers and resources

void GroupsMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.GroupsMenuClick");
  if (!HasRelease(c))
    return;
  // The dialog is modal and lives on the stack, so it is gone when exec returns.
  TGroupViewForm groups(c.dataSets().database, c.context().curProduct(), c.context().curRelease(), c.parentWindow());
  groups.exec();
  c.FocusGrid();
}

// Adds the marked defects (or the current one) to a group the user picks.
void AddGroupBtnClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.AddGroupBtnClick");
  // Only the defect view can add to a group; elsewhere the command does nothing.
  if (c.mode() != MainViewMode::Defects)
    return;
  // The list stays as it is meanwhile: the dialog is modal, and adding moves no row.
  db::Query *list = c.dataSets().DefectQry.get();
  // With no defect query, or no current row in it, there is no defect, and the warning is shown.
  const std::optional<DefectKey> current = list ? CurrentDefectKey(*list) : std::nullopt;
  if (!current) {
    Ui().warn(NoDefect);
    c.FocusGrid();
    return;
  }
  TGroupAddForm add(c.dataSets().database, c.context().curProduct(), c.context().curRelease(),
                    GroupAddition{*current, c.MarkedDefects()}, c.parentWindow());
  add.exec();
  c.FocusGrid();
}

void CustomersClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.CustomersClick");
  // Customers are not tied to a release, so no release check runs first.
  TCustomerForm customers(c.dataSets().database, CustomerInputsOfRun(), c.parentWindow());
  customers.exec();
  c.FocusGrid();
}

void ResourceMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.ResourceMenuClick");
  TResourceForm resources(c.dataSets().database, c.parentWindow());
  resources.exec();
  c.FocusGrid();
}

// Runs the command, then gives the list the focus.
CommandHandler ThenFocus(void (*command)(CommandContext &)) {
  // The function pointer is captured by value, so each wrapped command stays valid for the table's
  // lifetime; used by the popup deletes, which do not focus the grid themselves.
  return [command](CommandContext &c) {
    command(c);
    c.FocusGrid();
  };
}

}  // namespace

// Registers every structure command; the Edit, View and Setup entries go to the menus and toolbar,
// the Pop entries to the program and defect popups, and the Drop entries to the menu shown after a
// drop on a release.
void AddStructureCommands(CommandTable &table) {
  // Turns the Latin-1 literals into QString; an & in a caption marks its mnemonic letter.
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  table.add({.id = text("DeleteBtn"), .caption = text("&Delete Current Item"), .shortcut = QKeySequence(Qt::Key_Delete),
             .hint = text("Delete Item"), .icon = MainIcon::Delete, .menu = text("&Edit"), .menuPosition = 130,
             .toolbarPosition = 120, .enabled = rules::DeleteItem, .run = DeleteBtnClick});
  table.add({.id = text("MoveItem"), .caption = text("Mo&ve Item"), .menu = text("&Edit"), .menuPosition = 210,
             .enabled = rules::MoveItem, .run = MoveItemClick});
  table.add({.id = text("CopyItem"), .caption = text("&Copy Item"), .menu = text("&Edit"), .menuPosition = 220,
             .enabled = rules::CopyItem, .run = CopyDefectMenuClick});
  table.add({.id = text("AddToGroupBtn"), .caption = text("Add Defect to &Group"), .hint = text("Add to Group"),
             .icon = MainIcon::AddToGroup, .menu = text("&Edit"), .menuPosition = 410, .toolbarPosition = 410,
             .enabled = rules::AddToGroup, .run = AddGroupBtnClick});

  table.add({.id = text("GroupsBtn"), .caption = text("Manage &Groups"), .shortcut = QKeySequence(Qt::CTRL | Qt::Key_G),
             .hint = text("Manage Groups"), .icon = MainIcon::Groups, .menu = text("&View"), .menuPosition = 350,
             .toolbarPosition = 620, .run = GroupsMenuClick});
  table.add({.id = text("CustomersBtn"), .caption = text("Manage C&ustomers"), .hint = text("Manage Customers"),
             .icon = MainIcon::Customers, .menu = text("&View"), .menuPosition = 360, .toolbarPosition = 630,
             .run = CustomersClick});
  table.add({.id = text("ResourcesItem"), .caption = text("Manage Resources"), .menu = text("&View"),
             .menuPosition = 370, .run = ResourceMenuClick});

  table.add({.id = text("CopyProgramsItem"), .caption = text("Copy Pr&ograms"), .menu = text("&Setup"),
             .menuPosition = 210, .run = DupRelMenuClick});
  table.add({.id = text("CopyReportsItem"), .caption = text("Copy &Reports"), .menu = text("&Setup"),
             .menuPosition = 220, .run = CopyReptMenuClick});
  table.add({.id = text("CopyViewsItem"), .caption = text("Copy &Views"), .menu = text("&Setup"), .menuPosition = 230,
             .run = CopyViewsMenuClick});
  table.add({.id = text("CopyGroupsItem"), .caption = text("Copy &Groups"), .menu = text("&Setup"),
             .menuPosition = 240, .run = CopyGroupsMenuClick});

  // The popup deletes are wrapped in ThenFocus because DeleteCurrentProgram and
  // DeleteMarkedDefects leave the focus where it is, unlike DeleteBtnClick.
  table.add({.id = text("PopProgDelete"), .caption = text("&Delete"), .popup = text("ProgramPopup"),
             .popupPosition = 140, .enabled = rules::PopupDeleteProgram, .run = ThenFocus(DeleteCurrentProgram)});
  table.add({.id = text("PopProgMove"), .caption = text("&Move"), .popup = text("ProgramPopup"), .popupPosition = 220,
             .enabled = rules::PopupMoveProgram, .run = PopMoveClick});
  table.add({.id = text("PopProgCopy"), .caption = text("&Copy"), .popup = text("ProgramPopup"), .popupPosition = 230,
             .enabled = rules::PopupCreateProgram, .run = PopCopyClick});

  table.add({.id = text("PopDefDelete"), .caption = text("&Delete"), .popup = text("DefectPopup"),
             .popupPosition = 130, .enabled = rules::PopupDeleteDefect, .run = ThenFocus(DeleteMarkedDefects)});
  table.add({.id = text("PopDefMove"), .caption = text("Mo&ve"), .popup = text("DefectPopup"), .popupPosition = 310,
             .enabled = rules::PopupMoveDefect, .run = PopDefMoveClick});
  table.add({.id = text("PopDefCopy"), .caption = text("&Copy"), .popup = text("DefectPopup"), .popupPosition = 320,
             .enabled = rules::PopupCreateProgram, .run = PopDefCopyClick});
  table.add({.id = text("PopDefGroup"), .caption = text("&Group"), .popup = text("DefectPopup"), .popupPosition = 330,
             .enabled = rules::PopupGroupDefect, .run = AddGroupBtnClick});

  // The drop entries use the same enabling rules as the Edit menu's Move Item and Copy Item.
  table.add({.id = text("DropMoveItem"), .caption = text("&Move Item"), .popup = text("DropMenu"),
             .popupPosition = 110, .enabled = rules::MoveItem, .run = DropMoveClick});
  table.add({.id = text("DropCopyItem"), .caption = text("&Copy Item"), .popup = text("DropMenu"),
             .popupPosition = 120, .enabled = rules::CopyItem, .run = DropCopyClick});
}
