#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

#include "hot_folders.h"
#include "journal_samples.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_format.h"
#include "support/fake_converter.h"
#include "support/files_below.h"
#include "support/hot_folder_root.h"
#include "support/journal_scope.h"
#include "support/transporter_time.h"

namespace {

using namespace journalsamples;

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

    const QByteArray before = readAll(path);
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    // The damaged record is counted and kept, as the file was, beside the new one;
    // the torn last record, never finished, is no damage.
    EXPECT_EQ(journal.damagedRecords(), 1);
    EXPECT_EQ(journal.damagedCopyPath(), path + ".damaged");
    EXPECT_EQ(readAll(path + ".damaged"), before);
    EXPECT_FALSE(readAll(path).contains("Skadat"));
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

    // One file stays in flight while 25,000 come and go: 75,001 records, of
    // which the file keeps a few thousand at most.
    const qint64 kept = journal.add(sample("Kvar.eps", zvFile::InHotFolder));
    for (int i = 0; i < 25000; ++i)
        cycle(i);
    EXPECT_LT(readAll(path).count('\n'), 5000);

    HotFolderJournal again(path);
    ASSERT_TRUE(again.open());
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.records()[0].id, kept);

    // A large journal whose last file leaves: an empty file takes its place at once.
    QList<qint64> many;
    HotFolderRecord wide = sample("Bred.eps", zvFile::Queued);
    wide.startPath = "/ads/" + QString(400, 'k');
    while (QFileInfo(path).size() < (qint64(5) << 20))
        many << again.add(wide);
    many << kept;
    for (const qint64 id : many)
        ASSERT_TRUE(again.remove(id));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{"hotfolder.journal"});
    HotFolderJournal emptied(path);
    ASSERT_TRUE(emptied.open());
    EXPECT_EQ(emptied.size(), 0);
}

TEST(HotFolderJournal, IdsStayDistinctAcrossReopensAndNeverOverflow) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    QSet<qint64> ids;
    {
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        ids << journal.add(sample("A.eps", zvFile::Queued)) << journal.add(sample("B.eps", 2));
    }
    {
        HotFolderJournal journal(path);
        ASSERT_TRUE(journal.open());
        ids << journal.add(sample("C.eps", zvFile::Queued));
        EXPECT_EQ(journal.size(), 3);
    }
    EXPECT_EQ(ids.size(), 3);
    EXPECT_FALSE(ids.contains(0));

    // An intact record with the largest id there is reads as damage, not as a
    // file whose successor's id would overflow.
    write(path, journalLine("A\t9223372036854775807\t2\t0\tBig.eps\ttmp-1\t/a\t/i\t/o\t.pdf\t"),
          QIODevice::Append);
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    EXPECT_EQ(journal.size(), 3);
    EXPECT_EQ(journal.damagedRecords(), 1);
    const qint64 next = journal.add(sample("D.eps", zvFile::Queued));
    EXPECT_GT(next, 0);
    EXPECT_FALSE(ids.contains(next));
}

// A record with the largest id that reads as a file: the ids are numbered
// anew when the journal is opened, so no add of the session fails.
TEST(HotFolderJournal, AnIdAtTheBoundIsNumberedAnewAndEveryAddGoesOn) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    writeJournal(path, {sample("A.eps", zvFile::InHotFolder)});
    const QByteArray big =
        "A\t9007199254740992\t2\t0\tBig.eps\ttmp-1-03151407-00001.pdf\t/a\t/i\t/o\t.pdf\t";
    write(path, journalLine(big), QIODevice::Append);
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    EXPECT_EQ(journal.damagedRecords(), 0);
    ASSERT_EQ(journal.size(), 2);
    QSet<qint64> ids;
    for (int i = 0; i < 3; ++i) {
        const qint64 id = journal.add(sample(QString("N%1.eps").arg(i), zvFile::Queued));
        EXPECT_GT(id, 0);
        ids << id;
    }
    EXPECT_EQ(ids.size(), 3);
    QStringList names;
    for (const HotFolderRecord& record : journal.records()) {
        EXPECT_LT(record.id, 10);
        EXPECT_EQ(journal.record(record.id).name, record.name);
        names << record.name;
    }
    EXPECT_EQ(names, (QStringList{"A.eps", "Big.eps", "N0.eps", "N1.eps", "N2.eps"}));
    HotFolderJournal again(path);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.records().size(), 5);
}

