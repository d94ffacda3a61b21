#include "postprocessing/file_transporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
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
#include "postprocessing/transporter_clock.h"

namespace {
// Temporary names are counted across all transporters, so that no two files of
// one program run share a name in a hot folder.
int32_t nextTempNameIndex = 1;
using hotfoldernames::freePartName;
using hotfoldernames::inFolderOf;
using hotfoldernames::pathTaken;

using SteadyClock = std::chrono::steady_clock;
constexpr qint64 kResendGraceMs = 10 * 60 * 1000;

// Not declared noexcept, so that the map keeps each key's hash: growing it
// then moves the entries without hashing every path again, which would hold up
// the window with hundreds of thousands of files in flight.
struct PathHash {
    size_t operator()(const QString& path) const { return qHash(path); }
};

// The file in flight for each ad, by the path its output is fetched to, kept
// in many small maps by the path's hash: growing one rehashes a few thousand
// paths at most, where one large map would hold up the window while it
// rehashed them all.
using ResultMap = std::unordered_map<QString, std::weak_ptr<zvFile>, PathHash>;
ResultMap& inFlightByResult(const QString& path) {
    static std::array<ResultMap, 256> files;
    return files[(qHash(path) >> 8) % files.size()];
}

bool fetchHasRoom() {
    const HotFolderIo* io = HotFolderIo::current();
    return !io || io->hasRoom();
}

QString existingFolder(const QString& path) {
    if (path.isEmpty()) return QString();
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : QString();
}

} // namespace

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
    TransporterClock::setPollInterval(milliseconds);
}

int zvFileTransporter::pollInterval() {
    return TransporterClock::pollInterval();
}

int zvFileTransporter::stabilityWait() {
    return 2 * pollInterval();
}

qint64 zvFileTransporter::resendGrace() {
    return kResendGraceMs;
}

