/*
 * Builds the program's single menu bar of File, Edit and Help items and routes each chosen item,
 * by its object name, to a handler. The constructor installs addWindowHandlers as the windowmenu
 * binder and the destructor puts the earlier binder back. Handlers are stored by bind() in
 * m_bindings. dispatch() tries the binding of the window whose menu was opened (tracked by
 * followMenus) or else of the active window, then an application binding, then the focused
 * widget's own edit slot. With giveWindowsBars set, each window gets a bar holding the same
 * QAction objects.
 */
#include "app/menu_main.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QTimer>

#include "model/lang.h"

namespace {
// The bar is held in a QPointer, so once it is deleted the pointer reads null and instance()
// builds a new bar.
QPointer<menuMain>& theBar() {
    static QPointer<menuMain> bar;
    return bar;
}

// Item text that makes addItem add a separator instead of a plain action.
const QString kSeparator = QStringLiteral("-");

// Set by giveWindowsBars and read by addWindowHandlers; false until set, so by default windows
// take in actions instead of getting bars.
bool& windowsGetBars() {
    static bool give = false;
    return give;
}
} // namespace

menuMain* menuMain::instance() {
    if (!theBar()) theBar() = new menuMain();
    return theBar();
}

void menuMain::release() {
    // Deleting a null pointer does nothing, so release may be called when no bar exists.
    delete theBar().data();
}

// The menus must exist before followMenus runs, as it connects only the menus already in the bar.
menuMain::menuMain() : QMenuBar(nullptr) {
    setObjectName(QStringLiteral("menuMain"));
    FileMenu();
    EditMenu();
    Help();
    // On the Mac the bar is global and belongs to no window.
    followMenus(this, [this]() -> QWidget* { return parentWidget() ? window() : nullptr; });
    // The binder that was in place before is kept so the destructor can restore it.
    m_previousBinder =
        windowmenu::setBinder([this](QWidget* window, const windowmenu::Handlers& handlers) {
            return addWindowHandlers(window, handlers);
        });
}

menuMain::~menuMain() {
    windowmenu::setBinder(std::move(m_previousBinder));
}

// The window function is called each time a menu opens, not now: for the main bar it answers a
// window only once the bar has a parent. The clear on hide is deferred by a zero-time timer, so
// m_menuWindow is still set for a choice handled while the menu closes.
void menuMain::followMenus(QMenuBar* bar, const std::function<QWidget*()>& window) {
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (!menu) continue;
        connect(menu, &QMenu::aboutToShow, this, [this, window] { m_menuWindow = window(); });
        // A choice is handled as the menu closes; the window is forgotten after it.
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, [this] { m_menuWindow.clear(); }); });
    }
}

