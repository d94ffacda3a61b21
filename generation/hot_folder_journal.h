#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>

// One file in a transporter's care as the journal keeps it.
struct HotFolderRecord {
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
};

// The files in flight of every transporter, kept in the application-data folder
// so that a later start can take them up again. Every change is one record
// appended with one write: a program that is killed leaves at most a torn last
// record, which reading ignores. A write that fails is cut off again, so the
// next record starts on a line of its own, and the caller learns of it: a file
// is renamed only once its record is in the file. Opening rewrites the file
// with the files it holds, and so does a change once the records of files that
// have left outnumber the others by far while few are in flight; so the work
// per change stays constant and no change holds up the window for long. The
// file is emptied whenever nothing is in flight.
class HotFolderJournal {
public:
    explicit HotFolderJournal(QString filePath);
    HotFolderJournal(const HotFolderJournal&) = delete;
    HotFolderJournal& operator=(const HotFolderJournal&) = delete;

    // Reads the file (none is an empty journal), rewrites it with the files it
    // holds and keeps it open for changes. False when it cannot be written;
    // errorString() says why.
    bool open();
    // Why the journal could not be opened, or why its last change was not written.
    QString errorString() const { return m_error; }
    // Waiting files whose records open() found damaged, and the copy of the file
    // as it was, kept beside it ("hotfolder.journal.damaged"); 0 and empty when
    // every record could be read.
    int damagedRecords() const { return m_damaged; }
    QString damagedCopyPath() const { return m_damagedCopy; }
    // The files held, in the order in which they were added.
    QList<HotFolderRecord> records() const;
    // Records a file and answers its id; 0 when the record could not be
    // written (errorString() says why).
    qint64 add(const HotFolderRecord& record);
    // False when the change could not be written.
    bool setState(qint64 id, int32_t state);
    bool remove(qint64 id);
    qsizetype size() const { return m_live.size(); }
    const QString& filePath() const { return m_filePath; }

    // The journal the transporters write to; null when there is none.
    static HotFolderJournal* current();
    // Makes journal the current one; answers the one it replaces.
    static HotFolderJournal* install(HotFolderJournal* journal);
    // The journal's file in the program folder.
    static QString fileIn(const QString& folder);

    // Plays a full disk for tests: once this many more bytes have been written,
    // every write is cut short. A negative limit lifts it.
    void setWriteLimit(qint64 bytes) { m_writeLimit = bytes; }

private:
    struct Live {
        QByteArray addLine; // the record that added the file, as written
        int32_t state;
        int32_t addedState;
    };
    bool read();
    bool append(const QByteArray& line);
    bool rewrite();
    // Opens the file as it stands for appending, its torn tail cut off.
    void reopen();
    qint64 write(QFile& file, const QByteArray& bytes);

    QString m_filePath;
    QString m_error;
    int m_damaged = 0;
    QString m_damagedCopy;
    QFile m_file;
    QHash<qint64, Live> m_live;
    qint64 m_nextId = 1;
    qsizetype m_lines = 0; // records in the file since it was last rewritten
    qint64 m_size = 0;     // the file's length up to its last whole record
    bool m_torn = false;   // a write was cut and could not be taken back
    qint64 m_writeLimit = -1;
};
