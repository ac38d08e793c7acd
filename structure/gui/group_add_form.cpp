/*
 * Builds the "Add Defect to Group" dialog for one product and release: a one-column grid of the
 * names ReadGroupNames returns, with Add, Cancel and Help. The constructor fills the grid once and
 * tells the user when there are no groups; each fill also enables or disables Add and the grid.
 * AddBtnClick passes the selected group and the stored addition to AddDefectsToGroup, accepts when
 * the count added is above zero, and otherwise refills the grid in place.
 */
#include "structure/gui/group_add_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "data/engine.h"
#include "structure/defect_groups.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TGroupAddForm::TGroupAddForm(std::shared_ptr<db::Database> database, const QString &product,
                             const QString &release, GroupAddition addition, QWidget *parent)
    : QDialog(parent), database_(std::move(database)), product_(product), release_(release),
      addition_(std::move(addition)) {
  TRACE_ROUTINE("groupadd", "TGroupAddForm.FormActivate");
  FormCreate();
  bool any = false;
  try {
    // An empty name selects the first group; when reading throws, any stays false, so the
    // no-groups message follows the error.
    any = ShowGroups({});
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
  if (!any)
    Ui().inform(QStringLiteral("There are no groups set up for this Product and Release."));
}

TGroupAddForm::~TGroupAddForm() = default;

void TGroupAddForm::FormCreate() {
  TRACE_ROUTINE("groupadd", "TGroupAddForm.FormCreate");
  setObjectName(QStringLiteral("GroupAddForm"));
  setWindowTitle(QStringLiteral("Add Defect to Group"));

  groupGrid_ = new QTableWidget(0, 1, this);
  groupGrid_->setObjectName(QStringLiteral("GroupGrid"));
  groupGrid_->setHorizontalHeaderLabels({QStringLiteral("Group Name")});
  groupGrid_->horizontalHeader()->setStretchLastSection(true);
  groupGrid_->verticalHeader()->hide();
  groupGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  groupGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  groupGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);

  addBtn_ = NamedButton(QStringLiteral("&Add"), "AddBtn", this);
  addBtn_->setDefault(true);
  QPushButton *cancelBtn = NamedButton(QStringLiteral("&Cancel"), "CancelBtn", this);
  QHBoxLayout *buttons = ButtonRow({addBtn_, cancelBtn, HelpButton(this)});

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(groupGrid_, 1);
  frame->addLayout(buttons);
  resize(300, 300);

  connect(addBtn_, &QPushButton::clicked, this, &TGroupAddForm::AddBtnClick);
  connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The double click goes through the enabled check, so an empty grid adds nothing.
  connect(groupGrid_, &QTableWidget::cellDoubleClicked, this, [this] {
    if (addBtn_->isEnabled())
      AddBtnClick();
  });
}

bool TGroupAddForm::ShowGroups(const QString &group) {
  TRACE_ROUTINE("groupadd", "TGroupAddForm.ShowGroups");
  const QStringList names = ReadGroupNames(database_, product_, release_);
  groupGrid_->setRowCount(static_cast<int>(names.size()));
  for (int row = 0; row < names.size(); ++row)
    groupGrid_->setItem(row, 0, new QTableWidgetItem(names[row]));
  if (!names.isEmpty())
    groupGrid_->setCurrentCell(std::max<int>(0, names.indexOf(group)), 0);
  addBtn_->setEnabled(!names.isEmpty());
  groupGrid_->setEnabled(!names.isEmpty());
  return !names.isEmpty();
}

void TGroupAddForm::AddBtnClick() {
  TRACE_ROUTINE("groupadd", "TGroupAddForm.AddBtnClick");
  const QTableWidgetItem *item = groupGrid_->currentItem();
  // The current item can be null, for example with an empty grid, so the warning stands in for the
  // add.
  if (!item) {
    Ui().warn(QStringLiteral("A group has not been selected."));
    return;
  }
  const QString group = item->text();
  try {
    // Only a positive count closes the dialog; 0 leaves it open.
    if (AddDefectsToGroup(database_, product_, release_, group, addition_) > 0) {
      accept();
      return;
    }
    // Nothing added: the dialog stays, its list as stored now (the group may be gone).
    ShowGroups(group);
  } catch (const db::EngineError &error) {
    // An engine error is shown and the dialog stays open as it was.
    db::ShowEngineError(error);
  }
}
