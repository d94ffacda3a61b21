#include "platform/coop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <exception>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNOLA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VARNOLA_ASAN 1
#endif
#ifdef VARNOLA_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace coop {
namespace {
namespace ctx = boost::context;
using Clock = std::chrono::steady_clock;

struct WorkerCancelled {};

// Generous: the run builds scripts and calls into Qt and SQLite on it. The pages
// are taken only as they are used; a guard page lies below the stack.
constexpr std::size_t kStackSize = 8 * 1024 * 1024;

// Long enough for a yield to cost next to nothing, short enough for the window
// to stay live.
constexpr std::chrono::microseconds kDefaultSlice{4000};

struct StackBounds {
    const void* bottom = nullptr;
    std::size_t size = 0;
};

// AddressSanitizer is told of every switch, so that it knows which stack runs.
#ifdef VARNOLA_ASAN
void startSwitch(void** fakeStackSave, const StackBounds& to) {
    __sanitizer_start_switch_fiber(fakeStackSave, to.bottom, to.size);
}
void finishSwitch(void* fakeStack, StackBounds* from) {
    __sanitizer_finish_switch_fiber(fakeStack, from ? &from->bottom : nullptr,
                                    from ? &from->size : nullptr);
}
#else
void startSwitch(void**, const StackBounds&) {}
void finishSwitch(void*, StackBounds*) {}
#endif

// What the worker waits for when it is back on the main stack.
enum class Wants { Turn, MainCall, Wake, Nothing };

struct Worker {
    Steps steps;
    ctx::fiber fiber; // on the main stack: the worker where it stopped
    ctx::fiber main;  // on the worker: the main stack where it resumed the worker
    StackBounds workerStack;
    StackBounds mainStack;
    void* mainFakeStack = nullptr;
    void* workerFakeStack = nullptr;
    Wants wants = Wants::Turn;
    const std::function<void()>* mainCall = nullptr;
    bool finished = false;
    bool completed = true;
    std::exception_ptr escaped;
};

// A worker left suspended at the program's end would hold its stack's objects:
// the pointer is plain, so that nothing unwinds it during static destruction and
// the leak check sees it.
Worker* worker = nullptr;
bool onWorker = false;
bool cancelRequested = false;
bool stopping = false;
bool unwinding = false;
bool inMainCall = false;
bool turnPosted = false;
int shields = 0;
Clock::duration slice = kDefaultSlice;
Clock::time_point sliceStart;

// The stack allocator of the worker: a protected stack whose bounds are noted
// for the sanitizer.
class WorkerStack {
public:
    explicit WorkerStack(StackBounds* bounds) : m_bounds(bounds) {}
    ctx::stack_context allocate() {
        ctx::stack_context stack = m_stack.allocate();
        m_bounds->bottom = static_cast<const char*>(stack.sp) - stack.size;
        m_bounds->size = stack.size;
        return stack;
    }
    void deallocate(ctx::stack_context& stack) noexcept { m_stack.deallocate(stack); }

private:
    ctx::protected_fixedsize_stack m_stack{kStackSize};
    StackBounds* m_bounds;
};

// Receives the posted events that give the worker its turns.
class TurnGiver : public QObject {
public:
    static QEvent::Type type() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    bool event(QEvent* event) override {
        if (event->type() != type()) return QObject::event(event);
        turnPosted = false;
        resumeWorker();
        return true;
    }
};

void postTurn() {
    if (turnPosted) return;
    static QPointer<TurnGiver> giver;
    if (!giver) giver = new TurnGiver;
    if (QCoreApplication* app = QCoreApplication::instance(); app && giver->parent() != app)
        giver->setParent(app);
    turnPosted = true;
    QCoreApplication::postEvent(giver, new QEvent(TurnGiver::type()));
}

void throwIfCancelled() {
    if (cancelRequested && (shields == 0 || stopping)) {
        unwinding = true;
        throw WorkerCancelled{};
    }
}

// On the worker: back to the main stack until it resumes the worker.
void switchToMain() {
    Worker& w = *worker;
    startSwitch(&w.workerFakeStack, w.mainStack);
    w.main = std::move(w.main).resume();
    finishSwitch(w.workerFakeStack, &w.mainStack);
}

void runSteps(Worker& w) {
    try {
        w.steps.body();
    } catch (const WorkerCancelled&) {
        w.completed = false;
    } catch (...) {
        w.completed = false;
        w.escaped = std::current_exception();
    }
    unwinding = false;
    if (stopping || !w.steps.finish) return;
    try {
        CancelShield shield;
        w.steps.finish();
    } catch (const WorkerCancelled&) {
        // Stopped during the finish.
    } catch (...) {
        if (!w.escaped) w.escaped = std::current_exception();
    }
    unwinding = false;
}

ctx::fiber workerEntry(ctx::fiber&& main) {
    Worker& w = *worker;
    finishSwitch(nullptr, &w.mainStack);
    w.main = std::move(main);
    runSteps(w);
    w.finished = true;
    w.wants = Wants::Nothing;
    // This stack ends here: the sanitizer drops what it kept for it.
    startSwitch(nullptr, w.mainStack);
    return std::move(w.main);
}

// On the main stack: runs the worker until it comes back.
void switchToWorker() {
    Worker& w = *worker;
    onWorker = true;
    sliceStart = Clock::now();
    startSwitch(&w.mainFakeStack, w.workerStack);
    w.fiber = std::move(w.fiber).resume();
    finishSwitch(w.mainFakeStack, nullptr);
    onWorker = false;
}

void endWorker() {
    Worker* done = std::exchange(worker, nullptr);
    cancelRequested = false;
    stopping = false;
    unwinding = false;
    shields = 0;
    Steps steps = std::move(done->steps);
    const bool completed = done->completed;
    const std::exception_ptr escaped = done->escaped;
    delete done;
    if (steps.ended) steps.ended(completed);
    if (escaped) std::rethrow_exception(escaped);
}

void stopNow() {
    while (worker) {
        switchToWorker();
        if (worker->finished) endWorker();
    }
}

// On the main stack, the worker having come back: gives it what it waits for.
void settle() {
    Worker& w = *worker;
    switch (w.wants) {
    case Wants::Nothing:
        endWorker();
        return;
    case Wants::MainCall:
        inMainCall = true;
        (*w.mainCall)();
        inMainCall = false;
        w.mainCall = nullptr;
        if (stopping) {
            stopNow();
            return;
        }
        w.wants = Wants::Turn;
        postTurn();
        return;
    case Wants::Turn:
    case Wants::Wake:
        return;
    }
}
} // namespace

