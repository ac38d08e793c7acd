#pragma once
// The "File Information" dialog through which the editors read a program file's date,
// time and size (app/file_details.h).

#include "app/file_details.h"

#include <QString>

#include <optional>

// The filters of the "File Information" dialog, as the file dialog takes them.
QString FileInformationFilter();

// Filters written as "caption|pattern;pattern|caption|pattern..." in the file dialog's
// form, "caption (pattern pattern);;...". Each pattern is offered in lower case too,
// since names on this system are matched with their letter case, and "*.*" becomes
// "*", so that names without an extension are listed.
QString QtFileFilter(const QString &captionPatternPairs);

// The open dialog "File Information", starting in "Default Find Path"; nothing when the
// user cancels.
std::optional<FileDetails> GetFileInfo();
