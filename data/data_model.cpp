/*
 * Describes every table of a data directory as field and index definitions, built once into a
 * static list that DataModelTables returns and Database::create builds table by table. Small
 * helpers make each field and index, and shared width constants keep fields that hold the same
 * value the same size across tables. Key helpers put the release and defect key fields first in
 * their tables, and the primary indexes name the same fields in the same order. Lookups by name
 * ignore letter case and an ending ".db", and answer from that one static list.
 */
#include "data/data_model.h"

#include "base/call_trace.h"

namespace db {

namespace {

// Widths the model shares between tables: a field copied into another is never wider
// than the field it lands in.
constexpr int ProductWidth = 20;
// Used for Release in both key helpers and for Origin's Original Release, so a release copied into
// an origin record always fits.
constexpr int ReleaseWidth = 20;
// The Program key field of every defect-keyed table, of Program and of Notify.
constexpr int ProgramWidth = 60;
// The width of single values picked from those lists: the Status, Nature and Severity of a defect,
// a program's Status, and the Status or Severity keys of Notify, ReqdFlds and SevOrder.
constexpr int ListLineWidth = 20;     // a line of a release's value lists
constexpr int PersonWidth = 40;       // a resource name, and every field that holds one
// Shared by Customer, CustProd, CustDef, CallHdr and the CustomerName of a filter.
constexpr int CustomerWidth = 40;
// GroupHdr names a group per release and Groups assigns it to a defect, so both must hold the same
// name.
constexpr int GroupWidth = 25;
constexpr int UserIdWidth = 64;       // as wide as the history's UserID
// Also used for the FieldNames and Operators texts of rbJoin, which are not paths.
constexpr int PathWidth = 255;        // a full file path
constexpr int NameWidth = 40;         // names of views and reports
constexpr int ListMemoSize = 100;     // record-held bytes of a list memo
constexpr int NotesMemoSize = 240;    // record-held bytes of a notes memo
// Used for every table, field and alias name of the three rb tables.
constexpr int TableNameWidth = 60;    // names in the report designer's dictionary

// Each helper fills name, type, size and a fourth value that stays 0 except in
// timeToTheMillisecond and hours; typed fields take size 0 because their type fixes their storage.
FieldDef text(const char *name, int width) { return {QString::fromLatin1(name), FieldType::Text, width, 0}; }
FieldDef memo(const char *name, int size) { return {QString::fromLatin1(name), FieldType::Memo, size, 0}; }
FieldDef typed(const char *name, FieldType type) { return {QString::fromLatin1(name), type, 0, 0}; }
FieldDef number(const char *name) { return typed(name, FieldType::Number); }
FieldDef integer(const char *name) { return typed(name, FieldType::Integer); }
FieldDef boolean(const char *name) { return typed(name, FieldType::Boolean); }
FieldDef date(const char *name) { return typed(name, FieldType::Date); }
FieldDef time(const char *name) { return typed(name, FieldType::Time); }
// The 3 in the fourth value is what lets the Messages key tell two messages sent within one second
// apart.
FieldDef timeToTheMillisecond(const char *name) { return {QString::fromLatin1(name), FieldType::Time, 0, 3}; }
// A Decimal 8 wide with 3 in the fourth value, used for the estimated and actual hours of a
// correction.
FieldDef hours(const char *name) { return {QString::fromLatin1(name), FieldType::Decimal, 8, 3}; }

// The field order here must match DefectKeyFields and KeyValues: the primary indexes of
// defect-keyed tables name the fields through DefectKeyFields, and findKey takes values in this
// order.
QList<FieldDef> defectKey() {
  return {text("Product", ProductWidth), text("Release", ReleaseWidth), text("Program", ProgramWidth),
          number("Defect")};
}

QList<FieldDef> releaseKey() { return {text("Product", ProductWidth), text("Release", ReleaseWidth)}; }

// The date, time and size trio sits after the key in Defect and Correct, after Original Release in
// Origin and after Status in Program; field order is table order.
QList<FieldDef> exeFileInfo() { return {date("EXE Date"), time("EXE Time"), number("EXE Size")}; }

// Both flags are set for every primary index, where secondary indexes pass false and false; the
// name stays empty unless a caller gives one, as CustProd and DefChgs give "Primary".
IndexDef primary(QStringList fields, const char *name = "") {
  return {QString::fromLatin1(name), std::move(fields), true, true};
}

TableDef table(const char *name, QList<FieldDef> fields, QList<IndexDef> indexes) {
  return {QString::fromLatin1(name), std::move(fields), std::move(indexes)};
}

// The defect key as index field names; the tables under a defect append their own fields to it, so
// their primary keys begin with the defect key.
const QStringList DefectKeyFields{"Product", "Release", "Program", "Defect"};

// Tables are appended in model order, which is the order DataModelTables returns and the order
// Database::create makes them in one exclusive transaction.
QList<TableDef> buildTables() {
  QList<TableDef> tables;

  // One row per product and release; its list memos hold the choices that the ListLineWidth fields
  // of other tables take single values from.
  tables << table("Release",
                  releaseKey() + QList<FieldDef>{
                      text("Description", 40), text("Responsible1", 20),
                      text("Responsible2", 20), date("StartDate"), date("DeliveryDate"),
                      text("ProdStatus", ListLineWidth), memo("ProductList", ListMemoSize),
                      memo("StatusList", ListMemoSize), memo("SeverityList", ListMemoSize),
                      memo("NatureList", ListMemoSize), memo("ProgStatusList", ListMemoSize),
                      text("Notes", 80), memo("StatusColor", 40), memo("SeverityColor", 40),
                      memo("NatureColor", 40), memo("ProdColor", 40), memo("ProgColor", 40),
                      boolean("Hidden")},
                  {primary({"Product", "Release"})});

  // A program's EXE date, time and size come after its Status, at the end of the record.
  tables << table("Program",
                  releaseKey() + QList<FieldDef>{text("Program", ProgramWidth), text("Description", 80),
                                                 text("Status", ListLineWidth)} +
                      exeFileInfo(),
                  {primary({"Product", "Release", "Program"})});

  // Only the primary index is unique; the three number indexes hold defect numbers in order for
  // each scope.
  tables << table("Defect",
                  defectKey() + exeFileInfo() + QList<FieldDef>{
                      text("Status", ListLineWidth), text("Error", 16), text("Nature", ListLineWidth),
                      text("Severity", ListLineWidth), integer("Priority"), text("Summary", 200),
                      text("AssignedTo", PersonWidth), date("AssignedDate"), date("EstCompDate"),
                      date("ActCompDate"), boolean("Selected"), boolean("Submitted")},
                  // The highest number of each numbering scope (all defects, a product, a
                  // release) is read from one index entry, not from a walk of the table.
                  {primary(DefectKeyFields),
                   {QStringLiteral("NumberKey"), {"Defect"}, false, false},
                   {QStringLiteral("ProductNumberKey"), {"Product", "Defect"}, false, false},
                   {QStringLiteral("ReleaseNumberKey"), {"Product", "Release", "Defect"}, false, false}});

  // At most one origin record per defect, since its primary key is exactly the defect key.
  tables << table("Origin",
                  defectKey() + QList<FieldDef>{text("Original Release", ReleaseWidth)} + exeFileInfo() +
                      QList<FieldDef>{text("Operating System", 40), text("Hardware", 40), boolean("Network"),
                                      text("Network Type", 40), text("Technician", PersonWidth),
                                      date("Report Date"), memo("Notes", NotesMemoSize),
                                      memo("Environment Notes", NotesMemoSize)},
                  {primary(DefectKeyFields)});

  // Also keyed by the defect alone: one workaround per defect.
  tables << table("Workarnd",
                  defectKey() + QList<FieldDef>{text("Technician", PersonWidth), memo("Notes", NotesMemoSize)},
                  {primary(DefectKeyFields)});

  // Also one per defect, with programmer and tester sharing PersonWidth because both hold resource
  // names.
  tables << table("Correct",
                  defectKey() + exeFileInfo() + QList<FieldDef>{
                      text("Programmer", PersonWidth), text("Tester", PersonWidth), date("Programming Date"),
                      date("Testing Date"), memo("Programmer Notes", NotesMemoSize),
                      memo("Tester Notes", NotesMemoSize), hours("EstProgHrs"), hours("ActProgHrs"),
                      hours("EstTestHrs"), hours("ActTestHrs")},
                  {primary(DefectKeyFields)});

  // FileName extends the defect key, so a defect holds several attachments as long as their file
  // names differ.
  tables << table("Attach",
                  defectKey() + QList<FieldDef>{text("FileName", PathWidth), date("FileDate"), time("FileTime"),
                                                integer("FileSize"), text("StorageFile", PathWidth)},
                  {primary(DefectKeyFields + QStringList{"FileName"})});

  // The only table with no key helper: keyed by the customer name alone.
  tables << table("Customer",
                  {text("Customer", CustomerWidth), text("Contact", 25), text("Address 1", 40),
                   text("Address 2", 40), text("City", 25), text("State", 2), text("Zip", 10), text("Phone", 20),
                   text("Fax", 20), text("EMailAddr", 200), memo("Notes", NotesMemoSize), text("Province", 20),
                   text("Country", 20)},
                  {primary({"Customer"})});

  // ProdCustKey holds the same two fields reversed, so rows can be sought by product first as well
  // as by customer first.
  tables << table("CustProd",
                  {text("Customer", CustomerWidth), text("Product", ProductWidth), date("PurchaseDate"),
                   memo("Notes", 200), text("EmailAddr", 80), boolean("SupportActive"), text("SupportType", 20),
                   date("SupportExpires"), integer("Licenses"), integer("Options"), boolean("Active")},
                  {primary({"Customer", "Product"}, "Primary"),
                   {QStringLiteral("ProdCustKey"), {"Product", "Customer"}, false, false}});

  // Customer extends the defect key, so one defect links to many customers, each once.
  tables << table("CustDef", defectKey() + QList<FieldDef>{text("Customer", CustomerWidth)},
                  {primary(DefectKeyFields + QStringList{"Customer"})});

  tables << table("GroupHdr", releaseKey() + QList<FieldDef>{text("GroupName", GroupWidth)},
                  {primary({"Product", "Release", "GroupName"})});

  // A defect may be in several groups but in each group only once.
  tables << table("Groups", defectKey() + QList<FieldDef>{text("GroupName", GroupWidth)},
                  {primary(DefectKeyFields + QStringList{"GroupName"})});

  // One rule per product, release, program and status; its booleans pick which people of a defect
  // take part.
  tables << table("Notify",
                  releaseKey() + QList<FieldDef>{text("Program", ProgramWidth), text("Status", ListLineWidth),
                                                 boolean("Active"), memo("Recipients", ListMemoSize),
                                                 boolean("AssignedTo"), boolean("ReportedBy"),
                                                 boolean("OriginTech"), boolean("WorkAroundTech"),
                                                 boolean("Programmer"), boolean("Tester")},
                  {primary({"Product", "Release", "Program", "Status"})});

  tables << table("Resource", {text("ResourceName", PersonWidth), text("EMailAddr", 200)},
                  {primary({"ResourceName"})});

  // Database::open and isDataDirectory take a database without a table of this name as no data
  // directory, so it must keep its name.
  tables << table("UserSec",
                  {text("UserID", UserIdWidth), boolean("AllProducts"), memo("Products", 200),
                   text("Rights", 128), text("UserPassword", 80)},
                  {primary({"UserID"})});

  tables << table("UserLock", {text("UserID", UserIdWidth)}, {primary({"UserID"})});

  tables << table("Messages",
                  // Two messages to one user within a second differ in the milliseconds of the key.
                  {text("User ID", UserIdWidth), date("Date Sent"), timeToTheMillisecond("Time Sent"),
                   text("Sender", UserIdWidth),
                   memo("Message", NotesMemoSize)},
                  {primary({"User ID", "Date Sent", "Time Sent"})});

  // A saved filter is keyed by name within a release, so two releases may each have a filter of
  // the same name.
  tables << table("Filters",
                  releaseKey() + QList<FieldDef>{
                      text("Filter Name", NameWidth), memo("PSelect", ListMemoSize), memo("PChosen", ListMemoSize),
                      memo("SSelect", ListMemoSize), memo("SChosen", ListMemoSize), memo("NSelect", ListMemoSize),
                      memo("NChosen", ListMemoSize), memo("VSelect", ListMemoSize), memo("VChosen", ListMemoSize),
                      integer("MinPriority"), integer("MaxPriority"), text("AssignedTo", PersonWidth),
                      text("ReportedBy", PersonWidth), text("FixedBy", PersonWidth), text("TestedBy", PersonWidth),
                      date("StartReptDate"), date("EndReptDate"), date("StartFixDate"), date("EndFixDate"),
                      date("StartTestDate"), date("EndTestDate"), boolean("OnlyOverDue"),
                      text("SummaryText", 40), text("DefSortField1", NameWidth), text("DefSortField2", NameWidth),
                      text("DefSortField3", NameWidth), boolean("DefSortField1Desc"),
                      boolean("DefSortField2Desc"), boolean("DefSortField3Desc"),
                      text("CustomerName", CustomerWidth), text("GroupName", GroupWidth),
                      integer("SubmittedFilter")},
                  {primary({"Product", "Release", "Filter Name"})});

  // Keyed like Filters, by name within a release.
  tables << table("Reports",
                  releaseKey() + QList<FieldDef>{
                      text("Report Name", NameWidth), integer("ReportToPrint"), boolean("Modifiable"),
                      boolean("Customize"), boolean("DetailOnly"), memo("ProgStatusList", ListMemoSize),
                      memo("PSelect", ListMemoSize), memo("PChosen", ListMemoSize),
                      memo("StatusList", ListMemoSize), memo("SSelect", ListMemoSize),
                      memo("SChosen", ListMemoSize), memo("NatureList", ListMemoSize),
                      memo("NSelect", ListMemoSize), memo("NChosen", ListMemoSize),
                      memo("SeverityList", ListMemoSize), memo("VSelect", ListMemoSize),
                      memo("VChosen", ListMemoSize), boolean("PrintInfo"), boolean("PrintOrigin"),
                      boolean("PrintEnvironment"), boolean("PrintWorkaround"), boolean("PrintCorrection"),
                      boolean("PrintVerification"), integer("MinPriority"), integer("MaxPriority"),
                      text("SortBy", NameWidth), boolean("ShowStatus"), boolean("ShowNature"),
                      boolean("ShowSeverity"), boolean("ShowError"), boolean("ShowPriority"),
                      boolean("ShowSummary"), boolean("ShowCustomers"), boolean("ShowGroups"),
                      text("Description", 250)},
                  {primary({"Product", "Release", "Report Name"})});

  tables << table("ReqdFlds",
                  releaseKey() + QList<FieldDef>{text("Status", ListLineWidth), memo("ReqdFields", 200)},
                  {primary({"Product", "Release", "Status"})});

  // UniqueID is AutoInc and part of the key, so changes of one transaction to one defect stay
  // apart; copyRows leaves AutoInc fields out, so copied rows get new numbers.
  tables << table("DefChgs",
                  defectKey() + QList<FieldDef>{
                      text("TransactionID", 64), typed("UniqueID", FieldType::AutoInc),
                      typed("UpdateTime", FieldType::Timestamp), text("FieldChanged", 40), text("ChangeType", 20),
                      memo("OriginalValue", 40), memo("CurrentValue", 40), text("UserID", 64)},
                  {primary(DefectKeyFields + QStringList{"TransactionID", "UniqueID"}, "Primary"),
                   {QStringLiteral("UpdateTimeKey"), DefectKeyFields + QStringList{"UpdateTime", "TransactionID"},
                    false, false}});

  // SevSort is part of the key, so one severity may appear with several sort numbers.
  tables << table("SevOrder",
                  releaseKey() + QList<FieldDef>{text("Severity", ListLineWidth), typed("SevSort", FieldType::Short)},
                  {primary({"Product", "Release", "Severity", "SevSort"})});

  // The AutoInc CallID extends the defect key, so one defect logs any number of calls.
  tables << table("CallHdr",
                  defectKey() + QList<FieldDef>{
                      typed("CallID", FieldType::AutoInc), date("CallDate"), time("CallTime"),
                      text("Caller", PersonWidth), text("Customer", CustomerWidth), text("Phone", 20),
                      text("Technician", PersonWidth), memo("Notes", NotesMemoSize)},
                  {primary(DefectKeyFields + QStringList{"CallID"})});

  // The three rb tables hold a dictionary of table names, field names and joins, all with names
  // TableNameWidth wide.
  tables << table("rbTable", {text("TableName", TableNameWidth), text("TableAlias", TableNameWidth)},
                  {primary({"TableName"})});

  tables << table("rbField",
                  {text("TableName", TableNameWidth), text("FieldName", TableNameWidth),
                   text("FieldAlias", TableNameWidth), text("DataType", 20), boolean("Selectable"),
                   boolean("Searchable"), boolean("Sortable"), boolean("AutoSearch"), boolean("Mandatory")},
                  {primary({"TableName", "FieldName"})});

  tables << table("rbJoin",
                  {text("TableName1", TableNameWidth), text("TableName2", TableNameWidth), text("JoinType", 20),
                   text("FieldNames1", PathWidth), text("FieldNames2", PathWidth), text("Operators", PathWidth)},
                  {primary({"TableName1", "TableName2"})});

  return tables;
}

}  // namespace

// Built on the first call only; the list lives until the program ends, so the references and
// pointers the lookups hand out stay valid.
const QList<TableDef> &DataModelTables() {
  TRACE_ROUTINE("datamodel", "DataModelTables");
  static const QList<TableDef> tables = buildTables();
  return tables;
}

// Blanks are trimmed first and only one ending ".db" is cut, in any case: " Attach.DB " gives
// "Attach", "a.db.db" gives "a.db", and empty text stays empty.
QString StripTableFileExtension(const QString &tableOrFileName) {
  TRACE_ROUTINE("datamodel", "StripTableFileExtension");
  QString name = tableOrFileName.trimmed();
  if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
    name.chop(3);
  return name;
}

// A linear, case-insensitive walk of the static list that returns the first match; "ATTACH.db"
// finds Attach.
const TableDef *DataModelTable(const QString &tableOrFileName) {
  TRACE_ROUTINE("datamodel", "DataModelTable");
  const QString name = StripTableFileExtension(tableOrFileName);
  for (const auto &definition : DataModelTables())
    if (definition.name.compare(name, Qt::CaseInsensitive) == 0)
      return &definition;
  return nullptr;
}

// Gives 0 for an unknown table, an unknown field or a field of any other type, so a Memo gives 0
// despite its size: "Defect" and "Summary" give 200, "Release" and "ProductList" give 0.
int TextFieldWidth(const QString &tableOrFileName, const QString &field) {
  TRACE_ROUTINE("datamodel", "TextFieldWidth");
  const TableDef *definition = DataModelTable(tableOrFileName);
  const FieldDef *found = definition ? definition->field(field) : nullptr;
  return found && found->type == FieldType::Text ? found->size : 0;
}

}  // namespace db
