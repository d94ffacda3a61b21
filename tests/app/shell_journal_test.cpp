// The hot-folder journal at the start: one that cannot be opened or holds
// damaged records, its ads taken up, and a run started while it is read.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_format.h"
#include "shell_fixture.h"

namespace {

// Without its journal the program runs on, making ads without post-processing;
// the message names the file and the reason, once. A journal, or a file beside
// it, that is no plain file is told by its path and what it is, and nothing a
// link points to is written, through the start and the quit.
TEST_F(Shell, AJournalThatCannotBeOpenedIsToldOnceAndTheWindowOpens) {
    shell.reset();
    QTemporaryDir outside;
    const QByteArray userText = "the user's own text";
    write(outside.path() + "/user.txt", userText);
    struct Case {
        const char* suffix;
        std::function<void(const QString& path)> make;
        QString reason; // %1 the file
    };
    const Case cases[] = {
        {"", [](const QString& path) { QDir().mkpath(path); }, "det finns en mapp med det namnet"},
        {"",
         [&](const QString& path) { ASSERT_TRUE(QFile::link(outside.path() + "/user.txt", path)); },
         "det är en symbolisk länk"},
        {".old",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         "%1 är en namngiven kanal (FIFO)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        TempHome caseHome;
        ScriptedDialogs caseDialogs;
        QDir().mkpath(caseHome.programFolder());
        const QString journalFile = HotFolderJournal::fileIn(caseHome.programFolder());
        c.make(journalFile + c.suffix);

        AppShell start([](int) {});
        start.Event_Open();
        // Told once the journal has been read, after the window has shown.
        EXPECT_TRUE(caseDialogs.messages().isEmpty());
        while (HotFolderJournal::anyOpening())
            QCoreApplication::processEvents();
        EXPECT_EQ(
            caseDialogs.messages(),
            QStringList{"Listan över annonser som väntar på efterbehandling (" + journalFile +
                        ") kunde inte öppnas: " + QString(c.reason).arg(journalFile + c.suffix) +
                        ". Rätta till det och starta sedan om Varnola; till dess skapas "
                        "annonserna utan efterbehandling."});
        ASSERT_NE(mainWindow(), nullptr);
        EXPECT_TRUE(mainWindow()->isVisible());
        EXPECT_EQ(HotFolderJournal::current(), nullptr);
        start.quit(0);
    }
    EXPECT_EQ(bytesOf(outside.path() + "/user.txt"), userText);
}

// Records that cannot be read are told once, by their number, with the copy of
// the journal as it was; the journal is used for what it still holds.
TEST_F(Shell, DamagedJournalRecordsAreToldOnceWithTheKeptCopy) {
    shell.reset();
    // Add records whose checksums do not match.
    auto damagedAdd = [](int id) {
        return "0000\tA\t" + QByteArray::number(id) +
               "\t2\t0\tAd.eps\ttmp-0-01010000-00001.pdf\t/a\t/in\t/out\t.pdf\t\n";
    };
    struct Case {
        QByteArray journal;
        const char* message; // %1 the copy
    };
    const Case cases[] = {
        {damagedAdd(1), "1 annons som väntade på efterbehandling kunde inte läsas ur listan. "
                        "Den skadade listan har sparats som %1."},
        {damagedAdd(1) + damagedAdd(2),
         "2 annonser som väntade på efterbehandling kunde inte läsas ur listan. "
         "Den skadade listan har sparats som %1."},
        {QByteArray(600, '\x7f') + "\n" + QByteArray(300, '\x01'),
         "Listan över annonser som väntar på efterbehandling var skadad, och annonser som "
         "väntade kan ha gått förlorade utan att det går att säga hur många. Den skadade listan "
         "har sparats som %1."},
        // Cut inside its first line.
        {"4f1c\tH\t00000000", "Listan över annonser som väntar på efterbehandling var skadad, "
                              "och annonser som väntade kan ha gått förlorade utan att det går "
                              "att säga hur många. Den skadade listan har sparats som %1."},
        // A record whole, without the first line a journal begins with.
        {journalformat::line("A\t1\t2\t0\tAd.eps\ttmp-0-01010000-00001.pdf\t/a\t/in\t/out\t.pdf\t"),
         "Listan över annonser som väntar på efterbehandling var skadad, men ingen annons som "
         "väntade gick förlorad. Den skadade listan har sparats som %1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempHome caseHome;
        ScriptedDialogs caseDialogs;
        QDir().mkpath(caseHome.programFolder());
        const QString journalFile = HotFolderJournal::fileIn(caseHome.programFolder());
        write(journalFile, c.journal);

        AppShell start([](int) {});
        start.Event_Open();
        // Told once the journal is read and its take-up done.
        for (int pass = 0; pass < 1000 && caseDialogs.messages().isEmpty(); ++pass)
            QCoreApplication::processEvents();
        const QString copy = journalFile + ".damaged";
        EXPECT_EQ(caseDialogs.messages(), QStringList{QString::fromUtf8(c.message).arg(copy)});
        EXPECT_TRUE(QFileInfo(copy).isFile());
        ASSERT_NE(mainWindow(), nullptr);
        EXPECT_TRUE(mainWindow()->isVisible());
        EXPECT_NE(HotFolderJournal::current(), nullptr);
        start.Event_Close();
    }
}

TEST_F(Shell, StartUpTakesUpTheJournalAndQuitAsksWhileAdsWait) {
    // An earlier session left one ad in the hot folders.
    QTemporaryDir hot;
    for (const char* folder : {"/ads", "/in", "/out"})
        QDir().mkpath(hot.path() + folder);
    QDir().mkpath(home.programFolder());
    const QString journalFile = HotFolderJournal::fileIn(home.programFolder());
    {
        HotFolderJournal earlier(journalFile);
        ASSERT_TRUE(earlier.open());
        HotFolderRecord record;
        record.state = zvFile::InHotFolder;
        record.name = "Ad.eps";
        record.tempName = "tmp-0-03151407-00001.pdf";
        record.startPath = hot.path() + "/ads";
        record.inFolder = hot.path() + "/in";
        record.outFolder = hot.path() + "/out";
        record.exportExtension = ".pdf";
        earlier.add(record);
        QFile eps(record.startPath + "/" + record.tempName);
        ASSERT_TRUE(eps.open(QIODevice::WriteOnly));
    }

    shell->Event_Open();
    // Read after the window has shown, and taken up while it answers.
    EXPECT_TRUE(HotFolderJournal::anyOpening());
    while (HotFolderJournal::anyOpening())
        QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow()->filesInFlight(), 1);
    while (zvFileTransporter::filesBeingTakenUp() > 0)
        QCoreApplication::processEvents();
    ASSERT_EQ(mainWindow()->fileTransporters.size(), 1);
    EXPECT_TRUE(mainWindow()->fileTransporters[0]->timerActive());
    EXPECT_EQ(mainWindow()->filesInFlight(), 1);

    dialogs.answer(1); // "Avbryt"
    EXPECT_TRUE(menuMain::instance()->dispatch("FileQuit"));
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_TRUE(mainWindow()->isVisible());
    dialogs.answer(0); // "Ja"
    EXPECT_TRUE(menuMain::instance()->dispatch("FileQuit"));
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(
        dialogs.messages(),
        (QStringList{"1 annons väntar fortfarande på efterbehandling. Vill du avsluta ändå?",
                     "1 annons väntar fortfarande på efterbehandling. Vill du avsluta ändå?"}));

    // The ad stays in the journal for the next start.
    shell.reset();
    HotFolderJournal kept(journalFile);
    ASSERT_TRUE(kept.open());
    EXPECT_EQ(kept.size(), 1);
}

// A quit asked for while the journal is still read a few bytes a step counts
// the ads it holds, by the menu as by the window's close box; "Avbryt" keeps
// the program and its journal.
TEST_F(Shell, AQuitWhileTheJournalIsReadCountsItsAds) {
    shell.reset();
    for (const bool byMenu : {true, false}) {
        SCOPED_TRACE(byMenu ? "the menu" : "the close box");
        TempHome caseHome;
        ScriptedDialogs caseDialogs;
        QTemporaryDir hot;
        for (const char* folder : {"/ads", "/in", "/out"})
            QDir().mkpath(hot.path() + folder);
        QDir().mkpath(caseHome.programFolder());
        {
            HotFolderJournal earlier(HotFolderJournal::fileIn(caseHome.programFolder()));
            ASSERT_TRUE(earlier.open());
            HotFolderRecord record;
            record.state = zvFile::InHotFolder;
            record.startPath = hot.path() + "/ads";
            record.inFolder = hot.path() + "/in";
            record.outFolder = hot.path() + "/out";
            record.exportExtension = ".pdf";
            for (int i = 1; i <= 3; ++i) {
                record.name = QString("Ad%1.eps").arg(i);
                record.tempName = QString("tmp-0-03151407-%1.pdf").arg(i, 5, 10, QChar('0'));
                ASSERT_GT(earlier.add(record), 0);
                write(record.startPath + "/" + record.tempName, "eps");
            }
        }
        QList<int> caseExits;
        AppShell start([&caseExits](int code) { caseExits << code; });
        start.bindMenu();
        HotFolderJournal::setOpenStepSize(8);
        start.Event_Open();
        HotFolderJournal::setOpenStepSize(0);
        ASSERT_TRUE(HotFolderJournal::anyOpening());
        caseDialogs.answer(1); // "Avbryt"
        if (byMenu)
            EXPECT_TRUE(menuMain::instance()->dispatch("FileQuit"));
        else
            EXPECT_FALSE(mainWindow()->close());
        EXPECT_TRUE(caseExits.isEmpty());
        EXPECT_EQ(caseDialogs.messages(),
                  QStringList{"3 annonser väntar fortfarande på efterbehandling. Vill du "
                              "avsluta ändå?"});
        start.quit(0);
        HotFolderJournal kept(HotFolderJournal::fileIn(caseHome.programFolder()));
        ASSERT_TRUE(kept.open());
        EXPECT_EQ(kept.size(), 3);
    }
}

// A run started as soon as the window shows, while the journal is still read a
// few bytes a step: its ads wait for the journal inside the worker, the event
// loop going on with the reading, and are then sent through the hot folders;
// nothing tells of a journal missing.
TEST_F(Shell, ARunStartedWhileTheJournalIsReadIsPostProcessed) {
    QTemporaryDir hot;
    const QString target = hot.path() + "/ads", in = hot.path() + "/in", out = hot.path() + "/out";
    for (const QString& folder : {target, in, out})
        QDir().mkpath(folder);
    makeDatabase();
    zvAdObjectSet set(storeSet("Efterbehandlad", target, "QuarkXPress 8.xx"));
    set.converter = 2;
    set.converterFileEnding = ".pdf";
    set.proscriptInFolder = in;
    set.proscriptOutFolder = out;
    ASSERT_TRUE(set.saveData());
    Db::closeDatabase();
    // An earlier session's files, enough for many steps.
    QDir().mkpath(home.programFolder());
    {
        HotFolderJournal earlier(HotFolderJournal::fileIn(home.programFolder()));
        ASSERT_TRUE(earlier.open());
        HotFolderRecord record;
        record.state = zvFile::Failed;
        record.name = "Tidigare.eps";
        record.startPath = target;
        record.inFolder = in;
        record.outFolder = out;
        record.exportExtension = ".pdf";
        for (int i = 1; i <= 400; ++i) {
            record.tempName = QString("tmp-7-03151407-%1.pdf").arg(i, 5, 10, QChar('0'));
            ASSERT_GT(earlier.add(record), 0);
        }
    }
    RecordingEditors editors;
    bool openingAtRun = false;
    editors.prepare = [&](RecordingPageEditor&, int) {
        openingAtRun = HotFolderJournal::anyOpening();
    };
    HotFolderJournal::setOpenStepSize(8);
    shell->Event_Open();
    mainWindow()->listAd()->topLevelItem(0)->setSelected(true);
    mainWindow()->btnRun()->click();
    EXPECT_TRUE(waitForRunEnd(*mainWindow()));
    HotFolderJournal::setOpenStepSize(0);
    EXPECT_TRUE(openingAtRun);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join('\n').toStdString();
    ASSERT_NE(HotFolderJournal::current(), nullptr);
    EXPECT_EQ(QDir(in).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(mainWindow()->filesInFlight(), 1 + zvFileTransporter::filesBeingTakenUp());
}

} // namespace
