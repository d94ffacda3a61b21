#include "model/instance_lock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

// QLockFile writes its owner (process id, program, host name, host id, boot id)
// right after it has made the file. A file whose owner still cannot be read
// after this long was left by a program that stopped in between (a power cut)
// or was written by something else. Writing those few bytes takes far less,
// even on a busy machine or a network folder, so a program that is starting is
// not taken for one that has stopped.
constexpr std::chrono::milliseconds kTimeToWriteOwner = std::chrono::seconds(10);

// A new lock file takes a block of the disk.
constexpr qint64 kRoomForLock = 4096;

// A lock file is a few lines; anything longer is not one.
constexpr qint64 kLongestLockFile = 4096;

InstanceLock::Clock& installedClock() {
    static InstanceLock::Clock clock;
    return clock;
}

InstanceLock::FreeSpace& installedFreeSpace() {
    static InstanceLock::FreeSpace freeSpace;
    return freeSpace;
}

QDateTime now() {
    const InstanceLock::Clock& clock = installedClock();
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

qint64 systemFreeSpace(const QString& folder) {
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0) return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

// The owner that QLockFile wrote, read as it reads it, but only from a regular
// file and never waiting on one.
struct Owner {
    bool readable = false;
    // Why it could not be read: the error of opening or reading the file, 0
    // where what it holds is no owner.
    int error = 0;
    qint64 pid = 0;
    QByteArray program;
    QString host;
    QByteArray hostId;
    QByteArray bootId;
};

Owner ownerIn(const QString& path) {
    Owner owner;
    const int fd = plainfiles::openRegular(path, O_RDONLY);
    if (fd < 0) {
        owner.error = errno;
        return owner;
    }
    QByteArray bytes(kLongestLockFile + 1, Qt::Uninitialized);
    qint64 size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) owner.error = errno;
        if (got <= 0) break;
        size += got;
    }
    ::close(fd);
    if (owner.error != 0) return owner;
    if (size > kLongestLockFile) return owner;
    const QList<QByteArray> lines = bytes.left(size).split('\n');
    bool isNumber = false;
    owner.pid = lines.value(0).toLongLong(&isNumber);
    owner.readable = isNumber && owner.pid > 0;
    owner.program = lines.value(1);
    owner.host = QString::fromUtf8(lines.value(2));
    owner.hostId = lines.value(3);
    owner.bootId = lines.value(4);
    return owner;
}

// QLockFile's own rule: the host ids where both are known, else the host name.
bool madeOnThisHost(const Owner& owner) {
    const QByteArray ownId = QSysInfo::machineUniqueId();
    if (!owner.hostId.isEmpty() && !ownId.isEmpty()) return owner.hostId == ownId;
    return owner.host.isEmpty() || owner.host == QSysInfo::machineHostName();
}

// QLockFile's own rule for an owner of this host: it runs while this boot has
// a process of its id, and that process is the same program.
bool stillRuns(const Owner& owner) {
    const QByteArray bootId = QSysInfo::bootUniqueId();
    if (!owner.bootId.isEmpty() && !bootId.isEmpty() && owner.bootId != bootId) return false;
    if (::kill(pid_t(owner.pid), 0) == -1 && errno == ESRCH) return false;
#ifdef Q_OS_LINUX
    QString running = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(owner.pid));
    running.remove(QStringLiteral(" (deleted)"));
    if (!running.isEmpty() && QFileInfo(running).fileName() != QString::fromUtf8(owner.program))
        return false;
#endif
    return true;
}

// The file's time set to when, so that its age counts from then.
void redate(const QString& path, const QDateTime& when) {
    const int fd = plainfiles::openRegular(path, O_WRONLY);
    if (fd < 0) return;
    const qint64 ms = when.toMSecsSinceEpoch();
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    ::futimens(fd, times);
    ::close(fd);
}

} // namespace

InstanceLock::InstanceLock(const QString& filePath) : m_file(filePath) {
    // The program holds the lock for its whole life: a lock whose owner can be
    // read is stale when that owner is dead, never by its age.
    m_file.setStaleLockTime(0);
}

