#pragma once
// The main window's commands that delete, move and copy programs and defects, copy from
// another release, and open the groups, customers and resources windows.

class CommandTable;

void AddStructureCommands(CommandTable &table);
