#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

// One EPS file in a transporter's care.
class zvFile {
public:
    enum State : int32_t { Failed = -1, Queued = 1, InHotFolder = 2, Stable = 3 };

    // path: the EPS file's absolute path without its ".eps" ending.
    explicit zvFile(const QString& path);

    QString getSourceFile() const { return sourceFile; }
    void setFileModificationDate(double seconds) { fileModificationDateSeconds = seconds; }
    void setFIleSize(qint64 size) { fileSize = size; }

    double fileModificationDateSeconds = 0; // recorded time of the output; 0 before the first look
    qint64 fileSize = 0;                    // recorded length of the output
    QString name;                           // the EPS file's name, with ".eps"
    QString sourceFile;                     // the EPS file's absolute path
    QString startPath;                      // the folder that holds the EPS file
    int32_t state = Failed;
    QString tempName;
};

// Sends the EPS files of one run of an ad set through a converter's hot folders:
// each file gets a temporary name and a copy goes into the in-folder; the
// out-folder is then polled once a second, and an output that has stopped
// changing is fetched back in the EPS file's place under the EPS file's name
// with the converter's ending.
class zvFileTransporter : public QObject {
    Q_OBJECT
public:
    enum ErrorCode : int32_t { NoError = 0, NoInFolder = 1, NoOutFolder = 2 };

    zvFileTransporter(int32_t convertMode, bool deleteOriginal, const QString& inFolderPath,
                      const QString& outFolderPath, const QString& exportExtension,
                      int32_t transporterindex, bool removeExtension, QObject* parent = nullptr);

    // Gives the file a free temporary name and queues it.
    void appendFile(const std::shared_ptr<zvFile>& file);
    // The next temporary name: "tmp-" index "-" MMddHHmm "-" counter (five digits
    // at least) and the ending. The counter is shared by every transporter, so a
    // name never repeats while the program runs.
    QString getTempName();
    // Sends every queued file into the in-folder, then starts the timer.
    void run();
    void stop();
    // One poll of the out-folder; the timer calls it every second.
    void tick();

    bool timerActive() const { return m_timer.isActive(); }
    // Tests drive the clock by hand.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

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

private:
    void watch(zvFile& file, const QDateTime& now);
    // False when the tick must end here.
    bool fetch(int index);
    // A failed file gets its EPS file's own name back where possible.
    void fail(zvFile& file);
    bool nameIsFree(const QString& name, const QString& startPath) const;
    bool filesInFlight() const;

    QTimer m_timer;
    std::function<QDateTime()> m_clock;
    bool m_ticking = false;
};
