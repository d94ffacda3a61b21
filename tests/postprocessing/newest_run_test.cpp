// The newest run's output stands, however runs, restarts and the converter's
// answers follow one another: driven through the polls' clock and the event
// loop, with the fetches' thread on and the take-up in steps, as the program
// runs them. Each case ends with the newest output at the ad's name, nothing
// else in the ad, in- or out-folder, and an empty journal.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "hot_folders.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_format.h"
#include "postprocessing/journal_take_up.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::IoScope;
using hotfolderstest::readAll;
using hotfolderstest::until;
using hotfolderstest::write;

class NewestRun : public HotFolders {
protected:
    IoScope io;
    FakeConverter converter{in, out};
    std::vector<std::shared_ptr<zvFileTransporter>> transporters;
    std::unique_ptr<HotFolderJournal> restarted;
    std::unique_ptr<JournalTakeUp> takeUp;
    int nextIndex = 0;

    void TearDown() override {
        takeUp.reset();
        transporters.clear();
    }

    // One run of the ad: its EPS file made, sent, and its transporter kept.
    std::shared_ptr<zvFile> runAd(const QByteArray& content) {
        auto transporter =
            std::make_shared<zvFileTransporter>(1, false, in, out, "pdf", nextIndex++, false);
        auto file = eps(*transporter, "Ad", content);
        transporter->run();
        transporters.push_back(transporter);
        return file;
    }

    // A run of the ad with room in the journal for its file's record as it is
    // sent, and for nothing after.
    std::shared_ptr<zvFile> runAdOnAFullDisk(const QByteArray& content) {
        auto transporter =
            std::make_shared<zvFileTransporter>(1, false, in, out, "pdf", nextIndex++, false);
        transporters.push_back(transporter);
        auto file = eps(*transporter, "Ad", content);
        current().setFreeSpace(
            journalformat::stateLine(file->journalId, zvFile::InHotFolder, 1).size());
        transporter->run();
        return file;
    }

    // The program stopped and started again: its transporters are gone, the
    // journal is opened anew, and its take-up begins, in steps through the
    // event loop.
    void restart() {
        takeUp.reset();
        transporters.clear();
        HotFolderJournal::install(nullptr);
        restarted = std::make_unique<HotFolderJournal>(journal.journal().filePath());
        ASSERT_TRUE(restarted->open());
        HotFolderJournal::install(restarted.get());
        takeUp = std::make_unique<JournalTakeUp>(
            [this](const std::shared_ptr<zvFileTransporter>& t) { transporters.push_back(t); });
        takeUp->start();
    }

    HotFolderJournal& current() { return *HotFolderJournal::current(); }

    bool takenUp() const { return !takeUp || takeUp->done(); }

    bool settled() const {
        if (!takenUp()) return false;
        for (const auto& transporter : transporters)
            if (!transporter->idle() || transporter->timerActive()) return false;
        return true;
    }

    // Until nothing is left to do.
    void settle() {
        ASSERT_TRUE(until(time, [this] { return settled(); }));
    }

    void expectOnly(const QByteArray& newest) {
        EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
        EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor(newest));
        EXPECT_TRUE(filesIn(in).isEmpty()) << filesIn(in).join(' ').toStdString();
        EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(' ').toStdString();
        EXPECT_EQ(current().size(), 0);
    }

    void deliver(const std::shared_ptr<zvFile>& file, const QByteArray& content) {
        write(out + "/" + file->tempName, FakeConverter::outputFor(content));
    }
};

// The ad run again just after a restart, before the take-up has come to the
// earlier run's file, whose output comes before or after the new one's.
TEST_F(NewestRun, ARunDuringTheTakeUpSupersedesTheFileTakenUpLater) {
    for (const bool olderComesFirst : {true, false}) {
        SCOPED_TRACE(olderComesFirst ? "the older output first" : "the older output last");
        auto older = runAd("older");
        converter.take();
        restart();
        auto newer = runAd("newer");
        ASSERT_FALSE(takeUp->done());
        if (olderComesFirst) deliver(older, "older");
        ASSERT_TRUE(until(time, [this] { return takenUp(); }));
        converter.step();
        ASSERT_TRUE(until(time, [&] { return newer->listIndex < 0; }));
        if (!olderComesFirst) deliver(older, "older");
        settle();
        expectOnly("newer");
        QFile::remove(ads + "/Ad.pdf");
    }
}

// Three runs of the ad: the first run's file leaves once its output is
// removed, and the third run still supersedes the second.
TEST_F(NewestRun, TheThirdRunSupersedesTheSecondAfterTheFirstHasLeft) {
    auto first = runAd("first");
    converter.take();
    auto second = runAd("second");
    converter.take();
    deliver(first, "first");
    ASSERT_TRUE(until(time, [&] { return first->listIndex < 0; }));
    auto third = runAd("third");
    EXPECT_EQ(second->state, zvFile::Superseded);
    converter.step();
    ASSERT_TRUE(until(time, [&] { return third->listIndex < 0; }));
    deliver(second, "second");
    settle();
    expectOnly("third");
}

