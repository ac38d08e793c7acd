/*
 * Keeps a tree of keys and typed values in memory, mirrored in one text file that several
 * processes may share. Reads go through findForRead, which re-reads the file when its stamp
 * (inode, size, modification time) differs from the version loaded. Changes go through change or
 * an Update: these take the lock file, re-read the file under the lock and apply the change to the
 * Node tree; when something was marked dirty, the whole tree is written back as the outermost
 * nesting ends. A file that cannot be read or parsed is moved aside and the tree starts empty;
 * when the file cannot be moved, the store is detached and never written. RegistryKey holds only a
 * path, so each of its calls looks the key up afresh.
 */
#include "app/registry.h"

#include "app/atomic_write.h"
#include "base/call_trace.h"
#include "app/damaged_settings.h"
#include "app/settings_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <exception>
#include <vector>

namespace {

constexpr const char *StoreFileName = "registry.txt";
constexpr const char *StoreHeader = "# Faultbook registry: keys in [brackets], values as \"name\" = string \"text\" or \"name\" = integer n";
constexpr int LockTimeoutMs = 10000;

// One key, with its values and subkeys in creation order, each owned through the vectors. Names
// keep the spelling they were first given and are matched case-insensitively by the lookups below.
struct Node {
  QString name;
  std::vector<std::pair<QString, RegistryValue>> values;
  std::vector<std::unique_ptr<Node>> subkeys;

  Node *subkey(const QString &keyName) const {
    for (const auto &child : subkeys)
      if (child->name.compare(keyName, Qt::CaseInsensitive) == 0)
        return child.get();
    return nullptr;
  }
  // Appends without checking for an existing name. Every caller looks the name up with subkey
  // first, so one key never gets two children that differ only in case.
  Node *addSubkey(const QString &keyName) {
    subkeys.push_back(std::make_unique<Node>());
    subkeys.back()->name = keyName;
    return subkeys.back().get();
  }
  int valueIndex(const QString &valueName) const {
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i].first.compare(valueName, Qt::CaseInsensitive) == 0)
        return int(i);
    return -1;
  }
  // Replacing keeps the stored name's spelling and its position: writing "last x" over "Last X"
  // changes only the value.
  void setValue(const QString &valueName, const RegistryValue &value) {
    const int index = valueIndex(valueName);
    if (index >= 0)
      values[index].second = value;
    else
      values.emplace_back(valueName, value);
  }
};

