// Tables as the schema holds them: definitions read back from SQLite's own catalogue
// (declared types carry types and widths), table creation from definitions, and the
// restructuring of one field with its data kept.
//
// Layout of a table: every field as ColumnDefinition declares it; fields of the
// primary key NOT NULL (a key text defaults to the empty text, as a record of a whole
// release carries an empty Program); the primary key as a named constraint; each
// secondary index as "Table.Index"; each AutoInc field filled by a trigger.

#include "base/call_trace.h"
#include "data/data_model.h"
#include "data/engine_internal.h"

#include <QRegularExpression>

namespace db {

namespace {

// A NULL column gives a null pointer here, which comes back as an empty QString.
QString columnText(sqlite3_stmt *statement, int column) {
  return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
}

// Table Orders with index ByDate gives "Orders.ByDate", so two tables may each have an index of
// the same name; findTableDef strips the prefix again when reading back.
QString indexSqlName(const QString &table, const QString &index) {
  return table + QLatin1Char('.') + index;
}

// The trigger that numbers an AutoInc field, and the index that lets it find the
// highest number at once instead of reading the whole table on every insert. The index
// is the engine's own: it is not one of the table's indexes.
const QLatin1String AutoIncSuffix(".autoinc");

// Table Orders and field Id give "Orders.Id.autoinc". The trigger and its index share this name,
// which is how indexAutoIncFields finds a trigger without its index, and how findTableDef skips
// the index by its suffix.
QString autoIncTriggerName(const QString &table, const QString &field) {
  return table + QLatin1Char('.') + field + AutoIncSuffix;
}

// IF NOT EXISTS lets this run again where the index is already there.
QString autoIncIndexSql(const QString &table, const QString &field) {
  return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
      .arg(QuoteIdentifier(autoIncTriggerName(table, field)), QuoteIdentifier(table), QuoteIdentifier(field));
}

// An AutoInc key field is left nullable because its row goes in with a null there and the trigger
// numbers it afterward. A Text key field gets " NOT NULL DEFAULT ''" after its declaration.
QString columnDeclaration(const FieldDef &field, bool inPrimaryKey) {
  QString declaration = ColumnDefinition(field);
  if (inPrimaryKey && field.type != FieldType::AutoInc) {
    declaration += QLatin1String(" NOT NULL");
    if (field.type == FieldType::Text)
      declaration += QLatin1String(" DEFAULT ''");
  }
  return declaration;
}

// sqlName differs from definition.name while changeField builds its copy under a temporary name.
// Key membership is checked case-insensitively, and keys are written in the field's own spelling.
// Precondition: every key names a field of the definition, as checkDefinition tests before
// createTable.
QString createTableSql(const QString &sqlName, const TableDef &definition) {
  const IndexDef *primary = definition.primaryIndex();
  QStringList parts;
  for (const auto &field : definition.fields)
    parts << columnDeclaration(field, primary && primary->fields.contains(field.name, Qt::CaseInsensitive));
  if (primary) {
    QStringList keys;
    for (const auto &key : primary->fields)
      keys << QuoteIdentifier(definition.field(key)->name);
    // A primary index without a name gives a bare PRIMARY KEY clause; findTableDef reads a name
    // back from this CONSTRAINT text.
    parts << (primary->name.isEmpty() ? QString() : QStringLiteral("CONSTRAINT %1 ").arg(QuoteIdentifier(primary->name))) +
                 QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1String(", ")));
  }
  return QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(sqlName), parts.join(QLatin1String(", ")));
}

QString createIndexSql(const TableDef &definition, const IndexDef &index) {
  QStringList columns;
  for (const auto &field : index.fields)
    columns << QuoteIdentifier(definition.field(field)->name);
  return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
      .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), QuoteIdentifier(indexSqlName(definition.name, index.name)),
           QuoteIdentifier(definition.name), columns.join(QLatin1String(", ")));
}

// The indexes and triggers of a table, made once the table has its final name.
QStringList tableExtrasSql(const TableDef &definition) {
  // The primary index is skipped because CREATE TABLE already holds it.
  QStringList statements;
  for (const auto &index : definition.indexes)
    if (!index.primary)
      statements << createIndexSql(definition, index);
  for (const auto &field : definition.fields) {
    if (field.type != FieldType::AutoInc)
      continue;
    const QString table = QuoteIdentifier(definition.name);
    const QString column = QuoteIdentifier(field.name);
    statements << autoIncIndexSql(definition.name, field.name);
    // After an insert that left the field null, the row gets one more than the highest value in
    // the table. MAX ignores the new row's null, so in an empty table IFNULL(NULL, 0) + 1 gives 1,
    // and with 7 the highest the new row gets 8. A row given its own value is left alone.
    statements << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS NULL BEGIN "
                                 "UPDATE %2 SET %3 = (SELECT IFNULL(MAX(%3), 0) + 1 FROM %2) WHERE rowid = NEW.rowid; "
                                 "END")
                      .arg(QuoteIdentifier(autoIncTriggerName(definition.name, field.name)), table, column);
  }
  return statements;
}