InstanceLock::Outcome InstanceLock::take() {
    m_otherHost.clear();
    m_readError = 0;
    if (m_file.isLocked()) return Outcome::taken;
    // QLockFile reads what is there to the end: a pipe, or a link to a device
    // that never ends, would hold the start for good.
    m_kind = plainfiles::kindOf(m_file.fileName());
    if (m_kind != plainfiles::Kind::missing && m_kind != plainfiles::Kind::regular)
        return Outcome::notAFile;
    if (m_kind == plainfiles::Kind::regular) {
        // A dead owner's lock is replaced only where a new one can be written.
        const Owner owner = ownerIn(m_file.fileName());
        if (owner.readable && madeOnThisHost(owner) && !stillRuns(owner) && !roomForLock())
            return Outcome::noRoom;
    }
    if (m_file.tryLock(0)) return Outcome::taken;
    if (m_file.error() != QLockFile::LockFailedError) return Outcome::unavailable;
    // A dead owner's lock of this host has been taken over by now where it
    // could be: this one's owner runs here, or it was made on another host, or
    // it cannot be read.
    const Owner owner = ownerIn(m_file.fileName());
    if (!owner.readable) return takeUnreadable();
    if (!madeOnThisHost(owner)) {
        // Whether it still runs there cannot be seen from here.
        m_otherHost = owner.host;
        return Outcome::heldOnAnotherHost;
    }
    if (stillRuns(owner)) return Outcome::heldByAnother;
    return roomForLock() ? Outcome::unavailable : Outcome::noRoom;
}

InstanceLock::Outcome InstanceLock::takeUnreadable() {
    m_kind = plainfiles::kindOf(m_file.fileName());
    if (m_kind != plainfiles::Kind::regular)
        return m_kind == plainfiles::Kind::missing ? Outcome::unavailable : Outcome::notAFile;
    const QDateTime current = now();
    QDateTime written = QFileInfo(m_file.fileName()).lastModified();
    if (written.isValid() && written > current) {
        // Written ahead of the clock (a clock set back): its age counts from
        // now, as if it were written now, and not from a time still to come.
        redate(m_file.fileName(), current);
        written = current;
    }
    if (written.isValid() && written.msecsTo(current) <= kTimeToWriteOwner.count())
        return Outcome::heldByAnother;
    // QLockFile removes a lock whose owner cannot be read once it is older than
    // the stale time; it looks again, under a lock of its own, in case another
    // program is removing it at the same moment.
    m_file.setStaleLockTime(kTimeToWriteOwner);
    const bool took = m_file.tryLock(0);
    m_file.setStaleLockTime(0);
    if (took) return Outcome::taken;
    if (m_file.error() != QLockFile::LockFailedError) return Outcome::unavailable;
    if (!roomForLock()) return Outcome::noRoom;
    // QLockFile could not remove it. One that is still there, unreadable and
    // as old, cannot be removed by this account; anything else is another
    // program's lock, written meanwhile.
    const Owner owner = ownerIn(m_file.fileName());
    written = QFileInfo(m_file.fileName()).lastModified();
    if (owner.readable || plainfiles::kindOf(m_file.fileName()) != plainfiles::Kind::regular ||
        !written.isValid() || written.msecsTo(now()) <= kTimeToWriteOwner.count())
        return Outcome::heldByAnother;
    m_readError = owner.error;
    return Outcome::unreadable;
}

bool InstanceLock::roomForLock() const {
    const FreeSpace& freeSpace = installedFreeSpace();
    const QString folder = QFileInfo(m_file.fileName()).absolutePath();
    const qint64 free = freeSpace ? freeSpace(folder) : systemFreeSpace(folder);
    return free < 0 || free >= kRoomForLock;
}

QString InstanceLock::fileIn(const QString& folder, const QString& appName) {
    return QDir(folder).filePath(appName + QStringLiteral(".lock"));
}

InstanceLock::Clock InstanceLock::setClock(Clock clock) {
    return std::exchange(installedClock(), std::move(clock));
}

InstanceLock::FreeSpace InstanceLock::setFreeSpace(FreeSpace freeSpace) {
    return std::exchange(installedFreeSpace(), std::move(freeSpace));
}
