#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QMenuBar;
class QWidget;

// The program's menu bar for a window of its own, where the platform has no
// global menu bar. The application installs the maker; a window asks for its
// bar when it is built, with the handlers of the bar's items that it serves
// (by the item's name, "FileClose" for File > Close). Without a maker a
// window gets no bar and keeps its own shortcuts.
namespace windowmenu {

using Handler = std::function<bool()>;
using Handlers = QList<QPair<QString, Handler>>;
// Makes the bar inside the window and binds the window's handlers to its
// items; null where the window shows no bar of its own.
using BarMaker = std::function<QMenuBar*(QWidget* window, const Handlers& handlers)>;

// Installs the maker; an empty one removes it. Answers the one installed before.
BarMaker setBarMaker(BarMaker maker);

// The window's own menu bar, or null.
QMenuBar* makeBar(QWidget* window, const Handlers& handlers = {});

} // namespace windowmenu
