#include "app/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "app/menu_main.h"
#include "app/opener.h"
#include "app/set_editor_link.h"
#include "controls/window_builder.h"
#include "generation/page_editor.h"
#include "generation/page_editor_factory.h"
#include "model/ad_object_set.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "platform/coop.h"
#include "postprocessing/ads_to_tell.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_journal.h"

// ---------------------------------------------------------------------------
// threadRun

threadRun::threadRun(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("threadRun"));
}

threadRun::~threadRun() {
    Stop();
}

bool threadRun::Run() {
    if (m_running || !runHandler) return false;
    m_running = coop::startWorker({runHandler, finishHandler, [this](bool completed) {
                                       m_running = false;
                                       emit ended(completed);
                                   }});
    return m_running;
}

void threadRun::Kill() {
    if (m_running) coop::cancelWorker();
}

void threadRun::Stop() {
    if (m_running) coop::stopWorker();
}

// ---------------------------------------------------------------------------
// AdSetList

void AdSetList::Open() {
    if (onOpen) onOpen();
}

void AdSetList::DoubleClick() {
    if (onDoubleClick) onDoubleClick();
}

// ---------------------------------------------------------------------------
// frmMain

namespace {
frmMain* openWindow = nullptr;
std::unique_ptr<frmMain>& ownedWindow() {
    static std::unique_ptr<frmMain> window;
    return window;
}

constexpr int kWidth = 600;
constexpr int kHeight = 401;
} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    openWindow = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(lang::kCAP_ADSETLIST());
    setWindowFlags(Qt::Window | kTitleBarFlags);
#ifndef Q_OS_MACOS
    // On the Mac the bar is the global one; elsewhere the window shows it.
    setMenuBar(menuMain::instance());
    const int barHeight = menuBar()->sizeHint().height();
#else
    menuMain::instance();
    const int barHeight = 0;
#endif
    buildControls();
    resize(kWidth, kHeight + barHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    centreOnScreen(this);
    AddMenuHandlers();
    getAdSets();
}

frmMain::~frmMain() {
    // A run still under way is unwound while the window it reads is whole.
    m_threadRun->Stop();
    if (openWindow == this) openWindow = nullptr;
}

frmMain* frmMain::instance() {
    if (!openWindow) ownedWindow() = std::make_unique<frmMain>();
    return openWindow;
}

void frmMain::releaseInstance() {
    ownedWindow().reset();
}

frmMain* frmMain::current() {
    return openWindow;
}

