#include "plist/settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "model/app_folders.h"

namespace preferences {

std::unique_ptr<plist> prefs;

QString settingsFileName() {
    return QStringLiteral("se.selvane.varnola.plist");
}

QString settingsFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(settingsFileName());
}

void init() {
    prefs = std::make_unique<plist>(settingsFile());
    PurgeTempfiles();
}

void saveSettings() {
    if (!prefs) return;
    // On a fresh system the Preferences folder itself may be missing.
    QDir().mkpath(QFileInfo(prefs->savePath).absolutePath());
    prefs->Save();
}

void releaseSettings() {
    prefs.reset();
}

} // namespace preferences
