/*
 * When running as root, gives others pass-through permission on the given folder and every folder
 * above it, recording each one changed. It then switches the calling thread's file-system group
 * and user to nobody's. The destructor switches back to root first and then restores the recorded
 * permissions.
 */
#include "another_user.h"

#include <QDir>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
} // namespace

AnotherUser::AnotherUser(const QString& folder) {
    // Anyone but root cannot switch users, so nothing is changed and acting() stays false.
    if (geteuid() != 0) return;
    for (QDir dir(folder);;) {
        const QString path = dir.absolutePath();
        const QFile::Permissions permissions = QFile::permissions(path);
        if (!(permissions & QFile::ExeOther)) {
            m_opened.append({path, permissions});
            QFile::setPermissions(path, permissions | QFile::ExeOther);
        }
        // cdUp fails at the file-system root, which ends the walk.
        if (!dir.cdUp()) break;
    }
    // Affects this thread only, and only its file access.
    setfsgid(kNogroup);
    setfsuid(kNobody);
    m_acting = true;
}

AnotherUser::~AnotherUser() {
    if (m_acting) {
        // Root is restored before the permissions, because nobody may not change the mode of
        // folders it does not own.
        setfsuid(0);
        setfsgid(0);
    }
    for (const auto& [path, permissions] : m_opened)
        QFile::setPermissions(path, permissions);
}
