#pragma once
// The main window's mail commands: mailing defects, notifications and messages between
// users.

class CommandTable;

void AddMailCommands(CommandTable &table);
