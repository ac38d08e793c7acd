/*
 * Keeps a release's five value lists and saves the release record. PageList and PageColors map
 * each ReleaseListPage to its list and colour list inside ReleaseLists, and the default, copy and
 * check routines are built on that mapping. ChooseReleaseStatus and ReleaseStatusChangedText
 * handle a Release Status list that has changed. ReadReleaseEntry fills a ReleaseEntry from the
 * release table. SaveRelease then checks access, the key, the dates, duplicates, the lists and the
 * status, in that order, and writes the severity order, the record and any new notification rules
 * inside one transaction.
 */
#include "structure/release_setup.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/startup.h"
#include "data/conversion_errors.h"
#include "data/data_access.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/notification_rules.h"
#include "data/statements.h"
#include "security/user_rights.h"

#include <utility>

namespace {

// The field names used for both reading and writing the record, so the two sides match.
const QString ProductField = QStringLiteral("Product");
const QString ReleaseField = QStringLiteral("Release");

// The table must already be in insert or edit. Product and Release are not written here, because
// SaveRelease sets them only for a new release. The dates are not written here either, because
// SetDateField has already stored them.
void WriteReleaseRecord(db::Table &releaseTbl, const ReleaseEntry &entry) {
  TRACE_ROUTINE("releaseform", "WriteReleaseRecord");
  releaseTbl.setValue(QStringLiteral("ProdStatus"), entry.status);
  releaseTbl.setValue(QStringLiteral("Hidden"), entry.hidden);
  releaseTbl.setValue(QStringLiteral("Description"), entry.description);
  releaseTbl.setValue(QStringLiteral("Notes"), entry.notes);
  releaseTbl.setValue(QStringLiteral("Responsible1"), entry.responsible1);
  releaseTbl.setValue(QStringLiteral("Responsible2"), entry.responsible2);
  // ProdColor goes back as it was read: no command of the editor changes it.
  WriteReleaseLists(releaseTbl, entry.lists);
}

}  // namespace

// The final empty return is reached only for a value outside the five enumerators.
QString ReleaseListCaption(ReleaseListPage page) {
  switch (page) {
  case ReleaseListPage::ReleaseStatus:
    return QStringLiteral("Release Status");
  case ReleaseListPage::ProgramStatus:
    return QStringLiteral("Program Status");
  case ReleaseListPage::DefectStatus:
    return QStringLiteral("Defect Status");
  case ReleaseListPage::DefectNature:
    return QStringLiteral("Defect Nature");
  case ReleaseListPage::DefectSeverity:
    return QStringLiteral("Defect Severity");
  }
  return {};
}

// Severity breaks out of the switch to the shared return, so every path yields a reference. Any
// value outside the enumerators also falls through to the severity list.
const QStringList &PageList(const ReleaseLists &lists, ReleaseListPage page) {
  switch (page) {
  case ReleaseListPage::ReleaseStatus:
    return lists.productStatus;
  case ReleaseListPage::ProgramStatus:
    return lists.programStatus;
  case ReleaseListPage::DefectStatus:
    return lists.defectStatus;
  case ReleaseListPage::DefectNature:
    return lists.nature;
  case ReleaseListPage::DefectSeverity:
    break;
  }
  return lists.severity;
}

QStringList &PageList(ReleaseLists &lists, ReleaseListPage page) {
  // The mutable overload reuses the const mapping, so there is one table of pages. The cast only
  // restores the constness of the caller's non-const argument.
  return const_cast<QStringList &>(PageList(std::as_const(lists), page));
}

// Release Status yields null, so every caller must test the pointer before using it.
const QStringList *PageColors(const ReleaseLists &lists, ReleaseListPage page) {
  switch (page) {
  case ReleaseListPage::ReleaseStatus:
    return nullptr;
  case ReleaseListPage::ProgramStatus:
    return &lists.programColor;
  case ReleaseListPage::DefectStatus:
    return &lists.statusColor;
  case ReleaseListPage::DefectNature:
    return &lists.natureColor;
  case ReleaseListPage::DefectSeverity:
    break;
  }
  return &lists.severityColor;
}

