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
// Every file from the moment it is renamed until it is fetched, or has its own
// name back, is recorded in the current journal, so that a later start takes it
// up again (takeUp). The polls of all transporters share one clock that ticks
// only those with files in flight and spreads their work over short turns, so
// that many transporters never hold up the window together.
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

    // Gives the file a free temporary name and queues it.
    void appendFile(const std::shared_ptr<zvFile>& file);
    // The next temporary name: "tmp-" index "-" MMddHHmm "-" counter (five digits
    // at least) and the ending. The counter is shared by every transporter, so a
    // name never repeats while the program runs.
    QString getTempName();
    // Sends every queued file into the in-folder; the timer then runs while
    // files are in flight.
    void run();
    void stop();
    // One poll of the out-folder, with at most about 5 ms of fetching: outputs
    // left over wait for the next tick.
    void tick();

    bool timerActive() const { return m_active; }
    // Files sent and not yet fetched.
    int filesInFlight() const;
    // Nothing queued, nothing in flight and no EPS file waiting for its name.
    bool idle() const;
    // Tests drive the clock by hand.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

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

    // One tick; without watching, only the outputs seen still are fetched.
    void poll(Deadline fetchUntil, bool watching);
    bool hasOutputsToFetch() const;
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
    void record(zvFile& file);
    static void forget(zvFile& file);
    bool nameIsFree(const QString& name, const QString& startPath) const;
    bool isHotFolder(const QString& folder);
    bool hasWork() const;
    void start();

    std::function<QDateTime()> m_clock;
    bool m_ticking = false;
    bool m_active = false;
    quint64 m_ticket = 0; // tells the clock's entries of an earlier start from the current one
    bool m_fetchesQueued = false;
    QString m_checkedFolder;
    bool m_checkedFolderIsHot = false;
};
