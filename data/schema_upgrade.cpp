/*
 * Brings an older database's layout up to the data model. CheckNewTables creates each model table
 * that is missing, except ReqdFlds and SevOrder, which steps 34 and 35 create.
 * CheckDatabaseChanges runs the numbered steps of upgradeSteps in list order. Each Step pairs a
 * test of whether it is still due with an action, and runStep repeats that test inside a
 * transaction, refuses to go on while another station holds locks on UserLock, and commits once
 * the action has run. Steps that are not due are skipped, so a database that is already up to date
 * is left unchanged and the call can be repeated.
 */
#include "data/schema_upgrade.h"

#include "base/call_trace.h"
#include "base/debug_log.h"
#include "data/data_model.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"

#include <algorithm>

namespace {

using db::Database;
using db::FieldType;

// A step whose test finds nothing to do is skipped; the number is what CheckDatabaseChanges
// reports when the step has run.
struct Step {
  int number;
  const char *log;  // empty: the step logs nothing
  std::function<bool(Database &)> due;
  std::function<void(const std::shared_ptr<Database> &)> action;
};

// The pointer returned points into `fields`, so the caller must keep that list alive as long as it
// uses the pointer. Names are matched ignoring case, and a missing table gives nullptr.
const db::FieldDef *findField(Database &database, const QString &table, const QString &field,
                              QList<db::FieldDef> &fields) {
  if (!database.tableExists(table))
    return nullptr;
  fields = database.fieldDefs(table);
  for (const auto &candidate : fields)
    if (candidate.name.compare(field, Qt::CaseInsensitive) == 0)
      return &candidate;
  return nullptr;
}

bool hasField(Database &database, const QString &table, const QString &field) {
  QList<db::FieldDef> fields;
  return findField(database, table, field, fields) != nullptr;
}

// A table that exists without the field: a table that is missing altogether is made
// whole by CheckNewTables, not field by field.
std::function<bool(Database &)> lacks(const char *table, const char *field) {
  return [=](Database &database) { return database.tableExists(table) && !hasField(database, table, field); };
}

// Used where the field belongs to the old layout, so the step is due while the field is still
// there.
std::function<bool(Database &)> has(const char *table, const char *field) {
  return [=](Database &database) { return hasField(database, table, field); };
}

// A text field narrower than `width` (the old layouts' widths all were).
std::function<bool(Database &)> narrowerThan(const char *table, const char *field, int width) {
  // A field that is missing or not text is never due: a Text field of 80 with width 200 is due,
  // while a 200-wide field or an Integer field is not.
  return [=](Database &database) {
    QList<db::FieldDef> fields;
    const db::FieldDef *found = findField(database, table, field, fields);
    return found && found->type == FieldType::Text && found->size < width;
  };
}

// Each statement is given as the lines that make it.
std::function<void(const std::shared_ptr<Database> &)> run(QList<QStringList> statements) {
  // The lines are joined with no separator, so each line carries its own trailing space or comma;
  // the statements run in the order given.
  return [statements = std::move(statements)](const std::shared_ptr<Database> &database) {
    for (const auto &lines : statements)
      database->execute(lines.join(QString()));
  };
}

std::function<void(const std::shared_ptr<Database> &)> widen(const char *table, const char *field, int width) {
  return [=](const std::shared_ptr<Database> &database) {
    // Only the size is set on the change.
    db::FieldChange change;
    change.size = width;
    database->changeField(table, field, change);
  };
}

// A step that widens one text field to the width of the data model.
Step widening(int number, const char *log, const char *table, const char *field, int width) {
  return {number, log, narrowerThan(table, field, width), widen(table, field, width)};
}

void createModelTable(Database &database, const char *table) {
  // The table is built from the data model's definition of that name.
  database.createTable(*db::DataModelTable(table));
}

QString firstProductOfTheReleases(const std::shared_ptr<Database> &database) {
  db::Query products(database, QStringLiteral("Select Distinct Product From Release Order by Product"));
  products.open();
  // Gives the first product in sort order that has a release, or an empty string when Release has
  // no rows.
  return products.eof() ? QString() : products.asString(QStringLiteral("Product"));
}

// The old Customer table held one product's purchase and support data; it moves to
// CustProd under that product.
bool hasReleasesOf(const std::shared_ptr<Database> &database, const QString &product) {
  // True when at least one Release row belongs to the product.
  db::Query releases(database, QStringLiteral("Select Release From Release Where Product = '") + FixQuote(product) +
                                   QLatin1Char('\''));
  releases.open();
  return !releases.eof();
}

void moveCustomerProductData(const std::shared_ptr<Database> &database, const QString &lastProduct) {
  // The station's last product may be one of another data directory.
  const QString product =
      hasReleasesOf(database, lastProduct) ? lastProduct : firstProductOfTheReleases(database);
  db::Table customers(database, QStringLiteral("Customer"));
  customers.setReadOnly(true);
  customers.open();
  db::Table custProd(database, QStringLiteral("CustProd"));
  custProd.open();
  // Each Customer row becomes one CustProd row for the chosen product; an existing row for that
  // customer and product is deleted first, so each pair appears once.
  for (; !customers.eof(); customers.next()) {
    const QVariant customer = customers.value(QStringLiteral("Customer"));
    if (custProd.findKey({customer, product}))
      custProd.deleteRecord();
    custProd.insert();
    custProd.setValue(QStringLiteral("Customer"), customer);
    custProd.setValue(QStringLiteral("Product"), product);
    // The old field "Purchase Date" becomes PurchaseDate; the seven fields below keep their names.
    custProd.setValue(QStringLiteral("PurchaseDate"), customers.value(QStringLiteral("Purchase Date")));
    for (const char *field : {"Notes", "SupportActive", "SupportType", "SupportExpires", "Licenses", "Options", "Active"})
      custProd.setValue(QString::fromLatin1(field), customers.value(QString::fromLatin1(field)));
    custProd.post();
  }
}

// The four old yes-or-no rights become positions of the Rights text, counted from 1.
void convertOldRights(const std::shared_ptr<Database> &database) {
  db::Table users(database, QStringLiteral("UserSec"));
  users.open();
  for (; !users.eof(); users.next()) {
    QString rights = users.asString(QStringLiteral("Rights"));
    const auto grant = [&rights](int from, int to) {
      // Positions count from 1: grant(4, 6) sets the characters at indexes 3 to 5.
      for (int position = from; position <= to; ++position)
        rights[position - 1] = QLatin1Char('1');
    };
    if (users.asBoolean(QStringLiteral("ProgramEdit"))) {
      grant(4, 6);
      grant(58, 61);
    }
    if (users.asBoolean(QStringLiteral("DefectEdit")))
      grant(7, 56);
    if (users.asBoolean(QStringLiteral("ReleaseEdit")))
      grant(1, 3);
    if (users.asBoolean(QStringLiteral("SecurityEdit")))
      grant(57, 57);
    // Positions 62 to 64 are set for every user, whatever the old rights were.
    grant(62, 64);
    // Step 11 has already filled Rights with 128 "0" characters, so every position written here
    // exists.
    users.edit();
    users.setValue(QStringLiteral("Rights"), rights);
    users.post();
  }
}

void createAndFillSevOrder(const std::shared_ptr<Database> &database) {
  createModelTable(*database, "SevOrder");
  db::Query releases(database, QStringLiteral("Select Product, Release, SeverityList From Release"));
  releases.open();
  // Each release's SeverityList memo supplies the ranked severities for its rows.
  for (; !releases.eof(); releases.next())
    PopulateSevOrderTable(database, releases.asString(QStringLiteral("Product")),
                          releases.asString(QStringLiteral("Release")),
                          MemoLines(releases.asString(QStringLiteral("SeverityList"))));
}

// The secondary indexes of the model that a table lacks (by name).
QList<std::pair<QString, db::IndexDef>> missingIndexes(Database &database) {
  QList<std::pair<QString, db::IndexDef>> missing;
  for (const db::TableDef &model : db::DataModelTables()) {
    if (!database.tableExists(model.name))
      continue;
    const db::TableDef real = database.tableDef(model.name);
    for (const db::IndexDef &index : model.indexes) {
      // Primary indexes are skipped; only secondary indexes are compared, by name and ignoring
      // case, so an index with the right name but another layout counts as present.
      if (index.primary)
        continue;
      const bool present = std::any_of(real.indexes.begin(), real.indexes.end(), [&index](const db::IndexDef &held) {
        return held.name.compare(index.name, Qt::CaseInsensitive) == 0;
      });
      if (!present)
        missing.append({model.name, index});
    }
  }
  return missing;
}

QList<Step> upgradeSteps(const SchemaUpgradeInputs &inputs) {
  // 128 characters, matching the CHAR(128) of the Rights field that step 11 adds.
  const QString allZeros(128, QLatin1Char('0'));
  return {
      {1, "CheckDatabaseChanges - Updating Release table", lacks("Release", "Hidden"),
       run({{"ALTER TABLE \"Release\" ADD Hidden BOOLEAN "}, {"UPDATE \"Release\" SET Hidden = FALSE "}})},
      {2, "CheckDatabaseChanges - Updating Attachments table", lacks("Attach", "StorageFile"),
       run({{"ALTER TABLE \"Attach\" ADD FileDate DATE, ", "ADD FileTime TIME, ", "ADD FileSize INTEGER, ",
             "ADD StorageFile CHAR(255) "},
            {"UPDATE \"Attach\" SET StorageFile = FileName "}})},
      {3, "CheckDatabaseChanges - Updating Filters table", lacks("Filters", "CustomerName"),
       run({{"ALTER TABLE \"Filters\" ADD CustomerName CHAR(40)"},
            {"UPDATE \"Filters\" SET CustomerName = \"(any customer)\""}})},
      {4, "", lacks("Filters", "GroupName"),
       run({{"ALTER TABLE \"Filters\" ADD GroupName CHAR(25)"}, {"UPDATE \"Filters\" SET GroupName = \"(any group)\""}})},
      {5, "CheckDatabaseChanges - Updating Filters table (SubmittedFilter)", lacks("Filters", "SubmittedFilter"),
       run({{"ALTER TABLE \"Filters\" ADD SubmittedFilter INTEGER"}, {"UPDATE \"Filters\" SET SubmittedFilter = ", "0"}})},
      {6, "CheckDatabaseChanges - Updating Defects table", lacks("Defect", "Selected"),
       run({{"ALTER TABLE \"Defect\" ADD Selected BOOLEAN"}})},
      {7, "CheckDatabaseChanges - Updating Defects table - add Submitted", lacks("Defect", "Submitted"),
       run({{"ALTER TABLE \"Defect\" ADD Submitted BOOLEAN"}, {"UPDATE \"Defect\" SET Submitted = False"}})},
      {8, "CheckDatabaseChanges - Updating Customer table", has("Customer", "Purchase Date"),
       [lastProduct = inputs.lastProduct](const std::shared_ptr<Database> &database) {
         // The data is copied into CustProd before the old columns are dropped, since the drop
         // removes what it would copy.
         moveCustomerProductData(database, lastProduct);
         run({{"ALTER TABLE \"Customer\" ", "DROP Customer.\"SupportActive\" , ", "DROP Customer.\"SupportType\" , ",
               "DROP Customer.\"SupportExpires\" , ", "DROP Customer.\"Licenses\" , ", "DROP Customer.\"Options\" , ",
               "DROP Customer.\"Active\" , ", "DROP Customer.\"Purchase Date\""}})(database);
       }},
      {9, "", lacks("Customer", "Province"), run({{"ALTER TABLE \"Customer\" ADD Province CHAR(20),", "ADD Country CHAR(20)"}})},
      {10, "CheckDatabaseChanges - Updating Security table", lacks("UserSec", "AllProducts"),
       run({{"ALTER TABLE \"UserSec\" ADD AllProducts BOOLEAN, ", "ADD Products BLOB(200,1)"},
            {"UPDATE \"UserSec\" SET AllProducts = True"}})},
      {11, "CheckDatabaseChanges - Adding Security table Rights field", lacks("UserSec", "Rights"),
       [allZeros](const std::shared_ptr<Database> &database) {
         // Rights is created and filled with zeros, the old rights are copied into it, and only
         // then are the four old fields dropped, since convertOldRights reads them.
         run({{"ALTER TABLE \"UserSec\" ADD Rights CHAR(128) "}, {"UPDATE \"UserSec\" SET Rights = '", allZeros, "'"}})(
             database);
         convertOldRights(database);
         run({{"ALTER TABLE \"UserSec\" DROP ReleaseEdit, ", "DROP ProgramEdit, ", "DROP DefectEdit, ",
               "DROP SecurityEdit "}})(database);
       }},
      {12, "CheckDatabaseChanges - Updating Correction table", lacks("Correct", "EstProgHrs"),
       run({{"ALTER TABLE \"Correct\" ADD EstProgHrs DECIMAL(8,3), ", "ADD ActProgHrs DECIMAL(8,3), ",
             "ADD EstTestHrs DECIMAL(8,3), ", "ADD ActTestHrs DECIMAL(8,3) "},
            {"UPDATE \"Correct\" SET EstProgHrs = 0, ", "ActProgHrs = 0, ", "EstTestHrs = 0, ", "ActTestHrs = 0 "}})},
      {13, "", lacks("UserSec", "UserPassword"),
       run({{"ALTER TABLE \"UserSec\" ADD UserPassword CHAR(80) "}, {"UPDATE \"UserSec\" SET UserPassword = '' "}})},
      {14, "CheckDatabaseChanges - Updating Reports table", lacks("Reports", "Description"),
       [update = inputs.updateReportDescriptions](const std::shared_ptr<Database> &database) {
         run({{"ALTER TABLE \"Reports\" ADD Description CHAR(250)"}})(database);
         // The description update is optional: without it the new field is only added.
         if (update)
           update(database);
       }},
      {15, "CheckDatabaseChanges - Updating Resources table", lacks("Resource", "EMailAddr"),
       run({{"ALTER TABLE \"Resource\" ADD EMailAddr CHAR(40)"}})},
      {16, "CheckDatabaseChanges - Updating Notifications table", lacks("Notify", "AssignedTo"),
       run({{"ALTER TABLE \"Notify\" ADD AssignedTo BOOLEAN, ", "ADD ReportedBy BOOLEAN, ", "ADD OriginTech BOOLEAN, ",
             "ADD WorkAroundTech BOOLEAN, ", "ADD Programmer BOOLEAN, ", "ADD Tester BOOLEAN "},
            {"UPDATE \"Notify\" SET AssignedTo = False, ", "ReportedBy = False, ", "OriginTech = False, ",
             "WorkAroundTech = False, ", "Programmer = False, ", "Tester = False "}})},
      widening(17, "CheckDatabaseChanges - Expanding Defect Summary field", "Defect", "Summary", 200),
      {18, "CheckDatabaseChanges - Changing Defect Error field type",
       [](Database &database) {
         QList<db::FieldDef> fields;
         const db::FieldDef *error = findField(database, QStringLiteral("Defect"), QStringLiteral("Error"), fields);
         // Only a numeric Error field is converted; once it is Text the step is no longer due.
         return error && (error->type == FieldType::Integer || error->type == FieldType::Short ||
                          error->type == FieldType::Number);
       },
       [](const std::shared_ptr<Database> &database) {
         db::FieldChange change;
         change.type = FieldType::Text;
         change.size = 16;
         database->changeField(QStringLiteral("Defect"), QStringLiteral("Error"), change);
       }},
      widening(19, "CheckDatabaseChanges - Updating Programs table", "Program", "Program", 60),
      widening(20, "", "Program", "Description", 80),
      widening(21, "CheckDatabaseChanges - Expanding Program field size in Defect table", "Defect", "Program", 60),
      widening(22, "CheckDatabaseChanges - Expanding Program field size in Attachment table", "Attach", "Program", 60),
      widening(23, "CheckDatabaseChanges - Expanding Program field size in Correction table", "Correct", "Program", 60),
      widening(24, "CheckDatabaseChanges - Expanding Program field size in Customer Defect table", "CustDef", "Program", 60),
      widening(25, "CheckDatabaseChanges - Expanding Program field size in Groups table", "Groups", "Program", 60),
      widening(26, "CheckDatabaseChanges - Expanding Program field size in Notifications table", "Notify", "Program", 60),
      widening(27, "CheckDatabaseChanges - Expanding Program field size in Origin table", "Origin", "Program", 60),
      widening(28, "CheckDatabaseChanges - Expanding Program field size in Workaround table", "Workarnd", "Program", 60),
      widening(29, "CheckDatabaseChanges - Expanding Original Release field size in Origin table", "Origin", "Original Release", 20),
      widening(30, "CheckDatabaseChanges - Expanding Email Address field size in Resources table", "Resource", "EMailAddr", 200),
      widening(31, "CheckDatabaseChanges - Expanding Email Address field size in Customer table", "Customer", "EMailAddr", 200),
      widening(32, "CheckDatabaseChanges - Expanding Program field size in Call Header table", "CallHdr", "Program", 60),
      widening(33, "CheckDatabaseChanges - Expanding Program field size in Defect Changes table", "DefChgs", "Program", 60),
      {34, "CheckDatabaseChanges - Create Required Fields table",
       [](Database &database) { return !database.tableExists(QStringLiteral("ReqdFlds")); },
       [](const std::shared_ptr<Database> &database) { createModelTable(*database, "ReqdFlds"); }},
      {35, "CheckDatabaseChanges - Create Severity Order table",
       [](Database &database) { return !database.tableExists(QStringLiteral("SevOrder")); }, createAndFillSevOrder},
      {AddIndexesStep, "CheckDatabaseChanges - Adding indexes",
       [](Database &database) { return !missingIndexes(database).isEmpty(); },
       [](const std::shared_ptr<Database> &database) {
         // The list is worked out again here, inside the step's transaction, rather than taken
         // from the test.
         for (const auto &[table, index] : missingIndexes(*database))
           database->addIndex(table, index);
       }},
  };
}

// True when the step ran.
bool runStep(const std::shared_ptr<Database> &database, const Step &step) {
  // The first test, outside any transaction, lets a step that is not due be skipped without
  // opening one.
  if (!step.due(*database))
    return false;
  Database::Transaction transaction(*database);
  // Another station starting at the same time may have done it while this one waited.
  if (!step.due(*database))
    return false;
  // Each running copy of the program holds a lock on UserLock; this one has not signed
  // in yet, so any lock there is another station's.
  if (database->tableExists(QStringLiteral("UserLock")) && database->recordLockCount(QStringLiteral("UserLock")) > 0)
    throw db::EngineError(db::ErrUpgradeWhileInUse, db::EngineErrorText(db::ErrUpgradeWhileInUse));
  // An empty log text starts with a null character, so these steps write nothing to the log.
  if (*step.log)
    DebugLog(QString::fromLatin1(step.log));
  // If the action throws, commit is not reached and the exception passes to the caller, ending
  // CheckDatabaseChanges.
  step.action(database);
  transaction.commit();
  return true;
}

}  // namespace

