#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <utility>

// Makes a file unwritable for the calling thread while it lives, as a file
// whose write permission is taken away is for an ordinary user. Root writes
// whatever the permissions say, so under root the thread acts as the user
// "nobody" for file access meanwhile (the folders on the way are opened for
// others to pass through). Everything is put back at the end.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& file);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    QString m_file;
    QFile::Permissions m_permissions;
    QList<std::pair<QString, QFile::Permissions>> m_opened;
    bool m_asNobody = false;
};
