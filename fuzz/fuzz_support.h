#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A private folder for the files one fuzz target writes: in memory where the
// system has /dev/shm (the saves sync their files), removed at exit.
inline const QString& workFolder() {
    static QTemporaryDir folder(QDir("/dev/shm").exists()
                                    ? QStringLiteral("/dev/shm/varnola-fuzz-XXXXXX")
                                    : QDir::temp().filePath(QStringLiteral("varnola-fuzz-XXXXXX")));
    static const QString path = folder.path();
    return path;
}
