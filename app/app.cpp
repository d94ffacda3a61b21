#include "app/app.h"

#include "app/menu_main.h"
#include "app/qt_translations.h"
#include "model/db.h"
#include "model/misc.h"
#include "platform/app_identity.h"
#include "plist/settings_file.h"

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    // The main window decides when the program ends: closing it asks first.
    setQuitOnLastWindowClosed(false);
    installQtTranslations(*this);
    m_previousDialogs = dialogs::setService(&m_messageBoxes);
    menuMain::instance();
    menuMain::giveWindowsBars();
    m_shell = std::make_unique<AppShell>();
    m_shell->bindMenu();
}

App::~App() {
    // Everything that holds widgets, timers or the database goes before the
    // framework does.
    m_shell.reset();
    forgetSchemaText();
    Db::closeDatabase();
    misc::fonts.clear();
    menuMain::giveWindowsBars(false);
    menuMain::release();
    preferences::releaseSettings();
    dialogs::setService(m_previousDialogs);
}

App* App::instance() {
    return qobject_cast<App*>(QCoreApplication::instance());
}

QString App::AppName() const {
    return appidentity::appName();
}

int App::run() {
    m_shell->Event_Open();
    if (m_shell->quitRequested()) return m_shell->exitCode();
    return exec();
}
