// The preferences window and the favourite tools of the Tools menu.

#include "tools/gui/tools_commands.h"

#include "app/gui/command_table.h"
#include "app/settings.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "mail/mail_session.h"
#include "security/user_rights.h"
#include "tools/favorite_tools.h"
#include "tools/gui/prefs_form.h"
#include "tools/gui/tool_form.h"

#include <QDir>

namespace {

void PreferencesClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.PreferencesClick");
  try {
    {
      TPrefsForm form(UserHasRights(Right::Security), c.parentWindow());
      form.exec();
    }
    // Whether OK or Cancel: what is stored now is what the program goes by.
    LoadPreferences();
  } catch (const SettingsError &error) {
    Ui().error(error.text());
    return;
  }
  QDir().mkpath(Prefs().attachmentLocation);  // a new attachment folder serves at once
  SetMAPIEnabled(Prefs().mapiServices);
  c.ApplyPreferences();
}

void AddFavoriteMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.AddFavoriteMenuClick");
  TToolForm form([&c] { c.UpdateCommandStates(); }, c.parentWindow());
  form.exec();
}

// The tool of a menu item's slot. Read each time the items are updated, so only read:
// slots with gaps (a store another program left) still show each tool in its order, and
// the list window makes them compact.
std::optional<FavoriteTool> ToolInSlot(int slot) {
  try {
    FavoriteTool tool;
    if (GetTool(slot, tool))
      return tool;
  } catch (const SettingsError &) {
    // A store that cannot be read shows no tools; the list window says why.
  }
  return std::nullopt;
}

void CustomMenu0Click(int slot) {
  if (const auto tool = ToolInSlot(slot))
    StartFavoriteTool(*tool);
}

}  // namespace

void AddToolsCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  table.add({.id = text("FavoriteToolsItem"), .caption = text("&Favorite Tools..."), .menu = text("&Tools"),
             .menuPosition = 410, .run = AddFavoriteMenuClick});
  // The favourite tools at the bottom of the menu, below their separator.
  for (int slot = 0; slot < FavoriteToolSlots; ++slot)
    table.add({.id = QStringLiteral("CustomMenu%1").arg(slot), .caption = QStringLiteral("Tool %1").arg(slot),
               .menu = text("&Tools"), .menuPosition = 910 + slot, .run = [slot](CommandContext &) { CustomMenu0Click(slot); },
               .label = [slot]() -> std::optional<QString> {
                 const auto tool = ToolInSlot(slot);
                 if (!tool)
                   return std::nullopt;
                 return QString(tool->description).replace(QLatin1Char('&'), QLatin1String("&&"));
               }});
  table.add({.id = text("PreferencesItem"), .caption = text("&Preferences..."), .menu = text("&Setup"),
             .menuPosition = 410, .run = PreferencesClick});
}
