/*
 * Lists the saved views of one product and release and lets the user apply, clear, create,
 * customise or delete them. The view names come from the ViewSelector, which also stores and
 * deletes views. Applying a view goes through the ViewApplying callbacks, so the main window does
 * that work. New and Customize build a ViewEditor from the release's choices, open a modal
 * TFilterForm on it, save what it returns and refresh the list. Apply and Clear close the dialog
 * as accepted, Cancel rejects it, and the other actions keep it open.
 */
#include "views/gui/filter_sel_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "views/gui/filter_form.h"
#include "views/view_editor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// selector_ is declared before database_, so it is built from the parameter before database_ moves
// it away; reordering those members would hand the selector an empty pointer.
TFilterSelForm::TFilterSelForm(std::shared_ptr<db::Database> database, const QString &product,
                               const QString &release, const QString &activeView, ViewApplying applying,
                               QWidget *parent)
    : QDialog(parent), selector_(database, product, release, activeView), database_(std::move(database)),
      product_(product), release_(release), applying_(std::move(applying)) {
  TRACE_ROUTINE("filtsel", "TFilterSelForm.FormCreate");
  setObjectName(QStringLiteral("FilterSelForm"));
  setWindowTitle(QStringLiteral("View Selector"));
  auto *prompt = new QLabel(QStringLiteral("Select a View to Apply or Customize."));
  viewList_ = new QListWidget;
  viewList_->setObjectName(QStringLiteral("FilterGrid"));
  connect(viewList_, &QListWidget::itemDoubleClicked, this, &TFilterSelForm::ApplyBtnClick);

  applyBtn_ = NamedButton(QStringLiteral("&Apply"), "ApplyBtn", this);
  applyBtn_->setDefault(true);
  customizeBtn_ = NamedButton(QStringLiteral("C&ustomize..."), "CustomizeBtn", this);
  deleteBtn_ = NamedButton(QStringLiteral("&Delete"), "DeleteBtn", this);
  QPushButton *newBtn = NamedButton(QStringLiteral("&New"), "NewBtn", this);
  QPushButton *clearBtn = NamedButton(QStringLiteral("Cl&ear"), "ClearBtn", this);
  QPushButton *cancelBtn = NamedButton(QStringLiteral("&Cancel"), "CancelBtn", this);
  connect(applyBtn_, &QPushButton::clicked, this, &TFilterSelForm::ApplyBtnClick);
  connect(customizeBtn_, &QPushButton::clicked, this, &TFilterSelForm::CustomizeBtnClick);
  connect(deleteBtn_, &QPushButton::clicked, this, &TFilterSelForm::DeleteBtnClick);
  connect(newBtn, &QPushButton::clicked, this, &TFilterSelForm::NewBtnClick);
  connect(clearBtn, &QPushButton::clicked, this, &TFilterSelForm::ClearBtnClick);
  connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto *popup = new QMenu(this);
  popApply_ = popup->addAction(QStringLiteral("&Apply"), this, &TFilterSelForm::ApplyBtnClick);
  popup->addAction(QStringLiteral("&New"), this, &TFilterSelForm::NewBtnClick);
  popCustomize_ = popup->addAction(QStringLiteral("&Customize..."), this, &TFilterSelForm::CustomizeBtnClick);
  popDelete_ = popup->addAction(QStringLiteral("&Delete"), this, &TFilterSelForm::DeleteBtnClick);
  // The enabled states are refreshed each time the menu opens, so its actions match the list at
  // that moment.
  connect(popup, &QMenu::aboutToShow, this, &TFilterSelForm::SetButtonStates);
  viewList_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The request gives a point in the viewport's coordinates, and popup() needs screen coordinates.
  connect(viewList_, &QWidget::customContextMenuRequested, this,
          [this, popup](const QPoint &at) { popup->popup(viewList_->viewport()->mapToGlobal(at)); });

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(new QLabel(QStringLiteral("Available Views")));
  auto *row = new QHBoxLayout;
  row->addWidget(viewList_);
  auto *buttons = new QVBoxLayout;
  for (QWidget *button : {static_cast<QWidget *>(applyBtn_), static_cast<QWidget *>(customizeBtn_),
                          static_cast<QWidget *>(deleteBtn_), static_cast<QWidget *>(newBtn),
                          static_cast<QWidget *>(clearBtn), static_cast<QWidget *>(HelpButton(this)),
                          static_cast<QWidget *>(cancelBtn)})
    buttons->addWidget(button);
  buttons->addStretch();
  row->addLayout(buttons);
  layout->addLayout(row);
  ShowViews(activeView);
}

