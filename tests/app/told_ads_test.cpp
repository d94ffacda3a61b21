// The ads that a poll could not fetch, told by the window whatever comes
// between the count and the poll's end: another transporter finishing first,
// or a quit.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "app/menu_main.h"
#include "postprocessing/ads_to_tell.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_journal.h"
#include "run_fixture.h"
#include "shell_fixture.h"
#include "support/fake_converter.h"
#include "support/fetch_gate.h"
#include "support/transporter_time.h"

namespace {

// Lets the event loop run until every answer of the fetches' thread has come
// back.
void takeAnswers() {
    while (const HotFolderIo* io = HotFolderIo::current()) {
        if (io->waiting() == 0) break;
        QTimer::singleShot(10, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Moves the clock on by a tenth of a second, once every answer of the
// fetches' thread has come back, so that the thread's pace never shows.
void step(TransporterTime& time) {
    takeAnswers();
    time.advance(100);
    QCoreApplication::processEvents();
}

// Moves the clock on, a tenth of a second at a time, until every file of the
// transporter has its fetch handed to the fetches' thread, which a gate holds:
// none is answered within the poll that handed it out, however a busy machine
// cuts the poll into turns. False when that never comes.
bool fetchesHandedOut(TransporterTime& time, const std::weak_ptr<zvFileTransporter>& polled,
                      qsizetype files) {
    const auto handedOut = [&] {
        const auto transporter = polled.lock();
        return transporter && transporter->inFIles.size() == files &&
               std::all_of(transporter->inFIles.begin(), transporter->inFIles.end(),
                           [](const auto& file) { return file->state == zvFile::Fetching; });
    };
    for (int i = 0; i < 200 && !handedOut(); ++i) {
        time.advance(100);
        QCoreApplication::processEvents();
    }
    return handedOut();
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
    failing.reset();

    // Its fetches come back after the poll that handed them out: the ads are
    // counted between its polls.
    FetchGate gate(io);
    ASSERT_TRUE(fetchesHandedOut(time, dropped, 2));
    gate.open();
    takeAnswers();
    ASSERT_TRUE(dropped.lock() && dropped.lock()->idle()) << "its ads have failed";
    ASSERT_TRUE(AdsToTell::pending());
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

// Three ads that an earlier session left in the journal, sent from the ad
// folder, their EPS files since tidied into its sub-folder "Arkiv" and their
// outputs in the out-folder; answers their temporary names.
QStringList leftByAnEarlierSession(const QString& journalFile, const QString& ads,
                                   const QString& in, const QString& out) {
    QStringList tempNames;
    HotFolderJournal earlier(journalFile);
    EXPECT_TRUE(earlier.open());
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
        EXPECT_GT(earlier.add(record), 0);
        for (const auto& [path, content] :
             {std::pair{ads + "/Arkiv/" + record.tempName, QByteArray("eps")},
              std::pair{out + "/" + record.tempName, QByteArray("%PDF output")}}) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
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
        const QStringList tempNames = leftByAnEarlierSession(journalFile, ads, in, out);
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
        ASSERT_EQ(frmMain::current()->fileTransporters.size(), 1);
        const std::weak_ptr<zvFileTransporter> takenUp = frmMain::current()->fileTransporters[0];
        // The fetches come back after the poll that handed them out: the ads
        // are counted between its polls, and the quit or the crash comes before
        // the next one ends.
        FetchGate gate(*HotFolderIo::current());
        ASSERT_TRUE(fetchesHandedOut(time, takenUp, 3));
        gate.open();
        takeAnswers();
        ASSERT_TRUE(takenUp.lock() && takenUp.lock()->idle());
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
