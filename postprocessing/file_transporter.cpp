#include "postprocessing/file_transporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <map>
#include <unordered_map>
#include <vector>

#include "model/lang.h"
#include "model/misc.h"
#include "platform/coop.h"
#include "platform/file_stamp.h"
#include "platform/plain_files.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/hot_folder_names.h"

namespace {
// Temporary names are counted across all transporters, so that no two files of
// one program run share a name in a hot folder.
int32_t nextTempNameIndex = 1;
using hotfoldernames::inFolderOf;
using hotfoldernames::partName;
using hotfoldernames::pathTaken;

using SteadyClock = std::chrono::steady_clock;
int pollIntervalMs = 1000;
constexpr qint64 kResendGraceMs = 10 * 60 * 1000;
// A turn of the clock works for about this long, each transporter in it for
// at most the slice; then the window has its events again.
constexpr auto kSliceBudget = std::chrono::milliseconds(4);
constexpr auto kTurnBudget = std::chrono::milliseconds(10);

std::function<qint64()>& timeSource() {
    static std::function<qint64()> source;
    return source;
}

// Not declared noexcept, so that the map keeps each key's hash: growing it
// then moves the entries without hashing every path again, which would hold up
// the window with hundreds of thousands of files in flight.
struct PathHash {
    size_t operator()(const QString& path) const { return qHash(path); }
};

// The file in flight for each ad, by the path its output is fetched to.
using ResultMap = std::unordered_map<QString, std::weak_ptr<zvFile>, PathHash>;
ResultMap& inFlightByResult() {
    static ResultMap files;
    return files;
}

QString existingFolder(const QString& path) {
    if (path.isEmpty()) return QString();
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : QString();
}

QString freePartName(const QString& folder, const QString& tempName) {
    QString part = partName(folder, tempName);
    for (int n = 1; pathTaken(part); ++n)
        part = partName(folder, tempName + QString::number(n));
    return part;
}

void forgetOutput(zvFile& file) {
    file.stillSinceMs = -1;
    file.setFileModificationDate(0);
    file.setFIleSize(0);
}
} // namespace

// ---------------------------------------------------------------------------
// The clock of every transporter with files in flight. A turn lets each
// transporter that is due work for a short slice, in the order in which they
// became due, and then waits for the earliest that is due next; a transporter
// cut short by its slice is due again at once, after the window's events.

class TransporterClock : public QObject {
public:
    static TransporterClock& instance() {
        static QPointer<TransporterClock> clock;
        if (!clock) clock = new TransporterClock(QCoreApplication::instance());
        return *clock;
    }

    qint64 nowMs() const {
        const std::function<qint64()>& source = timeSource();
        return source ? source() : m_elapsed.elapsed();
    }

    void schedule(zvFileTransporter* transporter, quint64 ticket) {
        m_due.emplace(nowMs() + pollIntervalMs, Entry{transporter, ticket});
        arm();
    }

    // The time source has moved: the timer is set by it again.
    void rearm() { arm(); }
    bool due() const { return !m_due.empty() && m_due.begin()->first <= nowMs(); }

private:
    explicit TransporterClock(QObject* parent) : QObject(parent) {
        m_elapsed.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { turn(); });
    }

    struct Entry {
        QPointer<zvFileTransporter> transporter;
        quint64 ticket;
        bool current() const { return transporter && transporter->m_ticket == ticket; }
    };

    void turn() {
        const SteadyClock::time_point turnEnd = SteadyClock::now() + kTurnBudget;
        const qint64 now = nowMs();
        // Each transporter works once a turn; those due again go back after it.
        std::vector<std::pair<qint64, Entry>> again;
        while (!m_due.empty() && m_due.begin()->first <= now && SteadyClock::now() < turnEnd) {
            const Entry entry = m_due.begin()->second;
            m_due.erase(m_due.begin());
            if (!entry.current()) continue;
            const qint64 next = entry.transporter->work(
                std::min(turnEnd, SteadyClock::now() + kSliceBudget), nowMs());
            if (next >= 0 && entry.current()) again.emplace_back(next, entry);
        }
        for (const auto& [due, entry] : again)
            m_due.emplace(due, entry);
        arm();
    }

    void arm() {
        if (m_due.empty()) {
            m_timer.stop();
            return;
        }
        const qint64 wait = std::max<qint64>(0, m_due.begin()->first - nowMs());
        // Started afresh only when that brings the turn forward.
        if (m_timer.isActive() && m_timer.remainingTime() <= wait) return;
        m_timer.start(static_cast<int>(std::min<qint64>(wait, pollIntervalMs)));
    }

    // By the clock's milliseconds when each is due; equal times in the order in
    // which they were put in.
    std::multimap<qint64, Entry> m_due;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};

