#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QTimer>

class zvShortcutPopupTimer;

// A popup menu that selects a row by what is typed while it has the focus: the
// keys typed in quick succession form a prefix, and the first row that begins
// with it (ignoring letter case) becomes the selected row. The prefix is
// cleared one second after the last key.
//
// Printable keys serve the type-ahead only; every other key (arrows, Return,
// Escape, Tab …) is added to the prefix as well and then handled as the combo
// box always does.
class zvShortcutPopup : public QComboBox {
    Q_OBJECT
public:
    explicit zvShortcutPopup(QWidget* parent = nullptr);

    // The window that holds the popup is closing: the timer lets go of the
    // popup, so that a count still running clears nothing.
    void Event_Close();
    // Clears the prefix.
    void action();

    // The keys typed since the prefix was last cleared.
    QString cache;

protected:
    // Runs the type-ahead for one key, given as the text the key types.
    // Answers whether the key was handled: never, so the key goes on.
    bool Event_KeyDown(const QString& key);

    bool event(QEvent* event) override;

    zvShortcutPopupTimer* ShortcutTimer = nullptr;
};

// Clears its popup's prefix 1000 ms after it was last started.
class zvShortcutPopupTimer : public QTimer {
    Q_OBJECT
public:
    // Off until started; a child of the popup, so it goes with it.
    explicit zvShortcutPopupTimer(zvShortcutPopup* owner);

    // Lets go of the popup; the count, if running, runs on.
    void Close();
    // The count has run out: clears the owner's prefix, if there still is an
    // owner.
    void Event_Action();

protected:
    QPointer<zvShortcutPopup> owner;
};
