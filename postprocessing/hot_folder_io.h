#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

// A thread of its own for the file work of post-processing that can keep the
// disk busy for long: a slow or remote folder, or a disk that is writing out
// what was written before, can hold a rename or a removal for a tenth of a
// second or more, and the window must not wait for it. Jobs run one after
// another in the order they are given; what each answers is handed to its
// continuation on the main thread, unless the object it belongs to has gone by
// then. The jobs share nothing with the main thread but what they are given.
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

    // The one in use; null when there is none, and the work is done where it
    // is asked for.
    static HotFolderIo* current();
    static HotFolderIo* install(HotFolderIo* io);

private:
    void post(std::function<void()> job, std::function<void()> then, QObject* owner);

    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    std::shared_ptr<std::atomic<bool>> m_stopping;
};