void coopYield() {
    if (!onWorker || unwinding) return;
    throwIfCancelled();
    if (slice.count() > 0 && Clock::now() - sliceStart < slice) return;
    worker->wants = Wants::Turn;
    postTurn();
    switchToMain();
    throwIfCancelled();
}

bool startWorker(Steps steps) {
    if (worker) return false;
    worker = new Worker;
    worker->steps = std::move(steps);
    cancelRequested = false;
    stopping = false;
    unwinding = false;
    shields = 0;
    worker->fiber = ctx::fiber(std::allocator_arg, WorkerStack(&worker->workerStack), workerEntry);
    worker->wants = Wants::Turn;
    postTurn();
    return true;
}

bool runCooperatively(const std::function<void()>& body) {
    if (worker) return false;
    bool ended = false;
    bool completed = false;
    QEventLoop loop;
    startWorker({body, nullptr, [&](bool done) {
                     completed = done;
                     ended = true;
                     loop.quit();
                 }});
    if (!ended) loop.exec();
    return completed;
}

bool workerRunning() {
    return worker != nullptr;
}

bool onWorkerStack() {
    return onWorker;
}

void cancelWorker() {
    if (!worker) return;
    cancelRequested = true;
    wakeWorker();
}

void stopWorker() {
    if (!worker) return;
    cancelRequested = true;
    stopping = true;
    if (onWorker || inMainCall) return;
    stopNow();
}

bool resumeWorker() {
    if (!worker || onWorker || inMainCall || worker->wants != Wants::Turn) return false;
    switchToWorker();
    settle();
    return true;
}

void onMainStack(const std::function<void()>& call) {
    if (!onWorker) {
        call();
        return;
    }
    if (unwinding || stopping) return;
    worker->wants = Wants::MainCall;
    worker->mainCall = &call;
    switchToMain();
}

bool suspendWorker() {
    if (!onWorker || unwinding || stopping) return false;
    throwIfCancelled();
    worker->wants = Wants::Wake;
    switchToMain();
    throwIfCancelled();
    return true;
}

void wakeWorker() {
    if (!worker || worker->wants != Wants::Wake) return;
    worker->wants = Wants::Turn;
    postTurn();
}

std::chrono::microseconds setTimeSlice(std::chrono::microseconds newSlice) {
    const auto before = std::chrono::duration_cast<std::chrono::microseconds>(slice);
    slice = newSlice;
    return before;
}

CancelShield::CancelShield() : m_active(onWorker) {
    if (m_active) ++shields;
}

CancelShield::~CancelShield() {
    if (m_active) --shields;
}

} // namespace coop
