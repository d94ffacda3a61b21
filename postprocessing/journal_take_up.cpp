// Taking up the journal of an earlier session: the files it holds go to
// transporters of their own, each file as far as it had come.
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVarLengthArray>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "model/lang.h"
#include "platform/file_stamp.h"
#include "platform/plain_files.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/hot_folder_names.h"
#include "postprocessing/journal_take_up.h"

using hotfoldernames::inFolderOf;
using hotfoldernames::partFileName;
using hotfoldernames::partName;
using SteadyClock = std::chrono::steady_clock;

namespace {
// Files of journals that take-ups have still to go through.
int filesLeft = 0;
// A step of a take-up works for about this long; then the window has its
// events again.
constexpr auto kStepBudget = std::chrono::milliseconds(8);
// Entries read between two looks at the clock.
constexpr int kEntriesPerLook = 256;
} // namespace

// The names in one folder, read a part at a time. The names are kept in blocks
// that never move, and looked up by views of them: no allocation per name.
struct JournalTakeUp::Listing {
    DIR* dir = nullptr;
    bool exists = false;
    bool done = false;
    QSet<QByteArrayView> names;    // everything in the folder
    QSet<QByteArrayView> notFiles; // of those, what is no regular file
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t blockLeft = 0;

    ~Listing() {
        if (dir) ::closedir(dir);
    }
    QByteArrayView keep(const char* name) {
        constexpr size_t kBlock = 65536; // far more than the longest name
        const size_t size = std::strlen(name);
        if (size > blockLeft) {
            blocks.push_back(std::make_unique<char[]>(kBlock));
            blockLeft = kBlock;
        }
        char* at = blocks.back().get() + (kBlock - blockLeft);
        std::memcpy(at, name, size);
        blockLeft -= size;
        return QByteArrayView(at, qsizetype(size));
    }
    bool has(QByteArrayView name) const { return names.contains(name); }
    bool hasFile(QByteArrayView name) const {
        return names.contains(name) && !notFiles.contains(name);
    }
};

int zvFileTransporter::filesBeingTakenUp() {
    return filesLeft;
}

QList<std::shared_ptr<zvFileTransporter>> zvFileTransporter::takeUp() {
    JournalTakeUp takeUp;
    takeUp.finish();
    return takeUp.transporters();
}

JournalTakeUp::JournalTakeUp(Receiver receiver, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver)) {
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal) return;
    m_ids = journal->ids();
    filesLeft += static_cast<int>(m_ids.size());
    // The files taken up had their names counted from 1 as well: no new file gets
    // one of them, wherever its own files lie, also before the take-up comes to it.
    journal->addTempNameHashes(hotfoldernames::takenUp());
}

JournalTakeUp::~JournalTakeUp() {
    filesLeft -= static_cast<int>(m_ids.size() - m_next);
}

bool JournalTakeUp::done() const {
    return m_next >= m_ids.size();
}

void JournalTakeUp::start() {
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this] {
            if (step(SteadyClock::now() + kStepBudget)) m_timer->stop();
        });
    }
    m_timer->start(0);
}

void JournalTakeUp::finish() {
    step(SteadyClock::time_point::max());
    if (m_timer) m_timer->stop();
}

bool JournalTakeUp::step(SteadyClock::time_point until) {
    HotFolderJournal* journal = HotFolderJournal::current();
    while (m_next < m_ids.size()) {
        if (!journal) {
            filesLeft -= static_cast<int>(m_ids.size() - m_next);
            m_next = m_ids.size();
            break;
        }
        if (SteadyClock::now() >= until) return false;
        if (!m_current) m_current = journal->record(m_ids[m_next]);
        const HotFolderRecord& record = *m_current;
        if (record.id != 0) {
            if (record.state == HotFolderRecord::kOnlyToTell) {
                tellOnly(record);
            } else {
                // The folders the file may lie in are listed first, each once.
                const Listing* start = listing(record.startPath, until);
                const Listing* in = start ? listing(record.inFolder, until) : nullptr;
                const Listing* out = in ? listing(record.outFolder, until) : nullptr;
                if (!out) return false;
                takeUp(record, *start, *in, *out);
            }
        }
        m_current.reset();
        ++m_next;
        --filesLeft;
    }
    if (journal) {
        journal->settleLoss();
        if (!lookForLeftFiles(*journal, until)) return false;
    }
    // Nothing more to go through: the listings are let go.
    m_recent = {};
    m_listings.clear();
    m_heldFolders.clear();
    if (!m_finished) {
        m_finished = true;
        emit finished();
    }
    return true;
}