// Throws ErrSyntax for a blank name, no fields, or an unnamed secondary index, and
// ErrFieldNotFound for an index naming a field the table lacks. Only the primary index may go
// without a name.
void checkDefinition(const TableDef &definition) {
  if (definition.name.trimmed().isEmpty() || definition.fields.isEmpty())
    throw EngineError(ErrSyntax, QStringLiteral("A table needs a name and at least one field."));
  for (const auto &index : definition.indexes) {
    if (!index.primary && index.name.trimmed().isEmpty())
      throw EngineError(ErrSyntax, QStringLiteral("A secondary index of table \"%1\" needs a name.").arg(definition.name));
    for (const auto &field : index.fields)
      if (!definition.field(field))
        throw EngineError(ErrFieldNotFound, QStringLiteral("Index \"%1\" of table \"%2\" names field \"%3\", which "
                                                           "the table does not have.")
                                                .arg(index.name, definition.name, field));
  }
}

}  // namespace

// SQLite raises schema_version on any change to the schema, also one made by another connection,
// so such a change empties the whole cache before the next lookup.
void DatabaseImpl::refreshSchemaCache() const {
  Statement version(connection, QStringLiteral("PRAGMA schema_version"));
  version.step();
  const int current = sqlite3_column_int(version.get(), 0);
  if (current != cachedSchemaVersion_) {
    tableCache_.clear();
    cachedSchemaVersion_ = current;
  }
}

QString DatabaseImpl::findTableName(const QString &tableOrFileName) const {
  TableDef definition;
  return findTableDef(tableOrFileName, definition) ? definition.name : QString();
}

