#pragma once
// The four commands of faultbk-cli, each through the routines the defect editor and
// the main window use: a new defect takes its number from the one reservation routine
// and gets the editor's defaults; a change goes through the editor's controls and
// rights, its required fields, its history and its one-transaction save; the listing
// is the main window's statement. Every refusal is a CommandRefused; engine errors and
// texts that are no value of their field (ConversionError) pass as they are. The
// current user (CurrentUserId, UserHasRights) and the preferences must be loaded.

#include "programs/faultbk-cli/field_assignments.h"
#include "data/defect_key.h"

#include <QStringList>

#include <memory>

namespace db {
class Database;
}
class CliUiServices;

// CommandRefused unless the user may open the product and the release (and, when
// `program` is not empty, the program) exists.
void CheckDefectContext(const std::shared_ptr<db::Database> &database, const QString &product,
                        const QString &release, const QString &program);

// A new defect of the program (key.defect is not used) with the summary and the
// changes; returns its number. A refused or failed save leaves no reservation behind.
// With `notify`, the save's change notice goes out as the editor sends it.
qint64 SubmitDefect(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const DefectKey &program,
                    const QString &summary, const QList<FieldAssignment> &changes, bool notify);

// Changes an existing defect; refused with the engine's message while another user
// edits it. With `notify`, as SubmitDefect.
void UpdateDefect(const std::shared_ptr<db::Database> &database, CliUiServices &ui, const DefectKey &key,
                  const QList<FieldAssignment> &changes, bool notify);

// "Table.Field: text" for every field of the defect's records (Defect, Origin,
// Workarnd, Correct, those that exist), in field order, the text as the editor shows
// it; tabs and line breaks inside it written \t, \n and \r.
QStringList ShowDefect(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// The release's defect listing: a line of column names, then a line per defect in the
// listing's order, tab-separated, written as ShowDefect writes texts. A view name lists
// through that view of the release, as the main window does; CommandRefused when the
// release has no such view.
QStringList ListDefects(const std::shared_ptr<db::Database> &database, const QString &product,
                        const QString &release, const QString &viewName = QString());

// The defect number typed on the command line; CommandRefused when it is none.
qint64 DefectNumberArgument(const QString &text);
