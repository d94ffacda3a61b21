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

// Damage counts the waiting ads that could not be read, not lines, and every
// damaged journal is kept in a copy of its own.
TEST(HotFolderJournal, DamageCountsTheAdsLostAndKeepsEveryCopy) {
    // A record whose checksum no longer fits, with the state records after it.
    const auto damagedAdd = [](int id) {
        QByteArray line = journalLine("A\t" + QByteArray::number(id) +
                                      "\t1\t0\tSkadad.eps\ttmp-9\t/a\t/i\t/o\t.pdf\t");
        line[0] = line[0] == '0' ? '1' : '0';
        return line + journalLine("S\t" + QByteArray::number(id) + "\t2") +
               journalLine("S\t" + QByteArray::number(id) + "\t-1");
    };
    struct Case {
        const char* name;
        QByteArray appended;
        int lost;
    };
    QByteArray sixDamaged;
    for (int id = 10; id < 16; ++id)
        sixDamaged += damagedAdd(id);
    const Case cases[] = {
        {"two lines of garbage", "garbage\n\t\n", 0},
        {"a second addition with the first one's id",
         journalLine("A\t1\t2\t0\tAndra.eps\ttmp-0-03151407-00002.pdf\t/a\t/i\t/o\t.pdf\t"), 1},
        {"six additions damaged, with their state records", sixDamaged, 6},
        {"a damaged addition of a file that left later", damagedAdd(20) + journalLine("R\t20"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = HotFolderJournal::fileIn(root.path());
        writeJournal(path, {sample("Först.eps", zvFile::InHotFolder)});
        write(path, c.appended, QIODevice::Append);
        const QByteArray damaged = readAll(path);
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        EXPECT_EQ(journal.damagedRecords(), c.lost);
        EXPECT_EQ(journal.damagedCopyPath(), path + ".damaged");
        EXPECT_EQ(readAll(path + ".damaged"), damaged);
        ASSERT_EQ(journal.size(), 1);
        EXPECT_EQ(journal.records()[0].name, "Först.eps");

        // Damaged again at the next start: a copy of its own beside the first.
        write(path, c.appended, QIODevice::Append);
        HotFolderJournal again(path);
        ASSERT_TRUE(again.open());
        EXPECT_EQ(again.damagedCopyPath(), path + ".damaged.2");
        EXPECT_EQ(readAll(path + ".damaged"), damaged);
        EXPECT_EQ(again.size(), 1);
        // Damage after the length the first line gives is counted by itself:
        // what the take-up finds of the files before it changes nothing.
        HotFolderJournal* previous = HotFolderJournal::install(&again);
        {
            TransporterTime time;
            JournalTakeUp takeUp;
            takeUp.finish();
        }
        EXPECT_EQ(again.damagedRecords(), c.lost);
        HotFolderJournal::install(previous);
    }
}

// Six ads made and sent by a run, as its journal holds them, and the same file
// cut, overwritten or written twice: the ads that could not be read back are
// counted (or, where nothing can count them, told as uncounted) and the file is
// kept as it was; a record written twice and a write that a stopped program did
// not finish lose nothing.
TEST(HotFolderJournal, AJournalCutShortOrFullOfNoiseTellsTheAdsItLost) {
    QTemporaryDir made;
    const QString madePath = HotFolderJournal::fileIn(made.path());
    HotFolderJournal made6(madePath);
    ASSERT_TRUE(made6.open());
    QList<qint64> ids;
    for (int i = 1; i <= 6; ++i)
        ids << made6.add(sample(QString("Ad-%1.eps").arg(i), zvFile::Queued));
    for (const qint64 id : ids)
        ASSERT_TRUE(made6.setState(id, zvFile::InHotFolder));
    // The program stopped after a turn of the event loop.
    QCoreApplication::processEvents();
    const QByteArray whole = readAll(madePath);
    const qsizetype firstLine = whole.indexOf('\n') + 1;
    const qsizetype fifthAdd = whole.indexOf("\tA\t5\t") - 4;
    QRandomGenerator random(36);
    QByteArray noise(whole.size(), '\0');
    for (char& c : noise)
        c = char(random.bounded(256));
    const QByteArray addLine = whole.mid(fifthAdd, whole.indexOf('\n', fifthAdd) + 1 - fifthAdd);
    QByteArray headerByte = whole;
    headerByte[12] = headerByte[12] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        QByteArray journal;
        bool damaged; // copied and told
        int lost;
        bool uncounted;
        int read; // files in flight read back
    };
    const Case cases[] = {
        {"cut at two thirds", whole.left(whole.size() * 2 / 3), true, 2, false, 4},
        {"cut after a whole record", whole.left(fifthAdd), true, 2, false, 4},
        {"the additions cut out", whole.left(firstLine) + whole.mid(whole.indexOf("\tS\t") - 4),
         true, 6, false, 0},
        {"no first line, the additions cut out", whole.mid(whole.indexOf("\tS\t") - 4), true, 6,
         false, 0},
        {"random bytes", noise, true, 0, true, 0},
        {"random bytes after the first line", whole.left(firstLine) + noise.mid(firstLine), true, 6,
         false, 0},
        {"cut inside the first line", whole.left(firstLine / 2), true, 0, true, 0},
        {"cut one byte into the file", whole.left(1), true, 0, true, 0},
        {"zeros from inside the first line to the end",
         whole.left(10) + QByteArray(whole.size() - 10, '\0'), true, 0, true, 0},
        {"zeros from the first byte to the end", QByteArray(whole.size(), '\0'), true, 0, true, 0},
        {"one damaged byte in the first line, every record whole", headerByte, true, 0, false, 6},
        {"no first line, every record whole", whole.mid(firstLine), true, 0, false, 6},
        {"an addition written twice", whole + addLine, false, 0, false, 6},
        {"a torn record of a stopped program", whole + addLine.left(20), false, 0, false, 6},
    };
    // Two thirds of this journal end inside the fifth addition.
    ASSERT_GT(whole.size() * 2 / 3, fifthAdd);
    ASSERT_LT(whole.size() * 2 / 3, fifthAdd + addLine.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = HotFolderJournal::fileIn(root.path());
        write(path, c.journal);
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        EXPECT_EQ(journal.damaged(), c.damaged);
        EXPECT_EQ(journal.damagedRecords(), c.lost);
        EXPECT_EQ(journal.lossUncounted(), c.uncounted);
        EXPECT_EQ(journal.size(), c.read);
        if (c.damaged) {
            EXPECT_EQ(journal.damagedCopyPath(), path + ".damaged");
            EXPECT_EQ(readAll(path + ".damaged"), c.journal);
        } else {
            EXPECT_TRUE(journal.damagedCopyPath().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(path + ".damaged"));
        }
        // Told once: the file written anew holds what was read, whole.
        HotFolderJournal again(path);
        ASSERT_TRUE(again.open());
        EXPECT_FALSE(again.damaged());
        EXPECT_EQ(again.damagedRecords(), 0);
        EXPECT_FALSE(again.lossUncounted());
        EXPECT_EQ(again.size(), c.read);
    }
}

// A journal cut where it had records of files that left and of files added
// after them: the files read back that the take-up finds fetched, with nothing
// of them left but their results, had left, and fill no place of the ads that
// were lost. The ads lost are counted right, and
// the files they left under the program's temporary names are told by their
// folder.
TEST(HotFolderJournal, ACutThatTookRemovalsCountsTheAdsItLostWithTheTakeUp) {
    const HotFolderRoot folders;
    QTemporaryDir made;
    const QString path = HotFolderJournal::fileIn(made.path());
    QByteArray whole;
    qsizetype cut = 0;
    {
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        QList<qint64> ids;
        for (int i = 1; i <= 8; ++i) {
            HotFolderRecord record = sample(QString("Ad-%1.eps").arg(i), zvFile::InHotFolder);
            record.tempName = QString("tmp-0-03151407-%1.pdf").arg(i, 5, 10, QChar('0'));
            record.startPath = folders.ads;
            record.inFolder = folders.in;
            record.outFolder = folders.out;
            record.documentPath.clear();
            if (i == 7) {
                // The first two leave before the last two come.
                ASSERT_TRUE(journal.remove(ids[0]));
                ASSERT_TRUE(journal.remove(ids[1]));
            }
            ids << journal.add(record);
            // Every file in flight has its EPS file under the temporary name;
            // those that left, their results.
            write(folders.ads + "/" + (i > 2 ? record.tempName : QString("Ad-%1").arg(i)), "eps");
            if (i == 6) cut = QFileInfo(path).size();
        }
        QCoreApplication::processEvents();
        whole = readAll(path);
    }
    write(path, whole.left(cut));
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    HotFolderJournal* previous = HotFolderJournal::install(&journal);
    // Six read back against the six the first line counts: nothing seems lost yet.
    EXPECT_EQ(journal.size(), 6);
    EXPECT_EQ(journal.damagedRecords(), 0);
    {
        TransporterTime time;
        JournalTakeUp takeUp;
        takeUp.finish();
        EXPECT_EQ(journal.damagedRecords(), 2);
        ASSERT_EQ(takeUp.leftBehind().size(), 1);
        EXPECT_EQ(takeUp.leftBehind()[0], std::make_pair(folders.ads, 2));
        EXPECT_EQ(takeUp.damageReport(),
                  QString("2 annonser som väntade på efterbehandling kunde inte läsas ur listan. "
                          "Den skadade listan har sparats som %1.\n"
                          "Filer med programmets tillfälliga namn som ingen annons i listan står "
                          "för ligger kvar här:\n2 filer i %2")
                      .arg(path + ".damaged", folders.ads));
    }
    HotFolderJournal::install(previous);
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
