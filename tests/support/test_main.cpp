// The main of every test executable: a QApplication on the offscreen platform
// (unless the caller chose one), and the user's data and configuration folders
// in a temporary folder, so that no test touches the real home.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/app_identity.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toUtf8());
    QApplication app(argc, argv);
    appidentity::setAppName(QStringLiteral("Varnola"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
