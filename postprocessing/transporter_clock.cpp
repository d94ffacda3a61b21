#include "postprocessing/transporter_clock.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <vector>

#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
int pollIntervalMs = 1000;
// A turn of the clock works for about this long, each transporter in it for
// at most the slice; then the window has its events again.
constexpr auto kSliceBudget = std::chrono::milliseconds(4);
constexpr auto kTurnBudget = std::chrono::milliseconds(10);
} // namespace

TransporterClock& TransporterClock::instance() {
    static QPointer<TransporterClock> clock;
    if (!clock) clock = new TransporterClock(QCoreApplication::instance());
    return *clock;
}

TransporterClock::TransporterClock(QObject* parent) : QObject(parent) {
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { turn(); });
}

qint64 TransporterClock::nowMs() const {
    return m_source ? m_source() : m_elapsed.elapsed();
}

void TransporterClock::setSource(std::function<qint64()> source) {
    m_source = std::move(source);
    arm();
}

int TransporterClock::pollInterval() {
    return pollIntervalMs;
}

void TransporterClock::setPollInterval(int milliseconds) {
    pollIntervalMs = std::max(1, milliseconds);
}

bool TransporterClock::Entry::current() const {
    return transporter && transporter->m_ticket == ticket;
}

void TransporterClock::schedule(zvFileTransporter* transporter, quint64 ticket) {
    m_due.emplace(nowMs() + pollIntervalMs, Entry{transporter, ticket});
    arm();
}

void TransporterClock::turn() {
    const SteadyClock::time_point turnEnd = SteadyClock::now() + kTurnBudget;
    const qint64 now = nowMs();
    // What the polls change in the journal is written once, after the turn.
    const HotFolderJournal::Batch batch(HotFolderJournal::current());
    // Each transporter works once a turn; those due again go back after it.
    std::vector<std::pair<qint64, Entry>> again;
    while (!m_due.empty() && m_due.begin()->first <= now && SteadyClock::now() < turnEnd) {
        const Entry entry = m_due.begin()->second;
        m_due.erase(m_due.begin());
        if (!entry.current()) continue;
        const qint64 next =
            entry.transporter->work(std::min(turnEnd, SteadyClock::now() + kSliceBudget), nowMs());
        if (next >= 0 && entry.current()) again.emplace_back(next, entry);
    }
    for (const auto& [due, entry] : again)
        m_due.emplace(due, entry);
    arm();
}

void TransporterClock::arm() {
    if (m_due.empty()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, m_due.begin()->first - nowMs());
    // Started afresh only when that brings the turn forward.
    if (m_timer.isActive() && m_timer.remainingTime() <= wait) return;
    m_timer.start(static_cast<int>(std::min<qint64>(wait, pollIntervalMs)));
}
