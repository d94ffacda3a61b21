// Changes in a batch: written when it ends, in one piece, as the same records
// that changes one by one write; an addition writes what waits before itself;
// a write that fails undoes the batch in memory and loses no record of the file.
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

#include "journal_samples.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"

namespace {

using namespace journalsamples;

// The file's records, after its first line.
QByteArray recordsOf(const QByteArray& file) {
    return file.mid(file.indexOf('\n') + 1);
}

std::vector<qint64> addFiles(HotFolderJournal& journal, int count) {
    std::vector<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(journal.add(sample(QString("Ad%1.eps").arg(i), zvFile::InHotFolder)));
    return ids;
}

// The changes that telling ads makes, with an addition among them: messages
// counted, files that leave with their messages unshown and plainly, a state,
// messages shown. The file's bytes after the addition, and once all is made.
struct Session {
    QByteArray afterAddition;
    QByteArray whenMade;
};

Session change(HotFolderJournal& journal, const std::vector<qint64>& ids) {
    Session session;
    journal.setUntold(ids[1], "Annonsen /a/Ad1.eps efterbehandlades inte. Orsak:\nTab\there");
    journal.setUntold(ids[2], "Annonsen /a/Ad2.eps efterbehandlades inte.");
    journal.remove(ids[1]);
    journal.remove(ids[3]);
    const qint64 added = journal.add(sample("Ny.eps", zvFile::Queued));
    session.afterAddition = readAll(journal.filePath());
    journal.setState(added, zvFile::InHotFolder, 2);
    journal.setState(ids[0], zvFile::Superseded);
    journal.told(ids[1]);
    journal.told(ids[2]);
    session.whenMade = readAll(journal.filePath());
    return session;
}

TEST(JournalBatch, WritesAtItsEndTheRecordsThatChangesOneByOneWrite) {
    QTemporaryDir root;
    const QString single = root.filePath("single.journal");
    const QString batched = root.filePath("batched.journal");
    QByteArray beforeBatch;
    Session inBatch;
    QStringList states;
    {
        HotFolderJournal oneByOne(single);
        ASSERT_TRUE(oneByOne.open());
        change(oneByOne, addFiles(oneByOne, 5));
        states = statesIn(oneByOne);

        HotFolderJournal journal(batched);
        ASSERT_TRUE(journal.open());
        const std::vector<qint64> ids = addFiles(journal, 5);
        beforeBatch = readAll(batched);
        {
            const HotFolderJournal::Batch batch(&journal);
            inBatch = change(journal, ids);
            EXPECT_EQ(statesIn(journal), states) << "memory changes at once";
        }
        EXPECT_EQ(statesIn(journal), states);
    }
    // Nothing before the addition, which wrote what waited first; nothing
    // after it until the batch ended; then the same records in the same order.
    EXPECT_GT(inBatch.afterAddition.size(), beforeBatch.size());
    EXPECT_TRUE(recordsOf(inBatch.afterAddition).startsWith(recordsOf(beforeBatch)));
    EXPECT_EQ(inBatch.whenMade, inBatch.afterAddition);
    EXPECT_EQ(readAll(batched), readAll(single));
    HotFolderJournal restarted(batched);
    ASSERT_TRUE(restarted.open());
    EXPECT_EQ(statesIn(restarted), states);

    // A batch after which nothing is in flight empties the file.
    {
        const QByteArray written = readAll(batched);
        const std::vector<qint64> ids = restarted.ids();
        const HotFolderJournal::Batch batch(&restarted);
        for (const qint64 id : ids) {
            restarted.told(id);
            restarted.remove(id);
        }
        EXPECT_EQ(readAll(batched), written);
    }
    EXPECT_EQ(QFileInfo(batched).size(), 0);
}

// A full disk at the batch's end: the records of files that have left are not
// enough room, and the file cannot be written anew. Every change of the batch
// is undone in memory, and the file holds every file in flight as memory does,
// also one that the batch had let go: its addition, among the records before
// the first file in flight, is never given back. With room again the same
// changes are written.
TEST(JournalBatch, AWriteThatFailsUndoesTheBatchAndLosesNoRecord) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    const qint64 first = journal.add(sample("Först.eps", zvFile::InHotFolder));
    addDeadHead(journal);
    const std::vector<qint64> ids = addFiles(journal, 200);
    const QStringList before = statesIn(journal);
    const QString message = "Annonsen efterbehandlades inte: " + QString(300, 'x');
    const auto tellAll = [&] {
        const HotFolderJournal::Batch batch(&journal);
        journal.remove(first);
        for (const qint64 id : ids)
            journal.setUntold(id, message);
    };

    journal.setFreeSpace(200);
    tellAll();
    EXPECT_EQ(journal.errorString(), "disken är full");
    EXPECT_EQ(statesIn(journal), before);
    journal.setFreeSpace(-1);
    {
        HotFolderJournal read(path);
        ASSERT_TRUE(read.open());
        EXPECT_EQ(read.damagedRecords(), 0);
        EXPECT_EQ(statesIn(read), before);
    }

    tellAll();
    HotFolderJournal read(path);
    ASSERT_TRUE(read.open());
    EXPECT_EQ(read.damagedRecords(), 0);
    EXPECT_EQ(statesIn(read), statesIn(journal));
    EXPECT_EQ(read.size(), qsizetype(ids.size()) + 1); // and the one after the head
    EXPECT_EQ(read.record(ids[0]).untold, message);
}

// Many files in flight and changes in batches of many, an addition after each:
// the file is written anew beside itself meanwhile, the batches' records go
// into the new file too, and the file read again holds what memory holds.
TEST(JournalBatch, BatchesKeepEveryFileWhileTheFileIsWrittenAnew) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    const std::vector<qint64> added = addFiles(journal, 3000);
    std::deque<qint64> live(added.begin(), added.end());
    bool compacted = false;
    for (int round = 0; round < 60; ++round) {
        {
            const HotFolderJournal::Batch batch(&journal);
            for (int i = 0; i < 200; ++i) {
                journal.setState(live[size_t(i) * 7 % live.size()], zvFile::InHotFolder, 2 + round);
                ASSERT_TRUE(journal.remove(live.front()));
                live.pop_front();
            }
        }
        compacted = compacted || journal.compacting();
        for (int i = 0; i < 200; ++i)
            live.push_back(journal.add(sample(QString("R%1-%2.eps").arg(round).arg(i), 1)));
        compacted = compacted || journal.compacting();
    }
    EXPECT_TRUE(compacted);
    HotFolderJournal read(path);
    ASSERT_TRUE(read.open());
    EXPECT_EQ(read.damagedRecords(), 0);
    EXPECT_EQ(read.ids(), std::vector<qint64>(live.begin(), live.end()));
    EXPECT_EQ(statesIn(read), statesIn(journal));
}

} // namespace
