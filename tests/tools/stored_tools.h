#pragma once
// The descriptions in the five tool slots as stored, empty for an empty slot.

#include "tools/favorite_tools.h"

inline QStringList StoredToolDescriptions() {
  QStringList descriptions;
  for (int slot = 0; slot < FavoriteToolSlots; ++slot) {
    FavoriteTool tool;
    GetTool(slot, tool);
    descriptions << tool.description;
  }
  return descriptions;
}
