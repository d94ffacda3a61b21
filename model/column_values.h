#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <utility>
#include <vector>

// The columns a record writes, with their values, in the order of its
// statements. Column names are ASCII literals.
using ColumnValues = std::vector<std::pair<const char*, QVariant>>;

struct BoundStatement {
    QString text;
    QVariantList values;
};

// "INSERT INTO <table> (a, b) VALUES (?, ?)" with the values bound.
BoundStatement insertStatement(const QString& table, ColumnValues columns);
// "UPDATE <table> SET a = ?, b = ? WHERE id = ?" with the values and the id bound.
BoundStatement updateStatement(const QString& table, ColumnValues columns, int32_t id);
