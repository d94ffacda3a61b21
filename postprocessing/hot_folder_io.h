#pragma once

#include <QObject>
#include <QPointer>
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
// then.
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
    // On the main thread, when the pipe says that jobs are done.
    void takeAnswers();

    // Main thread only: the continuations of the jobs given and not yet
    // answered, by number.
    std::unordered_map<quint64, Waiting> m_waiting;
    quint64 m_lastJob = 0;
    QSocketNotifier* m_notifier = nullptr;

    // Shared with the thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<quint64> m_done;
    bool m_stopping = false;

    int m_pipe[2] = {-1, -1}; // written by the thread, read on the main thread
    std::thread m_thread;
};