QString TFilterSelForm::selectedView() const {
  const QListWidgetItem *item = viewList_->currentItem();
  return item ? item->text() : QString();
}

void TFilterSelForm::ShowViews(const QString &select) {
  viewList_->clear();
  viewList_->addItems(selector_.names());
  const QList<QListWidgetItem *> found = viewList_->findItems(select, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Picks the exact, case-sensitive match; failing that the first row, or no row (-1) when the
  // list is empty. With views {Alpha, Beta}, selecting "beta" picks row 0, Alpha.
  viewList_->setCurrentRow(found.isEmpty() ? (viewList_->count() > 0 ? 0 : -1) : viewList_->row(found.first()));
  SetButtonStates();
}

void TFilterSelForm::SetButtonStates() {
  // New and Clear stay enabled, but Apply, Customize and Delete, in both the buttons and the menu,
  // need at least one view.
  const bool any = viewList_->count() > 0;
  for (QPushButton *button : {applyBtn_, customizeBtn_, deleteBtn_})
    button->setEnabled(any);
  for (QAction *action : {popApply_, popCustomize_, popDelete_})
    action->setEnabled(any);
}

std::optional<ViewFilter> TFilterSelForm::Edit(ViewEditor &editor, const QString &title) {
  TFilterForm form(editor, title, this);
  // Criteria are returned only when the editor closed as accepted; otherwise callers get nothing
  // and save nothing.
  if (form.exec() != QDialog::Accepted)
    return std::nullopt;
  return form.result();
}

void TFilterSelForm::ApplyBtnClick() {
  TRACE_ROUTINE("filtsel", "TFilterSelForm.ApplyBtnClick");
  const QString name = selectedView();
  // With no row selected there is nothing to apply, and the dialog stays open.
  if (name.isEmpty())
    return;
  // The grid's column sort is cleared before the view is applied; Clear does the same with an
  // empty name, which applies no view.
  applying_.clearColumnSort();
  applying_.applyFilter(name);
  accept();
}

void TFilterSelForm::ClearBtnClick() {
  TRACE_ROUTINE("filtsel", "TFilterSelForm.ClearBtnClick");
  applying_.clearColumnSort();
  applying_.applyFilter(QString());
  accept();
}

void TFilterSelForm::NewBtnClick() {
  ViewEditor editor(ReadViewEditorChoices(database_, product_, release_));
  // A new view starts with no list values chosen and all four people set to view::NoOne.
  editor.DeselectAll();
  const std::optional<ViewFilter> criteria = Edit(editor, QStringLiteral("(New View)"));
  if (!criteria)
    return;
  // SaveNew yields the name it stored the view under; when it yields nothing, the list is left as
  // it was.
  if (const std::optional<QString> name = selector_.SaveNew(*criteria))
    ShowViews(*name);
}

void TFilterSelForm::CustomizeBtnClick() {
  const QString name = selectedView();
  if (name.isEmpty())
    return;
  // The choices are read afresh for each edit, so they reflect the release at that moment.
  ViewEditor editor(ReadViewEditorChoices(database_, product_, release_));
  // A view another station deleted meanwhile opens as Select All leaves the editor.
  if (const std::optional<ViewFilter> stored = selector_.find(name))
    editor.Load(*stored);
  const std::optional<ViewFilter> criteria = Edit(editor, QStringLiteral("View - ") + name);
  if (!criteria)
    return;
  // A successful save reapplies the view in the main window at once. The list is refreshed either
  // way, and the customised view stays selected.
  if (selector_.SaveCustomized(name, *criteria))
    applying_.applyFilter(name);
  ShowViews(name);
}

void TFilterSelForm::DeleteBtnClick() {
  const QString name = selectedView();
  // After a delete, the list is refilled with its first view selected, because the empty name
  // matches no view.
  if (selector_.Delete(name))
    ShowViews(QString());
}
