#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/coop.h"

namespace {

TEST(Coop, YieldOutsideTheWorkerDoesNothing) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    coopYield();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(coop::workerRunning());
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST(Coop, WorkerYieldsToEventsAndRunsToItsEnd) {
    int timerTicks = 0;
    bool done = false;
    const bool completed = coop::runCooperatively([&] {
        EXPECT_TRUE(coop::workerRunning());
        QTimer::singleShot(0, [&] { ++timerTicks; });
        coopYield();
        EXPECT_EQ(timerTicks, 1);
        EXPECT_FALSE(coop::runCooperatively([] { FAIL() << "a second worker must not run"; }));
        done = true;
    });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(done);
    EXPECT_FALSE(coop::workerRunning());
}

TEST(Coop, HandlersRunDuringAYieldAreNeitherReenteredNorUnwound) {
    bool handlerFinished = false;
    const bool completed = coop::runCooperatively([&] {
        QTimer::singleShot(0, [&] {
            coop::cancelWorker();
            coopYield(); // inside the worker's event processing: no effect
            handlerFinished = true;
        });
        coopYield();
        ADD_FAILURE() << "the worker's own yield must unwind it";
    });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(handlerFinished);
}

TEST(Coop, CancelUnwindsTheWorkerAtItsNextYield) {
    struct Guard {
        bool* released;
        ~Guard() { *released = true; }
    };
    bool released = false;
    int passes = 0;
    const bool completed = coop::runCooperatively([&] {
        Guard guard{&released};
        for (int i = 0; i < 100; ++i) {
            ++passes;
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

TEST(Coop, AShieldedStepFinishesAndTheCancelActsAtTheNextYieldAfterIt) {
    int shieldedPasses = 0;
    bool reachedAfterShield = false;
    const bool completed = coop::runCooperatively([&] {
        {
            coop::CancelShield shield;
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

} // namespace