QStringList *PageColors(ReleaseLists &lists, ReleaseListPage page) {
  return const_cast<QStringList *>(PageColors(std::as_const(lists), page));
}

// Blank means empty after trimming, but kept entries are not trimmed. For example, {"Open", "  ",
// "", " Fixed "} becomes {"Open", " Fixed "}.
QStringList ScrunchList(const QStringList &entries) {
  TRACE_ROUTINE("releaseform", "ScrunchList");
  QStringList kept;
  for (const QString &entry : entries)
    if (!entry.trimmed().isEmpty())
      kept << entry;
  return kept;
}

// Only the five lists are filled; the colour lists stay default-constructed.
ReleaseLists DefaultReleaseLists() {
  TRACE_ROUTINE("releaseform", "DefaultReleaseLists");
  const DefaultCustomLists &defaults = DefaultLists();
  ReleaseLists lists;
  lists.productStatus = ScrunchList(defaults.productStatus);
  lists.programStatus = ScrunchList(defaults.programStatus);
  lists.defectStatus = ScrunchList(defaults.defectStatus);
  lists.nature = ScrunchList(defaults.nature);
  lists.severity = ScrunchList(defaults.severity);
  return lists;
}

void ApplyDefaultList(ReleaseLists &lists, ReleaseListPage page) {
  TRACE_ROUTINE("releaseform", "ApplyDefaultList");
  // All five defaults are built on each call and one page's list is taken from them. The page's
  // colour list is not touched.
  PageList(lists, page) = PageList(DefaultReleaseLists(), page);
}

void ApplyDefaultLists(ReleaseLists &lists) {
  TRACE_ROUTINE("releaseform", "ApplyDefaultLists");
  for (const ReleaseListPage page : ReleaseListPages) {
    ApplyDefaultList(lists, page);
    // Null for Release Status, so ProdColor is left as it was.
    if (QStringList *colors = PageColors(lists, page))
      colors->clear();
  }
}

void CopyReleaseList(ReleaseLists &to, const ReleaseLists &from, ReleaseListPage page) {
  TRACE_ROUTINE("releaseform", "CopyReleaseList");
  // Only the value list is stripped of blanks; the colour list is copied unchanged. Because
  // PageColors depends only on the page, the source pointer is non-null whenever the target's is.
  PageList(to, page) = ScrunchList(PageList(from, page));
  if (QStringList *colors = PageColors(to, page))
    *colors = *PageColors(from, page);
}

void CopyReleaseLists(ReleaseLists &to, const ReleaseLists &from) {
  TRACE_ROUTINE("releaseform", "CopyReleaseLists");
  for (const ReleaseListPage page : ReleaseListPages)
    CopyReleaseList(to, from, page);
}

// Each offending entry overwrites the result, so the last one found wins. Within one entry the
// quote test runs second, so a quote wins. For example, {"Open", "Waiting for a long reply",
// "Won't fix"}: the 24-character entry sets EntryTooLong, then "Won't fix" sets SingleQuote.
ListProblem CheckReleaseList(const QStringList &entries) {
  TRACE_ROUTINE("releaseform", "CheckReleaseList");
  if (entries.isEmpty())
    return ListProblem::NoEntries;
  ListProblem found = ListProblem::None;
  for (const QString &entry : entries) {
    if (entry.size() > ListEntryWidth)
      found = ListProblem::EntryTooLong;
    if (entry.contains(QLatin1Char('\'')))
      found = ListProblem::SingleQuote;
  }
  return found;
}

// None breaks out of the switch to the empty return.
QString ListProblemText(ListProblem problem) {
  switch (problem) {
  case ListProblem::None:
    break;
  case ListProblem::NoEntries:
    return QStringLiteral("There are no entries in this list.  You must have at least one entry in this list.");
  case ListProblem::EntryTooLong:
    // The 20 in this text matches ListEntryWidth.
    return QStringLiteral("One or more of the entries in this list exceeds 20 characters.  Please make sure each "
                          "entry in this list is 20 characters or less.");
  case ListProblem::SingleQuote:
    return QStringLiteral("Entries in this list cannot contain the single quote character.");
  }
  return {};
}

