#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <map>

#include "postprocessing/hot_folder_journal.h"

// Reads the journal's records as the file gives them, a piece at a time, into
// the files in flight, and counts the waiting ads it could not read back.
//
// What is damage, and what it loses:
// - A line whose checksum does not fit is damage. It loses an ad when it was an
//   addition: by its id, unless a later record removed the file or the file is
//   read after all; one for each addition without an id that can be read. A
//   damaged state or removal record loses none.
// - An addition whose names or folders are not of the program's own form
//   (journalformat::ownRecord) is damage, and loses its ad as above: the
//   take-up renames and removes files by these names in these folders.
// - A second addition of an id is damage and loses an ad, unless it repeats the
//   first byte for byte: a record written twice loses nothing and is no damage.
// - A state or message record of an id that no addition names, neither before
//   it nor after it, with no removal after it, tells of a file in flight whose
//   addition is lost: damage, and that ad counted. A removal record of such an
//   id tells of a file that has left: no loss. (A file written anew holds
//   state and removal records of files it copies later or not at all.)
// - The first line gives the file's length up to its last whole record and the
//   files then in flight, as the program last wrote it (after the changes of a
//   turn of the event loop: records written after it are read as any). A file
//   that is not empty begins with it: one whose first line is missing (it
//   begins with a record), torn (it ends inside that line) or damaged is
//   damaged, and judged by its records alone. A damaged first line of its full
//   length loses nothing by itself; a torn one, or bytes that are no record in
//   its place, may have lost ads that no count covers.
// - A file shorter than the length its first line gives has been cut: damage.
//   The ads lost then are those that line counted and that were not read back
//   in flight. Which of the files read back were still in flight when the line
//   was written, the reading cannot say (their removals may be what was cut):
//   lostAds() counts them all as in flight, and the take-up, which finds the
//   files of each, settles the count (HotFolderJournal::settleLoss). Where the
//   file is whole but damaged, the files in flight read up to that length are
//   counted against it the same way.
// - A last line without its line feed is torn. Torn after that length, it is a
//   write that a stopped program did not finish, which renamed no file: left out,
//   and no damage as long as nothing else is wrong. Where anything else is
//   wrong, it is counted as a damaged line.
// - Damage that no count covers (lines that are no record, beyond the length the
//   first line gives or in a file without it) may have lost ads that cannot be
//   counted: lossUncounted() says so.
// Bytes given back to the disk read as zeros after the first line: they held
// records of files that had left. Zeros where no whole first line stands are
// damage that no count covers.
class JournalReader {
public:
    // Reads the next bytes of the file.
    void feed(QByteArrayView bytes);
    // The file has ended.
    void finish();

    std::map<qint64, JournalEntry>& entries() { return m_entries; }
    // The hashes of the temporary names of the files read (journalformat::tempNameHash),
    // removed ones included.
    QSet<size_t>& tempNameHashes() { return m_tempNameHashes; }
    // Records read, and those a file written anew would hold.
    qsizetype lines() const { return m_lines; }
    qsizetype liveLines() const { return m_liveLines; }
    // The length of the file up to its last whole line.
    qint64 wholeSize() const { return m_whole; }
    qint64 largestId() const { return m_largest; }
    // The file begins with the line that gives its length.
    bool hasHeader() const { return m_hasHeader; }
    // Anything could not be read: the file is to be kept in a copy.
    bool damaged() const { return m_damage; }
    // Waiting ads whose records could not be read.
    int lostAds() const;
    // Damage that may have lost ads no count covers.
    bool lossUncounted() const { return m_unaccounted && lostAds() == 0; }
    // The damaged file's count against its first line: the files that line
    // counted, those read back then that later records removed, and those that
    // no later record removed, which the take-up is to find. Only where the
    // file has that line and is cut before its length or damaged within it;
    // otherwise headerLive is -1.
    struct HeaderCount {
        qint64 headerLive = -1;
        qint64 removedLater = 0;
        QSet<qint64> stillRead;
        // Ads lost by damaged additions, whatever the first line counts.
        qint64 lostByRecords = 0;
    };
    HeaderCount headerCount() const;

private:
    // One line with its line feed, beginning at start.
    void readLine(QByteArrayView text, qint64 start);
    void readRecord(QByteArrayView text, qint64 start);
    void damagedLine(QByteArrayView text, qint64 start);
    void damagedAdd(QByteArrayView payload);
    void readAdd(QByteArrayView payload, QByteArrayView text, qint64 id, bool idOk);
    void readState(QByteArrayView* fields, int count, qint64 id);
    // The message still to be shown for the file's ad; empty once shown.
    void readUntold(QByteArrayView message, qint64 id);
    void readRemoval(qint64 id);
    // The files in flight read up to the length the first line gives.
    void checkAgainstHeader();

    std::map<qint64, JournalEntry> m_entries;
    QSet<size_t> m_tempNameHashes;
    QByteArray m_carry;  // the start of a line that the next bytes finish
    qint64 m_offset = 0; // where the next line begins in the file
    qint64 m_whole = 0;
    qsizetype m_lines = 0;
    qsizetype m_liveLines = 0;
    qint64 m_largest = 0;
    bool m_damage = false;
    bool m_unaccounted = false;
    QSet<qint64> m_lostIds;
    int m_lostWithoutId = 0;
    // State records of ids that no addition has named yet.
    QSet<qint64> m_orphanStates;
    bool m_hasHeader = false;
    bool m_checked = false;
    // The files read back in flight by the length the first line gives, and
    // whether a later record removed each.
    QHash<qint64, bool> m_atHeader;
    bool m_countedAtHeader = false;
    qint64 m_removedLater = 0;
    qint64 m_headerLength = 0;
    qint64 m_headerLive = 0;
    qint64 m_shortfall = 0; // files the first line counts that were not read
};
