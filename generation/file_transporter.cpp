#include "generation/file_transporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <deque>

#include "generation/hot_folder_journal.h"
#include "model/misc.h"
#include "platform/coop.h"
#include "platform/file_stamp.h"
#include "platform/plain_files.h"

namespace {
// Temporary names are counted across all transporters, so that no two files of
// one program run share a name in a hot folder.
int32_t nextTempNameIndex = 1;
// The names of the files taken up from an earlier session, whose counter began
// at 1 as well: a new file never gets one, wherever its own files lie.
QSet<QString>& namesTakenUp() {
    static QSet<QString> names;
    return names;
}

using SteadyClock = std::chrono::steady_clock;
constexpr int kPollMs = 1000;
constexpr auto kFetchBudget = std::chrono::milliseconds(4);
constexpr auto kTurnBudget = std::chrono::milliseconds(10);

bool pathTaken(const QString& path) {
    return plainfiles::exists(path);
}

QString existingFolder(const QString& path) {
    if (path.isEmpty()) return QString();
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : QString();
}

QString inFolderOf(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

// The copy's name while it is written; only the rename makes it the file.
QString partName(const QString& folder, const QString& tempName) {
    return inFolderOf(folder, QLatin1Char('.') + tempName + QStringLiteral(".part"));
}

QString freePartName(const QString& folder, const QString& tempName) {
    QString part = partName(folder, tempName);
    for (int n = 1; pathTaken(part); ++n)
        part = partName(folder, tempName + QString::number(n));
    return part;
}

double secondsOf(const QDateTime& time) {
    return time.toMSecsSinceEpoch() / 1000.0;
}
} // namespace

// ---------------------------------------------------------------------------
// The clock of every transporter with files in flight. Each is polled once a
// second; a turn polls those that are due for about 10 ms and leaves the rest
// to the next turn, which follows as soon as the window has had its events.
// Outputs that did not fit into their tick's time are fetched in the turns
// between the polls, so that they need not wait a second each.

class TransporterClock : public QObject {
public:
    static TransporterClock& instance() {
        static QPointer<TransporterClock> clock;
        if (!clock) clock = new TransporterClock(QCoreApplication::instance());
        return *clock;
    }

    void schedule(zvFileTransporter* transporter, quint64 ticket) {
        m_polls.push_back({transporter, ticket, m_elapsed.elapsed() + kPollMs});
        if (!m_timer.isActive()) arm();
    }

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
        qint64 dueMs;
        bool current() const { return transporter && transporter->m_ticket == ticket; }
    };

    void turn() {
        const SteadyClock::time_point turnEnd = SteadyClock::now() + kTurnBudget;
        const qint64 now = m_elapsed.elapsed();
        while (!m_polls.empty() && m_polls.front().dueMs <= now && SteadyClock::now() < turnEnd) {
            Entry entry = m_polls.front();
            m_polls.pop_front();
            if (!entry.current()) continue;
            entry.transporter->poll(std::min(turnEnd, SteadyClock::now() + kFetchBudget), true);
            if (!entry.current() || !entry.transporter->m_active) continue;
            m_polls.push_back({entry.transporter, entry.ticket, now + kPollMs});
            fetchLater(entry);
        }
        while (!m_fetches.empty() && SteadyClock::now() < turnEnd) {
            Entry entry = m_fetches.front();
            m_fetches.pop_front();
            if (!entry.current()) continue;
            entry.transporter->m_fetchesQueued = false;
            entry.transporter->poll(turnEnd, false);
            if (entry.current() && entry.transporter->m_active) fetchLater(entry);
        }
        arm();
    }

    void fetchLater(const Entry& entry) {
        zvFileTransporter& transporter = *entry.transporter;
        if (transporter.m_fetchesQueued || !transporter.hasOutputsToFetch()) return;
        transporter.m_fetchesQueued = true;
        m_fetches.push_back(entry);
    }

