#pragma once
// Bringing a data directory made by an older layout of the tables to the current one.
// There is no version number: the layout is the version. Each step tests the layout, and
// its test and every action of it run in one write transaction, the test made again once
// the write lock is held. So a step runs at most once even when two stations start
// together, and a step broken off (a crash, a full disk) is done whole at the next start.
// A current directory passes untouched.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Database;
}

struct SchemaUpgradeInputs {
  // The product whose customer data the old Customer fields held: the product the
  // station worked in last. When this directory has no release of it, the first
  // product of the releases.
  QString lastProduct;
  // Rewrites the descriptions of the built-in report entries; called in the step that
  // gives the Reports table its Description field.
  std::function<void(const std::shared_ptr<db::Database> &)> updateReportDescriptions;
};

// The step that adds the indexes the data model gained after the old layouts; it runs
// after step 35 (36 and 37 move the station's settings, UpgradeDataDirectory).
inline constexpr int AddIndexesStep = 38;

// Creates every table of the data model that the directory lacks, except ReqdFlds and
// SevOrder, which CheckDatabaseChanges makes together with their rows. Returns the
// names of the tables made.
QStringList CheckNewTables(db::Database &database);

// Runs every step whose test holds, in order, and returns their numbers (1 to 35, then
// AddIndexesStep). An engine error ends it at that step with nothing of the step done,
// the steps before it kept. A step that is due while another station runs the program
// is ErrUpgradeWhileInUse: another station's open tables would no longer match them.
QList<int> CheckDatabaseChanges(const std::shared_ptr<db::Database> &database, const SchemaUpgradeInputs &inputs);
