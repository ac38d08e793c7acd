#pragma once
// The rule window's work on the rule records of one release or program: the statuses
// of the release, and the rule of one status held in edit (so locked for every other
// station) from the moment it is visited until it is stored. Visiting a status with no
// rule creates it with the start values: in force, naming nobody.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
class Table;
}  // namespace db

struct NotifyRule {
  bool active = true;
  QString recipients;  // one per line
  bool assignedTo = false;
  bool reportedBy = false;
  bool originTech = false;
  bool workaroundTech = false;
  bool programmer = false;
  bool tester = false;
  bool operator==(const NotifyRule &) const = default;
};

// The rule of (product, release, program, status) as stored; none when there is none.
std::optional<NotifyRule> FindNotifyRule(const std::shared_ptr<db::Database> &database, const QString &product,
                                         const QString &release, const QString &program, const QString &status);

class NotifyRuleEdit {
public:
  // The rules of the program, or of the release when `program` is empty.
  NotifyRuleEdit(std::shared_ptr<db::Database> database, QString product, QString release, QString program);
  ~NotifyRuleEdit();  // lets go of a rule not stored
  NotifyRuleEdit(const NotifyRuleEdit &) = delete;
  NotifyRuleEdit &operator=(const NotifyRuleEdit &) = delete;

  // Stores the rule being edited, then takes up the rule of `status`. Read-only, with
  // the engine's message, when another station holds it.
  void visit(const QString &status);
  QString status() const { return status_; }
  const NotifyRule &rule() const { return rule_; }
  // Changes the rule being edited (nothing while it is read-only).
  void setRule(const NotifyRule &rule);
  bool readOnly() const { return !lockMessage_.isEmpty(); }
  QString lockMessage() const { return lockMessage_; }
  // Writes the rule being edited and lets go of it.
  void store();

private:
  std::shared_ptr<db::Database> database_;
  QString product_, release_, program_;
  std::unique_ptr<db::Table> rules_;
  QString status_;
  NotifyRule rule_;
  QString lockMessage_;
};
