// What a start carries over from the session before through the journal: a
// fetched file's output still to come, the temporary names it held, and the
// wait for a converter at work.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "hot_folders.h"
#include "platform/held_folder.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_take_up.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;

// The program started again on the fixture's journal file: opened anew and
// installed while the test lives.
class Restarts : public HotFolders {
protected:
    std::unique_ptr<HotFolderJournal> restarted;

    HotFolderJournal& restart() {
        HotFolderJournal::install(nullptr);
        restarted = std::make_unique<HotFolderJournal>(journal.journal().filePath());
        EXPECT_TRUE(restarted->open());
        HotFolderJournal::install(restarted.get());
        return *restarted;
    }

    // The record of Ad.eps sent under the temporary name, its copy waiting in
    // the in-folder, as a journal without the folder's identity holds it.
    HotFolderRecord sentAd(const QString& tempName, const QString& ending) {
        write(ads + "/" + tempName, "eps");
        write(in + "/" + tempName, "eps");
        HotFolderRecord record;
        record.state = zvFile::InHotFolder;
        record.name = "Ad.eps";
        record.tempName = tempName;
        record.startPath = ads;
        record.inFolder = in;
        record.outFolder = out;
        record.exportExtension = ending;
        return record;
    }

    // The ad folder renamed away to "kept", and a new one made at its name.
    void keepEdition() {
        ASSERT_TRUE(QDir().rename(ads, root.filePath("kept")));
        ASSERT_TRUE(QDir().mkpath(ads));
    }

    // Started again and taken up; what the transporters tell goes to told.
    QList<std::shared_ptr<zvFileTransporter>> restartTelling(QStringList& told) {
        restart();
        const auto takenUp = zvFileTransporter::takeUp();
        for (const auto& transporter : takenUp)
            hotfolderstest::listen(*transporter, told);
        return takenUp;
    }

    // A file sent, its copy taken by the converter, and the program started
    // again: the file taken up, with nothing of it back yet.
    std::shared_ptr<zvFileTransporter> takenUpAtWork(FakeConverter& converter, QString& tempName) {
        auto before = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
        tempName = eps(*before, "Ad", "eps")->tempName;
        before->run();
        EXPECT_EQ(converter.take(), QStringList{tempName});
        before.reset();
        restart();
        const auto takenUp = zvFileTransporter::takeUp();
        EXPECT_EQ(takenUp.size(), 1);
        return takenUp.value(0);
    }
};

// Taken up and sent again, a file waits for two outputs; the first is fetched,
// and the other may still come. Started again before it does, the program
// removes that output when it comes, whether before the start or after: it is
// never fetched over the ad.
TEST_F(Restarts, AFetchedFilesLateOutputIsRemovedAfterARestart) {
    for (const bool beforeTheStart : {true, false}) {
        SCOPED_TRACE(beforeTheStart ? "the late output comes while the program is stopped"
                                    : "the late output comes after the start");
        FakeConverter converter(in, out);
        QString tempName;
        auto transporter = takenUpAtWork(converter, tempName);
        ASSERT_TRUE(transporter);
        time.pass(zvFileTransporter::resendGrace());
        time.tick(*transporter);
        ASSERT_EQ(filesIn(in), QStringList{tempName}); // sent again
        converter.step();
        time.tick(*transporter, 4);
        ASSERT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("eps"));
        ASSERT_EQ(restarted->size(), 1);

        transporter.reset();
        if (beforeTheStart) write(out + "/" + tempName, "late duplicate");
        HotFolderJournal& again = restart();
        const auto takenUp = zvFileTransporter::takeUp();
        ASSERT_EQ(takenUp.size(), 1);
        if (!beforeTheStart) write(out + "/" + tempName, "late duplicate");
        time.tick(*takenUp[0], 5);
        EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("eps"));
        EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
        EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(' ').toStdString();
        EXPECT_EQ(again.size(), 0);
        EXPECT_TRUE(takenUp[0]->idle());
        QFile::remove(ads + "/Ad.pdf");
    }
}

