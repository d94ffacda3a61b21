// A transporter with more files than the fetches' thread takes at once.
#include <QCoreApplication>
#include <QSemaphore>
#include <gtest/gtest.h>
#include <vector>

#include "hot_folders.h"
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

} // namespace
