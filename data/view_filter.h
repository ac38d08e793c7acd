#pragma once
// A view: a named set of criteria of one release, stored in the Filters table, that
// narrows and orders the main window's program and defect lists. This file holds the
// record's values, reading them, and the statement text a view adds to the lists.

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace db {
class Database;
class DataSet;
class Table;
}  // namespace db

enum class ListKind;

namespace view {
inline const QString Anyone = QStringLiteral("(anyone)");
inline const QString NoOne = QStringLiteral("(no one)");
inline const QString AnyGroup = QStringLiteral("(any group)");
inline const QString AnyCustomer = QStringLiteral("(any customer)");
inline const QString NoSort = QStringLiteral("(none)");
inline constexpr int LowestPriority = 1;
inline constexpr int HighestPriority = 999;
}  // namespace view

// Which submitted defects a view shows (SubmittedFilter).
enum class SubmittedChoice { ShowAll = 0, Hide = 1, OnlySubmitted = 2, HideAboveMinimum = 3 };

struct ViewSortField {
  QString name = view::NoSort;  // one of the view editor's sort names
  bool descending = false;
  bool operator==(const ViewSortField &) const = default;
};

// One value list of a view: the values chosen, and those left available. A list
// narrows only while some value is left available, so values added to the release
// later are not hidden by older views.
struct ViewList {
  QStringList chosen;
  QStringList available;
  bool narrows() const { return !chosen.isEmpty() && !available.isEmpty(); }
  bool operator==(const ViewList &) const = default;
};

struct DateRange {
  QDate from;  // invalid: blank
  QDate to;
  bool operator==(const DateRange &) const = default;
};

struct ViewFilter {
  ViewList programStatus;  // PChosen, PSelect
  ViewList defectStatus;   // SChosen, SSelect
  ViewList nature;         // NChosen, NSelect
  ViewList severity;       // VChosen, VSelect
  int minPriority = view::LowestPriority;
  int maxPriority = view::HighestPriority;
  DateRange reported;  // StartReptDate, EndReptDate
  DateRange fixed;     // StartFixDate, EndFixDate
  DateRange tested;    // StartTestDate, EndTestDate
  QString reportedBy = view::Anyone;
  QString assignedTo = view::Anyone;
  QString fixedBy = view::Anyone;
  QString testedBy = view::Anyone;
  QString groupName = view::AnyGroup;
  QString customerName = view::AnyCustomer;
  QString summaryText;
  bool onlyOverDue = false;
  SubmittedChoice submitted = SubmittedChoice::ShowAll;
  std::array<ViewSortField, 3> sort{};
  bool operator==(const ViewFilter &) const = default;

  bool joinsGroups() const { return groupName != view::AnyGroup; }
  bool joinsCustomers() const { return customerName != view::AnyCustomer; }
};

// The values of the data set's current Filters record. Blank priorities read as the
// editor's range, blank names as their "any" entries.
ViewFilter ReadViewFilter(const db::DataSet &record);
// Writes every criterion into the table's record being edited or inserted (the key
// fields are the caller's).
void WriteViewFilter(db::Table &record, const ViewFilter &filter);
// The view (product, release, name); nothing when it does not exist.
std::optional<ViewFilter> FindViewFilter(const std::shared_ptr<db::Database> &database, const QString &product,
                                         const QString &release, const QString &name);

// What the criteria compare with besides the record.
struct ViewClauseInputs {
  QDate today;                        // the overdue criterion's
  qint64 minimumNewDefectNumber = 0;  // the preference: defects below it are never "new"
};

// The criteria the view adds to a list's where clause: only the program status for
// the program list, every criterion for the defect list.
QString ViewCriteriaSQL(const ViewFilter &filter, ListKind kind, const ViewClauseInputs &inputs);
// The defect list's order by the view's sort fields; by defect number when none is
// one the list knows.
QString ViewSortSQL(const ViewFilter &filter);
