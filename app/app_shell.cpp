#include "app/app_shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include "app/main_window.h"
#include "app/menu_main.h"
#include "app/opener.h"
#include "app/set_editor_link.h"
#include "model/app_folders.h"
#include "model/db.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/app_identity.h"
#include "plist/settings_file.h"

namespace {
const QString kProductName = QStringLiteral("Varnola");
}

AppShell::AppShell(std::function<void(int)> exitLoop, QObject* parent)
    : QObject(parent), m_exitLoop(std::move(exitLoop)) {
    if (!m_exitLoop) m_exitLoop = [](int code) { QCoreApplication::exit(code); };
    // A quit that does not come through quit() (the session ending) still purges
    // and saves.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AppShell::Event_Close);
}

AppShell::~AppShell() {
    seteditor::releaseEditor();
    frmMain::releaseInstance();
}

void AppShell::bindMenu() {
    menuMain* bar = menuMain::instance();
    bar->bindApplicationHandler(QStringLiteral("Hjälpvarnolahjälp"), this,
                                [this] { return Hjalpvarnolahjalp_Action(); });
    bar->bindApplicationHandler(QStringLiteral("FileQuit"), this, [this] {
        quit(0);
        return true;
    });
}

void AppShell::Event_Open() {
    appidentity::setAppName(kProductName);
    misc::getFonts();
    preferences::init();
    if (preferences::applicationDataFolder().isEmpty()) {
        // The folder's message has been shown.
        quit(0);
        return;
    }
    const bool connected =
        Db::dbFIleExists() ? Db::InitDatabase(Db::databaseFilePath()) : Db::createDbFile();
    if (!connected) dialogs::DisplayDialog(QString(), lang::kDIALOG_NO_DB() + Db::errorMessage());

    frmMain* window = frmMain::instance();
    connect(window, &frmMain::quitRequested, this, &AppShell::quit, Qt::UniqueConnection);
    window->show();
}

void AppShell::Event_Close() {
    if (m_closed) return;
    m_closed = true;
    preferences::PurgeTempfiles();
    preferences::saveSettings();
}

QString AppShell::helpPage() {
#ifdef Q_OS_MACOS
    // Beside the application bundle: up from Contents through the bundle.
    const QString holder = QDir(appidentity::programFolder()).filePath(QStringLiteral("../.."));
#else
    const QString holder = appidentity::programFolder();
#endif
    return QDir::cleanPath(QDir(holder).filePath(QStringLiteral("helpfiles/index.html")));
}

bool AppShell::Hjalpvarnolahjalp_Action() {
    opener::openUrl(QUrl::fromLocalFile(helpPage()));
    return true;
}

void AppShell::quit(int exitCode) {
    if (m_quitting) return;
    m_quitting = true;
    m_exitCode = exitCode;
    if (frmMain* window = frmMain::current()) {
        // A run under way ends here, unwound where it waits; its transporters are
        // not started, since their timers end with the program.
        window->worker()->Stop();
        if (window->isVisible()) window->closeForQuit();
    }
    Event_Close();
    m_exitLoop(exitCode);
}
