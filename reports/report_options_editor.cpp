/*
 * Holds the customiser's state: for each list an offered and a chosen side, plus a
 * ReportSelections for pages, columns, priorities and sort. SetReportOptionFields fills it from a
 * catalogue record, the Move and Select functions change it, and SetGlobalReportOptions or
 * WriteEntry turn it back into selections or record values. ReportEntryEdit holds the record in
 * edit from construction, and SaveOptions writes the editor's values into it or into another entry
 * of the release, then lets it go.
 */
#include "reports/report_options_editor.h"

#include "base/call_trace.h"

namespace {

// Same order and values as ReportOptionList; OfferedFields and ChosenFields are indexed by
// int(which), so their order must match the enum as well.
constexpr ReportOptionList AllLists[] = {ReportOptionList::ProgramStatus, ReportOptionList::DefectStatus,
                                         ReportOptionList::Nature, ReportOptionList::Severity};

// The entry's memo fields of each list, offered then chosen.
const char *const OfferedFields[ReportOptionListCount] = {"PSelect", "SSelect", "NSelect", "VSelect"};
const char *const ChosenFields[ReportOptionListCount] = {"PChosen", "SChosen", "NChosen", "VChosen"};

// Values missing from the source or already on the target are skipped. Moving {"Open","Closed"}
// from offered {"New","Open"} to chosen {"Closed"} leaves offered {"New"} and chosen
// {"Closed","Open"}.
void Move(QStringList &from, QStringList &to, const QStringList &values) {
  for (const QString &value : values) {
    if (!from.contains(value) || to.contains(value))
      continue;
    from.removeOne(value);
    to << value;
  }
}

}  // namespace

ReportOptionsEditor::ReportOptionsEditor(ReleaseLists release) : release_(std::move(release)) {
  SelectAll();
}

const QStringList &ReportOptionsEditor::releaseList(ReportOptionList which) const {
  switch (which) {
  case ReportOptionList::ProgramStatus: return release_.programStatus;
  case ReportOptionList::DefectStatus: return release_.defectStatus;
  case ReportOptionList::Nature: return release_.nature;
  // Severity breaks out to the return below, which also answers any value outside the enum.
  case ReportOptionList::Severity: break;
  }
  return release_.severity;
}

void ReportOptionsEditor::Fill(bool chooseEverything) {
  for (ReportOptionList which : AllLists) {
    OfferedAndChosen &pair = lists_[int(which)];
    pair.offered.clear();
    pair.chosen.clear();
    (chooseEverything ? pair.chosen : pair.offered) = releaseList(which);
  }
  settings_.pages.fill(chooseEverything);
  settings_.columns.fill(chooseEverything);
  settings_.minPriority = 1;
  settings_.maxPriority = 999;
}

void ReportOptionsEditor::SelectAll() {
  TRACE_ROUTINE("repopt", "TReportOptForm.SelectAllBtnClick");
  Fill(true);
  // Only SelectAll resets the sort, because Fill leaves it unchanged.
  settings_.sortBy = ReportSortFields().first();
}

void ReportOptionsEditor::DeselectAll() {
  TRACE_ROUTINE("repopt", "TReportOptForm.DeselectAllBtnClick");
  Fill(false);
}

void ReportOptionsEditor::SetReportOptionFields(const db::DataSet &entry) {
  TRACE_ROUTINE("repopt", "SetReportOptionFields");
  // ReadReportOptions also fills the chosen lists of settings_, which SetGlobalReportOptions later
  // overwrites from lists_.
  settings_ = ReadReportOptions(entry);
  for (ReportOptionList which : AllLists) {
    OfferedAndChosen &pair = lists_[int(which)];
    // A chosen value the release no longer lists stays chosen; only the offered side is rebuilt
    // from the release.
    pair.chosen = MemoLines(entry.asString(QLatin1String(ChosenFields[int(which)])));
    // RemoveSelectedFromAvailable: the release's list as it is now, less what is chosen.
    pair.offered.clear();
    for (const QString &value : releaseList(which))
      if (!pair.chosen.contains(value))
        pair.offered << value;
  }
  // Goes through setDescription, so a longer stored text is cut to ReportDescriptionLength.
  setDescription(entry.asString(QStringLiteral("Description")));
}

