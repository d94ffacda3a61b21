#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// A map from text keys that keeps its keys in the order in which they were first
// entered and compares them ignoring letter case. Replacing a value keeps the
// key's place; a key removed and entered again goes to the end.
template <typename T>
class plistOrderedMap {
public:
    int count() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    bool contains(const QString& key) const { return m_positions.contains(fold(key)); }

    // The value under the key; a default value when the map does not hold it.
    T value(const QString& key, const T& fallback = T()) const {
        const auto found = m_positions.constFind(fold(key));
        return found == m_positions.constEnd() ? fallback : m_entries.at(*found).second;
    }

    // Inserts the key at the end, or replaces the value of the key it holds. A
    // held key keeps the letter case in which it was first entered.
    void set(const QString& key, const T& value) {
        const QString folded = fold(key);
        const auto found = m_positions.constFind(folded);
        if (found != m_positions.constEnd()) {
            m_entries[*found].second = value;
            return;
        }
        m_positions.insert(folded, m_entries.size());
        m_entries.append({key, value});
    }

    void remove(const QString& key) {
        const auto found = m_positions.constFind(fold(key));
        if (found == m_positions.constEnd()) return;
        m_entries.removeAt(*found);
        reindex();
    }

    // Gives a held key another name in its place. The new name must be free.
    void renameKey(const QString& key, const QString& newKey) {
        const auto found = m_positions.constFind(fold(key));
        if (found == m_positions.constEnd() || contains(newKey)) return;
        const qsizetype position = *found;
        m_positions.erase(found);
        m_entries[position].first = newKey;
        m_positions.insert(fold(newKey), position);
    }

    // The key and value at a position of the key order, 0 to count() - 1.
    QString keyAt(int position) const { return m_entries.at(position).first; }
    T valueAt(int position) const { return m_entries.at(position).second; }

    void clear() {
        m_entries.clear();
        m_positions.clear();
    }

private:
    static QString fold(const QString& key) { return key.toCaseFolded(); }
    void reindex() {
        m_positions.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i) m_positions.insert(fold(m_entries.at(i).first), i);
    }

    QList<std::pair<QString, T>> m_entries;
    QHash<QString, qsizetype> m_positions;
};
