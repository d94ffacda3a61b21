// Outputs that are no regular file (links, folders, pipes): nothing is read or
// written through them, and the ad is told.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "hot_folders.h"
#include "postprocessing/file_transporter.h"
#include "support/fake_converter.h"
#include "support/hostile_files.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;

// Something that is no regular file at an output's name, there before the
// first look or put in the output's place after it was seen still, with the
// fetches' thread on or not: nothing is read from or written to where a link
// leads, nothing waits on a pipe, the entry stays, the EPS file gets its own
// name back and the ad is told once.
TEST_F(HotFolders, AnOutputThatIsNoRegularFileIsNeverFetchedAndIsTold) {
    for (const HostileCase& hostile : kHostileCases) {
        for (const bool afterStill : {false, true}) {
            for (const bool thread : {false, true}) {
                SCOPED_TRACE(std::string(hostile.name) + (afterStill ? ", after" : ", before") +
                             (thread ? ", thread" : ""));
                std::unique_ptr<hotfolderstest::IoScope> io;
                if (thread) io = std::make_unique<hotfolderstest::IoScope>();
                zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
                auto file = eps(transporter, "Ad", "eps");
                QStringList told;
                hotfolderstest::listen(transporter, told);
                transporter.run();
                FakeConverter(in, out).take();
                const QString output = out + "/" + file->tempName;
                const QString outside = root.path() + "/outside";
                std::unique_ptr<FetchGate> gate;
                if (afterStill) {
                    write(output, "output");
                    // With the thread, the fetch waits for it behind a gate.
                    if (thread) gate = std::make_unique<FetchGate>(io->io);
                    const int32_t waiting = thread ? zvFile::Fetching : zvFile::Stable;
                    ASSERT_TRUE(
                        hotfolderstest::until(time, [&] { return file->state == waiting; }));
                    // Gone from under a waiting fetch, or before the look that fetches.
                    QFile::remove(output);
                }
                ASSERT_TRUE(plantHostile(hostile.what, output, outside));
                PipeWatchdog watchdog(output);
                if (gate) gate->open();
                ASSERT_TRUE(hotfolderstest::until(
                    time, [&] { return transporter.idle() && !transporter.timerActive(); }));
                EXPECT_FALSE(watchdog.fired());
                EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
                EXPECT_EQ(readAll(ads + "/Ad.eps"), "eps");
                EXPECT_TRUE(QFileInfo(output).isSymLink() || QFileInfo(output).exists());
                if (hostile.what == Hostile::linkToFile) {
                    EXPECT_EQ(readAll(outside), outsideBytes());
                }
                ASSERT_EQ(told.size(), 1);
                EXPECT_TRUE(told[0].startsWith("Annonsen " + ads +
                                               "/Ad.eps efterbehandlades inte. Orsak:\n"));
                EXPECT_TRUE(told[0].contains(output)) << told[0].toStdString();
                EXPECT_TRUE(told[0].contains(hostile.told)) << told[0].toStdString();
                EXPECT_EQ(journal.journal().size(), 0);
                QDir(output).removeRecursively();
                QFile::remove(output);
                QFile::remove(outside);
                QFile::remove(ads + "/Ad.eps");
            }
        }
    }
}

} // namespace
