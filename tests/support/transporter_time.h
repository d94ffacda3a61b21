#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include "postprocessing/file_transporter.h"

// The polls' clock for one test: it stands still until the test moves it on,
// so that what a test sees never hangs on how busy the machine is. The steady
// clock comes back after.
class TransporterTime {
public:
    TransporterTime() : m_now(zvFileTransporter::now()) {
        zvFileTransporter::setTimeSource([this] { return m_now; });
    }
    ~TransporterTime() { zvFileTransporter::setTimeSource({}); }
    TransporterTime(const TransporterTime&) = delete;
    TransporterTime& operator=(const TransporterTime&) = delete;

    qint64 now() const { return m_now; }

    // Moves the clock on, then lets the event loop run every poll that is due by it.
    void advance(qint64 milliseconds) {
        m_now += milliseconds;
        zvFileTransporter::timeMoved();
        while (zvFileTransporter::pollDue())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // Moves the clock on, and nothing more.
    void pass(qint64 milliseconds) { m_now += milliseconds; }

    // One whole poll of the transporter, a poll interval after the one before.
    void tick(zvFileTransporter& transporter, int count = 1) {
        for (int i = 0; i < count; ++i) {
            m_now += zvFileTransporter::pollInterval();
            transporter.tick();
        }
    }

private:
    qint64 m_now;
};
