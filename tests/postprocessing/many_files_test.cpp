// A transporter with more files than the fetches' thread takes at once, and
// files that leave the list while a run walks it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <chrono>
#include <dirent.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "hot_folders.h"
#include "platform/coop.h"
#include "platform/held_folder.h"
#include "postprocessing/hot_folder_io.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::IoScope;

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

// Until the transporter is idle: the event loop waits for the thread's
// answers, however busy the machine, and the clock moves on between them.
void fetchAll(TransporterTime& time, const HotFolderIo& io, zvFileTransporter& transporter) {
    for (int pass = 0; pass < 100000 && !transporter.idle(); ++pass) {
        if (io.waiting() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        else
            time.advance(100);
    }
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
    fetchAll(time, io, transporter);
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(filesIn(ads).size(), kFiles);
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_EQ(journal.journal().size(), 0);
    HotFolderIo::install(before);
}

// The process's limit of open files lowered for a test, as a Mac's usual 256,
// with the held folders' share of it; both as they were after.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t files) {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        struct rlimit lowered = m_before;
        lowered.rlim_cur = std::min(files, m_before.rlim_max);
        m_set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        HeldFolder::setLimit(-1);
    }
    ~OpenFileLimit() {
        ::setrlimit(RLIMIT_NOFILE, &m_before);
        HeldFolder::setLimit(-1);
    }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;
    bool set() const { return m_set; }

private:
    struct rlimit m_before {};
    bool m_set = false;
};

// The descriptors the process has open, and of those, the ones open on the folder.
std::pair<int, int> descriptorsOpen(const QString& folder) {
    int all = 0, onFolder = 0;
    const QByteArray target = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return {-1, -1};
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        ++all;
        char path[4096];
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
        const ssize_t size = ::readlink(link.constData(), path, sizeof path);
        onFolder += size > 0 && QByteArray(path, size) == target ? 1 : 0;
    }
    ::closedir(dir);
    return {all, onFolder};
}

// More outputs wait for the fetches' thread than the process may have
// descriptors, in more folders than may be held: a waiting fetch holds none of
// its own, the files of one folder share the one held for it, the main thread
// opens what it needs meanwhile, and every output is fetched.
TEST_F(HotFolders, FetchesWaitingBeyondTheDescriptorLimitLeaveDescriptorsToSpare) {
    if (!QFileInfo("/proc/self/fd").isDir()) GTEST_SKIP() << "no /proc/self/fd to count with";
    constexpr rlim_t kLimit = 256;
    constexpr int kFolders = 100; // more than the quarter of the limit that may be held
    constexpr int kPerFolder = 6;
    const OpenFileLimit limit(kLimit);
    ASSERT_TRUE(limit.set());
    IoScope io;
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    std::vector<std::shared_ptr<zvFile>> files;
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = ads + QString("/F%1").arg(f);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < kPerFolder; ++i) {
            const QString name = folder + QString("/Ad%1").arg(i);
            hotfolderstest::write(name + ".eps", name.toUtf8());
            files.push_back(std::make_shared<zvFile>(name));
            transporter.appendFile(files.back());
        }
    }
    EXPECT_EQ(HeldFolder::heldCount(), int(kLimit / 4));
    transporter.run();
    transporter.stop();
    FakeConverter(in, out).step();
    seenStill(time, transporter, files);

    FetchGate gate(io.io);
    transporter.run(); // nothing queued: the polls start again
    for (int pass = 0; pass < 6; ++pass)
        time.advance(zvFileTransporter::pollInterval());
    int fetching = 0;
    for (const auto& file : files)
        fetching += file->state == zvFile::Fetching ? 1 : 0;
    ASSERT_EQ(fetching, kFolders * kPerFolder);

    const auto [open, onFirstFolder] = descriptorsOpen(ads + "/F0");
    EXPECT_LT(open, int(kLimit / 2));
    EXPECT_EQ(onFirstFolder, 1);
    EXPECT_EQ(descriptorsOpen(ads + QString("/F%1").arg(kFolders - 1)).second, 0);
    std::vector<std::unique_ptr<QFile>> opened;
    for (int i = 0; i < 100; ++i) {
        opened.push_back(std::make_unique<QFile>(root.filePath(QString("open%1").arg(i))));
        EXPECT_TRUE(opened.back()->open(QIODevice::WriteOnly)) << i;
    }
    opened.clear();

    gate.open();
    fetchAll(time, io.io, transporter);
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = ads + QString("/F%1").arg(f);
        ASSERT_EQ(filesIn(folder).size(), kPerFolder) << folder.toStdString();
        EXPECT_EQ(hotfolderstest::readAll(folder + "/Ad0.pdf"),
                  FakeConverter::outputFor((folder + "/Ad0").toUtf8()));
    }
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_EQ(journal.journal().size(), 0);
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
