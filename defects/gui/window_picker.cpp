/*
 * Finds the window under a screen point and copies its image. Under X11 it asks the server for the
 * topmost child of the root at that point, looks beneath any frame for the client window carrying
 * WM_STATE, and reads the client's title. On other platforms only the program's own top-level
 * windows are recognised; anywhere else the whole screen is taken. A PickedWindow carries screen,
 * frame, client and title from WindowAt to GrabPickedWindow and IsWindowOf. An X11 grab raises the
 * frame, waits for it to repaint, copies it, then puts it back under the window that was above it.
 */
#include "defects/gui/window_picker.h"

#include "base/call_trace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// How long a raised window is given to repaint before it is copied.
constexpr int RepaintMs = 150;

// xcb replies are allocated with malloc and must be released with free; Reply owns them so every
// early return releases them.
struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Null when Qt lacks xcb support or the program is not running on X11; callers then take the plain
// Qt path.
xcb_connection_t *X11Connection() {
#if QT_CONFIG(xcb)
  if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    return x11->connection();
#endif
  return nullptr;
}

// only_if_exists is 0, so the atom is created if the server lacks it; XCB_ATOM_NONE when no reply
// comes.
xcb_atom_t Atom(xcb_connection_t *connection, const char *name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr));
  return reply ? reply->atom : XCB_ATOM_NONE;
}

// The length is in 32-bit units from offset 0, so at most 1024 bytes are read and a longer value
// is cut.
Reply<xcb_get_property_reply_t> Property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type) {
  return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr));
}

// The window itself or the first one below it that a window manager looks after (it
// carries WM_STATE): the program's window inside the frame.
xcb_window_t ClientWindow(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t wmState, int depth = 0) {
  auto state = Property(connection, window, wmState, XCB_ATOM_ANY);
  // A window without the property still yields a reply, but with type XCB_ATOM_NONE.
  if (state && state->type != XCB_ATOM_NONE)
    return window;
  // Depth starts at 0, so the window and at most five levels below it are checked.
  if (depth > 4)
    return XCB_WINDOW_NONE;
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
  if (!tree)
    return XCB_WINDOW_NONE;
  const xcb_window_t *children = xcb_query_tree_children(tree.get());
  // Children come bottom to top in stacking order; walking from the end tries the topmost first.
  for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
    if (const xcb_window_t client = ClientWindow(connection, children[i], wmState, depth + 1))
      return client;
  return XCB_WINDOW_NONE;
}

QString WindowTitle(xcb_connection_t *connection, xcb_window_t window) {
  // _NET_WM_NAME as UTF-8 is preferred, then WM_NAME as Latin-1; empty when neither has text.
  if (auto name = Property(connection, window, Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"));
      name && xcb_get_property_value_length(name.get()) > 0)
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name.get())),
                             xcb_get_property_value_length(name.get()));
  if (auto name = Property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
      name && xcb_get_property_value_length(name.get()) > 0)
    return QString::fromLatin1(static_cast<const char *>(xcb_get_property_value(name.get())),
                               xcb_get_property_value_length(name.get()));
  return {};
}

xcb_window_t RootWindow(xcb_connection_t *connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

PickedWindow X11WindowAt(xcb_connection_t *connection, QScreen *screen, const QPoint &globalPos) {
  PickedWindow picked;
  picked.screen = screen;
  // The topmost window of the root that holds the point, in the server's pixels.
  const QPoint native = (QPointF(globalPos) * screen->devicePixelRatio()).toPoint();
  const xcb_window_t root = RootWindow(connection);
  Reply<xcb_translate_coordinates_reply_t> below(xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, root, root, int16_t(native.x()), int16_t(native.y())),
      nullptr));
  // No child means the point is over the bare root; window stays 0, which GrabPickedWindow takes
  // as the whole screen.
  if (!below || below->child == XCB_WINDOW_NONE) {
    picked.title = QStringLiteral("Whole screen");
    return picked;
  }
  // The frame is what gets raised and grabbed; the client gives the title and is what IsWindowOf
  // compares.
  picked.window = below->child;
  // Without a window manager there is no frame: the window is its own client.
  const xcb_window_t client = ClientWindow(connection, below->child, Atom(connection, "WM_STATE"));
  picked.client = client != XCB_WINDOW_NONE ? client : below->child;
  picked.title = WindowTitle(connection, xcb_window_t(picked.client));
  return picked;
}

// Lets the windows repaint for a moment.
void LetRepaint() {
  // Runs the event loop in 20 ms slices with 10 ms sleeps for RepaintMs, so the program's own
  // windows paint without a busy spin.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < RepaintMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

QImage GrabX11Window(xcb_connection_t *connection, const PickedWindow &picked) {
  const xcb_window_t window = xcb_window_t(picked.window);
  // The window above it now, to put it back under that one afterwards.
  xcb_window_t above = XCB_WINDOW_NONE;
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, RootWindow(connection)), nullptr));
  if (tree) {
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Stops one short so children[i + 1] is valid; the topmost window has none above it and is not
    // restacked afterwards.
    for (int i = 0; i + 1 < count; ++i)
      if (children[i] == window)
        above = children[i + 1];
  }
  const uint32_t top[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, top);
  // Flushed so the raise reaches the server before the wait begins.
  xcb_flush(connection);
  LetRepaint();
  const QImage image = picked.screen->grabWindow(picked.window).toImage();
  if (above != XCB_WINDOW_NONE) {
    // Values follow the order of the mask bits: sibling first, then stack mode.
    const uint32_t back[] = {above, XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, back);
    xcb_flush(connection);
  }
  return image;
}

}  // namespace

PickedWindow WindowAt(const QPoint &globalPos) {
  TRACE_ROUTINE("attach", "WindowAt");
  QScreen *screen = QGuiApplication::screenAt(globalPos);
  // A point on no screen gives an empty PickedWindow: GrabPickedWindow returns a null image for it
  // and IsWindowOf returns false.
  if (!screen)
    return {};
  if (xcb_connection_t *connection = X11Connection())
    return X11WindowAt(connection, screen, globalPos);
  PickedWindow picked;
  picked.screen = screen;
  // topLevelAt finds only this program's windows, so other programs' windows fall through to the
  // whole screen.
  if (QWidget *own = QApplication::topLevelAt(globalPos); own && own->windowHandle()) {
    picked.window = picked.client = own->winId();
    picked.title = own->windowTitle();
  } else {
    picked.title = QStringLiteral("Whole screen");
  }
  return picked;
}

bool IsWindowOf(const PickedWindow &picked, const QWidget &widget) {
  const QWidget *window = widget.window();
  // windowHandle is checked first so winId is read only from a widget that already has a native
  // window.
  return picked.screen && picked.client != 0 && window->windowHandle() && picked.client == window->winId();
}

QImage GrabPickedWindow(const PickedWindow &picked) {
  TRACE_ROUTINE("attach", "GrabPickedWindow");
  if (!picked.screen)
    return {};
  if (picked.window == 0)
    return picked.screen->grabWindow(0).toImage();
  if (xcb_connection_t *connection = X11Connection())
    return GrabX11Window(connection, picked);
  // Outside X11 nothing is raised; the window is just given time to paint.
  LetRepaint();
  return picked.screen->grabWindow(picked.window).toImage();
}
