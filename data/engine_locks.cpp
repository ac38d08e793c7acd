// Record locks between processes. Each table has a lock file in the data directory
// ("defect.lck"); a record is locked by a one-byte write lock at a position hashed from
// the table and the record's key. The locks are open-file-description locks: they
// belong to the open file, not to the process, so two data sets of one process that
// lock the same record conflict as two processes do, and the kernel drops them when
// the file is closed or the process ends, however it ends. Counting needs neither
// /proc nor anything the network file system does not give: the held ranges are found
// by asking which lock would stand in the way, from a descriptor that holds none.

#include "base/call_trace.h"
#include "data/engine_internal.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

// Positions lie in [1, 2^62]: well inside off_t, with room for the one-byte range.
constexpr uint64_t PositionMask = (uint64_t(1) << 62) - 1;
constexpr off_t FirstPosition = 1;
constexpr off_t EndPosition = off_t(PositionMask) + 2;
// A range some other program locked over the file counts as that many records at most.
constexpr off_t MaxCountedRange = 1 << 20;

QString lockFilePath(const QString &directory, const QString &table) {
  return QDir(directory).filePath(table.toLower() + QLatin1String(".lck"));
}

int openLockFile(const QString &directory, const QString &table) {
  const QString path = lockFilePath(directory, table);
  // Every user can write the data directory: a link put under a lock file's name would
  // have this process open, or make, a file of its user's elsewhere.
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno == ELOOP)
    throw EngineError(ErrGeneral, QStringLiteral("The lock file \"%1\" is a symbolic link, which is never followed. "
                                                 "Remove it; it is made again when needed.")
                                      .arg(QDir::toNativeSeparators(path)));
  if (descriptor < 0)
    throw EngineError(ErrGeneral, QStringLiteral("The lock file \"%1\" cannot be opened: %2. The data directory must "
                                                 "be writable for every user.")
                                      .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(errno))));
  return descriptor;
}

struct flock lockRange(short type, off_t start, off_t length) {
  struct flock range;
  std::memset(&range, 0, sizeof range);
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  range.l_pid = 0;  // required of open-file-description locks
  return range;
}

// FNV-1a over the bytes given: the same on every station, unlike QHash's seeded hash.
void mix(uint64_t &hash, const void *data, size_t size) {
  const auto *bytes = static_cast<const unsigned char *>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ULL;
  }
}

}  // namespace

RecordLockFile::RecordLockFile(const QString &directory, const QString &table)
    : descriptor_(openLockFile(directory, table)) {}

RecordLockFile::~RecordLockFile() {
  ::close(descriptor_);
}

uint64_t RecordLockFile::position(const QString &table, const QList<StoredValue> &key) {
  uint64_t hash = 14695981039346656037ULL;
  const QByteArray name = table.toLower().toUtf8();
  mix(hash, name.constData(), size_t(name.size()));
  for (const auto &value : key) {
    const unsigned char separator[2] = {0x1F, static_cast<unsigned char>(value.kind)};
    mix(hash, separator, sizeof separator);
    switch (value.kind) {
    case StoredValue::Integer: mix(hash, &value.integer, sizeof value.integer); break;
    case StoredValue::Float: mix(hash, &value.real, sizeof value.real); break;
    case StoredValue::Text: mix(hash, value.text.data(), value.text.size()); break;
    case StoredValue::Null: break;
    }
  }
  return (hash & PositionMask) + FirstPosition;
}

bool RecordLockFile::tryLock(uint64_t position, LockKind kind) {
  TRACE_ROUTINE("engine", "RecordLockFile.tryLock");
  struct flock range = lockRange(kind == LockKind::Shared ? F_RDLCK : F_WRLCK, off_t(position), 1);
  if (fcntl(descriptor_, F_OFD_SETLK, &range) == 0)
    return true;
  if (errno == EAGAIN || errno == EACCES)
    return false;
  throw EngineError(ErrGeneral, QStringLiteral("A record lock could not be taken: %1.")
                                    .arg(QString::fromLocal8Bit(strerror(errno))));
}