bool JournalTakeUp::lookForLeftFiles(HotFolderJournal& journal, SteadyClock::time_point until) {
    if (journal.damagedRecords() == 0 && !journal.lossUncounted()) return true;
    if (!m_lookIn) {
        // Every folder a record named, listed already, and the others given.
        m_lookIn.emplace(m_listings.keys());
        for (const QString& folder : std::as_const(m_alsoLookIn))
            if (!m_lookIn->contains(folder)) m_lookIn->append(folder);
        m_lookIn->sort();
        for (const HotFolderRecord& record : journal.records())
            m_accounted.insert(record.tempName.toUtf8());
    }
    for (; m_nextLook < m_lookIn->size(); ++m_nextLook) {
        const QString& folder = m_lookIn->at(m_nextLook);
        if (folder.isEmpty()) continue;
        const Listing* found = listing(folder, until);
        if (!found) return false;
        int left = 0;
        for (const QByteArrayView name : found->names)
            if (hotfoldernames::ofTemporaryForm(name) &&
                !hotfoldernames::accountedFor(name, m_accounted))
                ++left;
        if (left > 0) m_leftBehind.append({folder, left});
    }
    return true;
}

QString JournalTakeUp::damageReport() const {
    const HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal || !journal->damaged()) return QString();
    const QString copy = journal->damagedCopyPath();
    const int lost = journal->damagedRecords();
    QString report =
        lost == 1  ? lang::kDIALOG_JOURNAL_DAMAGED_AD().arg(copy)
        : lost > 1 ? lang::kDIALOG_JOURNAL_DAMAGED_ADS().arg(QString::number(lost), copy)
        : journal->lossUncounted() ? lang::kDIALOG_JOURNAL_DAMAGED_UNCOUNTED().arg(copy)
                                   : lang::kDIALOG_JOURNAL_DAMAGED_NONE_LOST().arg(copy);
    if (m_leftBehind.isEmpty()) return report;
    report += QLatin1Char('\n') + lang::kDIALOG_JOURNAL_FILES_LEFT();
    constexpr qsizetype kShown = 10;
    for (qsizetype i = 0; i < m_leftBehind.size() && i < kShown; ++i) {
        const auto& [folder, count] = m_leftBehind[i];
        report += QLatin1Char('\n') +
                  (count == 1
                       ? lang::kDIALOG_JOURNAL_FILE_LEFT_IN().arg(folder)
                       : lang::kDIALOG_JOURNAL_FILES_LEFT_IN().arg(QString::number(count), folder));
    }
    if (m_leftBehind.size() > kShown)
        report += QLatin1Char('\n') + lang::kDIALOG_JOURNAL_MORE_FOLDERS().arg(
                                          QString::number(m_leftBehind.size() - kShown));
    return report;
}

const JournalTakeUp::Listing* JournalTakeUp::listing(const QString& folder,
                                                     SteadyClock::time_point until) {
    // The files of a set mostly share their folders: the last ones are at hand.
    for (const auto& [path, known] : m_recent)
        if (known && known->done && path == folder) return known;
    std::shared_ptr<Listing>& listing = m_listings[folder];
    if (!listing) {
        listing = std::make_shared<Listing>();
        listing->dir =
            folder.isEmpty() ? nullptr : ::opendir(QFile::encodeName(folder).constData());
        listing->exists = listing->dir != nullptr;
        listing->done = !listing->exists;
    }
    while (!listing->done) {
        for (int i = 0; i < kEntriesPerLook; ++i) {
            const dirent* entry = ::readdir(listing->dir);
            if (!entry) {
                ::closedir(listing->dir);
                listing->dir = nullptr;
                listing->done = true;
                break;
            }
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            const QByteArrayView name = listing->keep(entry->d_name);
            listing->names.insert(name);
            bool regular = entry->d_type == DT_REG;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info {};
                regular = ::fstatat(::dirfd(listing->dir), entry->d_name, &info,
                                    AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISREG(info.st_mode);
            }
            if (!regular) listing->notFiles.insert(name);
        }
        if (!listing->done && SteadyClock::now() >= until) return nullptr;
    }
    m_recent[m_nextRecent] = {folder, listing.get()};
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    return listing.get();
}

