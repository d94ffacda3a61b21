#include "model/instance_lock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <chrono>
#include <utility>

namespace {

// QLockFile writes its owner (process id, program, host name, host id, boot id)
// right after it has made the file. A file whose owner still cannot be read
// after this long was left by a program that stopped in between (a power cut)
// or was written by something else. Writing those few bytes takes far less,
// even on a busy machine or a network folder, so a program that is starting is
// not taken for one that has stopped.
constexpr std::chrono::milliseconds kTimeToWriteOwner = std::chrono::seconds(10);

InstanceLock::Clock& installedClock() {
    static InstanceLock::Clock clock;
    return clock;
}

QDateTime now() {
    const InstanceLock::Clock& clock = installedClock();
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

// The host id, the fourth line, read as QLockFile reads it.
QByteArray hostIdIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    for (int line = 0; line < 3; ++line)
        file.readLine();
    QByteArray id = file.readLine();
    id.chop(1);
    return id;
}

// QLockFile's own rule: the host ids where both are known, else the host name.
bool madeOnThisHost(const QString& host, const QByteArray& hostId) {
    const QByteArray ownId = QSysInfo::machineUniqueId();
    if (!hostId.isEmpty() && !ownId.isEmpty()) return hostId == ownId;
    return host.isEmpty() || host == QSysInfo::machineHostName();
}

} // namespace

InstanceLock::InstanceLock(const QString& filePath) : m_file(filePath) {
    // The program holds the lock for its whole life: a lock whose owner can be
    // read is stale when that owner is dead, never by its age.
    m_file.setStaleLockTime(0);
}

InstanceLock::Outcome InstanceLock::take() {
    m_otherHost.clear();
    if (m_file.isLocked() || m_file.tryLock(0)) return Outcome::taken;
    if (m_file.error() != QLockFile::LockFailedError) return Outcome::unavailable;
    // A dead owner's lock of this host has been taken over by now: this one's
    // owner runs here, or it was made on another host, or it cannot be read.
    QString host;
    if (!m_file.getLockInfo(nullptr, &host, nullptr)) return takeUnreadable();
    if (!madeOnThisHost(host, hostIdIn(m_file.fileName()))) {
        // Whether it still runs there cannot be seen from here.
        m_otherHost = host;
        return Outcome::heldOnAnotherHost;
    }
    return Outcome::heldByAnother;
}

InstanceLock::Outcome InstanceLock::takeUnreadable() {
    const QDateTime written = QFileInfo(m_file.fileName()).lastModified();
    // A time ahead of the clock counts as old, as QLockFile counts it: a clock
    // set back must not keep a lock for good.
    if (written.isValid() && qAbs(written.msecsTo(now())) <= kTimeToWriteOwner.count())
        return Outcome::heldByAnother;
    // QLockFile removes a lock whose owner cannot be read once it is older than
    // the stale time; it looks again, under a lock of its own, in case another
    // program is removing it at the same moment.
    m_file.setStaleLockTime(kTimeToWriteOwner);
    const bool took = m_file.tryLock(0);
    m_file.setStaleLockTime(0);
    if (took) return Outcome::taken;
    return m_file.error() == QLockFile::LockFailedError ? Outcome::heldByAnother
                                                        : Outcome::unavailable;
}

QString InstanceLock::fileIn(const QString& folder, const QString& appName) {
    return QDir(folder).filePath(appName + QStringLiteral(".lock"));
}

InstanceLock::Clock InstanceLock::setClock(Clock clock) {
    return std::exchange(installedClock(), std::move(clock));
}
