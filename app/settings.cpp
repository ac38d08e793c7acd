/*
 * Loads and saves the program's preferences across two stores: the current user's registry below
 * the product key, and the data directory's shared FAULTBK.INI. LoadPreferences needs
 * SetDataDirectory first. It fills a fresh Preferences from the registry (only when the product
 * key exists) and then from the INI file, and assigns it to the process-wide copy only at the end.
 * Registry reads go through readOrKeepDefault, which turns a wrong-typed value into a warning and
 * keeps the default. SavePreferences first validates, then writes every registry value, then
 * writes into the INI file only the shared options that changed.
 */
#include "app/settings.h"

#include "base/call_trace.h"
#include "base/debug_log.h"
#include "app/damaged_settings.h"
#include "app/ini_file.h"
#include "app/registry.h"
#include "app/settings_error.h"

#include <QDir>

#include <stdexcept>
#include <type_traits>

namespace {

// Written only by LoadPreferences and read through Prefs().
Preferences preferences;
// Empty until SetDataDirectory runs, which LoadPreferences refuses. Otherwise kept without a
// trailing slash.
QString dataDirectory;

// The readers of LoadPreferences: each value only when it exists. A value of the wrong
// type leaves the default, with a warning, rather than stopping the start.
template <typename Read> void readOrKeepDefault(const RegistryKey *key, const QString &name, Read read) {
  // A missing key (null) or a missing value leaves `target` as it is; it already holds the
  // catalogue default from Preferences' initializers. Only SettingsError is turned into a warning,
  // and any other exception propagates.
  if (!key || !key->valueExists(name))
    return;
  try {
    read(*key);
  } catch (const SettingsError &error) {
    WarnSettingsFallback(error.text() + QStringLiteral(" Meanwhile Faultbook uses its default."));
  }
}

// The registry readers call the read functions without a default, since readOrKeepDefault has
// already checked that the value exists.
void readInto(const RegistryKey *key, const RegBool &setting, bool &target) {
  readOrKeepDefault(key, setting.name, [&](const RegistryKey &k) { target = k.readBool(setting.name); });
}

void readInto(const RegistryKey *key, const RegInt &setting, int &target) {
  readOrKeepDefault(key, setting.name, [&](const RegistryKey &k) { target = k.readInteger(setting.name); });
}

void readInto(const RegistryKey *key, const RegText &setting, QString &target) {
  readOrKeepDefault(key, setting.name, [&](const RegistryKey &k) { target = k.readString(setting.name); });
}

// The INI readers hand IniFile the catalogue default and assign whatever it returns, with no
// existence check and no catch.
void readInto(const IniFile &file, const IniBool &setting, bool &target) {
  target = file.readBool(setting.section, setting.key, setting.defaultValue);
}

void readInto(const IniFile &file, const IniInt &setting, int &target) {
  target = file.readInteger(setting.section, setting.key, setting.defaultValue);
}

void readInto(const IniFile &file, const IniText &setting, QString &target) {
  // Text defaults are C strings, converted from UTF-8.
  target = file.readString(setting.section, setting.key, QString::fromUtf8(setting.defaultValue));
}

// Keys of one LoadPreferences: opened once each, none when missing.
struct OpenKeys {
  // Each key is opened once with create=false, so reading never creates a key, and a missing one
  // stays an empty optional.
  std::optional<RegistryKey> display = OpenProductKey(regkey::Display, false);
  std::optional<RegistryKey> general = OpenProductKey(regkey::General, false);
  std::optional<RegistryKey> database = OpenProductKey(regkey::Database, false);
  std::optional<RegistryKey> messaging = OpenProductKey(regkey::Messaging, false);
  std::optional<RegistryKey> directories = OpenProductKey(regkey::Directories, false);
  std::optional<RegistryKey> system = OpenProductKey(regkey::System, false);
  std::optional<RegistryKey> remote = OpenProductKey(regkey::Remote, false);
};

// Maps an absent key to nullptr, which readOrKeepDefault treats as "nothing stored". The pointer
// is valid only while the OpenKeys object lives.
const RegistryKey *keyOf(const std::optional<RegistryKey> &key) {
  return key ? &*key : nullptr;
}

void readRegistry(Preferences &p) {
  const OpenKeys keys;
  readInto(keyOf(keys.display), reg::FitGridWidth, p.fitGridWidth);

  const RegistryKey *general = keyOf(keys.general);
  readInto(general, reg::DefaultDefectPage, p.defaultDefectPage);
  readInto(general, reg::MultiSelectStyle, p.multiSelectStyle);
  readInto(general, reg::PreviewZoom, p.previewZoom);
  readInto(general, reg::DefectsOnStartup, p.defectsOnStartup);
  readInto(general, reg::ShowByRelease, p.showByRelease);
  // Must come after both values are read. For example, stored Show By Release 1 with Defects on
  // Startup 0 loads as both true.
  if (p.showByRelease)
    p.defectsOnStartup = true;
  readInto(general, reg::OverdueBold, p.overdueBold);
  readInto(general, reg::ProgramColor, p.programColor);
  readInto(general, reg::DefectColor, p.defectColor);

  // Read, never followed: start-up located the data directory with it, and a location
  // changed since applies at the next start, not under this run's open tables.
  readInto(keyOf(keys.database), reg::DatabaseLocation, p.databaseLocation);

  const RegistryKey *messaging = keyOf(keys.messaging);
  readInto(messaging, reg::MAPIServices, p.mapiServices);
  readInto(messaging, reg::StatusNotify, p.gpNotifyChk);
  readInto(messaging, reg::RevertNotify, p.gpRevertChk);
  readInto(messaging, reg::MessagePolling, p.messagePolling);
  readInto(messaging, reg::NotifyNewDefect, p.gpNotifyNewDefectChk);
  readInto(messaging, reg::NotifyDefectStatusChanged, p.gpNotifyStatusChgChk);
  readInto(messaging, reg::NotifyDefectSaved, p.gpNotifyDefectSaveChk);
  readInto(messaging, reg::MessagePollingDelay, p.messagePollingDelay);

  const RegistryKey *directories = keyOf(keys.directories);
  readInto(directories, reg::DefaultFindPath, p.defaultFindPath);
  readInto(directories, reg::DefaultAttachPath, p.defaultAttachPath);
  readInto(directories, reg::DefaultPrintPath, p.defaultPrintPath);

  const RegistryKey *system = keyOf(keys.system);
  readInto(system, reg::AutoRefreshDisplay, p.autoRefreshDisplay);
  readInto(system, reg::RefreshDisplayDelay, p.refreshDisplayDelay);
  // The registry holds an integer while Preferences holds text. A stored 1000 becomes "1000", and
  // a wrong type keeps "0".
  readOrKeepDefault(system, reg::MinimumNewDefectNumber.name, [&](const RegistryKey &k) {
    p.minimumNewDefectNumber = QString::number(k.readInteger(reg::MinimumNewDefectNumber.name));
  });
  readInto(system, reg::AskUpdateProgram, p.askUpdateProgram);
  readInto(system, reg::NoAskUpdateProgram, p.noAskUpdateProgram);
  readInto(system, reg::UseHTMLHelp, p.useHTMLHelp);

  const RegistryKey *remote = keyOf(keys.remote);
  readInto(remote, reg::SubmitRecipient, p.submitRecipient);
  readInto(remote, reg::RetrieveURL, p.retrieveURL);
  readInto(remote, reg::RemoteReceivePolling, p.remoteReceivePolling);
  readInto(remote, reg::RemoteReceivePollingDelay, p.remoteReceivePollingDelay);
  readInto(remote, reg::AllowRemoteUpdates, p.allowRemoteUpdates);
  readInto(remote, reg::FTPHost, p.ftpHost);
  readInto(remote, reg::FTPPort, p.ftpPort);
  readInto(remote, reg::FTPUserID, p.ftpUserID);
  readInto(remote, reg::FTPProxy, p.ftpProxy);
  readInto(remote, reg::FTPProxyPort, p.ftpProxyPort);
  readInto(remote, reg::FTPDirectory, p.ftpDirectory);
  readInto(remote, reg::FTPFileName, p.ftpFileName);
  readInto(remote, reg::HostPublishPolling, p.hostPublishPolling);
  readInto(remote, reg::HostPublishPollingDelay, p.hostPublishPollingDelay);
  readInto(remote, reg::PostScope, p.postScope);
  readInto(remote, reg::WebSubmitUserID, p.webSubmitUserID);
  readInto(remote, reg::UseLKSScript, p.useLKSScript);
  readInto(remote, reg::UseUserScript, p.useUserScript);
}

}  // namespace

