/*
 * Case changes shift only the 26 letters a to z and A to Z by their fixed code distance, so
 * accented and other letters pass unchanged. ForceTextCase applies them one character at a time to
 * a copy, and the key filter beeps on anything but a digit or backspace.
 */
#include "data/characters.h"

#include "base/call_trace.h"
#include "base/ui_services.h"

QChar ToUpper(QChar c) {
  TRACE_ROUTINE("bugsubs", "ToUpper");
  return c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c;
}

QChar ToLower(QChar c) {
  TRACE_ROUTINE("bugsubs", "ToLower");
  return c >= u'A' && c <= u'Z' ? QChar(c.unicode() - u'A' + u'a') : c;
}

QString ForceTextCase(const QString &text, int textCase) {
  TRACE_ROUTINE("bugsubs", "ForceTextCase");
  // Any other textCase, 0 included, returns the text as typed.
  if (textCase != 1 && textCase != 2)
    return text;
  QString forced = text;
  for (QChar &c : forced)
    c = textCase == 1 ? ToUpper(c) : ToLower(c);
  return forced;
}

QChar ValidateNumericKey(QChar key) {
  TRACE_ROUTINE("bugsubs", "ValidateNumericKey");
  constexpr char16_t Backspace = 8;
  if ((key >= u'0' && key <= u'9') || key == QChar(Backspace))
    return key;
  Ui().beep(BeepKind::Default);
  return {};
}
