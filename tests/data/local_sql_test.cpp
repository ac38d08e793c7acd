// The local SQL translator: the program's statement forms as SQLite statements, and the
// same statements run on a database made from the data model.

#include "data/data_model.h"
#include "data/engine.h"
#include "data/local_sql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QMap>
#include <QTemporaryDir>

using namespace db;

namespace {

// The data model's tables, with fields taken away to stand for an older data directory.
class ModelSchema : public SchemaLookup {
public:
  // Keys every data model table by its lower-cased name, so later lookups ignore case;
  // QMap::insert replaces an entry if two names lower-case alike.
  ModelSchema() {
    for (const auto &table : DataModelTables())
      tables_.insert(table.name.toLower(), table);
  }
  // The name goes through StripTableFileExtension and is then lower-cased, so, as the translation
  // cases show, "attach.DB", "Attach" and "DEFECT" all reach the same entry. On a miss, definition
  // is left as it was and false comes back.
  bool findTable(const QString &tableOrFileName, TableDef &definition) const override {
    const auto found = tables_.constFind(StripTableFileExtension(tableOrFileName).toLower());
    if (found == tables_.constEnd())
      return false;
    // Hands out a copy of the stored TableDef, so a caller that edits it does not change the
    // schema.
    definition = *found;
    return true;
  }
  // QMap::operator[] creates an empty TableDef for a table it does not know. The new fields go
  // after the existing ones, the same place SQLite's ADD COLUMN puts a column. Call this only
  // after the matching ALTER TABLE has run, because the translator refuses to add a field the
  // schema already has.
  void addFields(const QString &table, const QList<FieldDef> &fields) { tables_[table.toLower()].fields << fields; }
  // The table is found case-insensitively, but field names must match exactly. A name that is not
  // in the table is skipped without a sound.
  void removeFields(const QString &table, const QStringList &fields) {
    auto &definition = tables_[table.toLower()];
    for (const auto &name : fields)
      definition.fields.removeIf([&](const FieldDef &f) { return f.name == name; });
  }

private:
  // Keyed by lower-cased table name. Each value is the model's TableDef as changed by addFields
  // and removeFields.
  QMap<QString, TableDef> tables_;
};

// Joins the translated statements with newlines. Most statements give one line; an ALTER TABLE
// with several clauses gives one line per clause.
QString Translated(const QString &localSql, const SchemaLookup &schema) {
  const TranslatedStatement statement = TranslateLocalSql(localSql, schema);
  return statement.sqliteStatements.join(QStringLiteral("\n"));
}

// The same tables in a SQLite database of its own, as the engine would make them.
class ModelDatabase {
public:
  // Builds each table from the schema's current fields, so fields removed before construction give
  // an older-style table. The schema is held by reference: it must outlive the database, and later
  // changes to it affect translation but not tables already created.
  explicit ModelDatabase(const ModelSchema &schema) : schema_(schema) {
    // ":memory:" gives a private database that is gone once sqlite3_close runs in the destructor.
    sqlite3_open(":memory:", &db_);
    run("PRAGMA case_sensitive_like = ON");
    for (const auto &table : DataModelTables()) {
      TableDef definition;
      // Reads through the schema rather than the model, so removed or added fields show up in the
      // CREATE TABLE. The result is ignored because the constructor of ModelSchema put every model
      // table in the map.
      schema.findTable(table.name, definition);
      QStringList columns;
      for (const auto &field : definition.fields)
        columns << ColumnDefinition(field);
      QStringList key;
      // The primary index is dereferenced without a check, so every data model table must have
      // one. Its fields become the table's composite key.
      for (const auto &name : definition.primaryIndex()->fields)
        key << QuoteIdentifier(name);
      columns << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
      // The table name is quoted, so names that clash with SQL words, such as "Release", still
      // create.
      run(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(table.name), columns.join(QStringLiteral(", "))));
    }
  }
  ~ModelDatabase() { sqlite3_close(db_); }

  // Runs SQLite text; an error fails the test with SQLite's message.
  void run(const QString &sql) {
    // sqlite3_exec runs every statement in the text and allocates its error message. The message
    // must be released with sqlite3_free, which does nothing on null. EXPECT rather than ASSERT
    // lets the rest of the test keep running after a failed statement.
    char *error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << "\n" << (error ? error : "");
    sqlite3_free(error);
  }
  // Translates and runs a statement of the local SQL.
  void execute(const QString &localSql) {
    // Translates with the schema as it is now and runs the statements in order. An ALTER TABLE
    // gives one statement per clause, and they must run in that order.
    for (const auto &sql : TranslateLocalSql(localSql, schema_).sqliteStatements)
      run(sql);
  }
  // The rows of a local SQL SELECT, each as its fields joined with "|".
  QStringList rows(const QString &localSql) {
    // sqlite3_prepare_v2 compiles only the first statement of the text, so this is meant for a
    // single SELECT.
    const QString sql = Translated(localSql, schema_);
    sqlite3_stmt *statement = nullptr;
    QStringList result;
    // On a prepare error the failure is recorded and an empty list comes back, so the caller's
    // comparison fails as well.
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql.toStdString() << "\n" << sqlite3_errmsg(db_);
      return result;
    }
    // Stepping stops at the first result other than SQLITE_ROW, so SQLITE_DONE and any error both
    // end the loop.
    while (sqlite3_step(statement) == SQLITE_ROW) {
      QStringList fields;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto *text = sqlite3_column_text(statement, i);
        // A NULL column shows as "<null>" and empty text as "", which keeps the two apart. For
        // example, a Defect inserted with only its key fields reads back Summary as "<null>".
        fields << (text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QStringLiteral("<null>"));
      }
      // Fields are joined with '|', and callers split or count on that sign, so test values must
      // not contain it.
      result << fields.join(QLatin1Char('|'));
    }
    sqlite3_finalize(statement);
    return result;
  }
  // Whether SQLite accepts the text as one statement.
  bool prepares(const QString &sql, QString &error) {
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), -1, &statement, &tail);
    // Read before finalize so the message belongs to this prepare. On success SQLite's message
    // only says there is no error.
    error = QString::fromUtf8(sqlite3_errmsg(db_));
    // sqlite3_finalize on a null statement, which is what a failed prepare leaves, does nothing.
    sqlite3_finalize(statement);
    return rc == SQLITE_OK && tail && QByteArray(tail).trimmed().isEmpty();
  }

private:
  // A reference, not a copy: execute and rows see the fields a test adds or removes after
  // construction.
  const ModelSchema &schema_;
  sqlite3 *db_ = nullptr;
};

// One statement in the program's dialect and the exact SQLite text it must translate to. Both are
// compared character for character.
struct TranslationCase {
  const char *local;
  const char *sqlite;
};

