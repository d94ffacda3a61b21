#include "platform/held_folder.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace {
FileId idOf(const struct stat& info) {
    return {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

// The most open files a program is given by raiseOpenFileLimit: what macOS
// lets a process have without a change to the system's own settings.
constexpr quint64 kMostOpenFiles = 10240;

struct KeyHash {
    size_t operator()(const std::pair<quint64, quint64>& key) const {
        return qHashMulti(0, key.first, key.second);
    }
};

// The folders held, by which folder they are, and how many are held now. An
// entry whose folder has been let go stays until the register is swept, which
// happens once it has as many such entries as held ones: a hold costs the same
// however many folders are held.
std::unordered_map<std::pair<quint64, quint64>, std::weak_ptr<HeldFolder>, KeyHash>& held() {
    static std::unordered_map<std::pair<quint64, quint64>, std::weak_ptr<HeldFolder>, KeyHash>
        folders;
    return folders;
}
std::atomic<int> heldNow{0};

void sweepLetGo() {
    auto& folders = held();
    if (folders.size() < 64 + 2 * size_t(heldNow.load())) return;
    std::erase_if(folders, [](const auto& entry) { return entry.second.expired(); });
}

int usualLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur / 4, INT_MAX));
}

int folderLimit = -1;

qint64 bornNsOf(int fd) {
#if defined(Q_OS_MACOS)
    struct stat info {};
    if (::fstat(fd, &info) != 0) return 0;
    return qint64(info.st_birthtimespec.tv_sec) * 1000000000 + info.st_birthtimespec.tv_nsec;
#elif defined(Q_OS_LINUX) && defined(STATX_BTIME)
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME))
        return 0;
    return qint64(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
#else
    Q_UNUSED(fd);
    return 0;
#endif
}
// Decimal digits and nothing else, at least one, within what value holds.
bool digitsOnly(QByteArrayView text, quint64& value) {
    if (text.isEmpty()) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || __builtin_mul_overflow(value, quint64(10), &value) ||
            __builtin_add_overflow(value, quint64(c - '0'), &value))
            return false;
    }
    return true;
}
} // namespace

bool FolderIdentity::sameFolderAs(const FolderIdentity& other) const {
    return known() && other.known() && id.inode == other.id.inode &&
           (bornNs == 0 || other.bornNs == 0 || bornNs == other.bornNs);
}

QByteArray FolderIdentity::text() const {
    return QByteArray::number(id.device) + ':' + QByteArray::number(id.inode) + ':' +
           QByteArray::number(bornNs);
}

FolderIdentity FolderIdentity::fromText(QByteArrayView text) {
    const qsizetype first = text.indexOf(':');
    const qsizetype second = first < 0 ? -1 : text.indexOf(':', first + 1);
    if (second < 0) return {};
    quint64 device = 0, inode = 0, born = 0;
    if (!digitsOnly(text.first(first), device) ||
        !digitsOnly(text.sliced(first + 1, second - first - 1), inode) || inode == 0 ||
        !digitsOnly(text.sliced(second + 1), born) ||
        born > quint64(std::numeric_limits<qint64>::max()))
        return {};
    return {{device, inode}, qint64(born)};
}

FolderIdentity folderIdentityOf(int fd) {
    return {fileIdOf(fd), bornNsOf(fd)};
}

FolderIdentity folderIdentityOf(const QString& path) {
    const int fd = openFolder(path);
    if (fd < 0) return {};
    const FolderIdentity identity = folderIdentityOf(fd);
    ::close(fd);
    return identity;
}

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
    auto& folders = held();
    if (const auto it = folders.find(key); it != folders.end()) {
        if (std::shared_ptr<HeldFolder> folder = it->second.lock()) {
            ::close(fd);
            return folder;
        }
    }
    if (folderLimit < 0) folderLimit = usualLimit();
    if (heldNow.load() >= folderLimit) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<HeldFolder> folder(new HeldFolder(fd, {id, bornNsOf(fd)}));
    ++heldNow;
    sweepLetGo();
    folders[key] = folder;
    return folder;
}

void HeldFolder::setLimit(int folders) {
    folderLimit = folders < 0 ? usualLimit() : folders;
}

int HeldFolder::heldCount() {
    return heldNow.load();
}

HeldFolder::~HeldFolder() {
    ::close(m_fd);
    --heldNow;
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

quint64 raisedOpenFileLimit(quint64 soft, quint64 hard) {
    return std::max(soft, std::min(hard, kMostOpenFiles));
}

void raiseOpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t raised = static_cast<rlim_t>(raisedOpenFileLimit(limit.rlim_cur, limit.rlim_max));
    if (raised == limit.rlim_cur) return;
    limit.rlim_cur = raised;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}
