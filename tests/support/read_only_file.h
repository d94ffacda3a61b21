#pragma once

#include <QFile>
#include <QString>
#include <optional>

#include "another_user.h"

// Makes a file unwritable for the calling thread while it lives, as a file
// whose write permission is taken away is for an ordinary user. Root writes
// whatever the permissions say, so under root the thread acts as the user
// "nobody" for file access meanwhile (AnotherUser). Everything is put back at
// the end.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& file);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    QString m_file;
    QFile::Permissions m_permissions;
    std::optional<AnotherUser> m_asNobody;
};
