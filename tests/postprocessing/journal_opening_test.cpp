// Opening the journal at start: what a stopped program left beside it, files
// that are not what they seem, damaged records and names, and the open in steps.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "journal_samples.h"
#include "platform/coop.h"
#include "platform/plain_files.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_take_up.h"
#include "support/files_below.h"
#include "support/hot_folder_root.h"
#include "support/read_only_folder.h"
#include "support/time_slice_scope.h"
#include "support/transporter_time.h"

namespace {

using namespace journalsamples;

// What a start finds beside the journal after a program stopped while it wrote
// the journal anew: a new file that took the journal's place whole, a new file
// half written, an old file still beside the new.
TEST(HotFolderJournal, WhatARewriteLeftIsTakenOrDroppedAtStart) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> leave;
    };
    const Case cases[] = {
        {"the new file whole, the journal gone",
         [](const QString& path) { ASSERT_TRUE(QFile::rename(path, path + ".new")); }},
        {"the new file half written", [](const QString& path) { write(path + ".new", "00"); }},
        {"the old file beside the new one", [](const QString& path) { write(path + ".old", "x"); }},
        {"only the old file",
         [](const QString& path) { ASSERT_TRUE(QFile::rename(path, path + ".old")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = HotFolderJournal::fileIn(root.path());
        writeJournal(path, {sample("A.eps", zvFile::InHotFolder), sample("B.eps", zvFile::Queued)});
        c.leave(path);
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        EXPECT_EQ(journal.damagedRecords(), 0);
        ASSERT_EQ(journal.size(), 2);
        EXPECT_EQ(journal.records()[1].name, "B.eps");
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{"hotfolder.journal"});
    }
}

// The take-up renames and removes files by the names a record gives, in the
// folders it gives: a record whose EPS name is no plain name with the ending a
// run gives it, whose temporary name is not one the program makes for its
// ending, or whose folders are not absolute paths without "." or ".." parts,
// is damage, counted, kept in the copy and never taken up.
TEST(HotFolderJournal, ARecordWhoseNamesAreNotTheProgramsOwnIsDamage) {
    struct Case {
        QString name;
        QString tempName;
        QString ending;
        bool own;
        QString folder = "/ads/Kampanj"; // the ad's folder, and its document's
        QString inFolder = "/hot/in";
    };
    const QString temp = "tmp-0-03151407-00001.pdf";
    const Case cases[] = {
        {"Ad.eps", temp, ".pdf", true},
        {"Ad.eps", "tmp-12-12312359-1234567", "", true},
        {"Ad.eps", "tmp--1-03151407-00001.pdf", ".pdf", true},
        {"Ad.eps", "tmp-0-03151407-00001.PDF", ".pdf", false},
        {"Ad.eps", "tmp-0-03151407-0001.pdf", ".pdf", false},
        {"Ad.eps", "tmp-0-0315140-00001.pdf", ".pdf", false},
        {"Ad.eps", "tmp--03151407-00001.pdf", ".pdf", false},
        {"Ad.eps", "tmp-0-03151407-00001x.pdf", ".pdf", false},
        {"Ad.eps", "../" + temp, ".pdf", false},
        {"Ad.eps", "tmp-0-03151407-00001/x", "/x", false},
        {"Ad.eps", "user.txt", ".txt", false},
        {"Ad.eps", "", "", false},
        {"../Ad.eps", temp, ".pdf", false},
        {"sub/Ad.eps", temp, ".pdf", false},
        {"..", temp, ".pdf", false},
        {".", temp, ".pdf", false},
        {"", temp, ".pdf", false},
        {QString("Ad") + QChar(0) + ".eps", temp, ".pdf", false},
        {"kund.pdf", temp, ".pdf", false},
        {"Ad.EPS", temp, ".pdf", false},
        {"Ad.eps", temp, ".pdf", true, "/ads//Kampanj/"},
        {"Ad.eps", temp, ".pdf", false, "ads/Kampanj"},
        {"Ad.eps", temp, ".pdf", false, ""},
        {"Ad.eps", temp, ".pdf", false, "/ads/../Users/kund"},
        {"Ad.eps", temp, ".pdf", false, "/ads/./Kampanj"},
        {"Ad.eps", temp, ".pdf", false, "/ads/Kampanj/.."},
        {"Ad.eps", temp, ".pdf", false, "/ads/Kampanj", "/hot/in/.."},
        {"Ad.eps", temp, ".pdf", false, "/ads/Kampanj", "hot/in"},
    };
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    QStringList own;
    int others = 0;
    {
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        for (const Case& c : cases) {
            HotFolderRecord record = sample(c.name, zvFile::InHotFolder);
            record.tempName = c.tempName;
            record.exportExtension = c.ending;
            record.startPath = c.folder;
            record.documentPath = c.folder + "/Ad";
            record.inFolder = c.inFolder;
            ASSERT_GT(journal.add(record), 0);
            if (c.own)
                own << c.tempName;
            else
                ++others;
        }
    }
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    EXPECT_EQ(journal.damagedRecords(), others);
    EXPECT_EQ(journal.damagedCopyPath(), path + ".damaged");
    QStringList read;
    for (const HotFolderRecord& record : journal.records())
        read << record.tempName;
    EXPECT_EQ(read, own);
}

// Records that name a user's files, as a damaged or crafted journal may, in
// every state the take-up acts on: no file of the user's is renamed, removed
// or written.
TEST(HotFolderJournal, ATakeUpNeverTouchesFilesThatAreNotTheProgramsOwn) {
    TransporterTime time;
    const HotFolderRoot folders;
    const QString path = HotFolderJournal::fileIn(folders.root.path());
    write(folders.ads + "/user.txt", "the user's own text");
    write(folders.root.path() + "/outside.txt", "outside");
    write(folders.out + "/user.txt", "an output of the user's");
    const QString elsewhere = folders.root.path() + "/elsewhere";
    QDir().mkpath(elsewhere);
    write(elsewhere + "/Ad.eps", "the user's own EPS file");
    {
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        for (const int32_t state : {int32_t(zvFile::Queued), int32_t(zvFile::InHotFolder),
                                    int32_t(zvFile::Failed), int32_t(zvFile::Superseded)}) {
            for (const char* tempName : {"user.txt", "../outside.txt"}) {
                HotFolderRecord record = sample("Ad.eps", state);
                record.tempName = tempName;
                record.startPath = folders.ads;
                record.inFolder = folders.in;
                record.outFolder = folders.out;
                record.exportExtension = ".txt";
                ASSERT_GT(journal.add(record), 0);
            }
        }
        // Queued, never sent, naming a file of the user's: in the ad folder, and
        // through "..".
        HotFolderRecord userFile = sample("user.txt", zvFile::Queued);
        userFile.startPath = folders.ads;
        userFile.inFolder = folders.in;
        userFile.outFolder = folders.out;
        ASSERT_GT(journal.add(userFile), 0);
        HotFolderRecord throughParent = sample("Ad.eps", zvFile::Queued);
        throughParent.startPath = folders.ads + "/../elsewhere";
        throughParent.inFolder = folders.in;
        throughParent.outFolder = folders.out;
        ASSERT_GT(journal.add(throughParent), 0);
    }
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    EXPECT_EQ(journal.damagedRecords(), 10);
    HotFolderJournal* previous = HotFolderJournal::install(&journal);
    const auto transporters = zvFileTransporter::takeUp();
    for (const auto& transporter : transporters)
        time.tick(*transporter, 5);
    HotFolderJournal::install(previous);
    EXPECT_TRUE(transporters.isEmpty());
    EXPECT_EQ(readAll(folders.ads + "/user.txt"), "the user's own text");
    EXPECT_EQ(readAll(folders.root.path() + "/outside.txt"), "outside");
    EXPECT_EQ(readAll(folders.out + "/user.txt"), "an output of the user's");
    EXPECT_EQ(filesBelow(folders.ads), QStringList{"user.txt"});
    EXPECT_EQ(filesBelow(elsewhere), QStringList{"Ad.eps"});
    EXPECT_EQ(readAll(elsewhere + "/Ad.eps"), "the user's own EPS file");
    EXPECT_TRUE(filesBelow(folders.in).isEmpty());
}

// The journal and the two files that writing it anew leaves beside it are
// regular files or nothing. Anything else in their place (a link to a file, a
// dangling link, a folder, a pipe) keeps the journal from being opened and is
// told by its path and what it is: nothing a link points to is read, written,
// emptied or made, and no pipe holds up the start.
TEST(HotFolderJournal, AJournalOrAFileBesideItThatIsNoPlainFileIsToldAndLeftAsItIs) {
    struct Kind {
        const char* name;
        QString journalReason; // for the journal itself
        QString besideReason;  // %1 the file beside the journal
        std::function<void(const QString& path, const QString& outside)> make;
    };
    const auto link = [](const QString& target, const QString& path) {
        ASSERT_TRUE(QFile::link(target, path));
    };
    const Kind kinds[] = {
        {"a link to a file", "det är en symbolisk länk", "%1 är en symbolisk länk",
         [&](const QString& path, const QString& outside) { link(outside + "/user.txt", path); }},
        {"a dangling link", "det är en symbolisk länk", "%1 är en symbolisk länk",
         [&](const QString& path, const QString& outside) { link(outside + "/none", path); }},
        {"a folder", "det finns en mapp med det namnet", "%1 är en mapp",
         [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkpath(path + "/inside")); }},
        {"a pipe", "det är en namngiven kanal (FIFO)", "%1 är en namngiven kanal (FIFO)",
         [](const QString& path, const QString&) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         }},
    };
    const QByteArray userText = "the user's own text\n";
    // Beside a journal with one file in flight, and where the journal is
    // missing, as when a stopped program left only what is beside it.
    for (const char* suffix : {"", ".new", ".old"}) {
        for (const bool journalThere : {true, false}) {
            const bool beside = *suffix != '\0';
            if (!beside && !journalThere) continue;
            for (const Kind& kind : kinds) {
                SCOPED_TRACE(std::string(kind.name) + " at the journal" + suffix +
                             (journalThere ? "" : ", no journal"));
                QTemporaryDir root, outside;
                write(outside.path() + "/user.txt", userText);
                const QString path = HotFolderJournal::fileIn(root.path());
                if (beside && journalThere)
                    writeJournal(path, {sample("A.eps", zvFile::InHotFolder)});
                const QByteArray journalBefore = readAll(path);
                kind.make(path + suffix, outside.path());

                HotFolderJournal journal(path);
                EXPECT_FALSE(journal.open());
                EXPECT_EQ(journal.errorString(), beside
                                                     ? QString(kind.besideReason).arg(path + suffix)
                                                     : kind.journalReason);
                EXPECT_EQ(journal.add(sample("B.eps", zvFile::Queued)), 0);
                EXPECT_EQ(readAll(outside.path() + "/user.txt"), userText);
                EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                          QStringList{"user.txt"});
                // The journal as it was; nothing moved into its place, nor made there.
                if (beside) {
                    EXPECT_EQ(readAll(path), journalBefore);
                    EXPECT_EQ(plainfiles::exists(path), journalThere);
                }
                EXPECT_FALSE(!beside && QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
                EXPECT_TRUE(plainfiles::exists(path + suffix));
                EXPECT_FALSE(plainfiles::exists(path + ".damaged"));
            }
        }
    }
}

