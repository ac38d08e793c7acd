/*
 * Brings an opened data directory up to date in a fixed order: the missing tables first, then the
 * due upgrade steps together with the two extra steps passed here, then the station's registry
 * values moved into their categories.
 */
#include "reports/data_directory_upgrade.h"

#include "app/startup.h"
#include "base/call_trace.h"
#include "base/debug_log.h"
#include "data/engine.h"
#include "data/schema_upgrade.h"
#include "reports/report_catalogue.h"

void UpgradeDataDirectory(const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("dbupdate", "UpgradeDataDirectory");
  CheckNewTables(*database);
  CheckDatabaseChanges(database, {StationLastProduct(), UpdateReportDescriptions});
  DebugLog(QStringLiteral("CheckDatabaseChanges - Move registry values into categories"));
  MoveRegistryValuesIntoCategories();
  DebugLog(QStringLiteral("CheckDatabaseChanges - Done moving registry entries; re-read them now."));
  DebugLog(QStringLiteral("CheckDatabaseChanges - Complete"));
}