// The statement forms the program writes, each beside the SQLite text it must become;
// every result must also be a statement SQLite accepts on the data model's tables.
const TranslationCase TranslationCases[] = {
    // The main window's initial queries and list fillers.
    {"Select all * from Program where Product = 'P1'",
     R"(SELECT ALL * FROM "Program" WHERE "Program"."Product" = 'P1' ORDER BY "Program"."Product", "Program"."Release", "Program"."Program")"},
    {"Select * From Program Where Product=''  ",
     R"(SELECT * FROM "Program" WHERE ("Program"."Product" = '' OR "Program"."Product" IS NULL) ORDER BY "Program"."Product", "Program"."Release", "Program"."Program")"},
    {"Select Release from Release where Product = 'P1' And Hidden = FALSE  Order By Release",
     R"(SELECT "Release"."Release" AS "Release" FROM "Release" WHERE "Release"."Product" = 'P1' AND coalesce("Release"."Hidden", 0) = 0 ORDER BY "Release"."Release")"},
    {"Select Filters.\"Filter Name\" from Filters where Product in ('P1') and Release in ('R1')",
     R"(SELECT "Filters"."Filter Name" AS "Filter Name" FROM "Filters" WHERE "Filters"."Product" IN ('P1') AND "Filters"."Release" IN ('R1') ORDER BY "Filters"."Product", "Filters"."Release", "Filters"."Filter Name")"},
    {"Select Distinct Product From Release Order by Product",
     R"(SELECT DISTINCT "Release"."Product" AS "Product" FROM "Release" ORDER BY "Release"."Product")"},
    // The defect listing: unqualified fields are those of the first table that has them.
    {"Select Defect.*, Origin.\"Report Date\", SevOrder.SevSort From Defect, Origin, Correct, Program, SevOrder "
     "Where  (Product = 'P1') and (Program = 'a.exe') And (Defect.Product = Origin.Product) and "
     "(Defect.Severity = SevOrder.Severity)  Order By Defect.Defect ASC ",
     R"(SELECT "Defect".*, "Origin"."Report Date" AS "Report Date", "SevOrder"."SevSort" AS "SevSort" FROM "Defect", "Origin", "Correct", "Program", "SevOrder" WHERE ("Defect"."Product" = 'P1') AND ("Defect"."Program" = 'a.exe') AND ("Defect"."Product" = "Origin"."Product") AND ("Defect"."Severity" = "SevOrder"."Severity") ORDER BY "Defect"."Defect")"},
    {"Select all CustDef.*, Defect.Summary From CustDef, Defect Where (Product = 'P1') and "
     "(Defect.Defect = CustDef.Defect) Order by Product, Release, Program, Defect, Customer",
     R"(SELECT ALL "CustDef".*, "Defect"."Summary" AS "Summary" FROM "CustDef", "Defect" WHERE ("CustDef"."Product" = 'P1') AND ("Defect"."Defect" = "CustDef"."Defect") ORDER BY "CustDef"."Product", "CustDef"."Release", "CustDef"."Program", "CustDef"."Defect", "CustDef"."Customer")"},
    // Aliases, lower-case quoted table names, result names with a path.
    {"Select all * FROM Defect D, Origin O Where  Product in ('P1') and  (D.Nature = 'Bug') and "
     " (O.Defect = D.Defect) and (O.\"Original Release\" = 'R1')",
     R"(SELECT ALL * FROM "Defect" AS "D", "Origin" AS "O" WHERE "D"."Product" IN ('P1') AND ("D"."Nature" = 'Bug') AND ("O"."Defect" = "D"."Defect") AND ("O"."Original Release" = 'R1'))"},
    {"SELECT D.Product, D.\"EXE Date\" AS D.\"EXE Date\".\"DEXEDate\", O.Technician AS O.OTechnician FROM "
     "\"workarnd\" W, \"defect\" D, \"origin\" O WHERE (D.Defect  = '12') AND (W.Defect = D.Defect)",
     R"(SELECT "D"."Product" AS "Product", "D"."EXE Date" AS "DEXEDate", "O"."Technician" AS "OTechnician" FROM "Workarnd" AS "W", "Defect" AS "D", "Origin" AS "O" WHERE ("D"."Defect" = '12') AND ("W"."Defect" = "D"."Defect"))"},
    // Table file names.
    {"Select all * from attach.DB where Defect = 3", R"(SELECT ALL * FROM "Attach" WHERE "Attach"."Defect" = 3 ORDER BY "Attach"."Product", "Attach"."Release", "Attach"."Program", "Attach"."Defect", "Attach"."FileName")"},
    {"Select \"defect.db\".Summary from \"defect.db\" where \"DEFECT\".Defect = 3",
     R"(SELECT "Defect"."Summary" AS "Summary" FROM "Defect" WHERE "Defect"."Defect" = 3 ORDER BY "Defect"."Product", "Defect"."Release", "Defect"."Program", "Defect"."Defect")"},
    {"Select all * from \"attach.DB\"", R"(SELECT ALL * FROM "Attach" ORDER BY "Attach"."Product", "Attach"."Release", "Attach"."Program", "Attach"."Defect", "Attach"."FileName")"},
    // Left joins, arithmetic and ordering by a result name.
    {"Select Defect.*, (Correct.EstProgHrs - Correct.ActProgHrs) + (Correct.EstTestHrs - Correct.ActTestHrs) As RemTotHrs "
     "From Defect LEFT JOIN Correct on  (Defect.Defect = Correct.Defect)  LEFT JOIN Program on "
     " (Defect.Program = Program.Program) Where  Product in ('P1') Order By RemTotHrs DESC ",
     R"(SELECT "Defect".*, ("Correct"."EstProgHrs" - "Correct"."ActProgHrs") + ("Correct"."EstTestHrs" - "Correct"."ActTestHrs") AS "RemTotHrs" FROM "Defect" LEFT JOIN "Correct" ON ("Defect"."Defect" = "Correct"."Defect") LEFT JOIN "Program" ON ("Defect"."Program" = "Program"."Program") WHERE "Defect"."Product" IN ('P1') ORDER BY "RemTotHrs" DESC)"},
    {"Select EstProgHrs - ActProgHrs * 2 From Correct",
     R"(SELECT "Correct"."EstProgHrs" - "Correct"."ActProgHrs" * 2 FROM "Correct" ORDER BY "Correct"."Product", "Correct"."Release", "Correct"."Program", "Correct"."Defect")"},
    {"Select Summary || Error * 2, - -Priority From Defect",
     R"(SELECT "Defect"."Summary" || ("Defect"."Error" * 2), -(-"Defect"."Priority") FROM "Defect" ORDER BY "Defect"."Product", "Defect"."Release", "Defect"."Program", "Defect"."Defect")"},
    {"Select Count(*) from Defect where Product = 'P1'",
     R"(SELECT count(*) FROM "Defect" WHERE "Defect"."Product" = 'P1')"},
    {"Select Severity, Count(*) As N, Count(Distinct Program) from Defect where Product not in ('P2') and "
     "Summary not like 'x%' and Priority not between 1 and 3 Group By Severity Having Count(*) > 1 Order By N DESC",
     R"(SELECT "Defect"."Severity" AS "Severity", count(*) AS "N", count(DISTINCT "Defect"."Program") FROM "Defect" WHERE "Defect"."Product" NOT IN ('P2') AND "Defect"."Summary" NOT LIKE 'x%' AND "Defect"."Priority" NOT BETWEEN 1 AND 3 GROUP BY "Defect"."Severity" HAVING count(*) > 1 ORDER BY "N" DESC)"},
    // Sub-selects see their own FROM list first.
    {"Select Customer, Contact From Customer  Where  Customer In (Select Customer From CustProd Where Product = 'P1')  "
     "And  UPPER(Customer) Like 'AC%'",
     R"(SELECT "Customer"."Customer" AS "Customer", "Customer"."Contact" AS "Contact" FROM "Customer" WHERE "Customer"."Customer" IN (SELECT "CustProd"."Customer" AS "Customer" FROM "CustProd" WHERE "CustProd"."Product" = 'P1') AND upper("Customer"."Customer") LIKE 'AC%' ORDER BY "Customer"."Customer")"},
    // Access rights.
    {"Select UserID from UserSec Where SubString(Rights From 57 For 1) = '1'",
     R"(SELECT "UserSec"."UserID" AS "UserID" FROM "UserSec" WHERE substr("UserSec"."Rights", 57, 1) = '1' ORDER BY "UserSec"."UserID")"},
    {"Select UserID from UserSec Where (AllProducts = True) or Not (Products Is Null)",
     R"(SELECT "UserSec"."UserID" AS "UserID" FROM "UserSec" WHERE (coalesce("UserSec"."AllProducts", 0) = 1) OR NOT (("UserSec"."Products" IS NULL OR "UserSec"."Products" = '')) ORDER BY "UserSec"."UserID")"},
    // View criteria: dates take their stored form, blanks match '' and null alike.
    {"Select all * from Defect, Origin Where (Product = 'P1') and (Origin.\"Report Date\" >= '1/5/2024') and "
     "(Origin.\"Report Date\" <= '12/31/2024') and (EstCompDate < '2/29/2024') and (ActCompDate IS NULL) and "
     "(AssignedTo IS NULL) and (Origin.Technician IS NOT NULL)",
     R"(SELECT ALL * FROM "Defect", "Origin" WHERE ("Defect"."Product" = 'P1') AND ("Origin"."Report Date" >= '2024-01-05') AND ("Origin"."Report Date" <= '2024-12-31') AND ("Defect"."EstCompDate" < '2024-02-29') AND ("Defect"."ActCompDate" IS NULL) AND (("Defect"."AssignedTo" IS NULL OR "Defect"."AssignedTo" = '')) AND (("Origin"."Technician" IS NOT NULL AND "Origin"."Technician" <> '')))"},
    {"Select all * from Defect where '1/2/2024' <= AssignedDate and ActCompDate between '3/1/2024' and \"3/31/2024\" "
     "and EstCompDate in ('1/1/2024', '') and Program in ('', 'b') and Program <> ''",
     R"(SELECT ALL * FROM "Defect" WHERE '2024-01-02' <= "Defect"."AssignedDate" AND "Defect"."ActCompDate" BETWEEN '2024-03-01' AND '2024-03-31' AND ("Defect"."EstCompDate" IN ('2024-01-01', '') OR "Defect"."EstCompDate" IS NULL) AND ("Defect"."Program" IN ('', 'b') OR "Defect"."Program" IS NULL) AND "Defect"."Program" <> '' ORDER BY "Defect"."Product", "Defect"."Release", "Defect"."Program", "Defect"."Defect")"},
    {"SELECT All * From DefChgs WHERE  (Product = 'P1') and (Defect = 4)  Order By UpdateTime DESC",
     R"(SELECT ALL * FROM "DefChgs" WHERE ("DefChgs"."Product" = 'P1') AND ("DefChgs"."Defect" = 4) ORDER BY "DefChgs"."UpdateTime" DESC)"},
    {"Select all * from Messages where \"Time Sent\" > '2:05 PM' and \"Date Sent\" = '7/4/2023'",
     R"(SELECT ALL * FROM "Messages" WHERE "Messages"."Time Sent" > '14:05:00' AND "Messages"."Date Sent" = '2023-07-04' ORDER BY "Messages"."User ID", "Messages"."Date Sent", "Messages"."Time Sent")"},
    // Writes.
    {"UPDATE \"Filters\" SET CustomerName = \"(any customer)\"",
     R"(UPDATE "Filters" SET "CustomerName" = '(any customer)')"},
    {"UPDATE \"Release\" SET Hidden = FALSE ", R"(UPDATE "Release" SET "Hidden" = 0)"},
    {"UPDATE \"Attach\" SET StorageFile = FileName ", R"(UPDATE "Attach" SET "StorageFile" = "Attach"."FileName")"},
    {"UPDATE \"Correct\" SET EstProgHrs = 0, ActProgHrs = 0, EstTestHrs = 0, ActTestHrs = 0 ",
     R"(UPDATE "Correct" SET "EstProgHrs" = 0, "ActProgHrs" = 0, "EstTestHrs" = 0, "ActTestHrs" = 0)"},
    {"UPDATE \"CustProd\" SET Customer = 'O''Neil' Where Customer = 'Acme'",
     R"(UPDATE "CustProd" SET "Customer" = 'O''Neil' WHERE "CustProd"."Customer" = 'Acme')"},
    {"UPDATE \"Reports\" SET Description = 'Listing' Where  ReportToPrint = 10",
     R"(UPDATE "Reports" SET "Description" = 'Listing' WHERE "Reports"."ReportToPrint" = 10)"},
    {"UPDATE Release SET StartDate = '3/4/2001', DeliveryDate = ''",
     R"(UPDATE "Release" SET "StartDate" = '2001-03-04', "DeliveryDate" = NULL)"},
    {"DELETE From SevOrder WHERE  (Product = 'P1') and (Release = 'R1')",
     R"(DELETE FROM "SevOrder" WHERE ("SevOrder"."Product" = 'P1') AND ("SevOrder"."Release" = 'R1'))"},
    {"DELETE FROM Customer WHERE Customer='Acme';", R"(DELETE FROM "Customer" WHERE "Customer"."Customer" = 'Acme')"},
    {"INSERT INTO Messages (\"User ID\", \"Date Sent\", \"Time Sent\", Message) VALUES ('ann', '12/1/2024', '9:30', \"Hi\")",
     R"(INSERT INTO "Messages" ("User ID", "Date Sent", "Time Sent", "Message") VALUES ('ann', '2024-12-01', '09:30:00', 'Hi'))"},
    {"insert into Resource values ('Bo', NULL)",
     R"(INSERT INTO "Resource" ("ResourceName", "EMailAddr") VALUES ('Bo', NULL))"},
};

