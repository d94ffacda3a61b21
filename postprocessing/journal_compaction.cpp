// Writing the journal anew: at once, or beside itself a few records with each
// change (the compaction); the replaced file given back to the disk a piece at a
// time; and the head of a file that holds only records of files that have left
// given back where it stands when the disk is full.
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>

#include "platform/plain_files.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/hot_folder_journal_private.h"
#include "postprocessing/journal_format.h"

using namespace journalformat;
using namespace journallimits;

void HotFolderJournal::renumber() {
    std::map<qint64, JournalEntry> renumbered;
    qint64 next = 1;
    for (auto& [id, live] : m_live) {
        QByteArrayView payload = heldPayload(live.addLine);
        const qsizetype idStart = payload.indexOf('\t') + 1;
        const qsizetype idEnd = payload.indexOf('\t', idStart);
        live.addLine = line(payload.first(idStart).toByteArray() + QByteArray::number(next) +
                            payload.sliced(idEnd).toByteArray());
        renumbered.emplace(next++, std::move(live));
    }
    m_live = std::move(renumbered);
    m_nextId = next;
}

QByteArray HotFolderJournal::linesOf(qint64 id, const JournalEntry& live) const {
    QByteArray lines = live.addLine;
    if (live.state != live.addedState || live.outputsToCome != 1)
        lines += stateLine(id, live.state, live.outputsToCome);
    if (!live.untold.isEmpty()) lines += tellLine(id, live.untold);
    return lines;
}

int HotFolderJournal::createNew() {
    const QString fresh = m_filePath + QStringLiteral(".new");
    plainfiles::remove(fresh);
    // Never anything that took the name meanwhile, a link included.
    return ::open(QFile::encodeName(fresh).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                  0666);
}

bool HotFolderJournal::rewriteNow() {
    abandonCompaction();
    Rewrite rewrite;
    if (!beginRewrite(rewrite)) return false;
    while (!stepRewrite(rewrite, kWriteChunk)) {
    }
    return endRewrite(rewrite);
}

bool HotFolderJournal::beginRewrite(Rewrite& rewrite) {
    rewrite.fd = createNew();
    if (rewrite.fd < 0) {
        m_error = systemError(errno);
        return false;
    }
    rewrite.next = m_live.empty() ? m_nextId : m_live.begin()->first;
    // Its first line is written in full once the rest is; with nothing in
    // flight the file is empty.
    if (!m_live.empty()) {
        const QByteArray header = headerLine(0, 0);
        rewrite.size = writeSome(rewrite.fd, 0, header.constData(), header.size());
        rewrite.failed = rewrite.size != header.size();
    }
    return true;
}

bool HotFolderJournal::stepRewrite(Rewrite& rewrite, qint64 bytes) {
    QByteArray chunk;
    auto it = m_live.lower_bound(rewrite.next);
    for (; !rewrite.failed && it != m_live.cend() && chunk.size() < bytes; ++it) {
        chunk += linesOf(it->first, it->second);
        rewrite.lines += it->second.lines();
    }
    rewrite.next = it == m_live.cend() ? m_nextId : it->first;
    if (!chunk.isEmpty()) {
        const qint64 n = writeSome(rewrite.fd, rewrite.size, chunk.constData(), chunk.size());
        rewrite.failed = n != chunk.size();
        rewrite.size += n;
    }
    return rewrite.failed || it == m_live.cend();
}

bool HotFolderJournal::endRewrite(Rewrite& rewrite) {
    const int fd = std::exchange(rewrite.fd, -1);
    if (rewrite.failed) {
        m_error = diskError();
        ::close(fd);
        if (m_freeSpace >= 0) m_freeSpace += rewrite.size;
        plainfiles::remove(m_filePath + QStringLiteral(".new"));
        return false;
    }
    return swapIn(fd, rewrite.size, rewrite.lines);
}

