#include "postprocessing/hot_folder_journal.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/lang.h"
#include "platform/plain_files.h"
#include "platform/service_slot.h"
#include "postprocessing/hot_folder_journal_parts.h"
#include "postprocessing/hot_folder_names.h"
#include "postprocessing/journal_format.h"
#include "postprocessing/journal_reader.h"

using namespace journalformat;
using namespace journallimits;

namespace {
ServiceSlot<HotFolderJournal*> installed;

const QString kFileName = QStringLiteral("hotfolder.journal");
} // namespace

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
    closeDrop();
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

bool HotFolderJournal::read() {
    recoverReplacedFile();
    const int fd = openToRead();
    if (fd < 0) return m_error.isEmpty();
    JournalReader reader;
    const bool read = readRecords(fd, reader);
    ::close(fd);
    if (!read) return false;
    takeRecords(reader);
    if (reader.damaged()) keepDamagedCopy();
    return true;
}

void HotFolderJournal::recoverReplacedFile() {
    // A program stopped while it put a new file in place left the new one
    // whole; one stopped while it wrote a new file left the old one whole.
    const QString fresh = m_filePath + QStringLiteral(".new");
    const QString old = m_filePath + QStringLiteral(".old");
    if (!plainfiles::exists(m_filePath)) {
        if (plainfiles::exists(fresh))
            plainfiles::renameNew(fresh, m_filePath);
        else if (plainfiles::exists(old))
            plainfiles::renameNew(old, m_filePath);
    }
}

int HotFolderJournal::openToRead() {
    struct stat info {};
    const QByteArray path = QFile::encodeName(m_filePath);
    if (::stat(path.constData(), &info) != 0) {
        if (errno != ENOENT || plainfiles::exists(m_filePath)) m_error = systemError(errno);
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        m_error = lang::kDIALOG_JOURNAL_IS_FOLDER();
        return -1;
    }
    // A pipe or a device would hold up the start, or never end.
    if (!S_ISREG(info.st_mode)) {
        m_error = lang::kDIALOG_JOURNAL_NOT_A_FILE();
        return -1;
    }
    plainfiles::remove(m_filePath + QStringLiteral(".new"));
    plainfiles::remove(m_filePath + QStringLiteral(".old"));
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = fd < 0 ? systemError(errno) : lang::kDIALOG_JOURNAL_NOT_A_FILE();
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

bool HotFolderJournal::readRecords(int fd, JournalReader& reader) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            m_error = systemError(errno);
            return false;
        }
        if (got == 0) break;
        reader.feed(QByteArrayView(buffer, got));
    }
    reader.finish();
    return true;
}

void HotFolderJournal::takeRecords(JournalReader& reader) {
    m_live = std::move(reader.entries());
    m_lines = reader.lines();
    m_liveLines = reader.liveLines();
    m_size = reader.wholeSize();
    m_nextId = reader.largestId() + 1;
    m_damaged = reader.lostAds();
    m_rewriteAtOpen = reader.damaged() || reader.largestId() > kRenumberAbove;
}

void HotFolderJournal::keepDamagedCopy() {
    // The damaged records are kept as they were, for whoever can mend them, in a
    // copy of their own: an earlier copy is never replaced.
    QString copy = m_filePath + QStringLiteral(".damaged");
    for (int n = 2; plainfiles::exists(copy); ++n)
        copy = m_filePath + QStringLiteral(".damaged.") + QString::number(n);
    if (!plainfiles::copyNew(m_filePath, copy)) {
        // No copy: the file itself keeps them, and changes go on after them.
        m_damagedCopy = m_filePath;
        m_rewriteAtOpen = false;
        return;
    }
    m_damagedCopy = copy;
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
    if (m_compaction)
        compactWith(record);
    else if (m_lines >= m_compactAfter && m_lines > 2 * m_liveLines + kSlack)
        beginCompaction();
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
    const QByteArray written = addLine(id, record);
    m_live.emplace(id, JournalEntry{written, record.state, record.state, 1});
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
    JournalEntry& live = it->second;
    if (live.state == state && live.outputsToCome == outputsToCome) return true;
    const JournalEntry before = live;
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
    JournalEntry removed = std::move(it->second);
    m_liveLines -= removed.lines();
    m_live.erase(it);
    if (append(removeLine(removedId))) return true;
    m_liveLines += removed.lines();
    m_live.emplace(removedId, std::move(removed));
    return false;
}
