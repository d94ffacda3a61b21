// A damaged journal at start: the waiting ads that could not be read back
// counted, settled with what the take-up finds, and every damaged file kept.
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

} // namespace
