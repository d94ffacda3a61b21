// How the program ends: the window's close and the menu's Quit, the settings
// saved, a run cancelled first; and the help page the Help menu opens.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "platform/app_identity.h"
#include "plist/settings_file.h"
#include "shell_fixture.h"
#include "support/read_only_folder.h"

namespace {

TEST_F(Shell, CloseAsksAndYesQuitsOnceWithTheTemporaryFolderPurgedAndSettingsSaved) {
    shell->Event_Open();
    QDir().mkpath(tmpFolder() + "/vnl_temp1");
    QFile::remove(preferences::settingsFile());

    dialogs.answer(1); // "Avbryt"
    mainWindow()->close();
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_TRUE(QFileInfo(tmpFolder()).isDir());

    dialogs.answer(0); // "Ja"
    mainWindow()->close();
    EXPECT_FALSE(mainWindow()->isVisible());
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(QFileInfo::exists(tmpFolder()));
    EXPECT_TRUE(QFileInfo(preferences::settingsFile()).isFile());
    EXPECT_EQ(dialogs.shown().size(), 2); // one question per close, none from the quit

    // Nothing more happens on a second request.
    shell->quit(3);
    shell->Event_Close();
    EXPECT_EQ(exits, QList<int>{0});
}

TEST_F(Shell, QuitFromTheMenuAsksNothing) {
    shell->Event_Open();
    QDir().mkpath(tmpFolder());
    EXPECT_TRUE(menuMain::instance()->dispatch("FileQuit"));
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_FALSE(mainWindow()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(tmpFolder()));
    EXPECT_TRUE(QFileInfo(preferences::settingsFile()).isFile());
}

// Settings that cannot be saved at the end are told once, however the end
// comes, and the file on disk stays as it was.
TEST_F(Shell, SettingsThatCannotBeSavedAreToldOnceAndTheFileIsKept) {
    QDir().mkpath(home.configFolder());
    const QByteArray before = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                              "version=\"1.0\">\n<dict>\n\t<key>k</key>\n\t<string>v</string>\n"
                              "</dict>\n</plist>\n";
    write(preferences::settingsFile(), before);
    shell->Event_Open();
    preferences::prefs->root->SetString("k", "w");
    ReadOnlyFolder readOnly(home.configFolder());
    if (!readOnly.holds()) GTEST_SKIP() << "nothing here can make a folder read-only";

    EXPECT_TRUE(menuMain::instance()->dispatch("FileQuit"));
    shell->Event_Close(); // as the end of the event loop sends it
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Inställningarna kunde inte sparas i \"" + preferences::settingsFile() +
                          "\". Filen som fanns där är oförändrad."});
    EXPECT_TRUE(bytesOf(preferences::settingsFile()) == before);
}

TEST_F(Shell, QuittingDuringARunCancelsTheRunFirst) {
    shell->Event_Open();
    QTemporaryDir target;
    storeSet("Lång", target.path(), "QuarkXPress 8.xx", 100, 120);
    mainWindow()->getAdSets();
    mainWindow()->listAd()->topLevelItem(0)->setSelected(true);
    RecordingEditors editors;
    editors.prepare = [](RecordingPageEditor&, int) {
        QTimer::singleShot(0, [] { menuMain::instance()->dispatch("FileQuit"); });
    };
    mainWindow()->btnRun()->click();
    EXPECT_FALSE(waitForRunEnd(*mainWindow()));
    ASSERT_EQ(editors.made.size(), 1);
    EXPECT_TRUE(editors.made[0].editor->callsOf("saveEps").isEmpty());
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(mainWindow()->worker()->isRunning());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(Shell, HelpOpensTheHelpPageBesideTheProgramEvenWhenItIsMissing) {
    QTemporaryDir program;
    appidentity::setProgramFolderOverride(program.path());
    EXPECT_TRUE(menuMain::instance()->dispatch("Hjälpvarnolahjälp"));
    appidentity::setProgramFolderOverride("");
    ASSERT_EQ(opened.urls.size(), 1);
#ifdef Q_OS_MACOS
    const QString expected = QDir::cleanPath(program.path() + "/../../helpfiles/index.html");
#else
    const QString expected = program.path() + "/helpfiles/index.html";
#endif
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(expected));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

} // namespace
