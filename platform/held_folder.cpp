#include "platform/held_folder.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
FileId idOf(const struct stat& info) {
    return {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

// The folders held, by which folder they are.
std::map<std::pair<quint64, quint64>, std::weak_ptr<HeldFolder>>& held() {
    static std::map<std::pair<quint64, quint64>, std::weak_ptr<HeldFolder>> folders;
    return folders;
}

int usualLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur / 4, INT_MAX));
}

int limit = -1;

// Lets go of the entries of folders that nobody holds any more; answers how
// many are held.
int heldNow() {
    auto& folders = held();
    for (auto it = folders.begin(); it != folders.end();)
        it = it->second.expired() ? folders.erase(it) : std::next(it);
    return static_cast<int>(folders.size());
}
} // namespace

FileId fileIdOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? idOf(info) : FileId();
}

FileId fileIdAt(int dir, const QString& name) {
    struct stat info {};
    return ::fstatat(dir, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
               ? idOf(info)
               : FileId();
}

FileId fileIdOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? idOf(info) : FileId();
}

int openFolder(const QString& path, FileId expected) {
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !expected.known() || fileIdOf(fd) == expected) return fd;
    ::close(fd);
    errno = ESTALE;
    return -1;
}

std::shared_ptr<HeldFolder> HeldFolder::hold(const QString& path) {
    const int fd = openFolder(path);
    if (fd < 0) return nullptr;
    const FileId id = fileIdOf(fd);
    const std::pair<quint64, quint64> key{id.device, id.inode};
    if (const auto it = held().find(key); it != held().end()) {
        if (std::shared_ptr<HeldFolder> folder = it->second.lock()) {
            ::close(fd);
            return folder;
        }
    }
    if (limit < 0) limit = usualLimit();
    if (heldNow() >= limit) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<HeldFolder> folder(new HeldFolder(fd, id));
    held()[key] = folder;
    return folder;
}

void HeldFolder::setLimit(int folders) {
    limit = folders < 0 ? usualLimit() : folders;
}

HeldFolder::~HeldFolder() {
    ::close(m_fd);
}

bool HeldFolder::removed() const {
    struct stat info {};
    return ::fstat(m_fd, &info) == 0 && info.st_nlink == 0;
}

QString HeldFolder::whereNow() const {
    if (removed()) return QString();
#if defined(Q_OS_MACOS)
    char path[PATH_MAX];
    if (::fcntl(m_fd, F_GETPATH, path) == 0) return QFile::decodeName(path);
#elif defined(Q_OS_LINUX)
    char path[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_fd);
    const ssize_t size = ::readlink(link.constData(), path, sizeof path);
    if (size > 0 && size < ssize_t(sizeof path) && path[0] == '/')
        return QFile::decodeName(QByteArray(path, size));
#endif
    return QString();
}
