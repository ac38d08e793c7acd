// glib's headers name struct members "signals": they come before any Qt header.
#include <libsecret/secret.h>

#include "app/secret_store.h"

#include "app/atomic_write.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "base/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// --- the desktop's secret service ---

const SecretSchema *faultbookSchema() {
  // The schema declares one string attribute, "name", so each secret is stored and found by its
  // name alone. The function-local static is built once, and every libsecret call below receives
  // the same pointer.
  static const SecretSchema schema = {
      "org.faultbook.Password", SECRET_SCHEMA_NONE, {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}}, 0,
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Owns the GError that a GLib call fills through `&error.error`. The destructor frees it on every
// path, including when serviceFailed throws, because text() has already copied the message into
// the exception.
struct GErrorText {
  GError *error = nullptr;
  ~GErrorText() {
    if (error)
      g_error_free(error);
  }
  QString text() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// The message names both ways out: unlocking the keyring, or setting the environment variable that
// chosenPlace reads to switch to the file store.
[[noreturn]] void serviceFailed(const QString &what, const GErrorText &error) {
  throw SettingsError(QStringLiteral("The desktop's secret service could not %1: %2. Unlock the login keyring, or "
                                     "set FAULTBK_SECRET_STORE=file to keep the passwords in a file of your own.")
                          .arg(what, error.text()));
}

// True when the session bus has the secret service running or can start it.
bool secretServiceReachable() {
  // Without a session bus address this answers false before any connection is tried, and
  // chosenPlace then falls back to the file.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    return false;
  GErrorText error;
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error.error);
  if (!bus)
    return false;
  // Both questions go to the bus daemon itself with a 2000 ms timeout. A failed or timed-out call
  // returns null, which leaves `reachable` false.
  const auto ask = [bus](const char *method, GVariant *parameters) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  };
  bool reachable = false;
  // A current owner of the secrets name is enough. The floating reference from g_variant_new is
  // consumed by the call.
  if (GVariant *owned = ask("NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"))) {
    gboolean has = FALSE;
    g_variant_get(owned, "(b)", &has);
    reachable = has;
    g_variant_unref(owned);
  }
  if (!reachable) {
    // Otherwise the service still counts when the bus can start it on demand, that is, when its
    // name is among the activatable names.
    if (GVariant *activatable = ask("ListActivatableNames", nullptr)) {
      GVariantIter *names = nullptr;
      g_variant_get(activatable, "(as)", &names);
      const gchar *name = nullptr;
      while (g_variant_iter_loop(names, "&s", &name))
        reachable = reachable || g_strcmp0(name, "org.freedesktop.secrets") == 0;
      g_variant_iter_free(names);
      g_variant_unref(activatable);
    }
  }
  // Releases the reference to the session bus connection on both outcomes.
  g_object_unref(bus);
  return reachable;
}

QString serviceRead(const QString &name) {
  GErrorText error;
  gchar *password = secret_password_lookup_sync(faultbookSchema(), nullptr, &error.error, "name",
                                                name.toUtf8().constData(), nullptr);
  // A missing entry leaves `password` null without an error and becomes an empty QString. Only a
  // set GError throws.
  if (error.error)
    serviceFailed(QStringLiteral("read \"%1\"").arg(name), error);
  const QString value = password ? QString::fromUtf8(password) : QString();
  secret_password_free(password);
  return value;
}

void serviceWrite(const QString &name, const QString &value) {
  GErrorText error;
  // An empty value clears the entry instead of storing an empty password, the same rule the file
  // branch of WriteSecret keeps.
  if (value.isEmpty()) {
    secret_password_clear_sync(faultbookSchema(), nullptr, &error.error, "name", name.toUtf8().constData(), nullptr);
    if (error.error)
      serviceFailed(QStringLiteral("remove \"%1\"").arg(name), error);
    return;
  }
  // The label is what keyring tools display, e.g. "Faultbook FTP Password" for the name "FTP
  // Password".
  const QByteArray label = QStringLiteral("Faultbook %1").arg(name).toUtf8();
  if (!secret_password_store_sync(faultbookSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                  value.toUtf8().constData(), nullptr, &error.error, "name", name.toUtf8().constData(),
                                  nullptr))
    serviceFailed(QStringLiteral("store \"%1\"").arg(name), error);
}

QStringList serviceNames() {
  GErrorText error;
  // An empty attribute table matches every item of this schema, and SECRET_SEARCH_ALL returns all
  // matches, not only the first.
  GHashTable *any = g_hash_table_new(g_str_hash, g_str_equal);
  GList *items = secret_password_searchv_sync(faultbookSchema(), any, SECRET_SEARCH_ALL, nullptr, &error.error);
  g_hash_table_unref(any);
  if (error.error)
    serviceFailed(QStringLiteral("list the passwords"), error);
  QStringList names;
  for (GList *item = items; item; item = item->next) {
    // Items without a "name" attribute are skipped. Each attribute table is a new reference,
    // released on every pass.
    GHashTable *attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(item->data));
    if (const auto *name = static_cast<const gchar *>(g_hash_table_lookup(attributes, "name")))
      names << QString::fromUtf8(name);
    g_hash_table_unref(attributes);
  }
  g_list_free_full(items, g_object_unref);
  // Sorted so that both stores list names in the same order.
  names.sort();
  return names;
}

// --- the owner-only file ---

QString secretsFile() {
  // The file lives in the same directory as the current user's registry file.
  return QFileInfo(CurrentUserRegistry().filePath()).dir().filePath(QStringLiteral("secrets.json"));
}

