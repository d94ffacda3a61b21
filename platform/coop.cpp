#include "platform/coop.h"

#include <QCoreApplication>

namespace coop {
namespace {
struct WorkerCancelled {};

bool running = false;
bool cancelRequested = false;
} // namespace

void coopYield() {
    if (!running) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (cancelRequested) throw WorkerCancelled{};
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

} // namespace coop
