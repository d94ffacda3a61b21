// The journal written anew (beside itself, or at open) and what it keeps: each
// file's state and outputs to come, its ids, and damaged records that no copy
// holds.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "journal_samples.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/hot_folder_journal_private.h"

namespace {

using namespace journalsamples;
using journallimits::kRenumberAbove;

// An addition as the journal writes it, with names of the program's own.
QByteArray additionOf(qint64 id, const QByteArray& name, int32_t state = zvFile::Queued,
                      const QByteArray& tempName = "tmp-1-03151407-00001.pdf",
                      const QByteArray& ending = ".pdf") {
    return journalLine("A\t" + QByteArray::number(id) + '\t' + QByteArray::number(state) + "\t0\t" +
                       name + '\t' + tempName + "\t/a\t/i\t/o\t" + ending + '\t');
}

// A journal at path with a file of each kind: waiting for two outputs,
// superseded, sent again, queued, left with its message unshown, failed with
// its message unshown, and one whose message has been shown.
void writeEveryKind(const QString& path) {
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    const qint64 waiting = journal.add(sample("Väntar.eps", zvFile::Queued));
    const qint64 superseded = journal.add(sample("Ersatt.eps", zvFile::Queued));
    const qint64 sentAgain = journal.add(sample("Igen.eps", zvFile::InHotFolder));
    journal.add(sample("Kö.eps", zvFile::Queued));
    const qint64 left = journal.add(sample("Lämnat.eps", zvFile::InHotFolder));
    const qint64 restoring = journal.add(sample("Namnet.eps", zvFile::InHotFolder));
    const qint64 shown = journal.add(sample("Visat.eps", zvFile::InHotFolder));
    ASSERT_TRUE(journal.setState(waiting, zvFile::InHotFolder, 2));
    ASSERT_TRUE(journal.setState(superseded, zvFile::Superseded, 3));
    ASSERT_TRUE(journal.setState(sentAgain, zvFile::InHotFolder, 3));
    ASSERT_TRUE(journal.setUntold(left, "Mappen finns inte\n\tlängre: /a\\b"));
    ASSERT_TRUE(journal.remove(left));
    ASSERT_TRUE(journal.setUntold(restoring, "Namnet är upptaget"));
    ASSERT_TRUE(journal.setState(restoring, zvFile::Failed));
    ASSERT_TRUE(journal.setUntold(shown, "Visat"));
    ASSERT_TRUE(journal.told(shown));
}

// Files waiting for more than one output, superseded ones, one whose state is
// as it was added but whose count is not, and ads whose messages have not been
// shown, of a file that has left and of one in flight: whichever way the file
// is written anew, a later start reads each with its state, count and message.
TEST(HotFolderJournal, AFileWrittenAnewKeepsEachFilesStateAndOutputsToCome) {
    struct Case {
        const char* name;
        // Makes the journal at path be written anew; the states that a start
        // then reads, beyond those of the files written before.
        std::function<void(const QString& path)> rewrite;
        QStringList added;
    };
    const Case cases[] = {
        {"beside itself, as files come and go",
         [](const QString& path) {
             HotFolderJournal journal(path);
             ASSERT_TRUE(journal.open());
             bool began = false;
             for (int i = 0; i < 10000 && (!began || journal.compacting()); ++i) {
                 const qint64 id = journal.add(sample("Kommer.eps", zvFile::Queued));
                 ASSERT_TRUE(journal.remove(id));
                 began = began || journal.compacting();
             }
             ASSERT_TRUE(began);
             ASSERT_FALSE(journal.compacting());
             // Only the files in flight are left in it.
             ASSERT_LT(readAll(path).count('\n'), 20);
         },
         {}},
        {"at open, for a damaged record",
         [](const QString& path) {
             write(path, "garbage\n", QIODevice::Append);
             HotFolderJournal journal(path);
             ASSERT_TRUE(journal.open());
             ASSERT_FALSE(readAll(path).contains("garbage"));
         },
         {}},
        {"at open, with ids numbered anew",
         [](const QString& path) {
             const qint64 far = kRenumberAbove + 7;
             write(path,
                   additionOf(far, "Långt.eps") +
                       journalLine("S\t" + QByteArray::number(far) + "\t4\t2"),
                   QIODevice::Append);
             HotFolderJournal journal(path);
             ASSERT_TRUE(journal.open());
             ASSERT_EQ(journal.ids().back(), 8);
         },
         {"Långt.eps=4/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = HotFolderJournal::fileIn(root.path());
        writeEveryKind(path);
        c.rewrite(path);
        const QStringList states = {"Väntar.eps=2/2", "Ersatt.eps=4/3", "Igen.eps=2/3",
                                    "Kö.eps=1/1"};
        {
            HotFolderJournal restarted(path);
            ASSERT_TRUE(restarted.open());
            EXPECT_EQ(restarted.damagedRecords(), 0);
            const QStringList read =
                states +
                QStringList{"Lämnat.eps=8/1:Mappen finns inte\n\tlängre: /a\\b",
                            "Namnet.eps=-1/1:Namnet är upptaget", "Visat.eps=2/1"} +
                c.added;
            EXPECT_EQ(statesIn(restarted), read);
            // Shown at last: the file that had left leaves the journal, the one
            // still in flight stays without its message.
            const std::vector<qint64> ids = restarted.ids();
            ASSERT_TRUE(restarted.told(ids[4]));
            ASSERT_TRUE(restarted.told(ids[5]));
        }
        HotFolderJournal shown(path);
        ASSERT_TRUE(shown.open());
        const QStringList left = states + QStringList{"Namnet.eps=-1/1", "Visat.eps=2/1"} + c.added;
        EXPECT_EQ(statesIn(shown), left);
    }
}

// Ids grown past the bound are numbered anew at open; at the bound they stay,
// also where the file is written anew for another reason.
// Whatever is read, the next id is one above the largest read: of a file that
// has left, or of a record never taken up, as well.
TEST(HotFolderJournal, IdsAreNumberedAnewOnlyAboveTheBoundAndGoOnFromTheLargestRead) {
    struct Case {
        const char* name;
        QByteArray appended;
        std::vector<qint64> ids;
        qint64 next;
        bool leftAsWritten;
    };
    const Case cases[] = {
        {"an id at the bound",
         additionOf(kRenumberAbove, "B.eps"),
         {1, kRenumberAbove},
         kRenumberAbove + 1,
         true},
        {"an id at the bound in a file written anew for damage",
         additionOf(kRenumberAbove, "B.eps") + "garbage\n",
         {1, kRenumberAbove},
         kRenumberAbove + 1,
         false},
        {"an id one above the bound", additionOf(kRenumberAbove + 1, "B.eps"), {1, 2}, 3, false},
        {"the largest id of a file that has left",
         additionOf(9, "B.eps") + additionOf(4, "C.eps") + journalLine("R\t9"),
         {1, 4},
         10,
         true},
        {"the largest id of a record never taken up",
         additionOf(9, "B.eps", zvFile::InHotFolder, "user.txt", ".txt"),
         {1},
         10,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = HotFolderJournal::fileIn(root.path());
        writeJournal(path, {sample("A.eps", zvFile::InHotFolder)});
        write(path, c.appended, QIODevice::Append);
        const QByteArray written = readAll(path);
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        EXPECT_EQ(journal.ids(), c.ids);
        EXPECT_EQ(readAll(path) == written, c.leftAsWritten);
        EXPECT_EQ(journal.add(sample("N.eps", zvFile::Queued)), c.next);
    }
}

// The file cannot be written anew with the ids numbered anew (a full disk): the
// files keep the ids the file holds, so that the changes that follow name them
// as the file does, and a later start reads every change.
TEST(HotFolderJournal, IdsNumberedAnewGoBackWhenTheFileCannotBeWrittenWithThem) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    writeJournal(path, {sample("A.eps", zvFile::InHotFolder)});
    const qint64 far = kRenumberAbove + 1;
    write(path, additionOf(far, "Långt.eps"), QIODevice::Append);
    const QByteArray written = readAll(path);

    HotFolderJournal journal(path);
    journal.setFreeSpace(0);
    ASSERT_TRUE(journal.open());
    EXPECT_EQ(journal.ids(), (std::vector<qint64>{1, far}));
    EXPECT_EQ(journal.record(far).name, "Långt.eps");
    EXPECT_EQ(readAll(path), written);
    EXPECT_FALSE(QFileInfo::exists(path + ".new"));

    journal.setFreeSpace(-1);
    ASSERT_TRUE(journal.setState(far, zvFile::Superseded, 2));
    EXPECT_EQ(journal.add(sample("N.eps", zvFile::Queued)), far + 1);
    HotFolderJournal restarted(path);
    ASSERT_TRUE(restarted.open());
    EXPECT_EQ(restarted.damagedRecords(), 0);
    EXPECT_EQ(statesIn(restarted), (QStringList{"A.eps=2/1", "Långt.eps=4/2", "N.eps=1/1"}));
}

// Damaged records that could not be copied aside stay in the journal itself
// for the next start to read again: a full disk never gives them back, though
// they lie among records of files that have left. The change that does not fit
// fails, and the file stays as it was.
TEST(HotFolderJournal, AFullDiskNeverGivesBackDamagedRecordsThatNoCopyKeeps) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    {
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        addDeadHead(journal);
    }
    // The first addition damaged, a file that has left since.
    QByteArray text = readAll(path);
    const qsizetype first = text.indexOf("Bred.eps");
    ASSERT_GT(first, 0);
    text[first + 2] = 'a';
    write(path, text);

    HotFolderJournal journal(path);
    journal.setFreeSpace(0); // not even a copy of the damaged file fits
    ASSERT_TRUE(journal.open());
    EXPECT_EQ(journal.damagedCopyPath(), path);
    EXPECT_EQ(journal.add(sample("Ny.eps", zvFile::Queued)), 0);
    EXPECT_EQ(journal.errorString(), "disken är full");
    EXPECT_EQ(readAll(path), text);
    EXPECT_FALSE(QFileInfo::exists(path + ".new"));

    // The next start finds the damage again, and copies it aside.
    HotFolderJournal restarted(path);
    ASSERT_TRUE(restarted.open());
    EXPECT_EQ(restarted.damagedCopyPath(), path + ".damaged");
    EXPECT_EQ(readAll(path + ".damaged"), text);
    EXPECT_EQ(statesIn(restarted), QStringList{"Kvar.eps=2/1"});
}

} // namespace
