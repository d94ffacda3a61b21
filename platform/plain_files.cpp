#include "platform/plain_files.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace plainfiles {
namespace {
constexpr qsizetype kChunk = 256 * 1024;

// One buffer for each thread that copies: the fetches' thread copies outputs
// while the main thread copies EPS files into the in-folder, and a buffer they
// shared would mix the bytes of the two. On the heap, because copies may run on
// the worker's own, smaller stack.
char* chunkBuffer() {
    thread_local const std::unique_ptr<char[]> buffer(new char[kChunk]);
    return buffer.get();
}

bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool copyOpen(int in, int out) {
    char* buffer = chunkBuffer();
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(in, buffer, kChunk, at);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (!writeAll(out, buffer, got)) return false;
        at += got;
    }
}

Kind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return Kind::regular;
    if (S_ISLNK(mode)) return Kind::link;
    if (S_ISDIR(mode)) return Kind::folder;
    if (S_ISFIFO(mode)) return Kind::pipe;
    return Kind::other;
}

int refuse(Kind what, Kind* kind) {
    if (kind) *kind = what;
    errno = what == Kind::link ? ELOOP : what == Kind::folder ? EISDIR : ENXIO;
    return -1;
}
} // namespace

Kind kindOf(const QString& path) {
    return kindAt(AT_FDCWD, path);
}

Kind kindAt(int dir, const QString& name) {
    struct stat info {};
    if (::fstatat(dir, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::missing;
    return kindOfMode(info.st_mode);
}

int openRegular(const QString& path, int flags, Kind* kind) {
    return openRegularAt(AT_FDCWD, path, flags, kind);
}

int openRegularAt(int dir, const QString& name, int flags, Kind* kind) {
    // A device is not even opened: opening some has effects of its own.
    if (const Kind seen = kindAt(dir, name); seen != Kind::regular && seen != Kind::missing)
        return refuse(seen, kind);
    // Whatever comes in the meantime is still neither followed nor waited on.
    const int fd = ::openat(dir, QFile::encodeName(name).constData(),
                            flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (kind) *kind = error == ENOENT ? Kind::missing : kindAt(dir, name);
        errno = error;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const Kind opened = kindOfMode(info.st_mode);
        ::close(fd);
        return refuse(opened, kind);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (kind) *kind = Kind::regular;
    return fd;
}

bool copyNew(const QString& from, const QString& to) {
    const int in = openRegular(from, O_RDONLY);
    if (in < 0) return false;
    const bool copied = copyOpenNew(in, to);
    ::close(in);
    return copied;
}

bool saveReplacing(const QString& path, const QByteArray& bytes) {
    if (kindOf(path) == Kind::folder) {
        errno = EISDIR;
        return false;
    }
    // A short name of its own, whatever the length of the name it replaces.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash + 1);
    const QString prefix = QStringLiteral(".save-%1-").arg(::getpid());
    QString fresh;
    int fd = -1;
    for (int n = 0; fd < 0 && n < 1000; ++n) {
        fresh = inFolder(folder, prefix + QString::number(n));
        fd = openRegular(fresh, O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool saved = writeAll(fd, bytes.constData(), bytes.size());
    if (::close(fd) != 0) saved = false;
    // rename(2) refuses to put a file in a folder's place.
    if (saved && replace(fresh, path)) return true;
    const int error = errno;
    remove(fresh);
    errno = error;
    return false;
}

bool copyOpenNew(int from, const QString& to) {
    return copyOpenNewAt(from, AT_FDCWD, to);
}

bool copyOpenNewAt(int from, int dir, const QString& to) {
    // A new file at to, never one written through a link.
    const QByteArray target = QFile::encodeName(to);
    const int out =
        ::openat(dir, target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) return false;
    bool copied = copyOpen(from, out);
    if (::close(out) != 0) copied = false;
    if (!copied) {
        const int error = errno;
        ::unlinkat(dir, target.constData(), 0);
        errno = error;
    }
    return copied;
}

bool replace(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool renameNew(const QString& from, const QString& to) {
    return renameNewAt(AT_FDCWD, from, AT_FDCWD, to);
}

bool renameNewAt(int fromDir, const QString& from, int toDir, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    // One step where the file system can: nothing can come between the look and
    // the rename.
    if (::renameat2(fromDir, source.constData(), toDir, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    return renameNewAtAfterLook(fromDir, from, toDir, to);
}

bool renameNewAtAfterLook(int fromDir, const QString& from, int toDir, const QString& to) {
    if (existsAt(toDir, to)) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromDir, QFile::encodeName(from).constData(), toDir,
                      QFile::encodeName(to).constData()) == 0;
}

bool exists(const QString& path) {
    return kindOf(path) != Kind::missing;
}

bool existsAt(int dir, const QString& name) {
    return kindAt(dir, name) != Kind::missing;
}

QString inFolder(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool remove(const QString& path) {
    return removeAt(AT_FDCWD, path);
}

bool removeAt(int dir, const QString& name) {
    return ::unlinkat(dir, QFile::encodeName(name).constData(), 0) == 0;
}

} // namespace plainfiles
