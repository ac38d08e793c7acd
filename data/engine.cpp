// One data directory, one SQLite database file in it. The connection is set up for
// several processes, possibly on several stations through a network share: a rollback
// journal (WAL needs shared memory that network file systems do not give), writers that
// wait a bounded time for a busy database, LIKE that respects letter case, UPPER and
// LOWER that know every letter, not only the unaccented ones.

#include "base/call_trace.h"
#include "base/invariant.h"
#include "base/ui_services.h"
#include "data/data_model.h"
#include "data/engine_internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

QString databasePath(const QString &directory) {
  return QDir(directory).filePath(QString::fromLatin1(DatabaseFileName));
}

std::atomic<quint64> busyWaits{0};

// The first tries come quickly: a reader mostly meets the end of a commit, and waiting
// a whole retry for it would make a short read (a poll for messages) slow.
int RetryWhileBusy(void *, int retries) {
  const int slept = retries < QuickRetries
                        ? retries * QuickRetryMs
                        : QuickRetries * QuickRetryMs + (retries - QuickRetries) * BusyRetryMs;
  if (slept >= BusyTimeoutMs)
    return 0;
  ++busyWaits;
  sqlite3_sleep(retries < QuickRetries ? QuickRetryMs : BusyRetryMs);
  return 1;
}

sqlite3 *openConnection(const QString &directory, int flags) {
  TRACE_ROUTINE("engine", "OpenConnection");
  sqlite3 *connection = nullptr;
  const int rc = sqlite3_open_v2(databasePath(directory).toUtf8().constData(), &connection,
                                 flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const QString message = connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString();
    sqlite3_close(connection);
    throw EngineError(ErrGeneral, QStringLiteral("The database of \"%1\" cannot be opened: %2").arg(directory, message));
  }
  sqlite3_extended_result_codes(connection, 1);
  WaitWhenBusy(connection);
  return connection;
}

// UPPER and LOWER as the program turns typed text, so that "UPPER(Customer) Like 'É%'"
// finds "émile".
void changeCase(sqlite3_context *context, int, sqlite3_value **arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(arguments[0])),
                                         sqlite3_value_bytes(arguments[0]));
  const QByteArray changed = (sqlite3_user_data(context) ? text.toUpper() : text.toLower()).toUtf8();
  sqlite3_result_text(context, changed.constData(), static_cast<int>(changed.size()), SQLITE_TRANSIENT);
}

void registerCaseFunctions(sqlite3 *connection) {
  static int upper = 1;
  sqlite3_create_function(connection, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &upper, changeCase, nullptr,
                          nullptr);
  sqlite3_create_function(connection, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, changeCase, nullptr,
                          nullptr);
}

// Settings of every connection. The journal mode is a property of the file, the rest
// of the connection.
void configure(DatabaseImpl &impl) {
  TRACE_ROUTINE("engine", "Configure");
  impl.exec(QStringLiteral("PRAGMA journal_mode=TRUNCATE"));
  impl.exec(QStringLiteral("PRAGMA case_sensitive_like=ON"));
  impl.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
  registerCaseFunctions(impl.connection);
  // The joins of the lists seek the same index pages over and over within one read.
  impl.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(CacheSizeKb));
}

bool holdsUserSec(sqlite3 *connection) {
  sqlite3_stmt *statement = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(connection,
                         "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'UserSec' COLLATE NOCASE", -1,
                         &statement, nullptr) == SQLITE_OK)
    found = sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  return found;
}

}  // namespace

// --- Statement ---

Statement::Statement(sqlite3 *connection, const QString &sql) : connection_(connection) {
  const QByteArray text = sql.toUtf8();
  const int rc = sqlite3_prepare_v2(connection, text.constData(), static_cast<int>(text.size()), &statement_, nullptr);
  if (rc != SQLITE_OK) {
    EngineError error = SqliteError(connection, rc, QStringLiteral("The statement cannot be prepared"));
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    throw error;
  }
}

Statement::~Statement() {
  sqlite3_finalize(statement_);
}

Statement::Statement(Statement &&other) noexcept
    : connection_(other.connection_), statement_(other.statement_) {
  other.statement_ = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    connection_ = other.connection_;
    statement_ = other.statement_;
    other.statement_ = nullptr;
  }
  return *this;
}

