#include "structure/key_conditions.h"

#include "data/statements.h"

QString ReleaseCondition(const QString &product, const QString &release) {
  return QStringLiteral(" WHERE ") + QStringLiteral(" (Product = '") + FixQuote(product) + QStringLiteral("')") +
         QStringLiteral(" and (Release = '") + FixQuote(release) + QStringLiteral("')");
}

QString ProgramCondition(const ProgramKey &program) {
  return ReleaseCondition(program.product, program.release) + QStringLiteral(" and (Program = '") +
         FixQuote(program.program) + QStringLiteral("')");
}

QString DefectCondition(const DefectKey &key) {
  return ProgramCondition({key.product, key.release, key.program}) + QStringLiteral(" and (Defect = ") +
         QString::number(key.defect) + QStringLiteral(") ");
}