// ---------------------------------------------------------------------------
// zvFile

zvFile::zvFile(const QString& path) : sourceFile(path + QStringLiteral(".eps")) {
    const QFileInfo info(sourceFile);
    if (info.isFile()) {
        state = Queued;
        startPath = info.absolutePath();
        name = info.fileName();
    }
}

// ---------------------------------------------------------------------------
// zvFileTransporter

zvFileTransporter::zvFileTransporter(int32_t mode, bool deleteSource, const QString& inFolderPath,
                                     const QString& outFolderPath, const QString& ending,
                                     int32_t index, bool removeEnding, QObject* parent)
    : QObject(parent), convertMode(mode), deleteOriginal(deleteSource),
      exportExtension(dottedEnding(ending)), removeExtension(removeEnding), transporterindex(index),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }), m_inFolderGiven(inFolderPath),
      m_outFolderGiven(outFolderPath) {
    inFolder = existingFolder(inFolderPath);
    if (inFolder.isEmpty()) {
        Error = NoInFolder;
        return;
    }
    outFolder = existingFolder(outFolderPath);
    if (outFolder.isEmpty())
        Error = NoOutFolder;
    else if (sameFile(inFolder, outFolder))
        Error = SameHotFolders; // every EPS file would be taken for its own output
}

zvFileTransporter::zvFileTransporter(const HotFolderRecord& folders)
    : exportExtension(folders.exportExtension), inFolder(folders.inFolder),
      outFolder(folders.outFolder), removeExtension(folders.removeExtension),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }) {}

zvFileTransporter::~zvFileTransporter() {
    for (const auto& file : std::as_const(inFIles))
        release(*file);
}

void zvFileTransporter::setPollInterval(int milliseconds) {
    pollIntervalMs = std::max(1, milliseconds);
}

int zvFileTransporter::pollInterval() {
    return pollIntervalMs;
}

int zvFileTransporter::stabilityWait() {
    return 2 * pollIntervalMs;
}

qint64 zvFileTransporter::resendGrace() {
    return kResendGraceMs;
}

void zvFileTransporter::setTimeSource(std::function<qint64()> source) {
    timeSource() = std::move(source);
    TransporterClock::instance().rearm();
}

qint64 zvFileTransporter::now() {
    return TransporterClock::instance().nowMs();
}

void zvFileTransporter::timeMoved() {
    TransporterClock::instance().rearm();
}

bool zvFileTransporter::pollDue() {
    return TransporterClock::instance().due();
}

QString zvFileTransporter::getTempName() {
    const QString name =
        QStringLiteral("tmp-") + misc::stringValue(transporterindex) + QLatin1Char('-') +
        m_clock().toLocalTime().toString(QStringLiteral("MMddHHmm")) + QLatin1Char('-') +
        QString::number(nextTempNameIndex).rightJustified(5, QLatin1Char('0')) + exportExtension;
    ++nextTempNameIndex;
    return name;
}

bool zvFileTransporter::nameIsFree(const QString& name, const QString& startPath) const {
    if (hotfoldernames::takenUpName(name)) return false;
    for (const QString& folder : {startPath, inFolder, outFolder})
        if (!folder.isEmpty() && pathTaken(inFolderOf(folder, name))) return false;
    return true;
}

void zvFileTransporter::appendFile(const std::shared_ptr<zvFile>& file) {
    HotFolderJournal::waitWhileOpening();
    QString name = getTempName();
    while (!nameIsFree(name, file->startPath))
        name = getTempName();
    file->tempName = name;
    file->listIndex = inFIles.size();
    inFIles.append(file);
    if (file->state == zvFile::Queued) admit(*file);
}

bool zvFileTransporter::isHotFolder(const QString& folder) {
    // The files of a run mostly share one folder: it is looked at once.
    if (folder != m_checkedFolder) {
        m_checkedFolder = folder;
        m_checkedFolderIsHot = sameFile(folder, inFolder) || sameFile(folder, outFolder);
    }
    return m_checkedFolderIsHot;
}

