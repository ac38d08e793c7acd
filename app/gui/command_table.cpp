/*
 * Stores command rows and menus in the order they are added; add asserts that each id is non-empty
 * and not already present.
 */
#include "app/gui/command_table.h"

#include "base/invariant.h"

void CommandTable::add(Command row) {
  FB_ASSERT(!row.id.isEmpty() && !find(row.id));
  rows_.append(std::move(row));
}

void CommandTable::addMenu(CommandMenu menu) {
  menus_.append(std::move(menu));
}

const Command *CommandTable::find(const QString &id) const {
  for (const Command &row : rows_)
    if (row.id == id)
      return &row;
  return nullptr;
}
