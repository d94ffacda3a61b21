#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

// Which file or folder: its device and its number there, however it is named.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool known() const { return inode != 0 || device != 0; }
    bool operator==(const FileId&) const = default;
};

// When a file or folder was made, as the system tells it: whole seconds since
// the epoch, negative before 1970, and the nanoseconds after them. Half a
// second before 1970 is -1 seconds and 500000000 nanoseconds.
struct BirthTime {
    qint64 seconds = 0;
    quint32 nanoseconds = 0; // below 1000000000
    bool operator==(const BirthTime&) const = default;
};

// Which folder, as a later start of the program can tell it again: the device
// and number it has now, and when it was made. A disk may be given another
// device number at each mount, so another start goes by the number and the
// birth time alone.
struct FolderIdentity {
    FileId id;
    std::optional<BirthTime> born; // none where the system does not tell
    bool known() const { return id.known(); }
    // A birth whose nanoseconds make a whole second or more is no time, and
    // counts as none.
    bool birthKnown() const;
    // Both births are known and are the same time.
    bool bornWith(const FolderIdentity& other) const;
    // This folder is the one recorded as other by an earlier start: the same
    // number on its disk, made at the same time where both times are known.
    bool sameFolderAs(const FolderIdentity& other) const;
    // "device:number:birth", as the journal keeps it. Device and number are
    // decimal digits. The birth is one of three forms:
    //   "0"                     no birth known;
    //   "1797202694000000001"   the nanoseconds since the epoch, for a birth
    //                           after it and up to the most a signed 64-bit
    //                           count holds (April 2262), as every journal
    //                           has always kept it;
    //   "-2082844800.000000000" any other birth (the epoch itself, before it,
    //                           after 2262): the seconds as BirthTime holds
    //                           them, a minus sign where they are negative,
    //                           a point and the nanoseconds in nine digits,
    //                           added to the seconds ("-1.500000000" is half
    //                           a second before 1970).
    QByteArray text() const;
    // Unknown when the text is not exactly of that form: digits only, no sign
    // but the seconds' minus, no blank, nothing after it, no number beyond
    // what its field holds, number 0 refused. A birth that the count of
    // nanoseconds holds is read only as that count.
    static FolderIdentity fromText(QByteArrayView text);
};

FolderIdentity folderIdentityOf(int fd);
// The folder at path, links followed; unknown when there is none.
FolderIdentity folderIdentityOf(const QString& path);

// What is at path, links followed; unknown when nothing is.
FileId fileIdOf(const QString& path);
// The entry of the name inside the open folder dir, a link itself where it is one.
FileId fileIdAt(int dir, const QString& name);
// The open file or folder.
FileId fileIdOf(int fd);

// Opens the folder at path, links on the way followed as in any path, for the
// calls that take a folder and a name; -1 when it cannot be opened. Where
// expected is known and the folder is another, -1 as well, with errno ESTALE.
int openFolder(const QString& path, FileId expected = {});

// A folder held open: the files in it are reached through the folder itself
// (the plain files' *At calls), wherever the folder has been moved on its disk
// since, and a link on the way to it that is switched meanwhile leads nowhere
// else.
//
// Each folder is held once, by whoever holds it (the files of a run in one
// folder share one descriptor), and only so many at once, since a process has
// only so many descriptors. A hold costs the same however many are held.
// Holds are made on the main thread; a holder on another thread only reads
// fd() and id(), and the last holder to let go may be on either.
class HeldFolder {
public:
    // The folder at path, held; null when it cannot be opened, or when as many
    // folders as may be are held already.
    static std::shared_ptr<HeldFolder> hold(const QString& path);
    // How many folders may be held at once; tests make it small. A negative
    // number gives back the usual limit, a quarter of the descriptors the
    // process may have open.
    static void setLimit(int folders);
    // Folders held now.
    static int heldCount();

    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int fd() const { return m_fd; }
    FileId id() const { return m_id; }
    FolderIdentity identity() const { return {m_id, m_born}; }
    // No name leads to the folder any more: it has been removed, or moved to
    // another disk (a copy, then a removal).
    bool removed() const;
    // Its path now, wherever it has been moved; empty when it has been
    // removed, or where the system cannot tell.
    QString whereNow() const;

private:
    HeldFolder(int fd, FolderIdentity identity)
        : m_fd(fd), m_id(identity.id), m_born(identity.born) {}

    const int m_fd;
    const FileId m_id;
    const std::optional<BirthTime> m_born;
};

// Raises the process's own limit of open files towards the most the system
// allows it, up to a bound, as desktop programs do: a Mac gives a program 256
// by default, and the ad folders held are a quarter of the limit. Called once
// at start, before any folder is held.
void raiseOpenFileLimit();
// The limit raiseOpenFileLimit sets for the soft and hard limits it finds.
quint64 raisedOpenFileLimit(quint64 soft, quint64 hard);
