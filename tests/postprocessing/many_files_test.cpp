// A transporter with more files than the fetches' thread takes at once, and
// files that leave the list while a run walks it.
#include <QCoreApplication>
#include <QSemaphore>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

#include "hot_folders.h"
#include "platform/coop.h"
#include "postprocessing/hot_folder_io.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::filesIn;

// Every output still, seen so by looks that span the stability wait: the next
// look fetches each.
void seenStill(TransporterTime& time, zvFileTransporter& transporter,
               const std::vector<std::shared_ptr<zvFile>>& files) {
    for (int look = 0; look < 6; ++look) {
        bool allStill = true;
        for (const auto& file : files)
            allStill = allStill && file->state == zvFile::Stable;
        if (allStill) return;
        time.tick(transporter);
    }
    FAIL() << "the outputs were never seen still";
}

// While the thread is held up, the polls hand it no more fetches than it has
// room for; the others wait as they are, and all are fetched once it goes on.
TEST_F(HotFolders, ThePollGivesTheThreadNoMoreFetchesThanItHasRoomFor) {
    HotFolderIo io;
    HotFolderIo* before = HotFolderIo::install(&io);
    constexpr int kFiles = HotFolderIo::kRoom + 50;
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    std::vector<std::shared_ptr<zvFile>> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(eps(transporter, QString("Ad%1").arg(i)));
    transporter.run();
    transporter.stop();
    FakeConverter(in, out).step();
    seenStill(time, transporter, files);

    QSemaphore gate;
    QObject owner;
    io.submit<int>(
        [&gate] {
            gate.acquire();
            return 0;
        },
        &owner, [](int) {});
    transporter.run(); // nothing queued: the polls start again
    for (int pass = 0; pass < 20; ++pass)
        time.advance(zvFileTransporter::pollInterval());
    int fetching = 0;
    for (const auto& file : files)
        fetching += file->state == zvFile::Fetching ? 1 : 0;
    EXPECT_EQ(fetching, HotFolderIo::kRoom - 1);
    EXPECT_EQ(io.waiting(), HotFolderIo::kRoom);

    gate.release();
    // The event loop waits for the thread's answers, however busy the machine.
    for (int pass = 0; pass < 100000 && !transporter.idle(); ++pass) {
        if (io.waiting() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        else
            time.advance(100);
    }
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(filesIn(ads).size(), kFiles);
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_EQ(journal.journal().size(), 0);
    HotFolderIo::install(before);
}

// A run walks its list of files while files fetched in its pauses leave it, the
// last file of the list taking each one's place: every queued file is sent,
// and sent once.
TEST_F(HotFolders, ARunSendsEveryQueuedFileOnceWhileFetchedFilesLeave) {
    constexpr int kSent = 1500;
    constexpr int kQueued = 1500;
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    std::vector<std::shared_ptr<zvFile>> sent;
    for (int i = 0; i < kSent; ++i)
        sent.push_back(eps(transporter, QString("Sent%1").arg(i)));
    transporter.run();
    FakeConverter(in, out).step();
    seenStill(time, transporter, sent);
    std::vector<std::shared_ptr<zvFile>> queued;
    for (int i = 0; i < kQueued; ++i)
        queued.push_back(eps(transporter, QString("Queued%1").arg(i)));

    // Every pause of the run gives the event loop a turn, and the polls are due.
    const auto slice = coop::setTimeSlice(std::chrono::microseconds(0));
    time.pass(zvFileTransporter::pollInterval());
    zvFileTransporter::timeMoved();
    int leftDuringRun = 0;
    ASSERT_TRUE(coop::runCooperatively([&] {
        transporter.run();
        for (const auto& file : sent)
            leftDuringRun += file->listIndex < 0 ? 1 : 0;
    }));
    coop::setTimeSlice(slice);
    EXPECT_GT(leftDuringRun, 0);
    int inHotFolder = 0;
    for (const auto& file : queued)
        inHotFolder += file->state == zvFile::InHotFolder ? 1 : 0;
    EXPECT_EQ(inHotFolder, kQueued);
    EXPECT_EQ(filesIn(in).size(), kQueued);
}

} // namespace
