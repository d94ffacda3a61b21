#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The longest pause of the event loop, seen by a timer that asks for a turn
// every millisecond.
class PauseProbe {
public:
    PauseProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed());
            m_since.restart();
        });
    }
    void start() {
        m_since.start();
        m_longest = 0;
        m_timer.start();
    }
    // The longest pause since start() or the last call, in milliseconds.
    double takeLongestMs() {
        const double longest = m_longest / 1e6;
        m_longest = 0;
        m_since.restart();
        return longest;
    }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};