// Every listed option is read from the file's current contents. NetFileDir is written by
// WriteDefaultSharedOptions but is not read here.
void ReadSharedOptions(const QString &dataDirectory, Preferences &p) {
  TRACE_ROUTINE("settings", "ReadSharedOptions");
  const IniFile file(SharedOptionsFilePath(dataDirectory));
  readInto(file, ini::NewDefectIncrement, p.newDefectIncrement);
  readInto(file, ini::ProductTextCase, p.productTextCase);
  readInto(file, ini::ReleaseTextCase, p.releaseTextCase);
  readInto(file, ini::ProgramTextCase, p.programTextCase);
  readInto(file, ini::LogDefectChanges, p.logDefectChanges);
  readInto(file, ini::RenumberOnCopy, p.renumberOnCopy);
  readInto(file, ini::UseShortAttachmentNames, p.useShortAttachmentNames);
  readInto(file, ini::CopyAttachments, p.copyAttachments);
  readInto(file, ini::NotifyUseTemplate, p.notifyUseTemplate);
  readInto(file, ini::NotifyTemplate, p.notifyTemplate);
  readInto(file, ini::NotifyListChanges, p.notifyListChanges);
  readInto(file, ini::RequireLogin, p.requireLogin);
  readInto(file, ini::AttachmentLocation, p.attachmentLocation);
  readInto(file, ini::CustomReports, p.customReports);
  // A blank value, including spaces only, falls back to the default. For example, data directory
  // "/srv/fb" gives "/srv/fb/Attach" and "/srv/fb/Report".
  if (p.attachmentLocation.trimmed().isEmpty())
    p.attachmentLocation = DefaultAttachmentDirectory(dataDirectory);
  if (p.customReports.trimmed().isEmpty())
    p.customReports = DefaultCustomReportsDirectory(dataDirectory);
}

