#pragma once

#include <QList>
#include <QWidget>
#include <cstdint>

// A control of a window and its place in the focus order among the controls
// of its parent; a negative place takes no focus.
struct FocusPlace {
    QWidget* widget;
    int32_t place;
};

// Sets the window's tab order: each parent's controls by their places, depth
// first. A group box, a tab panel (itself, then its pages) and a page panel hold
// their own controls at their place; an OK/Cancel bar gives its two buttons.
void applyFocusOrder(QWidget* window, const QList<FocusPlace>& controls);
