// A run's ads through the hot folders: the transporters kept while files are
// in flight, an output told by the window, and ads left by a cancel or a quit.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/coop.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "run_fixture.h"
#include "support/fake_converter.h"
#include "support/transporter_time.h"

namespace {

TEST_F(Run, OnlyTransportersWithFilesInFlightAreKeptAndStarted) {
    TransporterTime time;
    storeSet("Ett", targetA, "QuarkXPress 8.xx");
    storeHotSet("Hett", targetB);
    openWindow();
    run(); // nothing selected: nothing at all
    EXPECT_TRUE(editors.made.isEmpty());
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_TRUE(opened.folders.isEmpty());
    EXPECT_TRUE(controlsIdle());

    select({0, 1});
    run();
    ASSERT_EQ(window->fileTransporters.size(), 1);
    const auto hot = window->fileTransporters[0];
    EXPECT_EQ(hot->transporterindex, 1);
    EXPECT_EQ(hot->filesInFlight(), 1);
    EXPECT_EQ(window->filesInFlight(), 1);
    hot->stop();

    // A later run starts the one still in flight again.
    select({});
    run();
    EXPECT_EQ(editors.made.size(), 2);
    ASSERT_EQ(window->fileTransporters.size(), 1);
    EXPECT_TRUE(hot->timerActive());
    EXPECT_TRUE(controlsIdle());

    // Once its file is back it says so, and the window lets it go.
    write(hot.get());
    for (int i = 0; i < 5 && !hot->idle(); ++i)
        time.tick(*hot);
    ASSERT_TRUE(hot->idle());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->fileTransporters.isEmpty());
    EXPECT_EQ(window->filesInFlight(), 0);
}

// An output that is a symbolic link: the window tells that its ad was not
// post-processed, once, after the poll that met it.
TEST_F(Run, AnOutputThatIsALinkIsToldByTheWindow) {
    TransporterTime time;
    storeHotSet("Länk", targetA);
    openWindow();
    select({0});
    run();
    ASSERT_EQ(window->fileTransporters.size(), 1);
    const auto hot = window->fileTransporters[0];
    ASSERT_EQ(hot->inFIles.size(), 1);
    const QString link = out + "/" + hot->inFIles[0]->tempName;
    ASSERT_TRUE(QFile::link(root.path() + "/elsewhere", link));
    dialogs.clear();
    time.tick(*hot);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Annonsen " + hot->inFIles[0]->sourceFile +
                          " efterbehandlades inte. Orsak:\nResultatet i utmappen är en symbolisk "
                          "länk: " +
                          link});
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(hot->inFIles[0]->sourceFile));
}

TEST_F(Run, CancelKeepsWhatWasMadeAndItsFilesAreFetchedBack) {
    TransporterTime time;
    storeHotSet("Först", targetA, 100, 101);
    storeHotSet("Sedan", targetB, 100, 101);
    openWindow();
    select({0, 1});
    // Cancelled during the second set's second ad, before its save.
    const auto editor = runCancelledAt(4);
    EXPECT_EQ(editor->callsOf("saveEps").size(), 3);

    // Both sets' transporters were started: every saved ad is in the hot folder.
    ASSERT_EQ(window->fileTransporters.size(), 2);
    EXPECT_EQ(QDir(in).entryList(QDir::Files).size(), 3);
    FakeConverter converter(in, out);
    converter.step();
    for (int tick = 0; tick < 4; ++tick)
        for (const auto& transporter : window->fileTransporters)
            time.tick(*transporter);
    for (const auto& transporter : window->fileTransporters)
        EXPECT_TRUE(transporter->inFIles.isEmpty());
    EXPECT_EQ(QDir(targetA).entryList(QDir::Files),
              (QStringList{"Först_1x100.pdf", "Först_1x101.pdf"}));
    EXPECT_EQ(QDir(targetB).entryList(QDir::Files), QStringList{"Sedan_1x100.pdf"});
    EXPECT_TRUE(controlsIdle());
}

// The program quit while a set is being made: the ads it has made wait for
// their post-processing as the others do, so the quit question counts them,
// and the next start sends them.
TEST_F(Run, AQuitDuringARunLeavesTheAdsMadeToTheNextStart) {
    storeHotSet("Lång", targetA, 100, 120);
    openWindow();
    select({0});
    window->btnRun()->click();
    for (int turn = 0; turn < 40 && editors.made.empty(); ++turn)
        coop::resumeWorker();
    ASSERT_EQ(editors.made.size(), 1);
    const auto saves = [&] { return editors.made[0].editor->callsOf("saveEps").size(); };
    for (int turn = 0; turn < 200 && saves() < 3; ++turn)
        coop::resumeWorker();
    ASSERT_TRUE(coop::workerRunning());
    const int made = epsFiles(targetA);
    ASSERT_GE(made, 3);
    EXPECT_EQ(window->filesInFlight(), made);
    dialogs.answer(1);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].message,
              QString::number(made) +
                  " annonser väntar fortfarande på efterbehandling. Vill du avsluta ändå?");
    // Quit: the run is unwound where it waits, nothing is sent.
    window.reset();
    EXPECT_TRUE(QDir(in).isEmpty());

    HotFolderJournal again(journal.journal().filePath());
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.size(), made);
    HotFolderJournal* before = HotFolderJournal::install(&again);
    const auto takenUp = zvFileTransporter::takeUp();
    HotFolderJournal::install(before);
    EXPECT_EQ(QDir(in).entryList(QDir::Files).size(), made);
    EXPECT_EQ(epsFiles(targetA), 0);
    EXPECT_EQ(again.size(), made);
}

} // namespace
