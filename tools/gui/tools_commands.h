#pragma once
// The main window's favourite tools and preferences.

class CommandTable;

void AddToolsCommands(CommandTable &table);
