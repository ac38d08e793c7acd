/*
 * Writes releases, with their programs and defects, as exchange-file records. The constructor
 * opens the four per-defect tables once and opens the output. It then either copies the existing
 * file's content (append) or writes the header line. writeRelease writes a RELEASE record and five
 * list records. Then, for each row of the caller's defect query, it writes a PROGRAM record
 * whenever the program changes, followed by DEFECT, DEFECTGROUPS and DEFECTCUSTOMERS. The first
 * failure is kept in error_ and stops all later writing. commit then either finishes the file or
 * cancels the writing and hands back the message.
 */
#include "exchange/exchange_writer.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"
#include "exchange/exchange_format.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A stored value as the file writes it.
QString ValueText(const QVariant &value) {
  // A null or invalid value is written as an empty field.
  if (!value.isValid() || value.isNull())
    return {};
  switch (value.typeId()) {
  case QMetaType::QDate: return ExchangeDateText(value.toDate());
  case QMetaType::QTime: return ExchangeTimeText(value.toTime());
  case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  // Doubles use up to 15 significant digits, so 2.5 is written "2.5".
  case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
  default: return value.toString();
  }
}

// The values of `fields` that belong to `table`, from its current record (empty when the
// table has no record).
void AppendValues(QStringList &values, const db::DataSet *record, const QList<ExchangeField> &fields,
                  const char *table) {
  for (const ExchangeField &field : fields)
    if (qstrcmp(field.table, table) == 0)
      values << (record ? ValueText(record->value(QLatin1String(field.field))) : QString());
}

// Product, release and program are quoted after FixQuote; the defect number is written bare.
QString KeyCondition(const QString &product, const QString &release, const QString &program, qint64 defect) {
  return QStringLiteral(" where Product = '%1' and Release = '%2' and Program = '%3' and Defect = %4")
      .arg(FixQuote(product), FixQuote(release), FixQuote(program))
      .arg(defect);
}

}  // namespace

const QList<ExchangeField> &ReleaseRecordFields() {
  static const QList<ExchangeField> fields = {
      {"Release", "Product"},      {"Release", "Release"},      {"Release", "Description"},
      {"Release", "Notes"},        {"Release", "ProdStatus"},   {"Release", "StartDate"},
      {"Release", "DeliveryDate"}, {"Release", "Responsible1"}, {"Release", "Responsible2"}};
  return fields;
}

const QList<ExchangeField> &ProgramRecordFields() {
  static const QList<ExchangeField> fields = {
      {"Program", "Product"}, {"Program", "Release"},  {"Program", "Program"},  {"Program", "Description"},
      {"Program", "Status"},  {"Program", "EXE Date"}, {"Program", "EXE Time"}, {"Program", "EXE Size"}};
  return fields;
}

const QList<ExchangeField> &DefectRecordFields() {
  static const QList<ExchangeField> fields = {
      {"Defect", "Product"},          {"Defect", "Release"},           {"Defect", "Program"},
      {"Defect", "Defect"},           {"Defect", "Error"},             {"Defect", "Summary"},
      {"Defect", "Status"},           {"Defect", "Nature"},            {"Defect", "Severity"},
      {"Defect", "Priority"},         {"Defect", "EXE Date"},          {"Defect", "EXE Time"},
      {"Defect", "EXE Size"},         {"Defect", "AssignedTo"},        {"Defect", "AssignedDate"},
      {"Defect", "EstCompDate"},      {"Defect", "ActCompDate"},       {"Origin", "Original Release"},
      {"Origin", "Report Date"},      {"Origin", "Technician"},        {"Origin", "EXE Date"},
      {"Origin", "EXE Time"},         {"Origin", "EXE Size"},          {"Origin", "Notes"},
      {"Origin", "Hardware"},         {"Origin", "Operating System"},  {"Origin", "Network"},
      {"Origin", "Network Type"},     {"Origin", "Environment Notes"}, {"Workarnd", "Technician"},
      {"Workarnd", "Notes"},          {"Correct", "Programmer"},       {"Correct", "EXE Date"},
      {"Correct", "EXE Time"},        {"Correct", "EXE Size"},         {"Correct", "Programmer Notes"},
      {"Correct", "EstProgHrs"},      {"Correct", "ActProgHrs"},       {"Correct", "EstTestHrs"},
      {"Correct", "ActTestHrs"},      {"Correct", "Tester"},           {"Correct", "Testing Date"},
      {"Correct", "Tester Notes"}};
  return fields;
}

ExchangeWriter::ExchangeWriter(std::shared_ptr<db::Database> database, const QString &path, bool append)
    : database_(std::move(database)), file_(path) {
  TRACE_ROUTINE("TExportForm", "ExportCreateOutputFile");
  // The four tables are opened once and reused by every writeDefect call. Their order matches the
  // table groups in DefectRecordFields, so the values line up with that list.
  for (const char *table : {"Defect", "Origin", "Workarnd", "Correct"}) {
    defectTables_.push_back(std::make_unique<db::Table>(database_, QLatin1String(table)));
    defectTables_.back()->setReadOnly(true);
    defectTables_.back()->open();
  }
  if (!file_.open(QIODevice::WriteOnly)) {
    error_ = file_.errorString();
    return;
  }
  QFile existing(path);
  // Append copies the current content in 1 MiB pieces and writes no second header. A read error is
  // kept and blocks all later writes.
  if (append && existing.exists()) {
    if (!existing.open(QIODevice::ReadOnly)) {
      error_ = existing.errorString();
      return;
    }
    while (!existing.atEnd())
      file_.write(existing.read(1 << 20));
    return;
  }
  writeLine(QString::fromLatin1(ExchangeHeader));
}

