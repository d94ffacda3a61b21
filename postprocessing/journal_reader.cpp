#include "postprocessing/journal_reader.h"

#include <algorithm>

#include "postprocessing/journal_format.h"

using namespace journalformat;

void JournalReader::feed(QByteArrayView bytes) {
    qsizetype from = 0;
    if (!m_carry.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0) {
            m_carry.append(bytes);
            return;
        }
        m_carry.append(bytes.first(end + 1));
        readLine(m_carry, m_offset);
        m_carry.clear();
        from = end + 1;
    }
    for (qsizetype end = bytes.indexOf('\n', from); end >= 0; end = bytes.indexOf('\n', from)) {
        readLine(bytes.sliced(from, end + 1 - from), m_offset);
        from = end + 1;
    }
    m_carry.append(bytes.sliced(from));
}

void JournalReader::finish() {
    // A state record whose file is neither read nor removed: its addition is lost.
    for (const qint64 id : std::as_const(m_orphanStates)) {
        if (m_entries.count(id)) continue;
        m_lostIds.insert(id);
        m_damage = true;
    }
    m_orphanStates.clear();
    // The file ends before the length its first line gives: it has been cut.
    if (m_hasHeader && !m_checked) {
        m_damage = true;
        checkAgainstHeader();
    }
    QByteArrayView torn = m_carry;
    if (m_offset == 0 && !torn.isEmpty()) {
        // The file ends inside its first line: nothing of it can be read or counted.
        m_damage = true;
        m_unaccounted = true;
    }
    while (!torn.isEmpty() && torn.front() == '\0') {
        torn = torn.sliced(1);
        if (!m_hasHeader) m_unaccounted = true;
    }
    if (!torn.isEmpty() && m_damage) damagedLine(torn, m_offset);
    m_carry.clear();
    // A file whose addition was damaged once and is read whole later is not lost.
    for (auto it = m_lostIds.begin(); it != m_lostIds.end();)
        it = m_entries.count(*it) ? m_lostIds.erase(it) : std::next(it);
}

int JournalReader::lostAds() const {
    return static_cast<int>(std::max<qint64>(m_lostIds.size() + m_lostWithoutId, m_shortfall));
}

void JournalReader::checkAgainstHeader() {
    m_checked = true;
    m_shortfall = std::max<qint64>(0, m_headerLive - qint64(m_entries.size()));
    if (m_shortfall > 0) m_damage = true;
    // The files read back by then are counted against that line only in a file
    // damaged by then, or cut before it: a file whole up to it holds what the
    // line counts.
    if (!m_damage) return;
    m_countedAtHeader = true;
    m_atHeader.reserve(qsizetype(m_entries.size()));
    for (const auto& entry : m_entries)
        m_atHeader.insert(entry.first, false);
}

JournalReader::HeaderCount JournalReader::headerCount() const {
    HeaderCount count;
    count.lostByRecords = m_lostIds.size() + m_lostWithoutId;
    if (!m_countedAtHeader) return count;
    count.headerLive = m_headerLive;
    count.removedLater = m_removedLater;
    for (auto it = m_atHeader.begin(); it != m_atHeader.end(); ++it)
        if (!it.value()) count.stillRead.insert(it.key());
    return count;
}

void JournalReader::readLine(QByteArrayView text, qint64 start) {
    m_offset += text.size();
    m_whole = m_offset;
    // Bytes given back to the disk read as zeros: they held records of files
    // that had left.
    qsizetype zeros = 0;
    while (zeros < text.size() && text[zeros] == '\0')
        ++zeros;
    text = text.sliced(zeros);
    if (zeros > 0 && !m_hasHeader) {
        // No first line to say these bytes were given back.
        m_damage = true;
        m_unaccounted = true;
    }
    if (zeros == 0 || text.size() > 1) readRecord(text, start);
    if (m_hasHeader && !m_checked && m_offset >= m_headerLength) checkAgainstHeader();
}

