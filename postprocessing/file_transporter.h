#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/held_folder.h"
#include "platform/plain_files.h"
#include "postprocessing/file_fetch.h"
#include "postprocessing/hot_folder_journal.h"

class TransporterClock;

// One EPS file in a transporter's care.
//
// Where a file stands, what moves it on, and the journal line each move writes
// ("S id state [outputs to come]", "R id" when it leaves the journal). A file's
// state in the journal is its state here, but for Stable and Fetching, written
// as InHotFolder, Fetched, written as Superseded, Restoring, written as
// Failed, and a passed-over file in InHotFolder, Stable or Fetching, written
// as 9 (HotFolderRecord::kPassedOver). The take-up of a later start goes on
// from the state written.
//
// A move that tells the user of the ad (a failure with a reason) first writes
// "T id message"; the record then stays until the message has been shown:
// where the table says "R id", such a file writes "S id 8" instead, and "R id"
// follows once the message has been shown (AdsToTell).
//
//  state        event                                          next state    journal
//  (made)       its EPS file is there                          Queued        -
//  (made)       no EPS file                                    Failed        -
//  Queued       queued and recorded                            Queued        A id 1
//  Queued       cannot be recorded, a hot folder missing       Failed        -
//  Queued       run: renamed and copied into the in-folder     InHotFolder   S id 2
//  Queued       run: the rename fails                          Failed        R id
//  Queued       run: the copy fails, own name given back       Failed        R id
//  Queued       run: the copy fails, own name not free         Restoring     S id -1
//  InHotFolder  its output seen unchanged for the wait         Stable        -
//  InHotFolder  taken up, nothing back within the grace        InHotFolder   S id 2 n+1
//  InHotFolder  the output is no regular file                  Failed|Restoring  R id|S id -1
//  Stable       a look: the fetch is handed to the file work   Fetching      -
//  Fetching     the output changed or went since it was seen   InHotFolder   -
//  Fetching     another output took its name after the copy    InHotFolder   -
//  Fetching     the ad's folder cannot be written just now     Stable        -
//  Fetching     fetched, no other output to come               (leaves)      R id
//  Fetching     fetched, another copy's output still to come   Fetched       S id 4 n-1
//  Fetching     fetched, the output not removed from the out-folder
//                                                              Fetched       S id 4 n
//  Fetching     the ad's folder gone                           (leaves)      R id
//  Fetching     no EPS file under the temporary name in the
//               ad's folder (replaced, or not the one it was)  Failed        R id
//  Fetching     a folder or the ad's document in the way       Failed|Restoring  R id|S id -1
//  InHotFolder, Stable, Fetching
//               a later run sends a file for the same ad, its
//               EPS file under the temporary name in its folder,
//               or its fetch already putting the output in place
//                                                              Superseded    S id 4 n
//  InHotFolder, Stable, Fetching (called off)
//               a later run sends a file for the same ad, its
//               EPS file moved away: passed over               same          S id 9 n
//  InHotFolder, Stable (passed over)
//               its output seen unchanged, or nothing back
//               within the grace: told, the output kept        Failed        R id
//  Superseded, Fetched
//               an output still: removed                       same, n-1     S id 4 n-1
//               the last output removed, or nothing seen of
//               the file for the grace                         (leaves)      R id
//  Restoring    its own name given back                        Failed        R id
//  Restoring    the ad's folder gone                           Failed        R id
//  Restoring    a later run sends a file for the same ad: its
//               EPS file under the temporary name is removed   Failed        R id
//
// The ad's folder is held open from the file's queueing (or take-up) on, and
// every file of the ad's is renamed, fetched into and removed through it: a
// folder renamed or moved on its disk meanwhile gets the output where it is
// now, and nothing goes into whatever has taken its name. Where the folder can
// no longer be reached, the files stay where they are and the ad is told with
// the place of each: its EPS file under the temporary name and its output in
// the out-folder.
//
// An ad is the same ad only in the same folder: a file of a later run
// supersedes one in flight for the same name in the folder it was sent from,
// which folder it is and not its path. A folder renamed away to keep an
// edition, and a new one made at its name, each get their own run's outputs.
// Nor is a file superseded whose EPS file is no longer under its temporary
// name in that folder (the files tidied into a sub-folder to keep an edition):
// it is passed over, and the journal says so before the later run's output
// can take the ad's name. Its output is never fetched, also should its EPS
// file come back, nor taken for one at a start whatever stands at the ad's
// name; it is kept in the out-folder, and the ad told.
//
// A Fetching file superseded while its fetch waits on the fetches' thread has
// the fetch called off; a fetch that has begun to put the output in place
// finishes, as if it had come before the later run, and the file leaves.
class zvFile {
public:
    enum State : int32_t {
        Failed = -1,
        Queued = 1,
        InHotFolder = 2,
        Stable = 3,
        // A later run has sent a file for the same ad: this one is never
        // fetched, and what the converter makes of it is removed.
        Superseded = 4,
        // Failed while its EPS file is still under the temporary name because
        // its own name could not be given back; every look tries again.
        Restoring = 5,
        // Its output is being fetched (on the fetches' thread where there is one).
        Fetching = 6,
        // Fetched, but sent twice: the other copy's output may still come, and
        // is removed when it does.
        Fetched = 7
    };

