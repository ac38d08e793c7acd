// New and Edit: in the program view they create and edit programs in the program
// editor, in the defect view defects in the defect editor; the lists' popups give each
// list its own.

#include "defects/gui/defect_commands.h"

#include "app/gui/command_table.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/engine_errors.h"
#include "data/main_data_sets.h"
#include "data/working_context.h"
#include "defects/defect_edit.h"
#include "defects/defect_numbering.h"
#include "defects/gui/defect_info_form.h"
#include "structure/gui/copy_rel_form.h"
#include "structure/gui/program_info_form.h"
#include "structure/program_setup.h"

namespace {

const QString NoProgram = QStringLiteral("A program has not been selected.");

// The defect editor; the list follows its saves and its steps.
void EditDefect(CommandContext &c, const DefectKey &key, std::optional<DefectKey> reservation) {
  TRACE_ROUTINE("bugmain", "TMainForm.EditDefect");
  DefectListLink list;
  list.step = [&c](int step) { return c.StepDefect(step); };
  list.showSaved = [&c](const DefectKey &saved) { c.ShowSavedDefect(saved); };
  const std::shared_ptr<db::Database> &database = c.dataSets().database;
  TDefectInfoForm editor(database, key, reservation, TCopyRelForm::ForWindow(*c.parentWindow(), database), list,
                         DefectEditInputsOfRun(), c.parentWindow());
  if (editor.opened()) {
    editor.exec();
  } else if (reservation) {
    // The editor said why it could not open; the number goes back.
    try {
      DiscardReservation(database, *reservation);
    } catch (const db::EngineError &error) {
      db::ShowEngineError(error);
    }
  }
  c.FocusGrid();
}

// A new defect of the current program: its number reserved, then the editor on it.
void NewDefect(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.NewDefect");
  const WorkingContext &now = c.context();
  const QString program = now.curProgram();
  if (!c.dataSets().ProgramTbl->findKey({now.curProduct(), now.curRelease(), program})) {
    Ui().warn(NoProgram);
    return;
  }
  NewDefectReservation reserved;
  try {
    reserved = ReserveNewDefect(c.dataSets().database, NumberingFromPreferences(), now.curProduct(),
                                now.curRelease(), program);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return;
  }
  // The reservation stays locked until the editor has ended with it.
  EditDefect(c, {now.curProduct(), now.curRelease(), program, reserved.key.defect}, reserved.key);
}

void EditCurrentDefect(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.DefectSelected");
  const WorkingContext &now = c.context();
  const QString number = now.curDefect();
  if (number.isEmpty()) {
    Ui().warn(QStringLiteral("A defect has not been selected."));
    c.FocusGrid();
    return;
  }
  const DefectKey key{now.curProduct(), now.curRelease(), now.curProgram(), number.toLongLong()};
  if (!c.dataSets().DefectTbl->findKey(KeyValues(key))) {
    Ui().warn(QStringLiteral("Defect \"") + number + QStringLiteral("\" could not be found."));
    return;
  }
  EditDefect(c, key, std::nullopt);
}

// The program editor on the program table as New or Edit left it; after a save the
// list is read again and stands on the saved program.
void EditProgram(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.EditProgram");
  db::Table &programs = *c.dataSets().ProgramTbl;
  // However the editor ends, even by an error, no half-made record is left behind
  // for the table's next move to post.
  struct CancelUnsaved {
    db::Table &table;
    ~CancelUnsaved() {
      if (table.state() == db::EditState::Insert || table.state() == db::EditState::Edit)
        table.cancel();
    }
  } cancelUnsaved{programs};
  ProgramKey saved;
  {
    TProgramInfoForm editor(programs, c.parentWindow());
    if (editor.exec() != QDialog::Accepted)
      return;
    saved = editor.savedKey();
  }
  c.ShowProgram(saved.product, saved.release, saved.program);
}

void NewBtnClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.NewBtnClick");
  const WorkingContext &now = c.context();
  if (now.curProduct().isEmpty() || now.curRelease().isEmpty()) {
    Ui().inform(QStringLiteral("You must select a release before continuing."));
    return;
  }
  if (c.mode() != MainViewMode::Programs) {
    NewDefect(c);
    return;
  }
  db::Table &programs = *c.dataSets().ProgramTbl;
  programs.insert();
  programs.setValue(QStringLiteral("Product"), now.curProduct());
  programs.setValue(QStringLiteral("Release"), now.curRelease());
  EditProgram(c);
  c.UpdateProgramBox();
}

void InfoBtnClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.InfoBtnClick");
  if (c.mode() != MainViewMode::Programs) {
    EditCurrentDefect(c);
    return;
  }
  const WorkingContext &now = c.context();
  if (!c.dataSets().ProgramTbl->findKey({now.curProduct(), now.curRelease(), now.curProgram()})) {
    Ui().warn(NoProgram);
    return;
  }
  EditProgram(c);
  c.FocusGrid();
}

}  // namespace

void AddDefectCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  table.add({.id = text("NewBtn"), .caption = text("&New Item"), .shortcut = QKeySequence(Qt::Key_Insert),
             .hint = text("New Item"), .icon = MainIcon::New, .menu = text("&Edit"), .menuPosition = 110,
             .toolbarPosition = 110, .enabled = rules::NewItem, .run = NewBtnClick});
  table.add({.id = text("InfoBtn"), .caption = text("&Edit Current Item"), .hint = text("Edit Item"),
             .icon = MainIcon::Edit, .menu = text("&Edit"), .menuPosition = 120, .toolbarPosition = 230,
             .enabled = rules::EditItem, .run = InfoBtnClick});
  table.add({.id = text("PopProgEdit"), .caption = text("&Edit"), .popup = text("ProgramPopup"), .popupPosition = 120,
             .run = InfoBtnClick});
  table.add({.id = text("PopProgInsert"), .caption = text("&Insert"), .popup = text("ProgramPopup"),
             .popupPosition = 130, .enabled = rules::PopupCreateProgram, .run = NewBtnClick});
  table.add({.id = text("PopDefEdit"), .caption = text("&Edit"), .popup = text("DefectPopup"), .popupPosition = 110,
             .popupDefault = true, .enabled = rules::PopupEditDefect, .run = InfoBtnClick});
  table.add({.id = text("PopDefInsert"), .caption = text("&Insert"), .popup = text("DefectPopup"),
             .popupPosition = 120, .enabled = rules::PopupInsertDefect, .run = NewBtnClick});
}
