#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>

class zvFileTransporter;

// The clock of every transporter with files in flight. A turn lets each
// transporter that is due work for a short slice, in the order in which they
// became due, and then waits for the earliest that is due next; a transporter
// cut short by its slice is due again at once, after the window's events.
class TransporterClock : public QObject {
public:
    static TransporterClock& instance();

    // The clock's milliseconds: a steady clock, or the source that tests set.
    qint64 nowMs() const;
    void setSource(std::function<qint64()> source);

    // The time between two looks at one file.
    static int pollInterval();
    static void setPollInterval(int milliseconds);

    // The transporter works a poll interval from now.
    void schedule(zvFileTransporter* transporter, quint64 ticket);
    // The time source has moved: the timer is set by it again.
    void rearm() { arm(); }
    bool due() const { return !m_due.empty() && m_due.begin()->first <= nowMs(); }

private:
    explicit TransporterClock(QObject* parent);

    struct Entry {
        QPointer<zvFileTransporter> transporter;
        quint64 ticket;
        bool current() const;
    };

    void turn();
    void arm();

    // By the clock's milliseconds when each is due; equal times in the order in
    // which they were put in.
    std::multimap<qint64, Entry> m_due;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_source;
};
