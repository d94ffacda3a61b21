#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

struct HotFolderRecord;
class TransporterClock;

// One EPS file in a transporter's care.
class zvFile {
public:
    enum State : int32_t { Failed = -1, Queued = 1, InHotFolder = 2, Stable = 3 };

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
    // Failed while its EPS file is still under the temporary name because its
    // own name could not be given back; every tick tries again.
    bool restoring = false;
    // When the polls last looked at the file (the shared clock's milliseconds);
    // it is looked at again no sooner than a poll interval later. -1: never.
    qint64 lastLookMs = -1;

private:
    friend class zvFileTransporter;
    zvFile() = default;
};

// Sends the EPS files of one run of an ad set through a converter's hot folders:
// each file gets a temporary name and a copy goes into the in-folder; the
// out-folder is then polled once a second, and an output that has stopped
// changing is fetched back in the EPS file's place under the EPS file's name
// with the converter's ending.
//
// Every file is recorded in the current journal when it is queued, before it is
// renamed, and stays there until it is fetched or has its own name back, so that
// a later start takes it up again (takeUp). A file that cannot be recorded keeps
// its name and is not sent. The polls of all transporters share one clock that
// works only for those with files in flight, in short turns: a poll walks the
// files from the last to the first, goes on where the previous turn stopped, and
// looks at each file once a poll interval. An output seen still is fetched at
// the next look, after its length and time are found unchanged once more.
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
    // Files sent and not yet fetched.
    int filesInFlight() const;
    // Nothing queued, nothing in flight and no EPS file waiting for its name.
    bool idle() const;
    // Tests drive the clock by hand.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The time between two looks at one file: a second; tests shorten it.
    static void setPollInterval(int milliseconds);
    static int pollInterval();

    // Files of this run that were made but not sent, and why the first was not.
    int notSent() const { return m_notSent; }
    const QString& notSentReason() const { return m_notSentReason; }

    // Transporters for the files that the current journal holds from an earlier
    // session, started. An output that has arrived is fetched once it is still, a file not
    // yet sent is sent, a failed file gets its own name back, and a file whose
    // EPS file and output are both gone leaves the journal.
    static QList<std::shared_ptr<zvFileTransporter>> takeUp();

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

private:
    using Deadline = std::chrono::steady_clock::time_point;
    friend class TransporterClock;

    // A transporter for the files of journal records with these folders.
    explicit zvFileTransporter(const HotFolderRecord& folders);

    // The shared clock's poll: goes on from the file where it stopped until the
    // deadline, or until the next file is not yet due. Answers when it wants to
    // go on (the clock's milliseconds), or -1 when the transporter has stopped.
    qint64 work(Deadline until, qint64 nowMs);
    // One look at the file at index; false when the poll must end here.
    bool visit(qsizetype index, const QDateTime& now);
    static bool looksAt(const zvFile& file);
    // After a whole poll: stops the timer when nothing is left to wait for.
    void pollEnded();
    // Refuses the file when it cannot be sent, and records it otherwise.
    void admit(zvFile& file);
    void send(zvFile& file);
    bool copyIntoInFolder(const zvFile& file) const;
    // False when the file goes on with the journal's earlier session.
    bool resume(zvFile& file, int32_t journalState);
    void watch(zvFile& file, const QDateTime& now);
    // False when the tick must end here.
    bool fetch(int index);
    // A failed file gets its EPS file's own name back where possible.
    void fail(zvFile& file);
    // True when no EPS file of the file is left under its temporary name.
    static bool restoreName(zvFile& file);
    bool record(zvFile& file);
    static void forget(zvFile& file);
    bool nameIsFree(const QString& name, const QString& startPath) const;
    bool isHotFolder(const QString& folder);
    bool hasWork() const;
    void start();

    std::function<QDateTime()> m_clock;
    QString m_inFolderGiven; // the hot folders as the set names them
    QString m_outFolderGiven;
    bool m_ticking = false;
    bool m_active = false;
    quint64 m_ticket = 0;    // tells the clock's entries of an earlier start from the current one
    qsizetype m_cursor = -1; // the next file of the clock's poll; -1: a new poll begins
    int m_notSent = 0;
    QString m_notSentReason;
    QString m_checkedFolder;
    bool m_checkedFolderIsHot = false;
};
