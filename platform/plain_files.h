#pragma once

#include <QString>

// File operations as plain system calls: no temporary copy and no sync to disk
// per file, which Qt's own copy makes.
//
// The one rule for opening: only a regular file is opened, never through a
// link and never waiting on a pipe or a device; anything else is answered by
// what it is, so that it can be told.
namespace plainfiles {

// What is at a path, the path's own entry: a link is a link wherever it leads.
enum class Kind { missing, regular, link, folder, pipe, other };

// The kind of the entry at path, the link itself where it is one. missing also
// where the path cannot be looked at (a folder on the way that cannot be read).
Kind kindOf(const QString& path);
// The same for the name inside the open folder dir.
Kind kindAt(int dir, const QString& name);

// Opens the regular file at path with open(2)'s flags (O_RDONLY, O_WRONLY |
// O_APPEND, O_RDWR | O_CREAT, ...), adding O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC;
// the descriptor answered blocks again as usual. A new file is made with 0666
// less the umask. Anything else at path is not opened: -1, with errno ELOOP for
// a link, EISDIR for a folder and ENXIO for a pipe or a device, and *kind (where
// given) says what is there; after any other failure it says what was seen
// (missing for ENOENT).
int openRegular(const QString& path, int flags, Kind* kind = nullptr);
// The same for the name inside the open folder dir.
int openRegularAt(int dir, const QString& name, int flags, Kind* kind = nullptr);

// Copies the bytes of the regular file from into a new file to. A link at from
// is not followed and a pipe there is not waited on: both fail. A file or link
// already at to is never written through. False when anything fails; a partial
// copy is then removed.
bool copyNew(const QString& from, const QString& to);

// Copies the bytes of the open file from, from its start, into a new file to,
// as copyNew does; the file's own position is left as it is.
bool copyOpenNew(int from, const QString& to);
// The same into the new file of that name inside the open folder dir.
bool copyOpenNewAt(int from, int dir, const QString& to);

// Saves the bytes as the file at path the way applications save: into a new
// file beside it, which then takes the name's place. A link at path is
// replaced, never written through, and a pipe there is replaced, never
// waited on; a folder there makes the save fail. False when anything fails,
// and nothing is left of the new file.
bool saveReplacing(const QString& path, const QByteArray& bytes);

// Renames from to to in one step, replacing a file that is there already.
// False when the rename fails (to is a folder, another device, no right).
bool replace(const QString& from, const QString& to);

// Renames from to to where nothing is at to yet (not even a dangling link).
bool renameNew(const QString& from, const QString& to);
// The same for names inside open folders (the same one or two).
bool renameNewAt(int fromDir, const QString& from, int toDir, const QString& to);
// The same by a look and then the rename, as it is done where the file system
// cannot rename without replacing in one step (macOS); tests call it here too.
bool renameNewAtAfterLook(int fromDir, const QString& from, int toDir, const QString& to);

// True when anything is at path, a dangling link included.
bool exists(const QString& path);
bool existsAt(int dir, const QString& name);

bool isFolder(const QString& path);

// The path of the name inside the folder. The name stays a name whatever it
// begins with: Qt's own joins take a name that begins with ":" for the path of
// one of its resources and answer the name alone.
QString inFolder(const QString& folder, const QString& name);

// Removes the file (or link) at path.
bool remove(const QString& path);
// The same for the name inside the open folder dir.
bool removeAt(int dir, const QString& name);

} // namespace plainfiles