    void arm() {
        if (!m_fetches.empty()) {
            m_timer.start(0);
        } else if (m_polls.empty()) {
            m_timer.stop();
        } else {
            const qint64 wait = m_polls.front().dueMs - m_elapsed.elapsed();
            m_timer.start(static_cast<int>(std::clamp<qint64>(wait, 0, kPollMs)));
        }
    }

    std::deque<Entry> m_polls;   // in the order in which they are due
    std::deque<Entry> m_fetches; // outputs left over by their tick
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

zvFileTransporter::zvFileTransporter(int32_t convertMode, bool deleteOriginal,
                                     const QString& inFolderPath, const QString& outFolderPath,
                                     const QString& exportExtension, int32_t transporterindex,
                                     bool removeExtension, QObject* parent)
    : QObject(parent), convertMode(convertMode), deleteOriginal(deleteOriginal),
      exportExtension(dottedEnding(exportExtension)), removeExtension(removeExtension),
      transporterindex(transporterindex), m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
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

QString zvFileTransporter::getTempName() {
    const QString name =
        QStringLiteral("tmp-") + misc::stringValue(transporterindex) + QLatin1Char('-') +
        m_clock().toLocalTime().toString(QStringLiteral("MMddHHmm")) + QLatin1Char('-') +
        QString::number(nextTempNameIndex).rightJustified(5, QLatin1Char('0')) + exportExtension;
    ++nextTempNameIndex;
    return name;
}

bool zvFileTransporter::nameIsFree(const QString& name, const QString& startPath) const {
    if (namesTakenUp().contains(name)) return false;
    for (const QString& folder : {startPath, inFolder, outFolder})
        if (!folder.isEmpty() && pathTaken(inFolderOf(folder, name))) return false;
    return true;
}

void zvFileTransporter::appendFile(const std::shared_ptr<zvFile>& file) {
    QString name = getTempName();
    while (!nameIsFree(name, file->startPath))
        name = getTempName();
    file->tempName = name;
    inFIles.append(file);
}

bool zvFileTransporter::isHotFolder(const QString& folder) {
    // The files of a run mostly share one folder: it is looked at once.
    if (folder != m_checkedFolder) {
        m_checkedFolder = folder;
        m_checkedFolderIsHot = sameFile(folder, inFolder) || sameFile(folder, outFolder);
    }
    return m_checkedFolderIsHot;
}

void zvFileTransporter::run() {
    for (qsizetype i = 0; i < inFIles.size(); ++i) {
        if (inFIles[i]->state == zvFile::Queued) send(*inFIles[i]);
        coopYield();
    }
    if (hasWork())
        start();
    else if (idle())
        emit finished();
}

void zvFileTransporter::send(zvFile& file) {
    if (Error == NoInFolder || Error == NoOutFolder || Error == SameHotFolders) {
        // Nothing could come back: the EPS file keeps its name.
        file.state = zvFile::Failed;
        return;
    }
    if (isHotFolder(file.startPath)) {
        // The EPS file itself would be sent round or taken for the output.
        file.state = zvFile::Failed;
        Error = AdInHotFolder;
        return;
    }
    // Recorded before the rename: from then on the journal knows its own name.
    record(file);
    if (!plainfiles::renameNew(file.sourceFile, inFolderOf(file.startPath, file.tempName))) {
        file.state = zvFile::Failed;
        forget(file);
        return;
    }
    if (!copyIntoInFolder(file)) {
        fail(file);
        return;
    }
    file.state = zvFile::InHotFolder;
    if (HotFolderJournal* journal = HotFolderJournal::current())
        journal->setState(file.journalId, file.state);
}

bool zvFileTransporter::copyIntoInFolder(const zvFile& file) const {
    // The converter sees the file only once it is whole.
    const QString part = freePartName(inFolder, file.tempName);
    if (plainfiles::copyNew(inFolderOf(file.startPath, file.tempName), part) &&
        plainfiles::replace(part, inFolderOf(inFolder, file.tempName)))
        return true;
    plainfiles::remove(part);
    return false;
}

void zvFileTransporter::record(zvFile& file) {
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal) return;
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
}

