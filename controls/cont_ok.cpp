/*
 * Builds the OK/Cancel bar. The constructor creates the two UserChoiceButtons at their design
 * positions, stores them in m_buttons by index and maps their clicks through btnUserChoice_Action
 * to OkClick or CancelClick. On the first showEvent the bar installs an event filter on its
 * top-level window and runs Event_Open, which sets the captions, makes OK the default and shows
 * the buttons. resizeEvent keeps both buttons at a fixed distance from the bar's right and bottom
 * edges.
 */
#include "controls/cont_ok.h"

#include <QKeyEvent>

#include "model/lang.h"

namespace {
// The design: a 206 x 26 bar with two 83 x 20 buttons at top 0, Cancel at left
// 8 and OK at left 103. Buttons keep these distances from the right and bottom.
constexpr int32_t kBarWidth = 206;
constexpr int32_t kBarHeight = 26;
constexpr int32_t kButtonWidth = 83;
constexpr int32_t kButtonHeight = 20;
// In placeButtons, Cancel sits at width() − 198 and OK at width() − 103, which gives 8 and 103 at
// the design width of 206.
constexpr int32_t kButtonLeft[2] = {8, 103};
constexpr int32_t kCancel = 0;
constexpr int32_t kOk = 1;
} // namespace

contOk::UserChoiceButton::UserChoiceButton(int32_t index, QWidget* parent)
    : QPushButton(parent), m_index(index) {
    setObjectName(QStringLiteral("btnUserChoice%1").arg(index));
    // A focused button must not take Return for itself: Return is OK's.
    setAutoDefault(false);
    setDefault(false);
    // The buttons stay hidden until Event_Open shows them.
    setVisible(false);
}

contOk::contOk(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(kBarWidth, kBarHeight);
    for (int32_t index : {kCancel, kOk}) {
        auto* button = new UserChoiceButton(index, this);
        button->setGeometry(kButtonLeft[index], 0, kButtonWidth, kButtonHeight);
        connect(button, &QPushButton::clicked, this,
                [this, button] { btnUserChoice_Action(button); });
        // The index doubles as the array slot, so kCancel and kOk must stay 0 and 1.
        m_buttons[index] = button;
    }
    setTabOrder(m_buttons[kCancel], m_buttons[kOk]);
}

QPushButton* contOk::btnUserChoice(int32_t index) const {
    // Rejects negative indices and anything from 2 upwards.
    if (index < 0 || index >= int32_t(m_buttons.size())) return nullptr;
    return m_buttons[index];
}

void contOk::disableOk() {
    m_buttons[kOk]->setEnabled(false);
}
void contOk::enableOk() {
    m_buttons[kOk]->setEnabled(true);
}
void contOk::setOkDefault() {
    m_buttons[kOk]->setDefault(true);
}
void contOk::setOkNotDefault() {
    m_buttons[kOk]->setDefault(false);
}

QString contOk::open() {
    return QString();
}

void contOk::btnUserChoice_Action(UserChoiceButton* button) {
    switch (button->index()) {
    case kOk:
        emit OkClick();
        break;
    case kCancel:
        emit CancelClick();
        break;
    default:
        break;
    }
}

void contOk::Event_Open() {
    QString captions = open();
    // value() yields an empty string for a missing field: "Save" alone gives OK "Save" and an
    // empty Cancel caption, and any third field is ignored.
    if (captions.isEmpty()) captions = lang::kCAP_OK() + ":" + lang::kCAP_CANCEL();
    const QStringList fields = captions.split(':');
    m_buttons[kOk]->setText(fields.value(0));
    m_buttons[kOk]->setDefault(true);
    m_buttons[kCancel]->setText(fields.value(1));
    m_buttons[kCancel]->setDefault(false);
    m_buttons[kOk]->setVisible(true);
    m_buttons[kCancel]->setVisible(true);
    setVisible(true);
}

void contOk::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window can change after the bar is reparented, so the filter moves with it. A bar that
    // is its own window filters nothing.
    if (m_window != window()) {
        if (m_window) m_window->removeEventFilter(this);
        m_window = window();
        if (m_window != this) m_window->installEventFilter(this);
    }
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void contOk::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

void contOk::placeButtons() {
    // With the bar at its design height of 26, top is 0.
    const int32_t top = height() - kBarHeight;
    for (int32_t index : {kCancel, kOk})
        m_buttons[index]->move(width() - (kBarWidth - kButtonLeft[index]), top);
}

// Key presses that nothing inside the window took reach the window: Escape is
// dropped, so that no dialog closes on it; Return and Enter press OK.
bool contOk::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) return true;
        // Return counts only without modifiers; Enter may carry only the keypad modifier.
        const bool returnKey =
            (key->key() == Qt::Key_Return && key->modifiers() == Qt::NoModifier) ||
            (key->key() == Qt::Key_Enter && (key->modifiers() & ~Qt::KeypadModifier) == 0);
        QPushButton* ok = m_buttons[kOk];
        // If OK is not the default, is hidden or is disabled, the key goes on to normal handling.
        if (returnKey && ok->isDefault() && ok->isVisible() && ok->isEnabled()) {
            ok->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
