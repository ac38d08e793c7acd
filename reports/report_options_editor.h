#pragma once
// What the report customiser edits: the four pairs of lists (offered and chosen program
// statuses, defect statuses, natures and severities), the pages and columns, the priority
// range, the sort and the description of a catalogue entry; and the entry itself, held in
// edit while the window is open and stored back under its own or a new name.

#include "data/engine.h"
#include "data/release_lists.h"
#include "reports/report_options.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// The description memo's limit, as wide as the entry's field.
constexpr int ReportDescriptionLength = 250;

// The four list pages, in the window's order.
enum class ReportOptionList { ProgramStatus = 0, DefectStatus = 1, Nature = 2, Severity = 3 };
constexpr int ReportOptionListCount = 4;

struct OfferedAndChosen {
  QStringList offered;
  QStringList chosen;
  bool operator==(const OfferedAndChosen &) const = default;
};

class ReportOptionsEditor {
public:
  // Everything the release offers chosen, every box ticked, priorities 1 to 999, sort by
  // defect, no description.
  explicit ReportOptionsEditor(ReleaseLists release);

  // The entry's chosen lists and settings; offered is what the release lists now and the
  // entry did not choose, so a value added to the release later shows as offered.
  void SetReportOptionFields(const db::DataSet &entry);

  const OfferedAndChosen &list(ReportOptionList which) const { return lists_[int(which)]; }
  // Moves the values to the end of the other side; a value the other side already holds
  // stays where it is.
  void MoveToChosen(ReportOptionList which, const QStringList &values);
  void MoveToOffered(ReportOptionList which, const QStringList &values);

  // Every list wholly chosen, every box ticked, priorities 1 to 999, sort by defect.
  void SelectAll();
  // Every list wholly offered, every box cleared, priorities 1 to 999; the sort stays.
  void DeselectAll();

  bool page(ReportSelections::Page which) const { return settings_.pages[which]; }
  void setPage(ReportSelections::Page which, bool shown) { settings_.pages[which] = shown; }
  bool column(ReportSelections::Column which) const { return settings_.columns[which]; }
  void setColumn(ReportSelections::Column which, bool shown) { settings_.columns[which] = shown; }
  int minPriority() const { return settings_.minPriority; }
  void setMinPriority(int priority) { settings_.minPriority = priority; }
  int maxPriority() const { return settings_.maxPriority; }
  void setMaxPriority(int priority) { settings_.maxPriority = priority; }
  QString sortBy() const { return settings_.sortBy; }
  // One of ReportSortFields(); anything else is ignored.
  void setSortBy(const QString &field);
  QString description() const { return description_; }
  // Cut to ReportDescriptionLength characters.
  void setDescription(const QString &text);

  // The selections the window's values make (chosen lists, pages, columns, priorities, sort).
  ReportSelections SetGlobalReportOptions() const;
  // Writes the eight lists, the flags, priorities, sort and description into the record
  // being edited or inserted.
  void WriteEntry(db::Table &entry) const;

private:
  void Fill(bool chooseEverything);
  const QStringList &releaseList(ReportOptionList which) const;

  ReleaseLists release_;
  std::array<OfferedAndChosen, ReportOptionListCount> lists_;
  ReportSelections settings_;  // its chosen lists unused: lists_ holds them
  QString description_;
};

// A catalogue entry opened for the customiser. Its record is put into edit, which locks it
// for every other station until it is stored or let go; when another station holds it the
// entry is open read-only and editError() says why.
class ReportEntryEdit {
public:
  // ErrNoCurrentRecord when the release has no such entry.
  ReportEntryEdit(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
                  const QString &name);

  const QString &name() const { return name_; }
  bool editable() const { return !editError_.has_value(); }
  const std::optional<db::EngineError> &editError() const { return editError_; }
  // The entry as it was read (for filling the window).
  const db::DataSet &entry() const { return table_; }
  // Lets go of the lock without changing the entry.
  void Cancel();

private:
  friend void SaveOptions(ReportEntryEdit &, const QString &, const ReportOptionsEditor &);
  std::shared_ptr<db::Database> database_;
  QString product_;
  QString release_;
  QString name_;
  db::Table table_;
  std::optional<db::EngineError> editError_;
};

// Stores the options under newName in one transaction: the entry itself when the name is
// its own, the entry of that name when one exists (put into edit: ErrRecordLocked when
// another station holds it), else a new entry. The stored entry takes the report code,
// customise and detail-only flags of the opened one and becomes modifiable (deletable).
// On failure nothing is stored and the opened entry stays held; on success it is let go.
void SaveOptions(ReportEntryEdit &opened, const QString &newName, const ReportOptionsEditor &options);
