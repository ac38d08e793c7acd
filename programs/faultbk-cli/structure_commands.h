#pragma once
// The deletes and moves of faultbk-cli, through the routines the main window and the
// release selector run, with the same rights: a program (right 6) or a defect (9)
// deleted, a release deleted (3), a program (58) or a defect (10) moved. Nobody is
// there to answer questions: the command line is the user's Yes to the move itself,
// and an existing target program or defect is overwritten only with --overwrite
// (without it the command is refused before anything changes). Every refusal or
// failure is a CommandRefused carrying what the windows would have shown, on one line.

#include "data/defect_key.h"

#include <QString>

#include <memory>
#include <optional>

namespace db {
class Database;
}
class CliUiServices;

// A defect when `defect` is given, else the program with its defects.
void DeleteItemCommand(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const QString &product,
                       const QString &release, const QString &program, std::optional<qint64> defect);

void DeleteReleaseCommand(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const QString &product,
                          const QString &release);

struct MoveTarget {
  QString product;
  QString release;
  QString program;  // empty: the source's name
  bool overwrite = false;
};

// A defect when `defect` is given, else the program with its defects. A defect moved
// under its own program name gets that program made in the target release, as the
// main window's defect move does; under another name the program must exist.
void MoveItemCommand(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const QString &product,
                     const QString &release, const QString &program, std::optional<qint64> defect,
                     const MoveTarget &target);