// An output of the taken-up file came and went unfetched, while it was watched
// or once it was seen still, before its fetch: the converter may be at it
// again, so the file is sent again only once nothing has come back for a whole
// grace after it went, not at once nor at the first deadline.
TEST_F(Restarts, ATakenUpFileWhoseOutputCameAndWentWaitsAWholeGraceAgain) {
    for (const bool seenStill : {false, true}) {
        SCOPED_TRACE(seenStill ? "gone before its fetch" : "gone while it was watched");
        FakeConverter converter(in, out);
        QString tempName;
        auto transporter = takenUpAtWork(converter, tempName);
        ASSERT_TRUE(transporter);
        time.tick(*transporter);
        write(out + "/" + tempName, "half");
        time.tick(*transporter, seenStill ? 3 : 2);
        ASSERT_EQ(transporter->inFIles.at(0)->state,
                  seenStill ? zvFile::Stable : zvFile::InHotFolder);
        QFile::remove(out + "/" + tempName);
        time.pass(zvFileTransporter::resendGrace() / 2);
        time.tick(*transporter); // the output is found gone
        time.pass(zvFileTransporter::resendGrace() - 2 * zvFileTransporter::pollInterval());
        time.tick(*transporter);
        EXPECT_TRUE(filesIn(in).isEmpty());
        time.tick(*transporter);
        EXPECT_EQ(filesIn(in), QStringList{tempName});
        QFile::remove(in + "/" + tempName);
        QFile::remove(ads + "/" + tempName);
        // Nothing of it left and no result in place: the next case's take-up
        // would await it.
        for (const qint64 id : restarted->ids())
            restarted->remove(id);
    }
}

// The fetch put the output in place, and the program stopped before its record
// was removed: the take-up finds nothing of the file in the ad's folder, which
// is the one it was sent from, nor in the hot folders, and takes it as fetched
// without a word.
TEST_F(Restarts, AFileFetchedJustBeforeTheProgramStoppedIsTakenAsFetched) {
    auto io = std::make_unique<hotfolderstest::IoScope>();
    auto before = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
    const auto file = eps(*before, "Ad", "eps");
    before->run();
    FakeConverter(in, out).step();
    for (int look = 0; look < 4 && file->state != zvFile::Fetching; ++look)
        time.tick(*before);
    ASSERT_EQ(file->state, zvFile::Fetching);
    // The fetch is done on the thread once the job after it runs; its answer is
    // never taken.
    QSemaphore done;
    QObject owner;
    io->io.submit<int>(
        [&done] {
            done.release();
            return 0;
        },
        &owner, [](int) {});
    done.acquire();
    before.reset();
    io.reset();
    ASSERT_EQ(filesIn(ads), QStringList{"Ad.pdf"});

    HotFolderJournal& again = restart();
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(zvFileTransporter::takeUp().isEmpty()) << "nothing kept, nothing told";
    EXPECT_EQ(again.size(), 0);
    EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("eps"));
    EXPECT_TRUE(filesIn(in).isEmpty());
    EXPECT_TRUE(filesIn(out).isEmpty());
}

// Recorded and not yet sent when the program stopped, from a folder that was
// then renamed away with a new one made at its name: it may have been sent
// after all, so its output is awaited for the grace, and the ad is then told
// with both names its EPS file may have in that folder. Nothing is sent from,
// or put into, the new folder.
TEST_F(Restarts, AnAdRecordedButNotSentFromAFolderRenamedAwayIsAwaitedThenTold) {
    {
        zvFileTransporter before(1, false, in, out, "pdf", 0, false);
        eps(before, "Ad", "eps");
    }
    keepEdition();
    write(ads + "/Ad.eps", "the new folder's own");
    QStringList told;
    const auto takenUp = restartTelling(told);
    ASSERT_EQ(takenUp.size(), 1);
    time.tick(*takenUp[0], 3);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(restarted->size(), 1);
    time.pass(zvFileTransporter::resendGrace());
    time.tick(*takenUp[0], 2);
    EXPECT_EQ(restarted->size(), 0);
    EXPECT_TRUE(filesIn(in).isEmpty());
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
    EXPECT_EQ(readAll(ads + "/Ad.eps"), "the new folder's own");
    EXPECT_EQ(filesIn(root.filePath("kept")), QStringList{"Ad.eps"});
    const QString all = told.join('\n');
    for (const QString& part :
         {QString("Annonsens mapp är inte längre mappen som EPS-filen skickades från: " + ads),
          QString("har EPS-filen kvar sitt tillfälliga namn: tmp-"),
          QString("Hann EPS-filen inte skickas har den i stället kvar sitt eget namn: Ad.eps"),
          QString("Kommer resultatet senare, ligger det kvar i utmappen: " + out + "/tmp-")})
        EXPECT_TRUE(all.contains(part)) << all.toStdString();
}

