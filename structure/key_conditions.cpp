#include "structure/key_conditions.h"

QString ProgramCondition(const ProgramKey &program) {
  return ReleaseCondition(program.product, program.release) + QStringLiteral(" and (Program = '") +
         FixQuote(program.program) + QStringLiteral("')");
}
