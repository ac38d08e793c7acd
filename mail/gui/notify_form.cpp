/*
 * Shows the notification rules per status for one product, release and program, with edit_ holding
 * the rule of the status on screen. The status list fills on first show. Each change of status
 * first hands the controls' rule to edit_ for the status being left, then visits the new one and
 * shows its rule, read-only with a lock message when edit_ says so. Closing hands over the rule
 * shown and stores.
 */
#include "mail/gui/notify_form.h"

#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "base/call_trace.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "mail/gui/compose_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// database_ is declared before edit_, so it is initialised from database before edit_ takes the
// parameter by move; swapping the declarations would leave database_ empty.
TNotifyForm::TNotifyForm(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
                         const QString &program, QWidget *parent)
    : QDialog(parent), database_(database), product_(product), release_(release),
      edit_(std::move(database), product, release, program) {
  TRACE_ROUTINE("TNotifyForm", "FormCreate");
  setObjectName(QStringLiteral("NotifyForm"));
  setWindowTitle(QStringLiteral("Set Notification"));
  statuses_ = new QListWidget;
  statuses_->setObjectName(QStringLiteral("StatusList"));
  connect(statuses_, &QListWidget::currentRowChanged, this, &TNotifyForm::StatusListClick);
  active_ = new QCheckBox(QStringLiteral("Notify for this Status"));
  active_->setObjectName(QStringLiteral("ActiveChk"));
  recipients_ = new QPlainTextEdit;
  recipients_->setObjectName(QStringLiteral("RecipientMemo"));
  addressBtn_ = NamedButton(QStringLiteral("&Address..."), "AddressBtn");
  connect(addressBtn_, &QPushButton::clicked, this, &TNotifyForm::AddressBtnClick);
  lockLbl_ = new QLabel;
  lockLbl_->setObjectName(QStringLiteral("LockLbl"));
  lockLbl_->setWordWrap(true);
  lockLbl_->hide();

  // Each row holds a checkbox's caption and object name and the NotifyRule member it mirrors.
  // people_ keeps the checkbox with its member pointer, so shownRule and showRule each copy every
  // flag in one loop.
  const struct {
    const char *caption;
    const char *name;
    bool NotifyRule::*flag;
  } people[] = {{"Notify Customers", "ReportedByChk", &NotifyRule::reportedBy},
                {"Notify Assigned Resource", "AssignedToChk", &NotifyRule::assignedTo},
                {"Notify Origin Technician", "OriginTechChk", &NotifyRule::originTech},
                {"Notify Workaround Technician", "WorkaroundTechChk", &NotifyRule::workaroundTech},
                {"Notify Programmer", "ProgrammerChk", &NotifyRule::programmer},
                {"Notify Tester", "TesterChk", &NotifyRule::tester}};
  auto *group = new QGroupBox(QStringLiteral("E-Mail Notification Setup"));
  auto *grid = new QGridLayout(group);
  grid->addWidget(new QLabel(QStringLiteral("When this status is selected:")), 0, 0);
  grid->addWidget(statuses_, 1, 0, 9, 1);
  grid->addWidget(active_, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Notify the following people:")), 1, 1);
  grid->addWidget(addressBtn_, 1, 2);
  grid->addWidget(recipients_, 2, 1, 1, 2);
  int row = 3;
  for (const auto &person : people) {
    auto *box = new QCheckBox(QLatin1String(person.caption));
    box->setObjectName(QLatin1String(person.name));
    grid->addWidget(box, row++, 1, 1, 2);
    people_.emplace_back(box, person.flag);
  }
  QPushButton *close = NamedButton(QStringLiteral("&Close"), "CloseBtn");
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &TNotifyForm::CloseBtnClick);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addWidget(lockLbl_);
  layout->addLayout(ButtonRow({close, HelpButton(this)}));
  resize(560, 420);
}

void TNotifyForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // std::exchange returns the old flag, so only the first show fills the list.
  if (std::exchange(filled_, true))
    return;
  // With signals blocked, filling and selecting row 0 do not fire StatusListClick, which is called
  // once by hand below. With no statuses nothing is visited, and closing stores without reading
  // the controls.
  const QSignalBlocker quiet(statuses_);
  statuses_->addItems(ReadReleaseLists(database_, product_, release_).defectStatus);
  if (statuses_->count() == 0)
    return;
  statuses_->setCurrentRow(0);
  StatusListClick();
}

NotifyRule TNotifyForm::shownRule() const {
  NotifyRule rule;
  rule.active = active_->isChecked();
  const QString text = recipients_->toPlainText();
  // Blank or whitespace-only text is stored as an empty string, not as empty lines.
  rule.recipients = text.trimmed().isEmpty() ? QString() : MemoText(text.split(QLatin1Char('\n')));
  for (const auto &[box, flag] : people_)
    rule.*flag = box->isChecked();
  return rule;
}

void TNotifyForm::showRule() {
  const NotifyRule &rule = edit_.rule();
  active_->setChecked(rule.active);
  recipients_->setPlainText(MemoLines(rule.recipients).join(QLatin1Char('\n')));
  for (const auto &[box, flag] : people_)
    box->setChecked(rule.*flag);
  const bool editable = !edit_.readOnly();
  for (QWidget *control : std::initializer_list<QWidget *>{active_, addressBtn_})
    control->setEnabled(editable);
  recipients_->setReadOnly(!editable);
  for (const auto &[box, flag] : people_)
    box->setEnabled(editable);
  lockLbl_->setText(edit_.lockMessage());
  lockLbl_->setVisible(!editable);
}

// The controls still show the rule of the status being left, so they go to edit_ before visit
// moves it on; in the reverse order the edits would land on the new status.
void TNotifyForm::StatusListClick() {
  if (!edit_.status().isEmpty())
    edit_.setRule(shownRule());
  const QListWidgetItem *item = statuses_->currentItem();
  if (!item)
    return;
  edit_.visit(item->text());
  showRule();
}

void TNotifyForm::AddressBtnClick() {
  TRACE_ROUTINE("TNotifyForm", "AddressBtnClick");
  // Only trimmed, non-blank lines are offered to the address form; cancelling it leaves the memo
  // as it was.
  QStringList lines;
  for (const QString &line : recipients_->toPlainText().split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty())
      lines << line.trimmed();
  TAddressForm form(database_, lines, QStringLiteral("Select Notification Recipients"), QStringLiteral("Notify"),
                    this);
  if (form.exec() == QDialog::Accepted)
    recipients_->setPlainText(form.recipients().join(QLatin1Char('\n')));
}

void TNotifyForm::CloseBtnClick() {
  TRACE_ROUTINE("TNotifyForm", "CloseBtnClick");
  if (!edit_.status().isEmpty())
    edit_.setRule(shownRule());
  edit_.store();
  accept();
}

void TNotifyForm::reject() {
  CloseBtnClick();
}
