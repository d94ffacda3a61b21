#include "object_editor/shortcut_popup.h"

#include <QKeyEvent>
#include <algorithm>

#include "platform/coop.h"

namespace {
constexpr int kPrefixLifeMs = 1000;

// The text a key types. Keys that type no text get the character the classic
// Mac keyboard gives them, so that they too end up in the prefix; a modifier
// pressed alone types nothing.
QString keyText(const QKeyEvent& key) {
    if (!key.text().isEmpty()) return key.text();
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown:
        return QString();
    case Qt::Key_Home:
        return QString(QChar(0x01));
    case Qt::Key_End:
        return QString(QChar(0x04));
    case Qt::Key_PageUp:
        return QString(QChar(0x0B));
    case Qt::Key_PageDown:
        return QString(QChar(0x0C));
    case Qt::Key_Left:
        return QString(QChar(0x1C));
    case Qt::Key_Right:
        return QString(QChar(0x1D));
    case Qt::Key_Up:
        return QString(QChar(0x1E));
    case Qt::Key_Down:
        return QString(QChar(0x1F));
    case Qt::Key_Delete:
        return QString(QChar(0x7F));
    default:
        return QString(QChar(0x10)); // function keys
    }
}

bool isPrintable(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}
} // namespace

zvShortcutPopup::zvShortcutPopup(QWidget* parent)
    : QComboBox(parent), ShortcutTimer(new zvShortcutPopupTimer(this)) {}

void zvShortcutPopup::Event_Close() {
    if (ShortcutTimer) ShortcutTimer->Close();
}

void zvShortcutPopup::action() {
    cache.clear();
}

bool zvShortcutPopup::Event_KeyDown(const QString& key) {
    cache += key;
    // The search starts at the first row every time; the first row in list
    // order wins, whatever row is selected.
    for (int32_t row = 0; row < count(); ++row) {
        if (itemText(row).startsWith(cache, Qt::CaseInsensitive)) {
            setCurrentIndex(row);
            break;
        }
        coopYield();
    }
    ShortcutTimer->start();
    return false;
}

bool zvShortcutPopup::event(QEvent* event) {
    // Caught here rather than in keyPressEvent, so that Tab reaches the prefix
    // before it moves the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = keyText(*key);
        if (!text.isEmpty()) {
            const bool handled = Event_KeyDown(text);
            // The combo box's own search would select by a prefix of its own.
            if (handled || isPrintable(text)) {
                key->accept();
                return true;
            }
        }
    }
    return QComboBox::event(event);
}

zvShortcutPopupTimer::zvShortcutPopupTimer(zvShortcutPopup* popup) : QTimer(popup), owner(popup) {
    setInterval(kPrefixLifeMs);
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, &zvShortcutPopupTimer::Event_Action);
}

void zvShortcutPopupTimer::Close() {
    owner = nullptr;
}

void zvShortcutPopupTimer::Event_Action() {
    if (owner) owner->action();
}
