#pragma once
// The FIELD=VALUE changes of faultbk-cli, put into a defect edit as the editor's
// controls would put them: a field is changed only through a control the editor
// shows for it and lets this user change, a list field only to an entry of its list.

#include "programs/faultbk-cli/cli_arguments.h"

#include <QList>
#include <QString>

#include <memory>

namespace db {
class Database;
}
class DefectEdit;

// Sets each text in order. CommandRefused, naming the field, for a field the four
// records do not have, a key field, a field the editor shows no control for, a control
// the user may not change, a status, nature or severity that is not in the release's
// list, a person who is not a resource, an original release the product does not have
// or a priority outside 1 to 999. Dates, times and numbers are checked by the save.
void ApplyFieldAssignments(const std::shared_ptr<db::Database> &database, DefectEdit &edit,
                           const QList<FieldAssignment> &assignments);
