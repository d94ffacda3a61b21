#include "model/instance_lock.h"

#include <QDir>

InstanceLock::InstanceLock(const QString& filePath) : m_file(filePath) {
    // The program holds the lock for its whole life: only a dead owner makes a
    // lock stale, never its age.
    m_file.setStaleLockTime(0);
}

InstanceLock::Outcome InstanceLock::take() {
    if (m_file.isLocked() || m_file.tryLock(0)) return Outcome::taken;
    return m_file.error() == QLockFile::LockFailedError ? Outcome::heldByAnother
                                                        : Outcome::unavailable;
}

QString InstanceLock::fileIn(const QString& folder, const QString& appName) {
    return QDir(folder).filePath(appName + QStringLiteral(".lock"));
}
