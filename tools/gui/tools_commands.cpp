// The preferences window and the favourite tools of the Tools menu.

#include "tools/gui/tools_commands.h"

#include "app/gui/command_table.h"
#include "app/settings.h"
#include "base/call_trace.h"
#include "security/user_rights.h"
#include "tools/gui/prefs_form.h"

namespace {

void PreferencesClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.PreferencesClick");
  {
    TPrefsForm form(UserHasRights(Right::Security), c.parentWindow());
    form.exec();
  }
  // Whether OK or Cancel: what is stored now is what the program goes by.
  LoadPreferences();
  c.ApplyPreferences();
}

}  // namespace

void AddToolsCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  // The favourite tools follow this item once they are kept.
  table.add({.id = text("FavoriteToolsItem"), .caption = text("&Favorite Tools..."), .menu = text("&Tools"),
             .menuPosition = 410});
  table.add({.id = text("PreferencesItem"), .caption = text("&Preferences..."), .menu = text("&Setup"),
             .menuPosition = 410, .run = PreferencesClick});
}
