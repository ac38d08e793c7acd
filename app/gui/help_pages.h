#pragma once
// The help pages shipped beside the program (the Help folder next to the executable),
// opened in the desktop's browser.

#include <QString>

class QAbstractButton;

// The path of a page ("contents.html"), whether or not it is there.
QString HelpPagePath(const QString &page);
bool HelpPageExists(const QString &page);
void ShowHelpPage(const QString &page);

// A window's Help button: opens the contents page, and is greyed when the pages are
// not installed.
void ConnectHelpButton(QAbstractButton &button);
