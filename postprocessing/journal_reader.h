#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <map>

#include "postprocessing/hot_folder_journal.h"

// Reads the journal's records as the file gives them, a piece at a time, into
// the files in flight, and counts the waiting ads it could not read back.
//
// A last line without its line feed is torn: the write of a program that was
// stopped, left out. A line whose checksum does not fit is damage. Damage loses
// an ad when the line was an addition: by its id, unless a later record removed
// the file, or one for each addition without an id that can be read. A second
// addition of an id names another file that the first would hide: it is lost
// too. Damaged state and removal records, and lines that are no record, lose no
// ad. A state or removal record of an id that no addition before it names is
// passed over: a file written anew holds such records for files it copies later
// or not at all. Bytes given back to the disk read as zeros: they held records
// of files that had left.
class JournalReader {
public:
    // Reads the next bytes of the file.
    void feed(QByteArrayView bytes);
    // The file has ended.
    void finish();

    std::map<qint64, JournalEntry>& entries() { return m_entries; }
    // Records read, and those a file written anew would hold.
    qsizetype lines() const { return m_lines; }
    qsizetype liveLines() const { return m_liveLines; }
    // The length of the file up to its last whole line.
    qint64 wholeSize() const { return m_whole; }
    qint64 largestId() const { return m_largest; }
    // Anything could not be read: the file is to be kept in a copy.
    bool damaged() const { return m_damage; }
    // Waiting ads whose records could not be read.
    int lostAds() const { return static_cast<int>(m_lostIds.size()) + m_lostWithoutId; }

private:
    // One line with its line feed.
    void readLine(QByteArrayView text);
    void damagedLine(QByteArrayView text);
    void damagedAdd(QByteArrayView payload);
    void readAdd(QByteArrayView payload, QByteArrayView text, qint64 id, bool idOk);
    void readState(QByteArrayView* fields, int count, qint64 id);
    void readRemoval(qint64 id);

    std::map<qint64, JournalEntry> m_entries;
    QByteArray m_carry;  // the start of a line that the next bytes finish
    qint64 m_offset = 0; // where the next line begins in the file
    qint64 m_whole = 0;
    qsizetype m_lines = 0;
    qsizetype m_liveLines = 0;
    qint64 m_largest = 0;
    bool m_damage = false;
    QSet<qint64> m_lostIds;
    int m_lostWithoutId = 0;
};