// A run after a restart supersedes the file taken up for the same ad.
TEST_F(NewestRun, ARunAfterARestartSupersedesTheTakenUpFile) {
    auto older = runAd("older");
    converter.take();
    restart();
    ASSERT_TRUE(until(time, [this] { return takenUp(); }));
    auto newer = runAd("newer");
    converter.step();
    ASSERT_TRUE(until(time, [&] { return newer->listIndex < 0; }));
    deliver(older, "older");
    settle();
    expectOnly("newer");
}

// Taken up with nothing back, a file is sent again after the grace: it then
// waits for two outputs, also when a later run supersedes it, and also across
// a second restart.
TEST_F(NewestRun, AFileSentTwiceWaitsForBothOutputs) {
    for (const bool superseded : {true, false}) {
        SCOPED_TRACE(superseded ? "superseded" : "restarted again");
        auto older = runAd("ad");
        converter.take();
        restart();
        ASSERT_TRUE(until(time, [this] { return takenUp(); }));
        time.advance(zvFileTransporter::resendGrace());
        ASSERT_TRUE(until(time, [&] { return filesIn(in).size() == 1; }));
        converter.take();
        QByteArray newest = "ad";
        if (superseded) {
            newest = "newer";
            auto newer = runAd("newer");
            converter.step();
            ASSERT_TRUE(until(time, [&] { return newer->listIndex < 0; }));
        } else {
            restart();
            ASSERT_TRUE(until(time, [this] { return takenUp(); }));
        }
        // The two copies' outputs, one after the other: neither is left.
        deliver(older, "ad");
        ASSERT_TRUE(until(time, [&] { return filesIn(out).isEmpty(); }));
        deliver(older, "ad");
        ASSERT_TRUE(until(time, [&] { return filesIn(out).isEmpty(); }));
        settle();
        expectOnly(newest);
        QFile::remove(ads + "/Ad.pdf");
    }
}

// A superseded file whose copy waits in the in-folder beyond the grace waits
// for its output all the same.
TEST_F(NewestRun, ASupersededFileWaitsForItsCopyBeyondTheGrace) {
    auto older = runAd("older");
    runAd("newer");
    time.advance(zvFileTransporter::resendGrace() + 3 * zvFileTransporter::pollInterval());
    EXPECT_GE(older->listIndex, 0);
    converter.step();
    settle();
    expectOnly("newer");
}

// A superseded file's output written in bursts is removed only once it is
// whole, as a fetch would take it: the converter's later bursts leave nothing.
TEST_F(NewestRun, ASupersededOutputIsRemovedOnlyOnceWhole) {
    auto older = runAd("older");
    converter.take();
    runAd("newer");
    const int pause = zvFileTransporter::stabilityWait() + zvFileTransporter::pollInterval() - 10;
    for (int burst = 0; burst < 4; ++burst) {
        QFile output(out + "/" + older->tempName);
        ASSERT_TRUE(output.open(QIODevice::Append));
        output.write(QByteArray(1000, 'o'));
        output.close();
        for (int passed = 0; passed < pause; passed += 10)
            time.advance(10);
    }
    converter.step();
    settle();
    expectOnly("newer");
}

// Taken up with nothing of it in the hot folders: an output that comes and
// goes unfetched, or a copy that turns up in the in-folder and is taken with
// nothing to show for it, starts the grace again, after which the file is
// sent again.
TEST_F(NewestRun, ATakenUpFileIsSentAgainAfterWhatCameBackWent) {
    for (const bool outputWent : {true, false}) {
        SCOPED_TRACE(outputWent ? "an output came and went" : "a copy turned up and went");
        auto file = runAd("ad");
        converter.take();
        restart();
        ASSERT_TRUE(until(time, [this] { return takenUp(); }));
        if (outputWent) {
            deliver(file, "half");
            time.advance(2 * zvFileTransporter::pollInterval());
            QFile::remove(out + "/" + file->tempName);
        } else {
            write(in + "/" + file->tempName, "ad");
        }
        time.advance(zvFileTransporter::resendGrace());
        if (!outputWent) {
            // The copy waits for the converter: it is not sent again.
            EXPECT_EQ(filesIn(in), QStringList{file->tempName});
            converter.take();
            time.advance(zvFileTransporter::resendGrace());
        }
        ASSERT_TRUE(until(time, [&] { return filesIn(in).size() == 1; }));
        converter.step();
        settle();
        expectOnly("ad");
        QFile::remove(ads + "/Ad.pdf");
    }
}

// A superseded file's EPS file still under its temporary name at a restart
// (its removal had failed) is removed by the take-up.
TEST_F(NewestRun, ASupersededFilesEpsIsRemovedAtTheNextStart) {
    auto older = runAd("older");
    converter.take();
    runAd("newer");
    write(ads + "/" + older->tempName, "older");
    restart();
    ASSERT_TRUE(until(time, [this] { return takenUp(); }));
    EXPECT_FALSE(QFile::exists(ads + "/" + older->tempName));
    converter.step();
    deliver(older, "older");
    settle();
    expectOnly("newer");
}

