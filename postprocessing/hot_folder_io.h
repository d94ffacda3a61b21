#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

// A thread of its own for the file work of post-processing that can keep the
// disk busy for long: a slow or remote folder, or a disk that is writing out
// what was written before, can hold a rename or a removal for a tenth of a
// second or more, and the window must not wait for it. Jobs run one after
// another in the order they are given; what each answers is handed to its
// continuation on the main thread, unless the object it belongs to has gone by
// then, a few milliseconds of answers at a time, so that a burst of answers
// never holds the window up.
//
// The thread is a plain one that knows nothing of Qt: it takes jobs from a
// queue under a mutex, and hands back the numbers of those done through
// another, waking the main thread's event loop with a byte through a pipe.
// The continuations, and whatever they hold, stay on the main thread; the
// thread gets the job and the place for its result (CONTRIBUTING.md says what
// a job may touch).
class HotFolderIo : public QObject {
    Q_OBJECT
public:
    HotFolderIo();
    // Lets the job under way finish; jobs not yet begun are dropped.
    ~HotFolderIo() override;
    HotFolderIo(const HotFolderIo&) = delete;
    HotFolderIo& operator=(const HotFolderIo&) = delete;

    // Runs job on the thread, then then(result) on the main thread while owner lives.
    template <typename Result>
    void submit(std::function<Result()> job, QObject* owner, std::function<void(Result)> then) {
        auto result = std::make_shared<Result>();
        post([job = std::move(job), result] { *result = job(); },
             [then = std::move(then), result] { then(std::move(*result)); }, owner);
    }

    // Gives the memory that the program has freed back to the system, on the
    // thread: the main thread would wait for it for tens of milliseconds.
    void giveBackFreeMemory();

    // How many jobs may wait, about a tenth of a second of the thread's work: a
    // caller with many more to give keeps them until there is room, so that
    // what waits never holds much memory.
    static constexpr int kRoom = 1024;
    // Jobs given and not yet answered.
    int waiting() const { return static_cast<int>(m_waiting.size()); }
    bool hasRoom() const { return waiting() < kRoom; }

    // The clock that a turn of answers is measured by; tests set their own.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The one in use; null when there is none, and the work is done where it
    // is asked for.
    static HotFolderIo* current();
    static HotFolderIo* install(HotFolderIo* io);

private:
    struct Waiting {
        std::function<void()> then;
        QPointer<QObject> owner;
    };
    struct Job {
        quint64 number;
        std::function<void()> work;
    };

    void post(std::function<void()> job, std::function<void()> then, QObject* owner);
    // The thread's loop.
    void work();
    // On the main thread, when the pipe says that jobs are done: hands answers
    // to their continuations for a short slice, and asks for another turn
    // when some are left.
    void takeAnswers();

    // Main thread only: the continuations of the jobs given and not yet
    // answered, by number; the numbers of those done and not yet answered;
    // whether a turn of answers is asked for.
    std::unordered_map<quint64, Waiting> m_waiting;
    std::deque<quint64> m_answers;
    bool m_turnAsked = false;
    quint64 m_lastJob = 0;
    QSocketNotifier* m_notifier = nullptr;
    Clock m_clock = [] { return std::chrono::steady_clock::now(); };

    // Shared with the thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<quint64> m_done;
    bool m_stopping = false;

    int m_pipe[2] = {-1, -1}; // written by the thread, read on the main thread
    std::thread m_thread;
};
