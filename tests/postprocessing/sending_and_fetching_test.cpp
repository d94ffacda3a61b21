// One ad's way through the hot folders: sent into the in-folder, its output
// fetched once it is still, and what is kept when the copy or the fetch fails.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <vector>

#include "hot_folders.h"
#include "postprocessing/file_transporter.h"
#include "support/fake_converter.h"
#include "support/read_only_folder.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;

TEST_F(HotFolders, ACompleteOutputIsFetchedOnTheFourthTick) {
    zvFileTransporter transporter(2, false, in, out, ".pdf", 0, false);
    auto file = eps(transporter, "Ad-100", "eps content");
    EXPECT_EQ(file->state, zvFile::Queued);
    EXPECT_FALSE(transporter.timerActive());

    transporter.run();
    EXPECT_TRUE(transporter.timerActive());
    EXPECT_EQ(file->state, zvFile::InHotFolder);
    EXPECT_FALSE(QFileInfo::exists(ads + "/Ad-100.eps"));
    EXPECT_EQ(readAll(ads + "/" + file->tempName), "eps content");
    EXPECT_EQ(readAll(in + "/" + file->tempName), "eps content");

    FakeConverter converter(in, out);
    converter.step();
    const QString output = out + "/" + file->tempName;
    ASSERT_TRUE(QFileInfo::exists(output));
    // Written well before the first look.
    QFile stamped(output);
    stamped.open(QIODevice::ReadWrite);
    stamped.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                        QFileDevice::FileModificationTime);
    stamped.close();

    int finished = 0;
    QObject::connect(&transporter, &zvFileTransporter::finished, [&] { ++finished; });
    ticks(transporter, 2);
    EXPECT_EQ(file->state, zvFile::InHotFolder);
    ticks(transporter, 1);
    EXPECT_EQ(file->state, zvFile::Stable);
    EXPECT_FALSE(QFileInfo::exists(ads + "/Ad-100.pdf"));
    EXPECT_EQ(transporter.filesInFlight(), 1);
    ticks(transporter, 1);

    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(readAll(ads + "/Ad-100.pdf"), FakeConverter::outputFor("eps content"));
    EXPECT_EQ(filesIn(ads), QStringList{"Ad-100.pdf"});
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_TRUE(filesIn(in).isEmpty());
    // Nothing left in flight: the timer stops, and a later run with nothing to
    // send does not start it again.
    EXPECT_FALSE(transporter.timerActive());
    EXPECT_TRUE(transporter.idle());
    EXPECT_EQ(finished, 1);
    transporter.run();
    EXPECT_FALSE(transporter.timerActive());
}

TEST_F(HotFolders, AGrowingOutputIsFetchedOnlyOnceItIsStill) {
    zvFileTransporter transporter(1, false, in, out, ".pdf", 3, true);
    auto file = eps(transporter, "Kampanj_1x100", QByteArray(3000, 'e'));
    transporter.run();
    FakeConverter converter(in, out, FakeConverter::Mode::Slow, 4);
    // The first step makes the output empty, the next four write a quarter each.
    for (int i = 0; i < 5; ++i) {
        converter.step();
        ticks(transporter, 1);
        EXPECT_NE(file->state, zvFile::Stable) << "tick " << i;
        EXPECT_FALSE(QFileInfo::exists(ads + "/Kampanj_1x100"));
    }
    ticks(transporter, 4);
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(readAll(ads + "/Kampanj_1x100"), FakeConverter::outputFor(QByteArray(3000, 'e')));
}

TEST_F(HotFolders, AMissingOrEmptyOutputIsNeverFetched) {
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    auto missing = eps(transporter, "A");
    auto empty = eps(transporter, "B");
    transporter.run();
    write(out + "/" + empty->tempName, "");
    ticks(transporter, 8);
    EXPECT_EQ(missing->state, zvFile::InHotFolder);
    EXPECT_EQ(empty->state, zvFile::InHotFolder);
    EXPECT_TRUE(transporter.timerActive());
    EXPECT_TRUE(QFileInfo::exists(ads + "/" + missing->tempName));
}

TEST_F(HotFolders, AnOutputThatVanishesBeforeItsFetchIsWatchedAgain) {
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    auto file = eps(transporter, "Ad", "eps");
    transporter.run();
    FakeConverter(in, out).step();
    for (int i = 0; i < 6 && file->state != zvFile::Stable; ++i)
        ticks(transporter, 1);
    ASSERT_EQ(file->state, zvFile::Stable);

    // Taken away (by the converter or by hand) before the tick that fetches it.
    ASSERT_TRUE(QFile::remove(out + "/" + file->tempName));
    ticks(transporter, 1);
    EXPECT_EQ(file->state, zvFile::InHotFolder);
    EXPECT_EQ(transporter.filesInFlight(), 1);
    EXPECT_TRUE(transporter.timerActive());
    EXPECT_EQ(readAll(ads + "/" + file->tempName), "eps");
    EXPECT_EQ(filesIn(ads), QStringList{file->tempName});

    // Delivered again, it is fetched as any output is.
    write(out + "/" + file->tempName, "second output");
    ticks(transporter, 4);
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(readAll(ads + "/Ad.pdf"), "second output");
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
}

