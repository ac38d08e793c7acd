/*
 * Reads and saves the main window's layout under the product's registry keys. ReadRegistryEntries
 * fills each optional field only when its value is stored, so callers can tell a missing value
 * from a zero. SaveDisplayState writes the state back under one registry update. Column widths
 * live in a separate Columns key, as "<grid> Col n Width" values.
 */
#include "app/display_state.h"

#include "base/call_trace.h"
#include "base/debug_log.h"
#include "app/registry.h"
#include "app/settings.h"

#include <QRegularExpression>

namespace {

// Value names under the Display key. ReadRegistryEntries reads the same names that
// SaveDisplayState writes, so a change here affects both.
constexpr const char *LastProduct = "Last Product";
constexpr const char *LastRelease = "Last Release";
constexpr const char *LastProgram = "Last Program";
constexpr const char *LastXPos = "Last X-Pos";
constexpr const char *LastYPos = "Last Y-Pos";
constexpr const char *LastWidth = "Last Width";
constexpr const char *LastHeight = "Last Height";
constexpr const char *LastWindowState = "Last Window State";
constexpr const char *SplitMode = "Split Mode";
constexpr const char *SplitPos = "Split Pos";
constexpr const char *ShowReleaseSelector = "Show Release Selector";
constexpr const char *ReleaseSelectorWidth = "Release Selector Width";
constexpr const char *LastDefectSortField = "Last Defect Sort Field";
constexpr const char *LastDefectSortAsc = "Last Defect Sort Asc";
constexpr const char *LastProgramSortField = "Last Program Sort Field";
constexpr const char *LastProgramSortAsc = "Last Program Sort Asc";

// The stored window-state numbers: only these two are written, and a minimized window writes
// neither.
constexpr int NormalWindowState = 0;
constexpr int MaximizedWindowState = 2;

// Gives an empty optional when the value is absent, so a stored 0 is told apart from a missing
// one.
std::optional<int> integerIfStored(const RegistryKey &key, const char *name) {
  if (!key.valueExists(name))
    return std::nullopt;
  return key.readInteger(name);
}

std::optional<bool> boolIfStored(const RegistryKey &key, const char *name) {
  if (!key.valueExists(name))
    return std::nullopt;
  return key.readBool(name);
}

std::optional<QString> stringIfStored(const RegistryKey &key, const char *name) {
  if (!key.valueExists(name))
    return std::nullopt;
  return key.readString(name);
}

// Every stored "<grid> Col n Width" integer of the Columns key.
QMap<int, int> columnWidths(const RegistryKey &columns, const QString &grid) {
  // Matching ignores case, so "program col 3 width" also counts for the Program grid.
  const QRegularExpression pattern(QStringLiteral("^") + grid + QStringLiteral(" Col (\\d+) Width$"),
                                   QRegularExpression::CaseInsensitiveOption);
  QMap<int, int> widths;
  for (const QString &name : columns.valueNames()) {
    const QRegularExpressionMatch match = pattern.match(name);
    bool ok = false;
    // A name that does not match, or whose digits do not fit an int, leaves ok false and is
    // skipped. For example, "Defect Col 2 Width" gives column 2.
    const int column = match.hasMatch() ? match.captured(1).toInt(&ok) : -1;
    if (ok)
      widths.insert(column, columns.readInteger(name));
  }
  return widths;
}

void writeSort(RegistryKey &display, const char *fieldName, const char *ascName, const ColumnSort &sort) {
  // An empty field deletes both values, so a cleared sort reads back as absent rather than as an
  // empty name.
  if (sort.field.isEmpty()) {
    display.deleteValue(fieldName);
    display.deleteValue(ascName);
    return;
  }
  display.writeString(fieldName, sort.field);
  display.writeBool(ascName, sort.ascending);
}

}  // namespace

