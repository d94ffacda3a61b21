// The fetches' thread itself: jobs run in the order given, their answers come
// back on the main thread to owners that still live, a few at a time.
#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "postprocessing/hot_folder_io.h"

namespace {

// Lets the event loop wait for the thread's answers until every job is
// answered; false when that never comes.
bool allAnswered(const HotFolderIo& io) {
    for (int pass = 0; pass < 100000 && io.waiting() > 0; ++pass)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return io.waiting() == 0;
}

TEST(HotFolderIo, AnswersComeBackInOrderOnTheMainThreadToOwnersThatLive) {
    HotFolderIo io;
    QObject owner;
    auto gone = std::make_unique<QObject>();
    std::vector<int> answered;
    std::vector<bool> onMainThread;
    QSemaphore gate;
    io.submit<int>(
        [&gate] {
            gate.acquire();
            return 0;
        },
        &owner, [&](int n) { answered.push_back(n); });
    for (int n = 1; n <= 6; ++n)
        io.submit<int>([n] { return n; }, n % 2 ? static_cast<QObject*>(&owner) : gone.get(),
                       [&](int answer) {
                           answered.push_back(answer);
                           onMainThread.push_back(QThread::currentThread() == owner.thread());
                       });
    EXPECT_EQ(io.waiting(), 7);
    gone.reset();
    gate.release();
    ASSERT_TRUE(allAnswered(io));
    EXPECT_EQ(answered, (std::vector<int>{0, 1, 3, 5}));
    EXPECT_EQ(onMainThread, (std::vector<bool>{true, true, true}));
}

// A burst of answers is handed on a slice at a time: what else waits for the
// event loop gets its turn before the last of them.
TEST(HotFolderIo, ABurstOfAnswersLetsTheEventLoopTakeTurns) {
    HotFolderIo io;
    // Each answer takes a millisecond of the io's clock, as one that writes to
    // the disk may.
    auto now = std::chrono::steady_clock::time_point();
    io.setClock([&now] { return now; });
    QObject owner;
    constexpr int kJobs = 200;
    QSemaphore done;
    int answered = 0;
    int answeredBeforeOtherEvent = -1;
    for (int n = 0; n < kJobs; ++n)
        io.submit<int>(
            [&done, n] {
                if (n == kJobs - 1) done.release();
                return n;
            },
            &owner,
            [&](int) {
                now += std::chrono::milliseconds(1);
                // The first answer posts another event.
                if (answered++ == 0)
                    QMetaObject::invokeMethod(
                        &owner, [&] { answeredBeforeOtherEvent = answered; }, Qt::QueuedConnection);
            });
    // Every job is done before the main thread takes the first answer.
    done.acquire();
    ASSERT_TRUE(allAnswered(io));
    EXPECT_EQ(answered, kJobs);
    EXPECT_GE(answeredBeforeOtherEvent, 1);
    EXPECT_LE(answeredBeforeOtherEvent, 5);
}

} // namespace
