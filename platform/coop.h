#pragma once

#include <functional>

// The program's one worker, the run of the selected ad sets, is cooperative: it
// runs on the main thread and gives the event loop a turn at every coopYield().
// Cancelling unwinds the worker from its next yield with a private exception that
// only runCooperatively() catches, so code between yields holds its resources in
// RAII objects.
namespace coop {

// Processes pending events while a worker runs, and unwinds it when cancelled.
// Outside a worker, and in handlers that run during the worker's own yield, it
// does nothing.
void coopYield();

// Runs body as the worker. Answers false when the worker was cancelled, true when
// it ran to its end. Only one worker runs at a time: a second call while one runs
// answers false without running body.
bool runCooperatively(const std::function<void()>& body);

bool workerRunning();

// Asks the running worker to stop at its next yield.
void cancelWorker();

// While one lives, the worker's yields still process events but never unwind it:
// for steps that must be finished once begun. A cancel asked meanwhile takes
// effect at the first yield after the last shield has gone.
class CancelShield {
public:
    CancelShield();
    ~CancelShield();
    CancelShield(const CancelShield&) = delete;
    CancelShield& operator=(const CancelShield&) = delete;
};

} // namespace coop

using coop::coopYield;
