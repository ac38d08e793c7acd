#pragma once
// The settings of this user and station, the shared options of a data directory and the
// stored passwords, for administrators who set up many stations and for tests. A value
// is checked against the rule the preferences window keeps (settings_catalogue.h): what
// the window would clamp or filter is refused here, with nothing written.

#include <QString>
#include <QStringList>

// settings list [KEY] | get KEY NAME | set KEY NAME VALUE
QStringList SettingsCommand(const QStringList &words);
// secret list | set NAME (the value is the first line of standard input; an empty one
// removes the secret)
QStringList SecretCommand(const QStringList &words);
// options get NAME | set NAME VALUE, in the FAULTBK.INI of the data directory set up;
// set needs the Security right of the signed-in user.
QStringList OptionsCommand(const QString &dataDirectory, const QStringList &words);
