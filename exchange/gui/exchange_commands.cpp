// Exchange with remote stations is not part of the program yet: its commands are shown,
// greyed.

#include "exchange/gui/exchange_commands.h"

#include "app/gui/command_table.h"

// Each command gets an id, a caption and a menu with a position in it. Only Remote Submit also
// gets a hint, an icon, a toolbar position and an enabled rule.
void AddExchangeCommands(CommandTable &table) {
  // Converts the Latin-1 literals to QString for the table's fields.
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  table.add({.id = text("RemoteSubmitBtn"), .caption = text("&Remote Submit"), .hint = text("Remote Submit"),
             .icon = MainIcon::RemoteSubmit, .menu = text("&Edit"), .menuPosition = 440, .toolbarPosition = 430,
             .enabled = rules::RemoteSubmit});
  table.add({.id = text("ExportItem"), .caption = text("&Export Defects"), .menu = text("&Tools"), .menuPosition = 210});
  table.add({.id = text("ImportItem"), .caption = text("&Import Defects"), .menu = text("&Tools"), .menuPosition = 220});
  // The six Remote menu commands differ only in id, caption and position, so they are listed once
  // and added in the loop below, each under "&Remote".
  const struct {
    const char *id, *caption;
    int position;
  } remote[] = {
      {"ImportRemoteItem", "&Import Remote Defects", 110},
      {"PostAllItem", "Post Defects - All &Products and Releases", 210},
      {"PostProductItem", "&Post Defects - Current Product / All Releases", 220},
      {"PostReleaseItem", "Post Defects - &Current Product and Release", 230},
      {"PostBrowserItem", "Post &Browser Submit Release Info", 240},
      {"RetrieveItem", "&Retrieve Defect Database", 310},
  };
  for (const auto &item : remote)
    table.add({.id = text(item.id), .caption = text(item.caption), .menu = text("&Remote"),
               .menuPosition = item.position});
}
