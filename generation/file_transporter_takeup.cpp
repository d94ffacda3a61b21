// Taking up the journal of an earlier session: the files it holds go to
// transporters of their own, each file as far as it had come.
#include <QFile>
#include <QSet>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "generation/file_transporter.h"
#include "generation/hot_folder_journal.h"
#include "generation/hot_folder_names.h"
#include "platform/plain_files.h"

using hotfoldernames::inFolderOf;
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

// The names in one folder, read a part at a time.
struct JournalTakeUp::Listing {
    DIR* dir = nullptr;
    bool exists = false;
    bool done = false;
    QSet<QByteArray> names;    // everything in the folder
    QSet<QByteArray> notFiles; // of those, what is no regular file

    ~Listing() {
        if (dir) ::closedir(dir);
    }
    bool has(const QString& name) const { return names.contains(QFile::encodeName(name)); }
    bool hasFile(const QString& name) const {
        const QByteArray encoded = QFile::encodeName(name);
        return names.contains(encoded) && !notFiles.contains(encoded);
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
    for (const qint64 id : m_ids)
        hotfoldernames::takenUp().insert(journal->tempNameOf(id));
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
            // The folders the file may lie in are listed first, each once.
            for (const QString& folder : {record.startPath, record.inFolder, record.outFolder})
                if (!listing(folder, until)) return false;
            takeUp(record);
        }
        m_current.reset();
        ++m_next;
        --filesLeft;
    }
    // Nothing more to go through: the listings are let go.
    m_listings.clear();
    if (!m_finished) {
        m_finished = true;
        emit finished();
    }
    return true;
}

const JournalTakeUp::Listing* JournalTakeUp::listing(const QString& folder,
                                                     SteadyClock::time_point until) {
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
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..") continue;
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
    return listing.get();
}

void JournalTakeUp::takeUp(const HotFolderRecord& record) {
    // Files go together only where every setting of their transporters agrees.
    std::shared_ptr<zvFileTransporter>& transporter = m_bySettings[std::make_tuple(
        record.inFolder, record.outFolder, record.exportExtension, record.removeExtension)];
    if (!transporter) transporter.reset(new zvFileTransporter(record));
    std::shared_ptr<zvFile> file(new zvFile);
    file->name = record.name;
    file->tempName = record.tempName;
    file->startPath = record.startPath;
    file->sourceFile = inFolderOf(record.startPath, record.name);
    file->documentPath = record.documentPath;
    file->journalId = record.id;
    file->outputsToCome = std::max(1, record.outputsToCome);
    file->takenUp = true;
    if (!resume(*transporter, *file, record.state)) return;
    zvFileTransporter::recordState(*file);
    if (transporter->inFIles.isEmpty()) {
        m_transporters.append(transporter);
        if (m_receiver) m_receiver(transporter);
    }
    transporter->inFIles.append(file);
    if (file->state == zvFile::InHotFolder) transporter->claim(file);
    transporter->start();
}

bool JournalTakeUp::resume(zvFileTransporter& transporter, zvFile& file, int32_t journalState) {
    const Listing& start = *m_listings.value(file.startPath);
    const Listing& in = *m_listings.value(transporter.inFolder);
    const Listing& out = *m_listings.value(transporter.outFolder);
    // Copies that were being written when the program stopped are of no use.
    const QString part = QLatin1Char('.') + file.tempName + QStringLiteral(".part");
    if (start.has(part)) plainfiles::remove(partName(file.startPath, file.tempName));
    if (in.has(part)) plainfiles::remove(partName(transporter.inFolder, file.tempName));

    const bool epsThere = start.has(file.tempName);
    if (journalState == zvFile::Failed) {
        if (!epsThere || zvFileTransporter::restoreName(file)) {
            zvFileTransporter::forget(file);
            return false;
        }
        file.state = zvFile::Failed;
        file.restoring = true;
        return true;
    }
    if (journalState == zvFile::Superseded) {
        // The ad was made again: what is left of this file is removed as it comes.
        if (epsThere) plainfiles::remove(inFolderOf(file.startPath, file.tempName));
        file.state = zvFile::Superseded;
        file.lastSignMs = zvFileTransporter::now();
        return true;
    }
    const bool outputThere = out.hasFile(file.tempName);
    if (!epsThere && !outputThere) {
        // Never renamed, or fetched already: nothing of it is under its temporary name.
        zvFileTransporter::forget(file);
        return false;
    }
    file.state = zvFile::InHotFolder;
    if (outputThere || in.has(file.tempName)) return true;
    if (!in.exists || !out.exists) {
        // Nothing could come back: it gets its own name back.
        transporter.fail(file);
        return file.restoring;
    }
    if (journalState == zvFile::Queued) {
        // Stopped between its rename and its copy: no converter has it yet.
        if (!transporter.copyIntoInFolder(file)) {
            transporter.fail(file);
            return file.restoring;
        }
        return true;
    }
    // Its copy is gone and nothing has come back: the converter may be at work
    // on it. It is sent again only when nothing comes back in time.
    file.resendAtMs = zvFileTransporter::now() + zvFileTransporter::resendGrace();
    return true;
}
