// Which file in flight is an ad's: the file a later run sends for the ad
// takes it, and an earlier file still in flight for it either makes way
// (superseded: never fetched, and what is left of it removed) or, where its
// EPS file is no longer where it was sent from, goes on apart (passed over:
// never fetched, and told when its output comes).
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>

#include "platform/plain_files.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/hot_folder_names.h"

using hotfoldernames::inFolderOf;

namespace {
// Not declared noexcept, so that the map keeps each key's hash: growing it
// then moves the entries without hashing every path again, which would hold up
// the window with hundreds of thousands of files in flight.
struct PathHash {
    size_t operator()(const QString& path) const { return qHash(path); }
};

// The file in flight for each ad, by the ad's key (zvFileTransporter::adKey),
// kept in many small maps by the key's hash: growing one rehashes a few
// thousand keys at most, where one large map would hold up the window while it
// rehashed them all.
using ResultMap = std::unordered_map<QString, std::weak_ptr<zvFile>, PathHash>;
ResultMap& inFlightByResult(const QString& key) {
    static std::array<ResultMap, 256> files;
    return files[(qHash(key) >> 8) % files.size()];
}
} // namespace

QString zvFileTransporter::adKey(const zvFile& file) const {
    const QString name = finalName(file.name);
    if (!file.m_folderId.known()) return QStringLiteral("path:") + inFolderOf(file.startPath, name);
    return QString::number(file.m_folderId.device) + QLatin1Char(':') +
           QString::number(file.m_folderId.inode) + QLatin1Char('/') + name;
}

void zvFileTransporter::claim(const std::shared_ptr<zvFile>& file) {
    file->m_adKey = adKey(*file);
    std::weak_ptr<zvFile>& holder = inFlightByResult(file->m_adKey)[file->m_adKey];
    if (const std::shared_ptr<zvFile> earlier = holder.lock(); earlier && earlier != file) {
        if (file->takenUp && !earlier->takenUp) {
            // A file of this session was sent for the ad before the take-up came to
            // this one; where this one is not superseded, it is passed over.
            if (!supersede(*file)) passOver(*file);
            return;
        }
        // An earlier file not superseded (its EPS file moved away) is passed
        // over; this one is the ad's from now on.
        if (!supersede(*earlier)) passOver(*earlier);
    }
    holder = file;
}

void zvFileTransporter::release(const zvFile& file) {
    if (file.m_adKey.isEmpty()) return;
    ResultMap& files = inFlightByResult(file.m_adKey);
    const auto it = files.find(file.m_adKey);
    if (it == files.end()) return;
    const std::shared_ptr<zvFile> holder = it->second.lock();
    if (holder && holder.get() != &file) return;
    files.erase(it);
    // An empty map gives its buckets back.
    if (files.empty()) files = ResultMap();
}

bool zvFileTransporter::supersede(zvFile& file) {
    switch (file.state) {
    case zvFile::Fetching: {
        // Called off while it waits; a fetch that has begun to put the output in
        // place finishes first, and its outcome settles the file. One called
        // off whose EPS file has been moved away is passed over now.
        int claim = FetchJob::Waiting;
        const bool calledOff =
            file.m_fetchClaim &&
            (file.m_fetchClaim->compare_exchange_strong(claim, FetchJob::CalledOff) ||
             claim == FetchJob::CalledOff);
        file.m_supersededWhileFetching = true;
        return !calledOff || epsAtTempName(file);
    }
    case zvFile::InHotFolder:
    case zvFile::Stable: {
        // The ad has been made again: its EPS file under the temporary name is
        // of no use, and what the converter makes of it is not wanted. Only
        // while that EPS file is where it was sent from, though: one moved away
        // (an edition kept in a sub-folder) is no file of the ad made again,
        // and is passed over instead.
        if (!epsAtTempName(file)) return false;
        file.state = zvFile::Superseded;
        file.resendAtMs = -1;
        file.lastSignMs = now();
        forgetOutput(file);
        dropSupersededEps(file);
        return true;
    }
    case zvFile::Restoring:
        // Its own name now belongs to the newer file's EPS file.
        if (const AdFolder folder(file); folder.fd() >= 0)
            plainfiles::removeAt(folder.fd(), file.tempName);
        file.state = zvFile::Failed;
        forget(file);
        return true;
    default:
        return false;
    }
}

bool zvFileTransporter::epsAtTempName(const zvFile& file) {
    const AdFolder folder(file);
    return folder.fd() >= 0 &&
           plainfiles::kindAt(folder.fd(), file.tempName) == plainfiles::Kind::regular;
}

void zvFileTransporter::passOver(zvFile& file) {
    if (file.state != zvFile::InHotFolder && file.state != zvFile::Stable &&
        file.state != zvFile::Fetching)
        return;
    file.m_passedOver = true;
    // Where it cannot be written now, every look tries again (watch).
    recordNow(file);
}

int32_t zvFileTransporter::journalState(const zvFile& file) {
    if (file.m_passedOver && (file.state == zvFile::InHotFolder || file.state == zvFile::Stable ||
                              file.state == zvFile::Fetching))
        return HotFolderRecord::kPassedOver;
    switch (file.state) {
    case zvFile::Stable:
    case zvFile::Fetching:
        // A file seen still waits for its fetch as any in the hot folder does.
        return zvFile::InHotFolder;
    case zvFile::Fetched:
        return zvFile::Superseded;
    case zvFile::Restoring:
        return zvFile::Failed;
    default:
        return file.state;
    }
}

void zvFileTransporter::dropSupersededEps(zvFile& file) {
    if (!recordNow(file)) return;
    if (const AdFolder folder(file); folder.fd() >= 0)
        plainfiles::removeAt(folder.fd(), file.tempName);
}
