#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A thread of its own for the file work of post-processing that can keep the
// disk busy for long: a slow or remote folder, or a disk that is writing out
// what was written before, can hold a rename or a removal for a tenth of a
// second or more, and the window must not wait for it. Jobs run one after
// another in the order they are given; what each answers is handed to its
// continuation on the main thread, unless the object it belongs to has gone by
// then, a few milliseconds of answers at a time, so that a burst of answers
// never holds the window up. The jobs share nothing with the main thread but
// what they are given.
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
             [then = std::move(then), result] { then(*result); }, owner);
    }

    // Gives the memory that the program has freed back to the system, on the
    // thread: the main thread would wait for it for tens of milliseconds.
    void giveBackFreeMemory();

    // How many jobs may wait, about a tenth of a second of the thread's work: a
    // caller with many more to give keeps them until there is room, so that
    // what waits never holds much memory.
    static constexpr int kRoom = 1024;
    // Jobs given and not yet answered.
    int waiting() const { return m_waiting; }
    bool hasRoom() const { return m_waiting < kRoom; }

    // The one in use; null when there is none, and the work is done where it
    // is asked for.
    static HotFolderIo* current();
    static HotFolderIo* install(HotFolderIo* io);

private:
    struct Task {
        std::function<void()> job;
        std::function<void()> then;
        QPointer<QObject> owner;
    };

    void post(std::function<void()> job, std::function<void()> then, QObject* owner);
    // The thread's loop.
    void work();
    // On the main thread: hands answers to their continuations for a short
    // slice, and asks for another turn when some are left.
    void deliver();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Under m_mutex: the jobs not yet begun, the answers not yet delivered, and
    // whether a delivery is asked for.
    std::deque<Task> m_jobs;
    std::deque<Task> m_answers;
    bool m_stopping = false;
    bool m_deliveryAsked = false;
    int m_waiting = 0; // main thread only
    // Last: it starts once everything it uses is there. A plain thread, whose
    // end the sanitizers see when it is joined.
    std::thread m_thread;
};
