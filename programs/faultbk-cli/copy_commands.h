#pragma once
// faultbk-cli copy: a program with its defects, or one defect, copied into another
// release through the routines of the main window's copy commands, with their rights
// and messages. A copy that would replace a program or defect of the target is refused
// unless --overwrite is given. Every refusal is a CommandRefused, before anything is
// written; the current user and the preferences must be loaded.

#include "data/defect_key.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
}
class CliUiServices;

struct CopyRequest {
  QString product;
  QString release;
  QString program;
  std::optional<qint64> defect;  // none: the whole program
  QString toProduct;
  QString toRelease;
  QString toProgram;  // empty: the source's program name
  bool overwrite = false;
};

// Runs the copy; returns the lines that say what was copied.
QStringList CopyCommand(const std::shared_ptr<db::Database> &database, const CliUiServices &ui,
                        const CopyRequest &request);