std::shared_ptr<zvFileTransporter>& JournalTakeUp::transporterFor(const HotFolderRecord& record) {
    // Files go together only where every setting of their transporters agrees.
    std::shared_ptr<zvFileTransporter>& transporter = m_bySettings[std::make_tuple(
        record.inFolder, record.outFolder, record.exportExtension, record.removeExtension)];
    if (!transporter) transporter.reset(new zvFileTransporter(record));
    return transporter;
}

void JournalTakeUp::keep(const std::shared_ptr<zvFileTransporter>& transporter) {
    if (m_transporters.contains(transporter)) return;
    m_transporters.append(transporter);
    if (m_receiver) m_receiver(transporter);
}

std::shared_ptr<zvFile> JournalTakeUp::fileOf(const HotFolderRecord& record) {
    std::shared_ptr<zvFile> file(new zvFile);
    file->name = record.name;
    file->tempName = record.tempName;
    file->startPath = record.startPath;
    file->sourceFile = inFolderOf(record.startPath, record.name);
    file->documentPath = record.documentPath;
    file->journalId = record.id;
    file->outputsToCome = std::max(1, record.outputsToCome);
    file->takenUp = true;
    return file;
}

void JournalTakeUp::tellOnly(const HotFolderRecord& record) {
    // It had left its transporter, and only its message was still to be
    // shown: it is shown now, and the record goes once it has been. A message
    // that could not be read back still says where the files lie.
    const std::shared_ptr<zvFileTransporter>& transporter = transporterFor(record);
    const std::shared_ptr<zvFile> file = fileOf(record);
    const QString told = !record.untold.isEmpty()
                             ? record.untold
                             : lang::kDIALOG_FETCH_EPS_WAS_THERE().arg(
                                   inFolderOf(record.startPath, record.tempName)) +
                                   QLatin1Char('\n') +
                                   lang::kDIALOG_FETCH_OUTPUT_TO_COME().arg(
                                       inFolderOf(record.outFolder, record.tempName));
    transporter->tell(*file, told);
    if (HotFolderJournal* journal = HotFolderJournal::current())
        journal->noteTakenUp(record.id, true);
    zvFileTransporter::forget(*file);
    keep(transporter);
    transporter->start();
}

bool JournalTakeUp::renumbered(const FolderIdentity& atPath, const FolderIdentity& recorded,
                               bool holdsEps) {
    // A volume that numbers its folders anew when it is mounted again (some
    // network volumes) is mounted as another device as well: there the folder
    // at the path is the one the file was sent from where it holds the EPS file
    // under its temporary name. A copy of the folder holds that file too, so a
    // folder of the same disk, or one born at another time, is never taken so.
    return holdsEps && atPath.known() && atPath.id.device != recorded.id.device &&
           !(atPath.birthKnown() && recorded.birthKnown() && !atPath.bornWith(recorded));
}

void JournalTakeUp::holdFolder(zvFile& file, const HotFolderRecord& record, bool holdsEps) {
    // Held from here on, as a file of this session's is from its queueing; the
    // files of a folder share the one held for the first of them.
    HeldPath& atPath = m_heldFolders[record.startPath];
    if (!atPath.looked) {
        atPath.looked = true;
        atPath.held = HeldFolder::hold(record.startPath);
        atPath.identity =
            atPath.held ? atPath.held->identity() : folderIdentityOf(record.startPath);
    }
    // The folder at the path is the one the file was sent from unless its
    // record names another (a record of an older journal names none). Either
    // way the file goes by which folder it is, as a file of this session does:
    // a later run supersedes it only in the same folder.
    if (!record.startFolder.known() || atPath.identity.sameFolderAs(record.startFolder) ||
        renumbered(atPath.identity, record.startFolder, holdsEps)) {
        file.m_folder = atPath.held;
        file.m_folderId = atPath.held ? atPath.held->id() : atPath.identity.id;
        return;
    }
    // Followed by its path no more: only the folder it was sent from, should
    // it come back at its name, is ever touched.
    file.m_folderId = record.startFolder.id;
    file.m_sentElsewhere = true;
}