// A full disk: the record that does not fit is cut off again, its EPS file is
// never renamed and keeps its name, the set is told, and the next record that
// fits stands on a line of its own.
TEST(HotFolderJournal, AWriteThatFailsRenamesNoEpsFileUnrecorded) {
    const HotFolderRoot folders;
    const QString &ads = folders.ads, &in = folders.in, &out = folders.out;
    JournalScope scope;
    HotFolderJournal& journal = scope.journal();
    zvFileTransporter transporter(2, false, in, out, "pdf", 0, false);
    QList<std::shared_ptr<zvFile>> files;
    const auto queue = [&](const QString& name) {
        write(ads + "/" + name + ".eps", name.toUtf8());
        files << std::make_shared<zvFile>(ads + "/" + name);
        transporter.appendFile(files.last());
    };
    queue("F1");
    queue("F2");
    journal.setFreeSpace(10); // the third record is cut after 10 bytes
    queue("F3");
    queue("F4"); // nothing at all is written
    journal.setFreeSpace(-1);
    queue("F5");

    EXPECT_EQ(transporter.notSent(), 2);
    EXPECT_TRUE(transporter.notSentReason().startsWith(
        "Listan över annonser som väntar på efterbehandling kunde inte skrivas: "));
    transporter.run();
    for (const char* name : {"F3", "F4"})
        EXPECT_EQ(readAll(ads + "/" + name + ".eps"), name);
    EXPECT_EQ(filesBelow(in).size(), 3);

    // Killed now: the journal knows every renamed file, and nothing is damaged.
    HotFolderJournal again(journal.filePath());
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.damagedRecords(), 0);
    QStringList names;
    for (const HotFolderRecord& record : again.records())
        names << record.name;
    EXPECT_EQ(names, (QStringList{"F1.eps", "F2.eps", "F5.eps"}));
}

// A full disk: before an addition gives up, the head of the file that holds only
// records of files that have left is given back to the disk, where it stands,
// and the addition goes in. A start reads the file as it was meant.
TEST(HotFolderJournal, AFullDiskGivesBackWhatFilesThatLeftHeldBeforeItGivesUp) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    const qint64 kept = addDeadHead(journal);
    const qint64 size = QFileInfo(path).size();

    journal.setFreeSpace(0);
    const qint64 added = journal.add(sample("Ny.eps", zvFile::Queued));
    ASSERT_GT(added, 0) << journal.errorString().toStdString();
    EXPECT_TRUE(journal.setState(added, zvFile::InHotFolder));
    // Nothing given back to give: the next change fails and says why.
    journal.setFreeSpace(0);
    EXPECT_FALSE(journal.setState(kept, zvFile::Failed));
    EXPECT_EQ(journal.errorString(), "disken är full");
    journal.setFreeSpace(-1);
    // Given back where it stood: nothing after it has moved, and after the
    // file's first line it reads as zeros.
    EXPECT_GT(QFileInfo(path).size(), size);
    const QByteArray text = readAll(path);
    EXPECT_EQ(text.mid(4, 3), "\tH\t");
    EXPECT_EQ(text.mid(text.indexOf('\n') + 1, 8192), QByteArray(8192, '\0'));

    HotFolderJournal again(path);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.damagedRecords(), 0);
    EXPECT_TRUE(again.damagedCopyPath().isEmpty());
    QStringList names;
    for (const HotFolderRecord& record : again.records())
        names << record.name + "=" + QString::number(record.state);
    EXPECT_EQ(names, (QStringList{"Kvar.eps=2", "Ny.eps=2"}));
}

// An addition that a full disk keeps out of the file, with changes of this
// turn whose first line is still to be written: the first line never counts
// the file that was not added, so a later start that finds the file damaged
// counts no ad lost that was never lost.
TEST(HotFolderJournal, AnAdditionThatCannotBeWrittenIsNeverCountedInTheFirstLine) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    const qint64 gone = journal.add(sample("Borta.eps", zvFile::InHotFolder));
    ASSERT_GT(journal.add(sample("Kvar.eps", zvFile::InHotFolder)), 0);
    ASSERT_TRUE(journal.remove(gone));

    journal.setFreeSpace(0);
    EXPECT_EQ(journal.add(sample("Ny.eps", zvFile::Queued)), 0);
    journal.setFreeSpace(-1);
    QCoreApplication::processEvents();
    const QByteArray text = readAll(path);
    EXPECT_EQ(text.left(journalformat::kHeaderSize), journalformat::headerLine(text.size(), 1));

    // The record of the file that left damaged: the start counts the files in
    // flight against the first line.
    QByteArray damaged = text;
    damaged[damaged.indexOf("Borta")] = 'b';
    write(path, damaged);
    HotFolderJournal again(path);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(statesIn(again), QStringList{"Kvar.eps=2/1"});
    EXPECT_EQ(again.damagedRecords(), 0);
}