// Each case is checked two ways, the exact text and whether SQLite will prepare it on tables built
// from the model. Both are EXPECTs, so every case reports, and SCOPED_TRACE names the statement in
// any failure.
TEST(LocalSqlTranslation, ProgramStatementsBecomeTheirSqliteForms) {
  ModelSchema schema;
  ModelDatabase database(schema);
  for (const auto &testCase : TranslationCases) {
    SCOPED_TRACE(testCase.local);
    const QString sql = Translated(QString::fromUtf8(testCase.local), schema);
    EXPECT_EQ(sql.toStdString(), testCase.sqlite);
    QString error;
    EXPECT_TRUE(database.prepares(sql, error)) << error.toStdString();
  }
}

// Each entry must throw an EngineError with this code. Its message must contain textPart, plainly
// as a substring.
struct ErrorCase {
  const char *local;
  int code;
  const char *textPart;  // the message names what is wrong
};

// Run against the unchanged model. That is why adding Hidden to Release is refused as an existing
// field, while the same table accepts a Hidden comparison among the translation cases. The empty
// statement is expected to fail as reaching the end too early.
const ErrorCase ErrorCases[] = {
    {"Select all * from Defects", ErrTableNotFound, "Defects"},
    {"Select all * from Defect where Produkt = 'P1'", ErrFieldNotFound, "Produkt"},
    {"Select Defect.* from Defect, Origin where Summery = 'x'", ErrFieldNotFound, "Summery"},
    {"Select Origin.Summary from Defect, Origin", ErrFieldNotFound, "Summary"},
    {"Select X.Summary from Defect D", ErrTableNotFound, "X"},
    {"UPDATE \"Filters\" SET Customer = 'a'", ErrFieldNotFound, "Customer"},
    {"Select all * from Defect Where Product = 'O'Brien'", ErrSyntax, "no closing quote"},
    {"Select all * from Defect where Summary = \"open", ErrSyntax, "no closing quote"},
    {"Select all * from Defect where Product = 'P1'; DELETE FROM Defect", ErrSyntax, "only one statement"},
    {"Select all * from Defect; ;", ErrSyntax, "only one statement"},
    {"Select all * from Defect -- where Product = 'x'", ErrSyntax, "Comments"},
    {"Select all * from Defect /* x */", ErrSyntax, "Comments"},
    {"Select all * from Defect where Product = ?", ErrSyntax, "?"},
    {"Select all * from Defect where Product = 'P1' Product", ErrSyntax, "\"Product\""},
    {"Select from Defect", ErrSyntax, "\"from\""},
    {"Select all * from Defect where", ErrSyntax, "the end of the statement"},
    {"Select all * from Defect Where 1 = 1 GROUP Product", ErrSyntax, "BY expected"},
    {"Select all * from Defect D RIGHT JOIN Origin O on D.Defect = O.Defect", ErrSyntax, "RIGHT"},
    {"Select Trim(Summary) from Defect", ErrSyntax, "Trim"},
    {"Select all * from Defect where Status = \"Origin\"", ErrSyntax, "Origin"},
    {"Select all * from Defect where *", ErrSyntax, "*"},
    {"Select all * from Defect where Product = Open", ErrFieldNotFound, "Open"},
    {"Select all * from Origin where \"Report Date\" >= '13/1/2024'", ErrInvalidValue, "13/1/2024"},
    {"Select all * from Origin where \"Report Date\" >= '2/30/2024'", ErrInvalidValue, "Report Date"},
    {"Select all * from Origin where \"Report Date\" >= '1/5/24'", ErrInvalidValue, "1/5/24"},
    {"Select all * from Attach where FileTime = '25:00'", ErrInvalidValue, "25:00"},
    {"UPDATE Release SET StartDate = 'soon'", ErrInvalidValue, "soon"},
    {"INSERT INTO Resource (ResourceName) VALUES ('a', 'b')", ErrSyntax, "2 values for 1 fields"},
    {"INSERT INTO Resource (ResourceName, resourcename) VALUES ('a', 'b')", ErrSyntax, "twice"},
    {"INSERT INTO Resource (ResourceName) VALUES (ResourceName)", ErrFieldNotFound, "ResourceName"},
    {"INSERT INTO Resource SELECT * FROM Resource", ErrSyntax, "VALUES"},
    {"ALTER TABLE \"Release\" ADD Hidden BOOLEAN", ErrGeneral, "already has a field Hidden"},
    {"ALTER TABLE \"Release\" ADD Shown BOOLEAN, ADD shown CHAR(4)", ErrGeneral, "shown"},
    {"ALTER TABLE \"Release\" ADD Code CHAR", ErrSyntax, "CHAR"},
    {"ALTER TABLE \"Release\" ADD Code CHAR(300)", ErrSyntax, "1 to 255"},
    {"ALTER TABLE \"Release\" ADD Code VARIANT", ErrSyntax, "VARIANT"},
    {"ALTER TABLE \"Release\" ADD Code BLOB(200,2)", ErrSyntax, "BLOB(200,2)"},
    {"ALTER TABLE \"Release\" ADD Code INTEGER(4)", ErrSyntax, "no width"},
    {"ALTER TABLE \"Release\" ADD Code AUTOINC", ErrSyntax, "AUTOINC"},
    {"ALTER TABLE \"Customer\" DROP Customer.\"Licenses\"", ErrFieldNotFound, "Licenses"},
    {"ALTER TABLE \"Customer\" DROP Phone, DROP Phone", ErrFieldNotFound, "Phone"},
    {"ALTER TABLE \"Customer\" DROP Release.Notes", ErrSyntax, "another table"},
    {"ALTER TABLE \"Customer\" RENAME Phone", ErrSyntax, "ADD or DROP"},
    {"VACUUM", ErrSyntax, "VACUUM"},
    {"", ErrSyntax, "the end of the statement"},
};

