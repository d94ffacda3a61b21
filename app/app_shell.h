#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "model/instance_lock.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_take_up.h"

class frmMain;

// The application's life: the Open event that makes the program ready and opens
// the main window, the help command, the quit and the Close event. The
// application object forwards its events here.
class AppShell : public QObject {
    Q_OBJECT
public:
    // exitLoop ends the event loop with a code; QCoreApplication::exit when empty.
    explicit AppShell(std::function<void(int)> exitLoop = {}, QObject* parent = nullptr);
    // Releases the main window with its transporters; their files in flight stay
    // in the journal.
    ~AppShell() override;

    // Binds the application's menu commands (help, quit).
    void bindMenu();

    // Product name, application-data folder, the lock of the data home, fonts,
    // settings, database, main window, and the files in flight of the journal
    // taken up again, after the window has shown, in steps while it answers.
    // While another program holds the lock, here or on another computer, it
    // says so and quits, touching nothing of the data home. Where no lock file
    // can be made it says so and opens no journal.
    void Event_Open();
    // Purges the temporary folder and saves the settings; once, and only after
    // a start that got the data home.
    void Event_Close();
    // Opens the help page in the viewer; always handled.
    bool Hjalpvarnolahjalp_Action();

    // Ends the program: a run going on is cancelled, the main window closes
    // without a question, the Close event runs and the event loop is asked to end.
    // Only the first request acts.
    void quit(int exitCode);

    bool quitRequested() const { return m_quitting; }
    int exitCode() const { return m_exitCode; }

    // The help page: "helpfiles/index.html" in the folder that holds the program.
    static QString helpPage();

private:
    // Opens the journal in steps after the window has shown.
    void openJournal(const QString& dataFolder, frmMain* window);
    // Tells of a journal that cannot be opened or of records that could not be
    // read, and gives its files in flight to the window.
    void journalOpened(bool opened, frmMain* window);

    std::function<void(int)> m_exitLoop;
    // Released last, after the journal.
    std::unique_ptr<InstanceLock> m_lock;
    // The files in flight, kept for the next start.
    std::unique_ptr<HotFolderJournal> m_journal;
    // Goes before the journal.
    std::unique_ptr<JournalTakeUp> m_takeUp;
    // The thread of the fetches' file work; goes after the window's transporters.
    std::unique_ptr<HotFolderIo> m_io;
    // The lock was taken (or there is none to be had): the program works on its
    // data home.
    bool m_ownsDataHome = false;
    bool m_quitting = false;
    bool m_closed = false;
    int m_exitCode = 0;
};
