#pragma once
// What the editors learn about a program file on disk: its name, the date and time it
// was last changed in the user's short formats, and its size in bytes. Linux files
// carry no version text the program can read, so none is offered.

#include <QString>

#include <optional>

struct FileDetails {
  QString fileName;  // the full path
  QString date;      // the user's short date format
  QString time;      // the user's short time format
  QString size;      // bytes, as decimal text
};

// The filters of the "File Information" dialog, as the file dialog takes them.
QString FileInformationFilter();

// Filters written as "caption|pattern;pattern|caption|pattern..." in the file dialog's
// form, "caption (pattern pattern);;...". Each pattern is offered in lower case too,
// since names on this system are matched with their letter case, and "*.*" becomes
// "*", so that names without an extension are listed.
QString QtFileFilter(const QString &captionPatternPairs);

// The file's modification date and time as the file system reports them, and its size.
FileDetails GetFileDateTimeSize(const QString &path);

// The open dialog "File Information", starting in "Default Find Path"; nothing when the
// user cancels.
std::optional<FileDetails> GetFileInfo();
