// Opening the journal at start: its files checked by one rule, what a stopped
// program left taken up, the records read, a damaged file copied aside and the
// file written anew.
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/lang.h"
#include "platform/plain_files.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/hot_folder_journal_parts.h"
#include "postprocessing/journal_reader.h"

using namespace journallimits;

namespace {

// What is at a path, the entry itself: a link is never followed.
enum class Kind { None, File, Link, Folder, Pipe, Other, Unknown };

Kind kindOfMode(mode_t mode) {
    return S_ISREG(mode)    ? Kind::File
           : S_ISLNK(mode)  ? Kind::Link
           : S_ISDIR(mode)  ? Kind::Folder
           : S_ISFIFO(mode) ? Kind::Pipe
                            : Kind::Other;
}

// Unknown, with errno set, when it cannot be looked at.
Kind kindOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) return kindOfMode(info.st_mode);
    return errno == ENOENT ? Kind::None : Kind::Unknown;
}

// The one rule for the journal's files: a regular file only, opened without
// following a link and without waiting on a pipe, and looked at once opened.
// -1 with kind (or errno, where kind is File or None) saying why not.
int openRegular(const QString& path, int flags, Kind& kind) {
    kind = kindOf(path);
    if (kind != Kind::File && kind != Kind::None) return -1;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        // Something else took the name meanwhile.
        if (const Kind now = kindOf(path); now != Kind::File && now != Kind::None) kind = now;
        errno = error;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        kind = ::fstat(fd, &info) == 0 ? kindOfMode(info.st_mode) : Kind::Other;
        ::close(fd);
        return -1;
    }
    kind = Kind::File;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Why a file of the journal is refused: the journal itself, or one beside it.
QString notAFile(const QString& path, Kind kind, bool journal) {
    switch (kind) {
    case Kind::Folder:
        return journal ? lang::kDIALOG_JOURNAL_IS_FOLDER()
                       : lang::kDIALOG_JOURNAL_BESIDE_IS_FOLDER().arg(path);
    case Kind::Link:
        return journal ? lang::kDIALOG_JOURNAL_IS_LINK()
                       : lang::kDIALOG_JOURNAL_BESIDE_IS_LINK().arg(path);
    case Kind::Pipe:
        return journal ? lang::kDIALOG_JOURNAL_IS_PIPE()
                       : lang::kDIALOG_JOURNAL_BESIDE_IS_PIPE().arg(path);
    default:
        return journal ? lang::kDIALOG_JOURNAL_NOT_A_FILE()
                       : lang::kDIALOG_JOURNAL_BESIDE_NOT_A_FILE().arg(path);
    }
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

constexpr qint64 kReadChunk = qint64(256) << 10;

} // namespace

bool HotFolderJournal::open() {
    closeFiles();
    m_live.clear();
    m_nextId = 1;
    m_error.clear();
    m_damaged = 0;
    m_lossUncounted = false;
    m_damagedCopy.clear();
    m_hasHeader = false;
    m_lines = 0;
    m_liveLines = 0;
    m_size = 0;
    m_end = 0;
    m_torn = false;
    m_compactAfter = 0;
    m_punched = 0;
    m_rewriteAtOpen = false;
    // A file that is there but cannot be read is left as it is.
    if (!openFile() || !read()) {
        closeFiles();
        return false;
    }
    prepareAppending();
    if (!m_rewriteAtOpen) return true;
    // Written anew without what could not be read, and with ids that have grown
    // far numbered anew. Where that fails, changes go on after the damaged
    // records, which the next start reads again, and the ids stay as they are.
    if (m_nextId - 1 > kRenumberAbove) {
        const std::map<qint64, JournalEntry> saved = m_live;
        const qint64 savedNext = m_nextId;
        renumber();
        if (!rewriteNow()) {
            m_live = saved;
            m_nextId = savedNext;
        }
    } else {
        rewriteNow();
    }
    while (m_drop)
        stepDrop();
    return true;
}

