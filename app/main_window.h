#pragma once

#include <QList>
#include <QMainWindow>
#include <QSet>
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/alternating_list.h"

class QPushButton;
class zvAdObjectSet;
class zvSuperAdObjectSet;
class zvFileTransporter;

// The main window's cooperative worker: Run starts the window's handler as the
// program's one worker (on the main thread, on a stack of its own, resumed by
// the event loop) and returns at once; Kill stops it at its next resume, after
// which its finish handler still runs; ended tells the end of either.
class threadRun : public QObject {
    Q_OBJECT
public:
    explicit threadRun(QObject* parent = nullptr);
    ~threadRun() override;

    // False when the worker was running already and so was not started again.
    bool Run();
    void Kill();
    // Unwinds the worker at once, without its finish handler: the window closes.
    void Stop();
    bool isRunning() const { return m_running; }

    std::function<void()> runHandler;
    std::function<void()> finishHandler;

signals:
    // completed: the run handler ran to its end.
    void ended(bool completed);

private:
    bool m_running = false;
};

// The list of ad sets: the window's handlers hear its Open and DoubleClick.
class AdSetList : public TuvelinAlternatingList {
    Q_OBJECT
public:
    using TuvelinAlternatingList::TuvelinAlternatingList;

    std::function<void()> onOpen;
    std::function<void()> onDoubleClick;

protected:
    void Open() override;
    void DoubleClick() override;
};

// The main window: the list of ad sets with its commands (add, delete,
// duplicate) and the run of the selected sets. It exists once.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The open main window; when none is open, a new one, kept until
    // releaseInstance.
    static frmMain* instance();
    // Deletes the window that instance made, if it is still there.
    static void releaseInstance();
    // The open main window, or null: never makes one.
    static frmMain* current();

    AdSetList* listAd() const { return m_listAd; }
    QPushButton* btnAdd() const { return m_btnAdd; }
    QPushButton* btnRun() const { return m_btnRun; }
    QPushButton* btnDelete() const { return m_btnDelete; }
    QPushButton* btnDuplicate() const { return m_btnDuplicate; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    threadRun* worker() const { return m_threadRun; }

    // Reads the list of ad sets again; a failed read keeps the rows it had.
    void getAdSets();
    void updateAdsets(const QList<zvSuperAdObjectSet>& sets);

    // The id of the set a row lists; 0 for no such row.
    int32_t rowSetId(int row) const;

    // Closes the window without the quit question: the application is quitting.
    void closeForQuit();

    // The transporters of the runs and of the journal, started or not, for as
    // long as they have files queued or in flight.
    QList<std::shared_ptr<zvFileTransporter>> fileTransporters;
    // Keeps a transporter in fileTransporters until it has nothing more to do.
    void addTransporter(const std::shared_ptr<zvFileTransporter>& transporter);
    // Drops the transporters with nothing queued and nothing in flight.
    void dropIdleTransporters();
    // Shows the ads that could not be post-processed (AdsToTell): now, or
    // from the event loop once the current event is done.
    void tellWaitingAds();
    void tellWaitingAdsSoon();
    // The ads that wait for their post-processing.
    int filesInFlight() const;
    // While ads wait for their post-processing, asks whether to quit all the
    // same; true when nothing waits or the answer is yes. Those that wait are
    // left to the journal.
    bool confirmQuitWithWaitingAds();
    // The user has answered yes to the quit question.
    bool killapp = false;

signals:
    // The user chose to quit the program by closing this window.
    void quitRequested(int exitCode);

public:
    void listAd_Open();
    void listAd_DoubleClick();
    void btnAdd_Action();
    void btnRun_Action();
    void btnDelete_Action();
    void btnDuplicate_Action();
    void btnCancel_Action();
    void threadRun_Run();
    // After the sets, also when the run was cancelled: starts the transporters.
    void threadRun_Finish();
    bool FileClose_Action();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct SelectedRow {
        int32_t row;
        int32_t setId;
    };
    QList<SelectedRow> selectedRows() const;

    void buildControls();
    void AddMenuHandlers();
    // True keeps the window open.
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();
    // The list and the add, delete and duplicate buttons usable; Cancel the opposite.
    void setIdle(bool idle);
    // Opens the set's target folder, once per run for each folder.
    void openTargetFolder(const QString& path);

    AdSetList* m_listAd = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnRun = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnDuplicate = nullptr;
    QPushButton* m_btnCancel = nullptr;
    threadRun* m_threadRun = nullptr;

    // The rows selected when Run was pressed, with their sets' ids.
    QList<SelectedRow> m_runRows;
    // The set whose ads the run is making; null between sets. Its ads made so
    // far wait for their post-processing too, before its transporter joins
    // the list.
    const zvAdObjectSet* m_making = nullptr;
    // The target folders this run has opened.
    QSet<QString> m_openedFolders;
    bool m_appQuitting = false;
    bool m_dropQueued = false;
    bool m_tellQueued = false;
};
