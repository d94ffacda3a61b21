#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// Which file or folder: its device and its number there, however it is named.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool known() const { return inode != 0 || device != 0; }
    bool operator==(const FileId&) const = default;
};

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
// only so many descriptors. Main thread only.
class HeldFolder {
public:
    // The folder at path, held; null when it cannot be opened, or when as many
    // folders as may be are held already.
    static std::shared_ptr<HeldFolder> hold(const QString& path);
    // How many folders may be held at once; tests make it small. A negative
    // number gives back the usual limit, a quarter of the descriptors the
    // process may have open.
    static void setLimit(int folders);

    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int fd() const { return m_fd; }
    FileId id() const { return m_id; }
    // No name leads to the folder any more: it has been removed, or moved to
    // another disk (a copy, then a removal).
    bool removed() const;
    // Its path now, wherever it has been moved; empty when it has been
    // removed, or where the system cannot tell.
    QString whereNow() const;

private:
    HeldFolder(int fd, FileId id) : m_fd(fd), m_id(id) {}

    int m_fd;
    FileId m_id;
};