void JournalTakeUp::takeUp(const HotFolderRecord& record, const Listing& start, const Listing& in,
                           const Listing& out) {
    const std::shared_ptr<zvFileTransporter>& transporter = transporterFor(record);
    const std::shared_ptr<zvFile> file = fileOf(record);
    const QByteArray tempName = record.tempName.toUtf8();
    holdFolder(*file, record, start.hasFile(tempName));
    // A message that had not been shown when the program stopped is shown now.
    if (!record.untold.isEmpty()) transporter->tell(*file, record.untold);
    const bool kept = resume(*transporter, *file, record.state, tempName, start, in, out);
    // Whether anything of the file is still in its folders: a damaged journal's
    // loss is counted with it. A file kept is awaited still.
    const bool inStart = !file->m_sentElsewhere &&
                         (start.has(tempName) ||
                          (record.state == zvFile::Queued && start.hasFile(record.name.toUtf8())));
    if (HotFolderJournal* journal = HotFolderJournal::current())
        journal->noteTakenUp(record.id, kept || inStart || in.has(tempName) || out.has(tempName));
    if (kept) zvFileTransporter::recordState(*file);
    // A transporter that has something to tell polls once at least to tell it.
    if (!kept && transporter->m_untold == 0) return;
    keep(transporter);
    if (kept) {
        file->listIndex = transporter->inFIles.size();
        transporter->inFIles.append(file);
        // A file passed over is the ad's no more.
        if ((file->state == zvFile::InHotFolder && !file->m_passedOver) ||
            file->state == zvFile::Restoring)
            transporter->claim(file);
    }
    transporter->start();
}

void JournalTakeUp::removeParts(zvFileTransporter& transporter, const zvFile& file, int folder,
                                const QByteArray& tempName, const Listing& start,
                                const Listing& in) {
    // Copies that were being written when the program stopped are of no use.
    QVarLengthArray<char, 320> part;
    part.append('.');
    part.append(tempName.constData(), tempName.size());
    part.append(".part", 5);
    if (start.has(QByteArrayView(part.data(), part.size())) && folder >= 0)
        plainfiles::removeAt(folder, partFileName(file.tempName));
    if (in.has(QByteArrayView(part.data(), part.size())))
        plainfiles::remove(partName(transporter.inFolder, file.tempName));
}

bool JournalTakeUp::resumeFailed(zvFileTransporter& transporter, zvFile& file, bool epsThere,
                                 const Listing& start) {
    // Failed with its own name not free: the EPS file waits under the
    // temporary name.
    if (!start.exists || (file.m_sentElsewhere && !epsThere))
        transporter.tell(file, transporter.unreachable(file, zvFileTransporter::OutputNow::None));
    if (!epsThere || zvFileTransporter::restoreName(file) == zvFileTransporter::NameBack::Given) {
        zvFileTransporter::forget(file);
        return false;
    }
    file.state = zvFile::Restoring;
    return true;
}

