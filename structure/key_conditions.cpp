/*
 * Builds the where-clause text the cascades use for one program's rows, and for a list of defect
 * numbers added after it.
 */
#include "structure/key_conditions.h"

#include <QStringList>

QString ProgramCondition(const ProgramKey &program) {
  return ReleaseCondition(program.product, program.release) + QStringLiteral(" and (Program = '") +
         FixQuote(program.program) + QStringLiteral("')");
}

QString DefectsAmong(const QList<qint64> &numbers) {
  QStringList listed;
  // Each number is written bare, with no quotes.
  for (const qint64 number : numbers)
    listed << QString::number(number);
  return QStringLiteral(" and Defect in (") + listed.join(u',') + u')';
}
