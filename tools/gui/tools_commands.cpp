// Favourite tools and the preferences window are not part of the program yet: their
// commands are shown, greyed.

#include "tools/gui/tools_commands.h"

#include "app/gui/command_table.h"

void AddToolsCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  // The favourite tools follow this item once they are kept.
  table.add({.id = text("FavoriteToolsItem"), .caption = text("&Favorite Tools..."), .menu = text("&Tools"),
             .menuPosition = 410});
  table.add({.id = text("PreferencesItem"), .caption = text("&Preferences..."), .menu = text("&Setup"),
             .menuPosition = 410});
}