// Pages are checked in ReleaseListPages order, so a bad Release Status list is reported before any
// other.
std::optional<FailingList> FindFailingList(const ReleaseLists &lists) {
  TRACE_ROUTINE("releaseform", "FindFailingList");
  for (const ReleaseListPage page : ReleaseListPages)
    if (const ListProblem problem = CheckReleaseList(PageList(lists, page)); problem != ListProblem::None)
      return FailingList{page, problem};
  return std::nullopt;
}

// value(0) gives an empty string when the list is empty, so an empty list yields {"", false}.
ReleaseStatusChoice ChooseReleaseStatus(const QString &status, const QStringList &releaseStatuses) {
  TRACE_ROUTINE("releaseform", "ChooseReleaseStatus");
  if (releaseStatuses.contains(status))
    return {status, true};
  return {releaseStatuses.value(0), false};
}

// The first part ends in two spaces so that the chosen closing sentence follows it directly.
QString ReleaseStatusChangedText(bool kept) {
  const QString changed = QStringLiteral(
      "The Release Status list has changed.  The status selector at the top of this window has been updated to "
      "reflect the new choices.  ");
  return changed + (kept ? QStringLiteral("Please verify that the status which is currently displayed for this "
                                          "release is correct.")
                         : QStringLiteral("Please select the proper status for this release from the new list."));
}

// Distinct and ordered by the query, then filtered one product at a time by UserCanAccessProduct,
// so the order survives the filter.
QStringList AccessibleProducts(const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("releaseform", "AccessibleProducts");
  db::Query products(database, QStringLiteral("Select Distinct Product From Release Order by Product"));
  products.open();
  QStringList accessible;
  for (; !products.eof(); products.next()) {
    const QString product = products.asString(ProductField);
    if (UserCanAccessProduct(product))
      accessible << product;
  }
  return accessible;
}

// Dates are read as strings, the form the editor's boxes hold.
ReleaseEntry ReadReleaseEntry(const db::Table &releaseTbl) {
  TRACE_ROUTINE("releaseform", "ReadReleaseEntry");
  ReleaseEntry entry;
  entry.product = releaseTbl.asString(ProductField);
  entry.release = releaseTbl.asString(ReleaseField);
  entry.status = releaseTbl.asString(QStringLiteral("ProdStatus"));
  entry.hidden = releaseTbl.asBoolean(QStringLiteral("Hidden"));
  entry.description = releaseTbl.asString(QStringLiteral("Description"));
  entry.notes = releaseTbl.asString(QStringLiteral("Notes"));
  entry.responsible1 = releaseTbl.asString(QStringLiteral("Responsible1"));
  entry.responsible2 = releaseTbl.asString(QStringLiteral("Responsible2"));
  entry.startDate = releaseTbl.asString(QStringLiteral("StartDate"));
  entry.deliveryDate = releaseTbl.asString(QStringLiteral("DeliveryDate"));
  entry.lists = ReadReleaseLists(releaseTbl);
  return entry;
}