bool HotFolderJournal::openFile() {
    // The journal and the two files that writing it anew leaves beside it are
    // regular files or nothing: a link is never followed nor moved into the
    // journal's place, a pipe never waited on.
    const QString fresh = m_filePath + QStringLiteral(".new");
    const QString old = m_filePath + QStringLiteral(".old");
    const QString paths[] = {m_filePath, fresh, old};
    Kind kinds[3];
    for (int i = 0; i < 3; ++i) {
        kinds[i] = kindOf(paths[i]);
        if (kinds[i] == Kind::Unknown) {
            m_error = systemError(errno);
            return false;
        }
        if (kinds[i] != Kind::None && kinds[i] != Kind::File) {
            m_error = notAFile(paths[i], kinds[i], i == 0);
            return false;
        }
    }
    // A program stopped while it put a new file in place left the new one
    // whole; one stopped while it wrote a new file left the old one whole.
    if (kinds[0] == Kind::None && kinds[1] == Kind::File &&
        !plainfiles::renameNew(fresh, m_filePath)) {
        m_error = systemError(errno);
        return false;
    }
    if (kinds[0] == Kind::None && kinds[1] == Kind::None && kinds[2] == Kind::File &&
        !plainfiles::renameNew(old, m_filePath)) {
        m_error = systemError(errno);
        return false;
    }
    Kind kind = Kind::None;
    m_fd = openRegular(m_filePath, O_RDWR | O_CREAT, kind);
    if (m_fd < 0) {
        m_error = kind == Kind::File || kind == Kind::None ? systemError(errno)
                                                           : notAFile(m_filePath, kind, true);
        return false;
    }
    plainfiles::remove(fresh);
    plainfiles::remove(old);
    return true;
}

bool HotFolderJournal::read() {
    JournalReader reader;
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    for (qint64 at = 0;;) {
        const ssize_t got = ::pread(m_fd, buffer.data(), size_t(buffer.size()), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            m_error = systemError(errno);
            return false;
        }
        if (got == 0) break;
        reader.feed(QByteArrayView(buffer.constData(), got));
        at += got;
    }
    reader.finish();
    takeRecords(reader);
    if (reader.damaged()) keepDamagedCopy();
    return true;
}

void HotFolderJournal::takeRecords(JournalReader& reader) {
    m_live = std::move(reader.entries());
    m_lines = reader.lines();
    m_liveLines = reader.liveLines();
    m_size = reader.wholeSize();
    m_nextId = reader.largestId() + 1;
    m_damaged = reader.lostAds();
    m_lossUncounted = reader.lossUncounted();
    m_hasHeader = reader.hasHeader();
    // A file without its first line (written before it existed) gets one.
    m_rewriteAtOpen =
        reader.damaged() || reader.largestId() > kRenumberAbove || (!m_hasHeader && m_size > 0);
}

void HotFolderJournal::keepDamagedCopy() {
    // The damaged records are kept as they were, for whoever can mend them, in a
    // copy of their own: an earlier copy is never replaced, nor anything else
    // that has its name.
    QString copy;
    int fd = -1;
    for (int n = 1; fd < 0; ++n) {
        copy = m_filePath + QStringLiteral(".damaged") +
               (n == 1 ? QString() : QLatin1Char('.') + QString::number(n));
        fd = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    bool copied = fd >= 0;
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    for (qint64 at = 0; copied;) {
        const ssize_t got = ::pread(m_fd, buffer.data(), size_t(buffer.size()), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        copied = writeAll(fd, buffer.constData(), got);
        at += got;
    }
    if (fd >= 0 && ::close(fd) != 0) copied = false;
    if (!copied) {
        if (fd >= 0) plainfiles::remove(copy);
        // No copy: the file itself keeps them, and changes go on after them.
        m_damagedCopy = m_filePath;
        m_rewriteAtOpen = false;
        return;
    }
    m_damagedCopy = copy;
}

void HotFolderJournal::prepareAppending() {
    // A torn last record is cut off, so that the next starts on a line of its own.
    struct stat info {};
    const qint64 size = ::fstat(m_fd, &info) == 0 ? info.st_size : m_size;
    m_end = size;
    if (size > m_size) {
        m_torn = !truncateTo(m_fd, size, m_size);
        if (!m_torn) m_end = m_size;
    } else if (size < m_size) {
        // Shorter than known: what it ends with is not known either.
        m_size = size;
        m_torn = size > 0;
    }
}
