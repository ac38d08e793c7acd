/*
 * Computes the main window's enable states, status texts, row colour indexes, split geometry, key
 * handling and timer periods as plain functions of their arguments, so none of them touches a
 * window. CurrentViewRuleInputs collects the run's view mode, marked rows, MAPI state, "Show By
 * Release" preference and a rights callback into a ViewRuleInputs. ViewStates, the rules namespace
 * and SelectorButtonStatesFor read only that struct, so a test can pass its own inputs and rights
 * lambda. The other functions take only numbers, strings and release lists, and every public
 * function outside rules opens a trace entry under "bugmain".
 */
#include "mainwin/main_view_rules.h"

#include "base/call_trace.h"
#include "app/settings.h"
#include "mail/mail_session.h"
#include "security/user_rights.h"
#include "views/colors.h"

#include <Qt>

#include <climits>
#include <cmath>

namespace {

// An empty hasRight, as in a default ViewRuleInputs, grants nothing instead of throwing
// bad_function_call, so every right-checked command stays disabled.
bool Granted(const ViewRuleInputs &inputs, int position) {
  return inputs.hasRight && inputs.hasRight(position);
}

// lround rounds halves away from zero, e.g. 301 px times 0.75 is 225.75, which gives 226.
int RoundedShare(int clientHeight, double share) {
  return static_cast<int>(std::lround(clientHeight * share));
}

// A zero or negative count gives 0, which leaves the timer stopped.
int Milliseconds(int count, int unitMs) {
  if (count <= 0)
    return 0;
  // The product is formed in long long, e.g. 40000 minutes times 60000 is 2400000000; that exceeds
  // INT_MAX and is capped to 2147483647.
  const long long ms = static_cast<long long>(count) * unitMs;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

ViewRuleInputs CurrentViewRuleInputs(MainViewMode mode, int markedRows) {
  TRACE_ROUTINE("bugmain", "CurrentViewRuleInputs");
  ViewRuleInputs in;
  in.mode = mode;
  in.markedRows = markedRows;
  in.mapiEnabled = MAPIEnabled();
  in.showByRelease = Prefs().showByRelease;
  // The lambda calls UserHasRights on each rule check, so rights are read when a rule runs, not
  // when the inputs are built.
  in.hasRight = [](int position) { return UserHasRights(position); };
  return in;
}

ViewControlStates ViewStates(const ViewRuleInputs &inputs) {
  TRACE_ROUTINE("bugmain", "ViewStates");
  ViewControlStates s;
  s.mode = inputs.mode;
  if (inputs.mode == MainViewMode::Programs) {
    s.programLabelVisible = false;
    s.programBoxEnabled = true;
    s.hints = {{QStringLiteral("NewBtn"), QStringLiteral("New Program")},
               {QStringLiteral("InfoBtn"), QStringLiteral("Edit Program Information")},
               {QStringLiteral("DeleteBtn"), QStringLiteral("Delete Program")}};
    s.viewLevelText = QStringLiteral("Viewing Programs");
  } else {
    // In the defect view, "Show By Release" hides the program label and disables the program box;
    // the program view always enables the box.
    s.programLabelVisible = !inputs.showByRelease;
    s.programBoxEnabled = !inputs.showByRelease;
    s.hints = {{QStringLiteral("NewBtn"), QStringLiteral("New Defect")},
               {QStringLiteral("InfoBtn"), QStringLiteral("Edit Defect Information")},
               {QStringLiteral("DeleteBtn"), QStringLiteral("Delete Defect")}};
    s.viewLevelText = QStringLiteral("Viewing Defects");
  }
  return s;
}

namespace rules {

namespace {

bool Programs(const ViewRuleInputs &in) {
  return in.mode == MainViewMode::Programs;
}

// Zero marked rows also passes, so an unmarked list behaves like one marked row.
bool OneRow(const ViewRuleInputs &in) {
  return in.markedRows <= 1;
}

}  // namespace

bool InProgramView(const ViewRuleInputs &in) {
  return Programs(in);
}

bool InDefectView(const ViewRuleInputs &in) {
  return !Programs(in);
}

bool NewItem(const ViewRuleInputs &in) {
  // In the defect view, two or more marked rows disable New even with DefectCreate; the program
  // view ignores marks.
  return Programs(in) ? Granted(in, Right::ProgramCreate) : OneRow(in) && Granted(in, Right::DefectCreate);
}

bool EditItem(const ViewRuleInputs &in) {
  // No right is checked here; in the defect view only the mark count can disable Edit.
  return Programs(in) || OneRow(in);
}

bool DeleteItem(const ViewRuleInputs &in) {
  return Granted(in, Programs(in) ? Right::ProgramDelete : Right::DefectDelete);
}

bool MoveItem(const ViewRuleInputs &in) {
  return Granted(in, Programs(in) ? Right::ProgramMove : Right::DefectMove);
}

bool CopyItem(const ViewRuleInputs &in) {
  // Copying makes programs or defects below a program, in both views.
  return Granted(in, Right::ProgramCreate);
}

bool MailDefect(const ViewRuleInputs &in) {
  return !Programs(in) && in.mapiEnabled;
}

bool AddToGroup(const ViewRuleInputs &in) {
  return !Programs(in) && Granted(in, Right::DefectGroups);
}

bool RemoteSubmit(const ViewRuleInputs &in) {
  return !Programs(in) && in.mapiEnabled;
}

bool EmailNotifications(const ViewRuleInputs &in) {
  return Programs(in) && in.mapiEnabled;
}

// Depends only on the preference, not on the view mode.
bool SplitScreen(const ViewRuleInputs &in) {
  return !in.showByRelease;
}

// The popup rules ignore the view mode, because the defect popup can appear in either view.
bool PopupEditDefect(const ViewRuleInputs &in) {
  return OneRow(in);
}

bool PopupInsertDefect(const ViewRuleInputs &in) {
  return OneRow(in) && Granted(in, Right::DefectCreate);
}

bool PopupDeleteDefect(const ViewRuleInputs &in) {
  return Granted(in, Right::DefectDelete);
}

bool PopupMailDefect(const ViewRuleInputs &in) {
  return in.mapiEnabled;
}

bool PopupMoveDefect(const ViewRuleInputs &in) {
  return Granted(in, Right::DefectMove);
}

bool PopupGroupDefect(const ViewRuleInputs &in) {
  return Granted(in, Right::DefectGroups);
}

bool PopupDeleteProgram(const ViewRuleInputs &in) {
  return Granted(in, Right::ProgramDelete);
}

bool PopupCreateProgram(const ViewRuleInputs &in) {
  return Granted(in, Right::ProgramCreate);
}

bool PopupMoveProgram(const ViewRuleInputs &in) {
  return Granted(in, Right::ProgramMove);
}

}  // namespace rules

int ProgramRowColorIndex(int scheme, const QString &status, const ReleaseLists &lists) {
  TRACE_ROUTINE("bugmain", "ProgramRowColorIndex");
  // Any scheme other than 1, including 2 and 3, gives index 0.
  return scheme == 1 ? ColorIndexFor(status, lists.programStatus, lists.programColor) : 0;
}

int DefectRowColorIndex(int scheme, const QString &status, const QString &nature, const QString &severity,
                        const ReleaseLists &lists) {
  TRACE_ROUTINE("bugmain", "DefectRowColorIndex");
  // Each scheme passes the matching row value with its own value list and colour list; an unknown
  // scheme gives 0.
  switch (scheme) {
  case 1:
    return ColorIndexFor(status, lists.defectStatus, lists.statusColor);
  case 2:
    return ColorIndexFor(nature, lists.nature, lists.natureColor);
  case 3:
    return ColorIndexFor(severity, lists.severity, lists.severityColor);
  default:
    return 0;
  }
}

QStringList StatusPanelHints() {
  TRACE_ROUTINE("bugmain", "StatusPanelHints");
  return {QStringLiteral("Shows current view level: Programs or Defects."),
          QStringLiteral("Shows current color view applied."),
          QStringLiteral("Shows current view filter applied."),
          QStringLiteral("Shows number of Programs or defects listed.")};
}

// Widths are summed left to right, e.g. four widths of 150 and x = 320: totals 150, 300, 450, so
// panel 2. A negative x gives 0, and an empty list returns -1.
int StatusPanelAt(int x, const QList<int> &panelWidths) {
  TRACE_ROUTINE("bugmain", "StatusPanelAt");
  int right = 0;
  for (int i = 0; i < panelWidths.size(); ++i) {
    right += panelWidths[i];
    if (x < right)
      return i;
  }
  return panelWidths.size() - 1;
}

std::optional<QString> ColorViewStatusText(MainViewMode mode, bool programQueryOpen, bool defectQueryOpen,
                                           int programColorScheme, int defectColorScheme) {
  TRACE_ROUTINE("bugmain", "ColorViewStatusText");
  // An empty string clears the panel, while nullopt leaves its text alone. In the program view
  // with its query closed, control falls through, so an open defect query still sets the defect
  // scheme text.
  if (mode == MainViewMode::Programs && programQueryOpen)
    return programColorScheme == 1 ? QStringLiteral("Color by Status") : QString();
  if (defectQueryOpen) {
    switch (defectColorScheme) {
    case 1:
      return QStringLiteral("Color by Status");
    case 2:
      return QStringLiteral("Color by Nature");
    case 3:
      return QStringLiteral("Color by Severity");
    default:
      return QString();
    }
  }
  return std::nullopt;
}

QString ItemCountStatusText(MainViewMode mode, int programCount, int defectCount) {
  TRACE_ROUTINE("bugmain", "ItemCountStatusText");
  // Every mode except Defects gets the programs text.
  if (mode == MainViewMode::Defects)
    return QString::number(defectCount) + QStringLiteral(" defects listed.");
  return QString::number(programCount) + QStringLiteral(" programs listed.");
}

SplitGeometry SplitGridGeometry(int clientHeight, int splitPos) {
  TRACE_ROUTINE("bugmain", "SplitGridGeometry");
  SplitGeometry g;
  // A saved position within the area is kept; beyond it, the split resets to three quarters. E.g.
  // height 400 and position 500 give split 300, defectTop 306 and defectHeight 94. A position
  // equal to the height is kept and its -6 defect height is clamped to 0.
  g.splitPos = clientHeight < splitPos ? RoundedShare(clientHeight, 0.75) : splitPos;
  g.programHeight = g.splitPos;
  g.defectTop = g.programHeight + SplitGap;
  g.defectHeight = clientHeight - g.programHeight - SplitGap;
  if (g.defectHeight < 0)
    g.defectHeight = 0;
  return g;
}

int InitialSplitPos(int clientHeight) {
  TRACE_ROUTINE("bugmain", "InitialSplitPos");
  return RoundedShare(clientHeight, 0.5);
}

int DraggedSplitPos(int pointerY, int defectTop, int clientHeight) {
  TRACE_ROUTINE("bugmain", "DraggedSplitPos");
  // The side of defectTop decides the bound, and the gap counts as the upper side. E.g. height 400
  // and defectTop 206: pointer 50 becomes 100, and pointer 350 becomes 300.
  if (pointerY < defectTop) {
    const int top = RoundedShare(clientHeight, 0.25);
    return pointerY < top ? top : pointerY;
  }
  const int bottom = RoundedShare(clientHeight, 0.75);
  return pointerY > bottom ? bottom : pointerY;
}

MainKey MainKeyFor(int key, MainViewMode mode) {
  TRACE_ROUTINE("bugmain", "MainKeyFor");
  const bool programs = mode == MainViewMode::Programs;
  switch (key) {
  case Qt::Key_Backspace:
  case Qt::Key_Escape:
    // In the program view, Escape and Backspace are swallowed with no command, so the focused
    // control never sees them.
    return {programs ? QString() : QStringLiteral("SummaryBtn"), true};
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return {programs ? QStringLiteral("DetailBtn") : QStringLiteral("InfoBtn"), true};
  case Qt::Key_Insert:
    return {QStringLiteral("NewBtn"), true};
  case Qt::Key_Delete:
    return {QStringLiteral("DeleteBtn"), true};
  default:
    // Other keys return an empty command with consumed false, so they reach the control.
    return {};
  }
}

bool RefreshTimerShouldRefresh(bool windowActive, bool autoRefresh, MainViewMode mode, int markedRows) {
  TRACE_ROUTINE("bugmain", "RefreshTimerShouldRefresh");
  // In the program view, marks never block a refresh.
  return windowActive && autoRefresh && (mode == MainViewMode::Programs || markedRows <= 1);
}

TimerIntervals TimerIntervalsFor(int messageDelaySeconds, int receiveDelayMinutes, int refreshDelaySeconds,
                                 int publishDelayMinutes) {
  TRACE_ROUTINE("bugmain", "TimerIntervalsFor");
  // Seconds are scaled by 1000 and minutes by 60000 before capping.
  return {Milliseconds(messageDelaySeconds, 1000), Milliseconds(receiveDelayMinutes, 60000),
          Milliseconds(refreshDelaySeconds, 1000), Milliseconds(publishDelayMinutes, 60000)};
}

SelectorButtonStates SelectorButtonStatesFor(const SelectorNode &node, const ViewRuleInputs &inputs) {
  TRACE_ROUTINE("bugmain", "SelectorButtonStatesFor");
  SelectorButtonStates s;
  // A product node, or no node, enables only New (given ReleaseCreate) and the popup; every other
  // button stays false.
  if (!node.isRelease) {
    s.newRelease = Granted(inputs, Right::ReleaseCreate);
    s.popup = true;
    return s;
  }
  const bool access = node.productAccess;
  // Edit, Req'd and Copy share this combined right and product access; Notify also needs MAPI.
  const bool modify = Granted(inputs, Right::ReleaseModify) && access;
  s.select = node.allowSelect && access;
  s.newRelease = Granted(inputs, Right::ReleaseCreate) && access;
  s.edit = modify;
  s.deleteRelease = Granted(inputs, Right::ReleaseDelete) && access;
  // Notification rules change the release too: no access, no rules.
  s.notify = modify && inputs.mapiEnabled;
  s.required = modify;
  s.copy = modify;
  // On a release of an inaccessible product, the popup is closed and every button is disabled.
  s.popup = access;
  return s;
}
