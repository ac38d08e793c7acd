#pragma once
// Finding a defect by a text contained in one of its fields: the rows of the defect
// list of the current release (or of every release of the current product) are walked
// in the list's own order, release by release, and the first row whose field holds the
// text answers. Nothing here touches a window: the main window moves the working
// context to the row that answers.

#include "data/defect_key.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
class DataSet;
class Table;
}  // namespace db

// The fields a search looks in, in the order the Find window offers them.
enum class SearchField { Program, Defect, Summary, Error, OriginNotes, Programmer, Tester, ReportedBy };
// "Program", "Defect", "Summary", "Error", "Origin Notes", "Programmer", "Tester",
// "Reported By".
QStringList SearchFieldNames();

enum class SearchScope { CurrentRelease = 0, AllReleases = 1 };

// What the user last searched for; kept for "Find Next" for the rest of the run.
struct SearchState {
  QString text;
  SearchScope scope = SearchScope::CurrentRelease;
  SearchField field = SearchField::Summary;
};

// Where the walk begins: the first row, the first row of a program (Find Next in the
// program view), or the row after a defect (Find Next in the defect view). A program
// or defect the rows do not hold starts the walk at the first row.
struct SearchStart {
  enum Kind { FirstRow, AtProgram, AfterDefect };
  Kind kind = FirstRow;
  DefectKey at;  // the program (product, release, program) or the defect
};

// The statement whose rows a search walks: the defect list of the product (and of the
// release, unless it is empty) under the active view and column sort, ordered by
// product, release and program first.
QString DefectSearchSQL(const std::shared_ptr<db::Database> &database, const QString &product,
                        const QString &release);

// Walks `rows` (a defect list) from `start` to the end and answers the first row whose
// field contains the text, compared in lower case; an empty text matches any row. With
// the current-release scope the walk stops at the first row of another product or
// release than (product, release). "Origin Notes" are read from `origins` on the
// defect's key; a defect without an origin record does not match.
std::optional<DefectKey> FindMatchingDefect(db::DataSet &rows, db::Table &origins, const SearchState &search,
                                            const QString &product, const QString &release,
                                            const SearchStart &start);

// The whole search for the working context (product, release): builds the statement,
// opens it and the origin table, walks, and closes them again.
std::optional<DefectKey> SearchDefects(const std::shared_ptr<db::Database> &database, const SearchState &search,
                                       const QString &product, const QString &release, const SearchStart &start);
