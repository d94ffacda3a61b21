#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ctime>

// The longest pause of the event loop, seen by a timer that asks for a turn
// every millisecond, and the most processor time that the main thread spent
// between two turns: on a busy machine a pause may be mostly the time the
// thread waited for a processor, and its own work is the part it can help.
class PauseProbe {
public:
    PauseProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed());
            m_since.restart();
            const qint64 work = threadNanoseconds();
            m_mostWork = std::max(m_mostWork, work - m_workSince);
            m_workSince = work;
        });
    }
    void start() {
        m_since.start();
        m_workSince = threadNanoseconds();
        m_longest = 0;
        m_mostWork = 0;
        m_timer.start();
    }
    // The longest pause since start() or the last call, in milliseconds.
    double takeLongestMs() {
        const double longest = m_longest / 1e6;
        m_longest = 0;
        m_since.restart();
        return longest;
    }
    // The most of the main thread's own work between two turns since start()
    // or the last call, in milliseconds.
    double takeMostWorkMs() {
        const double most = m_mostWork / 1e6;
        m_mostWork = 0;
        m_workSince = threadNanoseconds();
        return most;
    }
    void stop() { m_timer.stop(); }

private:
    static qint64 threadNanoseconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    qint64 m_workSince = 0;
    qint64 m_mostWork = 0;
};
