#pragma once
// Files named by a path that other users can write (the data directory, a shared folder):
// opened only as the regular file the path names, and used through the descriptor, so
// that a link, a FIFO or a device put under the name can neither lead elsewhere nor hold
// the station.

#include "base/unique_fd.h"

#include <QString>

// Whether a path may lead through a symbolic link: one that other users can write never
// does; a file the user picks may.
enum class LinkRule { Follow, Refuse };

// A regular file open, or why not.
struct RegularFile {
  UniqueFd fd;
  QString why;           // when not open: "it is a symbolic link"... or the system's reason
  bool refused = false;  // not open because it is no regular file (or, refusing links, a link)
};

// Opens `path` with `flags` (O_RDONLY; O_WRONLY, with O_CREAT to make it when missing)
// only as a regular file. Other kinds are not even opened where that can be seen
// beforehand (opening a device can do something of its own); the open does not wait (a
// FIFO would hold the station until someone wrote to it); and the checks are repeated on
// the descriptor, so that what is checked is what is used.
RegularFile OpenRegularFile(const QString &path, int flags, LinkRule links);

// The system's text for an errno value.
QString SystemErrorText(int error);
