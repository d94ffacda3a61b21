// The polls of a transporter: each look at a file in flight, and what it
// leads to, from watching an output until it is still to tidying up after a
// file that a later run superseded.
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "model/file_kind_text.h"
#include "model/lang.h"
#include "platform/file_stamp.h"
#include "platform/plain_files.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/hot_folder_names.h"

using hotfoldernames::inFolderOf;
using hotfoldernames::pathTaken;

namespace {
using SteadyClock = std::chrono::steady_clock;
// Files a slice of the clock's poll looks at, at most; 0: as many as its time allows.
int looksPerSlice = 0;

// The hot folders that could not be used and have been told so: each is told
// again only once it has worked in between.
QSet<QString>& toldUnusable() {
    static QSet<QString> folders;
    return folders;
}

// 0 when the folder is there and can be listed and written, or why it cannot.
int unusableFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    return ::access(path.constData(), R_OK | W_OK | X_OK) == 0 ? 0 : errno;
}

bool fetchHasRoom() {
    const HotFolderIo* io = HotFolderIo::current();
    return !io || io->hasRoom();
}
} // namespace

void zvFileTransporter::setLooksPerSlice(int looks) {
    looksPerSlice = std::max(0, looks);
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
    int looked = 0;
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
            if (SteadyClock::now() >= until || (looksPerSlice > 0 && looked == looksPerSlice))
                break;
            if (file.state == zvFile::Stable && !fetchHasRoom()) {
                // The fetches' thread has enough to do: the poll waits here for room.
                next = nowMs + 1;
                break;
            }
            ++looked;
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
        switch (restoreName(file)) {
        case NameBack::NotFree:
            return true;
        case NameBack::Unreachable:
            tell(file, folderGone(file));
            break;
        case NameBack::Given:
            break;
        }
        release(file);
        file.state = zvFile::Failed;
        forget(file);
        return true;
    default:
        // Fetching: the poll passes it by until the fetch is done.
        return true;
    }
}

void zvFileTransporter::checkHotFolders() {
    const std::pair<const QString*, QString (*)()> folders[] = {
        {&inFolder, lang::kDIALOG_IN_FOLDER_UNUSABLE},
        {&outFolder, lang::kDIALOG_OUT_FOLDER_UNUSABLE}};
    for (const auto& [folder, text] : folders) {
        if (folder->isEmpty()) continue;
        if (const int error = unusableFolder(*folder); error == 0) {
            toldUnusable().remove(*folder);
        } else if (!toldUnusable().contains(*folder)) {
            toldUnusable().insert(*folder);
            emit notPostProcessed(text().arg(*folder, qt_error_string(error)));
        }
    }
}

void zvFileTransporter::pollEnded() {
    if (!m_partsLeft.empty()) removePartsLeft();
    if (m_untold > 0) {
        // The ads that the poll could not fetch are told after it, together.
        m_untold = 0;
        emit adsToTell();
    }
    // Nothing left to wait for: the timer rests until files are sent again.
    if (hasWork()) {
        checkHotFolders();
        return;
    }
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

void zvFileTransporter::failNotAFile(zvFile& file, plainfiles::Kind kind) {
    // What stands at the output's name is not the converter's output: it is
    // left where it is, and the EPS file gets its own name back.
    const QString path = inFolderOf(outFolder, file.tempName);
    fail(file, kind == plainfiles::Kind::link
                   ? lang::kDIALOG_FETCH_OUTPUT_IS_LINK().arg(path)
                   : lang::kDIALOG_FETCH_OUTPUT_NOT_A_FILE().arg(filekinds::pathIs(path, kind)));
}

void zvFileTransporter::watch(zvFile& file, qint64 nowMs) {
    if (file.m_recordDue) recordNow(file);
    if (outFolder.isEmpty()) return;
    // One plain look at the output. An out-folder that has gone is simply looked
    // for again at the next look.
    const FileStamp output = entryStamp(inFolderOf(outFolder, file.tempName));
    if (!output.isFile) {
        if (output.exists) {
            failNotAFile(file, plainfiles::kindOf(inFolderOf(outFolder, file.tempName)));
            return;
        }
        // A taken-up file whose output came and went waits for the grace again.
        if (file.takenUp && file.stillSinceMs >= 0) file.resendAtMs = nowMs + resendGrace();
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
        file.resendAtMs = nowMs + resendGrace();
        return;
    }
    // A later run has made the ad: nothing of this one is sent again.
    if (file.m_passedOver) {
        tellPassedOver(file, OutputNow::ToCome);
        return;
    }
    if (const AdFolder folder(file);
        folder.fd() < 0 ||
        plainfiles::kindAt(folder.fd(), file.tempName) != plainfiles::Kind::regular) {
        // Nothing to send again from: where its EPS file lies is told, and
        // where the output, should it come after all, stays.
        fail(file, unreachable(file, OutputNow::ToCome));
    } else if (!plainfiles::isFolder(inFolder)) {
        fail(file, lang::kDIALOG_RUN_NO_IN_FOLDER().arg(inFolder));
    } else if (!plainfiles::isFolder(outFolder)) {
        fail(file, lang::kDIALOG_RUN_NO_OUT_FOLDER().arg(outFolder));
    } else {
        // The first copy may still come back too: that output is removed then.
        // Recorded before the copy goes, and written at once, also in a batch:
        // a program stopped between the two then leaves no output that no
        // record waits for. Where it cannot be written, it goes at a later look.
        ++file.outputsToCome;
        if (!recordNow(file)) {
            --file.outputsToCome;
            file.m_recordDue = false;
            file.resendAtMs = nowMs;
            return;
        }
        if (const int error = copyIntoInFolder(file); error != 0) {
            --file.outputsToCome;
            fail(file, lang::kDIALOG_RUN_NOT_COPIED().arg(inFolder, qt_error_string(error)));
        }
    }
}

void zvFileTransporter::tidy(int index, qint64 nowMs) {
    zvFile& file = *inFIles[index];
    // Nothing of it is removed before the journal says it is superseded.
    if (file.m_recordDue) {
        if (file.state == zvFile::Superseded)
            dropSupersededEps(file);
        else
            recordNow(file);
        if (file.m_recordDue) return;
    }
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
        // Removed once the converter has finished writing it, by the same margin
        // as a fetch: still for the wait, and at a look a poll interval after.
        if (!stillFor(file, output, nowMs) ||
            nowMs - file.stillSinceMs < stabilityWait() + pollInterval())
            return;
        // An out-folder that cannot be written keeps it until it can be.
        if (!plainfiles::remove(outputPath) && errno != ENOENT) return;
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
    } else if (nowMs - file.lastSignMs >= resendGrace()) {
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