QStringList CheckNewTables(Database &database) {
  TRACE_ROUTINE("dbupdate", "CheckNewTables");
  QStringList made;
  for (const db::TableDef &model : db::DataModelTables()) {
    // These two are left to steps 34 and 35 of CheckDatabaseChanges, which create them; step 35
    // also fills SevOrder.
    if (model.name == QLatin1String("ReqdFlds") || model.name == QLatin1String("SevOrder"))
      continue;
    if (database.tableExists(model.name))
      continue;
    // Each missing table gets its own transaction, so the tables made before a failure stay made.
    Database::Transaction transaction(database);
    if (!database.tableExists(model.name)) {  // made by another station meanwhile
      database.createTable(model);
      made << model.name;
    }
    transaction.commit();
  }
  // The names of the tables this call created, in model order; empty when none were missing.
  return made;
}

QList<int> CheckDatabaseChanges(const std::shared_ptr<Database> &database, const SchemaUpgradeInputs &inputs) {
  TRACE_ROUTINE("dbupdate", "CheckDatabaseChanges");
  DebugLog(QStringLiteral("Checking for database changes."));
  QList<int> ran;
  // Steps run in list order and a later step may rely on an earlier one; the numbers returned are
  // those of the steps that ran, in that order.
  for (const Step &step : upgradeSteps(inputs))
    if (runStep(database, step))
      ran << step.number;
  return ran;
}
