#pragma once
// The where clause of one program's rows, as the cascades write it; those of a release's
// and a defect's rows are ReleaseCondition and DefectCondition (data/statements.h).

#include "data/statements.h"
#include "structure/program_setup.h"

#include <QList>
#include <QString>

QString ProgramCondition(const ProgramKey &program);
// " and Defect in (n, ...)": the defects of those numbers, after a program's condition.
QString DefectsAmong(const QList<qint64> &numbers);