void ReportOptionsEditor::MoveToChosen(ReportOptionList which, const QStringList &values) {
  OfferedAndChosen &pair = lists_[int(which)];
  Move(pair.offered, pair.chosen, values);
}

void ReportOptionsEditor::MoveToOffered(ReportOptionList which, const QStringList &values) {
  OfferedAndChosen &pair = lists_[int(which)];
  Move(pair.chosen, pair.offered, values);
}

void ReportOptionsEditor::setSortBy(const QString &field) {
  // The sort goes into a statement as it stands.
  if (ReportSortFields().contains(field))
    settings_.sortBy = field;
}

void ReportOptionsEditor::setDescription(const QString &text) {
  description_ = text.left(ReportDescriptionLength);
}

ReportSelections ReportOptionsEditor::SetGlobalReportOptions() const {
  // settings_ carries pages, columns, priorities and sort; its four lists are replaced by each
  // chosen side.
  ReportSelections selections = settings_;
  selections.programStatuses = list(ReportOptionList::ProgramStatus).chosen;
  selections.statuses = list(ReportOptionList::DefectStatus).chosen;
  selections.natures = list(ReportOptionList::Nature).chosen;
  selections.severities = list(ReportOptionList::Severity).chosen;
  return selections;
}

void ReportOptionsEditor::WriteEntry(db::Table &entry) const {
  WriteReportOptions(entry, SetGlobalReportOptions());
  for (ReportOptionList which : AllLists)
    entry.setValue(QLatin1String(OfferedFields[int(which)]), MemoText(list(which).offered));
  entry.setValue(QStringLiteral("Description"), description_);
}

ReportEntryEdit::ReportEntryEdit(std::shared_ptr<db::Database> database, const QString &product,
                                 const QString &release, const QString &name)
    : database_(database), product_(product), release_(release), name_(name),
      table_(std::move(database), QStringLiteral("Reports")) {
  TRACE_ROUTINE("repopt", "ReportEntryEdit");
  table_.open();
  if (!table_.findKey({product, release, name}))
    throw db::EngineError(db::ErrNoCurrentRecord,
                          QStringLiteral("The report ") + QLatin1Char('"') + name + QLatin1Char('"') +
                              QStringLiteral(" no longer exists in this release."));
  // A failed edit is kept, not thrown, so the entry can still be shown read-only.
  try {
    table_.edit();
  } catch (const db::EngineError &error) {
    editError_ = error;
  }
}

void ReportEntryEdit::Cancel() {
  table_.cancel();
}

void SaveOptions(ReportEntryEdit &opened, const QString &newName, const ReportOptionsEditor &options) {
  TRACE_ROUTINE("repopt", "SaveOptions");
  db::Table &old = opened.table_;
  db::Database::Transaction transaction(*opened.database_);
  // Declared outside the branch because target may point at it until the post.
  db::Table other(opened.database_, QStringLiteral("Reports"));
  db::Table *target = &old;
  if (newName == opened.name_) {
    // Taken again should another station have held it when the window opened.
    old.edit();
  } else {
    other.open();
    if (other.findKey({opened.product_, opened.release_, newName}))
      other.edit();
    else
      other.insert();
    target = &other;
  }
  // Product, release, report code and flags are copied from the opened record, so an entry stored
  // under a new name prints the same report.
  target->setValue(QStringLiteral("Product"), old.value(QStringLiteral("Product")));
  target->setValue(QStringLiteral("Release"), old.value(QStringLiteral("Release")));
  target->setValue(QStringLiteral("ReportToPrint"), old.value(QStringLiteral("ReportToPrint")));
  target->setValue(QStringLiteral("Customize"), old.value(QStringLiteral("Customize")));
  target->setValue(QStringLiteral("DetailOnly"), old.value(QStringLiteral("DetailOnly")));
  target->setValue(QStringLiteral("Modifiable"), true);
  target->setValue(QStringLiteral("Report Name"), newName);
  options.WriteEntry(*target);
  target->post();
  transaction.commit();
  // Lets go of the opened entry once the commit has succeeded; an exception before this line skips
  // it and leaves the entry held.
  old.cancel();
}
