/*
 * Two dialogs for the favourite tools. TToolEditForm shows one FavoriteTool in four line edits. It
 * closes with OK only when the description and the program are filled in, and the caller reads the
 * edited tool back through tool() after exec(). TToolForm loads the tool list once, when it is
 * built, and keeps tools_ and the rows of toolList_ in step, row i showing tools_[i]. Add, edit
 * and remove each change both together and then go through UpdateToolMenu, which stores tools_
 * only when the load succeeded and then runs the menu callback. After a failed load loaded_ stays
 * false, every button is disabled and nothing is written.
 */
#include "tools/gui/tool_form.h"

#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "base/ui_services.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TToolEditForm::TToolEditForm(const FavoriteTool &tool, QWidget *parent) : QDialog(parent) {
  TRACE_ROUTINE("tooledit", "TToolEditForm.FormActivate");
  setObjectName(QStringLiteral("ToolEditForm"));
  setWindowTitle(QStringLiteral("Tool Information"));
  setMinimumWidth(440);  // room for a full path
  // ToolDescriptionLength is passed to NamedEdit here, and BrowseBtnClick cuts file names to the
  // same length.
  desc_ = NamedEdit("Desc", ToolDescriptionLength);
  progName_ = NamedEdit("ProgName");
  workDir_ = NamedEdit("WorkDir");
  params_ = NamedEdit("Params");
  desc_->setText(tool.description);
  progName_->setText(tool.program);
  workDir_->setText(tool.directory);
  params_->setText(tool.parameters);
  QPushButton *browse = NamedButton(QStringLiteral("&Browse..."), "BrowseBtn");
  connect(browse, &QPushButton::clicked, this, &TToolEditForm::BrowseBtnClick);

  auto *group = new QGroupBox(QStringLiteral("Program Information"));
  group->setObjectName(QStringLiteral("ProgramGroup"));
  auto *form = new QFormLayout(group);
  form->addRow(QStringLiteral("Description"), desc_);
  form->addRow(QStringLiteral("Program"), progName_);
  form->addRow(QStringLiteral("Working Dir"), workDir_);
  form->addRow(QStringLiteral("Parameters"), params_);
  form->addRow(QString(), browse);
  QDialogButtonBox *buttons = DialogButtons(*this, QStringLiteral("&OK"), QStringLiteral("OKBtn"));
  // Drops every connection from accepted to this dialog, including any that DialogButtons made. OK
  // then reaches only OKBtnClick, so an empty field can keep the dialog open.
  disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
  connect(buttons, &QDialogButtonBox::accepted, this, &TToolEditForm::OKBtnClick);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  desc_->setFocus();
}

FavoriteTool TToolEditForm::tool() const {
  // The brace order must follow FavoriteTool's fields as the constructor reads them: description,
  // program, directory, parameters.
  return {desc_->text(), progName_->text(), workDir_->text(), params_->text()};
}

void TToolEditForm::BrowseBtnClick() {
  TRACE_ROUTINE("tooledit", "TToolEditForm.BrowseBtnClick");
  // The file dialog opens in the folder part of whatever is typed in Program.
  const QString chosen = Ui().pickOpenFile(QStringLiteral("Select Tool Program"), QFileInfo(progName_->text()).path(),
                                           QStringLiteral("Programs (*);;All Files (*)"));
  // A cancelled pick leaves all four fields as they were.
  if (chosen.isEmpty())
    return;
  const QFileInfo file(chosen);
  // A description the user typed is kept; only an empty one is filled. For example, picking
  // /usr/bin/gitk with no description gives "gitk", cut to ToolDescriptionLength. Parameters are
  // never touched.
  if (desc_->text().isEmpty())
    desc_->setText(file.fileName().left(ToolDescriptionLength));
  progName_->setText(file.absoluteFilePath());
  // The working directory gets a trailing slash, for example "/usr/bin/" for /usr/bin/gitk.
  workDir_->setText(file.absolutePath() + QLatin1Char('/'));
}

void TToolEditForm::OKBtnClick() {
  TRACE_ROUTINE("tooledit", "TToolEditForm.OKBtnClick");
  // Blanks count as filled in: the texts are taken as typed.
  if (desc_->text().isEmpty() || progName_->text().isEmpty()) {
    // Returning without accept() keeps the dialog open with the user's texts.
    Ui().beep(BeepKind::Hand);
    Ui().error(QStringLiteral("You must enter a Program and a Description."));
    return;
  }
  accept();
}