void zvFileTransporter::admit(zvFile& file) {
    // Nothing could come back, or the file could be lost: it keeps its name.
    QString reason;
    HotFolderJournal* journal = HotFolderJournal::current();
    if (Error == NoInFolder) {
        reason = lang::kDIALOG_RUN_NO_IN_FOLDER().arg(m_inFolderGiven);
    } else if (Error == NoOutFolder) {
        reason = lang::kDIALOG_RUN_NO_OUT_FOLDER().arg(m_outFolderGiven);
    } else if (Error == SameHotFolders) {
        reason = lang::kDIALOG_RUN_SAME_HOT_FOLDERS().arg(m_inFolderGiven);
    } else if (isHotFolder(file.startPath)) {
        // The EPS file itself would be sent round or taken for the output.
        Error = AdInHotFolder;
        reason = lang::kDIALOG_RUN_AD_IN_HOT_FOLDER().arg(file.startPath);
    } else if (!journal) {
        reason = lang::kDIALOG_RUN_NO_JOURNAL();
    } else if (!record(file)) {
        // Unrecorded, a file renamed now could be left under its temporary name.
        reason = lang::kDIALOG_RUN_JOURNAL_NOT_WRITTEN().arg(journal->errorString());
    }
    if (reason.isEmpty()) return;
    file.state = zvFile::Failed;
    notSend(reason);
}

void zvFileTransporter::run() {
    // The queued files as they stand: while the run yields, files in flight may
    // leave the list and change the order of what is left.
    std::vector<std::shared_ptr<zvFile>> queued;
    for (const auto& file : std::as_const(inFIles))
        if (file->state == zvFile::Queued) queued.push_back(file);
    for (const std::shared_ptr<zvFile>& file : queued) {
        send(*file);
        if (file->state == zvFile::InHotFolder) claim(file);
        coopYield();
    }
    if (hasWork())
        start();
    else if (idle())
        emit finished();
}

void zvFileTransporter::send(zvFile& file) {
    // Only a file whose record is in the journal is renamed.
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal || file.journalId == 0) {
        file.state = zvFile::Failed;
        return;
    }
    if (!plainfiles::renameNew(file.sourceFile, inFolderOf(file.startPath, file.tempName))) {
        const int error = errno;
        file.state = zvFile::Failed;
        forget(file);
        notSend(lang::kDIALOG_RUN_NOT_RENAMED().arg(file.sourceFile, qt_error_string(error)));
        return;
    }
    if (const int error = copyIntoInFolder(file); error != 0) {
        fail(file);
        notSend(lang::kDIALOG_RUN_NOT_COPIED().arg(inFolder, qt_error_string(error)));
        return;
    }
    file.state = zvFile::InHotFolder;
    // Should this not be written, a later start finds the file queued and not in
    // the in-folder, and sends it again.
    recordState(file);
}

void zvFileTransporter::claim(const std::shared_ptr<zvFile>& file) {
    file->finalPath = inFolderOf(file->startPath, finalName(file->name));
    std::weak_ptr<zvFile>& holder = inFlightByResult()[file->finalPath];
    if (const std::shared_ptr<zvFile> earlier = holder.lock(); earlier && earlier != file) {
        if (file->takenUp && !earlier->takenUp) {
            // A file of this session was sent for the ad before the take-up came to
            // this one.
            supersede(*file);
            return;
        }
        supersede(*earlier);
    }
    holder = file;
}

void zvFileTransporter::release(const zvFile& file) {
    if (file.finalPath.isEmpty()) return;
    ResultMap& files = inFlightByResult();
    const auto it = files.find(file.finalPath);
    if (it == files.end()) return;
    const std::shared_ptr<zvFile> holder = it->second.lock();
    if (!holder || holder.get() == &file) files.erase(it);
}

void zvFileTransporter::supersede(zvFile& file) {
    if (file.state == zvFile::InHotFolder || file.state == zvFile::Stable) {
        // The ad has been made again: its EPS file under the temporary name is
        // of no use, and what the converter makes of it is not wanted.
        plainfiles::remove(inFolderOf(file.startPath, file.tempName));
        file.state = zvFile::Superseded;
        file.resendAtMs = -1;
        file.lastSignMs = now();
        forgetOutput(file);
        recordState(file);
    } else if (file.state == zvFile::Failed && file.restoring) {
        // Its own name now belongs to the newer file's EPS file.
        plainfiles::remove(inFolderOf(file.startPath, file.tempName));
        file.restoring = false;
        forget(file);
    }
}

