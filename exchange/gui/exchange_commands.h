#pragma once
// The main window's exchange commands: remote submission, posting and retrieving
// defects, export and import.

class CommandTable;

void AddExchangeCommands(CommandTable &table);
