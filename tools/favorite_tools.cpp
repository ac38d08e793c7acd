/*
 * Keeps the favourite tools in the product's Tools key as five slots of four texts, named like
 * "Tool Program 2", and starts a chosen tool. GetTool reads one slot. PutTools rewrites all five
 * slots in one store update. UpdateToolSlots reads them in order and rewrites them compact when it
 * finds a gap. SplitToolParameters turns the stored parameter text into separate arguments, which
 * StartFavoriteTool hands to the program directly, with no shell.
 */
#include "tools/favorite_tools.h"

#include "app/registry.h"
#include "app/settings.h"
#include "base/call_trace.h"
#include "defects/attachments.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// For example, "Program" and slot 2 give "Tool Program 2".
QString slotName(const char *what, int slot) {
  return QStringLiteral("Tool %1 %2").arg(QLatin1String(what)).arg(slot);
}

}  // namespace

bool GetTool(int slot, FavoriteTool &tool) {
  TRACE_ROUTINE("toolform", "GetTool");
  const auto key = OpenProductKey(QLatin1String(regkey::Tools), false);
  // Without a Tools key no slot holds a tool.
  if (!key)
    return false;
  const auto read = [&key, slot](const char *what) {
    const auto value = key->value(slotName(what, slot));
    // An absent value reads as empty text, so a partly written slot gives empty fields, not a
    // failure.
    return value ? value->toDisplayString() : QString();
  };
  tool = {read("Description"), read("Program"), read("Directory"), read("Parameters")};
  // Only the description decides whether the slot holds a tool. The other fields may be empty.
  return !tool.description.isEmpty();
}

void PutTools(const QList<FavoriteTool> &tools) {
  TRACE_ROUTINE("toolform", "PutTools");
  // The update is held for the whole loop, so all twenty writes make one change of the store.
  RegistryStore::Update update(CurrentUserRegistry());
  RegistryKey key = *OpenProductKey(QLatin1String(regkey::Tools), true);
  for (int slot = 0; slot < FavoriteToolSlots; ++slot) {
    // Past the end of the list, value gives an empty tool, so the slots after the last tool are
    // written empty.
    const FavoriteTool tool = tools.value(slot);
    key.writeString(slotName("Description", slot), tool.description);
    key.writeString(slotName("Program", slot), tool.program);
    key.writeString(slotName("Directory", slot), tool.directory);
    key.writeString(slotName("Parameters", slot), tool.parameters);
  }
}

QList<FavoriteTool> UpdateToolSlots() {
  TRACE_ROUTINE("toolform", "UpdateToolMenu");
  QList<FavoriteTool> tools;
  bool compact = true;
  for (int slot = 0; slot < FavoriteToolSlots; ++slot) {
    FavoriteTool tool;
    if (GetTool(slot, tool)) {
      // compact stays true only while each tool found sits in the slot equal to the count found
      // before it. With tools in slots 0, 1 and 3, the count is 2 when slot 3 is reached, so the
      // three are rewritten into slots 0, 1 and 2.
      compact = compact && slot == tools.size();
      tools << tool;
    }
  }
  if (!compact)
    PutTools(tools);
  return tools;
}

QStringList SplitToolParameters(const QString &parameters) {
  TRACE_ROUTINE("toolform", "SplitToolParameters");
  QStringList words;
  QString word;
  bool inWord = false;
  QChar quote;
  for (qsizetype i = 0; i < parameters.size(); ++i) {
    const QChar c = parameters[i];
    // Inside single quotes nothing escapes; every character up to the closing quote is kept.
    if (quote == u'\'') {
      if (c == u'\'')
        quote = QChar();
      else
        word += c;
    } else if (quote == u'"') {
      // Inside double quotes a backslash escapes only ", \, $ and `. Before any other character it
      // is kept, so "a\nb" keeps both the backslash and the n.
      if (c == u'"')
        quote = QChar();
      else if (c == u'\\' && i + 1 < parameters.size() && QStringLiteral("\"\\$`").contains(parameters[i + 1]))
        word += parameters[++i];
      else
        word += c;
    } else if (c.isSpace()) {
      // A blank outside quotes ends the word. Runs of blanks make no empty words.
      if (inWord)
        words << word;
      word.clear();
      inWord = false;
    } else {
      // A quote starts a word even if nothing follows it, so '' on its own gives one empty
      // argument.
      inWord = true;
      if (c == u'\'' || c == u'"')
        quote = c;
      else if (c == u'\\' && i + 1 < parameters.size())
        word += parameters[++i];
      else
        word += c;
    }
  }
  if (inWord)
    words << word;
  return words;
}

bool StartFavoriteTool(const FavoriteTool &tool) {
  TRACE_ROUTINE("toolform", "CustomMenu0Click");
  const QString path = tool.program.trimmed();
  // Never from the current directory: it is the data directory, which others can write.
  // A bare name is looked for on the PATH, then in the tool's own directory; a relative
  // path is taken from the tool's directory.
  QString resolved;
  // An absolute path is taken as it is. A bare name is looked for on the PATH. A relative path
  // containing a slash is not looked up there.
  if (QDir::isAbsolutePath(path))
    resolved = path;
  else if (!path.contains(QLatin1Char('/')))
    resolved = QStandardPaths::findExecutable(path);
  // Still unresolved, the program is joined to the tool's directory, but only when that directory
  // is absolute.
  if (resolved.isEmpty() && !path.isEmpty() && QDir::isAbsolutePath(tool.directory))
    resolved = QDir(tool.directory).filePath(path);
  if (resolved.isEmpty()) {
    WarnNotOpened(tool.program, ShellFileNotFoundCode);
    return false;
  }
  const QFileInfo file(resolved);
  // Anything that is not a runnable file goes to ShellOpenFile. Success then means ShellOpenedCode
  // came back.
  if (!file.isFile() || !file.isExecutable())
    return ShellOpenFile(resolved) == ShellOpenedCode;
  // The program starts detached in the tool's directory with the split arguments. A failed start
  // gives the no-program warning and false.
  if (!QProcess::startDetached(file.absoluteFilePath(), SplitToolParameters(tool.parameters), tool.directory)) {
    WarnNotOpened(tool.program, ShellNoProgramCode);
    return false;
  }
  return true;
}