TEST_F(HotFolders, ANewResultReplacesTheOldOne) {
    write(ads + "/Ad.pdf", "old result");
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    eps(transporter, "Ad", "new");
    transporter.run();
    FakeConverter(in, out).step();
    ticks(transporter, 6);
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("new"));
}

TEST_F(HotFolders, AFailedFetchLosesNeitherTheEpsNorTheOutput) {
    // A folder in the way of the result: the output cannot take its place.
    QDir().mkpath(ads + "/Ad.pdf/occupied");
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    auto blocked = eps(transporter, "Ad", "eps");
    auto fine = eps(transporter, "Other", "other");
    transporter.run();
    FakeConverter(in, out).step();
    ticks(transporter, 6);

    EXPECT_EQ(blocked->state, zvFile::Failed);
    EXPECT_EQ(readAll(ads + "/Ad.eps"), "eps"); // back under its own name
    EXPECT_EQ(readAll(out + "/" + blocked->tempName), FakeConverter::outputFor("eps"));
    EXPECT_FALSE(QFileInfo::exists(ads + "/" + blocked->tempName));
    // The file after it in the list was fetched; the failed one stays listed.
    EXPECT_EQ(readAll(ads + "/Other.pdf"), FakeConverter::outputFor("other"));
    EXPECT_EQ(transporter.inFIles.size(), 1);
    EXPECT_FALSE(transporter.timerActive());
    for (const QString& name : filesIn(ads))
        EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
}

// The shared clock, through the event loop, on a clock that the test moves on:
// a converter writes each output in four bursts, each pause just under the
// margin that the help page states (the stability wait and one poll interval).
// The outputs begin at moments spread over one interval. None is fetched
// half-written, and each is fetched once it is whole.
TEST_F(HotFolders, TheClockNeverFetchesAnOutputWrittenInBursts) {
    const int margin = zvFileTransporter::stabilityWait() + zvFileTransporter::pollInterval();
    const int pause = margin - 10;
    constexpr int bursts = 4;
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    struct Output {
        std::shared_ptr<zvFile> file;
        QByteArray whole;
        qint64 firstBurst = 0;
        int written = 0;
    };
    std::vector<Output> outputs(8);
    for (size_t i = 0; i < outputs.size(); ++i) {
        outputs[i].file = eps(transporter, QString("Ad%1").arg(i));
        outputs[i].whole = QByteArray(bursts * 1000, char('a' + i));
        outputs[i].firstBurst =
            time.now() + 500 +
            qint64(i) * zvFileTransporter::pollInterval() / qint64(outputs.size());
    }
    transporter.run();
    const qint64 end = time.now() + bursts * pause + 10 * zvFileTransporter::pollInterval();
    while (time.now() < end && !transporter.inFIles.isEmpty()) {
        time.advance(10);
        for (size_t i = 0; i < outputs.size(); ++i) {
            Output& o = outputs[i];
            const QString fetched = ads + QString("/Ad%1.pdf").arg(i);
            if (QFileInfo::exists(fetched)) {
                const QByteArray got = readAll(fetched);
                ASSERT_TRUE(got == o.whole) << "Ad" << i << " fetched with " << got.size() << " of "
                                            << o.whole.size() << " bytes";
                continue;
            }
            if (o.written < bursts && time.now() >= o.firstBurst + o.written * pause) {
                QFile file(out + "/" + o.file->tempName);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write(o.whole.mid(o.written * 1000, 1000));
                ++o.written;
            }
        }
    }
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(readAll(ads + QString("/Ad%1.pdf").arg(i)), outputs[i].whole) << i;
    EXPECT_TRUE(filesIn(out).isEmpty());
}

// A copy into the in-folder that fails when the set's files are sent: the EPS
// file keeps its name, and the set is told why.
TEST_F(HotFolders, ACopyIntoTheInFolderThatFailsIsToldWithTheSet) {
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    auto file = eps(transporter, "Ad", "eps");
    ReadOnlyFolder readOnly(in);
    if (!readOnly.holds()) GTEST_SKIP() << "nothing here can make a folder read-only";
    transporter.run();
    EXPECT_EQ(file->state, zvFile::Failed);
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
    EXPECT_EQ(transporter.notSent(), 1);
    EXPECT_TRUE(transporter.notSentReason().startsWith(
        "EPS-filen kunde inte kopieras till inmappen " + in + ": "))
        << transporter.notSentReason().toStdString();
    EXPECT_EQ(journal.journal().size(), 0);
}

TEST_F(HotFolders, AMissingEpsFileIsQueuedButNeverTouched) {
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    auto file = std::make_shared<zvFile>(ads + "/Nothing");
    EXPECT_EQ(file->state, zvFile::Failed);
    transporter.appendFile(file);
    EXPECT_FALSE(file->tempName.isEmpty());
    transporter.run();
    EXPECT_EQ(file->state, zvFile::Failed);
    EXPECT_FALSE(transporter.timerActive()); // nothing in flight, no timer
    EXPECT_TRUE(transporter.idle());
    EXPECT_TRUE(filesIn(in).isEmpty());
}

} // namespace