ExchangeWriter::~ExchangeWriter() = default;

void ExchangeWriter::writeLine(const QString &line) {
  // Once an error is recorded, nothing more is written. Each line goes out as UTF-8 ending in CR
  // LF.
  if (error_.isEmpty() && file_.write(line.toUtf8() + "\r\n") < 0)
    error_ = file_.errorString();
}

void ExchangeWriter::writeRecord(const QString &type, const QStringList &fields) {
  writeLine(ExchangeRecordLine(type, fields));
}

void ExchangeWriter::writeRelease(const QString &product, const QString &release, const QString &defectSql,
                                  const std::function<void(int, int)> &progress) {
  TRACE_ROUTINE("TExportForm", "ExportRelease");
  db::Table releases(database_, QStringLiteral("release.db"));
  releases.setReadOnly(true);
  releases.open();
  // A release without a row still gets a RELEASE record with empty fields, and five empty list
  // records.
  const bool found = releases.findKey({product, release});
  QStringList values;
  AppendValues(values, found ? &releases : nullptr, ReleaseRecordFields(), "Release");
  writeRecord(QStringLiteral("RELEASE"), values);
  const ReleaseLists lists = found ? ReadReleaseLists(releases) : ReleaseLists();
  writeRecord(QStringLiteral("RELEASESTATUSTYPES"), lists.productStatus);
  writeRecord(QStringLiteral("PROGRAMSTATUSTYPES"), lists.programStatus);
  writeRecord(QStringLiteral("DEFECTSTATUSTYPES"), lists.defectStatus);
  writeRecord(QStringLiteral("DEFECTSEVERITYTYPES"), lists.severity);
  writeRecord(QStringLiteral("DEFECTNATURETYPES"), lists.nature);

  db::Query defects(database_, defectSql);
  defects.open();
  const int total = defects.recordCount();
  QString previousProgram;
  bool first = true;
  int done = 0;
  // A PROGRAM record is written each time the Program value differs from the previous row. The
  // defect query therefore has to group rows by program, or a program's record repeats. The loop
  // stops at the first error.
  for (; !defects.eof() && error_.isEmpty(); defects.next()) {
    const QString program = defects.asString(QStringLiteral("Program"));
    if (first || program != previousProgram)
      writeProgram(product, release, program);
    first = false;
    previousProgram = program;
    writeDefect(product, release, program, defects.asInteger(QStringLiteral("Defect")));
    if (progress)
      progress(++done, total);
  }
}

void ExchangeWriter::writeProgram(const QString &product, const QString &release, const QString &program) {
  TRACE_ROUTINE("TExportForm", "ExportProgram");
  db::Table programs(database_, QStringLiteral("program.db"));
  programs.setReadOnly(true);
  programs.open();
  const bool found = programs.findKey({product, release, program});
  QStringList values;
  AppendValues(values, found ? &programs : nullptr, ProgramRecordFields(), "Program");
  writeRecord(QStringLiteral("PROGRAM"), values);
}

void ExchangeWriter::writeDefect(const QString &product, const QString &release, const QString &program,
                                 qint64 defect) {
  TRACE_ROUTINE("TExportForm", "ExportDefect");
  QStringList values;
  for (const std::unique_ptr<db::Table> &record : defectTables_) {
    const bool found = record->findKey({product, release, program, defect});
    // The table name given in the constructor is compared with ExchangeField::table exactly.
    const QByteArray table = record->tableName().toLatin1();
    AppendValues(values, found ? record.get() : nullptr, DefectRecordFields(), table.constData());
  }
  writeRecord(QStringLiteral("DEFECT"), values);
  // Names come back sorted by the field itself. DEFECTGROUPS and DEFECTCUSTOMERS are written even
  // when they have no names, with one field per name.
  const auto names = [&](const char *field, const char *table) {
    db::Query rows(database_, QStringLiteral("Select %1 from %2").arg(QLatin1String(field), QLatin1String(table)) +
                                  KeyCondition(product, release, program, defect) +
                                  QStringLiteral(" Order By %1").arg(QLatin1String(field)));
    rows.open();
    QStringList list;
    for (; !rows.eof(); rows.next())
      list << rows.asString(QLatin1String(field));
    return list;
  };
  writeRecord(QStringLiteral("DEFECTGROUPS"), names("GroupName", "Groups"));
  writeRecord(QStringLiteral("DEFECTCUSTOMERS"), names("Customer", "CustDef"));
}

bool ExchangeWriter::commit(QString *error) {
  TRACE_ROUTINE("TExportForm", "ExportCloseOutputFile");
  // file_.commit runs only when no earlier error is recorded. Its own failure is reported the same
  // way as the others.
  if (error_.isEmpty() && !file_.commit())
    error_ = file_.errorString();
  if (!error_.isEmpty()) {
    file_.cancelWriting();
    if (error)
      *error = error_;
    return false;
  }
  return true;
}
