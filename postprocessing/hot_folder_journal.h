#pragma once

// The journal's files, side by side in the program's data folder:
//
//   "hotfolder.journal"            the journal: the records of the files in flight.
//   "hotfolder.journal.new"        the journal being written anew, at start or beside
//                                  itself while changes go on; it takes the journal's
//                                  name once it is whole. Found at start with no journal
//                                  (the program stopped between the two renames): whole,
//                                  and it becomes the journal. Found beside the journal:
//                                  half written, and removed.
//   "hotfolder.journal.old"        the journal that a new one replaces, between the two
//                                  renames. Found at start with neither the journal nor
//                                  ".new": whole, and it becomes the journal. Found
//                                  beside the journal: removed.
//   "hotfolder.journal.damaged",   a journal in which something could not be read,
//   "hotfolder.journal.damaged.N"  copied as the start found it; N counts from 2, so that
//                                  no copy replaces another. The program never reads,
//                                  writes or removes a copy again.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/held_folder.h"

// One file in a transporter's care as the journal keeps it.
struct HotFolderRecord {
    // The state of a file that has left its transporter while its ad's
    // message is still to be shown: the record is kept for the message alone.
    static constexpr int32_t kOnlyToTell = 8;
    // The state of a file whose ad a later run has taken while the file's EPS
    // file was no longer where it was sent from: its output never takes the
    // ad's name, whatever a start finds there; it is awaited and told.
    static constexpr int32_t kPassedOver = 9;

    qint64 id = 0;
    int32_t state = 0; // as zvFile::state
    QString name;      // the EPS file's own name
    QString tempName;
    QString startPath; // the folder that holds the EPS file
    QString inFolder;
    QString outFolder;
    QString exportExtension;
    bool removeExtension = false;
    QString documentPath; // the layout document the same ad saved; empty for none
    // Which folder startPath led to when the file was recorded; unknown in a
    // record of a journal written before it was kept.
    FolderIdentity startFolder;
    // Outputs the converter may still deliver for the file: more than one once
    // it has been sent again.
    int32_t outputsToCome = 1;
    // What the user is still to be told of the file's ad; empty when nothing.
    QString untold;
};

// One file in flight as the journal holds it.
struct JournalEntry {
    QByteArray addLine; // the record that added the file, as written
    int32_t state;
    int32_t addedState;
    int32_t outputsToCome;
    // Read back from a damaged file, and counted by its first line: the take-up
    // tells whether it was still in flight.
    bool countedAtHeader = false;
    // The message still to be shown for its ad, as the journal writes it
    // (journalformat::escaped); empty when none waits.
    QByteArray untold;
    // Lines a new file holds for it: the addition, its state if it changed, and
    // the message that waits.
    int lines() const {
        return (state != addedState || outputsToCome != 1 ? 2 : 1) + (untold.isEmpty() ? 0 : 1);
    }
};

class JournalReader;

// The files in flight of every transporter, kept in the application-data folder
// so that a later start can take them up again. Every change is one record
// appended with one write, or with the other changes of a batch (Batch) in one
// write when the batch ends; the file's first line, its length and the files in
// flight, is written anew in its place once the event loop has its turn after
// changes. A program that is killed leaves at most records beyond that length,
// the last one maybe torn, which reading leaves out, while a file cut shorter
// tells of the records it lost (journal_reader.h has the rules). A write that
// fails is cut off again, so the next record starts on a line of its own, and
// the caller learns of it: a file is renamed only once its record is in the
// file.
//
// The file is emptied whenever nothing is in flight. Once the records of files
// that have left outnumber the others, it is written anew beside itself a few
// records with each change, and takes the new file's place when that is whole;
// the old file is then given back to the disk a piece at a time. So the work
// of every change stays small and constant, however many files are in flight.
class HotFolderJournal {
public:
    explicit HotFolderJournal(QString filePath);
    ~HotFolderJournal();
    HotFolderJournal(const HotFolderJournal&) = delete;
    HotFolderJournal& operator=(const HotFolderJournal&) = delete;

