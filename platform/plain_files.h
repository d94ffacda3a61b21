#pragma once

#include <QString>

// File operations as plain system calls: no temporary copy and no sync to disk
// per file, which Qt's own copy makes.
namespace plainfiles {

// Copies the bytes of from into a new file to; a file or link already at to is
// never written through. False when anything fails; a partial copy is then
// removed.
bool copyNew(const QString& from, const QString& to);
// The same, where a link at from is not followed either: it fails.
bool copyNewNoLink(const QString& from, const QString& to);

// Copies the bytes of the open file from, from its start, into a new file to,
// as copyNew does; the file's own position is left as it is.
bool copyOpenNew(int from, const QString& to);

// Renames from to to in one step, replacing a file that is there already.
// False when the rename fails (to is a folder, another device, no right).
bool replace(const QString& from, const QString& to);

// Renames from to to where nothing is at to yet (not even a dangling link).
bool renameNew(const QString& from, const QString& to);

// True when anything is at path, a dangling link included.
bool exists(const QString& path);

bool isFolder(const QString& path);

// The path of the name inside the folder. The name stays a name whatever it
// begins with: Qt's own joins take a name that begins with ":" for the path of
// one of its resources and answer the name alone.
QString inFolder(const QString& folder, const QString& name);

// Removes the file (or link) at path.
bool remove(const QString& path);

} // namespace plainfiles