QStringList splitPath(const QString &path) {
  return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The result always starts with a backslash: [A, B] gives \A\B, and no names gives \, the root's
// path.
QString joinPath(const QStringList &names) {
  return QLatin1Char('\\') + names.join(QLatin1Char('\\'));
}

// Called only for keys being created, not for key names read from the file.
void checkKeyName(const QString &name) {
  for (QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      throw SettingsError(QStringLiteral("The registry key name \"%1\" holds a control character, which key names may not hold.")
                              .arg(name));
}

// Inverse of readQuoted. A tab becomes \t, and a control character without a short escape becomes
// \x with two hex digits (0x01 as \x01), so a quoted text never spans lines.
QString quoted(const QString &text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (QChar c : text) {
    switch (c.unicode()) {
    case '\\': out += QLatin1String("\\\\"); break;
    case '"': out += QLatin1String("\\\""); break;
    case '\n': out += QLatin1String("\\n"); break;
    case '\r': out += QLatin1String("\\r"); break;
    case '\t': out += QLatin1String("\\t"); break;
    default:
      if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
      else
        out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

// Reads one quoted text at `pos`, leaving `pos` after the closing quote.
bool readQuoted(const QString &line, int &pos, QString &text) {
  if (pos >= line.size() || line[pos] != QLatin1Char('"'))
    return false;
  text.clear();
  for (++pos; pos < line.size(); ++pos) {
    const QChar c = line[pos];
    if (c == QLatin1Char('"')) {
      ++pos;
      return true;
    }
    if (c != QLatin1Char('\\')) {
      text += c;
      continue;
    }
    // A backslash at the end of the line has nothing to escape, so the line is damaged.
    if (++pos >= line.size())
      return false;
    switch (line[pos].unicode()) {
    case '\\': text += QLatin1Char('\\'); break;
    case '"': text += QLatin1Char('"'); break;
    case 'n': text += QLatin1Char('\n'); break;
    case 'r': text += QLatin1Char('\r'); break;
    case 't': text += QLatin1Char('\t'); break;
    case 'x': {
      bool ok = false;
      const int code = line.mid(pos + 1, 2).toInt(&ok, 16);
      // Both hex digits must be present. The size check rejects a lone digit at the line's end,
      // which mid would still return and toInt would accept.
      if (!ok || pos + 2 >= line.size())
        return false;
      text += QChar(code);
      pos += 2;
      break;
    }
    default: return false;
    }
  }
  // The line ended before a closing quote.
  return false;
}

bool skip(const QString &line, int &pos, QLatin1String word) {
  if (line.mid(pos, word.size()) != word)
    return false;
  pos += word.size();
  return true;
}

// One value line: "name" = string "text" | "name" = integer n.
bool parseValueLine(const QString &line, QString &name, std::optional<RegistryValue> &value) {
  int pos = 0;
  if (!readQuoted(line, pos, name) || !skip(line, pos, QLatin1String(" = ")))
    return false;
  if (skip(line, pos, QLatin1String("string "))) {
    QString text;
    // The string must end the line; any text after its closing quote marks the line as damaged.
    if (!readQuoted(line, pos, text) || pos != line.size())
      return false;
    value = RegistryValue(text);
    return true;
  }
  if (skip(line, pos, QLatin1String("integer "))) {
    bool ok = false;
    // toInt fails on a value beyond 32 bits or on a non-numeric tail, so "integer 3000000000" and
    // "integer 12x" both mark the line as damaged.
    const int integer = line.mid(pos).toInt(&ok, 10);
    if (!ok)
      return false;
    value = RegistryValue(qint32(integer));
    return true;
  }
  return false;
}

// Writes depth first in creation order; a child B of A gets the header [\A\B]. Every key but the
// root gets a header even with no values, so empty keys survive a reload. The root gets one only
// when it holds values, since value lines before any header already belong to the root on reading.
void writeNode(const Node &node, const QStringList &path, QString &out) {
  if (!path.isEmpty() || !node.values.empty()) {
    out += QLatin1Char('[') + joinPath(path) + QLatin1String("]\n");
    for (const auto &[name, value] : node.values) {
      out += quoted(name);
      if (value.isString())
        out += QLatin1String(" = string ") + quoted(value.text());
      else
        out += QLatin1String(" = integer ") + QString::number(value.integer());
      out += QLatin1Char('\n');
    }
  }
  for (const auto &child : node.subkeys)
    writeNode(*child, path + QStringList{child->name}, out);
}

// What identifies one version of the store's file, to notice another process's change.
struct FileStamp {
  bool exists = false;
  ino_t inode = 0;
  qint64 size = 0;
  qint64 mtimeNs = 0;
  bool operator==(const FileStamp &) const = default;
};

// A failed stat, as for a missing file, gives a stamp with exists false. Two such stamps compare
// equal, so a file that stays missing is not re-read.
FileStamp stampOf(const QString &path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return {};
  return {true, st.st_ino, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

class RegistryStore::Impl {
public:
  // A lock file older than 30 seconds is treated as stale and may be taken over, so a process that
  // died holding the lock does not block the store for good.
  explicit Impl(const QString &path) : filePath(path), lock(path + QStringLiteral(".lock")) {
    lock.setStaleLockTime(30000);
  }

  QString filePath;
  Node root;
  // Stamp of the file version the tree reflects, set on load, after a fallback and after each
  // save.
  FileStamp loaded;
  // False until the first load, and again after a failed save, which forces the next refresh to
  // re-read the file.
  bool everLoaded = false;
  QLockFile lock;
  // Nesting count of change and Update calls; only the outermost takes the lock and writes.
  int updateDepth = 0;
  // Set by any change to the tree. Cleared when an outermost nesting begins and after it ends.
  bool dirty = false;
  bool detached = false;  // a file that could not be read nor moved aside: never written

  // Re-reads the file when it is not the version in memory.
  void refresh() {
    if (detached)
      return;
    const FileStamp now = stampOf(filePath);
    if (everLoaded && now == loaded)
      return;
    load(now);
  }

  void load(const FileStamp &stamp) {
    // The tree is built aside and replaces root only when every line has parsed; a missing file
    // gives an empty tree.
    Node fresh;
    if (stamp.exists) {
      QFile file(filePath);
      if (!file.open(QIODevice::ReadOnly)) {
        fallBackToDefaults(QStringLiteral("could not be read (%1)").arg(file.errorString()));
        return;
      }
      const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
      Node *key = &fresh;
      int lineNumber = 0;
      for (QString line : lines) {
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
          line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
          continue;
        // A header always starts again from the root and finds or makes each key on its path. So
        // [\A\B] after [\A\B\C] returns to the existing B, and [] selects the root.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
          key = &fresh;
          for (const QString &name : splitPath(line.mid(1, line.size() - 2))) {
            Node *child = key->subkey(name);
            key = child ? child : key->addSubkey(name);
          }
          continue;
        }
        QString name;
        std::optional<RegistryValue> value;
        if (!parseValueLine(line, name, value)) {
          fallBackToDefaults(QStringLiteral("is damaged at line %1").arg(lineNumber));
          return;
        }
        // A name repeated within one key keeps the last value read.
        key->setValue(name, *value);
      }
    }
    root = std::move(fresh);
    loaded = stamp;
    everLoaded = true;
  }

  // The file is kept aside and the store starts empty, so every read gives its default.
  // Where it cannot be moved, nothing is written over it: changes live in memory only.
  void fallBackToDefaults(const QString &what) {
    const QString shownPath = QDir::toNativeSeparators(filePath);
    QString problem;
    const QString kept = KeepDamagedFile(filePath, &problem);
    root = Node();
    // Marking the fallback as loaded, with the file's current stamp, keeps refresh from handling
    // the same damaged file again on every call.
    everLoaded = true;
    loaded = stampOf(filePath);
    if (!kept.isEmpty()) {
      WarnSettingsFallback(QStringLiteral("The settings file \"%1\" %2. It was kept as \"%3\", and Faultbook goes on "
                                          "with the default settings: set your preferences again, or copy what "
                                          "you need from the kept file.")
                               .arg(shownPath, what, QDir::toNativeSeparators(kept)));
      return;
    }
    if (!loaded.exists)
      return;  // another program of this user moved it aside a moment ago
    // From here on, refresh and save both return at once.
    detached = true;
    WarnSettingsFallback(QStringLiteral("The settings file \"%1\" %2, and it could not be moved aside (%3). Faultbook "
                                        "goes on with the default settings and keeps this run's changes to them "
                                        "only until it ends. Check that you may write in \"%4\".")
                             .arg(shownPath, what, problem,
                                  QDir::toNativeSeparators(QFileInfo(filePath).absolutePath())));
  }

  void save() {
    if (detached)
      return;
    // The whole file is rebuilt from the tree each time.
    QString text = QString::fromLatin1(StoreHeader) + QLatin1Char('\n');
    writeNode(root, {}, text);
    QString problem;
    if (!WriteFileAtomically(filePath, text.toUtf8(), &problem, FileAccess::OwnerOnly)) {
      everLoaded = false;  // what is in memory was not stored: read the file again next time
      throw SettingsError(QStringLiteral("The settings file \"%1\" could not be written (%2). Check that you may write there.")
                              .arg(QDir::toNativeSeparators(filePath), problem));
    }
    // Taking the new stamp keeps this process's own write from looking like another process's
    // change on the next refresh.
    loaded = stampOf(filePath);
  }

  void beginUpdate() {
    // Nested calls only count up; the outermost call does the work below.
    if (updateDepth++ > 0)
      return;
    try {
      // The store may hold passwords: its directory and file are the user's alone.
      const QString directory = QFileInfo(filePath).absolutePath();
      // The directory must exist before tryLock, since the lock file is made beside the store.
      if (!MakeOwnerOnlyPath(directory))
        throw SettingsError(QStringLiteral("The settings directory \"%1\" could not be created. Check that you may write there.")
                                .arg(QDir::toNativeSeparators(directory)));
      // Waits up to LockTimeoutMs, 10 seconds. LockFailedError means another process still holds
      // the lock; any other error means the lock file could not be made.
      if (!lock.tryLock(LockTimeoutMs)) {
        if (lock.error() == QLockFile::LockFailedError)
          throw SettingsError(QStringLiteral("The settings file \"%1\" is kept locked by another program. Close it and try again.")
                                  .arg(QDir::toNativeSeparators(filePath)));
        throw SettingsError(QStringLiteral("The settings file \"%1\" could not be written. Check that you may write in \"%2\".")
                                .arg(QDir::toNativeSeparators(filePath), QDir::toNativeSeparators(directory)));
      }
      try {
        // Re-reading under the lock makes the change apply to the latest file, so another
        // process's writes are not lost.
        refresh();
      } catch (...) {
        lock.unlock();
        throw;
      }
    } catch (...) {
      // Only the outermost call gets here, so resetting to 0 undoes its own count and leaves no
      // nesting open after a failure.
      updateDepth = 0;
      throw;
    }
    dirty = false;
  }

  void endUpdate() {
    if (--updateDepth > 0)
      return;
    // The guard releases the lock even when save throws.
    struct Unlock {
      QLockFile &lock;
      ~Unlock() { lock.unlock(); }
    } unlock{lock};
    if (dirty)
      save();
    dirty = false;
  }

  // Runs one change: inside an Update it waits for the Update's end to be written.
  template <typename Change> auto change(Change &&apply) {
    beginUpdate();
    struct End {
      Impl &impl;
      int uncaught = std::uncaught_exceptions();
      // When no new exception is unwinding, an exception from endUpdate (a failed save) reaches
      // the caller. While apply's own exception unwinds, endUpdate's is swallowed so that apply's
      // exception propagates instead. Either way, endUpdate runs and writes whatever apply changed
      // before it failed.
      ~End() noexcept(false) {
        if (std::uncaught_exceptions() > uncaught) {
          try {
            impl.endUpdate();
          } catch (...) {
          }
        } else {
          impl.endUpdate();
        }
      }
    } end{*this};
    return apply();
  }

  // Lookup only; an empty path gives the root.
  Node *find(const QString &path) {
    Node *node = &root;
    for (const QString &name : splitPath(path)) {
      node = node->subkey(name);
      if (!node)
        return nullptr;
    }
    return node;
  }

  // Creates every missing key on the path, checking only the new names, and marks the tree dirty
  // only when a key was made.
  Node *make(const QString &path) {
    Node *node = &root;
    for (const QString &name : splitPath(path)) {
      Node *child = node->subkey(name);
      if (!child) {
        checkKeyName(name);
        child = node->addSubkey(name);
        dirty = true;
      }
      node = child;
    }
    return node;
  }

  // Outside any nesting, the file is re-read when it has changed. Inside one, this process holds
  // the lock and the tree may hold unwritten changes, so the tree is read as it is.
  Node *findForRead(const QString &path) {
    if (updateDepth == 0)
      refresh();
    return find(path);
  }
};

RegistryStore::RegistryStore(const QString &filePath) : impl_(std::make_unique<Impl>(filePath)) {
  TRACE_ROUTINE("registry", "RegistryStore.Create");
}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::filePath() const {
  TRACE_ROUTINE("registry", "RegistryStore.FilePath");
  return impl_->filePath;
}

std::optional<RegistryKey> RegistryStore::openKey(const QString &path, bool create) {
  TRACE_ROUTINE("registry", "RegistryStore.OpenKey");
  const QString canonical = joinPath(splitPath(path));
  if (create) {
    // With create, the key is made under the lock, and the file is written only when some key was
    // missing.
    impl_->change([&] { impl_->make(path); });
    return RegistryKey(*this, canonical);
  }
  if (!impl_->findForRead(path))
    return std::nullopt;
  return RegistryKey(*this, canonical);
}

bool RegistryStore::keyExists(const QString &path) {
  TRACE_ROUTINE("registry", "RegistryStore.KeyExists");
  return impl_->findForRead(path) != nullptr;
}

bool RegistryStore::deleteKey(const QString &path) {
  TRACE_ROUTINE("registry", "RegistryStore.DeleteKey");
  QStringList names = splitPath(path);
  if (names.isEmpty())
    return false;  // the root stays
  const QString last = names.takeLast();
  return impl_->change([&] {
    // Looked up again inside the change, after the re-read under the lock.
    Node *parent = impl_->find(joinPath(names));
    if (!parent)
      return false;
    for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it) {
      if ((*it)->name.compare(last, Qt::CaseInsensitive) == 0) {
        // Erasing the owning pointer destroys the key's whole subtree.
        parent->subkeys.erase(it);
        impl_->dirty = true;
        return true;
      }
    }
    return false;
  });
}

bool RegistryStore::moveValue(const QString &fromKey, const QString &fromName, const QString &toKey, const QString &toName) {
  TRACE_ROUTINE("registry", "RegistryStore.MoveValue");
  if (!impl_->findForRead(fromKey))
    return false;  // nothing to move: no lock, no write
  return impl_->change([&] {
    // Checked again under the lock, since another process may have changed the file after the
    // pre-check.
    Node *from = impl_->find(fromKey);
    const int index = from ? from->valueIndex(fromName) : -1;
    if (index < 0)
      return false;
    // Copied before the erase, which invalidates the element.
    const RegistryValue value = from->values[index].second;
    from->values.erase(from->values.begin() + index);
    // A rename within one key erases first and then appends, so the value moves to the end of that
    // key's list.
    impl_->make(toKey)->setValue(toName, value);
    impl_->dirty = true;
    return true;
  });
}

// Records how many exceptions are in flight, so the destructor can tell whether it runs during
// unwinding.
RegistryStore::Update::Update(RegistryStore &store) : store_(store), uncaughtAtStart_(std::uncaught_exceptions()) {
  TRACE_ROUTINE("registry", "RegistryStore.Update.Create");
  store_.impl_->beginUpdate();
}

RegistryStore::Update::~Update() noexcept(false) {
  TRACE_ROUTINE("registry", "RegistryStore.Update.Destroy");
  // During unwinding, a failing write is swallowed so the first exception propagates; otherwise
  // the failure reaches the caller.
  if (std::uncaught_exceptions() > uncaughtAtStart_) {
    try {
      store_.impl_->endUpdate();
    } catch (...) {
    }
    return;
  }
  store_.impl_->endUpdate();
}

bool RegistryKey::valueExists(const QString &name) const {
  TRACE_ROUTINE("registry", "RegistryKey.ValueExists");
  return value(name).has_value();
}

std::optional<RegistryValue> RegistryKey::value(const QString &name) const {
  TRACE_ROUTINE("registry", "RegistryKey.Value");
  // Each call looks the path up anew, so a key deleted since it was opened gives no value.
  const Node *node = store_->impl_->findForRead(path_);
  const int index = node ? node->valueIndex(name) : -1;
  if (index < 0)
    return std::nullopt;
  return node->values[index].second;
}

namespace {

[[noreturn]] void wrongType(const QString &path, const QString &name, const char *wanted) {
  throw SettingsError(QStringLiteral("The registry value \"%1\" of the key \"%2\" is not %3. Correct or delete the value.")
                          .arg(name, path, QLatin1String(wanted)));
}

}  // namespace

QString RegistryKey::readString(const QString &name, const QString &absent) const {
  TRACE_ROUTINE("registry", "RegistryKey.ReadString");
  const auto stored = value(name);
  // Only a missing value gives absent; an empty stored string is returned as it is.
  if (!stored)
    return absent;
  if (!stored->isString())
    wrongType(path_, name, "a string");
  return stored->text();
}

qint32 RegistryKey::readInteger(const QString &name, qint32 absent) const {
  TRACE_ROUTINE("registry", "RegistryKey.ReadInteger");
  const auto stored = value(name);
  if (!stored)
    return absent;
  if (!stored->isInteger())
    wrongType(path_, name, "an integer");
  return stored->integer();
}

bool RegistryKey::readBool(const QString &name, bool absent) const {
  TRACE_ROUTINE("registry", "RegistryKey.ReadBool");
  // The default is passed on as 1 or 0, and a stored string throws through readInteger.
  return readInteger(name, absent ? 1 : 0) != 0;
}

void RegistryKey::writeValue(const QString &name, const RegistryValue &value) {
  TRACE_ROUTINE("registry", "RegistryKey.WriteValue");
  auto &impl = *store_->impl_;
  impl.change([&] {
    // make recreates the key if it was deleted meanwhile. dirty is set even when the value is
    // unchanged, so each call outside an Update rewrites the file.
    impl.make(path_)->setValue(name, value);
    impl.dirty = true;
  });
}

bool RegistryKey::deleteValue(const QString &name) {
  TRACE_ROUTINE("registry", "RegistryKey.DeleteValue");
  // A missing value returns before any lock is taken or file written.
  if (!valueExists(name))
    return false;
  auto &impl = *store_->impl_;
  return impl.change([&] {
    // Looked up again under the lock, since the file may have changed after valueExists.
    Node *node = impl.find(path_);
    const int index = node ? node->valueIndex(name) : -1;
    if (index < 0)
      return false;
    node->values.erase(node->values.begin() + index);
    impl.dirty = true;
    return true;
  });
}

QStringList RegistryKey::valueNames() const {
  TRACE_ROUTINE("registry", "RegistryKey.ValueNames");
  QStringList names;
  // An unknown key gives an empty list; names come in creation order with their stored spelling.
  if (const Node *node = store_->impl_->findForRead(path_))
    for (const auto &entry : node->values)
      names << entry.first;
  return names;
}

QStringList RegistryKey::subkeyNames() const {
  TRACE_ROUTINE("registry", "RegistryKey.SubkeyNames");
  QStringList names;
  if (const Node *node = store_->impl_->findForRead(path_))
    for (const auto &child : node->subkeys)
      names << child->name;
  return names;
}

namespace {

QString storePath(const char *variable, const QString &fallbackDirectory) {
  // A non-empty variable is used as the directory itself, with no "/faultbook" added. Otherwise a
  // fallback of /home/u/.config gives /home/u/.config/faultbook/registry.txt.
  const QString overridden = qEnvironmentVariable(variable);
  const QString directory = overridden.isEmpty() ? fallbackDirectory + QStringLiteral("/faultbook") : overridden;
  return QDir(directory).filePath(QLatin1String(StoreFileName));
}

// A process-wide store that follows a change of the file's location.
RegistryStore &storeAt(std::unique_ptr<RegistryStore> &store, const QString &path) {
  // Compares the path on every call and builds a new store when it differs; the previous store is
  // destroyed.
  if (!store || store->filePath() != path)
    store = std::make_unique<RegistryStore>(path);
  return *store;
}

}  // namespace

RegistryStore &CurrentUserRegistry() {
  TRACE_ROUTINE("registry", "CurrentUserRegistry");
  // The variable is read on every call, so changing it switches to another store.
  static std::unique_ptr<RegistryStore> store;
  return storeAt(store, storePath("FAULTBK_CONFIG_DIR",
                                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
}

RegistryStore &LocalMachineRegistry() {
  TRACE_ROUTINE("registry", "LocalMachineRegistry");
  static std::unique_ptr<RegistryStore> store;
  // Qt lists the user's writable location first. With more than one entry, the last one, a
  // system-wide directory, is used; otherwise /etc/xdg.
  const QStringList configDirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  return storeAt(store, storePath("FAULTBK_MACHINE_CONFIG_DIR",
                                  configDirs.size() > 1 ? configDirs.last() : QStringLiteral("/etc/xdg")));
}

void CopyRegistryTree(RegistryStore &from, const QString &fromPath, RegistryStore &to, const QString &toPath) {
  TRACE_ROUTINE("registry", "CopyRegistryTree");
  // Read the whole source first: source and target may be the same store.
  struct Snapshot {
    QString relativePath;
    std::vector<std::pair<QString, RegistryValue>> values;
  };
  std::vector<Snapshot> keys;
  // Depth first, with an explicit stack of paths relative to fromPath. The empty path is the
  // source key itself, and fromPath with a trailing backslash still names it because empty pieces
  // are dropped.
  std::vector<QString> pending{QString()};
  while (!pending.empty()) {
    const QString relative = pending.back();
    pending.pop_back();
    auto key = from.openKey(fromPath + QLatin1Char('\\') + relative, false);
    // A missing source key, or one that vanished meanwhile, is skipped.
    if (!key)
      continue;
    Snapshot snapshot{relative, {}};
    for (const QString &name : key->valueNames())
      if (const auto value = key->value(name))
        snapshot.values.emplace_back(name, *value);
    keys.push_back(std::move(snapshot));
    const QStringList subkeys = key->subkeyNames();
    // Pushed in reverse so they are popped in creation order, with each parent always recorded
    // before its children.
    for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it)
      pending.push_back(relative.isEmpty() ? *it : relative + QLatin1Char('\\') + *it);
  }
  // All writes to the target join this Update: one lock, and one write at its end.
  RegistryStore::Update update(to);
  for (const Snapshot &snapshot : keys) {
    // With create the key always exists, so the dereference holds, and keys with no values are
    // still made.
    RegistryKey target = *to.openKey(toPath + QLatin1Char('\\') + snapshot.relativePath, true);
    for (const auto &[name, value] : snapshot.values)
      target.writeValue(name, value);
  }
}

void RegMoveValue(const QString &name, const QString &fromKey, const QString &toKey) {
  TRACE_ROUTINE("registry", "RegMoveValue");
  // The same name is used on both sides, so the value moves without being renamed.
  CurrentUserRegistry().moveValue(fromKey, name, toKey, name);
}
