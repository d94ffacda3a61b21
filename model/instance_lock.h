#pragma once

#include <QLockFile>
#include <QString>

// One program per data home: a lock file in the application-data folder, held
// for as long as this object lives. A lock left by a program that is no longer
// running (one that was killed) is taken over; a running owner's lock never is,
// however long it has been held.
class InstanceLock {
public:
    enum class Outcome {
        taken,
        heldByAnother,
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

    // "<application name>.lock" in the folder.
    static QString fileIn(const QString& folder, const QString& appName);

private:
    QLockFile m_file;
};