// Both the menu and its title action carry the name, so item() finds the title by the menu's name.
QMenu* menuMain::addMenuTitle(const QString& name, const QString& text) {
    QMenu* menu = addMenu(text);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

// Every action gets NoRole, so the Mac does not move it by its text; callers set the Quit and
// About roles afterwards. Separators get a name but no connection, so only real items reach
// dispatch. An empty shortcut, as for EditClear, leaves the action without one.
QAction* menuMain::addItem(QMenu* menu, const ItemSpec& spec) {
    QAction* action = spec.text == kSeparator ? menu->addSeparator() : menu->addAction(spec.text);
    action->setObjectName(spec.name);
    action->setMenuRole(QAction::NoRole);
    if (!spec.shortcut.isEmpty()) {
        // "Ctrl" is the Command key on the Mac.
        action->setShortcut(QKeySequence(spec.shortcut));
        // The commands reach every window of the program, not only the one whose
        // menu bar holds them.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    if (!action->isSeparator())
        connect(action, &QAction::triggered, this, [this, name = spec.name] { dispatch(name); });
    return action;
}

void menuMain::FileMenu() {
    QMenu* menu = addMenuTitle(QStringLiteral("FileMenu"), lang::kMENU_FILE());
    addItem(menu, {QStringLiteral("FileQuit"), lang::kMENU_FILE_QUIT(), QStringLiteral("Ctrl+Q")})
        ->setMenuRole(QAction::QuitRole);
    addItem(menu,
            {QStringLiteral("FileClose"), lang::kMENU_FILE_CLOSE(), QStringLiteral("Ctrl+W")});
}

void menuMain::EditMenu() {
    QMenu* menu = addMenuTitle(QStringLiteral("EditMenu"), lang::kMENU_EDIT());
    addItem(menu, {QStringLiteral("EditCut"), lang::kMENU_EDIT_CUT(), QStringLiteral("Ctrl+X")});
    addItem(menu, {QStringLiteral("EditCopy"), lang::kMENU_EDIT_COPY(), QStringLiteral("Ctrl+C")});
    addItem(menu,
            {QStringLiteral("EditPaste"), lang::kMENU_EDIT_PASTE(), QStringLiteral("Ctrl+V")});
    // With no shortcut, this item is reached only from the menu or dispatch; editFocusedWidget
    // answers it with a Delete key.
    addItem(menu, {QStringLiteral("EditClear"), lang::kMENU_EDIT_DELETE(), QString()});
    addItem(menu, {QStringLiteral("UntitledMenu0"), kSeparator, QString()});
    addItem(menu, {QStringLiteral("EditSelectAll"), lang::kMENU_EDIT_SELECTALL(),
                   QStringLiteral("Ctrl+A")});
    addItem(menu, {QStringLiteral("UntitledSeparator"), kSeparator, QString()});
    addItem(menu, {QStringLiteral("AppleAbout"), lang::kMENU_ABOUT(), QString()})
        ->setMenuRole(QAction::AboutRole);
}

// The Help menu's two texts are fixed: a translation does not replace them.
void menuMain::Help() {
    QMenu* menu = addMenuTitle(QStringLiteral("Help"), QStringLiteral("Hjälp"));
    addItem(menu,
            {QStringLiteral("Hjälpvarnolahjälp"), QStringLiteral("Varnola hjälp"), QString()});
}

// Actions are children of their menus, which are children of this bar, so the recursive search
// finds items as well as titles.
QAction* menuMain::item(const QString& name) const {
    return findChild<QAction*>(name);
}

// Every handler is bound first. Example: a window with handlers for "EditCopy" and "FileClose"
// gets a bar of its own when bars are on, or else those two actions. A handler name with no item
// is still bound, but no action is added for it.
QMenuBar* menuMain::addWindowHandlers(QWidget* window, const windowmenu::Handlers& handlers) {
    for (const auto& [name, handler] : handlers)
        bindHandler(name, window, handler);
    if (windowsGetBars()) return windowBar(window);
    // Without a bar of its own the window takes in the items it handles, so
    // that their shortcuts reach it also where the bar's do not (a modal window
    // over a bar of no window). One action keeps one shortcut.
    for (const auto& [name, handler] : handlers)
        if (QAction* action = item(name)) window->addAction(action);
    return nullptr;
}

// Each menu is copied by title and name, but its actions are the same objects, so enabling one
// shows in every bar. followMenus sends a choice from this bar to this window even when another
// window is active.
QMenuBar* menuMain::windowBar(QWidget* window) {
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("windowMenuBar"));
    for (QAction* title : actions()) {
        QMenu* menu = title->menu();
        if (!menu) continue;
        QMenu* copy = bar->addMenu(menu->title());
        copy->setObjectName(menu->objectName());
        copy->addActions(menu->actions());
    }
    followMenus(bar, [window] { return window; });
    return bar;
}

void menuMain::giveWindowsBars(bool give) {
#ifndef Q_OS_MACOS
    windowsGetBars() = give;
#else
    Q_UNUSED(give);
#endif
}

void menuMain::bindHandler(const QString& name, QWidget* window, Handler handler) {
    bind(name, window, false, std::move(handler));
}

void menuMain::bindApplicationHandler(const QString& name, QObject* owner, Handler handler) {
    bind(name, owner, true, std::move(handler));
}

// A null owner is ignored. A binding with the same name, owner and kind only has its handler
// replaced. A window binding and an application binding on one object are kept apart. Bindings of
// destroyed owners stay until the next dispatch removes them.
void menuMain::bind(const QString& name, QObject* owner, bool forApplication, Handler handler) {
    if (!owner) return;
    for (Binding& binding : m_bindings) {
        if (binding.name == name && binding.forApplication == forApplication &&
            binding.owner == owner) {
            binding.handler = std::move(handler);
            return;
        }
    }
    m_bindings.append({name, owner, forApplication, std::move(handler)});
}

// A handler that answers false lets the next one try. Example: "EditCopy" with a window handler
// that answers false and no application handler reaches the focused widget's copy(). Of several
// matching application bindings, the one appended last wins, as the loop overwrites.
bool menuMain::dispatch(const QString& name) {
    // A binding whose owner has gone is dropped.
    m_bindings.removeIf([](const Binding& b) { return !b.owner; });
    QWidget* active = m_menuWindow ? m_menuWindow.data() : QApplication::activeWindow();
    // Copies: a handler may bind or close windows while it runs.
    Handler windowHandler;
    Handler applicationHandler;
    for (const Binding& binding : m_bindings) {
        if (binding.name != name) continue;
        if (binding.forApplication)
            applicationHandler = binding.handler;
        else if (active && binding.owner == active)
            windowHandler = binding.handler;
    }
    if (windowHandler && windowHandler()) return true;
    if (applicationHandler && applicationHandler()) return true;
    return editFocusedWidget(name, active ? active->focusWidget() : QApplication::focusWidget());
}

// EditClear sends a Delete press and release and always reports handled. The other items call the
// widget's slot through its meta-object, and answer false when the widget has no such slot or the
// call fails. Unknown names answer false.
bool menuMain::editFocusedWidget(const QString& name, QWidget* focus) {
    if (!focus) return false;
    if (name == QLatin1String("EditClear")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
        return true;
    }
    static const QList<QPair<QString, const char*>> editSlots{
        {QStringLiteral("EditCut"), "cut()"},
        {QStringLiteral("EditCopy"), "copy()"},
        {QStringLiteral("EditPaste"), "paste()"},
        {QStringLiteral("EditSelectAll"), "selectAll()"},
    };
    for (const auto& [item, signature] : editSlots) {
        if (item != name) continue;
        const int index = focus->metaObject()->indexOfMethod(signature);
        if (index < 0) return false;
        return focus->metaObject()->method(index).invoke(focus, Qt::DirectConnection);
    }
    return false;
}
