// The ads that a poll could not fetch, told by the window whatever comes
// between the count and the poll's end: another transporter finishing first,
// or a quit.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/menu_main.h"
#include "postprocessing/ads_to_tell.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_journal.h"
#include "run_fixture.h"
#include "shell_fixture.h"
#include "support/fake_converter.h"
#include "support/transporter_time.h"

namespace {

// Lets the event loop take every answer of the fetches' thread.
void takeEveryAnswer() {
    while (const HotFolderIo* io = HotFolderIo::current()) {
        if (io->waiting() == 0) break;
        QTimer::singleShot(10, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Moves the clock on by a tenth of a second, once every answer of the
// fetches' thread has come back, so that the thread's pace never shows.
void step(TransporterTime& time) {
    takeEveryAnswer();
    time.advance(100);
    QCoreApplication::processEvents();
}

// Ads sent from the folder, their EPS files then tidied into a sub-folder:
// the fetch of each output fails.
std::shared_ptr<zvFileTransporter> sendFrom(const QString& folder, const QString& in,
                                            const QString& out, int index,
                                            const QStringList& names) {
    auto transporter = std::make_shared<zvFileTransporter>(1, false, in, out, "pdf", index, false);
    for (const QString& name : names) {
        QFile eps(folder + "/" + name + ".eps");
        EXPECT_TRUE(eps.open(QIODevice::WriteOnly));
        eps.write("eps");
        eps.close();
        transporter->appendFile(std::make_shared<zvFile>(folder + "/" + name));
    }
    return transporter;
}

// Holds back the fetches' answers until let go: a job of its own, given to the
// fetches' thread before them, waits. A poll that gives out fetches then ends
// before any is answered and its ad counted, however many turns a busy
// machine cuts it into.
class HeldAnswers {
public:
    HeldAnswers() {
        HotFolderIo::current()->submit<int>(
            [held = m_held] {
                while (held->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return 0;
            },
            nullptr, [](int) {});
    }
    ~HeldAnswers() { m_held->store(false); }
    HeldAnswers(const HeldAnswers&) = delete;
    HeldAnswers& operator=(const HeldAnswers&) = delete;

    // Moves the clock on until every file of the transporter waits for its
    // fetch and the poll that gave them out has ended; then lets the answers
    // come, and takes them without moving the clock, so that no other poll
    // ends meanwhile.
    bool answerOnceFetching(TransporterTime& time, const zvFileTransporter& transporter) {
        const auto fetching = [&transporter] {
            for (const auto& file : transporter.inFIles)
                if (file->state != zvFile::Fetching) return false;
            return !transporter.inFIles.isEmpty();
        };
        for (int i = 0; i < 200 && !fetching(); ++i)
            time.advance(100);
        while (zvFileTransporter::pollDue())
            QCoreApplication::processEvents();
        m_held->store(false);
        takeEveryAnswer();
        return fetching() || transporter.idle();
    }

private:
    std::shared_ptr<std::atomic<bool>> m_held = std::make_shared<std::atomic<bool>>(true);
};

void tidyAway(const zvFileTransporter& transporter, const QString& folder) {
    QDir().mkpath(folder + "/Arkiv");
    for (const auto& file : transporter.inFIles)
        EXPECT_TRUE(
            QDir().rename(folder + "/" + file->tempName, folder + "/Arkiv/" + file->tempName));
}

// A transporter whose ads failed has nothing more to do, but tells them only
// at the end of its next poll. Another transporter that finishes before then
// has the window drop every idle one: the ads are told all the same.
TEST_F(Run, AnIdleTransporterDroppedBeforeItsPollEndsStillTellsItsAds) {
    TransporterTime time;
    HotFolderIo io;
    HotFolderIo* before = HotFolderIo::install(&io);
    openWindow();
    // The one that finishes first is a poll interval's half ahead.
    const auto ahead = sendFrom(targetB, in, out, 0, {"B"});
    window->addTransporter(ahead);
    ahead->run();
    time.advance(zvFileTransporter::pollInterval() / 2);
    auto failing = sendFrom(targetA, in, out, 1, {"A1", "A2"});
    window->addTransporter(failing);
    failing->run();
    FakeConverter(in, out).step();
    tidyAway(*failing, targetA);
    const QStringList tempNames = {failing->inFIles[0]->tempName, failing->inFIles[1]->tempName};
    const std::weak_ptr<zvFileTransporter> dropped = failing;
    {
        HeldAnswers held;
        ASSERT_TRUE(held.answerOnceFetching(time, *failing));
    }
    failing.reset();
    ASSERT_TRUE(dropped.lock() && dropped.lock()->idle()) << "its ads have failed";
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "its poll has not ended";
    for (int i = 0; i < 200 && !window->fileTransporters.isEmpty(); ++i)
        step(time);
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_TRUE(dropped.expired());
    QCoreApplication::processEvents();
    EXPECT_EQ(QDir(targetB).entryList(QDir::Files), QStringList{"B.pdf"});

    ASSERT_EQ(dialogs.shown().size(), 1);
    const QString told = dialogs.shown()[0].message + '\n' + dialogs.shown()[0].details;
    for (const QString& name : tempNames)
        EXPECT_TRUE(told.contains(targetA + "/" + name) &&
                    told.contains("Resultatet ligger kvar i utmappen: " + out + "/" + name))
            << told.toStdString();
    EXPECT_EQ(journal.journal().size(), 0);
    HotFolderIo::install(before);
}

// Three ads of an earlier session in the journal, their outputs delivered and
// their EPS files tidied into "Arkiv" since; answers their temporary names.
QStringList leaveEarlierSession(const QString& journalFile, const QString& ads, const QString& in,
                                const QString& out) {
    QStringList tempNames;
    HotFolderJournal earlier(journalFile);
    if (!earlier.open()) return tempNames;
    for (int i = 1; i <= 3; ++i) {
        HotFolderRecord record;
        record.state = zvFile::InHotFolder;
        record.name = QString("Ad%1.eps").arg(i);
        record.tempName = QString("tmp-0-03151407-%1.pdf").arg(i, 5, 10, QChar('0'));
        record.startPath = ads;
        record.inFolder = in;
        record.outFolder = out;
        record.exportExtension = ".pdf";
        record.startFolder = folderIdentityOf(ads);
        if (earlier.add(record) == 0) return tempNames;
        for (const auto& [path, bytes] : {std::pair{ads + "/Arkiv/", "eps"}, {out + "/", "%PDF"}}) {
            QFile file(path + record.tempName);
            if (file.open(QIODevice::WriteOnly)) file.write(bytes);
        }
        tempNames << record.tempName;
    }
    return tempNames;
}

// Ads that an earlier session left, their EPS files tidied away before this
// start: the fetch of each fails, and the program quits before the poll that
// counted them ends. The quit shows them first; where the program ends
// without a word (a crash), the next start shows them.
TEST_F(Shell, AdsCountedForAMessageAreShownBeforeTheProgramQuitsOrAtTheNextStart) {
    shell.reset();
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "a crash" : "a quit");
        TransporterTime time;
        TempHome caseHome;
        ScriptedDialogs caseDialogs;
        QTemporaryDir hot;
        const QString ads = hot.path() + "/ads", in = hot.path() + "/in", out = hot.path() + "/out";
        for (const QString& folder : {ads, ads + "/Arkiv", in, out})
            QDir().mkpath(folder);
        QDir().mkpath(caseHome.programFolder());
        const QString journalFile = HotFolderJournal::fileIn(caseHome.programFolder());
        const QStringList tempNames = leaveEarlierSession(journalFile, ads, in, out);
        ASSERT_EQ(tempNames.size(), 3);
        QList<int> caseExits;
        const auto start = [&caseExits] {
            auto started =
                std::make_unique<AppShell>([&caseExits](int code) { caseExits << code; });
            started->bindMenu();
            started->Event_Open();
            while (HotFolderJournal::anyOpening() || zvFileTransporter::filesBeingTakenUp() > 0)
                QCoreApplication::processEvents();
            return started;
        };
        auto session = start();
        const auto allFailed = [] {
            const frmMain* shown = frmMain::current();
            return shown && !shown->fileTransporters.isEmpty() &&
                   shown->fileTransporters[0]->idle();
        };
        ASSERT_TRUE(frmMain::current() && !frmMain::current()->fileTransporters.isEmpty());
        {
            HeldAnswers held;
            ASSERT_TRUE(held.answerOnceFetching(time, *frmMain::current()->fileTransporters[0]));
        }
        ASSERT_TRUE(allFailed());
        ASSERT_TRUE(AdsToTell::pending());
        ASSERT_TRUE(caseDialogs.shown().isEmpty()) << "the poll has not ended";
        if (crash) {
            // Nothing is shown; the journal keeps every ad counted.
            session.reset();
            {
                HotFolderJournal kept(journalFile);
                ASSERT_TRUE(kept.open());
                EXPECT_EQ(kept.size(), 3);
            }
            session = start();
            for (int i = 0; i < 20 && caseDialogs.shown().isEmpty(); ++i)
                step(time);
            session->quit(0);
        } else {
            EXPECT_TRUE(menuMain::instance()->dispatch("FileQuit"));
        }
        EXPECT_EQ(caseExits, QList<int>{0});

        QString told;
        for (const ScriptedDialogs::Shown& box : caseDialogs.shown())
            told += box.message + '\n' + box.details + '\n';
        for (const QString& name : tempNames)
            EXPECT_EQ(told.count("EPS-filen finns inte kvar under sitt tillfälliga namn i "
                                 "annonsens mapp, så resultatet hämtades inte dit. Mappen kan ha "
                                 "flyttats eller bytts ut: " +
                                 ads + "/" + name),
                      1)
                << told.toStdString();
        session.reset();
        HotFolderJournal shown(journalFile);
        ASSERT_TRUE(shown.open());
        EXPECT_EQ(shown.size(), 0);
    }
}

} // namespace