// A statement that translates is a failure. Only EngineError is caught, so any other exception
// escapes and Google Test reports it as an error for the whole test.
TEST(LocalSqlTranslation, RefusesWhatTheDialectDoesNotHaveNamingTheWord) {
  ModelSchema schema;
  for (const auto &testCase : ErrorCases) {
    SCOPED_TRACE(testCase.local);
    try {
      TranslateLocalSql(QString::fromUtf8(testCase.local), schema);
      ADD_FAILURE() << "translated";
    } catch (const EngineError &error) {
      EXPECT_EQ(error.code(), testCase.code) << error.text().toStdString();
      EXPECT_TRUE(error.text().contains(QString::fromUtf8(testCase.textPart))) << error.text().toStdString();
    }
  }
}

// Each prefix is repeated 100000 times before a final "1". For "(" the parentheses are never
// closed, so the nesting must be refused before the missing ")" would be noticed.
TEST(LocalSqlTranslation, RefusesNestingBeyondItsDepthInsteadOfOverflowing) {
  ModelSchema schema;
  for (const char *nest : {"(", "NOT ", "- "}) {
    SCOPED_TRACE(nest);
    // For "- " this gives "where - - - ... 1" with 100000 minus signs, one level each.
    const QString deep = QStringLiteral("Select all * from Defect where ") + QString::fromLatin1(nest).repeated(100000) + "1";
    try {
      TranslateLocalSql(deep, schema);
      ADD_FAILURE() << "translated";
    } catch (const EngineError &error) {
      EXPECT_EQ(error.code(), ErrSyntax);
      EXPECT_TRUE(error.text().contains(QStringLiteral("nested"))) << error.text().toStdString();
    }
  }
  // Fifty balanced parentheses around "Defect = 1" must still translate, so the nesting limit lies
  // somewhere between 50 and 100000.
  const QString fine = QStringLiteral("Select all * from Defect where ") + QString(50, QLatin1Char('(')) + "Defect = 1" +
                       QString(50, QLatin1Char(')'));
  EXPECT_NO_THROW(TranslateLocalSql(fine, schema));
}

