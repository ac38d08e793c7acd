/*
 * Lets a user set, for each defect status of a release, which editor fields a save with that
 * status demands, with the records held by a RequiredFieldsSetup the window owns. The constructor
 * lists the field names, sorted and unticked, and the setup's statuses, then selects the first
 * status. Each change of status stores the ticks of the status being left before it loads and
 * ticks the required fields of the new one. Closing stores the status shown. A store that fails is
 * shown and cancelled, so the ticks of that status are lost.
 */
#include "defects/gui/reqd_fields_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "data/engine.h"
#include "defects/required_fields.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TReqdFieldsForm::TReqdFieldsForm(std::shared_ptr<db::Database> database, const QString &product,
                                 const QString &release, QWidget *parent)
    : QDialog(parent), setup_(std::make_unique<RequiredFieldsSetup>(std::move(database), product, release)) {
  TRACE_ROUTINE("reqdflds", "TReqdFieldsForm.FormActivate");
  setObjectName(QStringLiteral("ReqdFieldsForm"));
  setWindowTitle(QStringLiteral("Set Required Fields"));

  auto *group = new QGroupBox(QStringLiteral("Required Fields Setup"), this);
  statusList_ = new QListWidget(group);
  statusList_->setObjectName(QStringLiteral("StatusList"));
  fieldList_ = new QListWidget(group);
  fieldList_->setObjectName(QStringLiteral("FieldList"));
  // Sorted case-insensitively; StatusListClick also matches names case-insensitively, so the case
  // of a stored name does not matter.
  QStringList names = RequiredFieldNames();
  names.sort(Qt::CaseInsensitive);
  for (const QString &name : names) {
    auto *item = new QListWidgetItem(name, fieldList_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
  QPushButton *allBtn = NamedButton(QStringLiteral("Select All"), "SelectAllBtn", group);
  QPushButton *noneBtn = NamedButton(QStringLiteral("Select None"), "SelectNoneBtn", group);

  auto *statusColumn = new QVBoxLayout;
  statusColumn->addWidget(new QLabel(QStringLiteral("When this status is selected:"), group));
  statusColumn->addWidget(statusList_, 1);
  auto *fieldColumn = new QVBoxLayout;
  fieldColumn->addWidget(new QLabel(QStringLiteral("Require the following fields:"), group));
  fieldColumn->addWidget(fieldList_, 1);
  auto *selectRow = new QHBoxLayout;
  selectRow->addWidget(allBtn);
  selectRow->addWidget(noneBtn);
  fieldColumn->addLayout(selectRow);
  auto *columns = new QHBoxLayout(group);
  columns->addLayout(statusColumn, 1);
  columns->addLayout(fieldColumn, 2);

  QPushButton *closeBtn = NamedButton(QStringLiteral("&Close"), "CloseBtn", this);
  closeBtn->setDefault(true);
  QPushButton *helpBtn = HelpButton(this);
  QHBoxLayout *buttons = ButtonRow({closeBtn, helpBtn});
  auto *frame = new QVBoxLayout(this);
  frame->addWidget(group, 1);
  frame->addLayout(buttons);
  resize(520, 420);

  connect(allBtn, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
  connect(noneBtn, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
  connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);

  statusList_->addItems(setup_->statuses());
  // Connected before setCurrentRow(0) so that selecting the first status runs StatusListClick and
  // loads its ticks; with no statuses the field list stays disabled.
  connect(statusList_, &QListWidget::currentRowChanged, this, &TReqdFieldsForm::StatusListClick);
  if (statusList_->count() > 0)
    statusList_->setCurrentRow(0);
  else
    fieldList_->setEnabled(false);
}

TReqdFieldsForm::~TReqdFieldsForm() = default;

void TReqdFieldsForm::StatusListClick() {
  TRACE_ROUTINE("reqdflds", "TReqdFieldsForm.StatusListClick");
  // Must come first: the list still shows the ticks of the status being left, and loading the new
  // one would overwrite them.
  StoreSelected();
  QStringList required;
  try {
    // With no current row, select gets an empty string.
    required = setup_->select(statusList_->currentItem() ? statusList_->currentItem()->text() : QString());
  } catch (const db::EngineError &error) {
    // After a failure `required` stays empty, so every box below is unticked.
    db::ShowEngineError(error);
  }
  // Editability follows the setup's own selection, not the list's row, so a status that failed to
  // load leaves the list disabled.
  const bool editable = !setup_->selected().isEmpty();
  for (int row = 0; row < fieldList_->count(); ++row) {
    QListWidgetItem *item = fieldList_->item(row);
    item->setCheckState(required.contains(item->text(), Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
  }
  fieldList_->setEnabled(editable);
}

void TReqdFieldsForm::SetAllChecked(bool checked) {
  for (int row = 0; row < fieldList_->count(); ++row)
    fieldList_->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Names come back in list order, which is the sorted order set up in the constructor.
QStringList TReqdFieldsForm::Checked() const {
  QStringList names;
  for (int row = 0; row < fieldList_->count(); ++row)
    if (fieldList_->item(row)->checkState() == Qt::Checked)
      names << fieldList_->item(row)->text();
  return names;
}

void TReqdFieldsForm::StoreSelected() {
  TRACE_ROUTINE("reqdflds", "TReqdFieldsForm.StoreSelected");
  try {
    setup_->store(Checked());
  } catch (const db::EngineError &error) {
    // Another user changed the record meanwhile: said, and the ticks of this status let go.
    db::ShowEngineError(error);
    // Drops this status's unsaved ticks in the setup so the next store starts from its record.
    setup_->cancel();
  }
}

// Both Close (accept) and the close box (reject) pass through here, so the shown status is stored
// either way.
void TReqdFieldsForm::done(int result) {
  TRACE_ROUTINE("reqdflds", "TReqdFieldsForm.CloseBtnClick");
  StoreSelected();
  QDialog::done(result);
}
