/*
 * Reads the size and modification time of a path, and which item it is, with raw stat calls, and
 * turns the stat record into a FileStamp. Anything that exists but is not a regular file is
 * reported as existing, with no size or time.
 */
#include "platform/file_stamp.h"

#include <QFile>
#include <sys/stat.h>

FileStamp statStamp(const struct stat& info) {
    FileStamp stamp;
    stamp.exists = true;
    if (!S_ISREG(info.st_mode)) return stamp;
    stamp.isFile = true;
    stamp.size = static_cast<qint64>(info.st_size);
#ifdef Q_OS_MACOS
    const struct timespec& modified = info.st_mtimespec;
#else
    const struct timespec& modified = info.st_mtim;
#endif
    // Nanoseconds are cut down to whole milliseconds: 5 seconds and 999999999 nanoseconds give
    // 5999.
    stamp.modifiedMsecs = static_cast<qint64>(modified.tv_sec) * 1000 + modified.tv_nsec / 1000000;
    return stamp;
}

namespace {
FileStamp stampOf(const QString& path, bool followLinks) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // A failing stat gives a default stamp, so exists is false.
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return FileStamp();
    return statStamp(info);
}
} // namespace

FileStamp fileStamp(const QString& path) {
    return stampOf(path, true);
}

FileStamp entryStamp(const QString& path) {
    return stampOf(path, false);
}

bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
