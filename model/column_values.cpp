/*
 * Builds INSERT and UPDATE texts with one "?" per column from a table name and its ordered column
 * names, and gathers the column values into a list in the same order. statementText keeps every
 * text it builds in a static list keyed by kind, table and column names, so a record saving many
 * rows builds each text once. valuesOf moves the values out after the text is found.
 * updateStatement adds the id as the last value, for the closing "WHERE id = ?".
 */
#include "model/column_values.h"

#include <cstring>

namespace {

enum class Kind { insert, update };

// A statement text for the table and the names of its columns. A record builds
// the same text for every row it saves, so each is built once.
const QString& statementText(Kind kind, const QString& table, const ColumnValues& columns) {
    struct Built {
        Kind kind;
        QString table;
        std::vector<const char*> names;
        QString text;
    };
    static std::vector<Built> built;
    const auto sameNames = [&](const Built& entry) {
        if (entry.kind != kind || entry.table != table || entry.names.size() != columns.size())
            return false;
        // Each name is compared by pointer first and by content only when the pointers differ. The
        // same literal therefore matches at once, and equal text in another literal still matches.
        for (size_t i = 0; i < columns.size(); ++i)
            if (entry.names[i] != columns[i].first &&
                std::strcmp(entry.names[i], columns[i].first) != 0)
                return false;
        return true;
    };
    for (const Built& entry : built)
        if (sameNames(entry)) return entry.text;

    Built entry{kind, table, {}, {}};
    QString& text = entry.text;
    if (kind == Kind::insert) {
        text = QLatin1String("INSERT INTO ") + table + QLatin1String(" (");
        // Columns "name" and "size" in table t give "INSERT INTO t (name, size) VALUES (?, ?)".
        for (size_t i = 0; i < columns.size(); ++i)
            text += QLatin1String(i > 0 ? ", " : "") + QLatin1String(columns[i].first);
        text += QLatin1String(") VALUES (");
        for (size_t i = 0; i < columns.size(); ++i)
            text += QLatin1String(i > 0 ? ", ?" : "?");
        text += QLatin1Char(')');
    } else {
        text = QLatin1String("UPDATE ") + table + QLatin1String(" SET ");
        // The same columns give "UPDATE t SET name = ?, size = ? WHERE id = ?".
        for (size_t i = 0; i < columns.size(); ++i)
            text += QLatin1String(i > 0 ? ", " : "") + QLatin1String(columns[i].first) +
                    QLatin1String(" = ?");
        text += QLatin1String(" WHERE id = ?");
    }
    for (const auto& column : columns)
        entry.names.push_back(column.first);
    built.push_back(std::move(entry));
    return built.back().text;
}

QVariantList valuesOf(ColumnValues&& columns) {
    QVariantList values;
    // One spare slot holds the id that updateStatement appends.
    values.reserve(static_cast<qsizetype>(columns.size()) + 1);
    for (auto& column : columns)
        values.append(std::move(column.second));
    return values;
}

} // namespace

BoundStatement insertStatement(const QString& table, ColumnValues columns) {
    // The text is looked up before the columns are moved into valuesOf, because the lookup reads
    // their names.
    const QString& text = statementText(Kind::insert, table, columns);
    return {text, valuesOf(std::move(columns))};
}

BoundStatement updateStatement(const QString& table, ColumnValues columns, int32_t id) {
    const QString& text = statementText(Kind::update, table, columns);
    BoundStatement statement{text, valuesOf(std::move(columns))};
    statement.values << id;
    return statement;
}