bool JournalTakeUp::resultInPlace(const zvFile& file, const zvFileTransporter& transporter,
                                  int folder) {
    if (file.m_sentElsewhere || folder < 0) return false;
    const QString name = transporter.finalName(file.name);
    // The ad's own document at that name is never taken for the result.
    const QFileInfo document(file.documentPath);
    if (!file.documentPath.isEmpty() && document.fileName() == name &&
        document.path() == file.startPath)
        return false;
    struct stat info {};
    if (::fstatat(folder, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
        return false;
    // A fetch writes its result after the file was named: a result of an
    // earlier run at the ad's name is none of this file's.
    const QDateTime named =
        hotfoldernames::namedAt(file.tempName.toUtf8(), QDateTime::currentDateTime());
    return !named.isValid() || statStamp(info).modifiedMsecs >= named.toMSecsSinceEpoch();
}

JournalTakeUp::Unfound JournalTakeUp::unfound(zvFileTransporter& transporter, zvFile& file,
                                              int32_t journalState, int folder,
                                              const Listing& start, const Listing& in,
                                              const Listing& out) {
    if (!file.m_sentElsewhere && journalState == zvFile::Queued && folder >= 0 &&
        start.hasFile(file.name.toUtf8())) {
        // Made and recorded, but the program stopped before the run sent it: it
        // is sent now, unless it is the file of a run of this session.
        if (zvFileTransporter::queuedHere(file.sourceFile)) {
            zvFileTransporter::forget(file);
            return Unfound::Leaves;
        }
        // Without both hot folders it keeps its name, and is told.
        if (!in.exists || !out.exists) return Unfound::Send;
        if (plainfiles::renameNewAt(folder, file.name, folder, file.tempName)) return Unfound::Send;
        transporter.fail(
            file, lang::kDIALOG_RUN_NOT_RENAMED().arg(file.sourceFile, qt_error_string(errno)));
        return Unfound::Leaves;
    }
    // Fetched just before the stop: a fetch puts the result in place before it
    // removes anything of the file.
    if (resultInPlace(file, transporter, folder)) {
        zvFileTransporter::forget(file);
        return Unfound::Leaves;
    }
    // Nothing says its output was put in place: the files may have been moved
    // away, its folder replaced, or the converter may still be at work on it.
    // Its output is awaited; when it comes, or when the grace ends without it,
    // the ad is told with where its files lie.
    file.m_maybeUnsent = journalState == zvFile::Queued;
    file.state = zvFile::InHotFolder;
    file.resendAtMs = zvFileTransporter::now() + zvFileTransporter::resendGrace();
    return Unfound::Awaited;
}

bool JournalTakeUp::resume(zvFileTransporter& transporter, zvFile& file, int32_t journalState,
                           const QByteArray& tempName, const Listing& start, const Listing& in,
                           const Listing& out) {
    const zvFileTransporter::AdFolder folder(file);
    removeParts(transporter, file, folder.fd(), tempName, start, in);
    const bool epsThere = start.has(tempName) && folder.fd() >= 0;
    if (journalState == zvFile::Failed) return resumeFailed(transporter, file, epsThere, start);
    if (journalState == zvFile::Superseded) {
        // The ad was made again: what is left of this file is removed as it comes.
        if (epsThere) plainfiles::removeAt(folder.fd(), file.tempName);
        file.state = zvFile::Superseded;
        file.lastSignMs = zvFileTransporter::now();
        return true;
    }
    if (journalState == HotFolderRecord::kPassedOver) {
        // A later run took its ad: whatever stands at the ad's name is none of
        // this file's, and nothing of it is sent again. Its output is awaited
        // and told; with nothing of it in the hot folders, for the grace, as a
        // file found nowhere is.
        file.m_passedOver = true;
        file.state = zvFile::InHotFolder;
        if (!out.has(tempName) && !in.has(tempName))
            file.resendAtMs = zvFileTransporter::now() + zvFileTransporter::resendGrace();
        return true;
    }
    const bool outputThere = out.hasFile(tempName);
    if (!epsThere && !outputThere && !in.has(tempName)) {
        switch (unfound(transporter, file, journalState, folder.fd(), start, in, out)) {
        case Unfound::Leaves:
            return file.state == zvFile::Restoring;
        case Unfound::Awaited:
            return true;
        case Unfound::Send:
            break;
        }
    }
    file.state = zvFile::InHotFolder;
    if (outputThere || in.has(tempName)) return true;
    if (!in.exists || !out.exists) {
        // Nothing could come back: it gets its own name back.
        transporter.fail(file, !in.exists
                                   ? lang::kDIALOG_RUN_NO_IN_FOLDER().arg(transporter.inFolder)
                                   : lang::kDIALOG_RUN_NO_OUT_FOLDER().arg(transporter.outFolder));
        return file.state == zvFile::Restoring;
    }
    if (journalState == zvFile::Queued) {
        // Stopped between its rename and its copy: no converter has it yet.
        if (const int error = transporter.copyIntoInFolder(file); error != 0) {
            transporter.fail(file, lang::kDIALOG_RUN_NOT_COPIED().arg(transporter.inFolder,
                                                                      qt_error_string(error)));
            return file.state == zvFile::Restoring;
        }
        return true;
    }
    // Its copy is gone and nothing has come back: the converter may be at work
    // on it. It is sent again only when nothing comes back in time.
    file.resendAtMs = zvFileTransporter::now() + zvFileTransporter::resendGrace();
    return true;
}