    // Reads the file (none is an empty journal) and keeps it open for changes.
    // A file with damaged records is copied aside first and written anew with
    // the files it holds. False when it cannot be read or written, or when it
    // or a file beside it is no regular file; errorString() says why.
    bool open();
    // The same a step at a time through the event loop, each step a few
    // milliseconds, so that the window answers meanwhile; done gets open()'s
    // answer from the event loop once the journal is open or cannot be. The
    // journal is not destroyed inside done.
    void openInSteps(std::function<void(bool)> done);
    // Being opened in steps.
    bool opening() const;
    // Does all that is left of an open in steps, now; done is called.
    void finishOpening();
    // While a journal is being opened in steps, waits until it is: inside the
    // run's worker while the event loop goes on with it, elsewhere by opening
    // the rest now. A transporter calls it before it names and records a file,
    // so that a run started meanwhile finds the journal and the names it holds.
    static void waitWhileOpening();
    // A journal is being opened in steps.
    static bool anyOpening();
    // What one step of an open may read or write at most; tests make it small
    // to have an open take many steps. 0 lifts the limit.
    static void setOpenStepSize(qint64 bytes);
    // Why the journal could not be opened, or why its last change was not written.
    QString errorString() const { return m_error; }
    // Anything in the file could not be read: it was copied aside, and is told.
    bool damaged() const { return m_wasDamaged; }
    // Waiting ads whose records open() found damaged, and the copy of the file as
    // it was ("hotfolder.journal.damaged", numbered after the first so that no
    // copy replaces another); 0 when no waiting ad was lost. Where the file was
    // cut, the count is settled once the take-up has found which files read
    // back were still in flight.
    int damagedRecords() const { return m_damaged; }
    // The take-up has come to the file with this id, and found something of it
    // in its folders, or nothing.
    void noteTakenUp(qint64 id, bool found);
    // The take-up is done: the ads lost are counted against the first line
    // with what it found.
    void settleLoss();
    QString damagedCopyPath() const { return m_damagedCopy; }
    // Damage that may have lost waiting ads that cannot be counted (a file of
    // noise): told with the copy as well.
    bool lossUncounted() const { return m_lossUncounted; }

    // The files held, in the order in which they were added.
    QList<HotFolderRecord> records() const;
    std::vector<qint64> ids() const;
    // The file with this id; an id of 0 when there is none.
    HotFolderRecord record(qint64 id) const;
    // The hashes of the files' temporary names, as hotfoldernames::nameHash
    // makes them, added to the set; with those of every file the journal's file
    // named when it was opened, removed ones too, which costs a new file nothing
    // but a number.
    void addTempNameHashes(QSet<size_t>& hashes) const;

    // Records a file and answers its id; 0 when the record could not be
    // written (errorString() says why).
    qint64 add(const HotFolderRecord& record);
    // False when the change could not be written.
    bool setState(qint64 id, int32_t state, int32_t outputsToCome = 1);
    // The file has left. A file whose ad's message has not been shown yet keeps
    // its record, for the message alone (HotFolderRecord::kOnlyToTell).
    bool remove(qint64 id);
    // The user is to be told this of the file's ad: the record stays until
    // told() says the message has been shown.
    bool setUntold(qint64 id, const QString& message);
    // The file's message has been shown: a file that has left leaves the journal.
    bool told(qint64 id);
    // The message kept for the file's ad, as the journal keeps it
    // (journalformat::escaped): its bytes shared, not copied. Empty when none.
    QByteArray keptUntold(qint64 id) const;
    qsizetype size() const { return static_cast<qsizetype>(m_live.size()); }
    const QString& filePath() const { return m_filePath; }

    // While a batch lives, the changes other than additions are made in
    // memory at once and written when it ends, all in one write and in the
    // order made: the same records as one write each, so that telling or
    // failing many ads at once costs one write instead of one an ad. An
    // addition writes what waits before itself, as a file is renamed only once
    // its record is in the file. Should the write fail, the changes are undone
    // in memory as a single change that fails is, and errorString() says why.
    // A program stopped before the end has not written them: at worst the next
    // start tells an ad again, or takes up a file that had left. Batches nest,
    // the outermost writes; no event loop runs while one lives, and the
    // journal outlives it.
    // Writes now what a batch has kept so far, for a change that must be in
    // the file before the file work that follows it; false when it could not.
    bool writeBatched() { return writePending(); }
    class Batch {
    public:
        explicit Batch(HotFolderJournal* journal);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        HotFolderJournal* m_journal;
    };

    // The journal the transporters write to; null when there is none.
    static HotFolderJournal* current();
    // Makes journal the current one; answers the one it replaces.
    static HotFolderJournal* install(HotFolderJournal* journal);
    // The journal's file in the program folder.
    static QString fileIn(const QString& folder);

    // Plays a disk with this many bytes free for the journal's files: writes
    // use it up, files the journal gives back free it again. A negative amount
    // lifts the limit.
    void setFreeSpace(qint64 bytes) { m_freeSpace = bytes; }
    // A new file is being written beside the journal.
    bool compacting() const { return m_compaction != nullptr; }

private:
    struct Compaction;
    struct Drop;
    struct Rewrite;
    struct Opening;
    struct Pending;