TToolForm::TToolForm(std::function<void()> menuChanged, QWidget *parent)
    : QDialog(parent), menuChanged_(std::move(menuChanged)) {
  TRACE_ROUTINE("toolform", "TToolForm.FormCreate");
  setObjectName(QStringLiteral("ToolForm"));
  setWindowTitle(QStringLiteral("Favorite Tools"));
  toolList_ = new QListWidget;
  toolList_->setObjectName(QStringLiteral("ToolList"));
  // The filter lets Return and Enter on the list act like a double-click (see eventFilter).
  toolList_->installEventFilter(this);
  // Double-clicking an empty list adds a tool; otherwise it edits the current row.
  connect(toolList_, &QListWidget::itemDoubleClicked, this, [this] {
    if (tools_.isEmpty())
      AddBtnClick();
    else
      EditBtnClick();
  });
  addBtn_ = NamedButton(QStringLiteral("&Add"), "AddBtn");
  removeBtn_ = NamedButton(QStringLiteral("&Remove"), "RemoveBtn");
  editBtn_ = NamedButton(QStringLiteral("&Edit"), "EditBtn");
  editBtn_->setDefault(true);
  connect(addBtn_, &QPushButton::clicked, this, &TToolForm::AddBtnClick);
  connect(removeBtn_, &QPushButton::clicked, this, &TToolForm::RemoveBtnClick);
  connect(editBtn_, &QPushButton::clicked, this, &TToolForm::EditBtnClick);

  auto *group = new QGroupBox(QStringLiteral("Tools"));
  group->setObjectName(QStringLiteral("ToolsGroup"));
  auto *groupLayout = new QHBoxLayout(group);
  groupLayout->addWidget(toolList_, 1);
  auto *side = new QVBoxLayout;
  for (QPushButton *button : {addBtn_, removeBtn_, editBtn_})
    side->addWidget(button);
  side->addStretch();
  groupLayout->addLayout(side);

  QPushButton *close = NamedButton(QStringLiteral("&Close"), "CloseBtn");
  // With no auto-default, Enter does not close the window through Close.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  QPushButton *help = HelpButton(this);
  // The only handler here puts focus back on the list after Help.
  connect(help, &QPushButton::clicked, toolList_, qOverload<>(&QWidget::setFocus));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(ButtonRow({close, help}));
  // The tools are read once, while the dialog is built.
  FormActivate();
}

void TToolForm::FormActivate() {
  TRACE_ROUTINE("toolform", "TToolForm.FormActivate");
  try {
    // If this throws, tools_ keeps its empty start and loaded_ stays false.
    tools_ = UpdateToolSlots();
    loaded_ = true;
  } catch (const SettingsError &error) {
    // Tools that could not be read are never written over: the list stays shut.
    Ui().error(error.text());
  }
  // The widget is rebuilt from tools_ so that row i is tools_[i]. After a failed load it stays
  // empty.
  toolList_->clear();
  for (const FavoriteTool &tool : tools_)
    toolList_->addItem(tool.description);
  if (!tools_.isEmpty())
    toolList_->setCurrentRow(0);
  updateButtons();
}

void TToolForm::updateButtons() {
  // Before a successful load every button is disabled. Remove and Edit also need at least one
  // tool.
  addBtn_->setEnabled(loaded_);
  removeBtn_->setEnabled(loaded_ && !tools_.isEmpty());
  editBtn_->setEnabled(loaded_ && !tools_.isEmpty());
}

// Stores the list as it stands, compact, when it changed, and lets the menu follow.
void TToolForm::UpdateToolMenu(bool changed) {
  // A failure in PutTools is only reported: tools_ and the list keep the change the user made.
  if (changed && loaded_) {
    try {
      PutTools(tools_);
    } catch (const SettingsError &error) {
      Ui().error(error.text());
    }
  }
  // This also runs after a cancelled add or edit. The std::function may be empty, so it is tested
  // first.
  if (menuChanged_)
    menuChanged_();
  toolList_->setFocus();
}

void TToolForm::AddBtnClick() {
  TRACE_ROUTINE("toolform", "TToolForm.AddBtnClick");
  // The limit is FavoriteToolSlots, the same constant that sets how many Tools menu commands are
  // created.
  if (tools_.size() >= FavoriteToolSlots) {
    Ui().beep(BeepKind::Asterisk);
    Ui().inform(QStringLiteral("You already have five tools.  Please remove some tools from the list before adding new "
                               "ones."));
    return;
  }
  // A new tool starts with all four fields blank.
  TToolEditForm edit({}, this);
  const bool added = edit.exec() == QDialog::Accepted;
  if (added) {
    tools_ << edit.tool();
    toolList_->addItem(edit.tool().description);
    // The new tool is the last row and becomes the current one.
    toolList_->setCurrentRow(int(tools_.size()) - 1);
    updateButtons();
  }
  // This also runs when the dialog was cancelled; false only skips the store.
  UpdateToolMenu(added);
}

void TToolForm::EditBtnClick() {
  TRACE_ROUTINE("toolform", "TToolForm.EditBtnClick");
  const int row = toolList_->currentRow();
  // currentRow() is -1 when nothing is selected. The upper bound also guards a list that does not
  // match tools_.
  if (row < 0 || row >= tools_.size()) {
    Ui().beep(BeepKind::Hand);
    Ui().error(QStringLiteral("A tool has not been selected for editing."));
    return;
  }
  TToolEditForm edit(tools_[row], this);
  const bool edited = edit.exec() == QDialog::Accepted;
  if (edited) {
    // Both the stored tool and the row text are updated, so the two stay in step.
    tools_[row] = edit.tool();
    toolList_->item(row)->setText(edit.tool().description);
  }
  UpdateToolMenu(edited);
}

void TToolForm::RemoveBtnClick() {
  TRACE_ROUTINE("toolform", "TToolForm.RemoveBtnClick");
  const int row = toolList_->currentRow();
  if (row < 0 || row >= tools_.size()) {
    Ui().beep(BeepKind::Hand);
    Ui().error(QStringLiteral("A tool has not been selected for removal."));
    return;
  }
  // tools_ loses the entry first and then the widget row at the same index. takeItem hands the
  // item back unowned, so it is deleted here.
  tools_.removeAt(row);
  delete toolList_->takeItem(row);
  UpdateToolMenu(true);
  // Runs after the removal, so that removing the last tool disables Remove and Edit.
  updateButtons();
}

bool TToolForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == toolList_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Return and Enter on the list do what a double-click does. Returning true stops the key here,
    // so it goes no further.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (tools_.isEmpty())
        AddBtnClick();
      else
        EditBtnClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