bool HotFolderJournal::swapIn(int newFd, qint64 newSize, qsizetype newLines) {
    const QString fresh = m_filePath + QStringLiteral(".new");
    const QString old = m_filePath + QStringLiteral(".old");
    if (newSize > 0) writeHeader(newFd, newSize);
    // The old file steps aside before the new one takes its name: renaming over
    // it would make the file system write the new one out to disk there and
    // then. Should the program stop in between, the next start takes the new one.
    plainfiles::remove(old);
    const bool moved = plainfiles::renameNew(m_filePath, old);
    if ((!moved && plainfiles::exists(m_filePath)) || !plainfiles::renameNew(fresh, m_filePath)) {
        m_error = systemError(errno);
        if (moved) plainfiles::renameNew(old, m_filePath);
        ::close(newFd);
        if (m_freeSpace >= 0) m_freeSpace += newSize;
        plainfiles::remove(fresh);
        return false;
    }
    // The replaced file has no name from now on; its bytes go a piece at a time.
    plainfiles::remove(old);
    closeDrop();
    if (m_fd >= 0) {
        struct stat info {};
        m_drop = std::make_unique<Drop>();
        m_drop->fd = m_fd;
        m_drop->size = ::fstat(m_fd, &info) == 0 ? info.st_size : m_size;
        // Given back with the changes that follow, and meanwhile by a timer of
        // its own, so that it goes also when no change follows.
        if (!m_dropTimer && QCoreApplication::instance()) {
            m_dropTimer = std::make_unique<QTimer>();
            m_dropTimer->setInterval(20);
            QObject::connect(m_dropTimer.get(), &QTimer::timeout, [this] { stepDrop(); });
        }
        if (m_dropTimer) m_dropTimer->start();
    }
    m_fd = newFd;
    m_punched = 0;
    m_size = newSize;
    m_end = newSize;
    m_lines = newLines;
    m_torn = false;
    m_hasHeader = newSize > 0;
    m_headerDue = false;
    return true;
}

void HotFolderJournal::stepDrop() {
    if (!m_drop) {
        if (m_dropTimer) m_dropTimer->stop();
        return;
    }
    const qint64 to = std::max<qint64>(0, m_drop->size - kDropStep);
    if (!truncateTo(m_drop->fd, m_drop->size, to) || to == 0) {
        ::close(m_drop->fd);
        m_drop.reset();
        if (m_dropTimer) m_dropTimer->stop();
        return;
    }
    m_drop->size = to;
}

void HotFolderJournal::beginCompaction() {
    const int fd = createNew();
    if (fd < 0) {
        m_compactAfter = m_lines + kSlack;
        return;
    }
    m_compaction = std::make_unique<Compaction>();
    m_compaction->fd = fd;
    m_compaction->cursor = m_live.empty() ? m_nextId : m_live.begin()->first;
    m_compaction->endId = m_nextId;
    // The first line, written in full when the new file takes the journal's place.
    const QByteArray header = headerLine(0, 0);
    m_compaction->size = writeSome(fd, 0, header.constData(), header.size());
    if (m_compaction->size != header.size()) {
        abandonCompaction();
        m_compactAfter = m_lines + kSlack;
    }
}

void HotFolderJournal::stepCompaction(int records) {
    Compaction& c = *m_compaction;
    QByteArray chunk;
    auto it = m_live.lower_bound(c.cursor);
    for (int i = 0; i < records && it != m_live.end() && it->first < c.endId; ++i, ++it) {
        chunk += linesOf(it->first, it->second);
        c.lines += it->second.lines();
    }
    c.cursor = it == m_live.end() || it->first >= c.endId ? c.endId : it->first;
    if (!chunk.isEmpty()) {
        const qint64 written = writeSome(c.fd, c.size, chunk.constData(), chunk.size());
        c.size += written;
        if (written != chunk.size()) {
            abandonCompaction();
            m_compactAfter = m_lines + kSlack;
            return;
        }
    }
    if (c.cursor < c.endId) return;
    const int fd = c.fd;
    const qint64 size = c.size;
    const qsizetype lines = c.lines;
    m_compaction.reset();
    if (!swapIn(fd, size, lines)) m_compactAfter = m_lines + kSlack;
}

