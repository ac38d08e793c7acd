// A command's lock set: what it holds, so that letting go undoes exactly what was taken.
// Invariant: a set is filled before its command writes. Every add runs outside a
// transaction; a lock taken after the writes began could fail with half of them done.

#include "base/call_trace.h"
#include "base/invariant.h"
#include "data/engine_internal.h"

namespace db {

struct LockSet::Held {
  QString table;               // a record's table; empty for a scope owned
  uint64_t position = 0;       // the record's, or the scope's
  QList<uint64_t> scopesIn;    // scopes worked in for it
};

namespace {

EngineError Locked() {
  return EngineError(ErrRecordLocked, EngineErrorText(ErrRecordLocked));
}

}  // namespace

LockSet::LockSet(Database &database) : database_(database) {}

LockSet::~LockSet() {
  clear();
}

void LockSet::clear() {
  TRACE_ROUTINE("engine", "LockSet.clear");
  ConnectionLocks &locks = database_.impl().locks;
  for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
    if (held->table.isEmpty())
      locks.releaseScope(held->position);
    else
      locks.unlockRecord(held->table, held->position, ConnectionLocks::Holder::LockSet);
    locks.leaveScopes(held->scopesIn);
  }
  held_.clear();
}

namespace {

// The lock position and scopes of a record named by the values of its primary key.
struct RecordPlace {
  QString table;
  uint64_t position;
  QList<uint64_t> scopes;
};

RecordPlace PlaceOf(const Database &database, const QString &tableOrFileName, const QVariantList &key) {
  const TableDef table = database.impl().requireTableDef(tableOrFileName);
  const IndexDef *primary = table.primaryIndex();
  if (!primary || primary->fields.size() != key.size())
    throw EngineError(ErrGeneral, QStringLiteral("A record of \"%1\" is named by the %2 values of its key.")
                                      .arg(table.name)
                                      .arg(primary ? primary->fields.size() : 0));
  QList<StoredValue> stored;
  for (int i = 0; i < key.size(); ++i) {
    const FieldDef &field = *table.field(primary->fields[i]);
    StoredValue value = ToStored(field, key[i]);
    if (value.kind == StoredValue::Null && field.type == FieldType::Text)
      value = StoredValue::fromText(QString());  // as tables store a blank key text
    stored << value;
  }
  return {table.name, RecordLockFile::position(table.name, stored),
          ConnectionLocks::scopesOf(stored, ConnectionLocks::scopeDepth(table))};
}

}  // namespace

void LockSet::addRecord(const QString &tableOrFileName, const QVariantList &key) {
  TRACE_ROUTINE("engine", "LockSet.addRecord");
  FB_ASSERT(database_.impl().transactionDepth() == 0);
  const RecordPlace place = PlaceOf(database_, tableOrFileName, key);
  ConnectionLocks &locks = database_.impl().locks;
  if (!locks.enterScopes(place.scopes))
    throw Locked();
  if (!locks.lockRecord(place.table, place.position, ConnectionLocks::Holder::LockSet)) {
    locks.leaveScopes(place.scopes);
    throw Locked();
  }
  held_.push_back({place.table, place.position, place.scopes});
}

bool LockSet::tryAddRecord(const QString &tableOrFileName, const QVariantList &key) {
  TRACE_ROUTINE("engine", "LockSet.tryAddRecord");
  try {
    addRecord(tableOrFileName, key);
  } catch (const EngineError &error) {
    if (error.code() != ErrRecordLocked)
      throw;
    return false;
  }
  return true;
}

bool LockSet::addUnheldRecord(const QString &tableOrFileName, const QVariantList &key) {
  TRACE_ROUTINE("engine", "LockSet.addUnheldRecord");
  const RecordPlace place = PlaceOf(database_, tableOrFileName, key);
  return !database_.impl().locks.recordHeldHere(place.table, place.position) && tryAddRecord(tableOrFileName, key);
}

void LockSet::addRelease(const QString &product, const QString &release) {
  TRACE_ROUTINE("engine", "LockSet.addRelease");
  FB_ASSERT(database_.impl().transactionDepth() == 0);
  const uint64_t scope = ConnectionLocks::releaseScope(product, release);
  if (!database_.impl().locks.takeScope(scope))
    throw Locked();
  held_.push_back({QString(), scope, {}});
}

void LockSet::addProgram(const QString &product, const QString &release, const QString &program) {
  TRACE_ROUTINE("engine", "LockSet.addProgram");
  FB_ASSERT(database_.impl().transactionDepth() == 0);
  ConnectionLocks &locks = database_.impl().locks;
  const QList<uint64_t> releaseScope{ConnectionLocks::releaseScope(product, release)};
  if (!locks.enterScopes(releaseScope))
    throw Locked();
  const uint64_t scope = ConnectionLocks::programScope(product, release, program);
  if (!locks.takeScope(scope)) {
    locks.leaveScopes(releaseScope);
    throw Locked();
  }
  held_.push_back({QString(), scope, releaseScope});
}

bool Database::recordLocked(const QString &tableOrFileName, const QVariantList &key) const {
  TRACE_ROUTINE("engine", "Database.recordLocked");
  const RecordPlace place = PlaceOf(*this, tableOrFileName, key);
  // A file of its own holds nothing, so every holder's lock shows, this process's too.
  const RecordLockFile probe(impl_->directory, place.table);
  return probe.heldElsewhere(place.position, LockKind::Exclusive);
}

}  // namespace db