    // Opening, in its steps: the file opened by the rule for the journal's
    // files, after what a stopped program left beside it has been taken up;
    // read; a damaged file copied; prepared for appending; written anew.
    void beginOpening(std::function<void(bool)> done);
    // True when the open is done, opened or not.
    bool stepOpening(std::chrono::steady_clock::time_point until);
    void endOpening();
    void abandonOpening();
    void failOpening();
    bool openFile();
    void readStep(qint64 bytes);
    void takeRecords(JournalReader& reader);
    void beginCopy();
    void copyStep(qint64 bytes);
    void copied(bool whole);
    void afterReading();
    void rewritten();
    void prepareAppending();
    void closeFiles();
    // A new file beside the journal for writing it anew; -1 when none can be made.
    int createNew();
    // Appends count records at once; false when they could not be written.
    bool append(const QByteArray& records, qsizetype count = 1);
    bool writeLine(const QByteArray& records, qsizetype count);
    // A change made in memory is written, or kept for the batch's end; one
    // that could not be written is undone: before is the file's record as it
    // was, liveLines the count of m_liveLines before.
    bool commit(qint64 id, JournalEntry before, qsizetype liveLines, const QByteArray& record);
    // Writes what a batch keeps; undoes it in memory when it cannot.
    bool writePending();
    // The file's first line is to be written anew after the changes of this
    // turn of the event loop; it is, or now.
    void headerDue();
    void flushHeader();
    // Writes the file's first line anew: its length and the files in flight.
    void writeHeader(int fd, qint64 length);
    // Writes the whole journal anew at once; false when it could not.
    bool rewriteNow();
    // The same in its steps: the new file begun, about bytes more of it
    // written (true once all is written, or the writing failed), and put in
    // place of the old one (false when it could not be).
    bool beginRewrite(Rewrite& rewrite);
    bool stepRewrite(Rewrite& rewrite, qint64 bytes);
    bool endRewrite(Rewrite& rewrite);
    void beginCompaction();
    void stepCompaction(int records);
    void abandonCompaction();
    // Writes the changes to the new file too, and copies a few more records into it.
    void compactWith(const QByteArray& records, qsizetype count);
    void closeDrop();
    // Puts the new file in place of the old one, which is then dropped.
    bool swapIn(int newFd, qint64 newSize, qsizetype newLines);
    void stepDrop();
    // Gives back to the disk the head of the file that holds only records of
    // files that have left; false when nothing could be given back.
    bool punchDeadHead();
    // Where the first record that a file in flight needs begins: its addition
    // or a change of it; the file's length when none does.
    qint64 firstNeededLine() const;
    void renumber();
    // Takes the file's record out of the journal.
    bool erase(std::map<qint64, JournalEntry>::iterator it);
    QByteArray linesOf(qint64 id, const JournalEntry& live) const;
    // Writes at the offset; answers how much was written.
    qint64 writeSome(int fd, qint64 at, const char* data, qint64 size);
    bool truncateTo(int fd, qint64 from, qint64 to);
    QString diskError() const;

    QString m_filePath;
    QString m_error;
    int m_damaged = 0;
    bool m_wasDamaged = false;
    bool m_lossUncounted = false;
    // A damaged file's count against its first line (JournalReader::HeaderCount),
    // and the files the take-up found of those it counted.
    qint64 m_headerLive = -1;
    qint64 m_removedLater = 0;
    qint64 m_lostByRecords = 0;
    qint64 m_foundAtHeader = 0;
    QString m_damagedCopy;
    int m_fd = -1;
    std::map<qint64, JournalEntry> m_live;
    qint64 m_nextId = 1;
    qsizetype m_lines = 0;     // records in the file
    qsizetype m_liveLines = 0; // records a file written anew would hold
    qint64 m_size = 0;         // the file's length up to its last whole record
    qint64 m_end = 0;          // where the next record is written
    bool m_torn = false;       // a write was cut and could not be taken back
    bool m_hasHeader = false;  // the file begins with the line that gives its length
    bool m_headerDue = false;  // changes since that line was last written
    bool m_adding = false;     // the last file of m_live is being added, not yet written
    // A compaction that failed is tried again only once the file has grown on.
    qsizetype m_compactAfter = 0;
    // The head of the file given back to the disk so far.
    qint64 m_punched = 0;
    // What open() read is to be written anew: damaged records, ids grown far.
    bool m_rewriteAtOpen = false;
    std::unique_ptr<Compaction> m_compaction;
    std::unique_ptr<Drop> m_drop;
    std::unique_ptr<QTimer> m_dropTimer;
    std::unique_ptr<Opening> m_opening;
    // The batches that live, and the changes they keep.
    int m_batches = 0;
    std::unique_ptr<Pending> m_pending;
    // The hashes of the temporary names read at open, and the first id added
    // after it.
    QSet<size_t> m_readNameHashes;
    qint64 m_addedFrom = 1;
    std::unique_ptr<QTimer> m_openTimer;
    std::unique_ptr<QTimer> m_headerTimer;
    qint64 m_freeSpace = -1;
    int m_lastErrno = 0;
};
