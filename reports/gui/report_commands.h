#pragma once
// The main window's Print menu (each built-in listing report, "Printer &Setup..."), the
// defect popup's "&Print", the charts and the report designer.

class CommandTable;

void AddReportCommands(CommandTable &table);
