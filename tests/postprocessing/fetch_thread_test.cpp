// The fetches' file work on a thread of its own, as the program does it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <gtest/gtest.h>
#include <vector>

#include "hot_folders.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;

// The fetches' thread for one test, installed while it lives.
struct IoScope {
    HotFolderIo io;
    HotFolderIo* before = HotFolderIo::install(&io);
    ~IoScope() { HotFolderIo::install(before); }
};

// Bytes that no other file of the test holds at any offset: each 8-byte word
// carries the set, the file and its own position.
QByteArray contentOf(int set, int index, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype at = 0; at < size; ++at) {
        const quint64 word = (quint64(set) << 56) ^ (quint64(index) << 40) ^ quint64(at / 8);
        bytes[at] = char(word >> (8 * (at % 8)));
    }
    return bytes;
}

// One set's outputs are fetched on the thread while the main thread sends the
// next set's EPS files into the in-folder: both copy at once, through every
// size from one byte to several buffers' worth, and each copy holds exactly
// its own source's bytes.
TEST_F(HotFolders, CopiesOnBothThreadsAtOnceKeepEveryByte) {
    IoScope io;
    constexpr int kFiles = 120;
    const qsizetype sizes[] = {1, 4096, 100000, 262144, 262145, 700001, 1500000};
    const auto sizeOf = [&](int index) { return sizes[index % std::size(sizes)]; };

    zvFileTransporter first(1, false, in, out, "pdf", 0, false);
    std::vector<std::shared_ptr<zvFile>> fetched;
    for (int i = 0; i < kFiles; ++i)
        fetched.push_back(eps(first, QString("A%1").arg(i), "eps"));
    first.run();
    // The converter's outputs, each of its own bytes.
    FakeConverter(in, out).take();
    for (int i = 0; i < kFiles; ++i)
        write(out + "/" + fetched[i]->tempName, contentOf(1, i, sizeOf(i)));

    zvFileTransporter second(1, false, in, out, "pdf", 1, false);
    std::vector<std::shared_ptr<zvFile>> sent;
    for (int i = 0; i < kFiles; ++i)
        sent.push_back(eps(second, QString("B%1").arg(i), contentOf(2, i, sizeOf(i + 3))));

    // The thread waits behind a gate until every fetch is queued, then works
    // through them while the main thread sends the second set.
    QSemaphore gate;
    QObject owner;
    io.io.submit<int>(
        [&gate] {
            gate.acquire();
            return 0;
        },
        &owner, [](int) {});
    for (int look = 0; look < 6; ++look)
        time.advance(zvFileTransporter::pollInterval());
    int queued = 0;
    for (const auto& file : fetched)
        queued += file->fetching ? 1 : 0;
    ASSERT_EQ(queued, kFiles);
    gate.release();
    second.run();

    for (int i = 0; i < kFiles; ++i)
        EXPECT_TRUE(readAll(in + "/" + sent[i]->tempName) == contentOf(2, i, sizeOf(i + 3)))
            << "the in-folder's copy of B" << i;
    while (!first.idle()) {
        time.advance(zvFileTransporter::pollInterval());
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < kFiles; ++i)
        EXPECT_TRUE(readAll(ads + QString("/A%1.pdf").arg(i)) == contentOf(1, i, sizeOf(i)))
            << "the fetched output of A" << i;
}

// The fetches' file work on a thread of its own, as the program does it: every
// output is fetched as here, a folder in the way fails its file and is told,
// and the poll goes on meanwhile.
TEST_F(HotFolders, FetchesOnTheirOwnThreadEndAsTheyDoHere) {
    IoScope io;
    QDir().mkpath(ads + "/Ad3.pdf/occupied");
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    QStringList told;
    QObject::connect(&transporter, &zvFileTransporter::notPostProcessed,
                     [&](const QString& message) { told << message; });
    std::vector<std::shared_ptr<zvFile>> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(eps(transporter, QString("Ad%1").arg(i), QByteArray::number(i)));
    transporter.run();
    FakeConverter(in, out).step();
    // Until the clock has stopped it: the poll after the last answer tells.
    while (!transporter.idle() || transporter.timerActive()) {
        time.advance(100);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(transporter.inFIles.size() == 1 && transporter.inFIles[0] == files[3]);
    EXPECT_EQ(filesIn(ads), (QStringList{"Ad0.pdf", "Ad1.pdf", "Ad2.pdf", "Ad3.eps", "Ad3.pdf",
                                         "Ad4.pdf", "Ad5.pdf"}));
    for (int i : {0, 1, 2, 4, 5})
        EXPECT_EQ(readAll(ads + QString("/Ad%1.pdf").arg(i)),
                  FakeConverter::outputFor(QByteArray::number(i)));
    EXPECT_EQ(filesIn(out), QStringList{files[3]->tempName});
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].endsWith("Där resultatet ska sparas finns en mapp: " + ads + "/Ad3.pdf"))
        << told[0].toStdString();
    EXPECT_EQ(journal.journal().size(), 0);
}

} // namespace
