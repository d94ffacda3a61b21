#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "generation/file_transporter.h"
#include "generation/hot_folder_journal.h"
#include "support/fake_converter.h"
#include "support/files_below.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& content,
           QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    ASSERT_TRUE(file.open(mode)) << path.toStdString();
    file.write(content);
}

HotFolderRecord sample(const QString& name, int32_t state) {
    HotFolderRecord record;
    record.state = state;
    record.name = name;
    record.tempName = "tmp-0-03151407-00001.pdf";
    record.startPath = "/ads/Kampanj";
    record.inFolder = "/hot/in";
    record.outFolder = "/hot/out";
    record.exportExtension = ".pdf";
    record.removeExtension = true;
    record.documentPath = "/ads/Kampanj/" + name.chopped(4);
    return record;
}

TEST(HotFolderJournal, RecordsSurviveAReopenAndDamagedRecordsAreLeftOut) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    qint64 odd = 0;
    {
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        const qint64 first = journal.add(sample("Först.eps", zvFile::Queued));
        odd = journal.add(sample("Tab\there\nline\\back.eps", zvFile::Queued));
        const qint64 gone = journal.add(sample("Borta.eps", zvFile::Queued));
        journal.setState(first, zvFile::InHotFolder);
        journal.remove(gone);
        EXPECT_EQ(journal.size(), 2);
    }
    // A record whose bytes were damaged, then one torn by a killed program.
    {
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        journal.add(sample("Skadad.eps", zvFile::Queued));
    }
    QByteArray text = readAll(path);
    text.replace("Skadad", "Skadat");
    write(path, text);
    write(path, "1234\tS\t1\t3", QIODevice::Append);

    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    const QList<HotFolderRecord> records = journal.records();
    ASSERT_EQ(records.size(), 2);
    const HotFolderRecord expected = sample("Först.eps", zvFile::InHotFolder);
    EXPECT_EQ(records[0].name, expected.name);
    EXPECT_EQ(records[0].state, zvFile::InHotFolder);
    EXPECT_EQ(records[0].tempName, expected.tempName);
    EXPECT_EQ(records[0].startPath, expected.startPath);
    EXPECT_EQ(records[0].inFolder, expected.inFolder);
    EXPECT_EQ(records[0].outFolder, expected.outFolder);
    EXPECT_EQ(records[0].exportExtension, expected.exportExtension);
    EXPECT_TRUE(records[0].removeExtension);
    EXPECT_EQ(records[0].documentPath, expected.documentPath);
    EXPECT_EQ(records[1].id, odd);
    EXPECT_EQ(records[1].name, "Tab\there\nline\\back.eps");
    EXPECT_EQ(records[1].state, zvFile::Queued);
}

TEST(HotFolderJournal, TheFileIsEmptiedWhenNothingIsInFlightAndRewrittenLongBeforeItGrowsFar) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    const auto cycle = [&](int i) {
        const qint64 id = journal.add(sample(QString("Ad-%1.eps").arg(i), zvFile::Queued));
        journal.setState(id, zvFile::InHotFolder);
        journal.remove(id);
    };
    for (int i = 0; i < 1000; ++i)
        cycle(i);
    EXPECT_EQ(QFileInfo(path).size(), 0);

    // One file stays in flight while 25,000 come and go: 75,001 records.
    const qint64 kept = journal.add(sample("Kvar.eps", zvFile::InHotFolder));
    for (int i = 0; i < 25000; ++i)
        cycle(i);
    EXPECT_LT(readAll(path).count('\n'), 70000);

    HotFolderJournal again(path);
    ASSERT_TRUE(again.open());
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.records()[0].id, kept);
    EXPECT_LT(QFileInfo(path).size(), 1024); // rewritten with what it holds
}

