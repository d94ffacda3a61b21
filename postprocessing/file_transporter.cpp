#include "postprocessing/file_transporter.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "model/lang.h"
#include "model/misc.h"
#include "platform/coop.h"
#include "platform/file_stamp.h"
#include "platform/plain_files.h"
#include "postprocessing/ads_to_tell.h"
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

constexpr qint64 kResendGraceMs = 10 * 60 * 1000;
// A run reserves room for this many files at most ahead: beyond it the list
// grows as files come.
constexpr qsizetype kMostReserved = qsizetype(1) << 22;

// The EPS files, by their paths, that runs of this session have made and not
// yet sent, in many small sets by the path's hash, as the files in flight are:
// one set of a run's size would hold up the window while it grew.
QSet<QString>& queuedFiles(const QString& path) {
    static std::array<QSet<QString>, 256> paths;
    return paths[(qHash(path) >> 8) % paths.size()];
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
    // A link at the EPS file's name is not followed, nor anything else sent
    // that is no regular file.
    if (plainfiles::kindOf(sourceFile) == plainfiles::Kind::regular) {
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
    for (const auto& file : std::as_const(inFIles)) {
        release(*file);
        unqueue(*file);
    }
}

bool zvFileTransporter::queuedHere(const QString& path) {
    return queuedFiles(path).contains(path);
}

void zvFileTransporter::unqueue(const zvFile& file) {
    if (file.state != zvFile::Queued || file.takenUp) return;
    const QString path = inFolderOf(file.startPath, file.name);
    QSet<QString>& paths = queuedFiles(path);
    paths.remove(path);
    // An empty set gives its buckets back.
    if (paths.isEmpty()) paths = QSet<QString>();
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

void zvFileTransporter::reserve(qsizetype files) {
    inFIles.reserve(inFIles.size() + std::min<qsizetype>(files, kMostReserved));
}

void zvFileTransporter::appendFile(const std::shared_ptr<zvFile>& file) {
    // Known before the wait for the journal: the take-up that follows the open
    // must not send this file as one an earlier session left.
    if (file->state == zvFile::Queued) {
        const QString path = inFolderOf(file->startPath, file->name);
        queuedFiles(path).insert(path);
    }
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
    } else {
        // Held before it is recorded: the record says which folder it is.
        if (!record(file, holdFolder(file))) {
            // Unrecorded, a file renamed now could be left under its temporary name.
            reason = lang::kDIALOG_RUN_JOURNAL_NOT_WRITTEN().arg(journal->errorString());
            file.m_folder.reset();
        }
    }
    if (reason.isEmpty()) return;
    unqueue(file);
    file.state = zvFile::Failed;
    notSend(reason);
}

FolderIdentity zvFileTransporter::holdFolder(zvFile& file) {
    file.m_folder = HeldFolder::hold(file.startPath);
    const FolderIdentity identity =
        file.m_folder ? file.m_folder->identity() : folderIdentityOf(file.startPath);
    file.m_folderId = identity.id;
    if (!file.documentPath.isEmpty()) file.m_documentId = fileIdOf(file.documentPath);
    return identity;
}

zvFileTransporter::AdFolder::AdFolder(const zvFile& file) {
    if (file.m_folder) {
        m_fd = file.m_folder->fd();
    } else {
        m_fd = openFolder(file.startPath, file.m_folderId);
        m_owned = m_fd >= 0;
    }
}

zvFileTransporter::AdFolder::~AdFolder() {
    if (m_owned) ::close(m_fd);
}

QString zvFileTransporter::inAdFolder(const zvFile& file, const QString& name) {
    const QString now = file.m_folder ? file.m_folder->whereNow() : QString();
    return inFolderOf(now.isEmpty() ? file.startPath : now, name);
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
    unqueue(file);
    // Only a file whose record is in the journal is renamed.
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal || file.journalId == 0) {
        file.state = zvFile::Failed;
        return;
    }
    bool renamed = false;
    {
        const AdFolder folder(file);
        renamed = folder.fd() >= 0 &&
                  plainfiles::renameNewAt(folder.fd(), file.name, folder.fd(), file.tempName);
    }
    if (!renamed) {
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

void zvFileTransporter::recordState(const zvFile& file) {
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal || file.journalId == 0) return;
    journal->setState(file.journalId, journalState(file), file.outputsToCome);
}

bool zvFileTransporter::recordNow(zvFile& file) {
    HotFolderJournal* journal = HotFolderJournal::current();
    file.m_recordDue =
        journal && file.journalId != 0 &&
        !(journal->setState(file.journalId, journalState(file), file.outputsToCome) &&
          journal->writeBatched());
    return !file.m_recordDue;
}

int zvFileTransporter::copyIntoInFolder(const zvFile& file) const {
    int eps = -1;
    {
        const AdFolder folder(file);
        if (folder.fd() < 0) return errno != 0 ? errno : ENOENT;
        eps = plainfiles::openRegularAt(folder.fd(), file.tempName, O_RDONLY);
    }
    if (eps < 0) return errno != 0 ? errno : EIO;
    // The converter sees the file only once it is whole.
    const QString part = freePartName(inFolder, file.tempName);
    const bool copied = plainfiles::copyOpenNew(eps, part) &&
                        plainfiles::replace(part, inFolderOf(inFolder, file.tempName));
    const int error = errno != 0 ? errno : EIO;
    ::close(eps);
    if (copied) return 0;
    plainfiles::remove(part);
    return error;
}

void zvFileTransporter::notSend(const QString& reason) {
    if (m_notSent++ == 0) m_notSentReason = reason;
}

bool zvFileTransporter::record(zvFile& file, const FolderIdentity& folder) {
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
    record.startFolder = folder;
    file.journalId = journal->add(record);
    return file.journalId != 0;
}

void zvFileTransporter::forget(zvFile& file) {
    if (HotFolderJournal* journal = HotFolderJournal::current(); journal && file.journalId != 0)
        journal->remove(file.journalId);
    file.journalId = 0;
    // Nothing more is done in its folder.
    file.m_folder.reset();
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
            file->state == zvFile::Fetching || (file->state == zvFile::Queued && file->journalId))
            ++count;
    return count;
}

bool zvFileTransporter::hasWork() const {
    if (!m_partsLeft.empty()) return true;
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

zvFileTransporter::NameBack zvFileTransporter::restoreName(zvFile& file) {
    const AdFolder folder(file);
    if (folder.fd() < 0) return NameBack::Unreachable;
    if (!plainfiles::existsAt(folder.fd(), file.tempName)) return NameBack::Given;
    return plainfiles::renameNewAt(folder.fd(), file.tempName, folder.fd(), file.name)
               ? NameBack::Given
               : NameBack::NotFree;
}

void zvFileTransporter::fail(zvFile& file, const QString& reason) {
    if (file.m_passedOver) {
        // A later run has made the ad: the EPS file keeps its temporary name,
        // which is told, and never takes the ad's own name again.
        tell(file, reason + QLatin1Char('\n') + epsPlace(file));
        release(file);
        file.state = zvFile::Failed;
        forget(file);
        return;
    }
    tell(file, reason);
    if (restoreName(file) == NameBack::NotFree) {
        // Still the ad's file in flight: a later run's file for the ad removes
        // its EPS file under the temporary name.
        file.state = zvFile::Restoring;
        recordState(file);
        return;
    }
    // Given back, or out of reach where the reason has told where it lies.
    release(file);
    file.state = zvFile::Failed;
    forget(file);
}
