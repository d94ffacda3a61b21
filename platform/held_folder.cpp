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

constexpr quint32 kNanosecondsPerSecond = 1000000000;
constexpr quint64 kGreatestQint64 = quint64(std::numeric_limits<qint64>::max());

std::optional<BirthTime> birthOf(qint64 seconds, qint64 nanoseconds) {
    if (nanoseconds < 0 || nanoseconds >= kNanosecondsPerSecond) return std::nullopt;
    return BirthTime{seconds, quint32(nanoseconds)};
}

std::optional<BirthTime> bornOf(int fd) {
#if defined(Q_OS_MACOS)
    // A file system that keeps no birth time gives the epoch.
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    const auto& born = info.st_birthtimespec;
    if (born.tv_sec == 0 && born.tv_nsec == 0) return std::nullopt;
    return birthOf(born.tv_sec, born.tv_nsec);
#elif defined(Q_OS_LINUX) && defined(STATX_BTIME)
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return birthOf(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
#else
    Q_UNUSED(fd);
    return std::nullopt;
#endif
}

// The birth as nanoseconds since the epoch, where that count is above 0 and
// fits in 64 bits: the births that the journal has always kept in that form.
bool countedInNanoseconds(const BirthTime& born, qint64& count) {
    return born.seconds >= 0 &&
           !__builtin_mul_overflow(born.seconds, qint64(kNanosecondsPerSecond), &count) &&
           !__builtin_add_overflow(count, qint64(born.nanoseconds), &count) && count > 0;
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

// "seconds.nanoseconds", the seconds with a minus only where they are below 0.
bool readSecondsAndNanoseconds(QByteArrayView text, BirthTime& born) {
    const qsizetype point = text.indexOf('.');
    const bool negative = text.startsWith('-');
    quint64 seconds = 0, nanoseconds = 0;
    if (point < 0 || !digitsOnly(text.first(point).sliced(negative ? 1 : 0), seconds) ||
        text.size() - point - 1 != 9 || !digitsOnly(text.sliced(point + 1), nanoseconds))
        return false;
    // The least qint64 is one further from 0 than the greatest.
    if (negative ? seconds == 0 || seconds > kGreatestQint64 + 1 : seconds > kGreatestQint64)
        return false;
    // Negated in unsigned arithmetic, which wraps to the same bits as the signed value.
    born.seconds = qint64(negative ? quint64(0) - seconds : seconds);
    born.nanoseconds = quint32(nanoseconds);
    return true;
}

// The birth in the journal's form; false when it is not exactly of it.
bool readBirth(QByteArrayView text, std::optional<BirthTime>& born) {
    if (!text.contains('.')) {
        quint64 count = 0;
        if (!digitsOnly(text, count) || count > kGreatestQint64) return false;
        born.reset();
        if (count != 0)
            born = BirthTime{qint64(count / kNanosecondsPerSecond),
                             quint32(count % kNanosecondsPerSecond)};
        return true;
    }
    BirthTime time;
    qint64 count = 0;
    // A birth that the count of nanoseconds holds has that text only.
    if (!readSecondsAndNanoseconds(text, time) || countedInNanoseconds(time, count)) return false;
    born = time;
    return true;
}
} // namespace

bool FolderIdentity::birthKnown() const {
    return born && born->nanoseconds < kNanosecondsPerSecond;
}

bool FolderIdentity::bornWith(const FolderIdentity& other) const {
    return birthKnown() && other.birthKnown() && *born == *other.born;
}

bool FolderIdentity::sameFolderAs(const FolderIdentity& other) const {
    return known() && other.known() && id.inode == other.id.inode &&
           (!birthKnown() || !other.birthKnown() || bornWith(other));
}

QByteArray FolderIdentity::text() const {
    const QByteArray text =
        QByteArray::number(id.device) + ':' + QByteArray::number(id.inode) + ':';
    qint64 count = 0;
    if (!birthKnown()) return text + '0';
    if (countedInNanoseconds(*born, count)) return text + QByteArray::number(count);
    return text + QByteArray::number(born->seconds) + '.' +
           QByteArray::number(born->nanoseconds).rightJustified(9, '0');
}

FolderIdentity FolderIdentity::fromText(QByteArrayView text) {
    const qsizetype first = text.indexOf(':');
    const qsizetype second = first < 0 ? -1 : text.indexOf(':', first + 1);
    if (second < 0) return {};
    FolderIdentity identity;
    quint64 device = 0, inode = 0;
    if (!digitsOnly(text.first(first), device) ||
        !digitsOnly(text.sliced(first + 1, second - first - 1), inode) || inode == 0 ||
        !readBirth(text.sliced(second + 1), identity.born))
        return {};
    identity.id = {device, inode};
    return identity;
}

FolderIdentity folderIdentityOf(int fd) {
    return {fileIdOf(fd), bornOf(fd)};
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
    std::shared_ptr<HeldFolder> folder(new HeldFolder(fd, {id, bornOf(fd)}));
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