void zvFileTransporter::forget(zvFile& file) {
    if (HotFolderJournal* journal = HotFolderJournal::current(); journal && file.journalId != 0)
        journal->remove(file.journalId);
    file.journalId = 0;
}

void zvFileTransporter::stop() {
    m_active = false;
    ++m_ticket;
}

void zvFileTransporter::start() {
    if (m_active) return;
    m_active = true;
    m_fetchesQueued = false;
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
        if (file->state == zvFile::InHotFolder || file->state == zvFile::Stable || file->restoring)
            return true;
    return false;
}

bool zvFileTransporter::idle() const {
    for (const auto& file : inFIles)
        if (file->state != zvFile::Failed || file->restoring) return false;
    return true;
}

bool zvFileTransporter::hasOutputsToFetch() const {
    for (const auto& file : inFIles)
        if (file->state == zvFile::Stable) return true;
    return false;
}

void zvFileTransporter::tick() {
    poll(SteadyClock::now() + kFetchBudget, true);
}

void zvFileTransporter::poll(Deadline fetchUntil, bool watching) {
    // A tick that is still busy (a slow disk) is not entered a second time.
    if (m_ticking) return;
    m_ticking = true;
    const QDateTime now = m_clock();
    for (int i = static_cast<int>(inFIles.size()) - 1; i >= 0; --i) {
        zvFile& file = *inFIles[i];
        if (file.state == zvFile::Stable) {
            if (SteadyClock::now() < fetchUntil && !fetch(i)) break;
        } else if (!watching) {
            continue;
        } else if (file.state == zvFile::InHotFolder) {
            watch(file, now);
        } else if (file.restoring && restoreName(file)) {
            file.restoring = false;
            forget(file);
        }
    }
    m_ticking = false;
    // Nothing left to wait for: the timer rests until files are sent again.
    if (!hasWork()) {
        stop();
        if (idle()) emit finished();
    }
}