// A program killed with files in every state, started again on its journal.
TEST(HotFolderJournal, AKilledProgramsAdsAreAllFetchedOrGivenBackTheirNames) {
    QTemporaryDir root;
    const QString ads = root.path() + "/ads";
    const QString in = root.path() + "/in";
    const QString out = root.path() + "/out";
    for (const QString& folder : {ads, in, out})
        QDir().mkpath(folder);
    const QString journalPath = HotFolderJournal::fileIn(root.path());

    auto journal = std::make_unique<HotFolderJournal>(journalPath);
    ASSERT_TRUE(journal->open());
    HotFolderJournal* previous = HotFolderJournal::install(journal.get());

    auto running = std::make_unique<zvFileTransporter>(2, false, in, out, "pdf", 0, false);
    auto queued = std::make_unique<zvFileTransporter>(2, false, in, out, "pdf", 1, false);
    QMap<QString, std::shared_ptr<zvFile>> files;
    for (const char* name : {"Waiting", "Taken", "Arrived", "Still", "Sending", "Failed", "Gone"}) {
        write(ads + "/" + name + ".eps", name);
        files[name] = std::make_shared<zvFile>(ads + "/" + name);
        running->appendFile(files[name]);
    }
    write(ads + "/Queued.eps", "Queued");
    queued->appendFile(std::make_shared<zvFile>(ads + "/Queued"));
    running->run();
    const auto tempOf = [&](const char* name) { return files[name]->tempName; };

    // Waiting: its copy waits in the in-folder. Taken: the converter has taken it
    // and not yet delivered. Still: its output has been seen still and waits to
    // be fetched. Arrived: its output has come and not yet been looked at.
    for (const char* name : {"Taken", "Still", "Arrived"})
        QFile::remove(in + "/" + tempOf(name));
    write(out + "/" + tempOf("Still"), FakeConverter::outputFor("Still"));
    QFile still(out + "/" + tempOf("Still"));
    ASSERT_TRUE(still.open(QIODevice::ReadWrite));
    still.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    still.close();
    for (int i = 0; i < 3; ++i)
        running->tick();
    ASSERT_EQ(files["Still"]->state, zvFile::Stable);
    write(out + "/" + tempOf("Arrived"), FakeConverter::outputFor("Arrived"));
    // Sending: killed between its rename and its copy, with half a copy left.
    QFile::remove(in + "/" + tempOf("Sending"));
    journal->setState(files["Sending"]->journalId, zvFile::Queued);
    write(in + "/." + tempOf("Sending") + ".part", "Send");
    // Failed: its fetch failed and its own name could not be given back yet.
    QFile::remove(in + "/" + tempOf("Failed"));
    journal->setState(files["Failed"]->journalId, zvFile::Failed);
    // Gone: its EPS file and its output were both removed by hand.
    QFile::remove(in + "/" + tempOf("Gone"));
    QFile::remove(ads + "/" + tempOf("Gone"));

    // Killed: nothing is shut down, the last record is torn.
    running.reset();
    queued.reset();
    journal.reset();
    write(journalPath, "abcd\tR\t", QIODevice::Append);

    HotFolderJournal restarted(journalPath);
    ASSERT_TRUE(restarted.open());
    HotFolderJournal::install(&restarted);
    const auto transporters = zvFileTransporter::takeUp();
    EXPECT_EQ(restarted.size(), 5); // all but Failed, which has its name back, and Gone
    EXPECT_FALSE(QFileInfo::exists(in + "/." + tempOf("Sending") + ".part"));
    // Taken is delivered late; the converter goes on with what waits.
    write(out + "/" + tempOf("Taken"), FakeConverter::outputFor("Taken"));
    FakeConverter converter(in, out);
    for (int i = 0; i < 8; ++i) {
        converter.step();
        for (const auto& transporter : transporters)
            transporter->tick();
    }
    EXPECT_EQ(restarted.size(), 0);
    for (const auto& transporter : transporters) {
        EXPECT_TRUE(transporter->idle());
        EXPECT_FALSE(transporter->timerActive());
    }
    HotFolderJournal::install(previous);

    EXPECT_EQ(filesBelow(ads),
              (QStringList{"Arrived.pdf", "Failed.eps", "Queued.eps", "Sending.pdf", "Still.pdf",
                           "Taken.pdf", "Waiting.pdf"}));
    for (const char* name : {"Arrived", "Sending", "Still", "Taken", "Waiting"})
        EXPECT_EQ(readAll(ads + "/" + name + ".pdf"), FakeConverter::outputFor(name)) << name;
    EXPECT_EQ(readAll(ads + "/Failed.eps"), "Failed");
    EXPECT_TRUE(filesBelow(in).isEmpty());
    EXPECT_TRUE(filesBelow(out).isEmpty());
}

} // namespace
