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
        readLine(m_carry);
        m_carry.clear();
        from = end + 1;
    }
    for (qsizetype end = bytes.indexOf('\n', from); end >= 0; end = bytes.indexOf('\n', from)) {
        readLine(bytes.sliced(from, end + 1 - from));
        from = end + 1;
    }
    m_carry.append(bytes.sliced(from));
}

void JournalReader::finish() {
    // A last line without its line feed is torn: it is left out.
    m_carry.clear();
}

void JournalReader::readLine(QByteArrayView text) {
    m_offset += text.size();
    m_whole = m_offset;
    // Bytes given back to the disk read as zeros: they held records of files
    // that had left.
    qsizetype zeros = 0;
    while (zeros < text.size() && text[zeros] == '\0')
        ++zeros;
    text = text.sliced(zeros);
    if (zeros > 0 && text.size() == 1) return;
    ++m_lines;
    const QByteArrayView payload = payloadOf(text.chopped(1));
    if (payload.isEmpty()) {
        damagedLine(text.chopped(1));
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
    else
        m_damage = true;
}

void JournalReader::damagedLine(QByteArrayView text) {
    const QByteArrayView rest = text.size() > 4 && text[4] == '\t' ? text.sliced(5) : text;
    if (rest.startsWith("A\t"))
        damagedAdd(rest);
    else
        m_damage = true;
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
    QByteArrayView all[kAddFields];
    if (!idOk || fieldsOf(payload, all, kAddFields) != kAddFields || !number(all[2], state)) {
        damagedAdd(payload);
        return;
    }
    // A second addition of an id names another file that the first would hide:
    // it is lost, and told.
    const auto [it, added] =
        m_entries.try_emplace(id, JournalEntry{text.toByteArray(), static_cast<int32_t>(state),
                                               static_cast<int32_t>(state), 1});
    if (!added) {
        m_damage = true;
        ++m_lostWithoutId;
        return;
    }
    ++m_liveLines;
    m_largest = std::max(m_largest, id);
}

void JournalReader::readState(QByteArrayView* fields, int count, qint64 id) {
    qint64 state = 0, toCome = 1;
    if (!number(fields[2], state) || (count == 4 && !number(fields[3], toCome))) {
        m_damage = true;
        return;
    }
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    m_liveLines -= it->second.lines();
    it->second.state = static_cast<int32_t>(state);
    it->second.outputsToCome = static_cast<int32_t>(toCome);
    m_liveLines += it->second.lines();
}

void JournalReader::readRemoval(qint64 id) {
    if (const auto it = m_entries.find(id); it != m_entries.end()) {
        m_liveLines -= it->second.lines();
        m_entries.erase(it);
    }
    m_lostIds.remove(id);
}
