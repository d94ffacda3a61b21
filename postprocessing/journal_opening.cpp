// Opening the journal at start: its files checked by one rule, what a stopped
// program left taken up, the records read, a damaged file copied aside and the
// file written anew.
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "model/file_kind_text.h"
#include "model/lang.h"
#include "platform/coop.h"
#include "platform/plain_files.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/hot_folder_journal_private.h"
#include "postprocessing/journal_reader.h"

using namespace journallimits;
using plainfiles::Kind;

namespace {

// Why a file of the journal is refused: the journal itself, or one beside it.
QString notAFile(const QString& path, Kind kind, bool journal) {
    if (!journal) return filekinds::pathIs(path, kind);
    switch (kind) {
    case Kind::folder:
        return lang::kDIALOG_JOURNAL_IS_FOLDER();
    case Kind::link:
        return lang::kDIALOG_JOURNAL_IS_LINK();
    case Kind::pipe:
        return lang::kDIALOG_JOURNAL_IS_PIPE();
    default:
        return lang::kDIALOG_JOURNAL_NOT_A_FILE();
    }
}

constexpr qint64 kReadChunk = qint64(64) << 10;
// A step of an open works for about this long; then the window has its events
// again.
constexpr auto kStepBudget = std::chrono::milliseconds(8);
using SteadyClock = std::chrono::steady_clock;

// The journal being opened in steps; runs wait for it.
HotFolderJournal* beingOpened = nullptr;
// What one step may read or write at most.
qint64 stepBytes = std::numeric_limits<qint64>::max();

} // namespace

bool HotFolderJournal::open() {
    beginOpening({});
    while (!stepOpening(SteadyClock::time_point::max())) {
    }
    const bool opened = m_opening->opened;
    m_opening.reset();
    while (m_drop)
        stepDrop();
    return opened;
}

void HotFolderJournal::openInSteps(std::function<void(bool)> done) {
    beginOpening(std::move(done));
    beingOpened = this;
    if (!m_openTimer) {
        m_openTimer = std::make_unique<QTimer>();
        QObject::connect(m_openTimer.get(), &QTimer::timeout, [this] {
            if (stepOpening(SteadyClock::now() + kStepBudget)) endOpening();
        });
    }
    m_openTimer->start(0);
}

bool HotFolderJournal::opening() const {
    return m_opening != nullptr;
}

void HotFolderJournal::finishOpening() {
    if (!m_opening) return;
    while (!stepOpening(SteadyClock::time_point::max())) {
    }
    endOpening();
}

void HotFolderJournal::waitWhileOpening() {
    while (HotFolderJournal* journal = beingOpened) {
        // Inside the run's worker the event loop goes on with the open; a
        // worker being unwound goes on to its end.
        if (!coop::onWorkerStack())
            journal->finishOpening();
        else if (!coop::suspendWorker())
            return;
    }
}

bool HotFolderJournal::anyOpening() {
    return beingOpened != nullptr;
}

void HotFolderJournal::setOpenStepSize(qint64 bytes) {
    stepBytes = bytes > 0 ? bytes : std::numeric_limits<qint64>::max();
}

void HotFolderJournal::beginOpening(std::function<void(bool)> done) {
    abandonOpening();
    closeFiles();
    m_live.clear();
    m_nextId = 1;
    m_error.clear();
    m_damaged = 0;
    m_wasDamaged = false;
    m_lossUncounted = false;
    m_headerLive = -1;
    m_removedLater = 0;
    m_lostByRecords = 0;
    m_foundAtHeader = 0;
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
    m_readNameHashes.clear();
    m_addedFrom = 1;
    m_opening = std::make_unique<Opening>();
    m_opening->done = std::move(done);
}

void HotFolderJournal::endOpening() {
    m_openTimer->stop();
    const bool opened = m_opening->opened;
    std::function<void(bool)> done = std::move(m_opening->done);
    m_opening.reset();
    if (beingOpened == this) beingOpened = nullptr;
    // A run waiting for the journal goes on once done has installed it.
    coop::wakeWorker();
    if (done) done(opened);
}

