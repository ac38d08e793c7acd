/*
 * Builds a data directory in the oldest table layout for the upgrade tests. It creates a current
 * database, drops every table that the oldest layout lacked or had in another form, then recreates
 * each table of oldTables from its current definition worked back to the old one, and fills in a
 * few records. Each OldTable entry names fields to remove, text widths to narrow and old fields to
 * append. withoutField leaves one appended field and its write out of everything. The order
 * create, drop, recreate, insert is required, since each step works on what the one before left.
 */
#include "tests/support/oldest_layout.h"

#include "data/data_model.h"
#include "data/engine.h"
#include "tests/support/temp_data_directory.h"

#include <QDate>
#include <QDir>

#include <sqlite3.h>

#include <stdexcept>

namespace {

using db::FieldDef;
using db::FieldType;

// How a table of the model looked in the oldest layout.
struct OldTable {
  // A table name of the current model; oldDefinition dereferences the model's lookup for it
  // without a check.
  const char *name;
  QStringList without;                   // fields added later
  // Each pair sets that field's size; a name that is not in the table changes nothing.
  QList<std::pair<QString, int>> widths;  // text fields widened later
  // Appended after the current fields, in this order.
  QList<FieldDef> oldFields;             // fields dropped later, at the end
};

// Built once, on the first call, and shared by every later call.
const QList<OldTable> &oldTables() {
  static const QList<OldTable> tables{
      {"Release", {"Hidden"}, {}, {}},
      {"Program", {}, {{"Program", 20}, {"Description", 40}}, {}},
      {"Defect", {"Selected", "Submitted"}, {{"Program", 20}, {"Summary", 80}}, {}},
      {"Origin", {}, {{"Program", 20}, {"Original Release", 12}}, {}},
      {"Workarnd", {}, {{"Program", 20}}, {}},
      {"Correct", {"EstProgHrs", "ActProgHrs", "EstTestHrs", "ActTestHrs"}, {{"Program", 20}}, {}},
      {"Attach", {"FileDate", "FileTime", "FileSize", "StorageFile"}, {{"Program", 20}}, {}},
      {"Customer",
       {"Province", "Country"},
       {{"EMailAddr", 40}},
       {{"SupportActive", FieldType::Boolean, 0, 0},
        {"SupportType", FieldType::Text, 20, 0},
        {"SupportExpires", FieldType::Date, 0, 0},
        {"Licenses", FieldType::Integer, 0, 0},
        {"Options", FieldType::Integer, 0, 0},
        {"Active", FieldType::Boolean, 0, 0},
        {"Purchase Date", FieldType::Date, 0, 0}}},
      {"CustDef", {}, {{"Program", 20}}, {}},
      {"Groups", {}, {{"Program", 20}}, {}},
      {"Notify", {"AssignedTo", "ReportedBy", "OriginTech", "WorkAroundTech", "Programmer", "Tester"}, {{"Program", 20}}, {}},
      {"Resource", {"EMailAddr"}, {}, {}},
      {"UserSec",
       {"AllProducts", "Products", "Rights", "UserPassword"},
       {},
       {{"ReleaseEdit", FieldType::Boolean, 0, 0},
        {"ProgramEdit", FieldType::Boolean, 0, 0},
        {"DefectEdit", FieldType::Boolean, 0, 0},
        {"SecurityEdit", FieldType::Boolean, 0, 0}}},
      {"Filters", {"CustomerName", "GroupName", "SubmittedFilter"}, {}, {}},
      {"Reports", {"Description"}, {}, {}},
      {"CallHdr", {}, {{"Program", 20}}, {}},
  };
  return tables;
}

// Tables the oldest layout did not have at all.
const QStringList AddedTables{"CustProd", "DefChgs", "ReqdFlds", "SevOrder"};

// Works back from the current definition: for Customer, Province and Country go, EMailAddr narrows
// to 40 and the seven product fields are appended at the end.
db::TableDef oldDefinition(const OldTable &old, const QString &withoutField) {
  db::TableDef definition = *db::DataModelTable(old.name);
  definition.fields.removeIf([&old](const FieldDef &field) { return old.without.contains(field.name); });
  for (auto &field : definition.fields) {
    for (const auto &[name, width] : old.widths)
      if (field.name == name)
        field.size = width;
    // The old layout held Defect's Error as a plain integer, whatever type the model gives it now.
    if (definition.name == QLatin1String("Defect") && field.name == QLatin1String("Error"))
      field = {field.name, FieldType::Integer, 0, 0};
  }
  // withoutField is matched only against appended old fields, so "SecurityEdit" drops just that
  // UserSec field; names in without are removed whatever withoutField is.
  for (const FieldDef &field : old.oldFields)
    if (field.name != withoutField)
      definition.fields << field;
  // Secondary indexes are stripped; only the primary index stays.
  definition.indexes.removeIf([](const db::IndexDef &index) { return !index.primary; });
  return definition;
}

// Works on faultbk.sqlite in the directory directly through SQLite; the first DROP that fails
// throws with SQLite's own message.
void dropTables(const QString &directory, const QStringList &tables) {
  sqlite3 *connection = nullptr;
  if (sqlite3_open(QDir(directory).filePath(QStringLiteral("faultbk.sqlite")).toUtf8().constData(), &connection) !=
      SQLITE_OK)
    throw std::runtime_error("cannot open the fixture's database");
  for (const QString &table : tables) {
    const QByteArray sql = "DROP TABLE \"" + table.toUtf8() + "\"";
    if (sqlite3_exec(connection, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(connection));
  }
  sqlite3_close(connection);
}

// Release 1.0 carries a CR LF separated severity list and 2.0 none; Defect 7 has a numeric Error;
// Acme fills every old product field of Customer while Bolt sets only Licenses.
void addRecords(const std::shared_ptr<db::Database> &database, const QString &withoutField) {
  using oldest::Product;
  InsertRecord(database, "Release",
               {{"Product", Product}, {"Release", oldest::ReleaseWithSeverities},
                {"SeverityList", "Low\r\nMedium\r\nHigh\r\n"}});
  InsertRecord(database, "Release", {{"Product", Product}, {"Release", oldest::ReleaseWithoutSeverities}});
  InsertRecord(database, "Program",
               {{"Product", Product}, {"Release", oldest::ReleaseWithSeverities}, {"Program", "widget.exe"},
                {"Description", "The widget"}});
  InsertRecord(database, "Defect",
               {{"Product", Product}, {"Release", oldest::ReleaseWithSeverities}, {"Program", "widget.exe"},
                {"Defect", 7}, {"Error", 42}, {"Summary", "Crashes on start"}});
  InsertRecord(database, "Correct",
               {{"Product", Product}, {"Release", oldest::ReleaseWithSeverities}, {"Program", "widget.exe"},
                {"Defect", 7}, {"Programmer", "Ann"}});
  InsertRecord(database, "Attach",
               {{"Product", Product}, {"Release", oldest::ReleaseWithSeverities}, {"Program", "widget.exe"},
                {"Defect", 7}, {"FileName", "/home/ann/crash.log"}});
  InsertRecord(database, "Notify",
               {{"Product", Product}, {"Release", oldest::ReleaseWithSeverities}, {"Program", "widget.exe"},
                {"Status", "Fixed"}, {"Active", true}});
  InsertRecord(database, "Filters",
               {{"Product", Product}, {"Release", oldest::ReleaseWithSeverities}, {"Filter Name", "Mine"}});
  InsertRecord(database, "Reports",
               {{"Product", Product}, {"Release", oldest::ReleaseWithSeverities}, {"Report Name", "*Release Summary"},
                {"ReportToPrint", 10}});
  InsertRecord(database, "Resource", {{"ResourceName", "Ann"}});
  InsertRecord(database, "Customer",
               {{"Customer", "Acme"}, {"Contact", "Road Runner"}, {"EMailAddr", "rr@acme.test"}, {"Notes", "Big one"},
                {"SupportActive", true}, {"SupportType", "Gold"}, {"SupportExpires", QDate(2031, 1, 31)},
                {"Licenses", 25}, {"Options", 3}, {"Active", true}, {"Purchase Date", QDate(2001, 5, 17)}});
  InsertRecord(database, "Customer", {{"Customer", "Bolt"}, {"Licenses", 1}});
  // admin had every old right, tester could edit defects only, viewer nothing.
  const auto user = [&](const char *id, bool release, bool program, bool defect, bool security) {
    std::initializer_list<std::pair<const char *, QVariant>> fields{
        {"UserID", id}, {"ReleaseEdit", release}, {"ProgramEdit", program}, {"DefectEdit", defect}};
    InsertRecord(database, "UserSec", fields);
    // Skipped when SecurityEdit was left out, because the column it names then does not exist.
    if (withoutField != QLatin1String("SecurityEdit"))
      database->execute(QStringLiteral("UPDATE \"UserSec\" SET SecurityEdit = %1 WHERE UserID = '%2'")
                            .arg(security ? QStringLiteral("True") : QStringLiteral("False"), QLatin1String(id)));
  };
  user("admin", true, true, true, true);
  user("tester", false, false, true, false);
  user("viewer", false, false, false, false);
}

}  // namespace

void CreateOldestLayoutDirectory(const QString &directory, const QString &withoutField) {
  const auto database = db::Database::create(directory);
  // Tables the oldest layout lacked are only dropped; the tables of oldTables are dropped and then
  // recreated in their old form.
  QStringList replaced = AddedTables;
  for (const OldTable &old : oldTables())
    replaced << QString::fromLatin1(old.name);
  dropTables(directory, replaced);
  for (const OldTable &old : oldTables())
    database->createTable(oldDefinition(old, withoutField));
  addRecords(database, withoutField);
}
