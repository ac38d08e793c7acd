#pragma once
// The view editor's data: the criteria being edited, the choices its lists and boxes
// offer, and its commands (Select All, Deselect All, moving values between a list's
// two sides, the sort boxes, the save check). The window shows this and calls it.

#include "data/view_filter.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace db {
class Database;
}

// What the editor's lists and boxes offer for one release.
struct ViewEditorChoices {
  QStringList programStatus;  // the release's lists
  QStringList defectStatus;
  QStringList nature;
  QStringList severity;
  QStringList people;     // "(anyone)", "(no one)", then every resource
  QStringList groups;     // "(any group)", then the release's groups
  QStringList customers;  // "(any customer)", then every customer
};

// The choices of release (product, release), read from its record, the resources,
// its groups and the customers.
ViewEditorChoices ReadViewEditorChoices(const std::shared_ptr<db::Database> &database, const QString &product,
                                        const QString &release);

// The sort names the sort boxes offer, "(none)" first.
const QStringList &ViewSortNames();

// The four list tabs, in the order the save checks them.
enum class ViewListTab { ProgramStatus = 0, DefectStatus = 1, Nature = 2, Severity = 3 };

// The six date boxes.
enum class ViewDate { ReportedFrom, ReportedTo, FixedFrom, FixedTo, TestedFrom, TestedTo };

class ViewEditor {
public:
  explicit ViewEditor(ViewEditorChoices choices);

  const ViewEditorChoices &choices() const { return choices_; }

  // Every value chosen, everyone, any group and customer, every other field reset.
  void SelectAll();
  // Every value available (none chosen), no one for the four people, any group and
  // customer, every other field reset.
  void DeselectAll();
  // A stored view: its chosen lists; the available sides the release's current values
  // not chosen; the people, group, customer and sorts where their boxes offer them
  // (a sort name the box lacks shows no choice).
  void Load(const ViewFilter &stored);

  const ViewList &list(ViewListTab tab) const;
  // Moves the values from one side to the other's end; a value already there stays put.
  void MoveToChosen(ViewListTab tab, const QStringList &values);
  void MoveToAvailable(ViewListTab tab, const QStringList &values);

  // The other criteria, edited in place by the window.
  ViewFilter &criteria() { return filter_; }
  const ViewFilter &criteria() const { return filter_; }
  QString dateText(ViewDate date) const { return dates_[int(date)]; }
  void setDateText(ViewDate date, const QString &text) { dates_[int(date)] = text; }

  // Choosing "(none)" (or no choice: empty name) unticks its descending box.
  void setSortField(int index, const QString &name);
  void setSortDescending(int index, bool descending);
  bool descendingEnabled(int index) const;

  // The first list tab whose chosen side is empty while values are left to choose, with
  // its warning; nothing when the view may be saved.
  std::optional<ViewListTab> FirstEmptyList() const;
  static QString EmptyListWarning(ViewListTab tab);

  // The criteria with the dates read from their texts: ConversionError "<text> is not
  // a valid date." for a text that is no date.
  ViewFilter Result() const;

private:
  ViewList &listOf(ViewListTab tab);
  const QStringList &releaseList(ViewListTab tab) const;
  void Reset(bool chooseEverything);

  ViewEditorChoices choices_;
  ViewFilter filter_;
  std::array<QString, 6> dates_;
};
