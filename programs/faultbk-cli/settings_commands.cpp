/*
 * Command handlers for this user's registry settings, the stored secrets and the shared options in
 * a data directory's INI file. The registry and secret commands first try to move an old FTP
 * password into the secret store. Registry paths are taken relative to ProductKey. Every set, and
 * a get that finds no stored value, goes through registryRule, which refuses secret names and
 * names the catalogue lacks. Values to set are parsed by ParseSettingValue against the catalogue
 * rule.
 */
#include "programs/faultbk-cli/settings_commands.h"

#include "app/ini_file.h"
#include "app/registry.h"
#include "app/secret_store.h"
#include "app/settings.h"
#include "app/settings_catalogue.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "security/command_refused.h"
#include "security/tool_user.h"
#include "security/user_rights.h"

namespace {

QString productPath(const QString &key) {
  QString relative = key;
  // Leading backslashes are stripped before ProductKey is prefixed. Example: "\\Remote" gives
  // ProductKey\Remote, and empty text gives ProductKey itself.
  while (relative.startsWith(QLatin1Char('\\')))
    relative.remove(0, 1);
  return relative.isEmpty() ? QString::fromLatin1(ProductKey)
                            : QString::fromLatin1(ProductKey) + QLatin1Char('\\') + relative;
}

// One line per value: KEY, NAME and VALUE separated by tabs, line breaks in texts as \n.
void listKey(RegistryStore &store, const QString &path, const QString &relative, QStringList &lines) {
  // Opened without creating it, so a missing key lists nothing.
  const auto key = store.openKey(path, false);
  if (!key)
    return;
  for (const QString &name : key->valueNames()) {
    if (IsSecretName(name))
      continue;  // one an older version left that could not move yet: never printed
    QString value = key->value(name)->toDisplayString();
    // Backslashes are escaped first so the escapes added after them are not doubled. Example: a\b
    // followed by a line break becomes a\\b\n.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\t'), QLatin1String("\\t"));
    lines << relative + QLatin1Char('\t') + name + QLatin1Char('\t') + value;
  }
  // Each recursion level extends the relative path, so every line names its key relative to
  // ProductKey.
  for (const QString &subkey : key->subkeyNames())
    listKey(store, path + QLatin1Char('\\') + subkey,
            relative.isEmpty() ? subkey : relative + QLatin1Char('\\') + subkey, lines);
}

// A password an older version kept among the settings moves to the secret store before
// the settings are shown; one that cannot move yet stays, unprinted.
void MoveOldSecrets() {
  // A SettingsError is swallowed so that a move that cannot happen yet does not block the command;
  // the value stays where it is, and listKey skips it.
  try {
    MoveSettingIntoSecretStore(regkey::Remote, secret::FTPPassword);
  } catch (const SettingsError &) {
  }
}

[[noreturn]] void refuseSecretAsSetting(const QString &name) {
  throw CommandRefused(QStringLiteral("\"%1\" is kept in the secret store, not in the settings: use faultbk-cli "
                                      "secret set \"%1\".")
                           .arg(name));
}

const SettingRule &registryRule(const QString &key, const QString &name) {
  // Secret names are refused before the catalogue lookup, pointing the user to the secret command.
  if (IsSecretName(name))
    refuseSecretAsSetting(name);
  const SettingRule *rule = FindRegistrySetting(key, name);
  if (!rule)
    throw CommandRefused(QStringLiteral("\"%1\" under \"%2\" is not a setting Faultbook keeps (faultbk-cli settings "
                                        "list shows the stored ones).")
                             .arg(name, key));
  return *rule;
}

const SettingRule &optionRule(const QString &name) {
  const SettingRule *rule = FindSharedOption(name);
  if (!rule)
    throw CommandRefused(QStringLiteral("\"%1\" is not a shared option of FAULTBK.INI.").arg(name));
  return *rule;
}

}  // namespace

QStringList SettingsCommand(const QStringList &words) {
  TRACE_ROUTINE("faultbkcli", "SettingsCommand");
  MoveOldSecrets();
  RegistryStore &store = CurrentUserRegistry();
  if (words[0] == QLatin1String("list")) {
    QStringList lines;
    listKey(store, productPath(words.value(1)), words.value(1), lines);
    return lines;
  }
  const QString &key = words[1];
  const QString &name = words[2];
  // A stored value is printed even if the catalogue does not know the name; the rule is consulted
  // only for its default.
  if (words[0] == QLatin1String("get")) {
    if (const auto opened = store.openKey(productPath(key), false))
      if (const auto value = opened->value(name))
        return {value->toDisplayString()};
    return {registryRule(key, name).defaultText};
  }
  const SettingRule &rule = registryRule(key, name);
  // Written under the catalogue's key and name spelling, not the typed one.
  store.openKey(productPath(rule.key), true)->writeValue(rule.name, ParseSettingValue(rule, words[3]));
  return {};
}

QStringList SecretCommand(const QStringList &words) {
  TRACE_ROUTINE("faultbkcli", "SecretCommand");
  MoveOldSecrets();
  // Only names are returned, never values.
  if (words[0] == QLatin1String("list"))
    return SecretNames();
  // An input that ended before a line is a script's mistake, not a wish to remove it.
  const std::optional<QString> value = ReadSecretLineOrEnd("Secret: ");
  if (!value)
    throw CommandRefused(QStringLiteral("No secret was given: standard input ended before a line. Give an empty line "
                                        "to remove \"%1\".")
                             .arg(words[1]));
  WriteSecret(words[1], *value);
  return {};
}

QStringList OptionsCommand(const QString &dataDirectory, const QStringList &words) {
  TRACE_ROUTINE("faultbkcli", "OptionsCommand");
  const SettingRule &rule = optionRule(words[1]);
  if (words[0] == QLatin1String("get"))
    return {IniFile(SharedOptionsFilePath(dataDirectory)).readString(rule.key, rule.name, rule.defaultText)};
  if (!UserHasRights(Right::Security))
    throw CommandRefused(QStringLiteral("Changing the shared options needs the Security right."));
  // The value is parsed before the file is opened, so a refused value writes nothing; integers are
  // written as integers, everything else as text, then saved.
  const RegistryValue value = ParseSettingValue(rule, words[2]);
  IniFile file(SharedOptionsFilePath(dataDirectory));
  if (value.isInteger())
    file.writeInteger(rule.key, rule.name, value.integer());
  else
    file.writeString(rule.key, rule.name, value.text());
  file.save();
  return {};
}
