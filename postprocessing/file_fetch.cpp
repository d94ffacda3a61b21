// The fetch of a still output into the EPS file's place, wherever its file
// work runs, what the transporter makes of its outcome, and the copies of
// outputs a fetch could not remove again.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "model/lang.h"
#include "platform/held_folder.h"
#include "platform/plain_files.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_names.h"

using hotfoldernames::inFolderOf;
using hotfoldernames::partFileName;

namespace {
// A copy of the text of its own, which the fetches' thread then shares with
// nothing on the main thread.
QString own(const QString& text) {
    QString copy = text;
    copy.detach();
    return copy;
}

// The file descriptor, closed when it goes.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

bool removedFolder(int dir) {
    struct stat info {};
    return ::fstat(dir, &info) == 0 && info.st_nlink == 0;
}
} // namespace

bool zvFileTransporter::fetch(int index, qint64 nowMs) {
    zvFile& file = *inFIles[index];
    if (file.m_passedOver) {
        // A later run has made the ad: its output stays whole where it is.
        tellPassedOver(file, OutputNow::Left);
        return true;
    }
    const QString name = finalName(file.name);
    if (name.isEmpty()) {
        fail(file, lang::kDIALOG_FETCH_NO_NAME().arg(file.name));
        return false;
    }
    if (file.takenUp && !file.m_documentId.known() && !file.documentPath.isEmpty()) {
        // The document beside the EPS file is looked for in the folder held,
        // wherever it has been moved since the start.
        const QFileInfo document(file.documentPath);
        file.m_documentId = file.m_folder && document.path() == file.startPath
                                ? fileIdAt(file.m_folder->fd(), document.fileName())
                                : fileIdOf(file.documentPath);
    }
    auto job = std::make_shared<FetchJob>();
    job->output = inFolderOf(outFolder, file.tempName);
    // The held folder itself: a fetch that waits holds no descriptor of its
    // own, however many wait.
    job->heldFolder = file.m_folder;
    job->folderPath = own(file.startPath);
    job->folderId = file.m_folderId;
    job->tempName = own(file.tempName);
    job->finalName = own(name);
    job->documentId = file.m_documentId;
    job->size = file.fileSize;
    job->modifiedSeconds = file.fileModificationDateSeconds;
    job->claim = std::make_shared<std::atomic<int>>(FetchJob::Waiting);
    job->beforePut = m_beforePut;
    file.m_fetchClaim = job->claim;
    file.m_supersededWhileFetching = false;
    file.state = zvFile::Fetching;
    const std::shared_ptr<zvFile> held = inFIles[index];
    if (HotFolderIo* io = HotFolderIo::current()) {
        // The file work goes to a thread of its own; the poll passes the file
        // by until it is done. The answer holds the folder too, so that it is
        // let go here and never on the thread.
        io->submit<FetchOutcome>([job = std::move(job)] { return job->run(); }, this,
                                 [this, held, folder = file.m_folder](FetchOutcome outcome) {
                                     fetched(held, outcome, now(), true);
                                 });
        return true;
    }
    return fetched(held, job->run(), nowMs, false);
}

FetchOutcome FetchJob::run() const {
    if (heldFolder) return runIn(heldFolder->fd());
    // No folder held: the one at the path, while it is the folder it was.
    const int folder = openFolder(folderPath, folderId);
    if (folder < 0) {
        FetchOutcome outcome;
        outcome.result = errno == ESTALE                       ? FetchOutcome::AdFolderMoved
                         : errno == ENOENT || errno == ENOTDIR ? FetchOutcome::AdFolderGone
                                                               : FetchOutcome::NotNow;
        return outcome;
    }
    const OpenFile held{folder};
    return runIn(folder);
}

std::optional<FetchOutcome::Result> FetchJob::notToPutIn(int dir) const {
    // Removed, or moved to another disk (a copy, then a removal), since it was held.
    if (removedFolder(dir)) return FetchOutcome::AdFolderGone;
    // The EPS file under its temporary name marks the folder it was sent from:
    // without it, this is not the folder to put the output in.
    if (plainfiles::kindAt(dir, tempName) != plainfiles::Kind::regular)
        return FetchOutcome::EpsGone;
    if (documentId.known() && fileIdAt(dir, finalName) == documentId)
        return FetchOutcome::DocumentInTheWay;
    return std::nullopt;
}

bool FetchJob::unchanged(const FileStamp& stamp) const {
    return stamp.isFile && stamp.size == size && stamp.modifiedMsecs / 1000.0 == modifiedSeconds;
}

