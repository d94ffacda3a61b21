#include "postprocessing/hot_folder_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/lang.h"
#include "platform/plain_files.h"
#include "platform/service_slot.h"
#include "postprocessing/hot_folder_names.h"

// A record is one line: four hex digits of the CRC-16 of the rest, a tab, and
// the rest: its kind and fields, separated by tabs.
//   A id state removeExtension name tempName startPath inFolder outFolder ending document
//   S id state [outputsToCome, when not 1]
//   R id
// In a field a backslash, tab, line feed or carriage return is written as a
// backslash and "\\", "t", "n" or "r". A state or removal record of an id that
// no addition before it names is passed over: a file written anew holds such
// records for files it copies later or not at all.
namespace {
ServiceSlot<HotFolderJournal*> installed;

const QString kFileName = QStringLiteral("hotfolder.journal");
// A new file is written once the file holds more than twice the records that a
// new one would, and this many more.
constexpr qsizetype kSlack = 4096;
// Records copied into the new file with each change: the copy is done long
// before the old file could double again.
constexpr int kStepRecords = 8;
// What one change gives back of a replaced file.
constexpr qint64 kDropStep = qint64(4) << 20;
constexpr qint64 kWriteChunk = qint64(1) << 20;
constexpr int kAddFields = 11;
// Ids grow by one per file from the largest one read: this bound keeps them far
// from overflowing, and a larger one can only be damage. Ids that have grown
// far are numbered anew from 1 when the journal is opened.
constexpr qint64 kMaxId = qint64(1) << 53;
constexpr qint64 kRenumberAbove = qint64(1) << 40;

QByteArray escaped(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray result;
    result.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            result.append("\\\\");
            break;
        case '\t':
            result.append("\\t");
            break;
        case '\n':
            result.append("\\n");
            break;
        case '\r':
            result.append("\\r");
            break;
        default:
            result.append(c);
        }
    }
    return result;
}

QString unescaped(QByteArrayView field) {
    if (!field.contains('\\')) return QString::fromUtf8(field);
    QByteArray utf8;
    utf8.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            c = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        utf8.append(c);
    }
    return QString::fromUtf8(utf8);
}

QByteArray line(const QByteArray& payload) {
    const quint16 crc = qChecksum(payload);
    return QByteArray::number(crc, 16).rightJustified(4, '0') + '\t' + payload + '\n';
}

QByteArray stateLine(qint64 id, int32_t state, int32_t outputsToCome) {
    QByteArray payload = "S\t" + QByteArray::number(id) + '\t' + QByteArray::number(state);
    if (outputsToCome != 1) payload += '\t' + QByteArray::number(outputsToCome);
    return line(payload);
}

// The payload of an intact line; empty for a damaged one.
QByteArrayView payloadOf(QByteArrayView text) {
    if (text.size() < 6 || text[4] != '\t') return {};
    uint crc = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return {};
        crc = crc * 16 + uint(digit);
    }
    const QByteArrayView payload = text.sliced(5);
    if (crc != qChecksum(payload)) return {};
    return payload;
}

// The payload of a record held in memory: read intact, or written here.
QByteArrayView heldPayload(const QByteArray& line) {
    return QByteArrayView(line).sliced(5).chopped(1);
}

// Splits the payload at its tabs into at most max fields; answers how many
// there are, max + 1 when there are more.
int fieldsOf(QByteArrayView payload, QByteArrayView* fields, int max) {
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= payload.size(); ++i) {
        if (i < payload.size() && payload[i] != '\t') continue;
        if (count == max) return max + 1;
        fields[count++] = payload.sliced(start, i - start);
        start = i + 1;
    }
    return count;
}

bool number(QByteArrayView field, qint64& value) {
    // Eighteen digits at most: never an overflow, and every id and state fits.
    if (field.isEmpty() || field.size() > 19 || (field[0] != '-' && field.size() > 18))
        return false;
    bool negative = field[0] == '-';
    qint64 result = 0;
    for (qsizetype i = negative ? 1 : 0; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
        result = result * 10 + (field[i] - '0');
    }
    if (negative && field.size() == 1) return false;
    value = negative ? -result : result;
    return true;
}

