/*
 * Creates line edits and push buttons that carry the given object name, so callers can look them
 * up by it later, and replaces a line edit's text without moving its cursor.
 */
#include "app/gui/named_controls.h"

#include "base/call_trace.h"

#include <QLineEdit>
#include <QPushButton>

QLineEdit *NamedEdit(const char *name, int maxLength, QWidget *parent) {
  TRACE_ROUTINE("dialogs", "NamedEdit");
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  if (maxLength > 0)
    edit->setMaxLength(maxLength);
  return edit;
}

QPushButton *NamedButton(const QString &caption, const char *name, QWidget *parent) {
  TRACE_ROUTINE("dialogs", "NamedButton");
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

void RewriteEditText(QLineEdit &edit, const QString &text) {
  TRACE_ROUTINE("dialogs", "RewriteEditText");
  if (text == edit.text())
    return;
  // Saved first because setText moves the cursor to the end of the new text.
  const int cursor = edit.cursorPosition();
  edit.setText(text);
  edit.setCursorPosition(cursor);
}