void zvFileTransporter::watch(zvFile& file, const QDateTime& now) {
    if (outFolder.isEmpty()) return;
    // Polled for every file once a second: one plain look at the output. An
    // out-folder that has gone is simply looked for again on the next tick.
    const FileStamp output = fileStamp(inFolderOf(outFolder, file.tempName));
    if (file.fileModificationDateSeconds == 0) {
        file.setFileModificationDate(secondsOf(now));
        file.setFIleSize(output.isFile ? output.size : 0);
        return;
    }
    // An output that is not there, or still empty, is never taken as finished.
    if (!output.isFile) return;
    const double modified = output.modifiedMsecs / 1000.0;
    if (modified != file.fileModificationDateSeconds) {
        file.setFileModificationDate(modified);
    } else if (output.size != file.fileSize) {
        file.setFIleSize(output.size);
    } else if (output.size > 0) {
        file.state = zvFile::Stable;
    }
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

void zvFileTransporter::fail(zvFile& file) {
    file.state = zvFile::Failed;
    file.restoring = !restoreName(file);
    if (!file.restoring) {
        forget(file);
    } else if (HotFolderJournal* journal = HotFolderJournal::current()) {
        journal->setState(file.journalId, file.state);
    }
}

bool zvFileTransporter::fetch(int index) {
    zvFile& file = *inFIles[index];
    const QString output = inFolderOf(outFolder, file.tempName);
    if (!fileStamp(output).isFile) {
        // The output went away after it was seen: watch for it again.
        file.state = zvFile::InHotFolder;
        file.setFileModificationDate(0);
        file.setFIleSize(0);
        return true;
    }
    if (!plainfiles::isFolder(file.startPath)) {
        // The ad's folder has gone, and with it the EPS file.
        file.state = zvFile::Failed;
        forget(file);
        return false;
    }
    const QString name = finalName(file.name);
    if (name.isEmpty()) {
        fail(file);
        return false;
    }
    const QString target = inFolderOf(file.startPath, name);
    if (!file.documentPath.isEmpty() && sameFile(target, file.documentPath)) {
        // The output would take the place of the ad's own layout document: the
        // document is kept, the output stays in the out-folder.
        fail(file);
        return true;
    }

    // The output is copied beside the EPS file under a name of its own; only the
    // rename makes it the result. An older result goes just before: renaming over
    // it would make the file system write the copy out to disk there and then.
    // Should the program stop in between, the journal fetches it again.
    const QString part = freePartName(file.startPath, file.tempName);
    if (!plainfiles::copyNew(output, part) ||
        !(plainfiles::remove(target), plainfiles::renameNew(part, target))) {
        plainfiles::remove(part);
        fail(file);
        return false;
    }
    plainfiles::remove(inFolderOf(file.startPath, file.tempName));
    plainfiles::remove(output);
    forget(file);
    inFIles.removeAt(index);
    return true;
}

// ---------------------------------------------------------------------------
// Taking up the journal of an earlier session

bool zvFileTransporter::resume(zvFile& file, int32_t journalState) {
    // Copies that were being written when the program stopped are of no use.
    plainfiles::remove(partName(file.startPath, file.tempName));
    if (!inFolder.isEmpty()) plainfiles::remove(partName(inFolder, file.tempName));

    if (journalState == zvFile::Failed) {
        if (restoreName(file)) {
            forget(file);
            return false;
        }
        file.state = zvFile::Failed;
        file.restoring = true;
        return true;
    }
    const bool epsThere = pathTaken(inFolderOf(file.startPath, file.tempName));
    const bool outputThere =
        !outFolder.isEmpty() && fileStamp(inFolderOf(outFolder, file.tempName)).isFile;
    if (!epsThere && !outputThere) {
        // Never renamed, or fetched already: nothing of it is under its temporary name.
        forget(file);
        return false;
    }
    if (journalState == zvFile::Queued && epsThere && !outputThere &&
        !pathTaken(inFolderOf(inFolder, file.tempName)) && !copyIntoInFolder(file)) {
        // Stopped while it was being sent, and it cannot be sent now.
        fail(file);
        return file.restoring;
    }
    // Watched from the start: an output that has arrived is fetched once it is
    // seen to be still.
    file.state = zvFile::InHotFolder;
    return true;
}

QList<std::shared_ptr<zvFileTransporter>> zvFileTransporter::takeUp() {
    QList<std::shared_ptr<zvFileTransporter>> transporters;
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal) return transporters;
    QHash<QString, std::shared_ptr<zvFileTransporter>> byFolders;
    for (const HotFolderRecord& record : journal->records()) {
        const QString key =
            record.inFolder + QLatin1Char('\n') + record.outFolder + QLatin1Char('\n') +
            record.exportExtension +
            (record.removeExtension ? QStringLiteral("\n1") : QStringLiteral("\n0"));
        std::shared_ptr<zvFileTransporter>& transporter = byFolders[key];
        if (!transporter) {
            transporter.reset(new zvFileTransporter(record));
            transporters.append(transporter);
        }
        std::shared_ptr<zvFile> file(new zvFile);
        file->name = record.name;
        file->tempName = record.tempName;
        file->startPath = record.startPath;
        file->sourceFile = inFolderOf(record.startPath, record.name);
        file->documentPath = record.documentPath;
        file->journalId = record.id;
        namesTakenUp().insert(record.tempName);
        if (!transporter->resume(*file, record.state)) continue;
        journal->setState(file->journalId, file->state);
        transporter->inFIles.append(file);
    }
    transporters.removeIf([](const auto& transporter) { return transporter->inFIles.isEmpty(); });
    for (const auto& transporter : std::as_const(transporters))
        transporter->start();
    return transporters;
}
