#pragma once
// The main window's "&User Access" and "Change &Password".

class CommandTable;

void AddSecurityCommands(CommandTable &table);
