#pragma once
// The main window's view commands: "Manage &Views" and "C&olor View".

class CommandTable;

void AddViewCommands(CommandTable &table);
