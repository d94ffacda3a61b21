#pragma once

// What the journal's source files share beside its class: the limits of its
// work per change and the state of a file being written or given back.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_reader.h"

namespace journallimits {
// A new file is written once the file holds more than twice the records that a
// new one would, and this many more.
constexpr qsizetype kSlack = 4096;
// Records copied into the new file with each change: the copy is done long
// before the old file could double again.
constexpr int kStepRecords = 8;
// Records copied with the changes of one batch at most, however many it
// writes: a few milliseconds' work.
constexpr qsizetype kBatchStepRecords = 8192;
// What one change gives back of a replaced file.
constexpr qint64 kDropStep = qint64(4) << 20;
constexpr qint64 kWriteChunk = qint64(1) << 20;
// Ids that have grown far are numbered anew from 1 when the journal is opened.
constexpr qint64 kRenumberAbove = qint64(1) << 40;
} // namespace journallimits

// The new file while it is written beside the journal: the files of ids below
// endId are copied in the order of their ids, from cursor on; every change
// made meanwhile goes to both files.
struct HotFolderJournal::Compaction {
    int fd = -1;
    qint64 cursor = 0;
    qint64 endId = 0;
    qint64 size = 0;
    qsizetype lines = 0;
};

// The journal being written anew at once, or a step at a time while it is
// opened: the files of ids from next on are still to be written.
struct HotFolderJournal::Rewrite {
    int fd = -1;
    qint64 next = 0;
    qint64 size = 0;
    qsizetype lines = 0;
    bool failed = false;
};

// An open, at once or in steps: the file opened, read, a damaged one copied,
// and written anew where it must be.
struct HotFolderJournal::Opening {
    enum class Phase { Begin, Read, Copy, Rewrite, Done };
    Phase phase = Phase::Begin;
    JournalReader reader;
    QByteArray buffer;
    qint64 at = 0; // the next byte to read or copy
    int copyFd = -1;
    QString copyPath;
    Rewrite rewrite;
    // The files as read, given back when their ids were numbered anew and the
    // file could not be written with the new ones.
    std::map<qint64, JournalEntry> beforeRenumber;
    qint64 nextIdBefore = 0;
    bool opened = false;
    std::function<void(bool)> done;
};

// The changes a batch keeps until it ends: their records, and each file's
// entry as it was before the change, so that they can be undone, the last
// first, should the records not be written.
struct HotFolderJournal::Pending {
    QByteArray records;
    qsizetype count = 0;
    qsizetype liveLinesBefore = 0;
    std::vector<std::pair<qint64, JournalEntry>> before;
};

// A replaced file, already without a name, given back to the disk a piece at a
// time: dropped at once, a large file holds up the window.
struct HotFolderJournal::Drop {
    int fd = -1;
    qint64 size = 0;
};

inline QString systemError(int error) {
    return qt_error_string(error);
}
