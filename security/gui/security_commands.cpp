/*
 * Registers the main window's two security commands in the command table and runs each one as a
 * modal window over the context's parent window, for the user ID currently signed in.
 */
#include "security/gui/security_commands.h"

#include "app/gui/command_table.h"
#include "app/startup.h"
#include "base/call_trace.h"
#include "data/main_data_sets.h"
#include "security/gui/access_form.h"
#include "security/gui/chg_pass_form.h"
#include "security/user_rights.h"

namespace {

void ChangePasswordMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.ChangePasswordMenuClick");
  TChgPassForm password(c.dataSets().database, CurrentUserId(), c.parentWindow());
  password.exec();
}

void UserAccessMenuClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.UserAccessMenuClick");
  // The administrator flag is worked out here, from the signed-in user's Security right, and
  // decides whether the access window allows changes or only shows.
  TAccessForm access(c.dataSets().database, CurrentUserId(), UserHasRights(Right::Security), c.parentWindow());
  access.exec();
  // Runs after the modal window closes, returning focus to the main grid.
  c.FocusGrid();
}

}  // namespace

void AddSecurityCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  // User Access has an icon and a toolbar place as well as its Setup menu place; Change Password,
  // below, is in the Setup menu only, at position 120, after User Access at 110.
  table.add({.id = text("UserAccessBtn"), .caption = text("&User Access"), .hint = text("User Access"),
             .icon = MainIcon::UserAccess, .menu = text("&Setup"), .menuPosition = 110, .toolbarPosition = 610,
             .run = UserAccessMenuClick});
  table.add({.id = text("ChangePasswordItem"), .caption = text("Change &Password"), .menu = text("&Setup"),
             .menuPosition = 120, .run = ChangePasswordMenuClick});
}