// A chain of operators is as deep as it is long without any nesting: beyond what the
// database runs, it is refused, however it is split between parentheses and subqueries.
TEST(LocalSqlTranslation, RefusesOperatorChainsBeyondTheDatabasesDepth) {
  ModelSchema schema;
  // Joins terms copies of term with op between them. For example, chain("1", " + ", 3) gives "1 +
  // 1 + 1", with 2 operators.
  const auto chain = [](const char *term, const char *op, int terms) {
    QStringList parts;
    for (int i = 0; i < terms; ++i)
      parts << QString::fromLatin1(term);
    return parts.join(QString::fromLatin1(op));
  };
  // Each of the 150 levels wraps the previous text in parentheses and adds " + " and ten 1s, which
  // is 10 more "+" operators. That makes 1500 in all, while no single pair of parentheses holds
  // more than 10. The depth counts across parentheses, not within one.
  QString stacked = QStringLiteral("Defect");
  for (int level = 0; level < 150; ++level)
    stacked = u'(' + stacked + QStringLiteral(" + ") + chain("1", " + ", 10) + u')';
  // Two nested subqueries, each with its own WHERE of 600 "or" operators (599 inside the chain
  // plus the one joining the inner text). One level stays under 1000, but the two together pass
  // it. This shows the depth is summed across subqueries.
  QString subqueries = QStringLiteral("Defect = 1");
  for (int level = 0; level < 2; ++level)
    subqueries = QStringLiteral("Defect in (Select Defect from Defect where ") + subqueries + QStringLiteral(" or ") +
                 chain("Defect = 1", " or ", 600) + u')';
  const QString where = QStringLiteral("Select Summary from Defect where ");
  // Six forms, each over the limit: flat chains of 100000 terms joined by or, and, + and ||, then
  // the stacked and subquery forms built above. Each must be refused with the same message.
  for (const QString &deep : {where + chain("Defect = 1", " or ", 100000), where + chain("Defect = 1", " and ", 100000),
                              where + chain("Defect", " + ", 100000) + " = 1", where + chain("Summary", " || ", 100000) + " = ''",
                              where + stacked + " = 1", where + subqueries}) {
    // Only the first 80 characters go into the trace, because the full texts run to hundreds of
    // thousands of characters.
    SCOPED_TRACE(deep.left(80).toStdString());
    try {
      TranslateLocalSql(deep, schema);
      ADD_FAILURE() << "translated";
    } catch (const EngineError &error) {
      EXPECT_EQ(error.code(), ErrSyntax);
      EXPECT_TRUE(error.text().contains(QStringLiteral("more than 1000 levels deep"))) << error.text().toStdString();
    }
  }
  // Next, a chain just under the limit must run in SQLite itself: chain(900) has 899 "or"
  // operators, and " or Defect = 7" makes 900.
  ModelDatabase database(schema);
  // Only the key fields are set, so the row's Summary stays NULL. The one matching row therefore
  // reads back as "<null>".
  database.execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect) VALUES ('P1', 'R1', 'a.exe', 7)"));
  EXPECT_EQ(database.rows(where + chain("Defect = 1", " or ", 900) + " or Defect = 7"), QStringList({"<null>"}));
}

TEST(LocalSqlTranslation, AlterTableGivesOneStatementPerClauseAndReportsTheFields) {
  ModelSchema schema;
  // The fields about to be added are removed first. Otherwise the translator would refuse to add
  // them as fields the table already has.
  schema.removeFields(QStringLiteral("Attach"), {"FileDate", "FileTime", "FileSize", "StorageFile"});
  schema.removeFields(QStringLiteral("UserSec"), {"AllProducts", "Products"});
  schema.removeFields(QStringLiteral("Correct"), {"EstProgHrs"});

  // Four clauses give four statements, in clause order. Only the CHAR column carries a CHECK on
  // its length; the DATE, TIME and INTEGER columns are emitted bare.
  TranslatedStatement attach = TranslateLocalSql(
      "ALTER TABLE \"Attach\" ADD FileDate DATE, ADD FileTime TIME, ADD FileSize INTEGER, ADD StorageFile CHAR(255) ",
      schema);
  EXPECT_EQ(attach.kind, StatementKind::AlterTable);
  EXPECT_EQ(attach.table, "Attach");
  EXPECT_EQ(attach.sqliteStatements,
            QStringList({R"(ALTER TABLE "Attach" ADD COLUMN "FileDate" DATE)",
                         R"(ALTER TABLE "Attach" ADD COLUMN "FileTime" TIME)",
                         R"(ALTER TABLE "Attach" ADD COLUMN "FileSize" INTEGER)",
                         R"(ALTER TABLE "Attach" ADD COLUMN "StorageFile" CHAR(255) CHECK(length("StorageFile") <= 255))"}));
  // ASSERT stops the test here if the count is wrong, so the index [3] below stays inside the
  // list.
  ASSERT_EQ(attach.addedFields.size(), 4);
  EXPECT_EQ(attach.addedFields[3].type, FieldType::Text);
  EXPECT_EQ(attach.addedFields[3].size, 255);

  // The file name "usersec.db" resolves to the table spelled "UserSec". BOOLEAN becomes a Boolean
  // field, and BLOB(200,1) a Memo field of size 200.
  TranslatedStatement security =
      TranslateLocalSql("ALTER TABLE \"usersec.db\" ADD AllProducts BOOLEAN, ADD Products BLOB(200,1)", schema);
  EXPECT_EQ(security.table, "UserSec");
  ASSERT_EQ(security.addedFields.size(), 2);
  EXPECT_EQ(security.addedFields[0].type, FieldType::Boolean);
  EXPECT_EQ(security.addedFields[1].type, FieldType::Memo);
  EXPECT_EQ(security.addedFields[1].size, 200);

  // DECIMAL(8,3) is kept as written in SQLite and reported as a Decimal field with precision 3.
  TranslatedStatement hours = TranslateLocalSql("ALTER TABLE \"Correct\" ADD EstProgHrs DECIMAL(8,3)", schema);
  ASSERT_EQ(hours.addedFields.size(), 1);
  EXPECT_EQ(hours.addedFields[0].type, FieldType::Decimal);
  EXPECT_EQ(hours.addedFields[0].precision, 3);
  EXPECT_EQ(hours.sqliteStatements, QStringList({R"(ALTER TABLE "Correct" ADD COLUMN "EstProgHrs" DECIMAL(8,3))"}));

  // Rights is still in the schema, so adding it is accepted only because the DROP earlier in the
  // same statement is counted. The lower-case "userpassword" comes back in the model's spelling,
  // "UserPassword".
  TranslatedStatement rights = TranslateLocalSql(
      "ALTER TABLE \"UserSec\" DROP Rights, DROP userpassword, ADD Rights CHAR(128) ", schema);
  EXPECT_EQ(rights.droppedFields, QStringList({"Rights", "UserPassword"}));
  EXPECT_EQ(rights.sqliteStatements,
            QStringList({R"(ALTER TABLE "UserSec" DROP COLUMN "Rights")",
                         R"(ALTER TABLE "UserSec" DROP COLUMN "UserPassword")",
                         R"(ALTER TABLE "UserSec" ADD COLUMN "Rights" CHAR(128) CHECK(length("Rights") <= 128))"}));
}

