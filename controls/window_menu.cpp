/*
 * Keeps one process-wide binder in a static ServiceSlot created on first use; addMenuHandlers
 * forwards to it and answers null while none is installed.
 */
#include "controls/window_menu.h"

#include <utility>

#include "platform/service_slot.h"

namespace windowmenu {
namespace {
ServiceSlot<Binder>& installed() {
    static ServiceSlot<Binder> binder;
    return binder;
}
} // namespace

Binder setBinder(Binder binder) {
    return installed().exchange(std::move(binder));
}

QMenuBar* addMenuHandlers(QWidget* window, const Handlers& handlers) {
    const Binder& binder = installed().get();
    return binder ? binder(window, handlers) : nullptr;
}

} // namespace windowmenu