bool Statement::step(const TableDef *writtenTable) {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW)
    return true;
  if (rc == SQLITE_DONE)
    return false;
  EngineError error = SqliteError(connection_, rc, QStringLiteral("The statement failed"), writtenTable);
  sqlite3_reset(statement_);
  throw error;
}

void Statement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

// --- DatabaseImpl ---

DatabaseImpl::DatabaseImpl(const QString &directory_, sqlite3 *connection_)
    : directory(directory_), connection(connection_) {}

DatabaseImpl::~DatabaseImpl() {
  statements_.clear();
  sqlite3_close_v2(connection);
}

Statement &DatabaseImpl::prepared(const QString &sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end())
    found = statements_.emplace(sql, Statement(connection, sql)).first;
  return found->second;
}

void DatabaseImpl::write(const QString &sql, const QList<StoredValue> &binds, const TableDef *writtenTable) {
  Statement &statement = prepared(sql);
  for (int i = 0; i < binds.size(); ++i)
    statement.bind(i + 1, binds[i]);
  try {
    statement.step(writtenTable);
  } catch (...) {
    statement.reset();
    throw;
  }
  statement.reset();
}

void DatabaseImpl::exec(const QString &sql, const TableDef *writtenTable) {
  Statement statement(connection, sql);
  while (statement.step(writtenTable)) {
  }
}

void DatabaseImpl::begin(bool exclusive) {
  TRACE_ROUTINE("engine", "DatabaseImpl.begin");
  // IMMEDIATE takes the write lock at once, so a writer waits for another instead of
  // failing when both hold a read and want to write.
  exec(transactionDepth_ > 0 ? QStringLiteral("SAVEPOINT level%1").arg(transactionDepth_)
       : exclusive           ? QStringLiteral("BEGIN EXCLUSIVE")
                             : QStringLiteral("BEGIN IMMEDIATE"));
  if (transactionDepth_++ == 0) {
    NoteWriteTransaction(true);
    writeHeld_.start();
  }
}

void DatabaseImpl::commit() {
  TRACE_ROUTINE("engine", "DatabaseImpl.commit");
  if (transactionDepth_ == 1)
    exec(QStringLiteral("COMMIT"));
  else
    exec(QStringLiteral("RELEASE level%1").arg(transactionDepth_ - 1));
  --transactionDepth_;
  if (transactionDepth_ == 0) {
    NoteWriteTransaction(false);
    lastWriteHeldMs_ = writeHeld_.elapsed();
    const std::vector<Enlisted> committed = std::exchange(enlisted_, {});
    for (const Enlisted &entry : committed)
      entry.participant->transactionCommitted();
    runReleasesAtEnd();
    return;
  }
  // What the inner scope posted is now the outer scope's to keep or undo.
  for (Enlisted &entry : enlisted_)
    entry.depth = std::min(entry.depth, transactionDepth_);
}

void DatabaseImpl::rollback() {
  TRACE_ROUTINE("engine", "DatabaseImpl.rollback");
  if (--transactionDepth_ == 0)
    NoteWriteTransaction(false);
  // A failed statement may already have ended the transaction; rolling back what is
  // left must not throw over the error being reported.
  const QByteArray sql = transactionDepth_ == 0
                             ? QByteArray("ROLLBACK")
                             : QStringLiteral("ROLLBACK TO level%1; RELEASE level%1").arg(transactionDepth_).toUtf8();
  if (transactionDepth_ > 0 || !sqlite3_get_autocommit(connection))
    sqlite3_exec(connection, sql.constData(), nullptr, nullptr, nullptr);
  std::vector<TransactionParticipant *> undone;
  for (auto entry = enlisted_.begin(); entry != enlisted_.end();) {
    if (entry->depth > transactionDepth_) {
      undone.push_back(entry->participant);
      entry = enlisted_.erase(entry);
    } else {
      ++entry;
    }
  }
  for (TransactionParticipant *participant : undone)
    participant->transactionRolledBack();
  if (transactionDepth_ == 0)
    runReleasesAtEnd();
}

