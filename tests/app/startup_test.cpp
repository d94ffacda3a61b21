// The real application object, started and quit as the program is, in a home of
// temporary folders. An executable of its own: the application object is the
// process's one QApplication, made by the test and not by a test main.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/main_window.h"
#include "app/menu_main.h"
#include "generation/file_types.h"
#include "model/app_folders.h"
#include "model/db.h"
#include "plist/settings_file.h"

namespace {

// The temporary home; set by main.
QString home;

TEST(Startup, TheProgramStartsInAnEmptyHomeAndQuitsCleanly) {
    const QString programFolder = home + "/data/selvane/Varnola";
    {
        // As the program's main does.
        FileTypes1::Initialize();
        int argc = 1;
        char name[] = "varnola";
        char* argv[] = {name, nullptr};
        App app(argc, argv);
        ASSERT_EQ(App::instance(), &app);
        EXPECT_TRUE(app.AppName().isEmpty());

        // The first turn of the event loop comes after the Open event.
        bool opened = false;
        QTimer::singleShot(0, &app, [&] {
            opened = true;
            EXPECT_EQ(app.AppName(), "Varnola");
            EXPECT_TRUE(QFileInfo(programFolder + "/Varnola.sqlite").isFile());
            auto sets = Db::sqlSelect("SELECT count(*) FROM ad_object_sets");
            EXPECT_TRUE(sets && !sets->eof()) << Db::errorMessage().toStdString();
            frmMain* window = frmMain::current();
            EXPECT_TRUE(window && window->isVisible());
            EXPECT_TRUE(preferences::prefs);
            EXPECT_TRUE(QFileInfo(programFolder + "/Varnola.lock").isFile());
            // Something in the temporary folder for the quit to purge.
            QFile item(preferences::zvGetTemporaryFolderItem());
            EXPECT_TRUE(item.open(QIODevice::WriteOnly));
            item.close();
            EXPECT_TRUE(QFileInfo(programFolder + "/tmp").isDir());
            menuMain::instance()->item("FileQuit")->trigger();
        });
        // A message box would wait for an answer that never comes.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the program did not quit";
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            QCoreApplication::exit(1);
        });
        watchdog.start(60000);

        EXPECT_EQ(app.run(), 0);
        EXPECT_TRUE(opened);
        EXPECT_FALSE(frmMain::current() && frmMain::current()->isVisible());
        EXPECT_FALSE(QFileInfo::exists(programFolder + "/tmp"));
        EXPECT_TRUE(QFileInfo(home + "/config/" + preferences::settingsFileName()).isFile());
    }
    // The next start finds the data home free.
    EXPECT_FALSE(QFileInfo::exists(programFolder + "/Varnola.lock"));
    // Everything of the program has gone with the application object.
    EXPECT_EQ(Db::Dbase(), nullptr);
    EXPECT_FALSE(preferences::prefs);
    EXPECT_EQ(frmMain::current(), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    if (!folder.isValid()) return 2;
    home = folder.path();
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + "/runtime").toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
