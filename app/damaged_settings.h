#pragma once
// A settings file that cannot be read (damaged, or not readable by this user) must not
// stop the start nor be written over: it is moved aside whole, where the user can still
// copy from it, and the program goes on with the catalogued defaults.

#include <QString>

// Moves the file to "<name>.damaged" beside it, or "<name>.damaged.2", ".3"... when that
// name is taken; a file already there is never replaced. The new path, or empty with
// the reason in *problem.
QString KeepDamagedFile(const QString &path, QString *problem);

// Writes `text` to the diagnostic log and shows it as a warning, once per text in a run.
void WarnSettingsFallback(const QString &text);
