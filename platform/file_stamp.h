#pragma once

#include <QString>
#include <QtGlobal>

// The size and modification time of a regular file, read with one look at the
// file system and without converting the time to local time.
struct FileStamp {
    bool exists = false; // anything at all (entryStamp: a dangling link too)
    bool isFile = false;
    qint64 size = 0;
    qint64 modifiedMsecs = 0; // since the epoch, UTC
};

struct stat;

FileStamp fileStamp(const QString& path);
// The same of what a stat call has read.
FileStamp statStamp(const struct stat& info);
// The same of the entry itself: a symbolic link is no file, whatever it points to.
FileStamp entryStamp(const QString& path);

// True when both paths name the same existing file or folder (the same item on
// the same device), however each is spelled.
bool sameFile(const QString& a, const QString& b);