// A journal that cannot be written is not opened, and what is there is left as
// it is.
TEST(HotFolderJournal, AJournalThatCannotBeWrittenIsNotOpened) {
    QTemporaryDir readOnlyRoot;
    ReadOnlyFolder readOnly(readOnlyRoot.path());
    if (!readOnly.holds()) GTEST_SKIP() << "nothing here can make a folder read-only";
    HotFolderJournal unwritable(HotFolderJournal::fileIn(readOnlyRoot.path()));
    EXPECT_FALSE(unwritable.open());
    EXPECT_FALSE(unwritable.errorString().isEmpty());
}

// The journal read a few bytes a step through the event loop, in every case an
// open meets (a plain file, damage that is copied and written anew, ids
// numbered anew, a file that cannot be opened): what it opens to is what an
// open at once gives.
TEST(HotFolderJournal, AnOpenInStepsComesToWhatAnOpenAtOnceDoes) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"whole",
         [](const QString& path) {
             writeJournal(path, {sample("A.eps", zvFile::InHotFolder), sample("B.eps", 1)});
         }},
        {"damaged",
         [](const QString& path) {
             writeJournal(path, {sample("A.eps", zvFile::InHotFolder), sample("B.eps", 1)});
             QByteArray text = readAll(path);
             text.replace("B.eps", "C.eps");
             write(path, text + "garbage\n");
         }},
        {"ids grown far",
         [](const QString& path) {
             writeJournal(path, {sample("A.eps", zvFile::InHotFolder)});
             write(path,
                   journalLine("A\t9007199254740992\t2\t0\tBig.eps\ttmp-1-03151407-00001.pdf\t"
                               "/a\t/i\t/o\t.pdf\t"),
                   QIODevice::Append);
         }},
        {"a folder", [](const QString& path) { QDir().mkpath(path); }},
    };
    HotFolderJournal::setOpenStepSize(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir atOnceRoot, inStepsRoot;
        const QString atOncePath = HotFolderJournal::fileIn(atOnceRoot.path());
        const QString inStepsPath = HotFolderJournal::fileIn(inStepsRoot.path());
        c.make(atOncePath);
        c.make(inStepsPath);

        HotFolderJournal atOnce(atOncePath);
        const bool opened = atOnce.open();
        HotFolderJournal inSteps(inStepsPath);
        int answers = 0, steps = 0;
        bool openedInSteps = false;
        inSteps.openInSteps([&](bool answer) {
            ++answers;
            openedInSteps = answer;
        });
        while (inSteps.opening()) {
            ++steps;
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(openedInSteps, opened);
        EXPECT_GT(steps, opened ? 3 : 0);
        EXPECT_FALSE(HotFolderJournal::anyOpening());
        EXPECT_EQ(inSteps.errorString(),
                  QString(atOnce.errorString()).replace(atOncePath, inStepsPath));
        EXPECT_EQ(inSteps.damagedRecords(), atOnce.damagedRecords());
        EXPECT_EQ(readAll(inStepsPath), readAll(atOncePath));
        EXPECT_EQ(readAll(inStepsPath + ".damaged"), readAll(atOncePath + ".damaged"));
        QStringList atOnceNames, inStepsNames;
        for (const HotFolderRecord& record : atOnce.records())
            atOnceNames << QString::number(record.id) + record.name;
        for (const HotFolderRecord& record : inSteps.records())
            inStepsNames << QString::number(record.id) + record.name;
        EXPECT_EQ(inStepsNames, atOnceNames);
        if (opened) {
            EXPECT_GT(inSteps.add(sample("N.eps", zvFile::Queued)), 0);
        }
    }
    HotFolderJournal::setOpenStepSize(0);
}