// A defect with its partner records, as the defect editor writes them.
void InsertDefect(ModelDatabase &database, const char *product, const char *program, int defect, const char *severity,
                  bool withOrigin = true) {
  // The shared key of all three records; the release is always R1. For P1, a.exe and defect 3 it
  // is "'P1', 'R1', 'a.exe', 3".
  const QString key = QStringLiteral("'%1', 'R1', '%2', %3").arg(QLatin1String(product), QLatin1String(program)).arg(defect);
  // The two-argument arg() fills %1 and %2 in one pass, so nothing in key is taken as a marker.
  // The later arg(defect) then fills %3, giving the Summary "Defect 3".
  database.execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect, Severity, Summary) VALUES (%1, '%2', 'Defect %3')")
                       .arg(key, QLatin1String(severity))
                       .arg(defect));
  // Without an Origin record the defect drops out of any listing that joins Origin.
  if (withOrigin)
    database.execute(QStringLiteral("INSERT INTO Origin (Product, Release, Program, Defect) VALUES (%1)").arg(key));
  database.execute(QStringLiteral("INSERT INTO Correct (Product, Release, Program, Defect) VALUES (%1)").arg(key));
}

// The P2 defect, defect 2 (no Origin) and defect 4 (a severity missing from SevOrder) all drop
// out. Only defects 3 (Low, SevSort 2) and 1 (High, SevSort 1) are left. Sorting by SevSort DESC
// puts 3 before 1.
TEST(LocalSqlExecution, DefectListingReadsUnqualifiedFieldsFromTheFirstTable) {
  ModelSchema schema;
  ModelDatabase database(schema);
  for (const char *product : {"P1", "P2"}) {
    // Program and SevOrder rows exist for both products. The P2 defect is therefore dropped only
    // by the Product filter, which must read Defect.Product.
    database.execute(QStringLiteral("INSERT INTO Program (Product, Release, Program) VALUES ('%1', 'R1', 'a.exe')").arg(QLatin1String(product)));
    database.execute(QStringLiteral("INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('%1', 'R1', 'High', 1)").arg(QLatin1String(product)));
    database.execute(QStringLiteral("INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('%1', 'R1', 'Low', 2)").arg(QLatin1String(product)));
  }
  InsertDefect(database, "P1", "a.exe", 3, "Low");
  InsertDefect(database, "P1", "a.exe", 1, "High");
  InsertDefect(database, "P1", "a.exe", 2, "High", false);  // no Origin: not listed
  InsertDefect(database, "P1", "a.exe", 4, "Unknown");      // severity not in SevOrder: not listed
  InsertDefect(database, "P2", "a.exe", 5, "High");

  const QString listing =
      "Select Defect.*, Origin.\"Report Date\", Origin.Technician, Correct.Programmer, Correct.Tester, "
      "Correct.\"Testing Date\", Program.Status, SevOrder.SevSort From Defect, Origin, Correct, Program, SevOrder "
      "Where  (Product = 'P1') and (Release = 'R1') And (Defect.Product = Origin.Product) and "
      "(Defect.Release = Origin.Release) and (Defect.Program = Origin.Program) and (Defect.Defect = Origin.Defect) and "
      "(Defect.Product = Correct.Product) and (Defect.Release = Correct.Release) and "
      "(Defect.Program = Correct.Program) and (Defect.Defect = Correct.Defect) and "
      "(Defect.Product = Program.Product) and (Defect.Release = Program.Release) and "
      "(Defect.Program = Program.Program) and  (Defect.Product = SevOrder.Product) and "
      "(Defect.Release = SevOrder.Release) and (Defect.Severity = SevOrder.Severity) ";
  // Defect.* leads with the four key fields; SevOrder.SevSort comes last.
  QStringList defects;
  // The unqualified "Defect" at the end of the ORDER BY also resolves to the Defect table's field.
  for (const auto &row : database.rows(listing + " Order By SevOrder.SevSort DESC , Defect ")) {
    const QStringList fields = row.split(QLatin1Char('|'));
    // fields[0] is Product and fields[3] is the defect number, since Defect.* starts with the four
    // key fields. The last field is SevSort.
    defects << fields[0] + QLatin1Char(' ') + fields[3] + QLatin1Char(' ') + fields.last();
  }
  EXPECT_EQ(defects, QStringList({"P1 3 2", "P1 1 1"}));
}