    // path: the EPS file's absolute path without its ".eps" ending.
    explicit zvFile(const QString& path);

    void setFileModificationDate(double seconds) { fileModificationDateSeconds = seconds; }
    void setFIleSize(qint64 size) { fileSize = size; }

    double fileModificationDateSeconds = 0; // recorded time of the output; 0 before the first look
    qint64 fileSize = 0;                    // recorded length of the output
    QString name;                           // the EPS file's name, with ".eps"
    QString sourceFile;                     // the EPS file's absolute path
    QString startPath;                      // the folder that holds the EPS file
    int32_t state = Failed;
    QString tempName;

    // The layout document that the same ad saved, which the fetch never
    // replaces; empty when the ad saved none.
    QString documentPath;
    // The file's record in the journal; 0 when it has none.
    qint64 journalId = 0;
    // When the polls last looked at the file (the shared clock's milliseconds);
    // it is looked at again no sooner than a poll interval later. -1: never.
    qint64 lastLookMs = -1;
    // When the output was first seen with its recorded length and time; -1
    // while there is none to go by.
    qint64 stillSinceMs = -1;
    // Outputs the converter may still deliver: more than one once the file has
    // been sent again.
    int32_t outputsToCome = 1;
    // Taken up with neither its copy nor an output in the hot folders: sent
    // again at this time if nothing has come back by then. -1: not waiting so.
    qint64 resendAtMs = -1;
    // Superseded or Fetched: when its copy or an output was last seen.
    qint64 lastSignMs = -1;
    // Taken up from the journal of an earlier session.
    bool takenUp = false;
    // Where it stands in its transporter's list; -1 once it has left.
    qsizetype listIndex = -1;

private:
    friend class zvFileTransporter;
    friend class JournalTakeUp;
    zvFile() = default;
    // Fetching: who may still act on the fetch, the poll calling it off or the
    // file work putting the output in place (FetchJob::Claim).
    std::shared_ptr<std::atomic<int>> m_fetchClaim;
    // A later run sent a file for the same ad while this one was Fetching.
    bool m_supersededWhileFetching = false;
    // A later run took its ad while its EPS file was no longer where it was
    // sent from: it is never fetched, and is told when its output comes or
    // its wait ends (HotFolderRecord::kPassedOver).
    bool m_passedOver = false;
    // Its state could not be written to the journal (a full disk): every look
    // tries again, and the file work the state allows waits until it is.
    bool m_recordDue = false;
    // The folder the EPS file lies in, held from when the file was queued or
    // taken up. Null where none could be held: the folder at startPath is
    // used then, and only while it is the folder it was (m_folderId; unknown
    // where no folder was at the path when the file was taken up).
    std::shared_ptr<HeldFolder> m_folder;
    FileId m_folderId;
    // Taken up from a record of a folder that its path no longer leads to (a
    // folder renamed away, with another one, a copy of it or nothing at its
    // name).
    bool m_sentElsewhere = false;
    // Taken up with nothing of it found, from a record made but perhaps not
    // sent when the program stopped: its EPS file may still have its own name.
    bool m_maybeUnsent = false;
    // The ad it is in flight for (zvFileTransporter::adKey); empty until it is sent.
    QString m_adKey;
    // The ad's layout document as it was when the file was queued, or for a
    // file taken up when its fetch came: the fetch never puts an output in its
    // place.
    FileId m_documentId;
};

// A transporter's list grows by moving its block, not each file's pointer in
// turn: with a hundred thousand files the moves held up the run.
Q_DECLARE_TYPEINFO(std::shared_ptr<zvFile>, Q_RELOCATABLE_TYPE);