QJsonObject readFile(const QString &path) {
  // A missing file means no secrets. A dangling link still passes this test, so OpenRegularFile
  // refuses it with an error instead of it reading as empty.
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
    return {};
  // Never through a link, and only a regular file: a planted link must not make the
  // program read another file.
  const RegularFile file = OpenRegularFile(path, O_RDONLY, LinkRule::Refuse);
  if (!file.fd)
    throw SettingsError(QStringLiteral("The password file \"%1\" cannot be read: %2.").arg(path, file.why));
  QByteArray bytes;
  char buffer[4096];
  // Reads until read() returns 0. A negative return throws with errno's text, and each partial
  // chunk is appended.
  for (ssize_t got; (got = ::read(file.fd.get(), buffer, sizeof buffer)) != 0;) {
    if (got < 0)
      throw SettingsError(QStringLiteral("The password file \"%1\" cannot be read: %2.").arg(path, SystemErrorText(errno)));
    bytes.append(buffer, got);
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  // Both unparsable bytes and valid JSON whose top level is not an object, such as an array, throw
  // here.
  if (!document.isObject())
    throw SettingsError(QStringLiteral("The password file \"%1\" is damaged (%2). Move it aside and enter the "
                                       "passwords again.")
                            .arg(path, parseError.errorString()));
  return document.object();
}

// Read-modify-write: make the owner-only folder, take the lock, read the file as it stands, let
// `change` edit the object, then write the whole object atomically. Reading only after locking
// keeps another process's write from being lost. Any throw leaves the file unwritten.
template <typename Change> void changeFile(Change change) {
  const QString path = secretsFile();
  if (!MakeOwnerOnlyPath(QFileInfo(path).path()))
    throw SettingsError(QStringLiteral("The folder of the password file \"%1\" cannot be made.").arg(path));
  QLockFile lock(path + QStringLiteral(".lock"));
  // A lock file older than 30 s is treated as stale. tryLock waits at most 10 s before this gives
  // up.
  lock.setStaleLockTime(30000);
  if (!lock.tryLock(10000))
    throw SettingsError(QStringLiteral("The password file \"%1\" is kept locked by another program. Close it and try "
                                       "again.")
                            .arg(path));
  QJsonObject secrets = readFile(path);
  change(secrets);
  QString problem;
  if (!WriteFileAtomically(path, QJsonDocument(secrets).toJson(), &problem, FileAccess::OwnerOnly))
    throw SettingsError(QStringLiteral("The password file \"%1\" cannot be written: %2").arg(path, problem));
}

enum class Place { Desktop, File };

// An exact "file" or "desktop" wins, and the variable is read again on each call. Any other value,
// or none, uses the bus probe, which the static runs only once per process.
Place chosenPlace() {
  const QString chosen = qEnvironmentVariable("FAULTBK_SECRET_STORE");
  if (chosen == QLatin1String("file"))
    return Place::File;
  if (chosen == QLatin1String("desktop"))
    return Place::Desktop;
  static const bool reachable = secretServiceReachable();
  return reachable ? Place::Desktop : Place::File;
}

}  // namespace

bool IsSecretName(const QString &name) {
  // The comparison ignores case, so "ftp password" also counts.
  for (const char *secretName : {secret::FTPPassword, secret::SMTPPassword, secret::InboxPassword})
    if (name.compare(QLatin1String(secretName), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

QString ReadSecret(const QString &name) {
  TRACE_ROUTINE("secrets", "ReadSecret");
  if (chosenPlace() == Place::Desktop)
    return serviceRead(name);
  // A missing key, or a value that is not a JSON string, gives an empty QString.
  return readFile(secretsFile()).value(name).toString();
}

void WriteSecret(const QString &name, const QString &value) {
  TRACE_ROUTINE("secrets", "WriteSecret");
  if (chosenPlace() == Place::Desktop)
    return serviceWrite(name, value);
  // The lambda runs inside changeFile under the lock. An empty value removes the key, as in
  // serviceWrite.
  changeFile([&](QJsonObject &secrets) {
    if (value.isEmpty())
      secrets.remove(name);
    else
      secrets.insert(name, value);
  });
}

QStringList SecretNames() {
  TRACE_ROUTINE("secrets", "SecretNames");
  if (chosenPlace() == Place::Desktop)
    return serviceNames();
  QStringList names = readFile(secretsFile()).keys();
  names.sort();
  return names;
}

QString SecretStorePlace() {
  return chosenPlace() == Place::Desktop ? QStringLiteral("the desktop's secret service")
                                         : QStringLiteral("the file \"%1\"").arg(secretsFile());
}

// When the key or the value is absent, this does nothing. A non-empty value is copied only when
// the store holds nothing under that name, and an empty one is simply dropped. The setting is
// deleted only after ReadSecret and WriteSecret have returned; if either throws, the setting
// stays.
void MoveSettingIntoSecretStore(const char *key, const char *name) {
  TRACE_ROUTINE("secrets", "MoveSettingIntoSecretStore");
  auto opened = OpenProductKey(QLatin1String(key), false);
  if (!opened || !opened->valueExists(QLatin1String(name)))
    return;
  const auto value = opened->value(QLatin1String(name));
  const QString text = value ? value->toDisplayString() : QString();
  // A password the secret store already holds is the newer one.
  if (!text.isEmpty() && ReadSecret(QLatin1String(name)).isEmpty())
    WriteSecret(QLatin1String(name), text);
  opened->deleteValue(QLatin1String(name));
}
