#include "postprocessing/hot_folder_io.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/allocator.h"
#include "platform/service_slot.h"
#include "postprocessing/hot_folder_journal.h"

namespace {
ServiceSlot<HotFolderIo*> installed;

// How long one turn of the event loop hands answers on: each may write to the
// journal, and a disk's worth of them must not add up to a pause.
constexpr auto kAnswerSlice = std::chrono::milliseconds(4);

bool makePipe(int ends[2]) {
    if (::pipe(ends) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        ::fcntl(ends[i], F_SETFD, FD_CLOEXEC);
        ::fcntl(ends[i], F_SETFL, ::fcntl(ends[i], F_GETFL) | O_NONBLOCK);
    }
    return true;
}
} // namespace

HotFolderIo::HotFolderIo() {
    if (makePipe(m_pipe)) {
        m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { takeAnswers(); });
    }
    if (m_notifier) m_thread = std::thread([this] { work(); });
}

HotFolderIo::~HotFolderIo() {
    if (current() == this) install(nullptr);
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_jobs);
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
    delete m_notifier;
    for (const int end : m_pipe)
        if (end >= 0) ::close(end);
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
    if (!m_notifier) {
        // No pipe to wake the event loop with: the job is done here, and
        // answered from the event loop all the same.
        job();
        {
            const std::lock_guard lock(m_mutex);
            m_done.push_back(number);
        }
        if (!m_turnAsked) {
            m_turnAsked = true;
            QMetaObject::invokeMethod(
                this, [this] { takeAnswers(); }, Qt::QueuedConnection);
        }
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job{number, std::move(job)});
    }
    m_wake.notify_one();
}

void HotFolderIo::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job.work();
        // What the job held goes here, on the thread that used it.
        job.work = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            m_done.push_back(job.number);
        }
        // A byte wakes the main thread's event loop; a full pipe wakes it too.
        const char wake = 1;
        while (::write(m_pipe[1], &wake, 1) < 0 && errno == EINTR) {
        }
    }
}

void HotFolderIo::giveBackFreeMemory() {
    post([] { allocator::giveBackFree(); }, [] {}, nullptr);
}

void HotFolderIo::takeAnswers() {
    m_turnAsked = false;
    char bytes[256];
    while (m_pipe[0] >= 0 && ::read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    {
        const std::lock_guard lock(m_mutex);
        m_answers.insert(m_answers.end(), m_done.begin(), m_done.end());
        m_done.clear();
    }
    const auto until = m_clock() + kAnswerSlice;
    // What the answers change in the journal is written once, after the slice.
    const HotFolderJournal::Batch batch(HotFolderJournal::current());
    while (!m_answers.empty()) {
        if (m_clock() >= until) {
            // The rest after the window's events.
            m_turnAsked = true;
            QMetaObject::invokeMethod(
                this, [this] { takeAnswers(); }, Qt::QueuedConnection);
            return;
        }
        const quint64 number = m_answers.front();
        m_answers.pop_front();
        const auto it = m_waiting.find(number);
        if (it == m_waiting.end()) continue;
        const Waiting waiting = std::move(it->second);
        m_waiting.erase(it);
        // Nothing waits: the tables of a large fetch are given back.
        if (m_waiting.empty()) {
            decltype(m_waiting)().swap(m_waiting);
            decltype(m_answers)().swap(m_answers);
        }
        if (waiting.owner) waiting.then();
    }
}
