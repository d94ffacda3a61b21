#include "controls/window_menu.h"

#include <utility>

namespace windowmenu {
namespace {
Binder& installed() {
    static Binder binder;
    return binder;
}
} // namespace

Binder setBinder(Binder binder) {
    return std::exchange(installed(), std::move(binder));
}

QMenuBar* addMenuHandlers(QWidget* window, const Handlers& handlers) {
    return installed() ? installed()(window, handlers) : nullptr;
}

} // namespace windowmenu