void frmMain::buildControls() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("contentArea"));
    setCentralWidget(area);

    // Every control keeps its place and size when the window is resized.
    WindowBuilder build(area);
    m_listAd = build.make<AdSetList>("listAd", area, {20, 14, 560, 298}, 0);
    m_listAd->setColumnCount(1);
    m_listAd->setHeaderLabels({lang::kCAP_ADSETLIST()});
    m_listAd->setSortingEnabled(false);
    m_listAd->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listAd->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listAd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listAd->setDragEnabled(false);
    m_listAd->onOpen = [this] { listAd_Open(); };
    m_listAd->onDoubleClick = [this] { listAd_DoubleClick(); };

    m_btnAdd =
        build.bevelButton("btnAdd", area, {557, 318, 23, 22}, QStringLiteral("+"), QString());
    m_btnRun = build.pushButton("btnRun", area, {500, 361, 80, 20}, 1, lang::kCAP_RUN_SET());
    m_btnDelete =
        build.bevelButton("btnDelete", area, {530, 318, 23, 22}, QStringLiteral("-"), QString());
    m_btnDuplicate = build.bevelButton("btnDuplicate", area, {445, 318, 81, 22},
                                       lang::kCAP_DUPLICATE(), QString());
    m_btnCancel = build.pushButton("btnCancel", area, {408, 361, 80, 20}, 2, lang::kCAP_CANCEL());
    m_btnCancel->setEnabled(false);
    build.finish();

    connect(m_btnAdd, &QPushButton::clicked, this, [this] { btnAdd_Action(); });
    connect(m_btnRun, &QPushButton::clicked, this, [this] { btnRun_Action(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { btnDelete_Action(); });
    connect(m_btnDuplicate, &QPushButton::clicked, this, [this] { btnDuplicate_Action(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Action(); });

    m_threadRun = new threadRun(this);
    m_threadRun->runHandler = [this] { threadRun_Run(); };
    m_threadRun->finishHandler = [this] { threadRun_Finish(); };
    connect(m_threadRun, &threadRun::ended, this, [this] { setIdle(true); });
}

void frmMain::AddMenuHandlers() {
    menuMain::instance()->bindHandler(QStringLiteral("FileClose"), this,
                                      [this] { return FileClose_Action(); });
}

// ---------------------------------------------------------------------------
// The list

void frmMain::listAd_Open() {
    m_listAd->setHeaderLabels({captions::mainListAdHeader()});
}

void frmMain::getAdSets() {
    const auto sets = zvSuperAdObjectSet::readAll();
    if (!sets) {
        dialogs::DisplayDialog(QString(), lang::kDIALOG_DB_ERROR_GET_DATA());
        return;
    }
    updateAdsets(*sets);
}

void frmMain::updateAdsets(const QList<zvSuperAdObjectSet>& sets) {
    m_listAd->clear();
    for (const zvSuperAdObjectSet& set : sets) {
        auto* item = new QTreeWidgetItem(m_listAd, {set.name});
        item->setData(0, Qt::UserRole, set.getId());
        coopYield();
    }
}

int32_t frmMain::rowSetId(int row) const {
    const QTreeWidgetItem* item = m_listAd->topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

QList<frmMain::SelectedRow> frmMain::selectedRows() const {
    QList<SelectedRow> rows;
    for (int row = 0; row < m_listAd->topLevelItemCount(); ++row)
        if (m_listAd->topLevelItem(row)->isSelected()) rows.append({row, rowSetId(row)});
    return rows;
}

void frmMain::listAd_DoubleClick() {
    const QList<SelectedRow> rows = selectedRows();
    if (rows.size() != 1) return;
    seteditor::openSet(rows.first().setId);
}

void frmMain::btnAdd_Action() {
    seteditor::createSet();
}

void frmMain::btnDelete_Action() {
    const QList<SelectedRow> rows = selectedRows();
    if (rows.isEmpty()) {
        dialogs::DisplayDialog(QString(), lang::kDIALOG_SELECT_SET_ROW());
        return;
    }
    const int32_t answer = dialogs::DisplayDialog(QString(), lang::kDIALOG_REMOVE_SET(),
                                                  lang::kCAP_YES(), lang::kCAP_NO(), QString());
    if (answer != 0) return;
    for (const SelectedRow& row : rows) {
        // A set that cannot be loaded has shown its message; there is nothing of it
        // to delete.
        zvAdObjectSet set(row.setId);
        if (set.getId() != 0 && set.deleteSet()) seteditor::setDeleted(row.setId);
        coopYield();
    }
    getAdSets();
}

void frmMain::btnDuplicate_Action() {
    const QList<SelectedRow> rows = selectedRows();
    if (rows.size() != 1) return;
    const zvAdObjectSet set(rows.first().setId);
    // An empty set (it could not be loaded) is not copied.
    if (set.getId() == 0) return;
    set.Copy()->saveNew();
    getAdSets();
}

// ---------------------------------------------------------------------------
// The run

void frmMain::setIdle(bool idle) {
    m_btnCancel->setEnabled(!idle);
    m_btnDelete->setEnabled(idle);
    m_listAd->setEnabled(idle);
    m_btnAdd->setEnabled(idle);
    m_btnDuplicate->setEnabled(idle);
}

void frmMain::btnRun_Action() {
    if (m_threadRun->isRunning()) return;
    // The run works on the rows selected now: a reload of the list while it runs
    // does not drop the sets that are still to come.
    m_runRows = selectedRows();
    m_openedFolders.clear();
    setIdle(false);
    repaint();
    m_threadRun->Run();
}

namespace {
// The set's transporter goes to the window's list when the set's pass ends, also
// when a cancel unwinds it: the files it has queued are then still sent.
struct KeepTransporter {
    const zvAdObjectSet& set;
    frmMain& window;
    ~KeepTransporter() {
        if (set.FileTransporter) window.addTransporter(set.FileTransporter);
    }
};
} // namespace

void frmMain::threadRun_Run() {
    for (const SelectedRow& row : std::as_const(m_runRows)) {
        zvAdObjectSet set(row.setId);
        set.editor = makePageEditor(set.editorType);
        {
            const KeepTransporter keep{set, *this};
            struct Making {
                frmMain& window;
                ~Making() { window.m_making = nullptr; }
            } making{*this};
            m_making = &set;
            set.generateAds(row.row);
        }
        // A set refused by its check has made nothing: no folder shows it as done.
        if (!set.runRefused) openTargetFolder(set.path);
        coopYield();
    }
}

void frmMain::threadRun_Finish() {
    // Every transporter is started, those of a cancelled run included: their
    // files have been made, and only the timers fetch them back.
    for (qsizetype j = 0; j < fileTransporters.size(); ++j) {
        fileTransporters.at(j)->run();
        coopYield();
    }
    dropIdleTransporters();
}

void frmMain::addTransporter(const std::shared_ptr<zvFileTransporter>& transporter) {
    fileTransporters.append(transporter);
    // Told after the poll that found them, outside it.
    connect(transporter.get(), &zvFileTransporter::notPostProcessed, this,
            [this](const QString& message) {
                QTimer::singleShot(0, this,
                                   [message] { dialogs::DisplayDialog(QString(), message); });
            });
    connect(transporter.get(), &zvFileTransporter::adsToTell, this, &frmMain::tellWaitingAdsSoon);
    // Dropped after the tick, never inside it, and all that have finished by
    // then at once. A run walks the list and drops the idle ones itself when it
    // ends.
    connect(transporter.get(), &zvFileTransporter::finished, this, [this] {
        if (m_dropQueued) return;
        m_dropQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_dropQueued = false;
            if (!m_threadRun->isRunning()) dropIdleTransporters();
        });
    });
}

void frmMain::tellWaitingAdsSoon() {
    if (m_tellQueued) return;
    m_tellQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_tellQueued = false;
        tellWaitingAds();
    });
}