// Many files in flight, and as many changes again: the file is written anew a
// few records with each change, never grows far beyond what it holds, and a
// program killed at any moment leaves what a start reads as the files in flight.
TEST(HotFolderJournal, ACompactionInStepsKeepsEveryFileWhereverItIsStopped) {
    QTemporaryDir root;
    const QString path = HotFolderJournal::fileIn(root.path());
    HotFolderJournal journal(path);
    ASSERT_TRUE(journal.open());
    std::deque<qint64> live;
    for (int i = 0; i < 6000; ++i)
        live.push_back(journal.add(sample(QString("A%1.eps").arg(i), zvFile::Queued)));
    bool compacted = false;
    int killed = 0;
    for (int change = 0; change < 40000; ++change) {
        // The oldest leaves, a new one comes, one changes its state.
        ASSERT_TRUE(journal.remove(live.front()));
        live.pop_front();
        live.push_back(journal.add(sample(QString("B%1.eps").arg(change), zvFile::Queued)));
        ASSERT_TRUE(journal.setState(live[live.size() / 2], zvFile::InHotFolder));
        compacted = compacted || journal.compacting();
        if (change % 4999 != 0 && !(journal.compacting() && change % 397 == 0)) continue;
        // Killed now: the files beside it are what a killed program leaves.
        ++killed;
        QTemporaryDir copy;
        for (const QString& name : QDir(root.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(root.path() + "/" + name, copy.path() + "/" + name));
        HotFolderJournal restarted(HotFolderJournal::fileIn(copy.path()));
        ASSERT_TRUE(restarted.open());
        EXPECT_EQ(restarted.damagedRecords(), 0);
        ASSERT_EQ(restarted.ids(), std::vector<qint64>(live.begin(), live.end()));
        EXPECT_EQ(restarted.record(live[live.size() / 2]).state, zvFile::InHotFolder);
        EXPECT_EQ(restarted.record(live.back()).name, journal.record(live.back()).name);
    }
    EXPECT_TRUE(compacted);
    EXPECT_GT(killed, 10);
    // About 6,000 files with up to two records each, and room for the changes.
    EXPECT_LT(readAll(path).count('\n'), 3 * 12000 + 4096);
}

// Two sets that differ only in removing the ending, started again: each file is
// fetched by its own set's rule, and no new file gets a name the journal holds.
TEST(HotFolderJournal, TakeUpKeepsEachSetsRuleAndItsTemporaryNames) {
    TransporterTime time;
    const HotFolderRoot folders;
    const QString &ads = folders.ads, &in = folders.in, &out = folders.out;
    JournalScope scope;
    const QDateTime minute(QDate(2026, 3, 15), QTime(14, 7));
    zvFileTransporter probe(2, false, in, out, "pdf", 0, false);
    probe.setClock([&] { return minute; });
    const int counter = probe.getTempName().section('-', 3, 3).section('.', 0, 0).toInt();
    const auto nameFor = [](int n) {
        return QString("tmp-0-03151407-%1.pdf").arg(n, 5, 10, QChar('0'));
    };
    for (const bool remove : {false, true}) {
        const QString name = remove ? "Utan" : "Med";
        write(ads + "/" + nameFor(counter + 1 + remove), name.toUtf8());
        write(in + "/" + nameFor(counter + 1 + remove), name.toUtf8());
        HotFolderRecord record;
        record.state = zvFile::InHotFolder;
        record.name = name + ".eps";
        record.tempName = nameFor(counter + 1 + remove);
        record.startPath = ads;
        record.inFolder = in;
        record.outFolder = out;
        record.exportExtension = ".pdf";
        record.removeExtension = remove;
        ASSERT_GT(scope.journal().add(record), 0);
    }
    const auto transporters = zvFileTransporter::takeUp();
    EXPECT_EQ(transporters.size(), 2);

    zvFileTransporter fresh(2, false, in, out, "pdf", 0, false);
    fresh.setClock([&] { return minute; });
    write(ads + "/Ny.eps", "Ny");
    auto file = std::make_shared<zvFile>(ads + "/Ny");
    fresh.appendFile(file);
    EXPECT_EQ(file->tempName, nameFor(counter + 3));

    FakeConverter converter(in, out);
    converter.step();
    for (int i = 0; i < 5; ++i)
        for (const auto& transporter : transporters)
            time.tick(*transporter);
    EXPECT_EQ(filesBelow(ads), (QStringList{"Med.pdf", "Ny.eps", "Utan"}));
}

// A program killed with files in every state: its journal, installed, records
// them and is left with a torn last record; files has each by its name.
void killWithFilesInEveryState(TransporterTime& time, const HotFolderRoot& folders,
                               std::unique_ptr<HotFolderJournal>& journal,
                               const QString& journalPath,
                               QMap<QString, std::shared_ptr<zvFile>>& files) {
    const QString &ads = folders.ads, &in = folders.in, &out = folders.out;
    auto running = std::make_unique<zvFileTransporter>(2, false, in, out, "pdf", 0, false);
    auto queued = std::make_unique<zvFileTransporter>(2, false, in, out, "pdf", 1, false);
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
    // and not yet delivered (or the in-folder was emptied). Still: its output has been seen still
    // and waits to be fetched. Arrived: its output has come and not yet been looked at.
    for (const char* name : {"Taken", "Still", "Arrived"})
        QFile::remove(in + "/" + tempOf(name));
    write(out + "/" + tempOf("Still"), FakeConverter::outputFor("Still"));
    QFile still(out + "/" + tempOf("Still"));
    ASSERT_TRUE(still.open(QIODevice::ReadWrite));
    still.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    still.close();
    for (int i = 0; i < 3; ++i)
        time.tick(*running);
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

    // Still was being fetched: half its copy lies beside the EPS file.
    write(ads + "/." + tempOf("Still") + ".part", "half");
    // Killed: nothing is shut down, the last record is torn.
    running.reset();
    queued.reset();
    journal.reset();
    write(journalPath, "abcd\tR\t", QIODevice::Append);
}

// A program killed with files in every state, started again on its journal.
TEST(HotFolderJournal, AKilledProgramsAdsAreAllFetchedOrGivenBackTheirNames) {
    TransporterTime time;
    const HotFolderRoot folders;
    const QString &ads = folders.ads, &in = folders.in, &out = folders.out;
    const QString journalPath = HotFolderJournal::fileIn(folders.root.path());

    auto journal = std::make_unique<HotFolderJournal>(journalPath);
    ASSERT_TRUE(journal->open());
    HotFolderJournal* previous = HotFolderJournal::install(journal.get());

    QMap<QString, std::shared_ptr<zvFile>> files;
    ASSERT_NO_FATAL_FAILURE(killWithFilesInEveryState(time, folders, journal, journalPath, files));
    const auto tempOf = [&](const char* name) { return files[name]->tempName; };

    HotFolderJournal restarted(journalPath);
    ASSERT_TRUE(restarted.open());
    HotFolderJournal::install(&restarted);
    const auto transporters = zvFileTransporter::takeUp();
    QStringList told;
    for (const auto& transporter : transporters)
        hotfolderstest::listen(*transporter, told);
    // All but Failed, which has its name back; Queued, made and never sent, is
    // sent now. Of Gone nothing is left, nor its result: it is awaited, and told.
    EXPECT_EQ(restarted.size(), 7);
    EXPECT_FALSE(QFileInfo::exists(ads + "/Queued.eps"));
    EXPECT_FALSE(QFileInfo::exists(in + "/." + tempOf("Sending") + ".part"));
    EXPECT_FALSE(QFileInfo::exists(ads + "/." + tempOf("Still") + ".part"));
    // With neither its copy nor its output left, Taken may be at the converter:
    // it is sent again only once nothing has come back within the grace.
    EXPECT_FALSE(QFileInfo::exists(in + "/" + tempOf("Taken")));
    time.pass(zvFileTransporter::resendGrace());
    FakeConverter converter(in, out);
    for (int i = 0; i < 8; ++i) {
        converter.step();
        for (const auto& transporter : transporters)
            time.tick(*transporter);
    }
    // Sent twice, Taken waits a while for the first copy's output, which may
    // still come, and then leaves. Gone has been told where its files were.
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(told.value(0).contains("EPS-filen ligger inte längre under sitt tillfälliga namn "
                                       "i annonsens mapp. Har den flyttats därifrån, har den kvar "
                                       "det namnet: " +
                                       ads + "/" + tempOf("Gone")))
        << told.join('\n').toStdString();
    EXPECT_EQ(restarted.size(), 1);
    time.pass(zvFileTransporter::resendGrace());
    for (const auto& transporter : transporters)
        time.tick(*transporter);
    EXPECT_EQ(restarted.size(), 0);
    for (const auto& transporter : transporters) {
        EXPECT_TRUE(transporter->idle());
        EXPECT_FALSE(transporter->timerActive());
    }
    HotFolderJournal::install(previous);

    EXPECT_EQ(filesBelow(ads),
              (QStringList{"Arrived.pdf", "Failed.eps", "Queued.pdf", "Sending.pdf", "Still.pdf",
                           "Taken.pdf", "Waiting.pdf"}));
    for (const char* name : {"Arrived", "Queued", "Sending", "Still", "Taken", "Waiting"})
        EXPECT_EQ(readAll(ads + "/" + name + ".pdf"), FakeConverter::outputFor(name)) << name;
    EXPECT_EQ(readAll(ads + "/Failed.eps"), "Failed");
    EXPECT_TRUE(filesBelow(in).isEmpty());
    EXPECT_TRUE(filesBelow(out).isEmpty());
}

} // namespace
