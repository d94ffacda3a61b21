#pragma once

#include <QDir>
#include <QDirIterator>
#include <QStringList>

// Every file below the folder, hidden ones too, as sorted paths relative to it.
inline QStringList filesBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}