// The cache key is the name without its file extension, lowercased, so "Orders", "ORDERS" and its
// file form share one entry. Returns false for an empty name, an unknown table or one of SQLite's
// own tables, leaving definition unchanged.
bool DatabaseImpl::findTableDef(const QString &tableOrFileName, TableDef &definition) const {
  TRACE_ROUTINE("engine", "DatabaseImpl.findTableDef");
  refreshSchemaCache();
  const QString name = StripTableFileExtension(tableOrFileName);
  const QString cacheKey = name.toLower();
  if (const auto cached = tableCache_.constFind(cacheKey); cached != tableCache_.constEnd()) {
    definition = *cached;
    return true;
  }

  // COLLATE NOCASE matches the name whatever its ASCII case. The underscore is escaped so that
  // LIKE takes it literally and leaves out only the sqlite_ tables.
  Statement table(connection, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND "
                                             "name = ?1 COLLATE NOCASE AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
  table.bind(1, StoredValue::fromText(name));
  if (name.isEmpty() || !table.step())
    return false;
  TableDef read;
  read.name = columnText(table.get(), 0);
  const QString createSql = columnText(table.get(), 1);

  IndexDef primary;
  primary.primary = primary.unique = true;
  // pk is a column's 1-based place in the primary key, 0 outside it. The QMap orders by that
  // place, so pk 2 on Release and pk 1 on Product give Product, Release.
  QMap<int, QString> keyPositions;
  Statement columns(connection, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1)"));
  columns.bind(1, StoredValue::fromText(read.name));
  while (columns.step()) {
    FieldDef field;
    field.name = columnText(columns.get(), 0);
    if (!FieldTypeFromDeclaration(columnText(columns.get(), 1), field))
      field.type = FieldType::Text;  // a column this engine did not declare: text of no set width
    read.fields << field;
    if (const int position = sqlite3_column_int(columns.get(), 2); position > 0)
      keyPositions.insert(position, field.name);
  }
  if (!keyPositions.isEmpty()) {
    primary.fields = keyPositions.values();
    // Captures a quoted constraint name standing before PRIMARY KEY; doubled quotes in it are
    // undone below. No match gives the empty name, as for an unnamed key.
    static const QRegularExpression constraintName(
        QStringLiteral(R"re(CONSTRAINT\s+"((?:[^"]|"")*)"\s+PRIMARY\s+KEY)re"),
        QRegularExpression::CaseInsensitiveOption);
    primary.name = constraintName.match(createSql).captured(1).replace(QLatin1String("\"\""), QLatin1String("\""));
    read.indexes << primary;
  }

  // Origin 'c' keeps only the indexes made by CREATE INDEX, leaving out the automatic index of the
  // primary key. Ordering by name makes the indexes read back in the same order each time.
  Statement indexes(connection, QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?1) WHERE origin = 'c' "
                                               "ORDER BY name"));
  indexes.bind(1, StoredValue::fromText(read.name));
  while (indexes.step()) {
    IndexDef index;
    const QString sqlName = columnText(indexes.get(), 0);
    // The numbering index of an AutoInc field belongs to the engine, not to the table's
    // definition.
    if (sqlName.endsWith(AutoIncSuffix))
      continue;
    const QString prefix = read.name + QLatin1Char('.');
    // The prefix is matched case-insensitively, so "orders.ByDate" on table Orders reads back as
    // ByDate; a name without the prefix is kept whole.
    index.name = sqlName.startsWith(prefix, Qt::CaseInsensitive) ? sqlName.mid(prefix.size()) : sqlName;
    index.unique = sqlite3_column_int(indexes.get(), 1) != 0;
    Statement keys(connection, QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
    keys.bind(1, StoredValue::fromText(sqlName));
    while (keys.step())
      index.fields << columnText(keys.get(), 0);
    read.indexes << index;
  }

  tableCache_.insert(cacheKey, read);
  definition = read;
  return true;
}

TableDef DatabaseImpl::requireTableDef(const QString &tableOrFileName) const {
  TableDef definition;
  if (!findTableDef(tableOrFileName, definition))
    throw EngineError(ErrTableNotFound, QStringLiteral("Table \"%1\" does not exist in the data directory \"%2\".")
                                            .arg(tableOrFileName, directory));
  return definition;
}

// Checks first, then makes the table, its indexes and its triggers inside one transaction, so a
// failure leaves no half-made table behind.
void Database::createTable(const TableDef &definition) {
  TRACE_ROUTINE("engine", "Database.createTable");
  checkDefinition(definition);
  if (tableExists(definition.name))
    throw EngineError(ErrGeneral, QStringLiteral("Table \"%1\" already exists.").arg(definition.name));
  Transaction transaction(*this);
  impl_->exec(createTableSql(definition.name, definition));
  for (const auto &sql : tableExtrasSql(definition))
    impl_->exec(sql);
  transaction.commit();
}

// The definition is cut down to this one index, so checkDefinition tests only it against the
// table's fields. A primary index cannot be added here once the table exists.
void Database::addIndex(const QString &tableOrFileName, const IndexDef &index) {
  TRACE_ROUTINE("engine", "Database.addIndex");
  TableDef definition = impl_->requireTableDef(tableOrFileName);
  if (index.primary)
    throw EngineError(ErrGeneral, QStringLiteral("Table \"%1\" has its primary index.").arg(definition.name));
  definition.indexes = {index};
  checkDefinition(definition);
  impl_->exec(createIndexSql(definition, index));
}

// In change, an empty name, an unset type, or a size or precision of zero keeps the field's old
// value.
void Database::changeField(const QString &tableOrFileName, const QString &fieldName, const FieldChange &change) {
  TRACE_ROUTINE("engine", "Database.changeField");
  const TableDef old = impl_->requireTableDef(tableOrFileName);
  const FieldDef *oldField = old.field(fieldName);
  if (!oldField)
    throw EngineError(ErrFieldNotFound,
                      QStringLiteral("Table \"%1\" has no field \"%2\".").arg(old.name, fieldName));
  // oldName is the stored spelling; fieldName may differ from it in case.
  const QString oldName = oldField->name;

  TableDef restructured = old;
  for (auto &field : restructured.fields) {
    if (field.name != oldName)
      continue;
    if (!change.name.isEmpty())
      field.name = change.name;
    if (change.type)
      field.type = *change.type;
    if (change.size > 0)
      field.size = change.size;
    if (change.precision > 0)
      field.precision = change.precision;
  }
  // A change of case only is allowed: "Qty" to "QTY" passes, while "Qty" to "Price" throws when
  // Price exists.
  const QString newName = restructured.field(change.name.isEmpty() ? oldName : change.name)->name;
  if (newName.compare(oldName, Qt::CaseInsensitive) != 0 && old.field(newName))
    throw EngineError(ErrGeneral, QStringLiteral("Table \"%1\" already has a field \"%2\".").arg(old.name, newName));
  for (auto &index : restructured.indexes)
    for (auto &field : index.fields)
      if (field.compare(oldName, Qt::CaseInsensitive) == 0)
        field = newName;

  // A new table beside the old one, the rows copied with their record numbers, the old
  // one dropped and the new one renamed: all or nothing.
  const QString temporary = old.name + QLatin1String(".restructure");
  // rowid is copied so that each record keeps its number. Columns pair by position, since
  // restructured holds the same fields in the same order as old.
  QStringList targetColumns{QStringLiteral("rowid")};
  QStringList sourceColumns{QStringLiteral("rowid")};
  for (int i = 0; i < old.fields.size(); ++i) {
    targetColumns << QuoteIdentifier(restructured.fields[i].name);
    sourceColumns << QuoteIdentifier(old.fields[i].name);
  }
  Transaction transaction(*this);
  // Under the temporary name the table gets no indexes or triggers; they are made only after the
  // rename, under the final name.
  impl_->exec(createTableSql(temporary, restructured));
  // From here on restructured carries the table's real name, for the copy below and for the
  // indexes and triggers made after the rename.
  restructured.name = old.name;
  impl_->exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                  .arg(QuoteIdentifier(temporary), targetColumns.join(QLatin1String(", ")),
                       sourceColumns.join(QLatin1String(", ")), QuoteIdentifier(old.name)),
              &restructured);
  // Dropping the old table drops its indexes and triggers with it, which frees their names for the
  // renamed copy.
  impl_->exec(QStringLiteral("DROP TABLE %1").arg(QuoteIdentifier(old.name)));
  impl_->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QuoteIdentifier(temporary), QuoteIdentifier(old.name)));
  for (const auto &sql : tableExtrasSql(restructured))
    impl_->exec(sql);
  transaction.commit();
}

