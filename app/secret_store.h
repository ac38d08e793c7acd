#pragma once
// The passwords this user keeps for the program's transfers (FTP, later mail and the
// inbox): never in the settings store, FAULTBK.INI, the diagnostic log or an error
// report. They live in the desktop's secret service where one runs (the login
// keyring), otherwise in a file of the user's configuration directory that only the
// user may read ("secrets.json" beside the settings store). FAULTBK_SECRET_STORE=file
// or =desktop chooses one for a host or a test.

#include <QString>
#include <QStringList>

namespace secret {
inline constexpr char FTPPassword[] = "FTP Password";
inline constexpr char SMTPPassword[] = "SMTP Password";
inline constexpr char InboxPassword[] = "Inbox Password";
}

// True for the name of a password the program keeps in the secret store, never among
// the settings.
bool IsSecretName(const QString &name);

// The secret stored under `name`; empty when there is none. SettingsError when the
// store cannot be read.
QString ReadSecret(const QString &name);
// Stores `value` under `name`; an empty value removes it. SettingsError when the store
// cannot be written; nothing is then changed.
void WriteSecret(const QString &name, const QString &value);
// The names of the stored secrets, in name order; never their values.
QStringList SecretNames();
// Where the secrets are kept, for messages: "the desktop's secret service" or the file.
QString SecretStorePlace();

// A value an older version kept in the settings store moves into the secret store once
// and is cleared there; it stays where it was when the secret store cannot take it.
void MoveSettingIntoSecretStore(const char *key, const char *name);
