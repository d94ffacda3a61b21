#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace clipboard {
namespace {
ClipboardService*& installed() {
    static ClipboardService* service = nullptr;
    return service;
}

QClipboard* systemClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}
} // namespace

ClipboardService* setService(ClipboardService* service) {
    ClipboardService* previous = installed();
    installed() = service;
    return previous;
}

QString text() {
    if (installed()) return installed()->text();
    QClipboard* system = systemClipboard();
    return system ? system->text() : QString();
}

void setText(const QString& text) {
    if (installed()) {
        installed()->setText(text);
        return;
    }
    if (QClipboard* system = systemClipboard()) system->setText(text);
}

} // namespace clipboard
