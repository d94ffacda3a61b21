/*
 * Creates each control under its parent, names it, and records it with its design rectangle and
 * focus place in m_controls. Rectangles are given in the window's content area, so place maps each
 * one into its parent's coordinates and moves it down by the menu bar height. place() can run
 * again once layout has moved the parents. finish must come after all controls exist, as it hands
 * the whole list to the focus order and the help-tag filter.
 */
#include "controls/window_builder.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <limits>

#include "controls/focus_order.h"
#include "controls/help_tags.h"

void centreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // A rectangle of the window's size centred on the free area gives the top-left corner to move
    // to.
    QRect frame(QPoint(0, 0), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

WindowBuilder::WindowBuilder(QWidget* window, int32_t contentTop)
    : m_window(window), m_contentTop(contentTop) {}

void WindowBuilder::add(QWidget* control, const char* name, const QRect& rect, int32_t focusPlace,
                        bool placed) {
    control->setObjectName(QLatin1String(name));
    if (focusPlace < 0) control->setFocusPolicy(Qt::NoFocus);
    // A null rectangle marks a control that place() skips.
    m_controls.append({control, placed ? rect : QRect(), focusPlace});
    if (placed) place(m_controls.last());
}

void WindowBuilder::place(const Control& control) const {
    // Subtracting the parent's offset in the window turns content-area coordinates into the
    // parent's; e.g. a parent at (20, 10), contentTop 22 and a rect at (30, 50) put the control at
    // (10, 62). The parent must be the window or lie inside it.
    const QPoint origin = control.widget->parentWidget()->mapTo(m_window, QPoint(0, 0));
    control.widget->setGeometry(control.rect.translated(QPoint(0, m_contentTop) - origin));
}

void WindowBuilder::place() const {
    for (const Control& control : m_controls)
        if (!control.rect.isNull()) place(control);
}

void WindowBuilder::finish() const {
    QList<FocusPlace> places;
    for (const Control& control : m_controls) {
        places.append({control.widget, control.focusPlace});
        // Every control, placed or not, gets the filter, so one without its own tooltip shows no
        // container's.
        showOwnHelpTagOnly(control.widget);
    }
    applyFocusOrder(m_window, places);
}

QLabel* WindowBuilder::label(const char* name, QWidget* parent, const QRect& rect,
                             const QString& text, Qt::Alignment alignment) {
    // Place -1 gives the label Qt::NoFocus and keeps it out of the tab chain.
    auto* control = make<QLabel>(name, parent, rect, -1);
    control->setText(text);
    control->setAlignment(alignment | Qt::AlignVCenter);
    return control;
}

QLineEdit* WindowBuilder::field(const char* name, QWidget* parent, const QRect& rect,
                                int32_t focusPlace, const QString& helpTag, const QString& text,
                                Qt::Alignment alignment) {
    auto* control = make<QLineEdit>(name, parent, rect, focusPlace);
    control->setToolTip(helpTag);
    control->setMaxLength(std::numeric_limits<int>::max());
    control->setText(text);
    control->setAlignment(alignment | Qt::AlignVCenter);
    return control;
}

QPushButton* WindowBuilder::pushButton(const char* name, QWidget* parent, const QRect& rect,
                                       int32_t focusPlace, const QString& caption) {
    auto* control = make<QPushButton>(name, parent, rect, focusPlace);
    control->setText(caption);
    control->setAutoDefault(false);
    return control;
}

QPushButton* WindowBuilder::bevelButton(const char* name, QWidget* parent, const QRect& rect,
                                        const QString& caption, const QString& helpTag) {
    QPushButton* control = pushButton(name, parent, rect, -1, caption);
    control->setToolTip(helpTag);
    return control;
}

QCheckBox* WindowBuilder::checkBox(const char* name, QWidget* parent, const QRect& rect,
                                   int32_t focusPlace, const QString& caption,
                                   const QString& helpTag) {
    auto* control = make<QCheckBox>(name, parent, rect, focusPlace);
    control->setText(caption);
    control->setToolTip(helpTag);
    return control;
}

QRadioButton* WindowBuilder::radio(const char* arrayName, int32_t index, QWidget* parent,
                                   const QRect& rect, int32_t focusPlace, const QString& caption,
                                   const QString& helpTag) {
    // Index 2 of array "Kind" gives the object name "Kind2".
    const QByteArray name = QByteArray(arrayName) + QByteArray::number(index);
    auto* control = make<QRadioButton>(name.constData(), parent, rect, focusPlace);
    control->setText(caption);
    control->setToolTip(helpTag);
    return control;
}
