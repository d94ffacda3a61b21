#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QMenuBar;
class QWidget;

// How a window reaches the program's menu bar. A window installs its handlers
// of the bar's items (by the item's name, "FileClose" for File > Close) when it
// is built; the bar, once the application has made it, binds them for that
// window and decides how the window reaches the items: a bar of the window's
// own where the platform has no global menu bar, else the global one. Without
// the program's bar a window has no menu commands.
namespace windowmenu {

using Handler = std::function<bool()>;
using Handlers = QList<QPair<QString, Handler>>;
// Binds the window's handlers to the bar's items; answers the window's own
// bar, or null.
using Binder = std::function<QMenuBar*(QWidget* window, const Handlers& handlers)>;

// Installs the binder; an empty one removes it. Answers the one installed before.
Binder setBinder(Binder binder);

// The window's handlers bound; answers its own menu bar, or null.
QMenuBar* addMenuHandlers(QWidget* window, const Handlers& handlers);

} // namespace windowmenu
