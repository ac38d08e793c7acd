#pragma once
// The where clauses of one release's, one program's and one defect's rows, as the
// cascades write them: the names quoted, the defect number bare.

#include "data/defect_key.h"
#include "structure/program_setup.h"

#include <QString>

QString ReleaseCondition(const QString &product, const QString &release);
QString ProgramCondition(const ProgramKey &program);
QString DefectCondition(const DefectKey &key);