bool ProductKeyExists() {
  TRACE_ROUTINE("settings", "ProductKeyExists");
  return CurrentUserRegistry().keyExists(QLatin1String(ProductKey));
}

std::optional<RegistryKey> OpenProductKey(const QString &subkey, bool create) {
  TRACE_ROUTINE("settings", "OpenProductKey");
  // Joins with a backslash, e.g. subkey "Preferences\General" opens the product key path followed
  // by "\Preferences\General". Callers treat an empty optional as a missing key.
  return CurrentUserRegistry().openKey(QLatin1String(ProductKey) + QLatin1Char('\\') + subkey, create);
}

QString ReadSetting(const RegText &setting) {
  TRACE_ROUTINE("settings", "ReadSetting");
  const auto key = OpenProductKey(setting.key, false);
  // With no key, this returns the default. With a key, readString is given the same default for a
  // missing value.
  return key ? key->readString(setting.name, QString::fromUtf8(setting.defaultValue)) : QString::fromUtf8(setting.defaultValue);
}

qint32 ReadSetting(const RegInt &setting) {
  TRACE_ROUTINE("settings", "ReadSetting");
  const auto key = OpenProductKey(setting.key, false);
  return key ? key->readInteger(setting.name, setting.defaultValue) : setting.defaultValue;
}

bool ReadSetting(const RegBool &setting) {
  TRACE_ROUTINE("settings", "ReadSetting");
  const auto key = OpenProductKey(setting.key, false);
  return key ? key->readBool(setting.name, setting.defaultValue) : setting.defaultValue;
}

void WriteSetting(const RegText &setting, const QString &value) {
  TRACE_ROUTINE("settings", "WriteSetting");
  // create=true makes any missing keys on the way to the value.
  OpenProductKey(setting.key, true)->writeString(setting.name, value);
}

void WriteSetting(const RegInt &setting, qint32 value) {
  TRACE_ROUTINE("settings", "WriteSetting");
  OpenProductKey(setting.key, true)->writeInteger(setting.name, value);
}