// The dates go in month-first and are stored as ISO text, which sorts as dates. As plain text
// "10/2/2024" would come before "9/30/2024", but "2024-10-02" comes after "2024-09-30".
TEST(LocalSqlExecution, DatesCompareAndOrderAsDates) {
  ModelSchema schema;
  ModelDatabase database(schema);
  const char *reportDates[] = {"12/1/2023", "1/5/2024", "10/2/2024", "2/29/2024", "9/30/2024"};
  int defect = 0;
  for (const char *date : reportDates)
    database.execute(QStringLiteral("INSERT INTO Origin (Product, Release, Program, Defect, \"Report Date\") "
                                    "VALUES ('P1', 'R1', '', %1, '%2')")
                         .arg(++defect)
                         .arg(QLatin1String(date)));
  // The range 1/5/2024 to 9/30/2024 includes both ends. It keeps defects 2, 4 and 5, and drops 1
  // (2023) and 3 (October).
  EXPECT_EQ(database.rows("Select Defect, \"Report Date\" from Origin where (Origin.\"Report Date\" >= '1/5/2024') and "
                          "(Origin.\"Report Date\" <= '9/30/2024') Order By Origin.\"Report Date\""),
            QStringList({"2|2024-01-05", "4|2024-02-29", "5|2024-09-30"}));
  // Between 2/1/2024 and 12/31/2024, newest first: 3 (Oct 2), 5 (Sep 30), 4 (Feb 29). Defect 2
  // (Jan 5) is before the range.
  EXPECT_EQ(database.rows("Select Defect from Origin where \"Report Date\" between '2/1/2024' and '12/31/2024' "
                          "Order By \"Report Date\" DESC"),
            QStringList({"3", "5", "4"}));
  // An empty date is written as NULL, as the DeliveryDate translation case shows, so IS NULL then
  // finds defect 1.
  database.execute("UPDATE Origin SET \"Report Date\" = '' WHERE Defect = 1");
  EXPECT_EQ(database.rows("Select Defect from Origin where \"Report Date\" IS NULL"), QStringList({"1"}));
}

// There are three rows: Program '' (Open, Active True), 'a.exe' (Open, Active False), and a real
// NULL with Active never set (Closed). The queries show that '' and NULL are treated alike as
// blank.
TEST(LocalSqlExecution, BlankTextIsBlankWhetherStoredEmptyOrNull) {
  ModelSchema schema;
  ModelDatabase database(schema);
  database.execute("INSERT INTO Notify (Product, Release, Program, Status, Active) VALUES ('P1', 'R1', '', 'Open', True)");
  database.execute("INSERT INTO Notify (Product, Release, Program, Status, Active) VALUES ('P1', 'R1', 'a.exe', 'Open', False)");
  // Written as raw SQLite so that a real NULL is stored; the translator would turn '' into an
  // equality on text.
  database.run(R"(INSERT INTO "Notify" ("Product", "Release", "Program", "Status") VALUES ('P1', 'R1', NULL, 'Closed'))");
  // Blank matches both the '' row and the NULL row, so Closed and Open come back. IN ('') and IS
  // NULL below give the same pair.
  EXPECT_EQ(database.rows("Select Status from Notify where Program = '' Order By Status"), QStringList({"Closed", "Open"}));
  EXPECT_EQ(database.rows("Select Status from Notify where Program in ('') Order By Status"), QStringList({"Closed", "Open"}));
  EXPECT_EQ(database.rows("Select Status from Notify where Program IS NULL Order By Status"), QStringList({"Closed", "Open"}));
  EXPECT_EQ(database.rows("Select Program from Notify where Program IS NOT NULL"), QStringList({"a.exe"}));
  EXPECT_EQ(database.rows("Select Program from Notify where Program <> ''"), QStringList({"a.exe"}));
  EXPECT_EQ(database.rows("Select Program from Notify where Not (Program = '')"), QStringList({"a.exe"}));
  // A Boolean never set reads as False and compares as False.
  EXPECT_EQ(database.rows("Select Status from Notify where Active = True"), QStringList({"Open"}));
  // The row whose Active was never set (Closed) counts as False next to the a.exe row (Open).
  EXPECT_EQ(database.rows("Select Status from Notify where Active = False Order By Status"),
            QStringList({"Closed", "Open"}));
  // Of the rows that are not Active = True, only a.exe has a program that is not blank.
  EXPECT_EQ(database.rows("Select Program from Notify where NOT (Active = True) and Program <> ''"), QStringList({"a.exe"}));
}

TEST(LocalSqlExecution, SchemaUpgradeStatementsRunOnAnOlderTable) {
  ModelSchema schema;
  // The database is created from this changed schema: Filters lacks two fields and Customer has
  // three extra fields to drop later.
  schema.removeFields(QStringLiteral("Filters"), {"CustomerName", "GroupName"});
  schema.addFields(QStringLiteral("Customer"), {{"SupportActive", FieldType::Boolean}, {"Licenses", FieldType::Integer},
                                                {"Purchase Date", FieldType::Date}});
  ModelDatabase database(schema);
  database.execute("INSERT INTO Filters (Product, Release, \"Filter Name\") VALUES ('P1', 'R1', 'Mine')");
  // Run before the schema learns of the fields. Adding them to the schema first would make the
  // translator refuse the ADD.
  database.execute("ALTER TABLE \"Filters\" ADD CustomerName CHAR(40)");
  database.execute("ALTER TABLE \"Filters\" ADD GroupName CHAR(25)");
  // Only now can the translator resolve CustomerName and GroupName in the UPDATEs and SELECT that
  // follow.
  schema.addFields(QStringLiteral("Filters"), {{"CustomerName", FieldType::Text, 40}, {"GroupName", FieldType::Text, 25}});
  // A double-quoted word in SET becomes the text '(any customer)', not a field name, as the
  // translation cases show.
  database.execute("UPDATE \"Filters\" SET CustomerName = \"(any customer)\"");
  database.execute("UPDATE \"Filters\" SET GroupName = \"(any group)\"");
  EXPECT_EQ(database.rows("Select \"Filter Name\", CustomerName, GroupName from Filters"),
            QStringList({"Mine|(any customer)|(any group)"}));

  database.execute("INSERT INTO Customer (Customer, Licenses, \"Purchase Date\") VALUES ('Acme', 3, '6/30/1999')");
  // Fields may be qualified by their own table; each DROP becomes its own SQLite statement.
  database.execute("ALTER TABLE \"Customer\" DROP Customer.\"SupportActive\" , DROP Customer.\"Licenses\" , "
                   "DROP Customer.\"Purchase Date\"");
  // Updated after the drop so that "Select all *" and later lookups match the table's columns.
  schema.removeFields(QStringLiteral("Customer"), {"SupportActive", "Licenses", "Purchase Date"});
  EXPECT_EQ(database.rows("Select Customer from Customer"), QStringList({"Acme"}));
  // The number of columns is the count of '|' plus one; for example, 12 separators mean 13
  // columns. This equals the model's Customer fields once the three extras are gone.
  EXPECT_EQ(database.rows("Select all * from Customer").front().count(QLatin1Char('|')) + 1, 13);
}