bool validId(qint64 id) {
    return id > 0 && id <= kMaxId;
}

bool decodeAdd(QByteArrayView payload, HotFolderRecord& record) {
    QByteArrayView f[kAddFields];
    if (fieldsOf(payload, f, kAddFields) != kAddFields || f[0] != "A") return false;
    qint64 state = 0;
    if (!number(f[1], record.id) || !validId(record.id) || !number(f[2], state)) return false;
    record.state = static_cast<int32_t>(state);
    record.removeExtension = f[3] == "1";
    record.name = unescaped(f[4]);
    record.tempName = unescaped(f[5]);
    record.startPath = unescaped(f[6]);
    record.inFolder = unescaped(f[7]);
    record.outFolder = unescaped(f[8]);
    record.exportExtension = unescaped(f[9]);
    record.documentPath = unescaped(f[10]);
    return true;
}

QString systemError(int error) {
    return qt_error_string(error);
}
} // namespace

// The new file while it is written beside the journal: the files of ids below
// endId are copied in the order of their ids, from cursor on; every change
// made meanwhile goes to both files.
struct HotFolderJournal::Compaction {
    int fd = -1;
    qint64 cursor = 0;
    qint64 endId = 0;
    qint64 size = 0;
    qsizetype lines = 0;
};

// A replaced file, already without a name, given back to the disk a piece at a
// time: dropped at once, a large file holds up the window.
struct HotFolderJournal::Drop {
    int fd = -1;
    qint64 size = 0;
};

HotFolderJournal::HotFolderJournal(QString filePath) : m_filePath(std::move(filePath)) {}

HotFolderJournal::~HotFolderJournal() {
    closeFiles();
}

HotFolderJournal* HotFolderJournal::current() {
    return installed.get();
}

HotFolderJournal* HotFolderJournal::install(HotFolderJournal* journal) {
    return installed.exchange(journal);
}

QString HotFolderJournal::fileIn(const QString& folder) {
    return QDir(folder).filePath(kFileName);
}