void zvFileTransporter::recordState(const zvFile& file) {
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal || file.journalId == 0) return;
    // A file seen still waits for its fetch as any in the hot folder does.
    const int32_t state = file.state == zvFile::Stable ? int32_t(zvFile::InHotFolder) : file.state;
    journal->setState(file.journalId, state, file.outputsToCome);
}

int zvFileTransporter::copyIntoInFolder(const zvFile& file) const {
    // The converter sees the file only once it is whole.
    const QString part = freePartName(inFolder, file.tempName);
    if (plainfiles::copyNew(inFolderOf(file.startPath, file.tempName), part) &&
        plainfiles::replace(part, inFolderOf(inFolder, file.tempName)))
        return 0;
    const int error = errno != 0 ? errno : EIO;
    plainfiles::remove(part);
    return error;
}

void zvFileTransporter::notSend(const QString& reason) {
    if (m_notSent++ == 0) m_notSentReason = reason;
}

void zvFileTransporter::tell(const zvFile& file, const QString& reason) {
    if (reason.isEmpty()) return;
    if (m_untold++ == 0) {
        m_untoldReason = reason;
        m_untoldFile = file.sourceFile;
    }
}

bool zvFileTransporter::record(zvFile& file) {
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal) return false;
    HotFolderRecord record;
    record.state = file.state;
    record.name = file.name;
    record.tempName = file.tempName;
    record.startPath = file.startPath;
    record.inFolder = inFolder;
    record.outFolder = outFolder;
    record.exportExtension = exportExtension;
    record.removeExtension = removeExtension;
    record.documentPath = file.documentPath;
    file.journalId = journal->add(record);
    return file.journalId != 0;
}

void zvFileTransporter::forget(zvFile& file) {
    if (HotFolderJournal* journal = HotFolderJournal::current(); journal && file.journalId != 0)
        journal->remove(file.journalId);
    file.journalId = 0;
}

void zvFileTransporter::stop() {
    m_active = false;
    m_cursor = -1;
    ++m_ticket;
}

void zvFileTransporter::start() {
    if (m_active) return;
    m_active = true;
    m_cursor = -1;
    TransporterClock::instance().schedule(this, ++m_ticket);
}

int zvFileTransporter::filesInFlight() const {
    int count = 0;
    for (const auto& file : inFIles)
        if (file->state == zvFile::InHotFolder || file->state == zvFile::Stable) ++count;
    return count;
}

bool zvFileTransporter::hasWork() const {
    for (const auto& file : inFIles)
        if (looksAt(*file)) return true;
    return false;
}

bool zvFileTransporter::idle() const {
    for (const auto& file : inFIles)
        if (file->state != zvFile::Failed || file->restoring) return false;
    return true;
}

bool zvFileTransporter::looksAt(const zvFile& file) {
    return file.state == zvFile::InHotFolder || file.state == zvFile::Stable ||
           file.state == zvFile::Superseded || file.restoring;
}

void zvFileTransporter::tick() {
    // A tick that is still busy (a slow disk) is not entered a second time.
    if (m_ticking) return;
    m_ticking = true;
    const qint64 nowMs = now();
    for (qsizetype i = inFIles.size() - 1; i >= 0; --i) {
        if (i >= inFIles.size() || !looksAt(*inFIles[i])) continue;
        inFIles[i]->lastLookMs = nowMs;
        if (!visit(i, nowMs)) break;
    }
    m_ticking = false;
    m_cursor = -1;
    pollEnded();
}