// Sends the EPS files of one run of an ad set through a converter's hot folders:
// each file gets a temporary name and a copy goes into the in-folder; the
// out-folder is then polled once a second, and an output that has stopped
// changing is fetched back in the EPS file's place under the EPS file's name
// with the converter's ending.
//
// Every file is recorded in the current journal when it is queued, before it is
// renamed, and stays there until it is fetched or has its own name back, so that
// a later start takes it up again (JournalTakeUp). A file that cannot be recorded
// keeps its name and is not sent. The polls of all transporters share one clock
// that works only for those with files in flight, in short turns: a poll walks
// the files from the last to the first, goes on where the previous turn
// stopped, and looks at each file once a poll interval.
//
// An output is fetched only once it has been seen with the same length and
// modification time at looks that span the stability wait; the file work of
// the fetch, at the look after that, finds it so once more just before it
// copies it, and again after: any change starts the wait afresh. A file sent
// for an ad that a file of an earlier run is still in flight for supersedes
// that one: the newest run's output is the one that stays. The states of a
// file and the moves between them are listed at zvFile.
class zvFileTransporter : public QObject {
    Q_OBJECT
public:
    // Why files were not sent: the first three refuse every file of the run (its
    // EPS files keep their names); AdInHotFolder refused the files whose own
    // folder is a hot folder.
    enum ErrorCode : int32_t {
        NoError = 0,
        NoInFolder = 1,
        NoOutFolder = 2,
        SameHotFolders = 3,
        AdInHotFolder = 4
    };

    zvFileTransporter(int32_t convertMode, bool deleteOriginal, const QString& inFolderPath,
                      const QString& outFolderPath, const QString& exportExtension,
                      int32_t transporterindex, bool removeExtension, QObject* parent = nullptr);
    // Its files in flight are no longer the ones in flight for their ads.
    ~zvFileTransporter() override;

    // Room for this many more files, made ahead: the list then never grows by
    // a run's size in one step while the run makes its ads.
    void reserve(qsizetype files);
    // Gives the file a free temporary name and queues it. A file that cannot be
    // sent (a hot folder missing, no journal to record it in) fails here and
    // keeps its own name; notSent() counts it.
    void appendFile(const std::shared_ptr<zvFile>& file);
    // The next temporary name: "tmp-" index "-" MMddHHmm "-" counter (five digits
    // at least) and the ending. The counter is shared by every transporter, so a
    // name never repeats while the program runs.
    QString getTempName();
    // Sends every queued file into the in-folder; the timer then runs while
    // files are in flight.
    void run();
    void stop();
    // One whole poll of the files in flight, now, whenever each was last looked
    // at; the shared clock's poll goes on from the first file again.
    void tick();

    bool timerActive() const { return m_active; }
    // Files that wait for their post-processing: sent and not yet fetched, or
    // recorded and not yet sent.
    int filesInFlight() const;
    // Nothing queued, nothing in flight and no EPS file waiting for its name.
    bool idle() const;
    // The date and time that temporary names are made of; tests fix it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The time between two looks at one file: a second; tests shorten it.
    static void setPollInterval(int milliseconds);
    static int pollInterval();
    // The clock's poll looks at this many files a slice at most, whatever its
    // time allows; tests cut polls so into turns. 0: no such bound.
    static void setLooksPerSlice(int looks);
    // How long an output must be seen unchanged before the look that fetches
    // it: two poll intervals. A converter that pauses for less than this and a
    // poll interval more never has its output fetched half-written.
    static int stabilityWait();
    // How long a file taken up with nothing of it in the hot folders waits for
    // an output before it is sent again, and a superseded file for what is
    // left of it: ten minutes, long enough for a converter at work.
    static qint64 resendGrace();

    // The clock of the polls, in milliseconds. Tests put a clock of their own
    // in its place (an empty one gives the steady clock back), tell the shared
    // clock when they have moved it on, and ask whether a poll is due by it.
    static void setTimeSource(std::function<qint64()> source);
    static qint64 now();
    static void timeMoved();
    static bool pollDue();

    // Runs in the file work of each fetch, after the copy is made and before
    // the output takes the ad's name; tests change the files there.
    void setBeforePut(std::function<void()> hook) { m_beforePut = std::move(hook); }

    // Files of this run that were made but not sent, and why the first was not.
    int notSent() const { return m_notSent; }
    const QString& notSentReason() const { return m_notSentReason; }

    // Transporters for the files that the current journal holds from an earlier
    // session, started, taken up all at once (JournalTakeUp takes them up a
    // step at a time).
    static QList<std::shared_ptr<zvFileTransporter>> takeUp();
    // Files of the journal that a take-up has still to go through.
    static int filesBeingTakenUp();
    // True while a transporter of this session holds the EPS file at path made
    // and not yet sent: a take-up leaves it to that run.
    static bool queuedHere(const QString& path);

