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

// A new file at to, never one written through a link.
int createNew(const QByteArray& to) {
    return ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool copyInto(int in, const QByteArray& target, int out) {
    bool copied = copyOpen(in, out);
    if (::close(out) != 0) copied = false;
    if (!copied) ::unlink(target.constData());
    return copied;
}
} // namespace

namespace {
bool copyFile(const QString& from, const QString& to, int sourceFlags) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC | sourceFlags);
    if (in < 0) return false;
    const int out = createNew(target);
    if (out < 0) {
        ::close(in);
        return false;
    }
    const bool copied = copyInto(in, target, out);
    ::close(in);
    return copied;
}
} // namespace

bool copyNew(const QString& from, const QString& to) {
    return copyFile(from, to, 0);
}

bool copyNewNoLink(const QString& from, const QString& to) {
    return copyFile(from, to, O_NOFOLLOW);
}

bool copyOpenNew(int from, const QString& to) {
    const QByteArray target = QFile::encodeName(to);
    const int out = createNew(target);
    return out >= 0 && copyInto(from, target, out);
}

bool replace(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool renameNew(const QString& from, const QString& to) {
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    // One step where the file system can: nothing can come between the look and
    // the rename.
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    return !exists(to) && replace(from, to);
}

bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString inFolder(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool remove(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

} // namespace plainfiles
