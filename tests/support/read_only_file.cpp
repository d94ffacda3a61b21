/*
 * Removes a file's write bits and switches file access to another user, undoing both in reverse.
 */
#include "read_only_file.h"

#include <QFileInfo>

namespace {
const QFile::Permissions kWrite =
    QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
} // namespace

ReadOnlyFile::ReadOnlyFile(const QString& file)
    : m_file(file), m_permissions(QFile::permissions(file)) {
    QFile::setPermissions(file, (m_permissions & ~kWrite) | QFile::ReadOther);
    m_asNobody.emplace(QFileInfo(file).absolutePath());
}

ReadOnlyFile::~ReadOnlyFile() {
    // The other user goes first, so the owner or root can restore the permissions.
    m_asNobody.reset();
    QFile::setPermissions(m_file, m_permissions);
}
