// The fetch of a still output into the EPS file's place, wherever its file
// work runs, and what the transporter makes of its outcome.
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/lang.h"
#include "platform/plain_files.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_names.h"

using hotfoldernames::freePartName;
using hotfoldernames::inFolderOf;
using hotfoldernames::partName;
using hotfoldernames::pathTaken;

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
} // namespace

bool zvFileTransporter::fetch(int index, qint64 nowMs) {
    zvFile& file = *inFIles[index];
    const QString name = finalName(file.name);
    if (name.isEmpty()) {
        fail(file, lang::kDIALOG_FETCH_NO_NAME().arg(file.name));
        return false;
    }
    FetchJob job;
    job.output = inFolderOf(outFolder, file.tempName);
    job.startPath = own(file.startPath);
    job.epsFolder = own(epsFolder(file));
    job.tempName = own(file.tempName);
    job.target = inFolderOf(file.startPath, name);
    job.documentPath = own(file.documentPath);
    job.size = file.fileSize;
    job.modifiedSeconds = file.fileModificationDateSeconds;
    job.partLeft = std::exchange(file.m_partLeft, QString());
    job.folderDevice = file.m_folderDevice;
    job.folderInode = file.m_folderInode;
    job.claim = std::make_shared<std::atomic<int>>(FetchJob::Waiting);
    job.beforePut = m_beforePut;
    file.m_fetchClaim = job.claim;
    file.m_supersededWhileFetching = false;
    file.state = zvFile::Fetching;
    const std::shared_ptr<zvFile> held = inFIles[index];
    if (HotFolderIo* io = HotFolderIo::current()) {
        // The file work goes to a thread of its own; the poll passes the file
        // by until it is done.
        io->submit<FetchOutcome>(
            [job = std::move(job)] { return job.run(); }, this,
            [this, held](FetchOutcome outcome) { fetched(held, outcome, now(), true); });
        return true;
    }
    return fetched(held, job.run(), nowMs, false);
}

FetchOutcome FetchJob::run() const {
    FetchOutcome outcome;
    if (!partLeft.isEmpty()) plainfiles::remove(partLeft);
    if (!documentPath.isEmpty() && sameFile(target, documentPath)) {
        outcome.result = FetchOutcome::DocumentInTheWay;
        return outcome;
    }
    struct stat info {};
    if (folderInode != 0 && ::stat(QFile::encodeName(startPath).constData(), &info) == 0 &&
        (quint64(info.st_dev) != folderDevice || quint64(info.st_ino) != folderInode)) {
        outcome.result = FetchOutcome::AdFolderMoved;
        return outcome;
    }
    // The output is opened once: what is checked is what is copied. A link is
    // not followed, and a pipe does not hold the open up.
    const OpenFile in{plainfiles::openRegular(output, O_RDONLY, &outcome.kind)};
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0) {
        outcome.result = outcome.kind == plainfiles::Kind::missing   ? FetchOutcome::Gone
                         : outcome.kind != plainfiles::Kind::regular ? FetchOutcome::OutputNotAFile
                                                                     : FetchOutcome::NotNow;
        return outcome;
    }
    outcome.seen = statStamp(info);
    const auto unchanged = [this](const FileStamp& stamp) {
        return stamp.isFile && stamp.size == size &&
               stamp.modifiedMsecs / 1000.0 == modifiedSeconds;
    };
    if (!unchanged(outcome.seen)) {
        outcome.result = FetchOutcome::Changed;
        return outcome;
    }
    // The output is copied beside the EPS file under a name of its own; only the
    // rename makes it the result. The usual case costs no look beyond the copy
    // and the rename; the looks that tell one failure from another follow a
    // failure.
    QString part = partName(startPath, tempName);
    bool copied = plainfiles::copyOpenNew(in.fd, part);
    if (!copied && pathTaken(part)) {
        part = freePartName(startPath, tempName);
        copied = plainfiles::copyOpenNew(in.fd, part);
    }
    if (!copied) {
        outcome.result =
            !plainfiles::isFolder(startPath) ? FetchOutcome::AdFolderGone : FetchOutcome::NotNow;
        return outcome;
    }
    if (beforePut) beforePut();
    // Written to while it was copied: the copy is of no use.
    if (::fstat(in.fd, &info) != 0 || !unchanged(statStamp(info))) {
        outcome.seen = statStamp(info);
        outcome.result = FetchOutcome::Changed;
        if (!plainfiles::remove(part)) outcome.partLeft = part;
        return outcome;
    }
    // A later run's file may have taken the ad meanwhile: then nothing of this
    // file takes the ad's name.
    int waiting = Waiting;
    if (!claim || !claim->compare_exchange_strong(waiting, Putting)) {
        outcome.result = FetchOutcome::CalledOff;
        if (!plainfiles::remove(part)) outcome.partLeft = part;
        return outcome;
    }
    // An older result goes just before: renaming over it would make the file
    // system write the copy out to disk there and then. Should the program stop
    // in between, the journal fetches it again.
    bool put = plainfiles::renameNew(part, target);
    if (!put && !plainfiles::isFolder(target)) {
        plainfiles::remove(target);
        put = plainfiles::renameNew(part, target);
    }
    if (!put) {
        outcome.result = !plainfiles::isFolder(startPath) ? FetchOutcome::AdFolderGone
                         : plainfiles::isFolder(target)   ? FetchOutcome::FolderInTheWay
                                                          : FetchOutcome::NotNow;
        if (!plainfiles::remove(part) && outcome.result != FetchOutcome::AdFolderGone)
            outcome.partLeft = part;
        return outcome;
    }
    plainfiles::remove(inFolderOf(epsFolder, tempName));
    plainfiles::remove(output);
    outcome.result = FetchOutcome::Fetched;
    return outcome;
}