void HotFolderJournal::closeFiles() {
    abandonCompaction();
    if (m_drop) {
        ::close(m_drop->fd);
        m_drop.reset();
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool HotFolderJournal::open() {
    closeFiles();
    m_live.clear();
    m_nextId = 1;
    m_error.clear();
    m_damaged = 0;
    m_damagedCopy.clear();
    m_lines = 0;
    m_liveLines = 0;
    m_size = 0;
    m_torn = false;
    m_compactAfter = 0;
    m_punched = 0;
    m_rewriteAtOpen = false;
    // A file that is there but cannot be read is left as it is.
    if (!read() || !openForAppending()) return false;
    if (!m_rewriteAtOpen) return true;
    // Written anew without what could not be read, and with ids that have grown
    // far numbered anew. Where that fails, changes go on after the damaged
    // records, which the next start reads again, and the ids stay as they are.
    if (m_nextId - 1 > kRenumberAbove) {
        const std::map<qint64, Live> saved = m_live;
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

bool HotFolderJournal::read() {
    const QString fresh = m_filePath + QStringLiteral(".new");
    const QString old = m_filePath + QStringLiteral(".old");
    // A program stopped while it put a new file in place left the new one
    // whole; one stopped while it wrote a new file left the old one whole.
    if (!plainfiles::exists(m_filePath)) {
        if (plainfiles::exists(fresh))
            plainfiles::renameNew(fresh, m_filePath);
        else if (plainfiles::exists(old))
            plainfiles::renameNew(old, m_filePath);
    }
    struct stat info {};
    const QByteArray path = QFile::encodeName(m_filePath);
    if (::stat(path.constData(), &info) != 0) {
        if (errno == ENOENT && !plainfiles::exists(m_filePath)) return true;
        m_error = systemError(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        m_error = lang::kDIALOG_JOURNAL_IS_FOLDER();
        return false;
    }
    // A pipe or a device would hold up the start, or never end.
    if (!S_ISREG(info.st_mode)) {
        m_error = lang::kDIALOG_JOURNAL_NOT_A_FILE();
        return false;
    }
    plainfiles::remove(fresh);
    plainfiles::remove(old);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = fd < 0 ? systemError(errno) : lang::kDIALOG_JOURNAL_NOT_A_FILE();
        if (fd >= 0) ::close(fd);
        return false;
    }
    QByteArray text;
    text.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            m_error = systemError(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        text.append(buffer, got);
    }
    ::close(fd);

    // Waiting ads whose additions are damaged: by id, unless a later record
    // removed it; without an id that can be read, one each. Damaged state and
    // removal records, and lines that are no addition, lose no ad.
    QSet<qint64> lostIds;
    int lostWithoutId = 0;
    bool damage = false;
    const auto damagedAdd = [&](QByteArrayView payload) {
        damage = true;
        QByteArrayView f[3];
        qint64 id = 0;
        if (fieldsOf(payload, f, 2) >= 2 && number(f[1], id) && validId(id))
            lostIds.insert(id);
        else
            ++lostWithoutId;
    };
    qint64 largest = 0;
    qsizetype start = 0;
    // A last line without its line feed is torn: it is left out.
    for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
        QByteArrayView raw = QByteArrayView(text).sliced(start, end - start);
        qsizetype lineStart = start;
        start = end + 1;
        // Bytes given back to the disk read as zeros: they held records of
        // files that had left.
        const bool zeros = !raw.isEmpty() && raw.front() == '\0';
        while (!raw.isEmpty() && raw.front() == '\0') {
            raw = raw.sliced(1);
            ++lineStart;
        }
        if (zeros && raw.isEmpty()) continue;
        ++m_lines;
        const QByteArrayView payload = payloadOf(raw);
        if (payload.isEmpty()) {
            const QByteArrayView rest = raw.size() > 4 && raw[4] == '\t' ? raw.sliced(5) : raw;
            if (rest.startsWith("A\t"))
                damagedAdd(rest);
            else
                damage = true;
            continue;
        }
        QByteArrayView f[4];
        const int count = fieldsOf(payload, f, 4);
        qint64 id = 0;
        const bool idOk = count >= 2 && number(f[1], id) && validId(id);
        if (f[0] == "A") {
            HotFolderRecord record;
            qint64 state = 0;
            QByteArrayView all[kAddFields];
            if (!idOk || fieldsOf(payload, all, kAddFields) != kAddFields ||
                !number(all[2], state)) {
                damagedAdd(payload);
                continue;
            }
            // A second addition of an id names another file that the first
            // would hide: it is lost, and told.
            const auto [it, added] = m_live.try_emplace(
                id, Live{QByteArray(text.constData() + lineStart, end + 1 - lineStart),
                         static_cast<int32_t>(state), static_cast<int32_t>(state), 1});
            if (!added) {
                damage = true;
                ++lostWithoutId;
                continue;
            }
            ++m_liveLines;
            largest = std::max(largest, id);
        } else if (f[0] == "S" && idOk && (count == 3 || count == 4)) {
            qint64 state = 0, toCome = 1;
            if (!number(f[2], state) || (count == 4 && !number(f[3], toCome))) {
                damage = true;
                continue;
            }
            if (const auto it = m_live.find(id); it != m_live.end()) {
                m_liveLines -= it->second.lines();
                it->second.state = static_cast<int32_t>(state);
                it->second.outputsToCome = static_cast<int32_t>(toCome);
                m_liveLines += it->second.lines();
            }
        } else if (f[0] == "R" && idOk && count == 2) {
            if (const auto it = m_live.find(id); it != m_live.end()) {
                m_liveLines -= it->second.lines();
                m_live.erase(it);
            }
            lostIds.remove(id);
        } else {
            damage = true;
        }
    }
    m_size = start; // up to the last whole line
    m_nextId = largest + 1;
    m_damaged = static_cast<int>(lostIds.size()) + lostWithoutId;
    m_rewriteAtOpen = damage || largest > kRenumberAbove;
    if (!damage) return true;
    {
        // The damaged records are kept as they were, for whoever can mend them,
        // in a copy of their own: an earlier copy is never replaced.
        QString copy = m_filePath + QStringLiteral(".damaged");
        for (int n = 2; plainfiles::exists(copy); ++n)
            copy = m_filePath + QStringLiteral(".damaged.") + QString::number(n);
        if (!plainfiles::copyNew(m_filePath, copy)) {
            // No copy: the file itself keeps them, and changes go on after them.
            m_damagedCopy = m_filePath;
            m_rewriteAtOpen = false;
            return true;
        }
        m_damagedCopy = copy;
    }
    return true;
}

void HotFolderJournal::renumber() {
    std::map<qint64, Live> renumbered;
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

bool HotFolderJournal::openForAppending() {
    if (m_fd >= 0) return true;
    m_fd = ::open(QFile::encodeName(m_filePath).constData(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_error = systemError(errno);
        return false;
    }
    // A torn last record is cut off, so that the next starts on a line of its own.
    struct stat info {};
    const qint64 size = ::fstat(m_fd, &info) == 0 ? info.st_size : m_size;
    if (size > m_size) {
        m_torn = !truncateTo(m_fd, size, m_size);
    } else if (size < m_size) {
        // Shorter than known: what it ends with is not known either.
        m_size = size;
        m_torn = size > 0;
    }
    return true;
}

qint64 HotFolderJournal::writeSome(int fd, const char* data, qint64 size) {
    m_lastErrno = 0;
    qint64 allowed = size;
    if (m_freeSpace >= 0 && m_freeSpace < size) {
        allowed = m_freeSpace;
        m_lastErrno = ENOSPC;
    }
    qint64 written = 0;
    while (written < allowed) {
        const ssize_t n = ::write(fd, data + written, static_cast<size_t>(allowed - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_lastErrno = n < 0 ? errno : ENOSPC;
            break;
        }
        written += n;
    }
    if (m_freeSpace >= 0) m_freeSpace -= written;
    return written;
}

bool HotFolderJournal::truncateTo(int fd, qint64 from, qint64 to) {
    if (::ftruncate(fd, to) != 0) return false;
    if (m_freeSpace >= 0 && from > to) m_freeSpace += from - to;
    return true;
}

QString HotFolderJournal::diskError() const {
    // A write cut short without an error of its own: the disk is full.
    return m_lastErrno == 0 || m_lastErrno == ENOSPC ? lang::kDIALOG_DISK_FULL()
                                                     : systemError(m_lastErrno);
}

QByteArray HotFolderJournal::linesOf(qint64 id, const Live& live) const {
    if (live.lines() == 1) return live.addLine;
    return live.addLine + stateLine(id, live.state, live.outputsToCome);
}

bool HotFolderJournal::rewriteNow() {
    abandonCompaction();
    const QString fresh = m_filePath + QStringLiteral(".new");
    plainfiles::remove(fresh);
    const int fd = ::open(QFile::encodeName(fresh).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_error = systemError(errno);
        return false;
    }
    QByteArray chunk;
    qint64 size = 0;
    qsizetype lines = 0;
    bool written = true;
    for (auto it = m_live.cbegin(); written && it != m_live.cend();) {
        chunk.clear();
        for (; it != m_live.cend() && chunk.size() < kWriteChunk; ++it) {
            chunk += linesOf(it->first, it->second);
            lines += it->second.lines();
        }
        const qint64 n = writeSome(fd, chunk.constData(), chunk.size());
        written = n == chunk.size();
        size += n;
    }
    if (!written) {
        m_error = diskError();
        ::close(fd);
        if (m_freeSpace >= 0) m_freeSpace += size;
        plainfiles::remove(fresh);
        return false;
    }
    return swapIn(fd, size, lines);
}

bool HotFolderJournal::swapIn(int newFd, qint64 newSize, qsizetype newLines) {
    const QString fresh = m_filePath + QStringLiteral(".new");
    const QString old = m_filePath + QStringLiteral(".old");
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
    if (m_drop) ::close(m_drop->fd);
    m_drop.reset();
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
    m_lines = newLines;
    m_torn = false;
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
    const QString fresh = m_filePath + QStringLiteral(".new");
    plainfiles::remove(fresh);
    const int fd = ::open(QFile::encodeName(fresh).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_compactAfter = m_lines + kSlack;
        return;
    }
    m_compaction = std::make_unique<Compaction>();
    m_compaction->fd = fd;
    m_compaction->cursor = m_live.empty() ? m_nextId : m_live.begin()->first;
    m_compaction->endId = m_nextId;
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
        const qint64 written = writeSome(c.fd, chunk.constData(), chunk.size());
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

bool HotFolderJournal::writeLine(const QByteArray& record) {
    const QByteArray bytes = m_torn ? '\n' + record : record;
    const qint64 written = writeSome(m_fd, bytes.constData(), bytes.size());
    if (written == bytes.size()) {
        if (m_torn) {
            struct stat info {};
            m_size = ::fstat(m_fd, &info) == 0 ? info.st_size : m_size + written;
        } else {
            m_size += written;
        }
        m_torn = false;
        ++m_lines;
        return true;
    }
    m_error = diskError();
    // The torn record is cut off again; where that fails too, the next record
    // begins with a line feed of its own.
    if (written > 0 && !m_torn && !truncateTo(m_fd, m_size + written, m_size)) m_torn = true;
    return false;
}

bool HotFolderJournal::punchDeadHead() {
    // Damaged records that no copy keeps stay as they are.
    if (m_damagedCopy == m_filePath) return false;
    const int fd = ::open(QFile::encodeName(m_filePath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const qint64 block = ::fstat(fd, &info) == 0 && info.st_blksize > 0 ? info.st_blksize : 4096;
    // The first line that a file in flight needs: its addition or a change of it.
    qint64 needed = -1;
    QByteArray text;
    qint64 done = 0, textStart = 0;
    char buffer[65536];
    while (needed < 0 && done < m_size) {
        const ssize_t got = ::pread(
            fd, buffer, static_cast<size_t>(std::min<qint64>(sizeof buffer, m_size - done)), done);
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
                m_live.count(id)) {
                needed = textStart + first;
                break;
            }
            from = end + 1;
        }
        textStart += from;
        text.remove(0, from);
    }
    if (needed < 0) needed = m_size;
    const qint64 hole = needed / block * block;
    bool punched = false;
    if (hole > m_punched) {
#if defined(Q_OS_LINUX)
        punched = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, hole) == 0;
#elif defined(Q_OS_MACOS)
        struct fpunchhole punch {};
        punch.fp_offset = 0;
        punch.fp_length = hole;
        punched = ::fcntl(fd, F_PUNCHHOLE, &punch) == 0;
#endif
    }
    if (punched) {
        if (m_freeSpace >= 0) m_freeSpace += hole - m_punched;
        m_punched = hole;
        // The rest of the last record before the first one needed reads as
        // zeros too, up to its line feed, so that reading goes on from whole
        // lines. Should that fail, what is left of it reads as a damaged line
        // of no file.
        if (needed - 1 > hole) {
            const QByteArray zeros(needed - 1 - hole, '\0');
            const ssize_t written =
                ::pwrite(fd, zeros.constData(), static_cast<size_t>(zeros.size()), hole);
            Q_UNUSED(written);
        }
    }
    ::close(fd);
    return punched;
}

bool HotFolderJournal::append(const QByteArray& record) {
    if (m_fd < 0) {
        if (m_error.isEmpty()) m_error = systemError(EBADF);
        return false;
    }
    if (m_live.empty()) {
        // Nothing is left in flight: an empty file says so. A large file steps
        // aside for an empty one and is given back a piece at a time.
        abandonCompaction();
        if (m_size > kDropStep) {
            const QString fresh = m_filePath + QStringLiteral(".new");
            plainfiles::remove(fresh);
            const int fd = ::open(QFile::encodeName(fresh).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0 && swapIn(fd, 0, 0)) return true;
        }
        if (truncateTo(m_fd, m_size, 0)) {
            m_punched = 0;
            m_lines = 0;
            m_size = 0;
            m_torn = false;
            return true;
        }
    }
    if (!writeLine(record)) {
        // A full disk: the records of files that have left make room. The head
        // of the file that holds only such records is given back where it
        // stands; failing that, the file is written anew with this change in it.
        if ((m_lastErrno != ENOSPC && m_lastErrno != 0) || m_lines <= m_liveLines) return false;
        if (punchDeadHead() && writeLine(record)) {
            m_error.clear();
        } else if (rewriteNow()) {
            m_error.clear();
            while (m_drop)
                stepDrop();
            return true;
        } else {
            return false;
        }
    }
    if (m_compaction) {
        Compaction& c = *m_compaction;
        const qint64 written = writeSome(c.fd, record.constData(), record.size());
        c.size += written;
        if (written == record.size()) {
            ++c.lines;
            stepCompaction(kStepRecords);
        } else {
            abandonCompaction();
            m_compactAfter = m_lines + kSlack;
        }
    } else if (m_lines >= m_compactAfter && m_lines > 2 * m_liveLines + kSlack) {
        beginCompaction();
    }
    stepDrop();
    return true;
}

QList<HotFolderRecord> HotFolderJournal::records() const {
    QList<HotFolderRecord> records;
    records.reserve(size());
    for (const auto& [id, live] : m_live)
        records.append(record(id));
    return records;
}

std::vector<qint64> HotFolderJournal::ids() const {
    std::vector<qint64> ids;
    ids.reserve(m_live.size());
    for (const auto& entry : m_live)
        ids.push_back(entry.first);
    return ids;
}

HotFolderRecord HotFolderJournal::record(qint64 id) const {
    HotFolderRecord record;
    const auto it = m_live.find(id);
    if (it == m_live.end() || !decodeAdd(heldPayload(it->second.addLine), record))
        return HotFolderRecord();
    record.state = it->second.state;
    record.outputsToCome = it->second.outputsToCome;
    return record;
}

void HotFolderJournal::addTempNameHashes(QSet<size_t>& hashes) const {
    hashes.reserve(hashes.size() + size());
    for (const auto& entry : m_live) {
        QByteArrayView f[kAddFields];
        if (fieldsOf(heldPayload(entry.second.addLine), f, kAddFields) != kAddFields) continue;
        // The field as written, unless something in it was escaped.
        hashes.insert(!f[5].contains('\\') ? hotfoldernames::nameHash(f[5])
                                           : hotfoldernames::nameHash(unescaped(f[5]).toUtf8()));
    }
}

qint64 HotFolderJournal::add(const HotFolderRecord& record) {
    if (m_fd < 0 || m_nextId > kMaxId) {
        if (m_error.isEmpty()) m_error = systemError(m_fd < 0 ? EBADF : EOVERFLOW);
        return 0;
    }
    const qint64 id = m_nextId;
    const QByteArray payload =
        "A\t" + QByteArray::number(id) + '\t' + QByteArray::number(record.state) + '\t' +
        (record.removeExtension ? '1' : '0') + '\t' + escaped(record.name) + '\t' +
        escaped(record.tempName) + '\t' + escaped(record.startPath) + '\t' +
        escaped(record.inFolder) + '\t' + escaped(record.outFolder) + '\t' +
        escaped(record.exportExtension) + '\t' + escaped(record.documentPath);
    const QByteArray written = line(payload);
    m_live.emplace(id, Live{written, record.state, record.state, 1});
    ++m_liveLines;
    ++m_nextId;
    if (!append(written)) {
        --m_nextId;
        --m_liveLines;
        m_live.erase(id);
        return 0;
    }
    return id;
}

bool HotFolderJournal::setState(qint64 id, int32_t state, int32_t outputsToCome) {
    const auto it = m_live.find(id);
    if (it == m_live.end()) return true;
    Live& live = it->second;
    if (live.state == state && live.outputsToCome == outputsToCome) return true;
    const Live before = live;
    m_liveLines -= live.lines();
    live.state = state;
    live.outputsToCome = outputsToCome;
    m_liveLines += live.lines();
    if (append(stateLine(id, state, outputsToCome))) return true;
    m_liveLines += before.lines() - live.lines();
    live = before;
    return false;
}

bool HotFolderJournal::remove(qint64 id) {
    const auto it = m_live.find(id);
    if (it == m_live.end()) return true;
    const qint64 removedId = it->first;
    Live removed = std::move(it->second);
    m_liveLines -= removed.lines();
    m_live.erase(it);
    if (append(line("R\t" + QByteArray::number(removedId)))) return true;
    m_liveLines += removed.lines();
    m_live.emplace(removedId, std::move(removed));
    return false;
}
