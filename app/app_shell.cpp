#include "app/app_shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <cerrno>

#include "app/main_window.h"
#include "app/menu_main.h"
#include "app/opener.h"
#include "app/set_editor_link.h"
#include "model/ad_object_set.h"
#include "model/app_folders.h"
#include "model/db.h"
#include "model/dialogs.h"
#include "model/file_kind_text.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/app_identity.h"
#include "plist/settings_file.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_take_up.h"

namespace {
const QString kProductName = QStringLiteral("Varnola");

// Why the owner of a lock cannot be read, as the user is told it.
QString unreadableReason(int error) {
    if (error == 0) return lang::kDIALOG_LOCK_NO_OWNER();
    if (error == EACCES || error == EPERM) return lang::kDIALOG_NO_PERMISSION();
    return qt_error_string(error);
}
} // namespace

AppShell::AppShell(std::function<void(int)> exitLoop, QObject* parent)
    : QObject(parent), m_exitLoop(std::move(exitLoop)) {
    if (!m_exitLoop) m_exitLoop = [](int code) { QCoreApplication::exit(code); };
    // A quit that does not come through quit() (the session ending) still purges
    // and saves.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AppShell::Event_Close);
}

AppShell::~AppShell() {
    m_takeUp.reset();
    seteditor::releaseEditor();
    frmMain::releaseInstance();
    if (HotFolderJournal::current() == m_journal.get()) HotFolderJournal::install(nullptr);
    m_io.reset();
    // The database closes before the lock goes, so that a start that follows
    // finds it closed.
    if (m_ownsDataHome) Db::closeDatabase();
}

void AppShell::bindMenu() {
    menuMain* bar = menuMain::instance();
    bar->bindApplicationHandler(QStringLiteral("Hjälpvarnolahjälp"), this,
                                [this] { return Hjalpvarnolahjalp_Action(); });
    bar->bindApplicationHandler(QStringLiteral("FileQuit"), this, [this] {
        // Asks only while ads wait for their post-processing.
        if (frmMain* window = frmMain::current();
            !m_quitting && window && !window->confirmQuitWithWaitingAds())
            return true;
        quit(0);
        return true;
    });
}

void AppShell::Event_Open() {
    appidentity::setAppName(kProductName);
    // Window titles and message boxes name the program by this, not by the
    // executable's file name.
    QGuiApplication::setApplicationDisplayName(kProductName);
    const QString dataFolder = preferences::applicationDataFolder();
    if (dataFolder.isEmpty()) {
        // The folder's message has been shown.
        quit(0);
        return;
    }
    // Before anything of the data home is read or written: the program that
    // holds the lock owns the database, the journal, the settings and the
    // temporary folder. A lock file that cannot be made stops nobody.
    m_lock = std::make_unique<InstanceLock>(InstanceLock::fileIn(dataFolder, kProductName));
    // Why the program goes on without the lock, told once the window is up.
    QString unlocked;
    switch (m_lock->take()) {
    case InstanceLock::Outcome::taken:
        break;
    case InstanceLock::Outcome::unavailable:
        unlocked = lang::kDIALOG_LOCK_NOT_MADE().arg(m_lock->filePath());
        break;
    case InstanceLock::Outcome::notAFile:
        unlocked = lang::kDIALOG_LOCK_NOT_A_FILE().arg(m_lock->filePath(),
                                                       filekinds::text(m_lock->kind()));
        break;
    case InstanceLock::Outcome::noRoom:
        unlocked = lang::kDIALOG_LOCK_NO_ROOM().arg(m_lock->filePath(), lang::kDIALOG_DISK_FULL());
        break;
    case InstanceLock::Outcome::unreadable:
        unlocked = lang::kDIALOG_LOCK_UNREADABLE().arg(m_lock->filePath(),
                                                       unreadableReason(m_lock->readError()));
        break;
    case InstanceLock::Outcome::heldByAnother:
        dialogs::DisplayDialog(QString(), lang::kDIALOG_ALREADY_RUNNING());
        quit(0);
        return;
    case InstanceLock::Outcome::heldOnAnotherHost:
        // A lock may name its computer by its id alone.
        dialogs::DisplayDialog(
            QString(), m_lock->otherHost().isEmpty()
                           ? lang::kDIALOG_ALREADY_RUNNING_ON_OTHER_HOST().arg(m_lock->filePath())
                           : lang::kDIALOG_ALREADY_RUNNING_ON_HOST().arg(m_lock->otherHost(),
                                                                         m_lock->filePath()));
        quit(0);
        return;
    }
    m_ownsDataHome = true;
    misc::getFonts();
    preferences::init();
    const bool connected =
        Db::dbFIleExists() ? Db::InitDatabase(Db::databaseFilePath()) : Db::createDbFile();
    // A database that can be read but not written is told as such; in a data
    // folder that cannot be written, once, with the lock that cannot be made
    // there either.
    const QString readOnly = Db::readOnlyMessage();
    const bool folderReadOnly = !m_lock->held() && !readOnly.isEmpty() &&
                                QFileInfo(Db::readOnlyItem()) == QFileInfo(dataFolder);
    if (!connected && readOnly.isEmpty())
        dialogs::DisplayDialog(QString(),
                               lang::kDIALOG_NO_DB() + Db::errorMessage() + QLatin1Char(')'));
    else if (!readOnly.isEmpty() && !folderReadOnly)
        dialogs::DisplayDialog(QString(), readOnly);

    frmMain* window = frmMain::instance();
    connect(window, &frmMain::quitRequested, this, &AppShell::quit, Qt::UniqueConnection);
    window->show();
    if (m_lock->held()) {
        openJournal(dataFolder, window);
    } else {
        // Unlocked, another program may be working on the same data; two
        // journals in one file would number their records alike. Runs make
        // their ads without post-processing.
        HotFolderJournal::install(nullptr);
        dialogs::DisplayDialog(
            QString(),
            folderReadOnly ? lang::kDIALOG_DATA_FOLDER_READ_ONLY().arg(dataFolder) : unlocked);
    }
}

