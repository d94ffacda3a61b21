#pragma once

#include <chrono>
#include <functional>

// The program's one worker, the run of the selected ad sets, is cooperative: it
// runs on the main thread, on a stack of its own, and gives the event loop its
// turn at every coopYield(). The event loop resumes it (from whichever loop is
// running, modal ones included), so no event loop ever runs on the worker's
// stack. Cancelling unwinds the worker from its next resume with a private
// exception that only the worker's entry catches, so code between yields holds
// its resources in RAII objects.
namespace coop {

// Inside the worker: switches to the main stack so that the event loop has its
// turn, once the worker has run for its time slice since it was last resumed;
// unwinds the worker when it was cancelled. Outside the worker, and in handlers
// that run on the main stack while the worker waits, it does nothing.
void coopYield();

// The steps of one worker.
struct Steps {
    // Runs first; a cancel unwinds it.
    std::function<void()> body;
    // Runs after body on the worker, also when body was cancelled; it cannot be
    // cancelled itself. Skipped when the worker is stopped.
    std::function<void()> finish;
    // Called on the main stack once the worker has ended; true when body ran to
    // its end.
    std::function<void(bool completed)> ended;
};

// Starts the worker and returns at once: the event loop gives it its first turn.
// Only one worker exists at a time: false, and nothing started, while one does.
bool startWorker(Steps steps);

// Runs body as the worker and waits, with an event loop of the caller's stack
// running, until it has ended. False when it was cancelled or when a worker
// exists already (body then does not run).
bool runCooperatively(const std::function<void()>& body);

// A worker exists: running, or waiting for its turn.
bool workerRunning();
// The code runs on the worker's own stack.
bool onWorkerStack();

// Asks the worker to stop: it is unwound when it is next resumed.
void cancelWorker();
// Ends the worker now, from the main stack (its window is closing, the program
// ends): it is unwound at once, shields notwithstanding, and its finish step is
// skipped. Called while the main stack serves a call of the worker, the worker
// is ended as soon as that call returns.
void stopWorker();

// Gives the worker its turn now, as the event loop does; false when the worker
// does not wait for its turn.
bool resumeWorker();

// Runs call on the main stack. From the worker, the worker waits until call has
// returned (a modal box shown by call runs its loop on the main stack); while
// the worker is unwound, call is not made. Elsewhere call simply runs.
void onMainStack(const std::function<void()>& call);

// Inside the worker: waits, without taking turns, until wakeWorker() is called;
// a cancel wakes it too. False at once outside the worker or while it is being
// unwound or stopped: the caller then waits in some other way.
bool suspendWorker();
// Wakes a worker that waits in suspendWorker(); nothing otherwise.
void wakeWorker();

// How long the worker runs before a yield gives the event loop its turn; zero
// gives it a turn at every yield. Answers the slice before.
std::chrono::microseconds setTimeSlice(std::chrono::microseconds slice);

// While one lives on the worker, the worker's yields still give the event loop
// its turn but never unwind it: for steps that must be finished once begun. A
// cancel asked meanwhile takes effect at the first yield after the last shield
// has gone. On the main stack a shield has no effect.
class CancelShield {
public:
    CancelShield();
    ~CancelShield();
    CancelShield(const CancelShield&) = delete;
    CancelShield& operator=(const CancelShield&) = delete;

private:
    bool m_active;
};

} // namespace coop

using coop::coopYield;
