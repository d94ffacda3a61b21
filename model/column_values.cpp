#include "model/column_values.h"

#include <QStringList>

BoundStatement insertStatement(const QString& table, const ColumnValues& columns) {
    QStringList names;
    QStringList marks;
    BoundStatement statement;
    for (const auto& [name, value] : columns) {
        names << name;
        marks << QStringLiteral("?");
        statement.values << value;
    }
    statement.text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, names.join(QStringLiteral(", ")),
                              marks.join(QStringLiteral(", ")));
    return statement;
}

BoundStatement updateStatement(const QString& table, const ColumnValues& columns, int32_t id) {
    QStringList assignments;
    BoundStatement statement;
    for (const auto& [name, value] : columns) {
        assignments << name + QStringLiteral(" = ?");
        statement.values << value;
    }
    statement.values << id;
    statement.text = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                         .arg(table, assignments.join(QStringLiteral(", ")));
    return statement;
}
