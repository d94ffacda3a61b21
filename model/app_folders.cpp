#include "model/app_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>
#include <optional>

#include "model/dialogs.h"
#include "model/lang.h"
#include "platform/app_identity.h"
#include "platform/plain_files.h"

namespace preferences {
namespace {
const QString kMakerFolder = QStringLiteral("selvane");
const QString kTemporaryFolder = QStringLiteral("tmp");
const QString kWorkItemPrefix = QStringLiteral("vnl_temp");

QString platformDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

std::function<void(const QString&)>& folderCheckpoint() {
    static std::function<void(const QString&)> checkpoint;
    return checkpoint;
}

// The folder, made when missing (with the permissions given, if any). Another
// start of the program may make it between the look and the mkdir: a folder
// that is there after a failed mkdir counts as made. False when it cannot be had.
bool ensureFolder(const QString& path, std::optional<QFile::Permissions> permissions = {}) {
    if (QFileInfo(path).isDir()) return true;
    if (folderCheckpoint()) folderCheckpoint()(path);
    const bool made = permissions ? QDir().mkdir(path, *permissions) : QDir().mkdir(path);
    return made || QFileInfo(path).isDir();
}

// The platform's data folder, made with its missing parents when it is not
// there yet, private to the user (0700) as the XDG base-directory rules ask.
// False when it cannot be had; a relative path is none.
bool ensureDataFolder(const QString& path) {
    if (QFileInfo(path).isDir()) return true;
    if (QDir::isRelativePath(path)) return false;
    const QString parent = QFileInfo(QDir::cleanPath(path)).absolutePath();
    if (parent != QDir::cleanPath(path) && !ensureDataFolder(parent)) return false;
    return ensureFolder(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString failure() {
    dialogs::DisplayDialog(QString(), lang::kDIALOG_ERROR_NO_APP_DATA_FOLDER());
    return QString();
}

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}
} // namespace

QString applicationDataFolder() {
    const QString base = platformDataFolder();
    if (base.isEmpty() || !ensureDataFolder(base)) return failure();
    const QString appName = appidentity::appName();
    if (appName.isEmpty()) return failure();
    const QString maker = QDir(base).absoluteFilePath(kMakerFolder);
    if (!ensureFolder(maker)) return failure();
    const QString program = QDir(maker).absoluteFilePath(appName);
    if (!ensureFolder(program)) return failure();
    return program;
}

QString temporaryItemName(const QDateTime& when) {
    const QDate date = when.date();
    const QTime time = when.time();
    return kWorkItemPrefix + twoDigits(date.year()) + twoDigits(date.month()) +
           twoDigits(date.day()) + twoDigits(time.hour()) + twoDigits(time.minute()) +
           twoDigits(time.second());
}

QString zvGetTemporaryFolderItem() {
    const QString program = applicationDataFolder();
    if (program.isEmpty()) return QString();
    const QString temporary = QDir(program).absoluteFilePath(kTemporaryFolder);
    // Work items are made in the program's own folder, never through a link.
    if (!ensureFolder(temporary) || plainfiles::kindOf(temporary) != plainfiles::Kind::folder)
        return QString();
    const QDir folder(temporary);
    const QString name = temporaryItemName(QDateTime::currentDateTime());
    QString item = folder.absoluteFilePath(name);
    for (int counter = 1; QFileInfo::exists(item) || QFileInfo(item).isSymLink(); ++counter)
        item = folder.absoluteFilePath(name + QLatin1Char('-') + QString::number(counter));
    return item;
}

void setFolderCheckpoint(std::function<void(const QString& folder)> checkpoint) {
    folderCheckpoint() = std::move(checkpoint);
}

void PurgeTempfiles() {
    const QString base = platformDataFolder();
    const QString appName = appidentity::appName();
    if (base.isEmpty() || appName.isEmpty() || QDir::isRelativePath(base) ||
        !QFileInfo(base).isDir())
        return;
    const QString maker = QDir(base).absoluteFilePath(kMakerFolder);
    const QString program = QDir(maker).absoluteFilePath(appName);
    // A maker or program folder that is a link would lead the removal elsewhere.
    if (QFileInfo(maker).isSymLink() || QFileInfo(program).isSymLink()) return;
    const QString temporary = QDir(program).absoluteFilePath(kTemporaryFolder);
    switch (plainfiles::kindOf(temporary)) {
    case plainfiles::Kind::missing:
        break;
    case plainfiles::Kind::folder:
        // removeRecursively() removes links inside without following them.
        QDir(temporary).removeRecursively();
        break;
    default:
        // A file, a link (not where it leads), a pipe: the name is the program's.
        plainfiles::remove(temporary);
        break;
    }
}

} // namespace preferences
