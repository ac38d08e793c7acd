/*
 * Wraps the engine's queries and tables in the steps the windows call: reopening a query on a new
 * statement, copying one column into a string list, locating rows by key and answering existence
 * checks. Each pick list goes through ReadList, which opens a throwaway query and copies one
 * field. Existence checks open their own read-only table handles. RefreshCurrentDisplay reads the
 * current keys from the working context before reopening the shown queries, then locates those
 * keys again.
 */
#include "data/data_access.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/defect_key.h"
#include "data/engine.h"
#include "data/main_data_sets.h"
#include "data/statements.h"
#include "data/working_context.h"

namespace {

// Keeps the program grid frozen for a scope, however it is left.
class ProgramGridFreeze {
public:
  // Calls freeze(true) on construction and freeze(false) on destruction, so an exception from
  // refresh or OpenQry still unfreezes the grid. An empty function is skipped both times.
  explicit ProgramGridFreeze(const std::function<void(bool)> &freeze) : freeze_(freeze) {
    if (freeze_)
      freeze_(true);
  }
  ~ProgramGridFreeze() {
    if (freeze_)
      freeze_(false);
  }
  ProgramGridFreeze(const ProgramGridFreeze &) = delete;
  ProgramGridFreeze &operator=(const ProgramGridFreeze &) = delete;

private:
  // Holds a reference, not a copy, so the function passed in must outlive the guard, as
  // shown.freezeProgramGrid does in RefreshCurrentDisplay.
  const std::function<void(bool)> &freeze_;
};

void ReadList(const std::shared_ptr<db::Database> &database, const QString &statement, const QString &field,
              QStringList &list) {
  TRACE_ROUTINE("bugsubs", "ReadList");
  db::Query query(database, statement);
  query.open();
  GetRecordsStringList(query, field, list);
}

}  // namespace

void OpenQry(db::Query &query, const QString &statement) {
  TRACE_ROUTINE("bugsubs", "OpenQry");
  ScopedBusyCursor busy;
  query.close();
  query.setSql(statement);
  query.open();
}

void SortByColumnTitle(db::Query &query, const QString &field, bool ascending) {
  TRACE_ROUTINE("bugsubs", "SortByColumnTitle");
  // Only the text before the first newline is kept and given to UpdateOrderByClause, so whatever
  // follows it is left out of the reopened statement.
  const QString firstLine = query.sql().section(QLatin1Char('\n'), 0, 0);
  OpenQry(query, UpdateOrderByClause(firstLine, field, ascending));
}

bool ProgramInQuery(db::Query &programQry, const QString &product, const QString &release,
                    const QString &program) {
  TRACE_ROUTINE("bugsubs", "ProgramInQuery");
  // An empty list can hold no program, and the early return leaves the empty query unmoved.
  if (programQry.isEmpty())
    return false;
  programQry.first();
  return programQry.locate(QStringLiteral("Product;Release;Program"), {product, release, program}, db::LocateExact);
}

void GetRecordsStringList(db::DataSet &dataSet, const QString &field, QStringList &list) {
  TRACE_ROUTINE("bugsubs", "GetRecordsStringList");
  ScopedBusyCursor busy;
  list.clear();
  // The bookmark is taken before the walk so the cursor can go back to the caller's row. When it
  // is not valid, the data set is left past its last row.
  const db::Bookmark position = dataSet.bookmark();
  for (dataSet.first(); !dataSet.eof(); dataSet.next())
    list << dataSet.asString(field);
  if (position.isValid())
    dataSet.gotoBookmark(position);
}

void UpdateReleaseList(const std::shared_ptr<db::Database> &database, const QString &product, QStringList &list,
                       bool includeHidden) {
  TRACE_ROUTINE("bugsubs", "UpdateReleaseList");
  ReadList(database, ReleaseListSQL(product, includeHidden), QStringLiteral("Release"), list);
}

void UpdateProgramList(const std::shared_ptr<db::Database> &database, const QString &product,
                       const QString &release, QStringList &list) {
  TRACE_ROUTINE("bugsubs", "UpdateProgramList");
  ReadList(database, ProgramListSQL(product, release), QStringLiteral("Program"), list);
}