qint64 zvFileTransporter::work(Deadline until, qint64 nowMs) {
    if (m_ticking) return nowMs;
    m_ticking = true;
    qint64 next = nowMs;
    for (int walked = 0;; ++walked) {
        if (m_cursor < 0 || m_cursor >= inFIles.size()) {
            if (m_cursor >= 0) m_cursor = inFIles.size() - 1;
            if (m_cursor < 0) {
                // A whole poll is done: the next begins with the last file again.
                m_ticking = false;
                pollEnded();
                if (!m_active) return -1;
                m_ticking = true;
                m_cursor = inFIles.size() - 1;
            }
        }
        zvFile& file = *inFIles[m_cursor];
        if (looksAt(file)) {
            if (file.lastLookMs >= 0 && file.lastLookMs + pollIntervalMs > nowMs) {
                // Looked at less than an interval ago: the poll waits for it.
                next = file.lastLookMs + pollIntervalMs;
                break;
            }
            if (SteadyClock::now() >= until) break;
            file.lastLookMs = nowMs;
            if (!visit(m_cursor, nowMs)) {
                // The files before this one wait for the next poll.
                m_cursor = -1;
                continue;
            }
        } else if (walked % 256 == 0 && SteadyClock::now() >= until) {
            break;
        }
        --m_cursor;
    }
    m_ticking = false;
    return next;
}

bool zvFileTransporter::visit(qsizetype index, qint64 nowMs) {
    zvFile& file = *inFIles[index];
    if (file.fetching) return true;
    switch (file.state) {
    case zvFile::Stable:
        return fetch(static_cast<int>(index), nowMs);
    case zvFile::InHotFolder:
        watch(file, nowMs);
        return true;
    case zvFile::Superseded:
        return tidy(static_cast<int>(index), nowMs);
    default:
        if (file.restoring && restoreName(file)) {
            file.restoring = false;
            forget(file);
        }
        return true;
    }
}

void zvFileTransporter::pollEnded() {
    if (m_untold > 0) {
        // The ads that the poll could not fetch, told once for the poll.
        const QString told =
            (m_untold == 1 ? lang::kDIALOG_FETCH_AD_NOT_POSTPROCESSED().arg(m_untoldFile)
                           : lang::kDIALOG_FETCH_ADS_NOT_POSTPROCESSED().arg(
                                 QString::number(m_untold), m_untoldFile)) +
            QLatin1Char('\n') + m_untoldReason;
        m_untold = 0;
        emit notPostProcessed(told);
    }
    // Nothing left to wait for: the timer rests until files are sent again.
    if (hasWork()) return;
    stop();
    if (idle()) emit finished();
}

bool zvFileTransporter::stillFor(zvFile& file, const FileStamp& output, qint64 nowMs) {
    const double modified = output.modifiedMsecs / 1000.0;
    if (file.stillSinceMs < 0 || modified != file.fileModificationDateSeconds ||
        output.size != file.fileSize) {
        file.setFileModificationDate(modified);
        file.setFIleSize(output.size);
        // Read after the look: the change came before this time.
        file.stillSinceMs = now();
        return false;
    }
    // The look's time is read before the look: the output was as recorded from
    // stillSinceMs until at least then.
    return nowMs - file.stillSinceMs >= stabilityWait();
}

void zvFileTransporter::watch(zvFile& file, qint64 nowMs) {
    if (outFolder.isEmpty()) return;
    // One plain look at the output. An out-folder that has gone is simply looked
    // for again at the next look.
    const FileStamp output = entryStamp(inFolderOf(outFolder, file.tempName));
    if (!output.isFile) {
        if (output.isLink) {
            // What a link points to is not the converter's output: it is left
            // where it is, and the EPS file gets its own name back.
            fail(file,
                 lang::kDIALOG_FETCH_OUTPUT_IS_LINK().arg(inFolderOf(outFolder, file.tempName)));
            return;
        }
        forgetOutput(file);
        resendIfDue(file, nowMs);
        return;
    }
    file.resendAtMs = -1; // something has come back
    // An output that is still empty is never taken as finished.
    if (stillFor(file, output, nowMs) && output.size > 0) file.state = zvFile::Stable;
}

void zvFileTransporter::resendIfDue(zvFile& file, qint64 nowMs) {
    if (file.resendAtMs < 0 || nowMs < file.resendAtMs) return;
    file.resendAtMs = -1;
    // Its copy turned up in the in-folder: it waits for the converter after all.
    if (pathTaken(inFolderOf(inFolder, file.tempName))) return;
    if (!plainfiles::isFolder(inFolder)) {
        fail(file, lang::kDIALOG_RUN_NO_IN_FOLDER().arg(inFolder));
    } else if (!plainfiles::isFolder(outFolder)) {
        fail(file, lang::kDIALOG_RUN_NO_OUT_FOLDER().arg(outFolder));
    } else if (const int error = copyIntoInFolder(file); error != 0) {
        fail(file, lang::kDIALOG_RUN_NOT_COPIED().arg(inFolder, qt_error_string(error)));
    } else {
        // The first copy may still come back too: that output is removed then.
        ++file.outputsToCome;
        recordState(file);
    }
}

