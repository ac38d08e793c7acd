#pragma once
// The "File Information" dialog through which the editors read a program file's date,
// time and size (app/file_details.h).

#include "app/file_details.h"

#include <QString>

#include <optional>

// The filters of the "File Information" dialog, as the file dialog takes them.
QString FileInformationFilter();


// The open dialog "File Information", starting in "Default Find Path"; nothing when the
// user cancels.
std::optional<FileDetails> GetFileInfo();
