#pragma once
// What every program does with a data directory it has opened, before it uses it:
// brings the tables to the current layout and the station's stored values into their
// current keys.

#include <memory>

namespace db {
class Database;
}

// Makes the missing tables, runs the due upgrade steps (data/schema_upgrade.h) and moves
// the station's old registry values into their keys; the caller reads its preferences
// again afterwards. EngineError, the steps before the failing one kept, when a step
// cannot be done.
void UpgradeDataDirectory(const std::shared_ptr<db::Database> &database);