bool zvFileTransporter::fetched(const std::shared_ptr<zvFile>& held, const FetchOutcome& outcome,
                                qint64 nowMs, bool later) {
    zvFile& file = *held;
    file.m_fetchClaim.reset();
    file.m_partLeft = outcome.partLeft;
    if (file.listIndex < 0 || file.listIndex >= inFIles.size() || inFIles[file.listIndex] != held)
        return true; // left the list meanwhile
    if (outcome.result == FetchOutcome::Fetched) {
        // Put in place before a later run's file took the ad, if one did.
        leaveAfterFetch(file, later);
        return true;
    }
    file.state = zvFile::Stable;
    if (file.m_supersededWhileFetching) {
        // A later run's file has the ad: this one is not fetched, whatever kept it.
        supersede(file);
        return true;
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
    case FetchOutcome::OutputNotAFile:
        // What stands there now is not the converter's output: it is left, and
        // the EPS file gets its own name back.
        failNotAFile(file, outcome.kind);
        return true;
    case FetchOutcome::AdFolderMoved:
        // The EPS file gets its own name back where it was sent from; the
        // output stays in the out-folder.
        fail(file, lang::kDIALOG_FETCH_FOLDER_MOVED().arg(file.startPath, epsFolder(file)));
        return true;
    case FetchOutcome::DocumentInTheWay:
        // The output would take the place of the ad's own layout document: the
        // document is kept, the output stays in the out-folder.
        fail(file, lang::kDIALOG_FETCH_WOULD_REPLACE_DOCUMENT().arg(
                       inFolderOf(file.startPath, finalName(file.name))));
        return true;
    case FetchOutcome::AdFolderGone:
        // The ad's folder has gone, and with it the EPS file.
        tell(file, lang::kDIALOG_FETCH_FOLDER_GONE().arg(file.startPath));
        release(file);
        file.state = zvFile::Failed;
        forget(file);
        return false;
    case FetchOutcome::FolderInTheWay:
        // A folder stands where the result belongs; the output stays where it is.
        fail(file, lang::kDIALOG_FETCH_FOLDER_IN_THE_WAY().arg(
                       inFolderOf(file.startPath, finalName(file.name))));
        return false;
    default:
        // The ad's folder cannot be written just now (no right, a full disk): the
        // output waits in the out-folder and is fetched at a later look.
        return true;
    }
}

void zvFileTransporter::leaveAfterFetch(zvFile& file, bool later) {
    release(file);
    if (file.outputsToCome > 1) {
        // Sent twice: the other output may still come, and is removed when it does.
        --file.outputsToCome;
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
