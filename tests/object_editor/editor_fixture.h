#pragma once

#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "app/menu_main.h"
#include "controls/cont_ok.h"
#include "model/misc.h"
#include "object_editor/frm_new_ad_object.h"
#include "support/scripted_dialogs.h"

// Sets the installed-fonts list for one test and restores the one before.
class FontListScope {
public:
    explicit FontListScope(const QStringList& fonts) : m_before(misc::fonts) {
        misc::fonts = fonts;
    }
    ~FontListScope() { misc::fonts = m_before; }
    FontListScope(const FontListScope&) = delete;
    FontListScope& operator=(const FontListScope&) = delete;

private:
    QStringList m_before;
};

// The program's menu bar for one test, made before any window as the
// application makes it.
class MenuBarScope {
public:
    MenuBarScope() { menuMain::instance(); }
    ~MenuBarScope() { menuMain::release(); }
    MenuBarScope(const MenuBarScope&) = delete;
    MenuBarScope& operator=(const MenuBarScope&) = delete;
};

// Where the control lies in its window.
inline QRect inWindow(const QWidget* control) {
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// An ad object editor over a fixed, unsorted font list.
struct ObjectEditor : ::testing::Test {
    // Runs body once the window is shown modally, then closes it by Cancel if
    // body left it open, so that a failing test cannot hang.
    void whileShown(const std::function<void()>& body) {
        QTimer::singleShot(0, &window, [this, body] {
            body();
            if (window.isVisible()) window.zvOkControl1()->btnUserChoice(0)->click();
        });
    }
    void pressOk() { window.zvOkControl1()->btnUserChoice(1)->click(); }
    void pressCancel() { window.zvOkControl1()->btnUserChoice(0)->click(); }

    MenuBarScope menuBar;
    FontListScope fonts{{"Times", "Arial", "Helvetica Neue", "arial black", "Bodoni"}};
    ScriptedDialogs dialogs;
    frmNewAdObject window;
};