void WriteSetting(const RegBool &setting, bool value) {
  TRACE_ROUTINE("settings", "WriteSetting");
  OpenProductKey(setting.key, true)->writeBool(setting.name, value);
}

bool SettingExists(const char *key, const char *name) {
  TRACE_ROUTINE("settings", "SettingExists");
  const auto opened = OpenProductKey(key, false);
  // False both when the key is missing and when the value is.
  return opened && opened->valueExists(name);
}

bool DeleteSetting(const char *key, const char *name) {
  TRACE_ROUTINE("settings", "DeleteSetting");
  auto opened = OpenProductKey(key, false);
  // Opens with create=false, so deleting never creates a key. The result is false when either the
  // key or the value is missing.
  return opened && opened->deleteValue(name);
}

void WriteLastFilter(const QString &name) {
  TRACE_ROUTINE("settings", "WriteLastFilter");
  // An empty name deletes the value instead of storing an empty string.
  if (name.isEmpty())
    DeleteSetting(reg::LastFilter);
  else
    WriteSetting(reg::LastFilter, name);
}

QString SharedOptionsFilePath(const QString &dataDirectory) {
  TRACE_ROUTINE("settings", "SharedOptionsFilePath");
  const QDir directory(dataDirectory);
  // The exact name used as a filter matches any letter case, and hidden files are included. If
  // several spellings exist, QDir::Name order decides which comes first. With no match, the
  // upper-case name is returned for a file yet to be created.
  const QStringList existing = directory.entryList({QStringLiteral("FAULTBK.INI")}, QDir::Files | QDir::Hidden,
                                                   QDir::Name);  // name filters ignore case
  return directory.filePath(existing.isEmpty() ? QStringLiteral("FAULTBK.INI") : existing.first());
}

void WriteDefaultSharedOptions(const QString &dataDirectory) {
  TRACE_ROUTINE("settings", "WriteDefaultSharedOptions");
  IniFile file(SharedOptionsFilePath(dataDirectory));
  // Only options absent from the file are written, so existing values, including another
  // station's, are never overwritten. The branch follows the decayed type of defaultValue: bool,
  // qint32, and otherwise a C string converted from UTF-8.
  const auto add = [&file](const auto &setting) {
    if (file.valueExists(setting.section, setting.key))
      return;
    using Value = std::decay_t<decltype(setting.defaultValue)>;
    if constexpr (std::is_same_v<Value, bool>)
      file.writeBool(setting.section, setting.key, setting.defaultValue);
    else if constexpr (std::is_same_v<Value, qint32>)
      file.writeInteger(setting.section, setting.key, setting.defaultValue);
    else
      file.writeString(setting.section, setting.key, QString::fromUtf8(setting.defaultValue));
  };
  add(ini::NewDefectIncrement);
  add(ini::ProductTextCase);
  add(ini::ReleaseTextCase);
  add(ini::ProgramTextCase);
  add(ini::LogDefectChanges);
  add(ini::RenumberOnCopy);
  add(ini::UseShortAttachmentNames);
  add(ini::CopyAttachments);
  add(ini::NotifyUseTemplate);
  add(ini::NotifyTemplate);
  add(ini::NotifyListChanges);
  add(ini::RequireLogin);
  add(ini::AttachmentLocation);
  add(ini::CustomReports);
  add(ini::NetFileDir);
  // Saved once, after every option has been added.
  file.save();
}

QString DefaultAttachmentDirectory(const QString &dataDirectory) {
  TRACE_ROUTINE("settings", "DefaultAttachmentDirectory");
  // Plain concatenation, relying on SetDataDirectory having removed a trailing slash.
  return dataDirectory + QStringLiteral("/Attach");
}

QString DefaultCustomReportsDirectory(const QString &dataDirectory) {
  TRACE_ROUTINE("settings", "DefaultCustomReportsDirectory");
  return dataDirectory + QStringLiteral("/Report");
}

const Preferences &Prefs() {
  return preferences;
}

QString DataDirectory() {
  TRACE_ROUTINE("settings", "DataDirectory");
  return dataDirectory;
}