RegistryEntries ReadRegistryEntries() {
  TRACE_ROUTINE("display_state", "ReadRegistryEntries");
  DebugLog(QStringLiteral("Processing Registry entries."));
  RegistryEntries entries;
  // Without the product key nothing else is read, and every optional stays empty.
  entries.productKeyExists = ProductKeyExists();
  if (!entries.productKeyExists)
    return entries;
  DebugLog(QStringLiteral("Faultbook Registry key exists."));
  entries.userId = ReadSetting(reg::UserID);

  // A missing Display key leaves all of its fields unset.
  if (const auto display = OpenProductKey(regkey::Display, false)) {
    // Unlike the fields below, these strings are read with no check that they are stored.
    entries.lastProduct = display->readString(LastProduct);
    entries.lastRelease = display->readString(LastRelease);
    entries.lastProgram = display->readString(LastProgram);
    entries.lastFilter = display->readString(reg::LastFilter.name);
    // A position or size is taken only when both of its halves are stored, so one half alone gives
    // none.
    if (display->valueExists(LastXPos) && display->valueExists(LastYPos))
      entries.position = QPoint(display->readInteger(LastXPos), display->readInteger(LastYPos));
    if (display->valueExists(LastWidth) && display->valueExists(LastHeight))
      entries.size = QSize(display->readInteger(LastWidth), display->readInteger(LastHeight));
    entries.windowState = integerIfStored(*display, LastWindowState);
    entries.splitMode = boolIfStored(*display, SplitMode);
    entries.splitPos = integerIfStored(*display, SplitPos);
    entries.showReleaseSelector = boolIfStored(*display, ShowReleaseSelector);
    entries.releaseSelectorWidth = integerIfStored(*display, ReleaseSelectorWidth);
    entries.lastDefectSortField = stringIfStored(*display, LastDefectSortField);
    entries.lastProgramSortField = stringIfStored(*display, LastProgramSortField);
    entries.lastDefectSortAsc = boolIfStored(*display, LastDefectSortAsc);
    entries.lastProgramSortAsc = boolIfStored(*display, LastProgramSortAsc);
  }
  if (const auto columns = OpenProductKey(regkey::Columns, false)) {
    entries.programColumnWidths = columnWidths(*columns, QStringLiteral("Program"));
    entries.defectColumnWidths = columnWidths(*columns, QStringLiteral("Defect"));
  }
  if (const auto messaging = OpenProductKey(regkey::Messaging, false))
    entries.mapiServices = boolIfStored(*messaging, reg::MAPIServices.name);
  DebugLog(QStringLiteral("Completed reading Faultbook registry entries."));
  return entries;
}

void SaveDisplayState(const DisplayState &state) {
  TRACE_ROUTINE("display_state", "SaveDisplayState");
  // One Update over the current user's store covers every write below and is held until the
  // function returns.
  RegistryStore::Update update(CurrentUserRegistry());
  RegistryKey display = *OpenProductKey(regkey::Display, true);
  display.writeString(LastProduct, state.lastProduct);
  display.writeString(LastRelease, state.lastRelease);
  display.writeString(LastProgram, state.lastProgram);
  // Position and size are written only for a normal window, so a save while maximized or minimized
  // keeps the last normal placement.
  if (state.windowState == WindowShowState::Normal) {
    display.writeInteger(LastXPos, state.position.x());
    display.writeInteger(LastYPos, state.position.y());
    display.writeInteger(LastWidth, state.size.width());
    display.writeInteger(LastHeight, state.size.height());
  }
  // A minimized window leaves the stored state as it was; a maximized one writes 2 and a normal
  // one writes 0.
  if (state.windowState != WindowShowState::Minimized)
    display.writeInteger(LastWindowState,
                         state.windowState == WindowShowState::Maximized ? MaximizedWindowState : NormalWindowState);
  display.writeBool(SplitMode, state.splitMode);
  display.writeInteger(SplitPos, state.splitPos);
  display.writeBool(ShowReleaseSelector, state.showReleaseSelector);
  display.writeInteger(ReleaseSelectorWidth, state.releaseSelectorWidth);
  writeSort(display, LastDefectSortField, LastDefectSortAsc, state.defectSort);
  writeSort(display, LastProgramSortField, LastProgramSortAsc, state.programSort);

  // Only columns 0 to size-1 are written. Values for higher columns stay in the key, and
  // columnWidths still reads them back.
  RegistryKey columns = *OpenProductKey(regkey::Columns, true);
  for (int column = 0; column < state.programColumnWidths.size(); ++column)
    columns.writeInteger(QStringLiteral("Program Col %1 Width").arg(column), state.programColumnWidths[column]);
  for (int column = 0; column < state.defectColumnWidths.size(); ++column)
    columns.writeInteger(QStringLiteral("Defect Col %1 Width").arg(column), state.defectColumnWidths[column]);
}