void DatabaseImpl::claimRowsOf(const TableDef &table, const QString &rowCondition) {
  TRACE_ROUTINE("engine", "DatabaseImpl.claimRowsOf");
  // Up to this many rows are locked one by one until the transaction ends, so that no
  // edit elsewhere starts on one before the change is committed. The kernel's list of
  // locks grows with each, so more would cost seconds: those are only checked, and the
  // commands that change that many hold their program or release in a lock set.
  constexpr int RowLockLimit = 1000;
  const IndexDef *primary = table.primaryIndex();
  if (!primary)
    return;
  QStringList keyFields;
  for (const QString &field : primary->fields)
    keyFields << QuoteIdentifier(field);
  Statement rows(connection, QStringLiteral("SELECT %1 FROM %2").arg(keyFields.join(QLatin1String(", ")),
                                                                      QuoteIdentifier(table.name)) +
                                 rowCondition);
  const int depth = ConnectionLocks::scopeDepth(table);
  QList<uint64_t> positions;
  QSet<uint64_t> scopes;
  while (rows.step()) {
    QList<StoredValue> key;
    for (int column = 0; column < keyFields.size(); ++column)
      key << StoredOf(ColumnView(rows.get(), column));
    const QList<uint64_t> rowScopes = ConnectionLocks::scopesOf(key, depth);
    for (const uint64_t scope : rowScopes)
      scopes.insert(scope);
    // A row of a release or program this process owns is held already.
    if (std::none_of(rowScopes.begin(), rowScopes.end(), [this](uint64_t scope) { return locks.ownsScope(scope); }))
      positions << RecordLockFile::position(table.name, key);
  }
  const QList<uint64_t> entered(scopes.begin(), scopes.end());
  if (!locks.enterScopes(entered))
    throw EngineError(ErrRecordLocked, EngineErrorText(ErrRecordLocked));
  releaseAtTransactionEnd([this, entered] { locks.leaveScopes(entered); });
  const bool lockRows = positions.size() <= RowLockLimit;
  for (const uint64_t position : positions) {
    const bool free = lockRows ? locks.lockRecord(table.name, position, ConnectionLocks::Holder::LockSet)
                               : !locks.recordHeldElsewhere(table.name, position);
    if (!free)
      throw EngineError(ErrRecordLocked, EngineErrorText(ErrRecordLocked));
    if (lockRows)
      releaseAtTransactionEnd([this, name = table.name, position] {
        locks.unlockRecord(name, position, ConnectionLocks::Holder::LockSet);
      });
  }
}

void DatabaseImpl::releaseAtTransactionEnd(std::function<void()> release) {
  if (transactionDepth_ == 0)
    release();
  else
    releasesAtEnd_.push_back(std::move(release));
}

void DatabaseImpl::runReleasesAtEnd() noexcept {
  for (const auto &release : std::exchange(releasesAtEnd_, {}))
    release();
}

void DatabaseImpl::enlist(TransactionParticipant *participant) {
  for (const Enlisted &entry : enlisted_)
    if (entry.participant == participant)
      return;
  enlisted_.push_back({participant, transactionDepth_});
}

void DatabaseImpl::delist(TransactionParticipant *participant) {
  std::erase_if(enlisted_, [participant](const Enlisted &entry) { return entry.participant == participant; });
}

// --- Database ---

Database::Database(std::unique_ptr<DatabaseImpl> impl) : impl_(std::move(impl)) {}

Database::~Database() = default;

std::shared_ptr<Database> Database::open(const QString &directory) {
  TRACE_ROUTINE("engine", "Database.open");
  if (!QFileInfo::exists(databasePath(directory)))
    throw EngineError(ErrNoDataDirectory,
                      QStringLiteral("\"%1\" is not a Faultbook data directory: it holds no database. Choose the "
                                     "data directory, or create a new one there.")
                          .arg(QDir::toNativeSeparators(directory)));
  auto impl = std::make_unique<DatabaseImpl>(QDir(directory).absolutePath(),
                                             openConnection(directory, SQLITE_OPEN_READWRITE));
  if (!holdsUserSec(impl->connection))
    throw EngineError(ErrNoDataDirectory,
                      QStringLiteral("\"%1\" is not a Faultbook data directory: its database holds no UserSec "
                                     "table.")
                          .arg(QDir::toNativeSeparators(directory)));
  configure(*impl);
  impl->indexAutoIncFields();
  std::shared_ptr<Database> database(new Database(std::move(impl)));
  database->impl().keepMillisecondsOfTimes(*database);
  return database;
}

