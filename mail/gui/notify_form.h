#pragma once
// "Set Notification": the rules of one program (or of the release, program empty), one
// per status: whether a save in that status is told, to whom, and which of the people
// on the defect hear of it. The rule of the status shown is held in edit while it is
// shown; one another administrator holds is shown read-only with the engine's message.

#include "mail/notify_rule.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TNotifyForm : public QDialog {
  Q_OBJECT
public:
  TNotifyForm(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
              const QString &program, QWidget *parent = nullptr);

  void StatusListClick();
  void AddressBtnClick();
  // Stores the rule shown and closes.
  void CloseBtnClick();

protected:
  void showEvent(QShowEvent *event) override;
  void reject() override;  // Escape closes as "&Close" does

private:
  NotifyRule shownRule() const;
  void showRule();

  std::shared_ptr<db::Database> database_;
  QString product_, release_;
  NotifyRuleEdit edit_;
  QListWidget *statuses_;
  QCheckBox *active_;
  QPlainTextEdit *recipients_;
  QPushButton *addressBtn_;
  QLabel *lockLbl_;
  std::vector<std::pair<QCheckBox *, bool NotifyRule::*>> people_;
  bool filled_ = false;
};
