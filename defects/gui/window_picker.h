#pragma once
// Which top-level window is under the pointer, and its picture, for the screen capture of
// the attachment window. On X11 any program's window is picked through the X server and
// grabbed with its frame. Where windows of other programs cannot be picked (Wayland, the
// offscreen platform), this program's own windows still can, and elsewhere the whole
// screen under the pointer is taken instead.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QtGui/qwindowdefs.h>

class QScreen;
class QWidget;

struct PickedWindow {
  WId window = 0;     // what is grabbed (on X11 the frame around the window); 0: whole screen
  WId client = 0;     // the program's own window inside it
  QString title;      // the window's title, or "Whole screen"
  QScreen *screen = nullptr;
};

// The window under the global position; nothing picked (screen null) when there is no
// screen there.
PickedWindow WindowAt(const QPoint &globalPos);

// Whether `picked` is `widget`'s own top-level window.
bool IsWindowOf(const PickedWindow &picked, const QWidget &widget);

// The picked window's picture, frame included: raised above the others, left to repaint,
// copied and put back where it stood. A null image when it could not be copied.
QImage GrabPickedWindow(const PickedWindow &picked);
