#pragma once
// The program editor's decisions, apart from its window: what the boxes start with,
// which controls the user may change, and the steps that save a new or changed program
// on the main window's program table.

#include "structure/file_info.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Database;
class Table;
}  // namespace db

struct ProgramKey {
  QString product;
  QString release;
  QString program;
  bool operator==(const ProgramKey &) const = default;
};

// The editor's boxes, as text.
struct ProgramEntry {
  QString product;
  QString release;
  QString program;
  QString status;
  QString description;
  QString exeDate;  // the user's short date format
  QString exeTime;  // the user's short time format
  QString exeSize;  // bytes
  ProgramKey key() const { return {product, release, program}; }
  bool operator==(const ProgramEntry &) const = default;
};

// Which of the editor's controls may change the record.
struct ProgramControls {
  bool ok = false;
  bool program = false;          // the Program box
  bool status = false;
  bool fileInformation = false;  // Date with its calendar button, Time, Size and "Find..."
  bool description = false;
  bool operator==(const ProgramControls &) const = default;
};

// By the rights of the current user (positions of security/user_rights.h): OK needs
// Create for a new program and Modify for an existing one; each field its own right.
// A new program's name is always typed; an existing program keeps its name, since a
// new name is a move of the program with its defects. A record held by another user
// (readOnly) can be looked at only.
ProgramControls ProgramControlsFor(bool newProgram, bool readOnly, const std::function<bool(int)> &hasRight);

// One use of the program editor on the main window's program table. A table in insert
// is a new program (the caller has set its Product and Release); otherwise the table's
// current program is put into edit, and so locked for every other user, for as long as
// this lives. Whatever is not saved is cancelled when it ends.
class ProgramEdit {
public:
  // A lock held elsewhere shows the engine's message, and the program can then only be
  // looked at. `programTextCase` is the shared option ProgramTextCase.
  ProgramEdit(db::Table &programTbl, int programTextCase);
  ~ProgramEdit();
  ProgramEdit(const ProgramEdit &) = delete;
  ProgramEdit &operator=(const ProgramEdit &) = delete;

  bool newProgram() const { return newProgram_; }
  bool readOnly() const { return readOnly_; }
  // The boxes as the editor opens; a new program starts with the first program status.
  const ProgramEntry &shown() const { return shown_; }
  // The program statuses of the program's release, and the record's own status when
  // the list no longer holds it.
  QStringList statusList() const { return statuses_; }

  // A typed name as the Program box holds it: a new program's name takes the letter
  // case of ProgramTextCase; an existing name stays as it is.
  QString programName(const QString &typed) const;

  // The entry with a file's date, time and size ("Find..."). A new program also takes
  // the file's name without its folder; a name longer than a program name is refused
  // with a warning. An existing program keeps its name.
  ProgramEntry takeFile(const ProgramEntry &entry, const FileDetails &file) const;

  // The save steps. False when a warning stopped them (missing key values, a release
  // that does not exist, an overwrite declined): the record is still being edited.
  // Engine errors and texts that are no date, time or size pass to the caller, the
  // record still being edited and the stored program as it was.
  bool save(const ProgramEntry &entry);
  // The key of the program saved.
  ProgramKey savedKey() const { return saved_; }

  // Leaves the new or changed record unsaved.
  void cancel();

private:
  void StoreFields(const ProgramEntry &entry);

  db::Table &table_;
  std::shared_ptr<db::Database> database_;
  int textCase_ = 0;
  bool newProgram_ = false;
  bool readOnly_ = false;
  ProgramEntry shown_;
  QStringList statuses_;
  ProgramKey saved_;
};
