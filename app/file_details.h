#pragma once
// What the program learns about a file on disk: its full name, the date and time it was
// last changed in the user's short formats, and its size in bytes. Linux files carry no
// version text the program can read, so none is offered.

#include <QString>

struct FileDetails {
  QString fileName;  // the full path
  QString date;      // the user's short date format
  QString time;      // the user's short time format
  QString size;      // bytes, as decimal text
};

// The file's modification date and time as the file system reports them, and its size.
// The path is taken exactly as given: no character in it is a pattern.
FileDetails GetFileDateTimeSize(const QString &path);