// The journal says that a later run superseded the file before its EPS file
// under the temporary name is removed: a start after a stop in between finds
// the file superseded, never one whose EPS file was moved away. Where the
// record cannot be written (a full disk), the EPS file and the output stay
// until it can be.
TEST_F(NewestRun, ASupersededFilesEpsFileGoesOnlyOnceTheJournalSaysSo) {
    auto older = runAd("older");
    converter.take();
    deliver(older, "older");
    auto newer = runAdOnAFullDisk("newer");
    ASSERT_EQ(newer->state, zvFile::InHotFolder);
    EXPECT_EQ(older->state, zvFile::Superseded);
    EXPECT_EQ(current().record(older->journalId).state, zvFile::InHotFolder);
    EXPECT_TRUE(QFile::exists(ads + "/" + older->tempName));
    time.advance(zvFileTransporter::resendGrace());
    EXPECT_TRUE(QFile::exists(ads + "/" + older->tempName));
    EXPECT_TRUE(QFile::exists(out + "/" + older->tempName));

    current().setFreeSpace(-1);
    ASSERT_TRUE(until(time, [&] { return !QFile::exists(ads + "/" + older->tempName); }));
    EXPECT_EQ(current().record(older->journalId).state, zvFile::Superseded);
    converter.step();
    settle();
    expectOnly("newer");
}

// A pass-over that a full disk keeps out of the journal is written at a later
// look, once there is room; the file is never fetched.
TEST_F(NewestRun, APassOverIsWrittenOnceTheJournalHasRoom) {
    auto older = runAd("older");
    converter.take();
    ASSERT_TRUE(QDir().mkpath(ads + "/Arkiv"));
    ASSERT_TRUE(QDir().rename(ads + "/" + older->tempName, ads + "/Arkiv/" + older->tempName));
    runAdOnAFullDisk("newer");
    EXPECT_EQ(current().record(older->journalId).state, zvFile::InHotFolder);
    time.advance(2 * zvFileTransporter::pollInterval());
    EXPECT_EQ(current().record(older->journalId).state, zvFile::InHotFolder);

    current().setFreeSpace(-1);
    time.advance(zvFileTransporter::pollInterval());
    EXPECT_EQ(current().record(older->journalId).state, HotFolderRecord::kPassedOver);
    deliver(older, "older");
    ASSERT_TRUE(until(time, [&] { return older->state == zvFile::Failed; }));
    EXPECT_FALSE(QFile::exists(ads + "/Ad.pdf"));
    EXPECT_EQ(readAll(out + "/" + older->tempName), FakeConverter::outputFor("older"));
}

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Stopped after the copy into the in-folder and before its record: the take-up
// finds the copy there and does not send the file again.
TEST_F(NewestRun, AQueuedFileWhoseCopyIsInTheInFolderIsNotSentAgain) {
    auto file = runAd("ad");
    current().setState(file->journalId, zvFile::Queued);
    const ino_t copy = inodeOf(in + "/" + file->tempName);
    ASSERT_NE(copy, ino_t(0));
    restart();
    ASSERT_TRUE(until(time, [this] { return takenUp(); }));
    EXPECT_EQ(inodeOf(in + "/" + file->tempName), copy);
    converter.step();
    settle();
    expectOnly("ad");
}

// Fetches answered while a poll is cut into turns: each file still in the list
// is looked at once in that poll, whichever files leave meanwhile.
TEST_F(NewestRun, AnAnswerInTheMiddleOfAPollLeavesNoFileUnlooked) {
    struct OneLookASlice {
        OneLookASlice() { zvFileTransporter::setLooksPerSlice(1); }
        ~OneLookASlice() { zvFileTransporter::setLooksPerSlice(0); }
    } oneLook;
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    std::vector<std::shared_ptr<zvFile>> files;
    for (int i = 0; i < 60; ++i)
        files.push_back(eps(transporter, QString("Ad%1").arg(i), QByteArray::number(i)));
    transporter.run();
    converter.take();
    for (int i = 0; i < 10; ++i)
        deliver(files[i], QByteArray::number(i));
    auto gate = std::make_unique<FetchGate>(io.io);
    ASSERT_TRUE(until(time, [&] { return files[0]->state == zvFile::Fetching; }));
    ASSERT_TRUE(until(time, [&] { return !zvFileTransporter::pollDue(); }));
    // A new poll begins and has looked at a few of the last files when the
    // answers come.
    time.pass(zvFileTransporter::pollInterval());
    zvFileTransporter::timeMoved();
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    QSemaphore answered;
    QObject owner;
    io.io.submit<int>(
        [&answered] {
            answered.release();
            return 0;
        },
        &owner, [](int) {});
    gate->open();
    answered.acquire();
    while (zvFileTransporter::pollDue() || files[0]->listIndex >= 0)
        QCoreApplication::processEvents();
    for (const auto& file : files) {
        if (file->listIndex < 0) continue;
        EXPECT_EQ(file->lastLookMs, time.now()) << file->name.toStdString();
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(readAll(ads + QString("/Ad%1.pdf").arg(i)),
                  FakeConverter::outputFor(QByteArray::number(i)));
}

} // namespace