bool zvFileTransporter::tidy(int index, qint64 nowMs) {
    zvFile& file = *inFIles[index];
    if (outFolder.isEmpty()) {
        leave(index);
        return true;
    }
    const QString outputPath = inFolderOf(outFolder, file.tempName);
    const FileStamp output = entryStamp(outputPath);
    if (output.isFile || output.isLink) {
        file.lastSignMs = nowMs;
        // Removed once the converter has finished writing it, as a fetch would be.
        if (!output.isFile || !stillFor(file, output, nowMs)) return true;
        plainfiles::remove(outputPath);
        forgetOutput(file);
        if (--file.outputsToCome > 0) {
            recordState(file);
        } else {
            leave(index);
        }
        return true;
    }
    forgetOutput(file);
    if (pathTaken(inFolderOf(inFolder, file.tempName))) {
        // Its copy still waits for the converter.
        file.lastSignMs = nowMs;
    } else if (nowMs - file.lastSignMs >= kResendGraceMs) {
        // Nothing more has come of it for long: nothing more will.
        leave(index);
    }
    return true;
}

void zvFileTransporter::moveInList(qsizetype from, qsizetype to) {
    if (from == to) return;
    inFIles[to] = std::move(inFIles[from]);
    inFIles[to]->listIndex = to;
}

void zvFileTransporter::leaveBetweenTurns(qsizetype index) {
    // A poll under way has still to look at the files up to its cursor: they
    // stay ahead of it, the file that leaves is taken out behind it.
    if (m_cursor >= 0 && index <= m_cursor && m_cursor < inFIles.size()) {
        std::shared_ptr<zvFile> file = std::move(inFIles[index]);
        moveInList(m_cursor, index);
        inFIles[m_cursor] = std::move(file);
        inFIles[m_cursor]->listIndex = m_cursor;
        index = m_cursor--;
    }
    leave(static_cast<int>(index));
}

void zvFileTransporter::leave(int index) {
    // The last file takes its place: every file after it has been looked at in
    // this poll already, and taking it out where it stands would move them all.
    const std::shared_ptr<zvFile> file = std::move(inFIles[index]);
    moveInList(inFIles.size() - 1, index);
    inFIles.removeLast();
    file->listIndex = -1;
    release(*file);
    forget(*file);
}

QString zvFileTransporter::dottedEnding(const QString& ending) {
    if (ending.isEmpty() || ending.startsWith(QLatin1Char('.'))) return ending;
    return QLatin1Char('.') + ending;
}

QString zvFileTransporter::finalName(const QString& epsName, const QString& ending,
                                     bool removeExtension) {
    const QString dotted = dottedEnding(ending);
    QString result = epsName;
    result.replace(QStringLiteral(".eps"), dotted);
    if (removeExtension && !dotted.isEmpty()) result.remove(dotted);
    return result;
}

QString zvFileTransporter::finalName(const QString& epsName) const {
    return finalName(epsName, exportExtension, removeExtension);
}

bool zvFileTransporter::restoreName(zvFile& file) {
    const QString tempPath = inFolderOf(file.startPath, file.tempName);
    if (!pathTaken(tempPath)) return true;
    return plainfiles::renameNew(tempPath, file.sourceFile);
}

void zvFileTransporter::fail(zvFile& file, const QString& reason) {
    tell(file, reason);
    release(file);
    file.state = zvFile::Failed;
    file.restoring = !restoreName(file);
    if (!file.restoring) {
        forget(file);
    } else {
        recordState(file);
    }
}

