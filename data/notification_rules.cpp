/*
 * Inserts, for each defect status of a release, the notification rule keyed by product, release,
 * program and status that is missing, skipping those that already exist; a release that cannot be
 * found has no statuses, so it gets no rules.
 */
#include "data/notification_rules.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/release_lists.h"

void CreateDefaultNotifications(const std::shared_ptr<db::Database> &database, const QString &product,
                                const QString &release, const QString &program) {
  TRACE_ROUTINE("bugsubs", "CreateDefaultNotifications");
  const QStringList statuses = ReadReleaseLists(database, product, release).defectStatus;
  db::Table rules(database, QStringLiteral("notify.db"));
  rules.open();
  for (const QString &status : statuses) {
    // An existing rule keeps its settings, so calling this again after statuses are added only
    // adds rules for the new ones.
    if (rules.findKey({product, release, program, status}))
      continue;
    rules.insert();
    rules.setValue(QStringLiteral("Product"), product);
    rules.setValue(QStringLiteral("Release"), release);
    rules.setValue(QStringLiteral("Program"), program);
    rules.setValue(QStringLiteral("Status"), status);
    rules.setValue(QStringLiteral("Active"), true);
    rules.setValue(QStringLiteral("Recipients"), QString());
    // Every person flag starts off, which together with the empty Recipients means the new rule
    // notifies nobody.
    for (const char *person : {"AssignedTo", "ReportedBy", "OriginTech", "WorkAroundTech", "Programmer", "Tester"})
      rules.setValue(QLatin1String(person), false);
    rules.post();
  }
}