    int32_t convertMode = 0;
    bool deleteOriginal = false;
    int32_t Error = NoError;
    QString exportExtension;
    QList<std::shared_ptr<zvFile>> inFIles;
    QString inFolder;  // empty when the folder was not found
    QString outFolder; // empty when the folder was not found
    bool removeExtension = false;
    int32_t transporterindex = 0;

    // The fetched output's name: the EPS file's name with ".eps" replaced by the
    // ending, and the ending removed as well when asked.
    QString finalName(const QString& epsName) const;
    // The same for any converter ending (with or without its dot) and switch;
    // the set checks name the outputs by it before a transporter exists.
    static QString finalName(const QString& epsName, const QString& ending, bool removeExtension);
    // The ending with its leading dot; empty stays empty.
    static QString dottedEnding(const QString& ending);

signals:
    // The transporter has become idle; it has nothing more to do.
    void finished();
    // A hot folder that cannot be used: a message for the user.
    void notPostProcessed(const QString& message);
    // The poll counted ads that it could not fetch (AdsToTell): they are to
    // be shown.
    void adsToTell();

private:
    using Deadline = std::chrono::steady_clock::time_point;
    friend class TransporterClock;
    friend class JournalTakeUp;

    // A transporter for the files of journal records with these folders.
    explicit zvFileTransporter(const HotFolderRecord& folders);

    // The shared clock's poll: goes on from the file where it stopped until the
    // deadline, or until the next file is not yet due. Answers when it wants to
    // go on (the clock's milliseconds), or -1 when the transporter has stopped.
    qint64 work(Deadline until, qint64 nowMs);
    // One look at the file at index; false when the poll must end here.
    bool visit(qsizetype index, qint64 nowMs);
    static bool looksAt(const zvFile& file);
    // After a whole poll: stops the timer when nothing is left to wait for.
    void pollEnded();
    // Tells of a hot folder that cannot be listed or written while files wait
    // for it: once, and again only after it has worked in between.
    void checkHotFolders();
    // Refuses the file when it cannot be sent, and records it otherwise.
    void admit(zvFile& file);
    void send(zvFile& file);
    // 0, or the error that kept the copy out of the in-folder.
    int copyIntoInFolder(const zvFile& file) const;
    void notSend(const QString& reason);
    // Counts the file's ad among those told after the poll (AdsToTell).
    void tell(const zvFile& file, const QString& reason);
    void watch(zvFile& file, qint64 nowMs);
    // Fails the file whose output's name holds something that is no regular file.
    void failNotAFile(zvFile& file, plainfiles::Kind kind);
    // Why the ad was not fetched when its folder has gone: where its EPS file was.
    static QString folderGone(const zvFile& file);
    // Where the ad's files lie when the folder it was sent from cannot be
    // reached: the EPS file, in that folder under its temporary name (or its
    // own, where it may not have been sent), and, where it is still to come,
    // the output in the out-folder.
    enum class OutputNow { None, ToCome, Left };
    QString unreachable(const zvFile& file, OutputNow output) const;
    // Where the file's EPS file lies: under its temporary name in its folder,
    // or, where it is not there, as unreachable() tells it.
    QString epsPlace(const zvFile& file) const;
    // Where the output stays: the line that follows the EPS file's place.
    QString outputPlace(const zvFile& file, OutputNow output) const;
    // Holds the folder the EPS file lies in, and notes its document; answers
    // which folder it is, as the journal records it.
    static FolderIdentity holdFolder(zvFile& file);
    // The path of the name in the ad's folder, where the folder is now.
    static QString inAdFolder(const zvFile& file, const QString& name);
    // A copy of an output, by its name in the file's folder, that is to be removed.
    void removePart(const zvFile& file, const QString& name);
    // Tries again to remove the copies that could not be removed before.
    void removePartsLeft();
    static void forgetOutput(zvFile& file);
    // Sends the file once more when nothing has come back in time.
    void resendIfDue(zvFile& file, qint64 nowMs);
    // False when the tick must end here.
    bool fetch(int index, qint64 nowMs);
    // What became of a fetch; later: it came back from the hot folders' thread
    // between turns of the clock.
    bool fetched(const std::shared_ptr<zvFile>& held, const FetchOutcome& outcome, qint64 nowMs,
                 bool later);
    // A fetch that cannot be done: the file fails, or waits for a later look
    // where the ad's folder cannot be written just now. False when the poll
    // must end here.
    bool notFetched(zvFile& file, FetchOutcome::Result result);
    // Fetched, or Fetching with a fetch that did not fetch: the file leaves the
    // list, now or between turns, unless an output of it is still to be removed.
    void leaveAfterFetch(zvFile& file, bool later, bool outputLeft = false);
    // A superseded or fetched file: its outputs are removed as they come.
    void tidy(int index, qint64 nowMs);
    // Records the output's length and time when they differ from those seen
    // before, and answers whether it has been seen so for the stability wait.
    static bool stillFor(zvFile& file, const FileStamp& output, qint64 nowMs);
    // The file makes way for a newer one of the same ad, where its EPS file is
    // still under the temporary name in the folder it was sent from, or its
    // output is already on its way back. False where it does not.
    static bool supersede(zvFile& file);
    // A file that a newer one of the same ad did not supersede is passed over:
    // recorded so at once, it goes on being awaited, is never fetched, and is
    // told when its output comes or its wait ends.
    static void passOver(zvFile& file);
    // The file's EPS file is under its temporary name in its folder.
    static bool epsAtTempName(const zvFile& file);
    // The passed-over file is told, with where its EPS file and its output
    // lie, and leaves; its output stays in the out-folder.
    void tellPassedOver(zvFile& file, OutputNow output);
    // The state that the journal keeps for the file.
    static int32_t journalState(const zvFile& file);
    // The ad a file is sent for: the folder it was sent from, as which folder
    // it is and not by its path, and the output's name there. A folder
    // renamed away, and a new one made at its name, hold other ads.
    QString adKey(const zvFile& file) const;
    // Makes the file the one in flight for its ad; a file of an earlier run in
    // flight for the same ad is superseded, or the file itself when it was
    // taken up and a file of this session is.
    void claim(const std::shared_ptr<zvFile>& file);
    static void release(const zvFile& file);
    // Takes the file out of the list and the journal, during a poll's look at it.
    void leave(qsizetype index);
    // The same between turns, with a poll under way or not.
    void leaveBetweenTurns(qsizetype index);
    void moveInList(qsizetype from, qsizetype to);
    // A failed file gets its EPS file's own name back where possible; a reason
    // is told at the end of the poll.
    void fail(zvFile& file, const QString& reason = QString());
    // The folder the file's EPS file lies in, open while this lives: the one
    // held, or else the folder at its path while it is still the one it was.
    // fd() is -1 where there is none.
    class AdFolder {
    public:
        explicit AdFolder(const zvFile& file);
        ~AdFolder();
        AdFolder(const AdFolder&) = delete;
        AdFolder& operator=(const AdFolder&) = delete;
        int fd() const { return m_fd; }

