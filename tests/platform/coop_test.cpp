/*
 * Tests for coop, which runs one worker function on its own stack and gives the Qt event loop
 * turns when the worker calls coopYield. runCooperatively runs a body to its end and returns
 * whether it completed. startWorker takes a body, a finish step and an end callback, and returns
 * before the body starts. cancelWorker unwinds the worker at its next yield, unless a CancelShield
 * is alive; stopWorker unwinds it at once. onMainStack and suspendWorker/wakeWorker let the worker
 * wait while the main stack runs.
 */
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/coop.h"
#include "support/time_slice_scope.h"

namespace {

using namespace std::chrono_literals;

// Every test runs under the fixture's TimeSliceScope. Under it a single coopYield inside the
// worker is enough to run pending zero-delay timers, as the test at 439 checks.
class Coop : public ::testing::Test {
protected:
    TimeSliceScope everyYield;
};

// Sets its flag from the destructor, so a test can see that the worker's stack was unwound with
// its destructors run rather than left behind.
struct Released {
    bool* released;
    ~Released() { *released = true; }
};

// Outside a worker, coopYield runs no events: the queued timer waits for processEvents.
TEST_F(Coop, YieldOutsideTheWorkerDoesNothing) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    coopYield();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(coop::workerRunning());
    EXPECT_FALSE(coop::onWorkerStack());
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// The timer fires inside the worker's yield but on the main stack. While one worker runs, a second
// one is refused by both entry points, which return false.
TEST_F(Coop, WorkerYieldsToEventsAndRunsToItsEnd) {
    int timerTicks = 0;
    bool done = false;
    const bool completed = coop::runCooperatively([&] {
        EXPECT_TRUE(coop::workerRunning());
        EXPECT_TRUE(coop::onWorkerStack());
        QTimer::singleShot(0, [&] {
            ++timerTicks;
            EXPECT_FALSE(coop::onWorkerStack());
        });
        coopYield();
        EXPECT_EQ(timerTicks, 1);
        EXPECT_FALSE(
            coop::runCooperatively([] { ADD_FAILURE() << "a second worker must not run"; }));
        EXPECT_FALSE(coop::startWorker({[] { ADD_FAILURE() << "nor be started"; }, {}, {}}));
        done = true;
    });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(done);
    EXPECT_FALSE(coop::workerRunning());
}

// Expected order: a loop turn resumes the body (1), which yields. The timer runs (2) and enters
// its own modal loop, which resumes the body (3). The inner timer (4) queues quit, the body
// resumes and ends (5), and the modal loop returns (6).
TEST_F(Coop, StartReturnsAtOnceAndAnyRunningLoopResumesTheWorker) {
    QList<int> order;
    bool ended = false;
    ASSERT_TRUE(coop::startWorker({[&] {
                                       order << 1;
                                       coopYield();
                                       order << 3;
                                       coopYield();
                                       order << 5;
                                   },
                                   {},
                                   [&](bool completed) {
                                       EXPECT_TRUE(completed);
                                       ended = true;
                                   }}));
    EXPECT_TRUE(order.isEmpty());
    // A handler that runs a loop of its own (as a modal window does): the worker
    // goes on inside it.
    QTimer::singleShot(0, [&] {
        order << 2;
        QEventLoop modal;
        QTimer::singleShot(0, [&] {
            order << 4;
            QTimer::singleShot(0, &modal, &QEventLoop::quit);
        });
        modal.exec();
        order << 6;
    });
    // Waits for both the end callback and all six entries. WaitForMoreEvents blocks instead of
    // spinning.
    while (!ended || order.size() < 6)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(order, (QList<int>{1, 2, 3, 4, 5, 6}));
}

// The handler runs while the worker is in its yield. The cancel it asks for takes effect only when
// control goes back to the worker's own yield, after the handler has finished.
TEST_F(Coop, HandlersRunWhileTheWorkerWaitsAreNeitherReenteredNorUnwound) {
    bool handlerFinished = false;
    const bool completed = coop::runCooperatively([&] {
        QTimer::singleShot(0, [&] {
            coop::cancelWorker();
            coopYield();                     // on the main stack: no effect
            const coop::CancelShield shield; // nor has a shield there
            handlerFinished = true;
        });
        coopYield();
        ADD_FAILURE() << "the worker's own yield must unwind it";
    });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(handlerFinished);
}

TEST_F(Coop, CancelUnwindsTheWorkerAtItsNextYield) {
    bool released = false;
    int passes = 0;
    const bool completed = coop::runCooperatively([&] {
        const Released guard{&released};
        for (int i = 0; i < 100; ++i) {
            ++passes;
            // The cancel is queued on the third pass and runs inside that pass's yield, so the
            // body unwinds after exactly 3 passes.
            if (i == 2) QTimer::singleShot(0, [] { coop::cancelWorker(); });
            coopYield();
        }
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(passes, 3);
    EXPECT_TRUE(released);
    EXPECT_FALSE(coop::workerRunning());
    coop::cancelWorker(); // nothing runs: no effect on the next worker
    EXPECT_TRUE(coop::runCooperatively([] { coopYield(); }));
}

// The cancel arrives during the first shielded yield, but the loop still makes all three passes.
// Once the shield is destroyed, the next yield unwinds the body.
TEST_F(Coop, AShieldedStepFinishesAndTheCancelActsAtTheNextYieldAfterIt) {
    int shieldedPasses = 0;
    bool reachedAfterShield = false;
    const bool completed = coop::runCooperatively([&] {
        {
            const coop::CancelShield shield;
            for (int i = 0; i < 3; ++i) {
                if (i == 0) QTimer::singleShot(0, [] { coop::cancelWorker(); });
                coopYield();
                ++shieldedPasses;
            }
        }
        reachedAfterShield = true;
        coopYield();
        ADD_FAILURE() << "the first yield after the shield must unwind";
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(shieldedPasses, 3);
    EXPECT_TRUE(reachedAfterShield);
}

// After the cancel, the finish step still runs, and its yields still give turns, so "turn" is
// recorded. The cancel asked for during those turns does not stop it, so "finish" is reached. The
// end callback then gets false.
TEST_F(Coop, TheFinishStepRunsAfterACancelTakesTurnsAndCannotBeCancelled) {
    QList<QString> steps;
    bool ended = false;
    bool completed = true;
    coop::startWorker({[&] {
                           steps << "body";
                           QTimer::singleShot(0, [] { coop::cancelWorker(); });
                           coopYield();
                           steps << "not reached";
                       },
                       [&] {
                           QTimer::singleShot(0, [&] {
                               steps << "turn";
                               coop::cancelWorker();
                           });
                           coopYield();
                           coopYield();
                           steps << "finish";
                       },
                       [&](bool done) {
                           completed = done;
                           ended = true;
                       }});
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(steps, (QList<QString>{"body", "turn", "finish"}));
    EXPECT_FALSE(completed);
}

TEST_F(Coop, AYieldWithinTheTimeSliceGivesNoTurn) {
    // An hour-long slice for this test, so the 1000 yields in a row all fall inside it and run no
    // events.
    const TimeSliceScope longSlice(std::chrono::hours(1));
    int ticks = 0;
    int ticksSeen = -1;
    EXPECT_TRUE(coop::runCooperatively([&] {
        QTimer::singleShot(0, [&] { ++ticks; });
        for (int i = 0; i < 1000; ++i)
            coopYield();
        ticksSeen = ticks;
    }));
    EXPECT_EQ(ticksSeen, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
}

// The lambda runs on the main stack while the worker waits. Five ticks of the modal loop pass
// without resuming the worker, so workerSteps is still 0 there and answer becomes 42. The worker
// continues only after the call returns.
TEST_F(Coop, ACallOnTheMainStackRunsItsLoopThereWhileTheWorkerWaits) {
    int workerSteps = 0;
    int answer = 0;
    EXPECT_TRUE(coop::runCooperatively([&] {
        coop::onMainStack([&] {
            EXPECT_FALSE(coop::onWorkerStack());
            coopYield(); // does nothing on the main stack
            // A modal box's loop: many turns of the event loop, none of them the worker's.
            QEventLoop modal;
            int turns = 0;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                if (++turns == 5) modal.quit();
            });
            ticker.start(0);
            modal.exec();
            answer = workerSteps == 0 ? 42 : -1;
        });
        ++workerSteps;
        EXPECT_TRUE(coop::onWorkerStack());
    }));
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(workerSteps, 1);
}

TEST_F(Coop, ASuspendedWorkerWaitsForItsWakeOrItsCancel) {
    bool woken = false;
    int turnsWhileSuspended = 0;
    EXPECT_TRUE(coop::runCooperatively([&] {
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The third tick wakes the worker, so suspendWorker returns true after exactly 3
            // turns.
            if (++turnsWhileSuspended == 3) coop::wakeWorker();
        });
        ticker.start(0);
        EXPECT_TRUE(coop::suspendWorker());
        woken = true;
    }));
    EXPECT_TRUE(woken);
    EXPECT_EQ(turnsWhileSuspended, 3);
    EXPECT_FALSE(coop::suspendWorker()); // outside the worker

    // A cancel wakes a waiting worker and unwinds it; a shielded wait goes on.
    int shieldedWaits = 0;
    const bool completed = coop::runCooperatively([&] {
        QTimer::singleShot(0, [] { coop::cancelWorker(); });
        {
            const coop::CancelShield shield;
            // The wake is queued two turns deep, so the cancel queued above it comes first. Under
            // the shield the loop makes two waits without unwinding. Outside the shield,
            // suspendWorker on a cancelled worker unwinds instead of waiting.
            QTimer::singleShot(0, [] { QTimer::singleShot(0, [] { coop::wakeWorker(); }); });
            while (coop::suspendWorker() && ++shieldedWaits < 2) {
            }
        }
        coop::suspendWorker();
        ADD_FAILURE() << "a cancelled worker must not wait";
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(shieldedWaits, 2);
}

TEST_F(Coop, StopUnwindsAtOnceAndSkipsTheFinish) {
    bool released = false;
    bool finished = false;
    bool ended = false;
    coop::startWorker({[&] {
                           const Released guard{&released};
                           const coop::CancelShield shield; // no hold on a stop
                           for (;;)
                               coopYield();
                       },
                       [&] { finished = true; },
                       [&](bool completed) {
                           EXPECT_FALSE(completed);
                           ended = true;
                       }});
    // Drives the worker directly rather than through the event loop. Each call runs the body to
    // its next yield and returns true.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(coop::resumeWorker());
    // Unwinds at once, even under the shield: the destructors run and the end callback gets false,
    // but the finish step is skipped.
    coop::stopWorker();
    EXPECT_TRUE(released);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(coop::workerRunning());
    EXPECT_FALSE(coop::resumeWorker());
    QCoreApplication::processEvents(); // the turn still posted finds no worker

    // Asked while the main stack serves the worker, the stop comes when the call returns.
    released = ended = false;
    bool afterCall = false;
    coop::startWorker({[&] {
                           const Released guard{&released};
                           coop::onMainStack([&] {
                               coop::stopWorker();
                               EXPECT_FALSE(released);
                           });
                           afterCall = true;
                           coopYield();
                           ADD_FAILURE() << "a stopped worker must not go on";
                       },
                       {},
                       [&](bool) { ended = true; }});
    // One resume runs the body through the onMainStack call and on to its next yield, where the
    // stop unwinds it. released is still false inside the call.
    EXPECT_TRUE(coop::resumeWorker());
    EXPECT_TRUE(afterCall);
    EXPECT_TRUE(released);
    EXPECT_TRUE(ended);
}

// Frames with locals of some size, as the run's deeper calls have.
int deepFrames(int depth) {
    // A 16 KiB frame filled with its own depth value, with a yield at each depth, so the worker
    // switches stacks while deep.
    unsigned char frame[16 * 1024];
    std::memset(frame, depth, sizeof frame);
    coopYield();
    // Adds one byte from each level, so the result is 0+1+…+depth. A depth of 128 gives 129
    // frames, about 2 MiB in all.
    return depth == 0 ? frame[100] : deepFrames(depth - 1) + frame[sizeof frame - 1];
}

TEST_F(Coop, TheWorkerHasAGenerousStack) {
    int sum = -1;
    EXPECT_TRUE(coop::runCooperatively([&] { sum = deepFrames(128); })); // 2 MiB of frames
    // 128*129/2 is 8256. The sum is correct only if every frame's bytes survived the yields.
    EXPECT_EQ(sum, 128 * 129 / 2);
}

} // namespace
