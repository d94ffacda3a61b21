#pragma once

#include <QStringList>
#include <QTreeWidget>

// The texts of a list's rows, first column, from the top.
inline QStringList rowTexts(const QTreeWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}