std::shared_ptr<Database> Database::create(const QString &directory) {
  TRACE_ROUTINE("engine", "Database.create");
  if (!QFileInfo(directory).isDir())
    throw EngineError(ErrGeneral, QStringLiteral("The directory \"%1\" does not exist; create it first.")
                                      .arg(QDir::toNativeSeparators(directory)));
  // Two first starts on one new shared directory race here: the file is made
  // exclusively, so only one station builds the database and the other finds it taken.
  const QString path = databasePath(directory);
  const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
  if (file < 0) {
    if (errno == EEXIST)
      throw EngineError(ErrGeneral, QStringLiteral("\"%1\" already holds a database; a new one was not created.")
                                        .arg(QDir::toNativeSeparators(directory)));
    throw EngineError(ErrGeneral, QStringLiteral("The database file \"%1\" cannot be created: %2. Check that you may "
                                                 "write in the directory.")
                                      .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(errno))));
  }
  ::close(file);
  std::shared_ptr<Database> database;
  try {
    auto impl = std::make_unique<DatabaseImpl>(QDir(directory).absolutePath(),
                                               openConnection(directory, SQLITE_OPEN_READWRITE));
    configure(*impl);
    database.reset(new Database(std::move(impl)));
    // Exclusive from the start: another station that opens the file meanwhile waits for
    // the whole database instead of finding it empty.
    database->impl().begin(true);
    try {
      for (const auto &definition : DataModelTables())
        database->createTable(definition);
      database->impl().commit();
    } catch (...) {
      database->impl().rollback();
      throw;
    }
  } catch (...) {
    database.reset();
    QFile::remove(path);  // made by this call above, so no one else's
    throw;
  }
  return database;
}

