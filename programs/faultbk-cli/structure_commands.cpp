/*
 * Command-line deletes and moves of defects, programs and releases. Each handler checks the named
 * product, release and program with CheckDefectContext and checks the user's right. It then
 * refuses a missing source, or an existing target when --overwrite is absent, and runs the cascade
 * routine through RunCascade. RunCascade turns on the UI's consent while the cascade runs and,
 * when the cascade answers false, turns the messages it showed into the refusal.
 */
#include "programs/faultbk-cli/structure_commands.h"

#include "base/call_trace.h"
#include "programs/faultbk-cli/cli_ui_services.h"
#include "security/command_refused.h"
#include "programs/faultbk-cli/defect_commands.h"
#include "data/data_access.h"
#include "defects/defect_numbering.h"
#include "security/user_rights.h"
#include "structure/defect_cascade.h"
#include "structure/program_cascade.h"

#include <functional>

namespace {

void RequireRight(int right, const char *what) {
  if (!UserHasRights(right))
    throw CommandRefused(QStringLiteral("You do not have the right to ") + QLatin1String(what) + QStringLiteral("."));
}

// Runs a cascade; when it answers false, what it showed since it began is the refusal.
void RunCascade(CliUiServices &ui, const std::function<bool()> &cascade) {
  // The message count is remembered so that only the messages from this cascade form the refusal.
  const qsizetype shownBefore = ui.messages().size();
  // With consent set, the cascade's questions are taken as answered yes; it is cleared again
  // straight after.
  ui.setConsent(true);
  const bool done = cascade();
  ui.setConsent(false);
  if (!done) {
    const QStringList shown = ui.messages().mid(shownBefore);
    // Messages are joined with two spaces to keep the refusal on one line; with none, the generic
    // text is used.
    throw CommandRefused(shown.isEmpty() ? QStringLiteral("Nothing was changed.") : shown.join(QStringLiteral("  ")));
  }
}

QString ExistsText(const DefectKey &key) {
  return QStringLiteral("Defect #") + QString::number(key.defect) + QStringLiteral(" already exists for Product \"") +
         key.product + QStringLiteral("\", Release \"") + key.release + QStringLiteral("\", Program \"") +
         key.program + QStringLiteral("\".  Use --overwrite to overwrite it.");
}

}  // namespace

void DeleteItemCommand(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const QString &product,
                       const QString &release, const QString &program, std::optional<qint64> defect) {
  TRACE_ROUTINE("faultbkcli", "DeleteItemCommand");
  CheckDefectContext(database, product, release, program);
  if (defect) {
    // A defect is checked against its own right and its existence before DeleteDetail; without a
    // defect, the whole program goes through DeleteProgram.
    RequireRight(Right::DefectDelete, "delete defects");
    const DefectKey key{product, release, program, *defect};
    if (!DefectExists(database, key))
      throw CommandRefused(QStringLiteral("Defect #") + QString::number(key.defect) + QStringLiteral(" of Product \"") +
                           product + QStringLiteral("\", Release \"") + release + QStringLiteral("\", Program \"") +
                           program + QStringLiteral("\" does not exist."));
    RunCascade(ui, [&] { return DeleteDetail(database, key); });
    return;
  }
  RequireRight(Right::ProgramDelete, "delete programs");
  RunCascade(ui, [&] { return DeleteProgram(database, {product, release, program}); });
}

void DeleteReleaseCommand(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const QString &product,
                          const QString &release) {
  TRACE_ROUTINE("faultbkcli", "DeleteReleaseCommand");
  CheckDefectContext(database, product, release, {});
  RequireRight(Right::ReleaseDelete, "delete releases");
  RunCascade(ui, [&] { return DeleteRelease(database, product, release); });
}

void MoveItemCommand(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const QString &product,
                     const QString &release, const QString &program, std::optional<qint64> defect,
                     const MoveTarget &target) {
  TRACE_ROUTINE("faultbkcli", "MoveItemCommand");
  CheckDefectContext(database, product, release, program);
  CheckDefectContext(database, target.product, target.release, {});
  // An empty target program keeps the source's program name.
  const QString targetProgram = target.program.isEmpty() ? program : target.program;
  if (defect) {
    RequireRight(Right::DefectMove, "move defects");
    const DefectKey from{product, release, program, *defect};
    const DefectKey to{target.product, target.release, targetProgram, *defect};
    if (!DefectExists(database, from))
      throw CommandRefused(QStringLiteral("Defect #") + QString::number(from.defect) +
                           QStringLiteral(" of Product \"") + product + QStringLiteral("\", Release \"") + release +
                           QStringLiteral("\", Program \"") + program + QStringLiteral("\" does not exist."));
    // Moving a defect onto its own key is not treated as an existing target.
    if (!target.overwrite && !(from == to) && DefectExists(database, to))
      throw CommandRefused(ExistsText(to));
    // Same program name into another product or release goes through MoveDefects, which makes the
    // program in the target release. Any other move goes through MoveDefect. Example: defect 12 of
    // P/1.0/X with target P/2.0 and no --program takes MoveDefects, while target program Y takes
    // MoveDefect.
    if (targetProgram == program && !(from.product == to.product && from.release == to.release))
      RunCascade(ui, [&] { return MoveDefects(database, {from}, target.product, target.release); });
    else
      RunCascade(ui, [&] { return MoveDefect(database, from, to); });
    return;
  }
  RequireRight(Right::ProgramMove, "move programs");
  // The program move checks its own right and refuses an existing target program unless
  // --overwrite is given.
  if (!target.overwrite && ProgramExists(database, target.product, target.release, targetProgram))
    throw CommandRefused(QStringLiteral("Program \"") + targetProgram + QStringLiteral("\" already exists in Product \"") +
                         target.product + QStringLiteral("\", Release \"") + target.release +
                         QStringLiteral("\".  Use --overwrite to overwrite it."));
  RunCascade(ui, [&] { return MoveProgram(database, {product, release, program}, {target.product, target.release, targetProgram}); });
}
