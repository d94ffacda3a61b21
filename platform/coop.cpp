#include "platform/coop.h"

#include <QCoreApplication>

namespace coop {
namespace {
struct WorkerCancelled {};

bool running = false;
bool cancelRequested = false;
int yieldDepth = 0;
int shields = 0;
} // namespace

void coopYield() {
    // Only the worker's own yields act: a handler that runs inside the worker's
    // event processing (a timer tick, a button) must neither process events again
    // nor be unwound through the event loop.
    if (!running || yieldDepth > 0) return;
    ++yieldDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --yieldDepth;
    if (cancelRequested && shields == 0) throw WorkerCancelled{};
}

bool runCooperatively(const std::function<void()>& body) {
    if (running) return false;
    running = true;
    cancelRequested = false;
    bool completed = true;
    try {
        body();
    } catch (const WorkerCancelled&) {
        completed = false;
    } catch (...) {
        running = false;
        cancelRequested = false;
        throw;
    }
    running = false;
    cancelRequested = false;
    return completed;
}

bool workerRunning() { return running; }

void cancelWorker() {
    if (running) cancelRequested = true;
}

CancelShield::CancelShield() { ++shields; }
CancelShield::~CancelShield() { --shields; }

} // namespace coop
