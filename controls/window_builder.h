#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <Qt>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The title bar of the program's windows: a close and a minimise box, no zoom
// box.
inline constexpr Qt::WindowFlags kTitleBarFlags =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// Puts the window in the middle of the primary screen's free area.
void centreOnScreen(QWidget* window);

// Builds a window's controls from its design, one by one in the design's
// order, parents before children. Each control is named, placed by its
// rectangle in the window's content area (below a menu bar of the window's
// own) and registered with its place in the focus order among the controls of
// its parent; a negative place takes no focus. The helpers give the usual
// kinds their texts and help tags. Once all exist, finish gives the window its
// focus order.
class WindowBuilder {
public:
    // window: the widget whose content area the rectangles are given in;
    // contentTop: the height of the window's own menu bar above that area.
    explicit WindowBuilder(QWidget* window, int32_t contentTop = 0);

    // A control of any kind, named and placed.
    template <typename T>
    T* make(const char* name, QWidget* parent, const QRect& rect, int32_t focusPlace) {
        auto* control = new T(parent);
        add(control, name, rect, focusPlace, true);
        return control;
    }
    // A control that the window places itself as it is resized.
    template <typename T> T* makeAnchored(const char* name, QWidget* parent, int32_t focusPlace) {
        auto* control = new T(parent);
        add(control, name, QRect(), focusPlace, false);
        return control;
    }

    // Labels take no focus; their text stands centred from top to bottom.
    QLabel* label(const char* name, QWidget* parent, const QRect& rect, const QString& text,
                  Qt::Alignment alignment = Qt::AlignLeft);
    // A text field without a length limit, so that a stored text comes back
    // whole.
    QLineEdit* field(const char* name, QWidget* parent, const QRect& rect, int32_t focusPlace,
                     const QString& helpTag, const QString& text = QString(),
                     Qt::Alignment alignment = Qt::AlignLeft);
    // A push button that Return does not press unless it is the default one.
    QPushButton* pushButton(const char* name, QWidget* parent, const QRect& rect,
                            int32_t focusPlace, const QString& caption);
    // A bevel button: a push button that takes no focus.
    QPushButton* bevelButton(const char* name, QWidget* parent, const QRect& rect,
                             const QString& caption, const QString& helpTag);
    QCheckBox* checkBox(const char* name, QWidget* parent, const QRect& rect, int32_t focusPlace,
                        const QString& caption, const QString& helpTag);
    // An element of a radio-button array: its object name is the array's name
    // followed by its index.
    QRadioButton* radio(const char* arrayName, int32_t index, QWidget* parent, const QRect& rect,
                        int32_t focusPlace, const QString& caption, const QString& helpTag);

    // Places every control made with a rectangle again, in its parent's
    // coordinates as they are now (a tab panel's pages have theirs once the
    // panel is laid out).
    void place() const;
    // The window's focus order by the controls' places; a control without a
    // help tag of its own shows none.
    void finish() const;

private:
    struct Control {
        QWidget* widget;
        QRect rect; // in the content area; null for a control the window places
        int32_t focusPlace;
    };

    void add(QWidget* control, const char* name, const QRect& rect, int32_t focusPlace,
             bool placed);
    void place(const Control& control) const;

    QWidget* m_window;
    int32_t m_contentTop;
    QList<Control> m_controls;
};