TEST(LocalSqlExecution, HostileTextStaysOneValue) {
  ModelSchema schema;
  ModelDatabase database(schema);
  // The caller doubles the apostrophes (FixQuote); the rest is the user's text.
  const QString name = QStringLiteral("O'Brien'); DELETE FROM Customer; --\"x");
  // Doubling each apostrophe keeps the whole text one string literal. "O'Brien'); ..." becomes
  // "O''Brien''); ...", so the semicolon, "--" and '"' stay inside the value.
  QString quoted = name;
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  database.execute(QStringLiteral("INSERT INTO Customer (Customer) VALUES ('%1')").arg(quoted));
  database.execute("INSERT INTO Customer (Customer) VALUES ('Acme')");
  // The same doubled text finds the row, and it reads back as the original name with single
  // apostrophes.
  EXPECT_EQ(database.rows(QStringLiteral("Select Customer from Customer where Customer = '%1'").arg(quoted)),
            QStringList({name}));
  // Deletes only the hostile row; Acme survives, which shows the embedded DELETE never ran.
  database.execute(QStringLiteral("DELETE FROM Customer WHERE Customer='%1'").arg(quoted));
  EXPECT_EQ(database.rows("Select Customer from Customer"), QStringList({"Acme"}));
  // Without the doubling the statement is refused, not split.
  EXPECT_THROW(TranslateLocalSql(QStringLiteral("DELETE FROM Customer WHERE Customer='%1'").arg(name), schema), EngineError);
}

// The same rules through the engine, on a new data directory.
class LocalSqlOnDataDirectory : public ::testing::Test {
protected:
  // ASSERT in SetUp stops the test before it runs if the temporary directory could not be made.
  // The new database is created inside that directory.
  void SetUp() override {
    ASSERT_TRUE(directory_.isValid());
    database_ = Database::create(directory_.path());
  }
  // Opens the query and walks it from first() until eof(), reading the named field as a string
  // from each row.
  QStringList column(const QString &localSql, const QString &field) {
    Query query(database_, localSql);
    query.open();
    QStringList values;
    for (query.first(); !query.eof(); query.next())
      values << query.asString(field);
    return values;
  }

  // Declared before database_, so it is destroyed after it. The database is released before the
  // directory is removed, unless something else still holds the shared pointer.
  QTemporaryDir directory_;
  std::shared_ptr<Database> database_;
};

// With a case-sensitive LIKE, 'Ac%' matches only "Acme". UPPER matches all three Acme spellings
// but not Zeta. The byte order of uppercase first gives "ACME Ltd", "Acme", "acme corp".
TEST_F(LocalSqlOnDataDirectory, LikeIsCaseSensitiveAndUpperFindsEveryCase) {
  for (const char *name : {"Acme", "acme corp", "ACME Ltd", "Zeta"})
    database_->execute(QStringLiteral("INSERT INTO Customer (Customer) VALUES ('%1')").arg(QLatin1String(name)));
  EXPECT_EQ(column("Select Customer, Contact, Phone, Fax From Customer  Where  Customer Like 'Ac%'", "Customer"),
            QStringList({"Acme"}));
  EXPECT_EQ(column("Select Customer From Customer Where UPPER(Customer) Like 'AC%' Order By Customer", "Customer"),
            QStringList({"ACME Ltd", "Acme", "acme corp"}));
}

// Only defects 3 (2/29/2024) and 1 (10/2/2024) are after 1/5/2024, and they come back in date
// order. Defect 2, dated 1/5/2024 itself, does not match the strict ">".
TEST_F(LocalSqlOnDataDirectory, DatesWrittenMonthFirstReadAsDates) {
  int defect = 0;
  for (const char *date : {"10/2/2024", "1/5/2024", "2/29/2024"})
    database_->execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect, EstCompDate) "
                                      "VALUES ('P1', 'R1', 'a.exe', %1, '%2')")
                           .arg(++defect)
                           .arg(QLatin1String(date)));
  Query query(database_, "Select Defect, EstCompDate from Defect where EstCompDate > '1/5/2024' Order By EstCompDate");
  query.open();
  ASSERT_EQ(query.recordCount(), 2);
  query.first();
  // Defect reads back as a 64-bit integer, and EstCompDate as a QDate rather than text.
  EXPECT_EQ(query.value("Defect"), QVariant(qlonglong(3)));
  EXPECT_EQ(query.asDate("EstCompDate"), QDate(2024, 2, 29));
  query.next();
  EXPECT_EQ(query.asDate("EstCompDate"), QDate(2024, 10, 2));
}

TEST_F(LocalSqlOnDataDirectory, UpgradeStatementsAddFillAndDropFields) {
  database_->execute("INSERT INTO Customer (Customer) VALUES ('Acme')");
  // One statement adds three fields. tableDef must then report them, looked up here by the file
  // name "customer.db".
  database_->execute("ALTER TABLE \"Customer\" ADD SupportActive BOOLEAN, ADD Licenses INTEGER, ADD Code CHAR(6)");
  const TableDef added = database_->tableDef("customer.db");
  ASSERT_NE(added.field("Code"), nullptr);
  EXPECT_EQ(added.field("Code")->size, 6);
  database_->execute("UPDATE \"Customer\" SET Code = \"(any)\", Licenses = 2, SupportActive = True");
  // Each value fits: "(any)" is 5 characters against CHAR(6), and True matches SupportActive =
  // True.
  EXPECT_EQ(column("Select Code, Licenses from Customer where SupportActive = True", "Code"), QStringList({"(any)"}));
  // "(any customer)" is 14 characters, which exceeds CHAR(6), so the engine must throw. The next
  // check shows the earlier value was not changed.
  EXPECT_THROW(database_->execute("UPDATE \"Customer\" SET Code = \"(any customer)\""), EngineError);
  EXPECT_EQ(column("Select Code from Customer", "Code"), QStringList({"(any)"}));

  // Qualified and unqualified DROPs can be mixed. Afterwards the table has exactly the model's
  // Customer fields again.
  database_->execute("ALTER TABLE \"Customer\" DROP Customer.\"SupportActive\" , DROP Customer.\"Licenses\" , DROP Code");
  const TableDef dropped = database_->tableDef("Customer");
  EXPECT_EQ(dropped.field("Licenses"), nullptr);
  EXPECT_EQ(dropped.fields.size(), DataModelTable("Customer")->fields.size());
  EXPECT_EQ(column("Select Customer from Customer", "Customer"), QStringList({"Acme"}));
}

// If the second DELETE ran, it would remove Ann. The whole text must be refused before anything
// runs, so Ann still being there proves neither statement was executed.
TEST_F(LocalSqlOnDataDirectory, ASecondStatementIsRefusedAndNothingIsWritten) {
  database_->execute("INSERT INTO Resource (ResourceName) VALUES ('Ann')");
  try {
    database_->execute("DELETE FROM Resource WHERE ResourceName = 'x'; DELETE FROM Resource");
    ADD_FAILURE() << "ran";
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrSyntax);
  }
  EXPECT_EQ(column("Select ResourceName from Resource", "ResourceName"), QStringList({"Ann"}));
}

}  // namespace
