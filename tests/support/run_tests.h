#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/app_identity.h"

// The body of every test executable's main: the offscreen platform (unless the
// caller chose one), the user's data and configuration folders in a temporary
// folder, so that no test touches the real home, and then the application
// object (QGuiApplication for the core tests, QApplication for the windows).
template <class Application> int runTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toUtf8());
    Application app(argc, argv);
    appidentity::setAppName(QStringLiteral("Varnola"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