// Finds each numbering trigger whose same-named index is absent and makes that index.
void DatabaseImpl::indexAutoIncFields() {
  TRACE_ROUTINE("engine", "DatabaseImpl.indexAutoIncFields");
  // Data directories made before the numbering had its index get it once.
  Statement missing(connection,
                    QStringLiteral("SELECT t.tbl_name, t.name FROM sqlite_schema t WHERE t.type = 'trigger' AND "
                                   "t.name LIKE '%.autoinc' AND NOT EXISTS (SELECT 1 FROM sqlite_schema i WHERE "
                                   "i.type = 'index' AND i.name = t.name)"));
  QList<std::pair<QString, QString>> fields;
  while (missing.step()) {
    const QString table = columnText(missing.get(), 0);
    const QString trigger = columnText(missing.get(), 1);
    // The field is the text between "table." and the suffix. Table Orders with trigger
    // "Orders.Id.autoinc" (17 characters) gives mid(7, 17 - 6 - 1 - 8), which is mid(7, 2), "Id".
    fields.append({table, trigger.mid(table.size() + 1, trigger.size() - table.size() - 1 - AutoIncSuffix.size())});
  }
  // The indexes are made only after the reading loop is done, with all the names collected first.
  for (const auto &[table, field] : fields)
    exec(autoIncIndexSql(table, field));
}

// Each Time field of the data model whose stored precision is lower than the model's is widened
// with changeField, which keeps the data, one field to a transaction.
void DatabaseImpl::keepMillisecondsOfTimes(Database &database) {
  TRACE_ROUTINE("engine", "DatabaseImpl.keepMillisecondsOfTimes");
  // Returns false for a field that is not Time or has precision 0, for a table not yet made, and
  // for a field the stored table lacks.
  const auto secondsOnly = [this](const TableDef &model, const FieldDef &field) {
    TableDef real;
    if (field.type != FieldType::Time || field.precision == 0 || !findTableDef(model.name, real))
      return false;
    const FieldDef *stored = real.field(field.name);
    return stored && stored->type == FieldType::Time && stored->precision < field.precision;
  };
  for (const TableDef &model : DataModelTables()) {
    for (const FieldDef &field : model.fields) {
      if (!secondsOnly(model, field))
        continue;
      // Looked at again under the write lock: another station may have done it meanwhile.
      Database::Transaction transaction(database);
      if (secondsOnly(model, field)) {
        FieldChange change;
        change.precision = field.precision;
        database.changeField(model.name, field.name, change);
      }
      transaction.commit();
    }
  }
}

}  // namespace db
