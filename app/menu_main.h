#pragma once

#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <functional>

#include "controls/window_menu.h"

class QAction;

// The program's one menu bar: Arkiv, Redigera and Hjälp with their items. Items
// are QActions named as the program names them ("FileClose", "EditCopy", …);
// handlers are bound to an item by its name, per window or for the whole
// application. A command goes to the active window's handler, else to the
// application's; the Edit items without a handler act on the focused widget.
class menuMain : public QMenuBar {
    Q_OBJECT
public:
    // The single bar, made on the first call. On the Mac it stays without a
    // parent (the global menu bar); elsewhere the main window takes it in.
    static menuMain* instance();
    // Deletes the bar when it still exists (at the end of the program).
    static void release();

    // The item of that name (menu titles included), or null.
    QAction* item(const QString& name) const;

    using Handler = std::function<bool()>;
    // Binds the handler to the item's command for that window. A later binding for
    // the same window replaces the earlier; a binding goes with its window.
    void bindHandler(const QString& name, QWidget* window, Handler handler);
    // Binds the handler for the application: it acts when the active window has no
    // handler of its own. The binding goes with its owner.
    void bindApplicationHandler(const QString& name, QObject* owner, Handler handler);

    // Runs the item's command as a choice of the item would. False when nothing
    // handled it.
    bool dispatch(const QString& name);

    // Binds the window's handlers (what a window installs through
    // windowmenu::addMenuHandlers while this bar exists) and answers the
    // window's own bar, or null.
    QMenuBar* addWindowHandlers(QWidget* window, const windowmenu::Handlers& handlers);
    // Where the platform has no global menu bar, every window that installs its
    // handlers from now on gets a bar of its own (none after false); on the Mac
    // none does.
    static void giveWindowsBars(bool give = true);

    ~menuMain() override;

private:
    menuMain();

    // A bar of the window's own that holds this bar's items themselves (the same
    // actions, so one choice or shortcut runs one command).
    QMenuBar* windowBar(QWidget* window);

    void FileMenu();
    void EditMenu();
    void Help();

    struct ItemSpec {
        QString name;
        QString text;
        QString shortcut;
    };
    QAction* addItem(QMenu* menu, const ItemSpec& spec);
    QMenu* addMenuTitle(const QString& name, const QString& text);
    // The focused widget's own cut, copy, paste, delete or select-all.
    static bool editFocusedWidget(const QString& name, QWidget* focus);
    // A command chosen from a menu of a window's bar goes to that window, also
    // when another window is the active one.
    void followMenus(QMenuBar* bar, const std::function<QWidget*()>& window);

    struct Binding {
        QString name;
        QPointer<QObject> owner; // the window, or the application handler's owner
        bool forApplication = false;
        Handler handler;
    };
    void bind(const QString& name, QObject* owner, bool forApplication, Handler handler);
    QList<Binding> m_bindings;
    // The window of the bar whose menu is open, or null.
    QPointer<QWidget> m_menuWindow;
    windowmenu::Binder m_previousBinder;
};