void AppShell::openJournal(const QString& dataFolder, frmMain* window) {
    // Read a step at a time while the window answers; a run started meanwhile
    // waits for it before it records its first file.
    HotFolderJournal::install(nullptr);
    m_journal = std::make_unique<HotFolderJournal>(HotFolderJournal::fileIn(dataFolder));
    m_journal->openInSteps([this, window](bool opened) { journalOpened(opened, window); });
}

void AppShell::journalOpened(bool opened, frmMain* window) {
    // Installed before any message: a run waiting for the journal goes on
    // while a message is shown.
    if (!opened) {
        // Without a journal runs make their ads without post-processing.
        dialogs::DisplayDialog(QString(), lang::kDIALOG_JOURNAL_NOT_OPENED().arg(
                                              m_journal->filePath(), m_journal->errorString()));
        return;
    }
    HotFolderJournal::install(m_journal.get());
    m_io = std::make_unique<HotFolderIo>();
    HotFolderIo::install(m_io.get());
    // The ads that an earlier session left in the hot folders are taken up again,
    // a step at a time while the window answers.
    m_takeUp = std::make_unique<JournalTakeUp>(
        [window](const std::shared_ptr<zvFileTransporter>& transporter) {
            window->addTransporter(transporter);
        });
    // A damaged journal is told once the take-up has found what it could of
    // the ads it lost: how many, and where their files are.
    if (m_journal->damaged()) m_takeUp->lookAlsoIn(zvAdObjectSet::storedPostProcessingFolders());
    connect(m_takeUp.get(), &JournalTakeUp::finished, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (const QString report = m_takeUp ? m_takeUp->damageReport() : QString();
                !report.isEmpty())
                dialogs::DisplayDialog(QString(), report);
        });
    });
    m_takeUp->start();
}

void AppShell::Event_Close() {
    // A start that did not get the data home leaves its temporary folder and
    // settings to the program that did.
    if (m_closed || !m_ownsDataHome) return;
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
        // Ads counted for a message are shown before the program ends; where
        // it ends without (a crash), the journal keeps them for the next start.
        window->tellWaitingAds();
        if (window->isVisible()) window->closeForQuit();
    }
    Event_Close();
    m_exitLoop(exitCode);
}