bool FetchJob::copyBeside(int in, int dir, QString& part) const {
    // Under a name of its own; only the rename makes it the result. The usual
    // case costs no look beyond the copy; the looks that tell one failure from
    // another follow a failure.
    part = partFileName(tempName);
    bool copied = plainfiles::copyOpenNewAt(in, dir, part);
    for (int n = 1; !copied && plainfiles::existsAt(dir, part); ++n) {
        part = partFileName(tempName, n);
        copied = plainfiles::copyOpenNewAt(in, dir, part);
    }
    return copied;
}

std::optional<FetchOutcome::Result> FetchJob::put(int dir, const QString& part) const {
    // An older result goes just before: renaming over it would make the file
    // system write the copy out to disk there and then. Should the program stop
    // in between, the journal fetches it again.
    bool done = plainfiles::renameNewAt(dir, part, dir, finalName);
    if (!done && plainfiles::kindAt(dir, finalName) != plainfiles::Kind::folder) {
        plainfiles::removeAt(dir, finalName);
        done = plainfiles::renameNewAt(dir, part, dir, finalName);
    }
    if (done) return std::nullopt;
    return removedFolder(dir) ? FetchOutcome::AdFolderGone
           : plainfiles::kindAt(dir, finalName) == plainfiles::Kind::folder
               ? FetchOutcome::FolderInTheWay
               : FetchOutcome::NotNow;
}

FetchOutcome FetchJob::runIn(int dir) const {
    FetchOutcome outcome;
    if (const auto refused = notToPutIn(dir)) {
        outcome.result = *refused;
        return outcome;
    }
    // The output is opened once: what is checked is what is copied. A link is
    // not followed, and a pipe does not hold the open up.
    const OpenFile in{plainfiles::openRegular(output, O_RDONLY, &outcome.kind)};
    struct stat info {};
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0) {
        outcome.result = outcome.kind == plainfiles::Kind::missing   ? FetchOutcome::Gone
                         : outcome.kind != plainfiles::Kind::regular ? FetchOutcome::OutputNotAFile
                                                                     : FetchOutcome::NotNow;
        return outcome;
    }
    outcome.seen = statStamp(info);
    if (!unchanged(outcome.seen)) {
        outcome.result = FetchOutcome::Changed;
        return outcome;
    }
    const FileId opened = fileIdOf(in.fd);
    // The output's name still leads to what was opened, and that is as it was
    // seen: a converter that writes again, or puts a new output in its place,
    // is not taken for the one copied.
    const auto stillTheOutput = [&] {
        return fileIdAt(AT_FDCWD, output) == opened && ::fstat(in.fd, &info) == 0 &&
               unchanged(statStamp(info));
    };
    QString part;
    if (!copyBeside(in.fd, dir, part)) {
        outcome.result = removedFolder(dir) ? FetchOutcome::AdFolderGone : FetchOutcome::NotNow;
        return outcome;
    }
    if (beforePut) beforePut();
    // Written to, or replaced, while it was copied: the copy is of no use. A
    // later run's file may have taken the ad meanwhile: then nothing of this
    // file takes the ad's name.
    int waiting = Waiting;
    std::optional<FetchOutcome::Result> notPut;
    if (!stillTheOutput()) {
        outcome.seen = entryStamp(output);
        notPut = FetchOutcome::Changed;
    } else if (!claim || !claim->compare_exchange_strong(waiting, Putting)) {
        notPut = FetchOutcome::CalledOff;
    } else {
        notPut = put(dir, part);
    }
    if (notPut) {
        outcome.result = *notPut;
        if (!plainfiles::removeAt(dir, part) && errno != ENOENT) outcome.partLeft = part;
        return outcome;
    }
    // The output is removed only while it is still the file that was copied; a
    // newer one stays, with the EPS file that marks its folder, to be fetched
    // in its turn. An out-folder that cannot be written keeps the output: it
    // is removed once it can be.
    if (!stillTheOutput()) {
        outcome.result = FetchOutcome::NewerOutput;
        return outcome;
    }
    const bool outputRemoved = plainfiles::remove(output) || errno == ENOENT;
    plainfiles::removeAt(dir, tempName);
    outcome.result = outputRemoved ? FetchOutcome::Fetched : FetchOutcome::FetchedOutputLeft;
    return outcome;
}

