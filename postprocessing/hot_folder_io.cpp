#include "postprocessing/hot_folder_io.h"

#include <QCoreApplication>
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
    QPointer<QObject> guard(owner);
    queuedcall::post(m_worker,
                     [job = std::move(job), then = std::move(then), guard, stopping = m_stopping] {
                         if (stopping->load()) return;
                         job();
                         // The application object outlives every owner; the guard is read
                         // on the main thread only.
                         queuedcall::post(QCoreApplication::instance(), [then, guard] {
                             if (guard) then();
                         });
                     });
}