void RecordLockFile::unlock(uint64_t position) {
  TRACE_ROUTINE("engine", "RecordLockFile.unlock");
  struct flock range = lockRange(F_UNLCK, off_t(position), 1);
  fcntl(descriptor_, F_OFD_SETLK, &range);
}

bool RecordLockFile::heldElsewhere(uint64_t position, LockKind kind) const {
  TRACE_ROUTINE("engine", "RecordLockFile.heldElsewhere");
  // Locks of this open file never stand in the way of its own question.
  struct flock range = lockRange(kind == LockKind::Shared ? F_RDLCK : F_WRLCK, off_t(position), 1);
  if (fcntl(descriptor_, F_OFD_GETLK, &range) != 0)
    throw EngineError(ErrGeneral, QStringLiteral("A record lock could not be tested: %1.")
                                      .arg(QString::fromLocal8Bit(strerror(errno))));
  return range.l_type != F_UNLCK;
}

int RecordLockFile::count(const QString &directory, const QString &table) {
  TRACE_ROUTINE("engine", "RecordLockFile.count");
  RecordLockFile probe(directory, table);
  // Ranges still to search; each lock found splits its range in two. One lock holder's
  // adjacent bytes may show as one range, so locks are counted by their bytes.
  std::vector<std::pair<off_t, off_t>> pending{{FirstPosition, EndPosition}};
  int locks = 0;
  while (!pending.empty()) {
    const auto [start, end] = pending.back();
    pending.pop_back();
    if (start >= end)
      continue;
    struct flock range = lockRange(F_WRLCK, start, end - start);
    if (fcntl(probe.descriptor_, F_OFD_GETLK, &range) != 0)
      throw EngineError(ErrGeneral, QStringLiteral("The record locks of \"%1\" could not be listed: %2.")
                                        .arg(table, QString::fromLocal8Bit(strerror(errno))));
    if (range.l_type == F_UNLCK)
      continue;
    const off_t lockStart = std::max(range.l_start, start);
    const off_t lockEnd = range.l_len == 0 ? end : std::min(range.l_start + range.l_len, end);
    locks += int(std::min<off_t>(lockEnd - lockStart, MaxCountedRange));
    pending.emplace_back(start, lockStart);
    pending.emplace_back(lockEnd, end);
  }
  return locks;
}

// --- the locks of one connection ---

RecordLockFile &ConnectionLocks::file(const QString &table) {
  std::unique_ptr<RecordLockFile> &file = files_[table.toLower()];
  if (!file)
    file = std::make_unique<RecordLockFile>(directory_, table);
  return *file;
}

RecordLockFile &ConnectionLocks::scopeFile() {
  // No table is named so: the scopes have a lock file of their own.
  if (!scopeFile_)
    scopeFile_ = std::make_unique<RecordLockFile>(directory_, QStringLiteral("scopes"));
  return *scopeFile_;
}

bool ConnectionLocks::lockRecord(const QString &table, uint64_t position, Holder holder) {
  TRACE_ROUTINE("engine", "ConnectionLocks.lockRecord");
  Holders &holders = records_[table.toLower()][position];
  if (holder == Holder::Table && holders.tables > 0)
    return false;
  if (holders.none() && !file(table).tryLock(position)) {
    records_[table.toLower()].remove(position);
    return false;
  }
  ++(holder == Holder::Table ? holders.tables : holders.lockSets);
  return true;
}

void ConnectionLocks::unlockRecord(const QString &table, uint64_t position, Holder holder) {
  TRACE_ROUTINE("engine", "ConnectionLocks.unlockRecord");
  auto &byPosition = records_[table.toLower()];
  const auto found = byPosition.find(position);
  if (found == byPosition.end())
    return;
  int &count = holder == Holder::Table ? found->tables : found->lockSets;
  if (count > 0)
    --count;
  if (found->none()) {
    byPosition.erase(found);
    file(table).unlock(position);
  }
}

