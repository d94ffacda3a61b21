#include "plist/settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "model/app_folders.h"
#include "model/dialogs.h"
#include "model/file_kind_text.h"
#include "model/lang.h"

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

bool saveSettings() {
    if (!prefs) return true;
    // On a fresh system the Preferences folder itself may be missing.
    QDir().mkpath(QFileInfo(prefs->savePath).absolutePath());
    if (prefs->Save()) return true;
    const QString file = prefs->isBinary ? prefs->org : prefs->savePath;
    // A failed save leaves what was there as it was: an earlier file is
    // spoken of only when there is one.
    const QString kind = filekinds::text(prefs->kind);
    const QString told = !kind.isEmpty() ? lang::kDIALOG_SETTINGS_NOT_A_FILE().arg(file, kind)
                         : QFileInfo(file).isFile()
                             ? lang::kDIALOG_SETTINGS_NOT_SAVED().arg(file)
                             : lang::kDIALOG_SETTINGS_NOT_SAVED_NEW().arg(file);
    dialogs::DisplayDialog(QString(), told);
    return false;
}

void releaseSettings() {
    prefs.reset();
}

} // namespace preferences