void HotFolderJournal::abandonOpening() {
    if (beingOpened == this) {
        beingOpened = nullptr;
        coop::wakeWorker();
    }
    if (m_openTimer) m_openTimer->stop();
    if (!m_opening) return;
    if (m_opening->copyFd >= 0) {
        ::close(m_opening->copyFd);
        plainfiles::remove(m_opening->copyPath);
    }
    if (m_opening->rewrite.fd >= 0) {
        ::close(m_opening->rewrite.fd);
        plainfiles::remove(m_filePath + QStringLiteral(".new"));
    }
    m_opening.reset();
}

bool HotFolderJournal::stepOpening(std::chrono::steady_clock::time_point until) {
    Opening& o = *m_opening;
    qint64 budget = stepBytes;
    while (o.phase != Opening::Phase::Done) {
        const qint64 bytes = std::min(budget, kReadChunk);
        switch (o.phase) {
        case Opening::Phase::Begin:
            // A file that is there but cannot be read is left as it is.
            if (openFile())
                o.phase = Opening::Phase::Read;
            else
                failOpening();
            break;
        case Opening::Phase::Read:
            readStep(bytes);
            break;
        case Opening::Phase::Copy:
            copyStep(bytes);
            break;
        case Opening::Phase::Rewrite:
            if (stepRewrite(o.rewrite, bytes)) rewritten();
            break;
        case Opening::Phase::Done:
            break;
        }
        budget -= bytes;
        if (budget <= 0 || SteadyClock::now() >= until) break;
    }
    return o.phase == Opening::Phase::Done;
}

void HotFolderJournal::failOpening() {
    closeFiles();
    m_opening->phase = Opening::Phase::Done;
}

void HotFolderJournal::readStep(qint64 bytes) {
    Opening& o = *m_opening;
    if (o.buffer.size() < bytes) o.buffer.resize(bytes);
    ssize_t got = -1;
    do
        got = ::pread(m_fd, o.buffer.data(), size_t(bytes), o.at);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        m_error = systemError(errno);
        failOpening();
        return;
    }
    if (got > 0) {
        o.reader.feed(QByteArrayView(o.buffer.constData(), got));
        o.at += got;
        return;
    }
    o.reader.finish();
    takeRecords(o.reader);
    if (o.reader.damaged())
        beginCopy();
    else
        afterReading();
}

