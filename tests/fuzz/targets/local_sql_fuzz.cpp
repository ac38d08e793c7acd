// The local SQL translator. Any statement is refused with an engine error or becomes
// SQLite statements each of which is one statement with nothing after it. An input
// starting with byte 1 is instead user text (a product, a release and a program between
// NUL bytes) put into the program's own statements, which must translate, run and find
// exactly the records holding that text.

#include "data/data_model.h"
#include "data/engine.h"
#include "data/local_sql.h"
#include "data/statements.h"
#include "fuzz_input.h"

#include <sqlite3.h>

namespace {

using namespace db;

class ModelSchema final : public SchemaLookup {
public:
  bool findTable(const QString &tableOrFileName, TableDef &definition) const override {
    const TableDef *table = DataModelTable(tableOrFileName);
    if (table)
      definition = *table;
    return table != nullptr;
  }
};

// The data model's tables in a SQLite database of their own, kept for the whole run.
sqlite3 *ModelDatabase() {
  static sqlite3 *database = [] {
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    for (const TableDef &table : DataModelTables()) {
      QStringList columns;
      for (const FieldDef &field : table.fields)
        columns << ColumnDefinition(field);
      if (const IndexDef *primary = table.primaryIndex()) {
        QStringList key;
        for (const QString &name : primary->fields)
          key << QuoteIdentifier(name);
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
      }
      const QString create =
          QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(table.name), columns.join(QStringLiteral(", ")));
      if (sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Broken("the data model's table cannot be made", create);
    }
    return db;
  }();
  return database;
}

struct Prepared {
  sqlite3_stmt *statement = nullptr;
  ~Prepared() { sqlite3_finalize(statement); }
};

// Prepares one translated statement: false when SQLite refuses it; a second statement
// after it breaks the run.
bool Prepare(const QString &sql, Prepared &prepared) {
  const QByteArray utf8 = sql.toUtf8();
  const char *tail = nullptr;
  if (sqlite3_prepare_v2(ModelDatabase(), utf8.constData(), int(utf8.size()), &prepared.statement, &tail) != SQLITE_OK)
    return false;
  Expect(tail && QByteArray(tail).trimmed().isEmpty(), "a translated statement carries another after it", sql);
  return true;
}

void TranslateAny(const QString &statement) {
  TranslatedStatement translated;
  try {
    translated = TranslateLocalSql(statement, ModelSchema());
  } catch (const EngineError &error) {
    Expect(!error.text().isEmpty(), "a refusal without a text", statement);
    return;
  }
  Expect(!translated.sqliteStatements.isEmpty(), "a statement translated to nothing", statement);
  for (const QString &sql : translated.sqliteStatements) {
    Prepared prepared;
    Prepare(sql, prepared);
  }
}

void Run(const QString &sql, const QVariantList &values = {}) {
  Prepared prepared;
  if (!Prepare(sql, prepared))
    Broken("a statement of the fuzz target fails", sql + u'\n' + QString::fromUtf8(sqlite3_errmsg(ModelDatabase())));
  QList<QByteArray> texts;
  for (int i = 0; i < values.size(); ++i) {
    texts << values[i].toString().toUtf8();
    sqlite3_bind_text(prepared.statement, i + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
  }
  if (sqlite3_step(prepared.statement) != SQLITE_DONE)
    Broken("a record of the fuzz target cannot be stored", sql + u'\n' + QString::fromUtf8(sqlite3_errmsg(ModelDatabase())));
}

// The first column of every row a local SQL SELECT gives.
QStringList Rows(const QString &localSql) {
  TranslatedStatement translated;
  try {
    translated = TranslateLocalSql(localSql, ModelSchema());
  } catch (const EngineError &error) {
    Broken("a statement with user text is refused", localSql + u'\n' + error.text());
  }
  Expect(translated.sqliteStatements.size() == 1, "a SELECT translated to several statements", localSql);
  Prepared prepared;
  if (!Prepare(translated.sqliteStatements.front(), prepared))
    Broken("a statement with user text does not run",
           localSql + u'\n' + translated.sqliteStatements.front() + u'\n' + QString::fromUtf8(sqlite3_errmsg(ModelDatabase())));
  QStringList rows;
  while (sqlite3_step(prepared.statement) == SQLITE_ROW)
    rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(prepared.statement, 0)));
  return rows;
}

// The text cut to the width of the field, never inside a character.
QString Fitted(const QString &text, const char *field) {
  QString fitted = text.left(TextFieldWidth(QStringLiteral("Program"), QLatin1String(field)));
  if (!fitted.isEmpty() && fitted.back().isHighSurrogate())
    fitted.chop(1);
  return fitted;
}

void FindUserText(const QStringList &texts, int number) {
  const QString product = Fitted(texts.value(0), "Product");
  const QString release = Fitted(texts.value(1), "Release");
  const QString program = Fitted(texts.value(2), "Program");
  // A record of another product that quoting gone wrong could find instead.
  const QString other = product.size() < 2 ? product + u'\'' : product.chopped(1);
  for (const char *table : {"Release", "Program", "Defect"})
    Run(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table)));
  for (const QString &owner : {product, other}) {
    Run(QStringLiteral("INSERT INTO \"Release\" (\"Product\", \"Release\") VALUES (?, ?)"), {owner, release});
    Run(QStringLiteral("INSERT INTO \"Program\" (\"Product\", \"Release\", \"Program\") VALUES (?, ?, ?)"),
        {owner, release, program});
    Run(QStringLiteral("INSERT INTO \"Defect\" (\"Product\", \"Release\", \"Program\", \"Defect\", \"Summary\") "
                       "VALUES (?, ?, ?, ?, ?)"),
        {owner, release, program, number, owner == product ? QStringLiteral("found") : QStringLiteral("other")});
  }
  const QString shown = QStringLiteral("product \"%1\", release \"%2\", program \"%3\"").arg(product, release, program);
  Expect(Rows(ReleaseListSQL(product, false)) == QStringList{release}, "the release list misses or adds a release",
         shown);
  Expect(Rows(ProgramListSQL(product, release)) == QStringList{program}, "the program list misses or adds a program",
         shown);
  Expect(Rows(QStringLiteral("Select Summary from Defect") + DefectCondition({product, release, program, number})) ==
             QStringList{QStringLiteral("found")},
         "the defect's condition finds another defect or none", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0 && data[0] == 1)
    FindUserText(InputTexts(data + 1, size - 1), 1 + int(size % 999));
  else
    TranslateAny(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
  return 0;
}