bool zvFileTransporter::fetched(const std::shared_ptr<zvFile>& held, const FetchOutcome& outcome,
                                qint64 nowMs, bool later) {
    zvFile& file = *held;
    file.m_fetchClaim.reset();
    if (!outcome.partLeft.isEmpty()) removePart(file, outcome.partLeft);
    if (file.listIndex < 0 || file.listIndex >= inFIles.size() || inFIles[file.listIndex] != held)
        return true; // left the list meanwhile
    if (outcome.result == FetchOutcome::Fetched ||
        outcome.result == FetchOutcome::FetchedOutputLeft) {
        // Put in place before a later run's file took the ad, if one did.
        leaveAfterFetch(file, later, outcome.result == FetchOutcome::FetchedOutputLeft);
        return true;
    }
    file.state = zvFile::Stable;
    // A later run's file has the ad: this one is not fetched, whatever kept it.
    // Where its EPS file has gone from where it was sent, it is passed over.
    if (file.m_supersededWhileFetching && !file.m_passedOver) {
        if (supersede(file)) return true;
        passOver(file);
    }
    switch (outcome.result) {
    case FetchOutcome::Changed:
        // The converter is writing again: the wait begins afresh.
        file.state = zvFile::InHotFolder;
        stillFor(file, outcome.seen, nowMs);
        return true;
    case FetchOutcome::Gone:
        // The output went away after it was seen: watch for it again. A file
        // taken up waits the grace again before it is sent again, as it does
        // when its output goes while it is watched.
        file.state = zvFile::InHotFolder;
        forgetOutput(file);
        if (file.takenUp) file.resendAtMs = nowMs + resendGrace();
        return true;
    case FetchOutcome::NewerOutput:
        // A newer output took its name after the copy: it is watched until it
        // is still, and fetched in its turn.
        file.state = zvFile::InHotFolder;
        forgetOutput(file);
        return true;
    case FetchOutcome::OutputNotAFile:
        // What stands there now is not the converter's output: it is left, and
        // the EPS file gets its own name back.
        failNotAFile(file, outcome.kind);
        return true;
    default:
        if (file.m_passedOver) {
            tellPassedOver(file, OutputNow::Left);
            return true;
        }
        return notFetched(file, outcome.result);
    }
}

bool zvFileTransporter::notFetched(zvFile& file, FetchOutcome::Result result) {
    // Where the files lie: the output stays in the out-folder in every case.
    const QString outputLeft = outputPlace(file, OutputNow::Left);
    switch (result) {
    case FetchOutcome::AdFolderMoved:
        // The folder it was sent from cannot be reached: its EPS file stays
        // there under the temporary name.
        fail(file, lang::kDIALOG_FETCH_FOLDER_MOVED().arg(file.startPath) + QLatin1Char('\n') +
                       lang::kDIALOG_FETCH_EPS_LEFT_IN_MOVED_FOLDER().arg(file.tempName) +
                       outputLeft);
        return true;
    case FetchOutcome::EpsGone:
        fail(file,
             lang::kDIALOG_FETCH_EPS_GONE().arg(inAdFolder(file, file.tempName)) + outputLeft);
        return true;
    case FetchOutcome::DocumentInTheWay:
        // The output would take the place of the ad's own layout document: the
        // document is kept.
        fail(file, lang::kDIALOG_FETCH_WOULD_REPLACE_DOCUMENT().arg(
                       inAdFolder(file, finalName(file.name))) +
                       outputLeft);
        return true;
    case FetchOutcome::AdFolderGone:
        // The ad's folder has gone, and with it the EPS file.
        tell(file, folderGone(file) + outputLeft);
        release(file);
        file.state = zvFile::Failed;
        forget(file);
        return false;
    case FetchOutcome::FolderInTheWay:
        // A folder stands where the result belongs.
        fail(file,
             lang::kDIALOG_FETCH_FOLDER_IN_THE_WAY().arg(inAdFolder(file, finalName(file.name))) +
                 outputLeft);
        return false;
    default:
        // The ad's folder cannot be written just now (no right, a full disk): the
        // output waits in the out-folder and is fetched at a later look.
        return true;
    }
}

void zvFileTransporter::leaveAfterFetch(zvFile& file, bool later, bool outputLeft) {
    release(file);
    if (outputLeft || file.outputsToCome > 1) {
        // Sent twice: the other output may still come, and is removed when it
        // does; or the output fetched is still in the out-folder, and is removed
        // once it can be.
        if (!outputLeft) --file.outputsToCome;
        file.state = zvFile::Fetched;
        file.lastSignMs = now();
        forgetOutput(file);
        recordState(file);
        return;
    }
    if (later)
        leaveBetweenTurns(file.listIndex);
    else
        leave(file.listIndex);
}

void zvFileTransporter::removePart(const zvFile& file, const QString& name) {
    PartLeft part{file.m_folder, file.startPath, file.m_folderId, name};
    m_partsLeft.push_back(std::move(part));
    removePartsLeft();
}

void zvFileTransporter::removePartsLeft() {
    std::erase_if(m_partsLeft, [](const PartLeft& part) {
        const int fd = part.folder ? part.folder->fd() : openFolder(part.folderPath, part.folderId);
        if (fd < 0) {
            // A folder that is gone, or another one now, holds nothing to remove.
            return errno == ENOENT || errno == ENOTDIR || errno == ESTALE;
        }
        const bool done = plainfiles::removeAt(fd, part.name) || errno == ENOENT;
        if (!part.folder) ::close(fd);
        return done;
    });
}