// Refusals return with saved false and the record still in insert or edit. Only the transaction
// block writes the record for good.
ReleaseSaveOutcome SaveRelease(db::Table &releaseTbl, bool isNew, ReleaseEntry &entry, bool valueListsChanged,
                               const std::function<void()> &reapplyView) {
  TRACE_ROUTINE("releaseform", "SaveRelease");
  ReleaseSaveOutcome outcome;
  // The table's own database, used for the duplicate check, the severity order, the notifications
  // and the transaction.
  const std::shared_ptr<db::Database> database = releaseTbl.database();
  // A save that failed after posting was rolled back and left the table in browse:
  // the record is taken up again, and everything is written from the boxes below.
  if (releaseTbl.state() == db::EditState::Browse) {
    // Only a browse table is put back into insert or edit; a table already pending is left as it
    // is.
    if (isNew)
      releaseTbl.insert();
    else
      releaseTbl.edit();
  }

  // This check runs after the record was taken up, so a refusal leaves it pending.
  if (!UserCanAccessProduct(entry.product)) {
    Ui().warn(QStringLiteral("You do not have access rights to this product and cannot add a new release to it."));
    return outcome;
  }
  // The names of an existing release are its key and are never changed.
  if (isNew) {
    // Only a new record takes the key fields; an existing record's key stays as read.
    releaseTbl.setValue(ProductField, entry.product);
    releaseTbl.setValue(ReleaseField, entry.release);
  }
  // The dates are stored before the blank-name check. A conversion error warns and returns,
  // leaving any date already set in the pending record.
  try {
    SetDateField(releaseTbl, QStringLiteral("StartDate"), entry.startDate);
    SetDateField(releaseTbl, QStringLiteral("DeliveryDate"), entry.deliveryDate);
  } catch (const ConversionError &error) {
    Ui().warn(error.text());
    return outcome;
  }
  // Names made only of blanks count as empty.
  if (entry.product.trimmed().isEmpty() || entry.release.trimmed().isEmpty()) {
    Ui().warn(QStringLiteral("You must enter a Product and Release."));
    return outcome;
  }
  // Only new releases are checked for duplicates, since an existing release keeps its key.
  if (isNew && ReleaseExists(database, entry.product, entry.release)) {
    Ui().warn(QStringLiteral("That Product and Release already exists."));
    return outcome;
  }

  // The lists are stripped in place inside entry, so the caller's entry afterwards holds the
  // stripped lists.
  for (const ReleaseListPage page : ReleaseListPages)
    PageList(entry.lists, page) = ScrunchList(PageList(entry.lists, page));
  // A failing list is noted but not returned yet, so the status check still runs. The outcome can
  // then carry both failedList and statusReset.
  if (const std::optional<FailingList> failing = FindFailingList(entry.lists)) {
    outcome.failedList = failing->page;
    Ui().warn(ListProblemText(failing->problem));
  }
  const QStringList &releaseStatuses = entry.lists.productStatus;
  // The status is checked against the stripped list. With an empty list, value(0) makes the status
  // empty.
  if (!releaseStatuses.contains(entry.status)) {
    Ui().warn(QStringLiteral("The current Release Status is no longer valid.  Please select another status."));
    entry.status = releaseStatuses.value(0);
    // The reset status is also put into the pending record, so the table matches entry.
    releaseTbl.setValue(QStringLiteral("ProdStatus"), entry.status);
    outcome.statusReset = true;
    return outcome;
  }
  // A list failure stops the save here, after the status has had its chance to be corrected.
  if (outcome.failedList)
    return outcome;

  {
    // The busy cursor and the transaction live only for this block. An exception before commit()
    // leaves the block without committing.
    ScopedBusyCursor busy;
    db::Database::Transaction transaction(*database);
    // The severity order is built from the stripped severity list, inside the same transaction as
    // the record.
    PopulateSevOrderTable(database, entry.product, entry.release, entry.lists.severity);
    WriteReleaseRecord(releaseTbl, entry);
    releaseTbl.post();
    if (isNew)
      CreateDefaultNotifications(database, entry.product, entry.release, QString());
    transaction.commit();
  }
  // Reached only after the commit, so the warning follows a successful save. reapplyView may be
  // empty, hence the test.
  if (valueListsChanged) {
    Ui().warn(QStringLiteral(
        "You have edited the Status, Nature, or Severity options for this release.\nIf you have added new options "
        "to any of these lists, you must manually update any view filter or \nreport definitions to include the new "
        "options or some defects may not appear."));
    if (reapplyView)
      reapplyView();
  }
  outcome.saved = true;
  return outcome;
}
