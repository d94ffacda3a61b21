/*
 * Keeps the application name and an optional program folder override in function-local statics,
 * and otherwise derives the program folder, and the "Resources" folder inside it, from the
 * executable's own path.
 */
#include "platform/app_identity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace appidentity {
namespace {
QString& nameStore() {
    static QString name;
    return name;
}
QString& programFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString appName() {
    return nameStore();
}

void setAppName(const QString& name) {
    nameStore() = name;
}

QString programFolder() {
    if (!programFolderOverride().isEmpty()) return programFolderOverride();
    QFileInfo executable(QCoreApplication::applicationFilePath());
    QDir dir = executable.absoluteDir();
    // An executable at the file system root has no parent folder, so both the program folder and
    // the resource folder come back empty.
    if (!dir.cdUp()) return QString();
    return dir.absolutePath();
}

QString resourceFolder() {
    const QString folder = programFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Resources"));
}

void setProgramFolderOverride(const QString& folder) {
    programFolderOverride() = folder;
}

} // namespace appidentity