bool Database::isDataDirectory(const QString &directory) {
  TRACE_ROUTINE("engine", "Database.isDataDirectory");
  if (!QFileInfo::exists(databasePath(directory)))
    return false;
  sqlite3 *connection = nullptr;
  bool found = false;
  if (sqlite3_open_v2(databasePath(directory).toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    WaitWhenBusy(connection);
    found = holdsUserSec(connection);
  }
  sqlite3_close(connection);
  return found;
}

QString Database::directory() const {
  return impl_->directory;
}

const SchemaLookup &Database::schema() const {
  return impl_->schema();
}

int Database::execute(const QString &localSql) {
  TRACE_ROUTINE("engine", "Database.execute");
  const TranslatedStatement translated = TranslateLocalSql(localSql, impl_->schema());
  if (translated.kind == StatementKind::Select)
    throw EngineError(ErrSyntax, QStringLiteral("A SELECT returns rows: open it as a query. (%1)").arg(localSql));
  TableDef written;
  const bool known = !translated.table.isEmpty() && impl_->findTableDef(translated.table, written);
  int changed = 0;
  Transaction transaction(*this);
  if (known && (translated.kind == StatementKind::Update || translated.kind == StatementKind::Delete))
    impl_->claimRowsOf(written, translated.rowCondition);
  for (const auto &sql : translated.sqliteStatements) {
    impl_->exec(sql, known ? &written : nullptr);
    changed += sqlite3_changes(impl_->connection);
  }
  transaction.commit();
  return changed;
}

namespace {

// The stored form of a key value; a blank key text is '', as a table stores it.
StoredValue StoredKeyValue(const FieldDef &field, const QVariant &value) {
  StoredValue stored = ToStored(field, value);
  if (stored.kind == StoredValue::Null && field.type == FieldType::Text)
    return StoredValue::fromText(QString());
  return stored;
}

// Values as one JSON array, so that a list of any length binds to one parameter and
// the statement that reads it (through json_each) is compiled once.
StoredValue JsonArrayOf(const QList<StoredValue> &values) {
  QJsonArray array;
  for (const StoredValue &value : values) {
    switch (value.kind) {
    case StoredValue::Integer: array.append(qint64(value.integer)); break;
    case StoredValue::Float: array.append(value.real); break;
    case StoredValue::Text: array.append(QString::fromStdString(value.text)); break;
    case StoredValue::Null: array.append(QJsonValue::Null); break;
    }
  }
  return StoredValue::fromText(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// The smallest and the largest of values that are all whole numbers or all texts.
std::optional<std::pair<StoredValue, StoredValue>> SpanOf(const QList<StoredValue> &values) {
  const StoredValue::Kind kind = values.constFirst().kind;
  if (kind != StoredValue::Integer && kind != StoredValue::Text)
    return std::nullopt;
  const auto less = [](const StoredValue &a, const StoredValue &b) {
    return a.kind == StoredValue::Integer ? a.integer < b.integer : a.text < b.text;
  };
  if (std::any_of(values.begin(), values.end(), [kind](const StoredValue &value) { return value.kind != kind; }))
    return std::nullopt;
  const auto [smallest, largest] = std::minmax_element(values.begin(), values.end(), less);
  return std::pair{*smallest, *largest};
}

}  // namespace

quint64 BusyWaitCount() {
  return busyWaits.load();
}

void WaitWhenBusy(sqlite3 *connection) {
  sqlite3_busy_handler(connection, RetryWhileBusy, nullptr);
}

void Database::letWaitingIn() {
  TRACE_ROUTINE("engine", "Database.letWaitingIn");
  if (impl_->transactionDepth() > 0)
    throw EngineError(ErrGeneral, QStringLiteral("Other users cannot be let in while a transaction is open."));
  // Long enough for every waiting writer, not just the first to retry, to take the
  // database in turn: at least two of their retries, and as long as the last
  // transaction held it, so that a long run of writes holds it half of the time.
  sqlite3_sleep(int(std::clamp<qint64>(impl_->lastWriteHeldMs(), 3 * BusyRetryMs, MaxLetInMs)));
}

int Database::copyRows(const QString &tableOrFileName, const QVariantList &from, const QVariantList &to,
                       const QVariantList &among) {
  TRACE_ROUTINE("engine", "Database.copyRows");
  const TableDef table = impl_->requireTableDef(tableOrFileName);
  const IndexDef *primary = table.primaryIndex();
  const qsizetype prefix = from.size();
  if (!primary || prefix != to.size() || prefix + (among.isEmpty() ? 0 : 1) > primary->fields.size())
    throw EngineError(ErrGeneral, QStringLiteral("Rows of table \"%1\" cannot be copied by %2 key values.")
                                      .arg(table.name)
                                      .arg(prefix));
  QList<const FieldDef *> keyFields;
  for (const QString &name : primary->fields)
    keyFields << table.field(name);
  QList<StoredValue> sourceBinds;
  QList<StoredValue> toKey;
  QStringList conditions;
  for (qsizetype i = 0; i < prefix; ++i) {
    sourceBinds << StoredKeyValue(*keyFields[i], from[i]);
    toKey << StoredKeyValue(*keyFields[i], to[i]);
    conditions << QuoteIdentifier(keyFields[i]->name) + QStringLiteral(" = ?");
  }
  if (!among.isEmpty()) {
    QList<StoredValue> values;
    for (const QVariant &value : among)
      values << StoredKeyValue(*keyFields[prefix], value);
    const QString field = QuoteIdentifier(keyFields[prefix]->name);
    // Seeking each value costs a fifth more than reading the rows of a run of them in
    // key order: the rows are read between the smallest and the largest value, and the
    // list only picks among them.
    if (const auto span = SpanOf(values)) {
      sourceBinds << span->first << span->second;
      conditions << field + QStringLiteral(" BETWEEN ? AND ?");
      conditions << u'+' + field + QStringLiteral(" IN (SELECT value FROM json_each(?))");
    } else {
      conditions << field + QStringLiteral(" IN (SELECT value FROM json_each(?))");
    }
    sourceBinds << JsonArrayOf(values);
  }
  const QString where =
      conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

  Transaction transaction(*this);
  // The scopes the copies go into: those of `to`, or, when it is shorter than a scope's
  // key, those of the source rows with their key prefix replaced.
  const int depth = ConnectionLocks::scopeDepth(table);
  if (depth > 0) {
    QSet<uint64_t> scopes;
    if (toKey.size() > depth) {
      for (const uint64_t scope : ConnectionLocks::scopesOf(toKey, depth))
        scopes.insert(scope);
    } else {
      QStringList scopeFields;
      for (int i = 0; i <= depth; ++i)
        scopeFields << QuoteIdentifier(keyFields[i]->name);
      Statement sources(impl_->connection, QStringLiteral("SELECT DISTINCT %1 FROM %2")
                                               .arg(scopeFields.join(QStringLiteral(", ")),
                                                    QuoteIdentifier(table.name)) +
                                           where);
      for (int i = 0; i < sourceBinds.size(); ++i)
        sources.bind(i + 1, sourceBinds[i]);
      while (sources.step()) {
        QList<StoredValue> key = toKey;
        for (int column = int(key.size()); column <= depth; ++column)
          key << StoredOf(ColumnView(sources.get(), column));
        for (const uint64_t scope : ConnectionLocks::scopesOf(key, depth))
          scopes.insert(scope);
      }
    }
    const QList<uint64_t> entered(scopes.begin(), scopes.end());
    if (!impl_->locks.enterScopes(entered))
      throw EngineError(ErrRecordLocked, EngineErrorText(ErrRecordLocked));
    impl_->releaseAtTransactionEnd([impl = impl_.get(), entered] { impl->locks.leaveScopes(entered); });
  }

  QStringList columns;
  QStringList values;
  QList<StoredValue> binds;
  for (const FieldDef &field : table.fields) {
    if (field.type == FieldType::AutoInc)
      continue;
    columns << QuoteIdentifier(field.name);
    const qsizetype keyPosition = keyFields.indexOf(&field);
    if (keyPosition >= 0 && keyPosition < prefix) {
      values << QStringLiteral("?");
      binds << toKey[keyPosition];
    } else {
      values << QuoteIdentifier(field.name);
    }
  }
  impl_->write(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1")
                       .arg(QuoteIdentifier(table.name), columns.join(QStringLiteral(", ")),
                            values.join(QStringLiteral(", "))) +
                   where,
               binds + sourceBinds, &table);
  const int copied = sqlite3_changes(impl_->connection);
  transaction.commit();
  return copied;
}

bool Database::tableExists(const QString &tableOrFileName) const {
  TRACE_ROUTINE("engine", "Database.tableExists");
  return !impl_->findTableName(tableOrFileName).isEmpty();
}

QString Database::tableName(const QString &tableOrFileName) const {
  TRACE_ROUTINE("engine", "Database.tableName");
  return impl_->requireTableDef(tableOrFileName).name;
}

QStringList Database::tableNames() const {
  TRACE_ROUTINE("engine", "Database.tableNames");
  Statement statement(impl_->connection,
                      QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                                     "'sqlite\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE"));
  QStringList names;
  while (statement.step())
    names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0)));
  return names;
}

