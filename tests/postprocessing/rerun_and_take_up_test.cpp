// An ad run again while the converter holds the first run's file, and a
// restart while it does: the newest output stands and nothing is sent twice.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "hot_folders.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_take_up.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::CaseJournal;
using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;

// The same ad run again, corrected, while the first run's file is at the
// converter: the second run's output stands, whichever output comes first and
// also across a restart; the first run's output is removed from the out-folder
// when it comes, and nothing is left behind.
TEST_F(HotFolders, ARerunsOutputStandsHoweverLateTheFirstRunsComes) {
    struct Case {
        const char* name;
        bool firstComesFirst;
        bool restart;
    };
    const Case cases[] = {{"the first run's output late", false, false},
                          {"the first run's output early", true, false},
                          {"late, after a restart", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaseJournal caseJournal;
        auto first = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
        auto older = eps(*first, "Ad", "first text");
        first->run();
        FakeConverter converter(in, out);
        const QStringList atWork = converter.take();
        ASSERT_EQ(atWork.size(), 1);

        auto second = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 1, false);
        auto newer = eps(*second, "Ad", "corrected text");
        second->run();
        EXPECT_EQ(older->state, zvFile::Superseded);
        EXPECT_EQ(first->filesInFlight() + second->filesInFlight(), 1);
        // The first run's EPS file under its temporary name has gone.
        EXPECT_EQ(filesIn(ads), QStringList{newer->tempName});

        QList<std::shared_ptr<zvFileTransporter>> takenUp;
        std::vector<zvFileTransporter*> transporters{first.get(), second.get()};
        if (c.restart) {
            first.reset();
            second.reset();
            caseJournal.restart();
            takenUp = zvFileTransporter::takeUp();
            transporters.clear();
            for (const auto& transporter : takenUp)
                transporters.push_back(transporter.get());
        }
        const auto work = [&] {
            for (int i = 0; i < 4; ++i)
                for (zvFileTransporter* transporter : transporters)
                    time.tick(*transporter);
        };
        if (c.firstComesFirst) {
            converter.deliver(atWork[0]);
            work();
        }
        converter.step();
        work();
        if (!c.firstComesFirst) {
            converter.deliver(atWork[0]);
            work();
        }
        EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("corrected text"));
        EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
        EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(' ').toStdString();
        EXPECT_TRUE(filesIn(in).isEmpty());
        EXPECT_EQ(caseJournal.journal->size(), 0);
        for (zvFileTransporter* transporter : transporters)
            EXPECT_TRUE(transporter->idle());
        QFile::remove(ads + "/Ad.pdf");
    }
}

// What the journal's file says of its one file's outputs to come, read as a
// later start reads it.
int outputsToComeOnDisk(const QString& journalFile) {
    QTemporaryDir copy;
    const QString path = HotFolderJournal::fileIn(copy.path());
    if (!QFile::copy(journalFile, path)) return -1;
    HotFolderJournal read(path);
    if (!read.open() || read.size() != 1) return -1;
    return read.records().first().outputsToCome;
}

// Started again while the converter holds a file: with neither its copy nor an
// output in the hot folders, it is watched and sent again only when nothing has
// come back within the grace. An output that comes for the first copy after
// the second has been fetched is removed.
TEST_F(HotFolders, ATakeUpWaitsForAConverterAtWorkBeforeItSendsAgain) {
    for (const bool comesInTime : {true, false}) {
        SCOPED_TRACE(comesInTime ? "the output comes within the grace" : "nothing comes");
        CaseJournal caseJournal;
        auto before = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
        auto file = eps(*before, "Ad", "eps");
        before->run();
        FakeConverter converter(in, out);
        const QStringList atWork = converter.take();
        ASSERT_EQ(atWork.size(), 1);
        before.reset();
        caseJournal.restart();
        const auto takenUp = zvFileTransporter::takeUp();
        ASSERT_EQ(takenUp.size(), 1);
        zvFileTransporter& transporter = *takenUp[0];

        time.pass(zvFileTransporter::resendGrace() - 3 * zvFileTransporter::pollInterval());
        time.tick(transporter);
        EXPECT_TRUE(filesIn(in).isEmpty()); // not sent again yet
        if (comesInTime) {
            converter.deliver(atWork[0]);
            time.tick(transporter, 4);
            EXPECT_TRUE(filesIn(in).isEmpty()); // never sent again
        } else {
            // A full disk: no second copy goes before its record can be written.
            caseJournal.journal->setFreeSpace(0);
            time.tick(transporter, 3);
            EXPECT_TRUE(filesIn(in).isEmpty());
            EXPECT_EQ(outputsToComeOnDisk(caseJournal.journal->filePath()), 1);
            caseJournal.journal->setFreeSpace(-1);
            // In a batch, as a turn of the clock makes one: the second copy is
            // recorded in the file before it goes into the in-folder, while the
            // batch still holds its other changes.
            {
                const HotFolderJournal::Batch turn(caseJournal.journal.get());
                for (int i = 0; i < 3 && filesIn(in).isEmpty(); ++i)
                    time.tick(transporter);
                EXPECT_EQ(filesIn(in), atWork); // sent again
                EXPECT_EQ(outputsToComeOnDisk(caseJournal.journal->filePath()), 2);
            }
            converter.step();
            time.tick(transporter, 4);
            EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("eps"));
            // The first copy's output comes late: it is not fetched, but removed.
            write(out + "/" + atWork[0], "late duplicate");
            time.tick(transporter, 4);
        }
        EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("eps"));
        EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
        EXPECT_TRUE(filesIn(out).isEmpty());
        EXPECT_EQ(caseJournal.journal->size(), 0);
        EXPECT_TRUE(transporter.idle());
        QFile::remove(ads + "/Ad.pdf");
    }
}

// A session that stopped during a run left an ad made and never sent; the ad
// is made again as soon as the program starts, before the take-up comes to the
// old record. The take-up leaves the new file to the new run, which sends it
// without a word, and the old record goes.
TEST_F(HotFolders, ATakeUpLeavesTheFileOfARunOfThisSessionToThatRun) {
    CaseJournal caseJournal;
    auto stopped = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
    eps(*stopped, "Ad", "before the stop");
    stopped.reset();
    caseJournal.restart();
    ASSERT_EQ(caseJournal.journal->size(), 1);

    // The take-up takes the records the open found; the run's file comes after.
    JournalTakeUp takeUp;
    zvFileTransporter again(1, false, in, out, "pdf", 1, false);
    auto remade = eps(again, "Ad", "made again");
    takeUp.finish();
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
    EXPECT_TRUE(filesIn(in).isEmpty());

    again.run();
    EXPECT_EQ(again.notSent(), 0) << again.notSentReason().toStdString();
    EXPECT_EQ(filesIn(in), QStringList{remade->tempName});
    EXPECT_EQ(readAll(in + "/" + remade->tempName), "made again");
    EXPECT_EQ(caseJournal.journal->size(), 1);
}

} // namespace