void SetDataDirectory(const QString &directory) {
  TRACE_ROUTINE("settings", "SetDataDirectory");
  dataDirectory = directory;
  // size() > 1 keeps the root "/" intact. Only one slash is removed: "/srv/fb/" becomes "/srv/fb",
  // but "/srv/fb//" becomes "/srv/fb/".
  if (dataDirectory.size() > 1 && dataDirectory.endsWith(QLatin1Char('/')))
    dataDirectory.chop(1);
}

void LoadPreferences() {
  TRACE_ROUTINE("settings", "LoadPreferences");
  // Without it the shared options would be looked for in the current directory and the
  // attachment directory would become "/Attach".
  if (dataDirectory.isEmpty())
    throw std::logic_error("LoadPreferences needs the data directory: call SetDataDirectory first");
  // Built in a local, so a read that throws leaves the previous process-wide preferences
  // unchanged.
  Preferences loaded;
  DebugLog(QStringLiteral("Checking Faultbook Registry entries."));
  // Without the product key the registry fields keep their defaults, and FAULTBK.INI is still
  // read.
  if (ProductKeyExists()) {
    DebugLog(QStringLiteral("Faultbook key exists -- reading preferences."));
    readRegistry(loaded);
    DebugLog(QStringLiteral("Done reading preferences."));
  }
  DebugLog(QStringLiteral("Opening global settings INI file."));
  ReadSharedOptions(dataDirectory, loaded);
  preferences = loaded;
}

