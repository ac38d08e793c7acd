#pragma once
// The upkeep of the notification rules when releases and programs come into being:
// one rule per status of the release, for the release as a whole (program empty) or
// for one program. Deciding whom a saved defect's notice reaches is the mail
// subsystem's; these routines only keep the rule records.

#include <QString>

#include <memory>

namespace db {
class Database;
}

// Inserts, for every status of the release's status list in list order, the rule
// (product, release, program, status) that does not exist yet, in force and with
// nobody to notify. Existing rules are left as they are; a release that is not stored
// has no statuses and gets no rules.
void CreateDefaultNotifications(const std::shared_ptr<db::Database> &database, const QString &product,
                                const QString &release, const QString &program);