TableDef Database::tableDef(const QString &tableOrFileName) const {
  TRACE_ROUTINE("engine", "Database.tableDef");
  return impl_->requireTableDef(tableOrFileName);
}

QList<FieldDef> Database::fieldDefs(const QString &tableOrFileName) const {
  TRACE_ROUTINE("engine", "Database.fieldDefs");
  return impl_->requireTableDef(tableOrFileName).fields;
}

int Database::recordLockCount(const QString &tableOrFileName) const {
  TRACE_ROUTINE("engine", "Database.recordLockCount");
  return RecordLockFile::count(impl_->directory, tableName(tableOrFileName));
}

Database::NoWaitReads::NoWaitReads(Database &database) : database_(database) {
  FB_ASSERT(database_.impl().transactionDepth() == 0);
  sqlite3_busy_handler(database_.impl().connection, nullptr, nullptr);
}

Database::NoWaitReads::~NoWaitReads() {
  WaitWhenBusy(database_.impl().connection);
}

Database::Transaction::Transaction(Database &database) : database_(database) {
  database_.impl().begin();
}

Database::Transaction::~Transaction() {
  if (!done_)
    database_.impl().rollback();
}

void Database::Transaction::commit() {
  TRACE_ROUTINE("engine", "Transaction.commit");
  database_.impl().commit();
  done_ = true;
}

}  // namespace db
