/*
 * Carries out the copy command. It checks the source and target context and the right to create
 * programs, then copies a whole program through CopyProgram or one defect through DuplicateDefect,
 * both under the run's copy rules. Each path makes its own refusal checks before the copy routine
 * is called. When that routine reports failure, its newest message becomes the refusal, so the
 * user sees what the routine said rather than a generic line. The lines returned name what was
 * copied, or give the new defect's number.
 */
#include "programs/faultbk-cli/copy_commands.h"

#include "base/call_trace.h"
#include "programs/faultbk-cli/cli_ui_services.h"
#include "security/command_refused.h"
#include "programs/faultbk-cli/defect_commands.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"
#include "defects/defect_numbering.h"
#include "security/user_rights.h"
#include "structure/copy_cascade.h"

namespace {

QString ProgramText(const QString &product, const QString &release, const QString &program) {
  return QStringLiteral("Program \"") + program + QStringLiteral("\" of Product \"") + product +
         QStringLiteral("\", Release \"") + release + QStringLiteral("\"");
}

// The routine's own last message, for a copy it refused or that failed.
[[noreturn]] void RefuseWithLastMessage(const CliUiServices &ui, qsizetype shownBefore, const QString &otherwise) {
  // Only a message added after shownBefore belongs to this copy. An older one would describe
  // something else, so without a new one the fixed text is used.
  throw CommandRefused(ui.messages().size() > shownBefore ? ui.messages().last() : otherwise);
}

// The numbers of the program's defects.
QList<qint64> DefectNumbers(const std::shared_ptr<db::Database> &database, const QString &product,
                            const QString &release, const QString &program) {
  // Each value passes through FixQuote before it is placed inside the quotes of the statement
  // text.
  db::Query numbers(database, QStringLiteral("Select Defect from Defect where Product = '") + FixQuote(product) +
                                  QStringLiteral("' and Release = '") + FixQuote(release) +
                                  QStringLiteral("' and Program = '") + FixQuote(program) +
                                  QStringLiteral("' Order By Defect"));
  numbers.open();
  QList<qint64> found;
  for (; !numbers.eof(); numbers.next())
    found << numbers.asInteger(QStringLiteral("Defect"));
  return found;
}

QStringList CopyWholeProgram(const std::shared_ptr<db::Database> &database, const CliUiServices &ui,
                             const CopyRequest &request, const DefectCopyRules &rules) {
  TRACE_ROUTINE("faultbkcli", "CopyWholeProgram");
  // A whole program keeps its name in the target, so --program is accepted only when it repeats
  // the source name.
  if (!request.toProgram.isEmpty() && request.toProgram != request.program)
    throw CommandRefused(QStringLiteral("A program is copied under its own name: leave --program out."));
  // Counted before the copy, so the result line reports the source program's defects: 12 numbers
  // give "copied with 12 defects".
  const QList<qint64> numbers = DefectNumbers(database, request.product, request.release, request.program);
  // Without --overwrite, an existing target program stops the run before CopyProgram is called.
  if (!request.overwrite && ProgramExists(database, request.toProduct, request.toRelease, request.program))
    throw CommandRefused(ProgramText(request.toProduct, request.toRelease, request.program) +
                         QStringLiteral(" already exists: give --overwrite to replace it and its defects of the same "
                                        "numbers."));
  const qsizetype shownBefore = ui.messages().size();
  // Any result other than CopyResult::Copied becomes a refusal that carries the routine's own
  // message.
  if (CopyProgram(database, {request.product, request.release}, {request.toProduct, request.toRelease},
                  request.program, true, rules) != CopyResult::Copied)
    RefuseWithLastMessage(ui, shownBefore, ProgramText(request.product, request.release, request.program) +
                                               QStringLiteral(" was not copied."));
  return {ProgramText(request.toProduct, request.toRelease, request.program) +
          QStringLiteral(" copied with %1 defects.").arg(numbers.size())};
}

QStringList CopyOneDefect(const std::shared_ptr<db::Database> &database, const CliUiServices &ui,
                          const CopyRequest &request, const DefectCopyRules &rules) {
  TRACE_ROUTINE("faultbkcli", "CopyOneDefect");
  // Dereferencing is sound here because CopyCommand calls this only when request.defect holds a
  // number.
  const DefectKey source{request.product, request.release, request.program, *request.defect};
  if (!DefectExists(database, source))
    throw CommandRefused(QStringLiteral("Defect #") + QString::number(source.defect) +
                         QStringLiteral(" of ") + ProgramText(source.product, source.release, source.program) +
                         QStringLiteral(" does not exist."));
  // An empty --program keeps the source program's name.
  const QString program = request.toProgram.isEmpty() ? request.program : request.toProgram;
  // Only a defect that keeps its program's name brings the program entry along.
  if (program != request.program)
    CheckDefectContext(database, request.toProduct, request.toRelease, program);
  const DefectKey replaced{request.toProduct, request.toRelease, program, source.defect};
  // When rules.renumber is set, an existing defect of the same number in the target does not stop
  // the copy.
  if (!request.overwrite && !rules.renumber && DefectExists(database, replaced))
    throw CommandRefused(QStringLiteral("Defect #") + QString::number(replaced.defect) + QStringLiteral(" of ") +
                         ProgramText(replaced.product, replaced.release, replaced.program) +
                         QStringLiteral(" already exists: give --overwrite to replace it."));
  // A copy onto the same product, release and program would target the source defect itself. A
  // different --program in the same release is allowed.
  if (ReleaseKey{request.product, request.release} == ReleaseKey{request.toProduct, request.toRelease} &&
      program == request.program)
    throw CommandRefused(QStringLiteral("The source release and the target release cannot be the same."));
  const qsizetype shownBefore = ui.messages().size();
  // The line printed is the number DuplicateDefect returns, not source.defect.
  const std::optional<qint64> number =
      DuplicateDefect(database, source, {request.toProduct, request.toRelease}, rules, program);
  if (!number)
    RefuseWithLastMessage(ui, shownBefore, QStringLiteral("Defect #") + QString::number(source.defect) +
                                               QStringLiteral(" was not copied."));
  return {QString::number(*number)};
}

}  // namespace

QStringList CopyCommand(const std::shared_ptr<db::Database> &database, const CliUiServices &ui,
                        const CopyRequest &request) {
  TRACE_ROUTINE("faultbkcli", "CopyCommand");
  // The source must exist down to its program. The target is checked only to its release, because
  // a whole-program copy creates the program there.
  CheckDefectContext(database, request.product, request.release, request.program);
  CheckDefectContext(database, request.toProduct, request.toRelease, QString());
  // A copy makes programs or defects below a program, whole or one defect alike.
  if (!UserHasRights(Right::ProgramCreate))
    throw CommandRefused(QStringLiteral("You do not have the right to create programs."));
  // The rules are read once for the run and handed to whichever path runs.
  const DefectCopyRules rules = DefectCopyRulesOfRun();
  return request.defect ? CopyOneDefect(database, ui, request, rules) : CopyWholeProgram(database, ui, request, rules);
}