// A run started while the journal is still being read waits for it, inside the
// worker, while the event loop goes on with the reading; outside the worker the
// rest is read at once. Either way its file is recorded, and never under a
// temporary name that the journal holds from the session before.
TEST(HotFolderJournal, AFileQueuedWhileTheJournalOpensWaitsForItAndIsRecorded) {
    TransporterTime time;
    const TimeSliceScope everyYield;
    const HotFolderRoot folders;
    const QDateTime minute(QDate(2026, 3, 15), QTime(14, 7));
    zvFileTransporter probe(2, false, folders.in, folders.out, "pdf", 0, false);
    probe.setClock([&] { return minute; });
    const int counter = probe.getTempName().section('-', 3, 3).section('.', 0, 0).toInt();
    const QString waitingName =
        QString("tmp-0-03151407-%1.pdf").arg(counter + 1, 5, 10, QChar('0'));
    for (const bool inWorker : {true, false}) {
        SCOPED_TRACE(inWorker ? "in the worker" : "on the main stack");
        QTemporaryDir root;
        const QString path = HotFolderJournal::fileIn(root.path());
        // A file of the session before, still with the converter, and many more.
        QList<HotFolderRecord> earlier;
        for (int i = 0; i < 40; ++i) {
            HotFolderRecord record = sample(QString("Earlier-%1.eps").arg(i), zvFile::InHotFolder);
            record.startPath = folders.ads;
            record.inFolder = folders.in;
            record.outFolder = folders.out;
            record.tempName =
                i == 0 ? waitingName : QString("tmp-9-03151407-%1.pdf").arg(i, 5, 10, QChar('0'));
            earlier << record;
        }
        writeJournal(path, earlier);
        write(folders.in + "/" + waitingName, "with the converter");

        HotFolderJournal::setOpenStepSize(64);
        HotFolderJournal journal(path);
        std::unique_ptr<JournalTakeUp> takeUp;
        HotFolderJournal* previous = HotFolderJournal::install(nullptr);
        // As the start does: installed, and its names taken up, once read.
        journal.openInSteps([&](bool opened) {
            ASSERT_TRUE(opened);
            HotFolderJournal::install(&journal);
            takeUp = std::make_unique<JournalTakeUp>();
        });
        zvFileTransporter transporter(2, false, folders.in, folders.out, "pdf", 0, false);
        transporter.setClock([&] { return minute; });
        write(folders.ads + "/Ny.eps", "Ny");
        auto file = std::make_shared<zvFile>(folders.ads + "/Ny");
        bool openingWhenQueued = false;
        const auto queue = [&] {
            openingWhenQueued = journal.opening();
            transporter.appendFile(file);
        };
        if (inWorker)
            EXPECT_TRUE(coop::runCooperatively(queue));
        else
            queue();
        HotFolderJournal::setOpenStepSize(0);
        EXPECT_TRUE(openingWhenQueued);
        EXPECT_FALSE(journal.opening());
        EXPECT_EQ(transporter.notSent(), 0) << transporter.notSentReason().toStdString();
        EXPECT_NE(file->journalId, 0);
        EXPECT_NE(file->tempName, waitingName);
        EXPECT_EQ(journal.size(), 41);
        takeUp.reset();
        HotFolderJournal::install(previous);
        QFile::remove(folders.in + "/" + waitingName);
        QFile::remove(folders.ads + "/Ny.eps");
    }
}

} // namespace