void frmMain::tellWaitingAds() {
    AdsToTell::tellNow();
}

void frmMain::dropIdleTransporters() {
    const qsizetype dropped =
        fileTransporters.removeIf([](const auto& transporter) { return transporter->idle(); });
    // What a dropped transporter's poll had counted, before that poll ended,
    // is shown all the same.
    if (AdsToTell::pending()) tellWaitingAdsSoon();
    // Nothing is in flight any more: what the files held goes back to the system.
    HotFolderIo* io = HotFolderIo::current();
    if (io && dropped > 0 && fileTransporters.isEmpty() &&
        zvFileTransporter::filesBeingTakenUp() == 0)
        io->giveBackFreeMemory();
}

int frmMain::filesInFlight() const {
    // Files of the journal still being taken up wait as well.
    int count = zvFileTransporter::filesBeingTakenUp();
    for (const auto& transporter : fileTransporters)
        count += transporter->filesInFlight();
    if (m_making && m_making->FileTransporter) count += m_making->FileTransporter->filesInFlight();
    return count;
}

void frmMain::openTargetFolder(const QString& path) {
    if (path.isEmpty() || QDir::isRelativePath(path) || !QFileInfo(path).isDir()) return;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (m_openedFolders.contains(folder)) return;
    m_openedFolders.insert(folder);
    coop::onMainStack([&folder] { opener::openFolder(folder); });
}

void frmMain::btnCancel_Action() {
    // The controls come back when the worker has ended: it is unwound at its next
    // turn and then starts the transporters.
    m_btnCancel->setEnabled(false);
    m_threadRun->Kill();
}

// ---------------------------------------------------------------------------
// Closing

bool frmMain::FileClose_Action() {
    close();
    return true;
}

void frmMain::closeForQuit() {
    m_appQuitting = true;
    close();
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose(m_appQuitting)) {
        event->ignore();
        return;
    }
    event->accept();
    Event_Close();
}

bool frmMain::confirmQuitWithWaitingAds() {
    // The question counts the ads of a journal still being read, too.
    HotFolderJournal::waitWhileOpening();
    const int waiting = filesInFlight();
    if (waiting == 0) return true;
    const QString question = waiting == 1 ? lang::kDIALOG_QUIT_WAITING_AD()
                                          : lang::kDIALOG_QUIT_WAITING_ADS().arg(waiting);
    return dialogs::DisplayDialog(QString(), question, lang::kCAP_YES(), lang::kCAP_CANCEL(),
                                  QString()) == 0;
}

bool frmMain::Event_CancelClose(bool appQuitting) {
    // Asked once: a close after "Ja" (the quit closing the window) goes through.
    if (appQuitting || killapp) return false;
    // The question counts the ads of a journal still being read, too.
    HotFolderJournal::waitWhileOpening();
    if (filesInFlight() > 0) {
        if (!confirmQuitWithWaitingAds()) return true;
    } else if (dialogs::DisplayDialog(QString(), lang::kDIALOG_QUIT_APP(), lang::kCAP_YES(),
                                      lang::kCAP_CANCEL(), QString()) != 0) {
        return true;
    }
    killapp = true;
    return false;
}

void frmMain::Event_Close() {
    if (killapp) emit quitRequested(0);
}
