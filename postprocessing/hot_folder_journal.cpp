#include "postprocessing/hot_folder_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <cerrno>
#include <unistd.h>

#include "model/lang.h"
#include "platform/service_slot.h"
#include "postprocessing/ads_to_tell.h"
#include "postprocessing/hot_folder_journal_private.h"
#include "postprocessing/journal_format.h"

using namespace journalformat;
using namespace journallimits;

namespace {
ServiceSlot<HotFolderJournal*> installed;

const QString kFileName = QStringLiteral("hotfolder.journal");
} // namespace

HotFolderJournal::HotFolderJournal(QString filePath) : m_filePath(std::move(filePath)) {}

HotFolderJournal::~HotFolderJournal() {
    // The messages it keeps are shown by the start that opens it next.
    AdsToTell::journalGoes(this);
    abandonOpening();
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
    writePending();
    abandonCompaction();
    closeDrop();
    flushHeader();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

qint64 HotFolderJournal::writeSome(int fd, qint64 at, const char* data, qint64 size) {
    m_lastErrno = 0;
    qint64 allowed = size;
    if (m_freeSpace >= 0 && m_freeSpace < size) {
        allowed = m_freeSpace;
        m_lastErrno = ENOSPC;
    }
    qint64 written = 0;
    while (written < allowed) {
        const ssize_t n =
            ::pwrite(fd, data + written, static_cast<size_t>(allowed - written), at + written);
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

bool HotFolderJournal::writeLine(const QByteArray& records, qsizetype count) {
    // The first record of a file comes after the line that gives its length.
    const bool first = m_end == 0;
    const QByteArray bytes =
        first    ? headerLine(kHeaderSize + records.size(), qint64(m_live.size())) + records
        : m_torn ? '\n' + records
                 : records;
    const qint64 written = writeSome(m_fd, m_end, bytes.constData(), bytes.size());
    if (written == bytes.size()) {
        m_end += written;
        m_size = m_end;
        m_torn = false;
        m_lines += count;
        if (first)
            m_hasHeader = true;
        else
            headerDue();
        return true;
    }
    m_error = diskError();
    // The torn record is cut off again; where that fails too, the next record
    // begins with a line feed of its own.
    if (written > 0 && !truncateTo(m_fd, m_end + written, m_end)) {
        m_end += written;
        m_torn = true;
    }
    return false;
}

void HotFolderJournal::headerDue() {
    if (m_headerDue || !m_hasHeader) return;
    m_headerDue = true;
    // Once for all the changes of a turn of the event loop: a program stopped
    // before leaves a first line that tells of fewer records than the file
    // holds, which loses nothing.
    if (!QCoreApplication::instance()) {
        flushHeader();
        return;
    }
    if (!m_headerTimer) {
        m_headerTimer = std::make_unique<QTimer>();
        m_headerTimer->setSingleShot(true);
        QObject::connect(m_headerTimer.get(), &QTimer::timeout, [this] { flushHeader(); });
    }
    m_headerTimer->start(0);
}

void HotFolderJournal::flushHeader() {
    if (!m_headerDue) return;
    m_headerDue = false;
    if (m_fd >= 0) writeHeader(m_fd, m_size);
}

void HotFolderJournal::writeHeader(int fd, qint64 length) {
    if (fd == m_fd && !m_hasHeader) return;
    // In its place, where the disk has room for it already; a line that could
    // not be written is as a program stopped before it.
    // An addition being written is counted only by a file that holds it.
    const qint64 live = qint64(m_live.size()) - (fd == m_fd && m_adding ? 1 : 0);
    const QByteArray header = headerLine(length, live);
    const ssize_t written = ::pwrite(fd, header.constData(), size_t(header.size()), 0);
    Q_UNUSED(written);
}

bool HotFolderJournal::append(const QByteArray& records, qsizetype count) {
    if (m_fd < 0) {
        if (m_error.isEmpty()) m_error = systemError(EBADF);
        return false;
    }
    if (m_live.empty()) {
        // Nothing is left in flight: an empty file says so. A large file steps
        // aside for an empty one and is given back a piece at a time.
        abandonCompaction();
        if (m_size > kDropStep) {
            const int fd = createNew();
            if (fd >= 0 && swapIn(fd, 0, 0)) return true;
        }
        if (truncateTo(m_fd, m_end, 0)) {
            m_punched = 0;
            m_lines = 0;
            m_size = 0;
            m_end = 0;
            m_torn = false;
            m_hasHeader = false;
            m_headerDue = false;
            return true;
        }
    }
    if (!writeLine(records, count)) {
        // A full disk: the records of files that have left make room. The head
        // of the file that holds only such records is given back where it
        // stands; failing that, the file is written anew with this change in it.
        if ((m_lastErrno != ENOSPC && m_lastErrno != 0) || m_lines <= m_liveLines) return false;
        if (punchDeadHead() && writeLine(records, count)) {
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
        compactWith(records, count);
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
    record.untold = unescaped(it->second.untold);
    return record;
}

void HotFolderJournal::addTempNameHashes(QSet<size_t>& hashes) const {
    // Those of the files read at open were gathered while reading, a step at a
    // time; only those added since are looked at here.
    if (hashes.isEmpty())
        hashes = m_readNameHashes;
    else
        hashes.unite(m_readNameHashes);
    for (auto it = m_live.lower_bound(m_addedFrom); it != m_live.end(); ++it) {
        QByteArrayView f[kAddFieldsWithFolder];
        if (addFieldsOf(heldPayload(it->second.addLine), f) != 0) hashes.insert(tempNameHash(f[5]));
    }
}

qint64 HotFolderJournal::add(const HotFolderRecord& record) {
    if (m_fd < 0 || m_nextId > kMaxId) {
        if (m_error.isEmpty()) m_error = systemError(m_fd < 0 ? EBADF : EOVERFLOW);
        return 0;
    }
    // The changes made before it go first, in their order.
    writePending();
    const qint64 id = m_nextId;
    const QByteArray written = addLine(id, record);
    m_live.emplace(id, JournalEntry{written, record.state, record.state, 1, false, {}});
    ++m_liveLines;
    ++m_nextId;
    // Until its record is in the file, the file's first line does not count it.
    m_adding = true;
    const bool appended = append(written);
    m_adding = false;
    if (!appended) {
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
    JournalEntry before = live;
    const qsizetype liveLines = m_liveLines;
    m_liveLines -= live.lines();
    live.state = state;
    live.outputsToCome = outputsToCome;
    m_liveLines += live.lines();
    return commit(id, std::move(before), liveLines, stateLine(id, state, outputsToCome));
}

bool HotFolderJournal::remove(qint64 id) {
    const auto it = m_live.find(id);
    if (it == m_live.end()) return true;
    // Kept until its message has been shown: a crash before then shows it at
    // the next start.
    if (!it->second.untold.isEmpty())
        return setState(id, HotFolderRecord::kOnlyToTell, it->second.outputsToCome);
    return erase(it);
}

bool HotFolderJournal::erase(std::map<qint64, JournalEntry>::iterator it) {
    const qint64 removedId = it->first;
    const qsizetype liveLines = m_liveLines;
    JournalEntry removed = std::move(it->second);
    m_liveLines -= removed.lines();
    m_live.erase(it);
    return commit(removedId, std::move(removed), liveLines, removeLine(removedId));
}

bool HotFolderJournal::setUntold(qint64 id, const QString& message) {
    const auto it = m_live.find(id);
    if (it == m_live.end() || message.isEmpty()) return true;
    JournalEntry& live = it->second;
    const QByteArray text = escaped(message);
    if (live.untold == text) return true;
    JournalEntry before = live;
    const qsizetype liveLines = m_liveLines;
    m_liveLines -= live.lines();
    live.untold = text;
    m_liveLines += live.lines();
    return commit(id, std::move(before), liveLines, tellLine(id, text));
}

bool HotFolderJournal::told(qint64 id) {
    const auto it = m_live.find(id);
    if (it == m_live.end() || it->second.untold.isEmpty()) return true;
    if (it->second.state == HotFolderRecord::kOnlyToTell) return erase(it);
    JournalEntry& live = it->second;
    JournalEntry before = live;
    const qsizetype liveLines = m_liveLines;
    m_liveLines -= live.lines();
    live.untold.clear();
    m_liveLines += live.lines();
    return commit(id, std::move(before), liveLines, tellLine(id, QByteArray()));
}

QByteArray HotFolderJournal::keptUntold(qint64 id) const {
    const auto it = m_live.find(id);
    return it == m_live.end() ? QByteArray() : it->second.untold;
}

bool HotFolderJournal::commit(qint64 id, JournalEntry before, qsizetype liveLines,
                              const QByteArray& record) {
    if (m_batches > 0) {
        if (!m_pending) {
            m_pending = std::make_unique<Pending>();
            m_pending->liveLinesBefore = liveLines;
        }
        m_pending->records += record;
        ++m_pending->count;
        m_pending->before.emplace_back(id, std::move(before));
        return true;
    }
    if (append(record)) return true;
    m_live.insert_or_assign(id, std::move(before));
    m_liveLines = liveLines;
    return false;
}

bool HotFolderJournal::writePending() {
    if (!m_pending) return true;
    // Kept while written: the records it changes stay needed in the file until
    // then (punchDeadHead).
    const bool written = append(m_pending->records, m_pending->count);
    const std::unique_ptr<Pending> pending = std::move(m_pending);
    if (written) return true;
    // The file holds none of the changes: memory goes back to what it holds.
    for (auto it = pending->before.rbegin(); it != pending->before.rend(); ++it)
        m_live.insert_or_assign(it->first, std::move(it->second));
    m_liveLines = pending->liveLinesBefore;
    return false;
}

HotFolderJournal::Batch::Batch(HotFolderJournal* journal) : m_journal(journal) {
    if (m_journal) ++m_journal->m_batches;
}

HotFolderJournal::Batch::~Batch() {
    if (m_journal && --m_journal->m_batches == 0) m_journal->writePending();
}
