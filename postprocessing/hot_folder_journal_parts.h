#pragma once

// What the journal's source files share beside its class: the limits of its
// work per change and the state of a file being written or given back.
#include <QString>
#include <QtGlobal>

#include "postprocessing/hot_folder_journal.h"

namespace journallimits {
// A new file is written once the file holds more than twice the records that a
// new one would, and this many more.
constexpr qsizetype kSlack = 4096;
// Records copied into the new file with each change: the copy is done long
// before the old file could double again.
constexpr int kStepRecords = 8;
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

// A replaced file, already without a name, given back to the disk a piece at a
// time: dropped at once, a large file holds up the window.
struct HotFolderJournal::Drop {
    int fd = -1;
    qint64 size = 0;
};

inline QString systemError(int error) {
    return qt_error_string(error);
}