void JournalReader::readRecord(QByteArrayView text, qint64 start) {
    const QByteArrayView payload = payloadOf(text.chopped(1));
    if (start == 0) {
        if (decodeHeader(payload, m_headerLength, m_headerLive)) {
            m_hasHeader = true;
            return;
        }
        // A file that is not empty begins with its first line: missing or
        // damaged, it is damage, and the records are judged by themselves.
        m_damage = true;
        // A damaged first line of its full length, which is no record, stands
        // where the first line stands and loses nothing by itself.
        if (text.size() == kHeaderSize && payload.isEmpty()) return;
    }
    ++m_lines;
    if (payload.isEmpty()) {
        damagedLine(text.chopped(1), start);
        return;
    }
    QByteArrayView f[4];
    const int count = fieldsOf(payload, f, 4);
    qint64 id = 0;
    const bool idOk = count >= 2 && number(f[1], id) && validId(id);
    if (f[0] == "A")
        readAdd(payload, text, id, idOk);
    else if (f[0] == "S" && idOk && (count == 3 || count == 4))
        readState(f, count, id);
    else if (f[0] == "R" && idOk && count == 2)
        readRemoval(id);
    else if (f[0] == "T" && idOk && (count == 2 || count == 3))
        readUntold(count == 3 ? f[2] : QByteArrayView(), id);
    else
        m_damage = true;
}

void JournalReader::damagedLine(QByteArrayView text, qint64 start) {
    m_damage = true;
    const QByteArrayView rest = text.size() > 4 && text[4] == '\t' ? text.sliced(5) : text;
    if (rest.startsWith("A\t")) {
        damagedAdd(rest);
    } else if (!rest.startsWith("S\t") && !rest.startsWith("R\t") && !rest.startsWith("T\t")) {
        // Not even its kind can be read: within the length the first line
        // gives, the files in flight are counted against it all the same.
        if (!m_hasHeader || start >= m_headerLength) m_unaccounted = true;
    }
}

void JournalReader::damagedAdd(QByteArrayView payload) {
    // Lost by its id, unless a later record removed it; without an id that can
    // be read, one each.
    m_damage = true;
    QByteArrayView f[3];
    qint64 id = 0;
    if (fieldsOf(payload, f, 2) >= 2 && number(f[1], id) && validId(id))
        m_lostIds.insert(id);
    else
        ++m_lostWithoutId;
}

void JournalReader::readAdd(QByteArrayView payload, QByteArrayView text, qint64 id, bool idOk) {
    qint64 state = 0;
    QByteArrayView all[kAddFieldsWithFolder];
    const int count = addFieldsOf(payload, all);
    if (!idOk || count == 0 || !number(all[2], state)) {
        damagedAdd(payload);
        return;
    }
    if (const auto it = m_entries.find(id); it != m_entries.end()) {
        // The same record again loses nothing; another file under the same id
        // would be hidden by the first.
        if (it->second.addLine == text) return;
        m_damage = true;
        ++m_lostWithoutId;
        return;
    }
    // Its id is never given again, whatever its names.
    m_largest = std::max(m_largest, id);
    // A record whose names are not the program's own is never taken up: it
    // could have a file renamed or removed that is none of the program's.
    if (!ownRecord(all, count)) {
        damagedAdd(payload);
        return;
    }
    m_entries.emplace(id, JournalEntry{text.toByteArray(),
                                       static_cast<int32_t>(state),
                                       static_cast<int32_t>(state),
                                       1,
                                       false,
                                       {}});
    m_tempNameHashes.insert(tempNameHash(all[5]));
    ++m_liveLines;
}

void JournalReader::readState(QByteArrayView* fields, int count, qint64 id) {
    qint64 state = 0, toCome = 1;
    if (!number(fields[2], state) || (count == 4 && !number(fields[3], toCome))) {
        m_damage = true;
        return;
    }
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        m_orphanStates.insert(id);
        return;
    }
    m_liveLines -= it->second.lines();
    it->second.state = static_cast<int32_t>(state);
    it->second.outputsToCome = static_cast<int32_t>(toCome);
    m_liveLines += it->second.lines();
}

void JournalReader::readUntold(QByteArrayView message, qint64 id) {
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        // As a state record of a file whose addition is lost.
        m_orphanStates.insert(id);
        return;
    }
    m_liveLines -= it->second.lines();
    it->second.untold = message.toByteArray();
    m_liveLines += it->second.lines();
}

void JournalReader::readRemoval(qint64 id) {
    if (const auto at = m_atHeader.find(id); at != m_atHeader.end() && !at.value()) {
        at.value() = true;
        ++m_removedLater;
    }
    if (const auto it = m_entries.find(id); it != m_entries.end()) {
        m_liveLines -= it->second.lines();
        m_entries.erase(it);
    }
    m_lostIds.remove(id);
    m_orphanStates.remove(id);
}
