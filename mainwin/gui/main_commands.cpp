// The command table of the main window: the menus and the rows of its own commands, and
// the rows each subsystem's window library gives.

#include "mainwin/gui/main_form.h"

#include "app/gui/help_pages.h"
#include "base/invariant.h"
#include "defects/gui/defect_commands.h"
#include "exchange/gui/exchange_commands.h"
#include "mail/gui/mail_commands.h"
#include "reports/gui/report_commands.h"
#include "security/gui/security_commands.h"
#include "structure/gui/structure_commands.h"
#include "tools/gui/tools_commands.h"
#include "views/gui/view_commands.h"

namespace {

// The window the commands of the window itself act on.
TMainForm &Frame(CommandContext &c) {
  // Commands of the window itself run with the main form as their context; FB_ASSERT checks the
  // cast before it is dereferenced.
  auto *frame = dynamic_cast<TMainForm *>(&c);
  FB_ASSERT(frame);
  return *frame;
}

}  // namespace

void TMainForm::AddMainWindowCommands(CommandTable &table) {
  // Turns a Latin-1 literal into a QString for the command rows.
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  const char *menus[] = {"&View", "&Edit", "&Print", "&Tools", "&Remote", "&Setup", "&Help"};
  // The top menus get order values 1 to 7 in the array's order, &View first and &Help last.
  for (int i = 0; i < 7; ++i)
    table.addMenu({text(menus[i]), i + 1});
  // The Toolbars submenu is named by its path under &Setup, and its items below give that same
  // path as their menu.
  table.addMenu({text("&Setup/&Toolbars"), 310});

  // The doubled && shows one ampersand in the caption, while a single & marks the access key; the
  // command appears both in the View menu and on the toolbar.
  table.add({.id = text("SelectBtn"), .caption = text("Products && &Releases"),
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_R), .hint = text("Products and Releases"),
             .icon = MainIcon::ProductsAndReleases, .menu = text("&View"), .menuPosition = 110,
             .toolbarPosition = 640, .run = [](CommandContext &c) { Frame(c).ProductsAndReleasesClick(); }});
  // These two menu items run the same handlers as SummaryBtn and DetailBtn; each is enabled only
  // in the other view, so the menu offers only the switch that changes something.
  table.add({.id = text("ViewProgramsItem"), .caption = text("&Programs"), .menu = text("&View"), .menuPosition = 210,
             .enabled = rules::InDefectView, .run = [](CommandContext &c) { c.SummaryBtnClick(); }});
  table.add({.id = text("ViewDefectsItem"), .caption = text("&Defects"), .menu = text("&View"), .menuPosition = 220,
             .enabled = rules::InProgramView, .run = [](CommandContext &c) { c.DetailBtnClick(); }});
  table.add({.id = text("RefreshItem"), .caption = text("&Refresh"), .menu = text("&View"), .menuPosition = 410,
             .run = [](CommandContext &c) { c.RefreshCurrentDisplay(); }});
  // Closes the main window through the form found by Frame.
  table.add({.id = text("ExitItem"), .caption = text("E&xit"), .menu = text("&View"), .menuPosition = 510,
             .run = [](CommandContext &c) { Frame(c).close(); }});

  // "View Programs" and "View Defects" are one radio group; "Split Screen" toggles.
  table.add({.id = text("SummaryBtn"), .caption = text("View Programs"), .hint = text("View Programs"),
             .icon = MainIcon::ViewPrograms, .toolbarPosition = 210, .checkable = true,
             .run = [](CommandContext &c) { c.SummaryBtnClick(); }});
  table.add({.id = text("DetailBtn"), .caption = text("View Defects"), .hint = text("View Defects"),
             .icon = MainIcon::ViewDefects, .toolbarPosition = 220, .checkable = true,
             .run = [](CommandContext &c) { c.DetailBtnClick(); }});
  // Split Screen is enabled only as rules::SplitScreen allows.
  table.add({.id = text("SplitBtn"), .caption = text("Split Screen"), .hint = text("Split Browser"),
             .icon = MainIcon::SplitBrowser, .toolbarPosition = 530, .checkable = true,
             .enabled = rules::SplitScreen, .run = [](CommandContext &c) { Frame(c).SplitBtnClick(); }});

  table.add({.id = text("FindBtn"), .caption = text("&Find Defect..."), .shortcut = QKeySequence(Qt::CTRL | Qt::Key_F),
             .hint = text("Find Item"), .icon = MainIcon::Find, .menu = text("&Edit"), .menuPosition = 510,
             .toolbarPosition = 310, .run = [](CommandContext &c) { Frame(c).FindBtnClick(); }});
  // Find Next has a menu entry and F3 but no toolbar button.
  table.add({.id = text("FindNextItem"), .caption = text("Find Ne&xt"), .shortcut = QKeySequence(Qt::Key_F3),
             .menu = text("&Edit"), .menuPosition = 520, .run = [](CommandContext &c) { Frame(c).FindNextClick(); }});

  // Marking the defect list's rows.
  table.add({.id = text("ToggleSelectionItem"), .caption = text("Toggle Item &Selection"), .menu = text("&Edit"),
             .menuPosition = 310, .enabled = rules::InDefectView,
             .run = [](CommandContext &c) { Frame(c).ToggleSelectionClick(); }});
  table.add({.id = text("SelectAllItems"), .caption = text("Select &All Items"),
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_A), .menu = text("&Edit"), .menuPosition = 320,
             .enabled = rules::InDefectView, .run = [](CommandContext &c) { Frame(c).SetAllMarks(true); }});
  // Deselect runs ClearMarks on the context itself, while the other marking items go through the
  // main form.
  table.add({.id = text("DeselectAllItems"), .caption = text("Deselect A&ll"),
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_D), .menu = text("&Edit"), .menuPosition = 330,
             .enabled = rules::InDefectView, .run = [](CommandContext &c) { c.ClearMarks(); }});
  table.add({.id = text("ToggleAllItem"), .caption = text("&Toggle All Selections"),
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_T), .menu = text("&Edit"), .menuPosition = 340,
             .enabled = rules::InDefectView, .run = [](CommandContext &c) { Frame(c).ToggleAllMarks(); }});

  // The recent list is cleared and the menu rebuilt from it at once so its old entries disappear.
  table.add({.id = text("ClearMRUItem"), .caption = text("&Clear MRU List"), .menu = text("&Tools"),
             .menuPosition = 310, .run = [](CommandContext &c) {
               Frame(c).ClearMRUMenu();
               Frame(c).UpdateMRUMenu();
             }});

  // Help is the pages shipped beside the program, when they are there.
  const bool contents = HelpPageExists(QStringLiteral("contents.html"));
  const bool index = HelpPageExists(QStringLiteral("index.html"));
  // The page checks run once, when the table is built; the enabled rules return the captured
  // results rather than checking again.
  table.add({.id = text("HelpBtn"), .caption = text("&Contents"), .hint = text("Help"), .icon = MainIcon::Help,
             .menu = text("&Help"), .menuPosition = 110, .toolbarPosition = 710,
             .enabled = [contents](const ViewRuleInputs &) { return contents; },
             .run = [](CommandContext &c) { Frame(c).HelpContentsClick(); }});
  table.add({.id = text("HelpIndexItem"), .caption = text("Help &Index"), .menu = text("&Help"), .menuPosition = 120,
             .enabled = [index](const ViewRuleInputs &) { return index; },
             .run = [](CommandContext &c) { Frame(c).HelpIndexClick(); }});
  table.add({.id = text("AboutItem"), .caption = text("&About Faultbook..."), .menu = text("&Help"),
             .menuPosition = 210, .run = [](CommandContext &c) { Frame(c).AboutClick(); }});

  // The default item of the program list's popup switches to the defect view.
  table.add({.id = text("PopViewDefects"), .caption = text("&View Defects"), .popup = text("ProgramPopup"),
             .popupPosition = 110, .popupDefault = true, .run = [](CommandContext &c) { c.DetailBtnClick(); }});

  // The bars: in the Setup menu's "&Toolbars" and in the popup of the docks, the
  // toolbars and the release tree, each ticked while its bar is shown.
  const struct {
    const char *id, *caption;
    int menuPosition, popupPosition;
  } bars[] = {
      {"BarMainItem", "&Main", 110, 110},
      {"BarProgramsItem", "&Programs", 120, 130},
      {"BarFiltersItem", "&View Filters", 130, 140},
      {"BarReleasesItem", "&Releases", 140, 120},
  };
  // Each bar gets one checkable command in both Setup/Toolbars and BarsPopup at different
  // positions, so Releases is fourth in the menu but second in the popup; the lambda captures its
  // id as a QString so it outlives the loop.
  for (const auto &bar : bars)
    table.add({.id = text(bar.id), .caption = text(bar.caption), .menu = text("&Setup/&Toolbars"),
               .menuPosition = bar.menuPosition, .popup = text("BarsPopup"), .popupPosition = bar.popupPosition,
               .checkable = true, .run = [id = text(bar.id)](CommandContext &c) { Frame(c).ToggleBar(id); }});
  // The menu and the popup each have their own Restore All row running the same action.
  table.add({.id = text("RestoreAllItem"), .caption = text("Restore &All"), .menu = text("&Setup/&Toolbars"),
             .menuPosition = 210, .run = [](CommandContext &c) { Frame(c).RestoreAllToolbars(); }});
  // Refresh rebuilds the release tree, so the popup shows it only there.
  table.add({.id = text("PopRefreshItem"), .caption = text("R&efresh"), .popup = text("BarsPopup"),
             .popupPosition = 150, .run = [](CommandContext &c) { Frame(c).RebuildReleaseTree(); }});
  table.add({.id = text("PopRestoreAllItem"), .caption = text("&Restore All"), .popup = text("BarsPopup"),
             .popupPosition = 210, .run = [](CommandContext &c) { Frame(c).RestoreAllToolbars(); }});
}

// The main window's rows come first, then each subsystem's rows in this fixed order, and the
// filled table is returned.
CommandTable TMainForm::MainCommandTable() {
  CommandTable table;
  TMainForm::AddMainWindowCommands(table);
  AddSecurityCommands(table);
  AddViewCommands(table);
  AddReportCommands(table);
  AddMailCommands(table);
  AddStructureCommands(table);
  AddDefectCommands(table);
  AddExchangeCommands(table);
  AddToolsCommands(table);
  return table;
}