void HotFolderJournal::abandonCompaction() {
    if (!m_compaction) return;
    ::close(m_compaction->fd);
    if (m_freeSpace >= 0) m_freeSpace += m_compaction->size;
    m_compaction.reset();
    plainfiles::remove(m_filePath + QStringLiteral(".new"));
}

qint64 HotFolderJournal::firstNeededLine() const {
    // A file that the batch being written changes is needed as well: should
    // its records not be written, the file is in flight again.
    std::unordered_set<qint64> pending;
    if (m_pending)
        for (const auto& change : m_pending->before)
            pending.insert(change.first);
    const auto inFlight = [&](qint64 id) { return m_live.count(id) || pending.count(id); };
    QByteArray text;
    qint64 done = 0, textStart = 0;
    char buffer[65536];
    while (done < m_size) {
        const ssize_t got =
            ::pread(m_fd, buffer,
                    static_cast<size_t>(std::min<qint64>(sizeof buffer, m_size - done)), done);
        if (got <= 0) break;
        text.append(buffer, got);
        done += got;
        qsizetype from = 0;
        for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', from)) {
            qsizetype first = from;
            while (first < end && text[first] == '\0')
                ++first;
            const QByteArrayView payload =
                payloadOf(QByteArrayView(text).sliced(first, end - first));
            QByteArrayView f[3];
            qint64 id = 0;
            if (fieldsOf(payload, f, 2) >= 2 && (f[0] == "A" || f[0] == "S") && number(f[1], id) &&
                inFlight(id))
                return textStart + first;
            from = end + 1;
        }
        textStart += from;
        text.remove(0, from);
    }
    return m_size;
}

bool HotFolderJournal::punchDeadHead() {
    // Damaged records that no copy keeps stay as they are.
    if (m_damagedCopy == m_filePath) return false;
    // The first line tells of the files in flight now, not of those whose
    // additions are given back.
    flushHeader();
    const int fd = m_fd;
    struct stat info {};
    const qint64 block = ::fstat(fd, &info) == 0 && info.st_blksize > 0 ? info.st_blksize : 4096;
    const qint64 needed = firstNeededLine();
    // The first line stays where it is, and with it the block it lies in.
    const qint64 from = m_hasHeader ? block : 0;
    const qint64 hole = needed / block * block;
    if (hole <= std::max(m_punched, from)) return false;
    // The records before the first one needed read as zeros, up to its line
    // feed, so that reading goes on from whole lines: those after the first
    // line in its block (before anything is given back, so that no addition
    // stays whose removal went), the rest of the last one after. Should the
    // last fail, what is left of it reads as a damaged line of no file.
    const auto zero = [fd](qint64 at, qint64 end) {
        if (end <= at) return true;
        const QByteArray zeros(end - at, '\0');
        return ::pwrite(fd, zeros.constData(), static_cast<size_t>(zeros.size()), at) ==
               zeros.size();
    };
    if (m_hasHeader && m_punched < from && !zero(kHeaderSize, from)) return false;
    bool punched = false;
#if defined(Q_OS_LINUX)
    punched = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from, hole - from) == 0;
#elif defined(Q_OS_MACOS)
    struct fpunchhole punch {};
    punch.fp_offset = from;
    punch.fp_length = hole - from;
    punched = ::fcntl(fd, F_PUNCHHOLE, &punch) == 0;
#endif
    if (punched) {
        if (m_freeSpace >= 0) m_freeSpace += hole - std::max(m_punched, from);
        m_punched = hole;
        zero(hole, needed - 1);
    }
    return punched;
}

void HotFolderJournal::compactWith(const QByteArray& records, qsizetype count) {
    Compaction& c = *m_compaction;
    const qint64 written = writeSome(c.fd, c.size, records.constData(), records.size());
    c.size += written;
    if (written == records.size()) {
        c.lines += count;
        stepCompaction(int(std::min(count * kStepRecords, kBatchStepRecords)));
    } else {
        abandonCompaction();
        m_compactAfter = m_lines + kSlack;
    }
}

void HotFolderJournal::closeDrop() {
    if (!m_drop) return;
    ::close(m_drop->fd);
    m_drop.reset();
}
