#include "controls/window_menu.h"

#include <utility>

namespace windowmenu {
namespace {
BarMaker& installed() {
    static BarMaker maker;
    return maker;
}
} // namespace

BarMaker setBarMaker(BarMaker maker) {
    return std::exchange(installed(), std::move(maker));
}

QMenuBar* makeBar(QWidget* window, const Handlers& handlers) {
    return installed() ? installed()(window, handlers) : nullptr;
}

} // namespace windowmenu
