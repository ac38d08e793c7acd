#pragma once
// What the parts of the engine share and nobody else sees: the open SQLite connection
// of a data directory, prepared statements, the stored forms of field values and the
// record lock files. Included only by data/engine*.cpp.

#include "data/engine.h"
#include "data/local_sql.h"

#include <QElapsedTimer>
#include <QHash>

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace db {

// The database file of a data directory.
inline constexpr const char *DatabaseFileName = "faultbk.sqlite";
// How long a writer waits for a busy database before ErrBusy, and how often it tries
// again meanwhile: often, so that a long writer's short pauses let it in.
inline constexpr int BusyTimeoutMs = 10000;
inline constexpr int BusyRetryMs = 5;
// The first few tries, a millisecond apart.
inline constexpr int QuickRetries = 5;
inline constexpr int QuickRetryMs = 1;
// The longest pause letWaitingIn makes between the transactions of a long run of writes.
inline constexpr qint64 MaxLetInMs = 100;
// Makes the connection wait for a busy database as above.
void WaitWhenBusy(sqlite3 *connection);
// Page cache of a connection, in kilobytes.
inline constexpr int CacheSizeKb = 32768;

// A value as SQLite stores it: null, whole number, floating point or UTF-8 text.
struct StoredValue {
  enum Kind : uint8_t { Null = SQLITE_NULL, Integer = SQLITE_INTEGER, Float = SQLITE_FLOAT, Text = SQLITE_TEXT };
  Kind kind = Null;
  int64_t integer = 0;
  double real = 0;
  std::string text;

  static StoredValue null() { return {}; }
  static StoredValue fromInteger(int64_t v) { StoredValue s; s.kind = Integer; s.integer = v; return s; }
  static StoredValue fromReal(double v) { StoredValue s; s.kind = Float; s.real = v; return s; }
  static StoredValue fromText(const QString &v);
  bool operator==(const StoredValue &other) const;
};

// A stored value seen in place (a result column or a kept result row), not owned.
struct StoredView {
  int kind = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0;
  const char *text = nullptr;
  int length = 0;
};

StoredView ColumnView(sqlite3_stmt *statement, int column);
StoredView ViewOf(const StoredValue &value);
// An owned copy of a value seen in place (a blob reads as text).
StoredValue StoredOf(const StoredView &view);

// The field value of a stored value: the field's type when known, SQLite's own type
// when the column is an expression (type == nullptr).
QVariant FieldValue(const FieldType *type, const StoredView &stored);

// The stored form of a value given for a field. ErrInvalidValue when the value does not
// fit the field's type; widths are checked apart (CheckWidth) so that post can refuse.
StoredValue ToStored(const FieldDef &field, const QVariant &value);
// ErrFieldTooLong, naming the table, field and width, when a text is wider than its field.
void CheckWidth(const QString &table, const FieldDef &field, const StoredValue &value);
// Characters as SQLite's length() counts them.
int TextLength(const StoredValue &value);

void Bind(sqlite3_stmt *statement, int index, const StoredValue &value);

// The engine error for a failed SQLite call, with the field width named when a CHECK
// on a text width failed (table: the table written to, when known).
EngineError SqliteError(sqlite3 *connection, int resultCode, const QString &context,
                        const TableDef *table = nullptr);

// A prepared statement, finalized with its owner.
class Statement {
public:
  Statement() = default;
  Statement(sqlite3 *connection, const QString &sql);
  ~Statement();
  Statement(Statement &&other) noexcept;
  Statement &operator=(Statement &&other) noexcept;
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  sqlite3_stmt *get() const { return statement_; }
  // One step: true for a row, false when done; an engine error otherwise.
  bool step(const TableDef *writtenTable = nullptr);
  void reset();
  void bind(int index, const StoredValue &value) { Bind(statement_, index, value); }

private:
  sqlite3 *connection_ = nullptr;
  sqlite3_stmt *statement_ = nullptr;
};

// How a lock stands against others: many holders share a Shared lock; an Exclusive one
// stands against every other.
enum class LockKind { Shared, Exclusive };

// Locks between processes on the records of one table: byte-range locks of open file
// descriptions on the table's lock file in the data directory, one byte per record at a
// position hashed from the table and key. The kernel drops them with the process.
class RecordLockFile {
public:
  RecordLockFile(const QString &directory, const QString &table);
  ~RecordLockFile();
  RecordLockFile(const RecordLockFile &) = delete;
  RecordLockFile &operator=(const RecordLockFile &) = delete;

  // Takes or changes this file's lock on the position (a Shared lock of this file turns
  // Exclusive and back); false when another open file's lock stands against it.
  bool tryLock(uint64_t position, LockKind kind = LockKind::Exclusive);
  void unlock(uint64_t position);
  // Another open file holds a lock that stands against one of `kind` here.
  bool heldElsewhere(uint64_t position, LockKind kind) const;

  static uint64_t position(const QString &table, const QList<StoredValue> &key);
  // Locks held on the table's file by every holder.
  static int count(const QString &directory, const QString &table);

private:
  int descriptor_ = -1;
};

// The record locks one connection holds, and the scopes it works in. A scope is every
// record of every table whose key begins with a release's values (Product, Release) or
// a program's (Product, Release, Program). Editing, inserting or deleting a record
// holds its scopes Shared; a lock set that owns a release or program holds its scope
// Exclusive, so that no other process works in it, and it waits for nobody's edit to
// be lost: it cannot take the scope while another process works there.
//
// Invariants:
// 1. One open lock file per table (and one for the scopes) per connection: holders of
//    one connection never stand against each other in the kernel; the counts below
//    decide among them, and the file's lock on a position is what the counts say.
// 2. A record held by a table (in edit) is not lent to another table of the
//    connection; one held by a lock set is lent to every table of it.
// 3. A scope is locked Exclusive while a lock set holds it, Shared while only records
//    hold it, and not at all otherwise.
class ConnectionLocks {
public:
  explicit ConnectionLocks(QString directory) : directory_(std::move(directory)) {}
  ConnectionLocks(const ConnectionLocks &) = delete;
  ConnectionLocks &operator=(const ConnectionLocks &) = delete;

  enum class Holder { Table, LockSet };
  // False when another process holds the record, or (for a table) another table of
  // this connection does.
  bool lockRecord(const QString &table, uint64_t position, Holder holder);
  void unlockRecord(const QString &table, uint64_t position, Holder holder);
  bool recordHeldElsewhere(const QString &table, uint64_t position);
  // Whether a table or lock set of this connection holds the record.
  bool recordHeldHere(const QString &table, uint64_t position) const;

  // How many scopes the records of a table lie in: 2 when its key begins with Product,
  // Release and Program, 1 with Product and Release, else 0.
  static int scopeDepth(const TableDef &table);
  // The scope positions of a key whose first fields are Product, Release (and Program):
  // `depth` 1 gives the release's, 2 the release's and the program's.
  static QList<uint64_t> scopesOf(const QList<StoredValue> &key, int depth);
  static uint64_t releaseScope(const QString &product, const QString &release);
  static uint64_t programScope(const QString &product, const QString &release, const QString &program);

  // Works in the scopes (Shared): false, holding none of them, when another process's
  // lock set owns one.
  bool enterScopes(const QList<uint64_t> &scopes);
  void leaveScopes(const QList<uint64_t> &scopes);
  // Owns a scope (Exclusive): false when another process works in it or owns it.
  bool takeScope(uint64_t scope);
  // Whether a lock set of this connection owns the scope: no other process has a record
  // of it in edit, nor can take one.
  bool ownsScope(uint64_t scope) const { return scopes_.value(scope).lockSets > 0; }
  void releaseScope(uint64_t scope);

private:
  struct Holders {
    int tables = 0;    // records in edit (or scopes worked in)
    int lockSets = 0;  // lock sets (or scope owners)
    bool none() const { return tables == 0 && lockSets == 0; }
  };
  RecordLockFile &file(const QString &table);
  RecordLockFile &scopeFile();
  // Sets the scope file's lock to what the holders say; false when it cannot be taken.
  bool applyScope(uint64_t scope, const Holders &holders);

  QString directory_;
  std::map<QString, std::unique_ptr<RecordLockFile>> files_;  // by lower-case table name
  std::unique_ptr<RecordLockFile> scopeFile_;
  QHash<QString, QHash<uint64_t, Holders>> records_;
  QHash<uint64_t, Holders> scopes_;
};

// A data set whose posts a transaction may still undo: told when the transaction that
// enlisted it ends, so that what it shows follows the data.
class TransactionParticipant {
public:
  virtual void transactionCommitted() noexcept = 0;
  virtual void transactionRolledBack() noexcept = 0;

protected:
  ~TransactionParticipant() = default;
};

class DatabaseImpl {
public:
  DatabaseImpl(const QString &directory, sqlite3 *connection);
  ~DatabaseImpl();

  QString directory;
  sqlite3 *connection;

  void exec(const QString &sql, const TableDef *writtenTable = nullptr);
  // A statement compiled once for the connection and kept: the tables' own statements,
  // whose texts come from the table definitions (never from values), so the set stays
  // small. Every user steps it within one call and resets it before returning.
  Statement &prepared(const QString &sql);
  // Runs a prepared INSERT, UPDATE or DELETE with the values bound in order; the
  // statement is reset whether it succeeds or not, so a refused write leaves it ready.
  void write(const QString &sql, const QList<StoredValue> &binds, const TableDef *writtenTable);
  // The canonical name of a table, empty when there is none.
  QString findTableName(const QString &tableOrFileName) const;
  // The definition read from the schema; false when there is no such table.
  bool findTableDef(const QString &tableOrFileName, TableDef &definition) const;
  TableDef requireTableDef(const QString &tableOrFileName) const;  // ErrTableNotFound

  // Nested scopes of one write transaction: BEGIN IMMEDIATE outside, savepoints within.
  // An exclusive outermost scope keeps readers out too, until it ends.
  void begin(bool exclusive = false);
  void commit();
  void rollback();
  int transactionDepth() const { return transactionDepth_; }
  // How long the last write transaction of this connection held the database.
  qint64 lastWriteHeldMs() const { return lastWriteHeldMs_; }
  // Enlists a participant in the innermost open scope, unless it is enlisted already:
  // rolling that scope (or one around it) back rolls it back; committing the outermost
  // scope commits it. A participant that goes away delists itself.
  void enlist(TransactionParticipant *participant);
  void delist(TransactionParticipant *participant);

  const SchemaLookup &schema() const { return schemaLookup_; }

  // Gives each AutoInc field that lacks it the index its numbering needs.
  void indexAutoIncFields();
  // Time fields the data model keeps to the millisecond, in tables made before it did.
  void keepMillisecondsOfTimes(Database &database);

  ConnectionLocks locks{directory};
  // Before an UPDATE or DELETE of the rows `rowCondition` picks: ErrRecordLocked when
  // another process holds one of them in edit, or owns a scope one lies in; else holds
  // the rows (a few) and works in their scopes until the open transaction ends.
  void claimRowsOf(const TableDef &table, const QString &rowCondition);
  // Runs `release` when the outermost transaction ends, either way; at once outside one.
  // Locks of records a transaction wrote stay until it ends, so nobody takes them up
  // before the change is committed or undone.
  void releaseAtTransactionEnd(std::function<void()> release);

private:
  class Lookup final : public SchemaLookup {
  public:
    explicit Lookup(const DatabaseImpl &impl) : impl_(impl) {}
    bool findTable(const QString &tableOrFileName, TableDef &definition) const override {
      return impl_.findTableDef(tableOrFileName, definition);
    }

  private:
    const DatabaseImpl &impl_;
  };

  void refreshSchemaCache() const;

  struct Enlisted {
    TransactionParticipant *participant;
    int depth;  // the innermost scope whose rollback undoes its posts
  };

  Lookup schemaLookup_{*this};
  std::map<QString, Statement> statements_;
  int transactionDepth_ = 0;
  QElapsedTimer writeHeld_;
  qint64 lastWriteHeldMs_ = 0;
  std::vector<Enlisted> enlisted_;
  std::vector<std::function<void()>> releasesAtEnd_;
  void runReleasesAtEnd() noexcept;
  mutable int cachedSchemaVersion_ = -1;
  mutable QHash<QString, TableDef> tableCache_;  // by lower-case name
};

// The walking and reading that Query and Table each do their own way.
class DataSetCursor {
public:
  virtual ~DataSetCursor() = default;

  virtual void first() = 0;
  virtual void next() = 0;
  virtual void prior() = 0;
  virtual void last() = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
  virtual bool isEmpty() const = 0;
  virtual int recordCount() const = 0;
  virtual int recordNumber() const = 0;
  virtual void moveTo(int recordNumber) = 0;
  virtual QVariant value(int fieldIndex) const = 0;
  virtual bool locate(const QList<int> &fields, const QVariantList &values, int options) = 0;
  virtual Bookmark bookmark() const = 0;
  virtual bool gotoBookmark(const Bookmark &bookmark) = 0;

  const QList<FieldDef> &fieldDefs() const { return fields_; }
  int fieldIndex(const QString &name) const;  // -1 when absent

protected:
  void setFields(QList<FieldDef> fields);

private:
  QList<FieldDef> fields_;
  QHash<QString, int> indexByName_;  // exact names first, then lower-case ones
};

// Whether a stored value matches a value sought by locate.
bool LocateMatches(const FieldDef *field, const StoredView &stored, const StoredValue &sought,
                   const QString &soughtText, int options);

}  // namespace db
