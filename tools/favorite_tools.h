#pragma once
// The user's favourite tools: up to five programs or documents at the bottom of the
// Tools menu, kept in the Tools key of the user's settings as five slots of four texts.
// The slots are compact: the tools stand in slots 0 to k-1 in their order, the rest are
// empty, so that a tool's slot is its place in the list and in the menu.

#include <QList>
#include <QString>
#include <QStringList>

struct FavoriteTool {
  QString description;  // the menu caption; a slot without one is empty
  QString program;      // the program or document to open
  QString directory;    // where it starts
  QString parameters;   // as stored; split as a shell would, never given to one
  bool operator==(const FavoriteTool &) const = default;
};

inline constexpr int FavoriteToolSlots = 5;
inline constexpr int ToolDescriptionLength = 40;

// The slot's tool; false when its description is empty or absent.
bool GetTool(int slot, FavoriteTool &tool);
// The stored tools in slot order, and the slots made compact when they were not, in one
// change of the store (a failure half-way loses no tool).
QList<FavoriteTool> UpdateToolSlots();
// Writes the tools into slots 0 to k-1 and empties the others, in one change.
void PutTools(const QList<FavoriteTool> &tools);

// Parameters split as a shell splits words: blanks part them, quotes ('...' and "...")
// and backslashes keep blanks in; nothing is expanded or run (`a "b c" ;$(x)` gives a,
// b c and ;$(x)).
QStringList SplitToolParameters(const QString &parameters);

// Starts the tool: a program (a file that may be run: an absolute path, a name found on
// the PATH or in the tool's directory, never in the current one) with its parameters in
// its directory, without a shell; anything else is opened with the desktop's program for
// it, never run. False, with the warning of a file that could not
// be opened, when it could not be started.
bool StartFavoriteTool(const FavoriteTool &tool);