// A file taken up whose output would take its ad's document's name, the ad's
// folder renamed after the start: the document is known in the folder held,
// wherever it is now, and is never replaced.
TEST_F(Restarts, ATakenUpFilesOutputNeverReplacesItsDocumentInAFolderRenamedSince) {
    const QString tempName = "tmp-0-03151407-90002";
    write(ads + "/Ad", "the InDesign document");
    HotFolderRecord record = sentAd(tempName, "");
    record.documentPath = ads + "/Ad";
    record.startFolder = folderIdentityOf(ads);
    ASSERT_GT(journal.journal().add(record), 0);
    QStringList told;
    const auto takenUp = restartTelling(told);
    ASSERT_EQ(takenUp.size(), 1);
    keepEdition();
    FakeConverter(in, out).step();
    time.tick(*takenUp[0], 5);
    EXPECT_EQ(readAll(root.filePath("kept") + "/Ad"), "the InDesign document");
    EXPECT_EQ(filesIn(out), QStringList{tempName});
    const QString all = told.join('\n');
    EXPECT_TRUE(all.contains(
        "Resultatet skulle ersätta annonsens dokument: " + root.filePath("kept") + "/Ad"))
        << all.toStdString();
}

// A disk that numbers its folders anew when it is mounted again, as another
// device: the folder at the record's path holds the file's EPS file under its
// temporary name, and the output is fetched there as usual. A folder of the
// same disk, or one born at another time, that holds it is a copy: nothing is
// put into it, and the ad is told.
TEST_F(Restarts, AFolderNumberedAnewIsKnownByTheEpsFileItHolds) {
    struct Case {
        const char* name;
        quint64 otherDevice;
        // The birth recorded: as the folder's, unknown, or a second later.
        enum { Same, Unknown, Later } birth;
        bool fetched;
    };
    const Case cases[] = {
        {"another device, the same birth", 1, Case::Same, true},
        {"another device, no birth recorded", 1, Case::Unknown, true},
        {"the same device", 0, Case::Same, false},
        {"the same device, no birth recorded", 0, Case::Unknown, false},
        {"another device, born at another time", 1, Case::Later, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tempName = "tmp-0-03151407-90003.pdf";
        HotFolderRecord record = sentAd(tempName, ".pdf");
        record.startFolder = folderIdentityOf(ads);
        if (c.birth != Case::Unknown && !record.startFolder.birthKnown()) continue;
        record.startFolder.id.inode += 1;
        record.startFolder.id.device += c.otherDevice;
        if (c.birth == Case::Unknown) record.startFolder.born.reset();
        if (c.birth == Case::Later) record.startFolder.born->seconds += 1;
        ASSERT_GT(HotFolderJournal::current()->add(record), 0);
        QStringList told;
        const auto takenUp = restartTelling(told);
        ASSERT_EQ(takenUp.size(), 1);
        FakeConverter(in, out).step();
        time.tick(*takenUp[0], 5);
        if (c.fetched) {
            EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
            EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("eps"));
            EXPECT_TRUE(filesIn(out).isEmpty());
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        } else {
            EXPECT_EQ(filesIn(ads), QStringList{tempName});
            EXPECT_EQ(filesIn(out), QStringList{tempName});
            const QString all = told.join('\n');
            EXPECT_TRUE(all.contains("Annonsens mapp är inte längre mappen som EPS-filen "
                                     "skickades från: " +
                                     ads))
                << all.toStdString();
        }
        EXPECT_EQ(restarted->size(), 0);
        for (const QString& name : filesIn(ads) + filesIn(out)) {
            QFile::remove(ads + "/" + name);
            QFile::remove(out + "/" + name);
        }
    }
}

