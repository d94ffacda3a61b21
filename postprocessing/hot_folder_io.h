#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>
#include <unordered_map>

// A thread of its own for the file work of post-processing that can keep the
// disk busy for long: a slow or remote folder, or a disk that is writing out
// what was written before, can hold a rename or a removal for a tenth of a
// second or more, and the window must not wait for it. Jobs run one after
// another in the order they are given; what each answers is handed to its
// continuation on the main thread, unless the object it belongs to has gone by
// then. The continuations, and whatever they hold, stay on the main thread:
// the thread gets the job and the place for its result, and hands back only
// the number of the job (CONTRIBUTING.md says what a job may touch).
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

    void post(std::function<void()> job, std::function<void()> then, QObject* owner);
    // On the main thread, once the job's work is done.
    void answered(quint64 job);

    // The continuations of the jobs given and not yet answered, by number.
    std::unordered_map<quint64, Waiting> m_waiting;
    quint64 m_lastJob = 0;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    std::shared_ptr<std::atomic<bool>> m_stopping;
};