bool zvFileTransporter::fetch(int index, qint64 nowMs) {
    zvFile& file = *inFIles[index];
    const QString output = inFolderOf(outFolder, file.tempName);
    // The second look: the output must still be as it was when it was found
    // still, or the wait begins again.
    const FileStamp stamp = entryStamp(output);
    if (!stamp.isFile) {
        // The output went away after it was seen: watch for it again.
        file.state = zvFile::InHotFolder;
        watch(file, nowMs);
        return true;
    }
    if (stamp.modifiedMsecs / 1000.0 != file.fileModificationDateSeconds ||
        stamp.size != file.fileSize) {
        // The converter is writing again.
        file.state = zvFile::InHotFolder;
        stillFor(file, stamp, nowMs);
        return true;
    }
    const QString name = finalName(file.name);
    if (name.isEmpty()) {
        fail(file, lang::kDIALOG_FETCH_NO_NAME().arg(file.name));
        return false;
    }
    const QString target = inFolderOf(file.startPath, name);
    FetchJob job{output, file.startPath, file.tempName, target, file.documentPath};
    const std::shared_ptr<zvFile> held = inFIles[index];
    if (HotFolderIo* io = HotFolderIo::current()) {
        // The file work goes to a thread of its own; the poll passes the file
        // by until it is done.
        file.fetching = true;
        io->submit<FetchOutcome>(
            [job] { return job.run(); }, this,
            [this, held](FetchOutcome outcome) { fetched(held, outcome, now(), true); });
        return true;
    }
    return fetched(held, job.run(), nowMs, false);
}

FetchOutcome FetchJob::run() const {
    FetchOutcome outcome;
    if (!documentPath.isEmpty() && sameFile(target, documentPath)) {
        outcome.documentInTheWay = true;
        return outcome;
    }
    // The output is copied beside the EPS file under a name of its own; only the
    // rename makes it the result. An older result goes just before: renaming over
    // it would make the file system write the copy out to disk there and then.
    // Should the program stop in between, the journal fetches it again. The
    // usual case costs no look beyond the copy and the rename; the looks that
    // tell one failure from another follow a failure.
    QString part = partName(startPath, tempName);
    bool fetched = plainfiles::copyNewNoLink(output, part);
    if (!fetched && pathTaken(part)) {
        part = freePartName(startPath, tempName);
        fetched = plainfiles::copyNewNoLink(output, part);
    }
    if (fetched && !plainfiles::renameNew(part, target)) {
        fetched = !plainfiles::isFolder(target) &&
                  (plainfiles::remove(target), plainfiles::renameNew(part, target));
        if (!fetched) plainfiles::remove(part);
    }
    if (!fetched) {
        outcome.adFolderGone = !plainfiles::isFolder(startPath);
        outcome.folderInTheWay = !outcome.adFolderGone && plainfiles::isFolder(target);
        return outcome;
    }
    plainfiles::remove(inFolderOf(startPath, tempName));
    plainfiles::remove(output);
    outcome.fetched = true;
    return outcome;
}

bool zvFileTransporter::fetched(const std::shared_ptr<zvFile>& held, const FetchOutcome& outcome,
                                qint64 nowMs, bool later) {
    zvFile& file = *held;
    file.fetching = false;
    if (file.listIndex < 0 || file.listIndex >= inFIles.size() || inFIles[file.listIndex] != held)
        return true; // left the list meanwhile
    if (outcome.documentInTheWay) {
        // The output would take the place of the ad's own layout document: the
        // document is kept, the output stays in the out-folder.
        fail(file, lang::kDIALOG_FETCH_WOULD_REPLACE_DOCUMENT().arg(
                       inFolderOf(file.startPath, finalName(file.name))));
        return true;
    }
    if (!outcome.fetched) {
        if (outcome.adFolderGone) {
            // The ad's folder has gone, and with it the EPS file.
            tell(file, lang::kDIALOG_FETCH_FOLDER_GONE().arg(file.startPath));
            release(file);
            file.state = zvFile::Failed;
            forget(file);
            return false;
        }
        if (outcome.folderInTheWay) {
            // A folder stands where the result belongs; the output stays where it is.
            fail(file, lang::kDIALOG_FETCH_FOLDER_IN_THE_WAY().arg(
                           inFolderOf(file.startPath, finalName(file.name))));
            return false;
        }
        // The ad's folder cannot be written just now (no right, a full disk): the
        // output waits in the out-folder and is fetched at a later look.
        return true;
    }
    if (file.outputsToCome > 1) {
        // Sent twice: the other output may still come, and is removed when it does.
        release(file);
        --file.outputsToCome;
        file.state = zvFile::Superseded;
        file.lastSignMs = nowMs;
        forgetOutput(file);
        recordState(file);
        return true;
    }
    if (later)
        leaveBetweenTurns(file.listIndex);
    else
        leave(file.listIndex);
    return true;
}