void HotFolderJournal::beginCopy() {
    // The damaged records are kept as they were, for whoever can mend them, in a
    // copy of their own: an earlier copy is never replaced, nor anything else
    // that has its name.
    Opening& o = *m_opening;
    for (int n = 1; o.copyFd < 0; ++n) {
        o.copyPath = m_filePath + QStringLiteral(".damaged") +
                     (n == 1 ? QString() : QLatin1Char('.') + QString::number(n));
        o.copyFd = ::open(QFile::encodeName(o.copyPath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (o.copyFd < 0 && errno != EEXIST) break;
    }
    o.at = 0;
    o.phase = Opening::Phase::Copy;
    if (o.copyFd < 0) copied(false);
}

void HotFolderJournal::copyStep(qint64 bytes) {
    Opening& o = *m_opening;
    ssize_t got = -1;
    do
        got =
            ::pread(m_fd, o.buffer.data(), size_t(std::min<qint64>(bytes, o.buffer.size())), o.at);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        copied(got == 0);
        return;
    }
    // The copy holds the file from its start: each piece goes where it was read.
    if (writeSome(o.copyFd, o.at, o.buffer.constData(), got) != got) {
        copied(false);
        return;
    }
    o.at += got;
}

void HotFolderJournal::copied(bool whole) {
    Opening& o = *m_opening;
    if (o.copyFd >= 0 && ::close(o.copyFd) != 0) whole = false;
    if (!whole && o.copyFd >= 0) plainfiles::remove(o.copyPath);
    o.copyFd = -1;
    if (whole) {
        m_damagedCopy = o.copyPath;
    } else {
        // No copy: the file itself keeps them, and changes go on after them.
        m_damagedCopy = m_filePath;
        m_rewriteAtOpen = false;
    }
    afterReading();
}

void HotFolderJournal::afterReading() {
    Opening& o = *m_opening;
    prepareAppending();
    o.opened = true;
    o.phase = Opening::Phase::Done;
    m_addedFrom = m_nextId;
    if (!m_rewriteAtOpen) return;
    // Written anew without what could not be read, and with ids that have grown
    // far numbered anew. Where that fails, changes go on after the damaged
    // records, which the next start reads again, and the ids stay as they are.
    if (m_nextId - 1 > kRenumberAbove) {
        o.beforeRenumber = m_live;
        o.nextIdBefore = m_nextId;
        renumber();
    }
    if (beginRewrite(o.rewrite))
        o.phase = Opening::Phase::Rewrite;
    else
        rewritten();
}

void HotFolderJournal::rewritten() {
    Opening& o = *m_opening;
    const bool written = o.rewrite.fd >= 0 && endRewrite(o.rewrite);
    if (!written && o.nextIdBefore > 0) {
        m_live = std::move(o.beforeRenumber);
        m_nextId = o.nextIdBefore;
    }
    m_addedFrom = m_nextId;
    o.phase = Opening::Phase::Done;
}

void HotFolderJournal::noteTakenUp(qint64 id, bool found) {
    const auto it = m_live.find(id);
    if (it == m_live.end() || !it->second.countedAtHeader) return;
    it->second.countedAtHeader = false;
    if (found) ++m_foundAtHeader;
}

void HotFolderJournal::settleLoss() {
    if (m_headerLive < 0) return;
    // A file read back but found nowhere had left: its removal was what was
    // lost, and it fills no place of an ad that was.
    const qint64 lost = std::max(m_lostByRecords, m_headerLive - m_removedLater - m_foundAtHeader);
    m_damaged = static_cast<int>(std::clamp<qint64>(lost, m_damaged, INT_MAX));
    if (m_damaged > 0) m_lossUncounted = false;
    m_headerLive = -1;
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
        // One that cannot be looked at counts as missing: the open below says why.
        kinds[i] = plainfiles::kindOf(paths[i]);
        if (kinds[i] != Kind::missing && kinds[i] != Kind::regular) {
            m_error = notAFile(paths[i], kinds[i], i == 0);
            return false;
        }
    }
    // A program stopped while it put a new file in place left the new one
    // whole; one stopped while it wrote a new file left the old one whole.
    if (kinds[0] == Kind::missing && kinds[1] == Kind::regular &&
        !plainfiles::renameNew(fresh, m_filePath)) {
        m_error = systemError(errno);
        return false;
    }
    if (kinds[0] == Kind::missing && kinds[1] == Kind::missing && kinds[2] == Kind::regular &&
        !plainfiles::renameNew(old, m_filePath)) {
        m_error = systemError(errno);
        return false;
    }
    Kind kind = Kind::missing;
    m_fd = plainfiles::openRegular(m_filePath, O_RDWR | O_CREAT, &kind);
    if (m_fd < 0) {
        m_error = kind == Kind::regular || kind == Kind::missing ? systemError(errno)
                                                                 : notAFile(m_filePath, kind, true);
        return false;
    }
    plainfiles::remove(fresh);
    plainfiles::remove(old);
    return true;
}

void HotFolderJournal::takeRecords(JournalReader& reader) {
    m_live = std::move(reader.entries());
    m_readNameHashes = std::move(reader.tempNameHashes());
    m_lines = reader.lines();
    m_liveLines = reader.liveLines();
    m_size = reader.wholeSize();
    m_nextId = reader.largestId() + 1;
    m_damaged = reader.lostAds();
    m_wasDamaged = reader.damaged();
    m_lossUncounted = reader.lossUncounted();
    const JournalReader::HeaderCount count = reader.headerCount();
    m_headerLive = count.headerLive;
    m_removedLater = count.removedLater;
    m_lostByRecords = count.lostByRecords;
    for (const qint64 id : count.stillRead)
        if (const auto it = m_live.find(id); it != m_live.end()) it->second.countedAtHeader = true;
    m_hasHeader = reader.hasHeader();
    // A file without its first line (written before it existed) gets one.
    m_rewriteAtOpen =
        reader.damaged() || reader.largestId() > kRenumberAbove || (!m_hasHeader && m_size > 0);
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