void zvFileTransporter::setTimeSource(std::function<qint64()> source) {
    TransporterClock::instance().setSource(std::move(source));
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
    // The queued files as they stand. While the run yields, files in flight may
    // leave the list, the last file taking the place of each: walked from the
    // end, no file is passed by, and one found twice is sent once.
    std::vector<std::shared_ptr<zvFile>> queued;
    queued.reserve(inFIles.size());
    for (qsizetype i = inFIles.size() - 1; i >= 0; --i) {
        if (inFIles[i]->state == zvFile::Queued) queued.push_back(inFIles[i]);
        if (i % 1024 == 0) {
            coopYield();
            i = std::min(i, inFIles.size());
        }
    }
    std::reverse(queued.begin(), queued.end());
    for (const std::shared_ptr<zvFile>& file : queued) {
        if (file->state != zvFile::Queued) continue;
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

void zvFileTransporter::forgetOutput(zvFile& file) {
    file.stillSinceMs = -1;
    file.setFileModificationDate(0);
    file.setFIleSize(0);
}

void zvFileTransporter::claim(const std::shared_ptr<zvFile>& file) {
    file->finalPath = inFolderOf(file->startPath, finalName(file->name));
    std::weak_ptr<zvFile>& holder = inFlightByResult(file->finalPath)[file->finalPath];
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
    ResultMap& files = inFlightByResult(file.finalPath);
    const auto it = files.find(file.finalPath);
    if (it == files.end()) return;
    const std::shared_ptr<zvFile> holder = it->second.lock();
    if (holder && holder.get() != &file) return;
    files.erase(it);
    // An empty map gives its buckets back.
    if (files.empty()) files = ResultMap();
}

void zvFileTransporter::supersede(zvFile& file) {
    switch (file.state) {
    case zvFile::Fetching:
        // Called off while it waits; a fetch that has begun to put the output in
        // place finishes first. Either way its outcome settles the file.
        if (file.m_fetchClaim) {
            int waiting = FetchJob::Waiting;
            file.m_fetchClaim->compare_exchange_strong(waiting, FetchJob::CalledOff);
        }
        file.m_supersededWhileFetching = true;
        break;
    case zvFile::InHotFolder:
    case zvFile::Stable:
        // The ad has been made again: its EPS file under the temporary name is
        // of no use, and what the converter makes of it is not wanted.
        plainfiles::remove(inFolderOf(file.startPath, file.tempName));
        file.state = zvFile::Superseded;
        file.resendAtMs = -1;
        file.lastSignMs = now();
        forgetOutput(file);
        recordState(file);
        break;
    case zvFile::Restoring:
        // Its own name now belongs to the newer file's EPS file.
        plainfiles::remove(inFolderOf(file.startPath, file.tempName));
        file.state = zvFile::Failed;
        forget(file);
        break;
    default:
        break;
    }
}

int32_t zvFileTransporter::journalState(int32_t state) {
    switch (state) {
    case zvFile::Stable:
    case zvFile::Fetching:
        // A file seen still waits for its fetch as any in the hot folder does.
        return zvFile::InHotFolder;
    case zvFile::Fetched:
        return zvFile::Superseded;
    case zvFile::Restoring:
        return zvFile::Failed;
    default:
        return state;
    }
}

void zvFileTransporter::recordState(const zvFile& file) {
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal || file.journalId == 0) return;
    journal->setState(file.journalId, journalState(file.state), file.outputsToCome);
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
        if (file->state == zvFile::InHotFolder || file->state == zvFile::Stable ||
            file->state == zvFile::Fetching)
            ++count;
    return count;
}

bool zvFileTransporter::hasWork() const {
    for (const auto& file : inFIles)
        if (looksAt(*file)) return true;
    return false;
}

bool zvFileTransporter::idle() const {
    for (const auto& file : inFIles)
        if (file->state != zvFile::Failed) return false;
    return true;
}

bool zvFileTransporter::looksAt(const zvFile& file) {
    return file.state != zvFile::Failed && file.state != zvFile::Queued;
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
            if (file.lastLookMs >= 0 && file.lastLookMs + pollInterval() > nowMs) {
                // Looked at less than an interval ago: the poll waits for it.
                next = file.lastLookMs + pollInterval();
                break;
            }
            if (SteadyClock::now() >= until) break;
            if (file.state == zvFile::Stable && !fetchHasRoom()) {
                // The fetches' thread has enough to do: the poll waits here for room.
                next = nowMs + 1;
                break;
            }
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
    switch (file.state) {
    case zvFile::Stable:
        return fetch(static_cast<int>(index), nowMs);
    case zvFile::InHotFolder:
        watch(file, nowMs);
        return true;
    case zvFile::Superseded:
    case zvFile::Fetched:
        tidy(static_cast<int>(index), nowMs);
        return true;
    case zvFile::Restoring:
        if (restoreName(file)) {
            file.state = zvFile::Failed;
            forget(file);
        }
        return true;
    default:
        // Fetching: the poll passes it by until the fetch is done.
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

void zvFileTransporter::failNotAFile(zvFile& file, const FileStamp& output) {
    // What stands at the output's name is not the converter's output: it is
    // left where it is, and the EPS file gets its own name back.
    const QString path = inFolderOf(outFolder, file.tempName);
    fail(file, output.isLink ? lang::kDIALOG_FETCH_OUTPUT_IS_LINK().arg(path)
                             : lang::kDIALOG_FETCH_OUTPUT_NOT_A_FILE().arg(path));
}

void zvFileTransporter::watch(zvFile& file, qint64 nowMs) {
    if (outFolder.isEmpty()) return;
    // One plain look at the output. An out-folder that has gone is simply looked
    // for again at the next look.
    const FileStamp output = entryStamp(inFolderOf(outFolder, file.tempName));
    if (!output.isFile) {
        if (output.exists) {
            failNotAFile(file, output);
            return;
        }
        // A taken-up file whose output came and went waits for the grace again.
        if (file.takenUp && file.stillSinceMs >= 0) file.resendAtMs = nowMs + kResendGraceMs;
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
    // Its copy turned up in the in-folder: it waits for the converter after all,
    // and is sent again should the copy go with nothing to show for it.
    if (pathTaken(inFolderOf(inFolder, file.tempName))) {
        file.resendAtMs = nowMs + kResendGraceMs;
        return;
    }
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

void zvFileTransporter::tidy(int index, qint64 nowMs) {
    zvFile& file = *inFIles[index];
    if (outFolder.isEmpty()) {
        leave(index);
        return;
    }
    const QString outputPath = inFolderOf(outFolder, file.tempName);
    const FileStamp output = entryStamp(outputPath);
    if (output.exists && !output.isFile) {
        // Not the converter's: nothing of the file is left to remove.
        leave(index);
        return;
    }
    if (output.isFile) {
        file.lastSignMs = nowMs;
        // Removed once the converter has finished writing it, as a fetch would be.
        if (!stillFor(file, output, nowMs)) return;
        plainfiles::remove(outputPath);
        forgetOutput(file);
        if (--file.outputsToCome > 0) {
            recordState(file);
        } else {
            leave(index);
        }
        return;
    }
    forgetOutput(file);
    if (pathTaken(inFolderOf(inFolder, file.tempName))) {
        // Its copy still waits for the converter.
        file.lastSignMs = nowMs;
    } else if (nowMs - file.lastSignMs >= kResendGraceMs) {
        // Nothing more has come of it for long: nothing more will.
        leave(index);
    }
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
    leave(index);
}

void zvFileTransporter::leave(qsizetype index) {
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
    if (!file.m_partLeft.isEmpty() && plainfiles::remove(file.m_partLeft)) file.m_partLeft.clear();
    if (restoreName(file)) {
        release(file);
        file.state = zvFile::Failed;
        forget(file);
    } else {
        // Still the ad's file in flight: a later run's file for the ad removes
        // its EPS file under the temporary name.
        file.state = zvFile::Restoring;
        recordState(file);
    }
}
