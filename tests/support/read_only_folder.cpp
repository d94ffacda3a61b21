/*
 * Locks a folder against new entries through its permissions and, under root on Linux, the
 * immutable flag, then checks that a probe file cannot be created. Release undoes both only once,
 * whether it is called directly or by the destructor.
 */
#include "read_only_folder.h"

#include <QFile>
#include <QFileDevice>
#include <fcntl.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace {
bool setImmutable([[maybe_unused]] const QString& folder, [[maybe_unused]] bool on) {
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    // The current flags are read first, so that setting them keeps every bit except the immutable
    // one.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
#else
    return false;
#endif
}

const QFileDevice::Permissions kReadOnly =
    QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
} // namespace

ReadOnlyFolder::ReadOnlyFolder(QString folder) : m_folder(std::move(folder)) {
    QFile::setPermissions(m_folder, kReadOnly);
    if (::geteuid() == 0) m_immutable = setImmutable(m_folder, true);
    QFile probe(m_folder + "/.probe");
    m_holds = !probe.open(QIODevice::WriteOnly);
    if (!m_holds) probe.remove();
}

ReadOnlyFolder::~ReadOnlyFolder() {
    release();
}

void ReadOnlyFolder::release() {
    if (m_released) return;
    m_released = true;
    if (m_immutable) setImmutable(m_folder, false);
    // Sets read, write and execute for the owner and read and execute for the group, not the
    // folder's earlier permissions.
    QFile::setPermissions(m_folder, kReadOnly | QFileDevice::WriteOwner);
}