    private:
        int m_fd = -1;
        bool m_owned = false;
    };
    // What became of the EPS file's own name.
    enum class NameBack {
        Given,      // no EPS file of the file is left under its temporary name
        NotFree,    // its own name is taken: tried again later
        Unreachable // its folder cannot be reached: the EPS file stays as it is
    };
    static NameBack restoreName(zvFile& file);
    // The file is no longer waiting to be sent by this session's run.
    static void unqueue(const zvFile& file);
    // Records the file, sent from that folder, in the journal.
    bool record(zvFile& file, const FolderIdentity& folder);
    static void forget(zvFile& file);
    static void recordState(const zvFile& file);
    // Records the file's state and writes it at once, also inside a batch of
    // the journal's: the file work that the state allows follows only once it
    // is in the file. False, and the file marked so, when it could not be.
    static bool recordNow(zvFile& file);
    // The superseded file's EPS file under its temporary name goes, once the
    // journal says the file is superseded: a start after a stop in between
    // then removes it itself, and never takes the file for one moved away.
    static void dropSupersededEps(zvFile& file);
    bool nameIsFree(const QString& name, const QString& startPath) const;
    bool isHotFolder(const QString& folder);
    bool hasWork() const;
    void start();

    std::function<QDateTime()> m_clock;
    std::function<void()> m_beforePut;
    QString m_inFolderGiven; // the hot folders as the set names them
    QString m_outFolderGiven;
    bool m_ticking = false;
    bool m_active = false;
    quint64 m_ticket = 0;    // tells the clock's entries of an earlier start from the current one
    qsizetype m_cursor = -1; // the next file of the clock's poll; -1: a new poll begins
    int m_notSent = 0;
    QString m_notSentReason;
    int m_untold = 0; // ads counted to be told since the last poll ended
    QString m_checkedFolder;
    bool m_checkedFolderIsHot = false;
    // Copies of outputs that a fetch left and that could not be removed yet
    // (a folder that cannot be written just now): every poll tries again.
    struct PartLeft {
        std::shared_ptr<HeldFolder> folder;
        QString folderPath;
        FileId folderId;
        QString name;
    };
    std::vector<PartLeft> m_partsLeft;
};
