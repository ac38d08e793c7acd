/*
 * Builds the "Manage Groups" dialog for one product and release: a list of groups beside a grid of
 * the selected group's members, program and defect number. ShowGroups refills the list and then
 * calls ShowMembers once; moves in the list call ShowMembers, except while showing_ is set during
 * that refill. New and Delete call NewGroup and DeleteGroup and then reread the list; Remove calls
 * RemoveGroupMember and rereads the members. Engine errors are shown and leave the dialog open.
 */
#include "structure/gui/group_view_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "data/engine.h"
#include "structure/defect_groups.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// Column indexes of the member grid; MemberColumnCount, 2, is the column count.
enum MemberColumn { ProgramColumn, DefectColumn, MemberColumnCount };

}  // namespace

TGroupViewForm::TGroupViewForm(std::shared_ptr<db::Database> database, const QString &product,
                               const QString &release, QWidget *parent)
    : QDialog(parent), database_(std::move(database)), product_(product), release_(release) {
  TRACE_ROUTINE("groupview", "TGroupViewForm.FormActivate");
  FormCreate();
  try {
    ShowGroups({});
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
}

TGroupViewForm::~TGroupViewForm() = default;

void TGroupViewForm::FormCreate() {
  TRACE_ROUTINE("groupview", "TGroupViewForm.FormCreate");
  setObjectName(QStringLiteral("GroupViewForm"));
  setWindowTitle(QStringLiteral("Manage Groups"));

  auto *groupsGrp = new QGroupBox(QStringLiteral("Groups"), this);
  groupList_ = new QListWidget(groupsGrp);
  groupList_->setObjectName(QStringLiteral("GroupList"));
  groupList_->setSelectionMode(QAbstractItemView::SingleSelection);
  newBtn_ = NamedButton(QStringLiteral("&New"), "NewBtn", groupsGrp);
  deleteBtn_ = NamedButton(QStringLiteral("&Delete"), "DeleteBtn", groupsGrp);
  auto *groupButtons = new QHBoxLayout;
  groupButtons->addWidget(newBtn_);
  groupButtons->addWidget(deleteBtn_);
  groupButtons->addStretch(1);
  auto *groupsColumn = new QVBoxLayout(groupsGrp);
  groupsColumn->addWidget(groupList_, 1);
  groupsColumn->addLayout(groupButtons);

  auto *membersGrp = new QGroupBox(QStringLiteral("Defects in Group"), this);
  memberGrid_ = new QTableWidget(0, MemberColumnCount, membersGrp);
  memberGrid_->setObjectName(QStringLiteral("MemberGrid"));
  memberGrid_->setHorizontalHeaderLabels({QStringLiteral("Program"), QStringLiteral("Defect")});
  // Program takes the spare width; Defect is sized to its numbers.
  memberGrid_->horizontalHeader()->setSectionResizeMode(ProgramColumn, QHeaderView::Stretch);
  memberGrid_->horizontalHeader()->setSectionResizeMode(DefectColumn, QHeaderView::ResizeToContents);
  memberGrid_->verticalHeader()->hide();
  memberGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  memberGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  memberGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // eventFilter turns Insert and Delete in this grid into commands.
  memberGrid_->installEventFilter(this);
  removeBtn_ = NamedButton(QStringLiteral("&Remove"), "RemoveBtn", membersGrp);
  auto *memberButtons = new QHBoxLayout;
  memberButtons->addWidget(removeBtn_);
  memberButtons->addStretch(1);
  auto *membersColumn = new QVBoxLayout(membersGrp);
  membersColumn->addWidget(memberGrid_, 1);
  membersColumn->addLayout(memberButtons);

  auto *lists = new QHBoxLayout;
  lists->addWidget(groupsGrp, 1);
  lists->addWidget(membersGrp, 1);

  QPushButton *closeBtn = NamedButton(QStringLiteral("&Close"), "CloseBtn", this);
  QHBoxLayout *buttons = ButtonRow({closeBtn, HelpButton(this)});

  auto *frame = new QVBoxLayout(this);
  frame->addLayout(lists, 1);
  frame->addLayout(buttons);
  resize(560, 340);

  // clear() and addItems move the current row, and each move would read the members again;
  // ShowGroups sets showing_ to skip those and calls ShowMembers once itself.
  connect(groupList_, &QListWidget::currentRowChanged, this, [this] {
    if (!showing_)
      ShowMembers();
  });
  connect(newBtn_, &QPushButton::clicked, this, &TGroupViewForm::NewBtnClick);
  connect(deleteBtn_, &QPushButton::clicked, this, &TGroupViewForm::DeleteBtnClick);
  connect(removeBtn_, &QPushButton::clicked, this, &TGroupViewForm::RemoveBtnClick);
  connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TGroupViewForm::ShowGroups(const QString &group) {
  TRACE_ROUTINE("groupview", "TGroupViewForm.ShowGroups");
  const QStringList names = ReadGroupNames(database_, product_, release_);
  showing_ = true;
  groupList_->clear();
  groupList_->addItems(names);
  if (!names.isEmpty())
    groupList_->setCurrentRow(std::max<int>(0, names.indexOf(group)));
  showing_ = false;
  ShowMembers();
}

void TGroupViewForm::ShowMembers() {
  TRACE_ROUTINE("groupview", "TGroupViewForm.GroupListClick");
  // Emptied first, so no selection or a failed read leaves an empty grid.
  memberGrid_->setRowCount(0);
  const QString group = SelectedGroup();
  if (group.isEmpty())
    return;
  QList<GroupMember> members;
  try {
    members = ReadGroupMembers(database_, product_, release_, group);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return;
  }
  memberGrid_->setRowCount(static_cast<int>(members.size()));
  for (int row = 0; row < members.size(); ++row) {
    memberGrid_->setItem(row, ProgramColumn, new QTableWidgetItem(members[row].program));
    auto *defect = new QTableWidgetItem(QString::number(members[row].defect));
    // The number is also kept as data under UserRole, so RemoveBtnClick reads it as a number and
    // not from the text.
    defect->setData(Qt::UserRole, members[row].defect);
    memberGrid_->setItem(row, DefectColumn, defect);
  }
  if (!members.isEmpty())
    memberGrid_->setCurrentCell(0, ProgramColumn);
}

QString TGroupViewForm::SelectedGroup() const {
  const QListWidgetItem *item = groupList_->currentItem();
  return item ? item->text() : QString();
}

void TGroupViewForm::NewBtnClick() {
  TRACE_ROUTINE("groupview", "TGroupViewForm.NewBtnClick");
  try {
    // When nothing comes back, value_or keeps the group that was selected.
    const std::optional<QString> created = NewGroup(database_, product_, release_);
    // Read again either way: a name refused as taken shows in the list from now on.
    ShowGroups(created.value_or(SelectedGroup()));
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
}

void TGroupViewForm::DeleteBtnClick() {
  TRACE_ROUTINE("groupview", "TGroupViewForm.DeleteBtnClick");
  // Taken before the call, so ShowGroups can stand on the same name afterwards, or fall back to
  // the first group once it is gone.
  const QString group = SelectedGroup();
  try {
    DeleteGroup(database_, product_, release_, group);
    // Read again either way: a group missing from the store is gone from the list too.
    ShowGroups(group);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
}

void TGroupViewForm::RemoveBtnClick() {
  TRACE_ROUTINE("groupview", "TGroupViewForm.RemoveBtnClick");
  // Stays empty when no row is current, and RemoveGroupMember is then passed that empty optional.
  std::optional<GroupMember> member;
  const int row = memberGrid_->currentRow();
  // Only the Program item is checked; ShowMembers sets both items of a row together.
  if (row >= 0 && memberGrid_->item(row, ProgramColumn))
    member = GroupMember{memberGrid_->item(row, ProgramColumn)->text(),
                         memberGrid_->item(row, DefectColumn)->data(Qt::UserRole).toLongLong()};
  try {
    RemoveGroupMember(database_, product_, release_, SelectedGroup(), member);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
  // Read again even when the removal threw.
  ShowMembers();
  // Keeps the cursor at the same row within the new count: removing row 4 of 5 leaves rows 0 to 3,
  // and min(4, 3) selects row 3.
  if (row >= 0 && memberGrid_->rowCount() > 0)
    memberGrid_->setCurrentCell(std::min(row, memberGrid_->rowCount() - 1), ProgramColumn);
}

bool TGroupViewForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == memberGrid_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Insert creates a group even though focus is in the member grid; both keys are consumed, so
    // the grid never handles them.
    if (key == Qt::Key_Insert) {
      NewBtnClick();
      return true;
    }
    if (key == Qt::Key_Delete) {
      RemoveBtnClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
