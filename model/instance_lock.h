#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <functional>

// One program per data home: a lock file in the application-data folder, held
// for as long as this object lives. A lock left by a program that is no longer
// running (one that was killed) is taken over, and so is one whose owner cannot
// be read once it is older than writing it takes; a running owner's lock never
// is, however long it has been held, nor a lock made on another computer.
class InstanceLock {
public:
    enum class Outcome {
        taken,
        heldByAnother,
        // A program on another computer that shares the data folder holds it;
        // otherHost() names that computer.
        heldOnAnotherHost,
        // The lock file cannot be made (a folder that cannot be written): the
        // program goes on without a lock.
        unavailable,
    };

    explicit InstanceLock(const QString& filePath);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once, without waiting.
    Outcome take();
    bool held() const { return m_file.isLocked(); }
    QString filePath() const { return m_file.fileName(); }
    // The host name in the lock file after take() answered heldOnAnotherHost.
    QString otherHost() const { return m_otherHost; }

    // "<application name>.lock" in the folder.
    static QString fileIn(const QString& folder, const QString& appName);

    // The time against which the age of a lock file is judged; tests fix it.
    // Answers the clock it replaces; an empty one is the system's.
    using Clock = std::function<QDateTime()>;
    static Clock setClock(Clock clock);

private:
    Outcome takeUnreadable();

    QLockFile m_file;
    QString m_otherHost;
};
