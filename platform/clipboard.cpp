/*
 * Sends clipboard text to an installed service when there is one, and otherwise to the system
 * clipboard of the running GUI application.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/service_slot.h"

namespace clipboard {
namespace {
ServiceSlot<ClipboardService*> installed;

// qobject_cast fails for a core-only or absent application, so the system clipboard is asked for
// only when a GUI application exists.
QClipboard* systemClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}
} // namespace

ClipboardService* setService(ClipboardService* service) {
    return installed.exchange(service);
}

QString text() {
    if (installed) return installed.get()->text();
    QClipboard* system = systemClipboard();
    return system ? system->text() : QString();
}

void setText(const QString& text) {
    if (installed) {
        installed.get()->setText(text);
        return;
    }
    if (QClipboard* system = systemClipboard()) system->setText(text);
}

} // namespace clipboard
