#pragma once

#include <QString>

#include "model/db.h"

// The number of rows in a table of the open database; -1 when it cannot be read.
inline int count(const QString& table) {
    auto rows = Db::sqlSelect("SELECT count(*) FROM " + table);
    return rows && !rows->eof() ? rows->field(rows->columns().first())->integerValue() : -1;
}
