#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// A map from text keys that keeps its keys in the order in which they were first
// entered and compares them ignoring letter case. Replacing a value keeps the
// key's place; a key removed and entered again goes to the end.
//
// Lookups, inserts, renames and removals take constant time: a small map is
// searched entry by entry and a larger one through a hash index; a removed
// entry only leaves a gap, and the gaps are closed up in one pass when they
// grow many or a position is asked for. Most nodes of a tree hold a few keys,
// so a small map allocates no index at all.
template <typename T> class plistOrderedMap {
public:
    int count() const { return static_cast<int>(m_entries.size() - m_gaps); }
    bool isEmpty() const { return count() == 0; }

    bool contains(const QString& key) const { return find(fold(key)) >= 0; }

    // The value under the key; a default value when the map does not hold it.
    T value(const QString& key, const T& fallback = T()) const {
        const qsizetype at = find(fold(key));
        return at < 0 ? fallback : m_entries.at(at).value;
    }

    // Inserts the key at the end, or replaces the value of the key it holds. A
    // held key keeps the letter case in which it was first entered.
    void set(const QString& key, const T& value) {
        QString folded = fold(key);
        const qsizetype at = find(folded);
        if (at >= 0) {
            m_entries[at].value = value;
            return;
        }
        if (m_indexed) m_positions.insert(folded, m_entries.size());
        m_entries.append({key, std::move(folded), value, true});
        if (!m_indexed && m_entries.size() > kScanned) buildIndex();
    }

    void remove(const QString& key) {
        const QString folded = fold(key);
        const qsizetype at = find(folded);
        if (at < 0) return;
        m_entries[at] = Entry{};
        if (m_indexed) m_positions.remove(folded);
        ++m_gaps;
        if (m_gaps > kScanned && m_gaps > m_entries.size() / 2) closeGaps();
    }

    // Gives a held key another name in its place. The new name must be free.
    void renameKey(const QString& key, const QString& newKey) {
        const QString folded = fold(key);
        const qsizetype at = find(folded);
        if (at < 0 || contains(newKey)) return;
        Entry& entry = m_entries[at];
        entry.key = newKey;
        entry.folded = fold(newKey);
        if (m_indexed) {
            m_positions.remove(folded);
            m_positions.insert(entry.folded, at);
        }
    }

    // The key and value at a position of the key order, 0 to count() - 1.
    QString keyAt(int position) const {
        closeGaps();
        return m_entries.at(position).key;
    }
    T valueAt(int position) const {
        closeGaps();
        return m_entries.at(position).value;
    }

    void clear() {
        m_entries.clear();
        m_positions.clear();
        m_indexed = false;
        m_gaps = 0;
    }

private:
    // Up to this many entries (gaps included) are searched one by one.
    static constexpr qsizetype kScanned = 8;

    struct Entry {
        QString key;
        QString folded;
        T value{};
        bool held = false;
    };

    static QString fold(const QString& key) { return key.toCaseFolded(); }

    // The entry's place in the list; -1 when the map does not hold the key.
    qsizetype find(const QString& folded) const {
        if (m_indexed) return m_positions.value(folded, -1);
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (m_entries.at(i).held && m_entries.at(i).folded == folded) return i;
        return -1;
    }

    void buildIndex() const {
        m_positions.clear();
        m_positions.reserve(m_entries.size() * 2);
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (m_entries.at(i).held) m_positions.insert(m_entries.at(i).folded, i);
        m_indexed = true;
    }

    void closeGaps() const {
        if (m_gaps == 0) return;
        qsizetype to = 0;
        for (qsizetype from = 0; from < m_entries.size(); ++from) {
            if (!m_entries.at(from).held) continue;
            if (to != from) m_entries[to] = std::move(m_entries[from]);
            ++to;
        }
        m_entries.resize(to);
        m_gaps = 0;
        if (m_indexed) buildIndex();
    }

    // Closing the gaps changes no key, value or order, so it may run from the
    // const readers.
    mutable QList<Entry> m_entries;
    mutable QHash<QString, qsizetype> m_positions;
    mutable bool m_indexed = false;
    mutable qsizetype m_gaps = 0;
};
