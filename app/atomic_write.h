#pragma once
// Replaces a file as a whole: readers see the old contents or the new, never a part,
// and a write that fails (a full disk) leaves the old file as it was.

#include <QByteArray>
#include <QString>

// Who may read the file: the umask's usual choice, or its owner alone (settings that may
// hold passwords, error reports that quote them).
enum class FileAccess { Usual, OwnerOnly };

// False, with the reason in *error, when the file could not be written.
bool WriteFileAtomically(const QString &path, const QByteArray &contents, QString *error,
                         FileAccess access = FileAccess::Usual);

// Makes the directory and every missing one above it for the owner alone (0700); those
// already there stay as they are. False when one cannot be made.
bool MakeOwnerOnlyPath(const QString &directory);
