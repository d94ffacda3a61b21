#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <utility>
#include <vector>

// The columns a record writes, with their values, in the order of its
// statements.
using ColumnValues = std::vector<std::pair<QString, QVariant>>;

struct BoundStatement {
    QString text;
    QVariantList values;
};

// "INSERT INTO <table> (a, b) VALUES (?, ?)" with the values bound.
BoundStatement insertStatement(const QString& table, const ColumnValues& columns);
// "UPDATE <table> SET a = ?, b = ? WHERE id = ?" with the values and the id bound.
BoundStatement updateStatement(const QString& table, const ColumnValues& columns, int32_t id);
