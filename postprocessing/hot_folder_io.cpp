#include "postprocessing/hot_folder_io.h"

#include <atomic>

#include "platform/queued_call.h"
#include "platform/service_slot.h"

namespace {
ServiceSlot<HotFolderIo*> installed;
} // namespace

HotFolderIo::HotFolderIo() : m_stopping(std::make_shared<std::atomic<bool>>(false)) {
    m_thread.setObjectName(QStringLiteral("hot folder files"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

HotFolderIo::~HotFolderIo() {
    if (current() == this) install(nullptr);
    m_stopping->store(true);
    m_thread.quit();
    m_thread.wait();
}

HotFolderIo* HotFolderIo::current() {
    return installed.get();
}

HotFolderIo* HotFolderIo::install(HotFolderIo* io) {
    return installed.exchange(io);
}

void HotFolderIo::post(std::function<void()> job, std::function<void()> then, QObject* owner) {
    const quint64 number = ++m_lastJob;
    m_waiting.emplace(number, Waiting{std::move(then), QPointer<QObject>(owner)});
    queuedcall::post(m_worker,
                     [this, job = std::move(job), number, stopping = m_stopping]() mutable {
                         if (stopping->load()) return;
                         job();
                         // What the job held goes here, on the thread that used it.
                         job = nullptr;
                         queuedcall::post(this, [this, number] { answered(number); });
                     });
}

void HotFolderIo::answered(quint64 job) {
    const auto it = m_waiting.find(job);
    if (it == m_waiting.end()) return;
    const Waiting waiting = std::move(it->second);
    m_waiting.erase(it);
    // Nothing waits: the table of a large fetch is given back.
    if (m_waiting.empty()) decltype(m_waiting)().swap(m_waiting);
    if (waiting.owner) waiting.then();
}