// A failed file whose own name was not free, its folder renamed away across a
// restart and a new one made at its name: the take-up tells where its EPS file
// waits under the temporary name, and touches nothing in the new folder.
TEST_F(Restarts, AFailedFilesFolderRenamedAwayIsToldWithItsEpsFile) {
    const QString tempName = "tmp-0-03151407-90004.pdf";
    HotFolderRecord record = sentAd(tempName, ".pdf");
    QFile::remove(in + "/" + tempName);
    record.state = zvFile::Failed;
    record.startFolder = folderIdentityOf(ads);
    ASSERT_GT(journal.journal().add(record), 0);
    keepEdition();
    write(ads + "/Ad.eps", "the new folder's own");
    QStringList told;
    const auto takenUp = restartTelling(told);
    ASSERT_EQ(takenUp.size(), 1);
    time.tick(*takenUp[0]);
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
    EXPECT_EQ(readAll(ads + "/Ad.eps"), "the new folder's own");
    EXPECT_EQ(filesIn(root.filePath("kept")), QStringList{tempName});
    const QString all = told.join('\n');
    EXPECT_TRUE(all.contains("är inte längre mappen som EPS-filen skickades från: " + ads + "\n") &&
                all.contains("har EPS-filen kvar sitt tillfälliga namn: " + tempName))
        << all.toStdString();
    EXPECT_EQ(restarted->size(), 0);
}

// A record of a journal written before the folder's identity was kept is taken
// up as it always was: its folder is the one at its path, and a folder that
// has taken the path's name gets nothing, for the EPS file is not in it.
TEST_F(Restarts, ARecordOfAnOlderJournalIsTakenUpAsBefore) {
    const QString tempName = "tmp-0-03151407-90001.pdf";
    const HotFolderRecord record = sentAd(tempName, ".pdf");
    ASSERT_GT(journal.journal().add(record), 0);
    keepEdition();
    QStringList told;
    const auto takenUp = restartTelling(told);
    ASSERT_EQ(takenUp.size(), 1);
    FakeConverter(in, out).step();
    time.tick(*takenUp[0], 5);
    EXPECT_TRUE(filesIn(ads).isEmpty());
    EXPECT_EQ(filesIn(root.filePath("kept")), QStringList{tempName});
    EXPECT_EQ(filesIn(out), QStringList{tempName});
    const QString all = told.join('\n');
    EXPECT_TRUE(all.contains("EPS-filen finns inte kvar under sitt tillfälliga namn"))
        << all.toStdString();
    EXPECT_EQ(restarted->size(), 0);
}

// A new file never gets a temporary name that a record of the journal read at
// start holds, of a file still in flight or of one that has left: the output
// of a file that left may still come under its name. So also when the names of
// another journal were taken up before.
TEST_F(HotFolders, NoNewFileGetsATemporaryNameThatTheJournalReadAtStartHolds) {
    const QDateTime minute(QDate(2026, 3, 15), QTime(14, 7));
    for (const char* round : {"the first take-up", "a take-up after another"}) {
        SCOPED_TRACE(round);
        zvFileTransporter probe(2, false, in, out, "pdf", 0, false);
        probe.setClock([&] { return minute; });
        const int counter = probe.getTempName().section('-', 3, 3).section('.', 0, 0).toInt();
        const auto nameFor = [](int n) {
            return QString("tmp-0-03151407-%1.pdf").arg(n, 5, 10, QChar('0'));
        };
        QTemporaryDir home;
        const QString path = HotFolderJournal::fileIn(home.path());
        {
            HotFolderJournal before(path);
            ASSERT_TRUE(before.open());
            HotFolderRecord record;
            record.state = zvFile::InHotFolder;
            record.startPath = ads;
            record.inFolder = in;
            record.outFolder = out;
            record.exportExtension = ".pdf";
            record.name = "Kvar.eps";
            record.tempName = nameFor(counter + 1);
            ASSERT_GT(before.add(record), 0);
            record.name = "Borta.eps";
            record.tempName = nameFor(counter + 2);
            const qint64 gone = before.add(record);
            ASSERT_TRUE(before.remove(gone));
        }
        HotFolderJournal started(path);
        ASSERT_TRUE(started.open());
        HotFolderJournal* previous = HotFolderJournal::install(&started);
        {
            const JournalTakeUp takeUp;
            zvFileTransporter fresh(2, false, in, out, "pdf", 0, false);
            fresh.setClock([&] { return minute; });
            const auto file = eps(fresh, "Ny");
            EXPECT_EQ(file->tempName, nameFor(counter + 3));
        }
        HotFolderJournal::install(previous);
        QFile::remove(ads + "/Ny.eps");
    }
}

} // namespace
