#pragma once
// The setup of a release apart from its window: the five value lists with their
// default, copy and check rules, the choice of the release status when its list
// changes, the severity order, and the saving of the release record with all of that.

#include "data/release_lists.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Database;
class Table;
}  // namespace db

// The five value lists of a release, in the order they are shown and checked.
enum class ReleaseListPage { ReleaseStatus, ProgramStatus, DefectStatus, DefectNature, DefectSeverity };
inline constexpr int ReleaseListPageCount = 5;
inline constexpr ReleaseListPage ReleaseListPages[ReleaseListPageCount] = {
    ReleaseListPage::ReleaseStatus, ReleaseListPage::ProgramStatus, ReleaseListPage::DefectStatus,
    ReleaseListPage::DefectNature, ReleaseListPage::DefectSeverity};

// "Release Status", "Program Status", "Defect Status", "Defect Nature", "Defect Severity":
// the page captions, also used in messages.
QString ReleaseListCaption(ReleaseListPage page);
QStringList &PageList(ReleaseLists &lists, ReleaseListPage page);
const QStringList &PageList(const ReleaseLists &lists, ReleaseListPage page);
// The colour list kept with a page's list; null for Release Status, whose colours
// (ProdColor) stay with the record and are changed by no list command.
QStringList *PageColors(ReleaseLists &lists, ReleaseListPage page);
const QStringList *PageColors(const ReleaseLists &lists, ReleaseListPage page);

// The entries without the blank ones (empty after trimming); the others stay untrimmed
// and in order.
QStringList ScrunchList(const QStringList &entries);

// The lists a new release starts with, blank lines removed; no colours.
ReleaseLists DefaultReleaseLists();
// "D&efault List": the page's list becomes its default; its colours stay.
void ApplyDefaultList(ReleaseLists &lists, ReleaseListPage page);
// "&Default All": every list becomes its default and the four colour lists are
// emptied; ProdColor stays.
void ApplyDefaultLists(ReleaseLists &lists);
// "Co&py List...": the page's list, blank lines removed, and its colour list (on the
// four pages that have one) come from another release; the other lists stay.
void CopyReleaseList(ReleaseLists &to, const ReleaseLists &from, ReleaseListPage page);
// "Copy &All...": the five lists, blank lines removed, and the four colour lists.
void CopyReleaseLists(ReleaseLists &to, const ReleaseLists &from);

// An entry of a value list is placed between quotes in statements and stored in
// 20-character fields.
inline constexpr int ListEntryWidth = 20;

enum class ListProblem { None, NoEntries, EntryTooLong, SingleQuote };
// What is wrong with a list whose blank entries are removed: no entries, or the
// problem of the last offending entry found (an entry both too long and quoted counts
// as quoted).
ListProblem CheckReleaseList(const QStringList &entries);
// The warning for a problem; empty for None.
QString ListProblemText(ListProblem problem);

struct FailingList {
  ReleaseListPage page;
  ListProblem problem;
};
// The first list, in page order, that fails its check; none when all pass.
std::optional<FailingList> FindFailingList(const ReleaseLists &lists);

// The release status after its list changed: kept when it is still a line of the list,
// else the first line (empty for an empty list).
struct ReleaseStatusChoice {
  QString status;
  bool kept = false;
};
ReleaseStatusChoice ChooseReleaseStatus(const QString &status, const QStringList &releaseStatuses);
// The information message telling the user the status box was refilled.
QString ReleaseStatusChangedText(bool kept);

// The products whose releases the user may see, in name order.
QStringList AccessibleProducts(const std::shared_ptr<db::Database> &database);

// What the release editor's boxes hold.
struct ReleaseEntry {
  QString product;
  QString release;
  QString status;  // the Status box's text, empty when nothing is chosen
  bool hidden = false;
  QString description;
  QString notes;
  QString responsible1;
  QString responsible2;
  QString startDate;  // as typed; blank for no date
  QString deliveryDate;
  ReleaseLists lists;
};

// The release table's current (or pending) record as the editor shows it.
ReleaseEntry ReadReleaseEntry(const db::Table &releaseTbl);

struct ReleaseSaveOutcome {
  bool saved = false;
  // The list that failed its check: its page is to be shown and focused.
  std::optional<ReleaseListPage> failedList;
  // The status was no valid line: entry.status is now the list's first line.
  bool statusReset = false;
};

// OK of the release editor on the release table's pending record (a new release when
// `isNew`, else the one being edited). Every refusal is a warning and leaves the record
// pending. The lists are stripped of blank lines in `entry`. The record, its severity
// order and, for a new release, its default notification rules are written in one
// transaction: an engine error leaves all of them as they were and passes to the
// caller. When `valueListsChanged` (program status, defect status, nature or severity
// list edited since the editor opened), a saved release warns that views and reports
// may need the new values and calls `reapplyView`.
ReleaseSaveOutcome SaveRelease(db::Table &releaseTbl, bool isNew, ReleaseEntry &entry, bool valueListsChanged,
                               const std::function<void()> &reapplyView);
