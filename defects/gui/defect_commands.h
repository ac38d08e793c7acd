#pragma once
// The main window's New and Edit commands: programs in the program view, defects in the
// defect view, and each list's popup items for them.

class CommandTable;

void AddDefectCommands(CommandTable &table);