int UpdateFilterList(const std::shared_ptr<db::Database> &database, QStringList &list, const QString &shownView) {
  TRACE_ROUTINE("bugsubs", "UpdateFilterList");
  ReadList(database, FilterListSQL(), QStringLiteral("Filter Name"), list);
  // Example: views "A" and "B" become "(none)", "A", "B". A shownView of "B" gives 2, "(none)"
  // gives 0, and a name not listed gives -1.
  list.prepend(QStringLiteral("(none)"));
  return list.indexOf(shownView);
}

void UpdateResourceList(const std::shared_ptr<db::Database> &database, QStringList &list) {
  TRACE_ROUTINE("bugsubs", "UpdateResourceList");
  ReadList(database, ResourceListSQL(), QStringLiteral("ResourceName"), list);
}

QString ProgramDescription(db::Table &programTbl, const QString &product, const QString &release,
                           const QString &program) {
  TRACE_ROUTINE("bugsubs", "ProgramDescription");
  if (!programTbl.findKey({product, release, program}))
    return {};
  return programTbl.asString(QStringLiteral("Description"));
}

bool ReleaseExists(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release) {
  TRACE_ROUTINE("bugsubs", "ReleaseExists");
  db::Table releases(database, QStringLiteral("release.db"));
  releases.setReadOnly(true);
  releases.open();
  return releases.findKey({product, release});
}

bool ProgramExists(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
                   const QString &program) {
  TRACE_ROUTINE("bugsubs", "ProgramExists");
  db::Table programs(database, QStringLiteral("program.db"));
  programs.setReadOnly(true);
  programs.open();
  return programs.findKey({product, release, program});
}

bool AnyReleasesExist(const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("bugsubs", "AnyReleasesExist");
  db::Table releases(database, QStringLiteral("release.db"));
  releases.setReadOnly(true);
  releases.open();
  return !releases.isEmpty();
}

int GetActiveUserCount(const db::Database &database) {
  TRACE_ROUTINE("bugsubs", "GetActiveUserCount");
  return database.recordLockCount(QStringLiteral("userlock.db"));
}

void RefreshCurrentDisplay(MainDataSets &sets, const DisplayedLists &shown) {
  TRACE_ROUTINE("bugsubs", "RefreshCurrentDisplay");
  ScopedBusyCursor busy;
  // The four current keys are read before anything reopens, because OpenQry moves both queries and
  // the keys are needed afterwards to find the same rows.
  const QString product = CurProduct();
  const QString release = CurRelease();
  const QString program = CurProgram();
  const QString defect = CurDefect();
  if (shown.programList) {
    // The freeze spans the refresh, the reopen and the locate, and ends when this block closes.
    ProgramGridFreeze freeze(shown.freezeProgramGrid);
    sets.ProgramTbl->refresh();
    OpenQry(*sets.ProgramQry, MakeSQL(sets.database, ListKind::Program, product, release, {}, {}));
    ProgramInQuery(*sets.ProgramQry, product, release, program);
  }
  if (shown.defectList) {
    sets.DefectTbl->refresh();
    sets.OriginTbl->refresh();
    sets.CorrectionTbl->refresh();
    // When showing by release, the defect list covers every program of the release, so the program
    // is left out of the statement. The locate below still matches on the current program.
    const QString listedProgram = Context().showByRelease() ? QString() : program;
    OpenQry(*sets.DefectQry, MakeSQL(sets.database, ListKind::Defect, product, release, listedProgram, {}));
    // The defect number is held as text. toLongLong gives 0 for text that is not a number, and the
    // empty check keeps a missing defect from being looked up at all.
    if (!defect.isEmpty() && !sets.DefectQry->isEmpty())
      sets.DefectQry->locate(QStringLiteral("Product;Release;Program;Defect"),
                             {product, release, program, defect.toLongLong()}, db::LocateExact);
  }
  // Lets pending events run while the busy cursor is still shown; the cursor is restored when busy
  // goes out of scope after this.
  Ui().processEvents();
}

// Only sets the four key fields; putting the table into insert or edit and posting the record stay
// with the caller.
void SetDefectKey(db::Table &table, const DefectKey &key) {
  table.setValue(QStringLiteral("Product"), key.product);
  table.setValue(QStringLiteral("Release"), key.release);
  table.setValue(QStringLiteral("Program"), key.program);
  table.setValue(QStringLiteral("Defect"), key.defect);
}