bool ConnectionLocks::recordHeldHere(const QString &table, uint64_t position) const {
  const auto byTable = records_.constFind(table.toLower());
  return byTable != records_.constEnd() && byTable->contains(position);
}

bool ConnectionLocks::recordHeldElsewhere(const QString &table, uint64_t position) {
  return file(table).heldElsewhere(position, LockKind::Exclusive);
}

int ConnectionLocks::scopeDepth(const TableDef &table) {
  const IndexDef *primary = table.primaryIndex();
  if (!primary)
    return 0;
  static const QStringList scopeFields{QStringLiteral("Product"), QStringLiteral("Release"), QStringLiteral("Program")};
  int matching = 0;
  while (matching < scopeFields.size() && matching < primary->fields.size() &&
         primary->fields[matching].compare(scopeFields[matching], Qt::CaseInsensitive) == 0)
    ++matching;
  return matching < 2 ? 0 : matching - 1;
}

QList<uint64_t> ConnectionLocks::scopesOf(const QList<StoredValue> &key, int depth) {
  QList<uint64_t> scopes;
  if (depth >= 1 && key.size() >= 2)
    scopes << RecordLockFile::position(QStringLiteral("release scope"), key.mid(0, 2));
  if (depth >= 2 && key.size() >= 3)
    scopes << RecordLockFile::position(QStringLiteral("program scope"), key.mid(0, 3));
  return scopes;
}

uint64_t ConnectionLocks::releaseScope(const QString &product, const QString &release) {
  return scopesOf({StoredValue::fromText(product), StoredValue::fromText(release)}, 1).constFirst();
}

uint64_t ConnectionLocks::programScope(const QString &product, const QString &release, const QString &program) {
  return scopesOf({StoredValue::fromText(product), StoredValue::fromText(release), StoredValue::fromText(program)}, 2)
      .constLast();
}

bool ConnectionLocks::applyScope(uint64_t scope, const Holders &holders) {
  if (holders.none()) {
    scopeFile().unlock(scope);
    return true;
  }
  return scopeFile().tryLock(scope, holders.lockSets > 0 ? LockKind::Exclusive : LockKind::Shared);
}

bool ConnectionLocks::enterScopes(const QList<uint64_t> &scopes) {
  TRACE_ROUTINE("engine", "ConnectionLocks.enterScopes");
  for (qsizetype i = 0; i < scopes.size(); ++i) {
    Holders &holders = scopes_[scopes[i]];
    if (holders.none() && !applyScope(scopes[i], Holders{1, 0})) {
      scopes_.remove(scopes[i]);
      leaveScopes(scopes.mid(0, i));
      return false;
    }
    ++holders.tables;
  }
  return true;
}

void ConnectionLocks::leaveScopes(const QList<uint64_t> &scopes) {
  TRACE_ROUTINE("engine", "ConnectionLocks.leaveScopes");
  for (const uint64_t scope : scopes) {
    const auto found = scopes_.find(scope);
    if (found == scopes_.end() || found->tables == 0)
      continue;
    --found->tables;
    applyScope(scope, *found);  // a downgrade or an unlock: never refused
    if (found->none())
      scopes_.erase(found);
  }
}

bool ConnectionLocks::takeScope(uint64_t scope) {
  TRACE_ROUTINE("engine", "ConnectionLocks.takeScope");
  Holders &holders = scopes_[scope];
  if (holders.lockSets == 0 && !applyScope(scope, Holders{holders.tables, 1})) {
    if (holders.none())
      scopes_.remove(scope);
    return false;
  }
  ++holders.lockSets;
  return true;
}

void ConnectionLocks::releaseScope(uint64_t scope) {
  TRACE_ROUTINE("engine", "ConnectionLocks.releaseScope");
  const auto found = scopes_.find(scope);
  if (found == scopes_.end() || found->lockSets == 0)
    return;
  --found->lockSets;
  applyScope(scope, *found);
  if (found->none())
    scopes_.erase(found);
}

}  // namespace db
