#include "read_only_file.h"

#include <QDir>
#include <QFileInfo>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
const QFile::Permissions kWrite =
    QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
} // namespace

ReadOnlyFile::ReadOnlyFile(const QString& file)
    : m_file(file), m_permissions(QFile::permissions(file)) {
    QFile::setPermissions(file, (m_permissions & ~kWrite) | QFile::ReadOther);
    if (geteuid() != 0) return;
    for (QDir dir = QFileInfo(file).absoluteDir();;) {
        const QString path = dir.absolutePath();
        const QFile::Permissions permissions = QFile::permissions(path);
        if (!(permissions & QFile::ExeOther)) {
            m_opened.append({path, permissions});
            QFile::setPermissions(path, permissions | QFile::ExeOther);
        }
        if (!dir.cdUp()) break;
    }
    // Affects this thread only, and only its file access.
    setfsgid(kNogroup);
    setfsuid(kNobody);
    m_asNobody = true;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (m_asNobody) {
        setfsuid(0);
        setfsgid(0);
    }
    for (const auto& [path, permissions] : m_opened)
        QFile::setPermissions(path, permissions);
    QFile::setPermissions(m_file, m_permissions);
}
