#include "postprocessing/hot_folder_io.h"

#include <chrono>
#ifdef __linux__
#include <pthread.h>
#endif

#include "platform/allocator.h"
#include "platform/service_slot.h"

namespace {
ServiceSlot<HotFolderIo*> installed;

// How long one turn of the event loop hands answers on: each may write to the
// journal, and a disk's worth of them must not add up to a pause.
constexpr auto kDeliverySlice = std::chrono::milliseconds(4);
} // namespace

HotFolderIo::HotFolderIo() : m_thread([this] { work(); }) {}

HotFolderIo::~HotFolderIo() {
    if (current() == this) install(nullptr);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

HotFolderIo* HotFolderIo::current() {
    return installed.get();
}

HotFolderIo* HotFolderIo::install(HotFolderIo* io) {
    return installed.exchange(io);
}

void HotFolderIo::post(std::function<void()> job, std::function<void()> then, QObject* owner) {
    ++m_waiting;
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back({std::move(job), std::move(then), owner});
    }
    m_wake.notify_one();
}

void HotFolderIo::giveBackFreeMemory() {
    post([] { allocator::giveBackFree(); }, [] {}, nullptr);
}

void HotFolderIo::work() {
#ifdef __linux__
    pthread_setname_np(pthread_self(), "hot folder file");
#endif
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping) return;
        Task task = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        task.job();
        lock.lock();
        // The task goes back whole: what the main thread made, it also frees.
        m_answers.push_back(std::move(task));
        if (!m_deliveryAsked) {
            m_deliveryAsked = true;
            QMetaObject::invokeMethod(
                this, [this] { deliver(); }, Qt::QueuedConnection);
        }
    }
}

void HotFolderIo::deliver() {
    const auto until = std::chrono::steady_clock::now() + kDeliverySlice;
    do {
        Task task;
        {
            const std::lock_guard lock(m_mutex);
            if (m_answers.empty()) {
                m_deliveryAsked = false;
                return;
            }
            task = std::move(m_answers.front());
            m_answers.pop_front();
        }
        --m_waiting;
        // The owner is read on the main thread only.
        if (task.owner) task.then();
    } while (std::chrono::steady_clock::now() < until);
    // The rest after the window's events.
    QMetaObject::invokeMethod(
        this, [this] { deliver(); }, Qt::QueuedConnection);
}