void SavePreferences(const Preferences &p, const Preferences &loaded, bool mayChangeRestricted) {
  TRACE_ROUTINE("settings", "SavePreferences");
  bool minimumOk = false;
  // Validated before anything is written, so a bad entry changes neither store. " 42 " passes
  // after trimming; "4.2" and "3000000000" fail because toInt rejects values outside the 32-bit
  // range.
  const qint32 minimumNewDefectNumber = p.minimumNewDefectNumber.trimmed().toInt(&minimumOk);
  if (!minimumOk)
    throw SettingsError(QStringLiteral("The Minimum New Defect Number \"") + p.minimumNewDefectNumber +
                        QStringLiteral("\" is not a whole number from -2147483648 to 2147483647. Enter such a number."));
  {
    // The registry writes happen while this Update object lives. It ends at the closing brace,
    // before FAULTBK.INI is opened.
    RegistryStore::Update update(CurrentUserRegistry());
    WriteSetting(reg::DatabaseLocation, p.databaseLocation);
    WriteSetting(reg::PreviewZoom, p.previewZoom);
    WriteSetting(reg::DefaultDefectPage, p.defaultDefectPage);
    WriteSetting(reg::ProgramColor, p.programColor);
    WriteSetting(reg::DefectColor, p.defectColor);
    WriteSetting(reg::MultiSelectStyle, p.multiSelectStyle);
    WriteSetting(reg::OverdueBold, p.overdueBold);
    WriteSetting(reg::DefectsOnStartup, p.defectsOnStartup);
    WriteSetting(reg::ShowByRelease, p.showByRelease);
    WriteSetting(reg::MAPIServices, p.mapiServices);
    WriteSetting(reg::StatusNotify, p.gpNotifyChk);
    WriteSetting(reg::RevertNotify, p.gpRevertChk);
    WriteSetting(reg::MessagePolling, p.messagePolling);
    WriteSetting(reg::NotifyNewDefect, p.gpNotifyNewDefectChk);
    WriteSetting(reg::NotifyDefectStatusChanged, p.gpNotifyStatusChgChk);
    WriteSetting(reg::NotifyDefectSaved, p.gpNotifyDefectSaveChk);
    WriteSetting(reg::MessagePollingDelay, p.messagePollingDelay);
    WriteSetting(reg::DefaultFindPath, p.defaultFindPath);
    WriteSetting(reg::DefaultAttachPath, p.defaultAttachPath);
    WriteSetting(reg::DefaultPrintPath, p.defaultPrintPath);
    WriteSetting(reg::AutoRefreshDisplay, p.autoRefreshDisplay);
    WriteSetting(reg::RefreshDisplayDelay, p.refreshDisplayDelay);
    WriteSetting(reg::MinimumNewDefectNumber, minimumNewDefectNumber);
    WriteSetting(reg::AskUpdateProgram, p.askUpdateProgram);
    WriteSetting(reg::NoAskUpdateProgram, p.noAskUpdateProgram);
    WriteSetting(reg::UseHTMLHelp, p.useHTMLHelp);
    WriteSetting(reg::SubmitRecipient, p.submitRecipient);
    WriteSetting(reg::RemoteReceivePolling, p.remoteReceivePolling);
    WriteSetting(reg::AllowRemoteUpdates, p.allowRemoteUpdates);
    WriteSetting(reg::RemoteReceivePollingDelay, p.remoteReceivePollingDelay);
    WriteSetting(reg::FTPHost, p.ftpHost);
    WriteSetting(reg::FTPPort, p.ftpPort);
    WriteSetting(reg::FTPUserID, p.ftpUserID);
    WriteSetting(reg::FTPProxy, p.ftpProxy);
    WriteSetting(reg::FTPProxyPort, p.ftpProxyPort);
    WriteSetting(reg::FTPDirectory, p.ftpDirectory);
    WriteSetting(reg::FTPFileName, p.ftpFileName);
    WriteSetting(reg::RetrieveURL, p.retrieveURL);
    WriteSetting(reg::HostPublishPolling, p.hostPublishPolling);
    WriteSetting(reg::HostPublishPollingDelay, p.hostPublishPollingDelay);
    WriteSetting(reg::PostScope, p.postScope);
    WriteSetting(reg::WebSubmitUserID, p.webSubmitUserID);
    WriteSetting(reg::UseLKSScript, p.useLKSScript);
    WriteSetting(reg::UseUserScript, p.useUserScript);
  }

  // Only what the user changed, each key merged into the file as it stands now: a
  // station's other options, and another station's change made meanwhile, stay.
  IniFile file(SharedOptionsFilePath(dataDirectory));
  bool changed = false;
  // Skips an option that equals its loaded value, and a restricted option when the caller lacks
  // the right. For example, a changed RequireLogin without mayChangeRestricted is silently left as
  // it is in the file. The type branch follows the decayed value type: bool, int, otherwise
  // QString.
  const auto write = [&](const auto &setting, const auto &value, const auto &before, bool restricted) {
    if (value == before || (restricted && !mayChangeRestricted))
      return;
    changed = true;
    using Value = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<Value, bool>)
      file.writeBool(setting.section, setting.key, value);
    else if constexpr (std::is_same_v<Value, int>)
      file.writeInteger(setting.section, setting.key, value);
    else
      file.writeString(setting.section, setting.key, value);
  };
  const Preferences &l = loaded;
  write(ini::NewDefectIncrement, p.newDefectIncrement, l.newDefectIncrement, true);
  write(ini::ProductTextCase, p.productTextCase, l.productTextCase, true);
  write(ini::ReleaseTextCase, p.releaseTextCase, l.releaseTextCase, true);
  write(ini::ProgramTextCase, p.programTextCase, l.programTextCase, true);
  write(ini::RenumberOnCopy, p.renumberOnCopy, l.renumberOnCopy, true);
  write(ini::LogDefectChanges, p.logDefectChanges, l.logDefectChanges, true);
  write(ini::UseShortAttachmentNames, p.useShortAttachmentNames, l.useShortAttachmentNames, true);
  write(ini::CopyAttachments, p.copyAttachments, l.copyAttachments, true);
  write(ini::NotifyUseTemplate, p.notifyUseTemplate, l.notifyUseTemplate, true);
  write(ini::NotifyTemplate, p.notifyTemplate, l.notifyTemplate, true);
  write(ini::NotifyListChanges, p.notifyListChanges, l.notifyListChanges, true);
  // The two directory options are not restricted, so any user's change to them is written.
  write(ini::AttachmentLocation, p.attachmentLocation, l.attachmentLocation, false);
  write(ini::RequireLogin, p.requireLogin, l.requireLogin, true);
  write(ini::CustomReports, p.customReports, l.customReports, false);
  // When nothing differs, the file is not saved at all.
  if (changed)
    file.save();
}
