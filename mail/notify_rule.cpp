/*
 * Reads and writes the notice rules kept in the table "notify.db", one record per product,
 * release, program and status. FindNotifyRule looks one up read-only, for a save's notice.
 * NotifyRuleEdit keeps the table open for the rule window and holds one rule at a time in edit.
 * visit stores the rule held before it, then finds or creates the record of the new status, tries
 * to lock it and reads it into rule_. store writes rule_ back and posts it.
 */
#include "mail/notify_rule.h"

#include "base/call_trace.h"
#include "data/engine.h"

namespace {

// Each field name is paired with the NotifyRule member it is kept in, so WriteRule and ReadRule go
// through one list. A new person flag needs one entry here and no other change in these two
// functions.
const std::pair<const char *, bool NotifyRule::*> PersonFlags[] = {
    {"AssignedTo", &NotifyRule::assignedTo},         {"ReportedBy", &NotifyRule::reportedBy},
    {"OriginTech", &NotifyRule::originTech},         {"WorkAroundTech", &NotifyRule::workaroundTech},
    {"Programmer", &NotifyRule::programmer},         {"Tester", &NotifyRule::tester},
};

void WriteRule(db::Table &rules, const NotifyRule &rule) {
  rules.setValue(QStringLiteral("Active"), rule.active);
  rules.setValue(QStringLiteral("Recipients"), rule.recipients);
  for (const auto &[field, flag] : PersonFlags)
    rules.setValue(QLatin1String(field), rule.*flag);
}

NotifyRule ReadRule(const db::Table &rules) {
  NotifyRule rule;
  rule.active = rules.asBoolean(QStringLiteral("Active"));
  rule.recipients = rules.asString(QStringLiteral("Recipients"));
  for (const auto &[field, flag] : PersonFlags)
    rule.*flag = rules.asBoolean(QLatin1String(field));
  return rule;
}

}  // namespace

std::optional<NotifyRule> FindNotifyRule(const std::shared_ptr<db::Database> &database, const QString &product,
                                         const QString &release, const QString &program, const QString &status) {
  db::Table rules(database, QStringLiteral("notify.db"));
  rules.setReadOnly(true);
  rules.open();
  if (!rules.findKey({product, release, program, status}))
    return std::nullopt;
  return ReadRule(rules);
}

NotifyRuleEdit::NotifyRuleEdit(std::shared_ptr<db::Database> database, QString product, QString release,
                               QString program)
    : database_(std::move(database)), product_(std::move(product)), release_(std::move(release)),
      program_(std::move(program)), rules_(std::make_unique<db::Table>(database_, QStringLiteral("notify.db"))) {
  rules_->open();
}

NotifyRuleEdit::~NotifyRuleEdit() = default;

void NotifyRuleEdit::visit(const QString &status) {
  TRACE_ROUTINE("TNotifyForm", "StatusListClick");
  // Stored first, so the rule held so far is written and let go before another record is taken up.
  store();
  status_ = status;
  lockMessage_.clear();
  const QVariantList key{product_, release_, program_, status};
  if (!rules_->findKey(key)) {
    // Another station may add the same rule at this moment: its rule serves as well.
    rules_->insert();
    rules_->setValue(QStringLiteral("Product"), product_);
    rules_->setValue(QStringLiteral("Release"), release_);
    rules_->setValue(QStringLiteral("Program"), program_);
    rules_->setValue(QStringLiteral("Status"), status);
    WriteRule(*rules_, NotifyRule());
    // The refresh and the second findKey put the cursor on the record under this key. That record
    // is either the one just posted or the one another station posted first.
    rules_->postUnlessKeyTaken();
    rules_->refresh();
    rules_->findKey(key);
  }
  try {
    rules_->edit();
  } catch (const db::EngineError &error) {
    // Only a lock held elsewhere is expected. The rule is then still read below, but it stays
    // read-only, with the engine's text as the reason.
    if (error.code() != db::ErrRecordLocked)
      throw;
    lockMessage_ = error.text();
  }
  // Read once held: what another administrator stored meanwhile is what is edited.
  rules_->refresh();
  rule_ = ReadRule(*rules_);
}

void NotifyRuleEdit::setRule(const NotifyRule &rule) {
  if (!readOnly())
    rule_ = rule;
}

void NotifyRuleEdit::store() {
  TRACE_ROUTINE("TNotifyForm", "StoreRule");
  // There is nothing to write when the record was never taken into edit, as before the first visit
  // or when another station held it.
  if (rules_->state() != db::EditState::Edit)
    return;
  WriteRule(*rules_, rule_);
  rules_->post();
}
