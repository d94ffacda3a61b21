#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

#include "model/app_folders.h"
#include "model/lang.h"
#include "platform/plain_files.h"
#include "support/hostile_files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace {

void touch(const QString& path, const QByteArray& content = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

TEST(AppFolders, ProgramFolderIsMadeOnceUnderTheDataFolder) {
    TempHome home;
    ScriptedDialogs dialogs;
    const QString folder = preferences::applicationDataFolder();
    EXPECT_EQ(folder, home.programFolder());
    EXPECT_TRUE(QFileInfo(home.dataFolder() + "/selvane").isDir());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(preferences::applicationDataFolder(), folder);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(AppFolders, AFolderThatCannotBeHadShowsTheMessageEachTime) {
    TempHome home;
    ScriptedDialogs dialogs;
    // "selvane" taken by a file: the program folder cannot be made.
    touch(home.dataFolder() + "/selvane");
    EXPECT_EQ(preferences::applicationDataFolder(), "");
    EXPECT_EQ(preferences::zvGetTemporaryFolderItem(), "");
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].title, "");
    EXPECT_EQ(dialogs.shown()[0].message, "Det gick inte att hitta mappen för applikationsdata.");
    EXPECT_FALSE(dialogs.shown()[0].question);

    // A data folder that cannot be made: its parent is a file.
    dialogs.clear();
    touch(home.path() + "/file");
    qputenv("XDG_DATA_HOME", (home.path() + "/file/share").toUtf8());
    EXPECT_EQ(preferences::applicationDataFolder(), "");
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_ERROR_NO_APP_DATA_FOLDER()});
}

TEST(AppFolders, AMissingDataFolderIsMadePrivateWithItsParents) {
    TempHome home;
    ScriptedDialogs dialogs;
    const QString data = home.path() + "/fresh/.local/share";
    qputenv("XDG_DATA_HOME", data.toUtf8());
    EXPECT_EQ(preferences::applicationDataFolder(), data + "/selvane/Varnola");
    EXPECT_TRUE(QFileInfo(data + "/selvane/Varnola").isDir());
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString& made : {data, home.path() + "/fresh/.local"}) {
        SCOPED_TRACE(made.toStdString());
        EXPECT_EQ(QFileInfo(made).permissions() & (owner | others), owner);
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Two first starts at the same moment: each folder the other start makes
// between the look and the mkdir counts as made; anything else there does not.
TEST(AppFolders, AFolderMadeMeanwhileByAnotherStartCountsAsMade) {
    struct Checkpoint {
        explicit Checkpoint(std::function<void(const QString&)> run) {
            preferences::setFolderCheckpoint(std::move(run));
        }
        ~Checkpoint() { preferences::setFolderCheckpoint({}); }
    };
    TempHome home;
    ScriptedDialogs dialogs;
    const QString data = home.path() + "/fresh/share";
    qputenv("XDG_DATA_HOME", data.toUtf8());
    QStringList reached;
    {
        Checkpoint other([&](const QString& folder) {
            reached << folder;
            ASSERT_TRUE(QDir().mkdir(folder));
        });
        EXPECT_EQ(preferences::applicationDataFolder(), data + "/selvane/Varnola");
        EXPECT_EQ(QFileInfo(preferences::zvGetTemporaryFolderItem()).absolutePath(),
                  data + "/selvane/Varnola/tmp");
    }
    EXPECT_EQ(reached, (QStringList{home.path() + "/fresh", data, data + "/selvane",
                                    data + "/selvane/Varnola", data + "/selvane/Varnola/tmp"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A file made meanwhile where the program folder goes is no folder.
    TempHome second;
    Checkpoint other([](const QString& folder) {
        if (folder.endsWith("/Varnola")) touch(folder);
    });
    EXPECT_EQ(preferences::applicationDataFolder(), "");
    EXPECT_EQ(dialogs.messages(), QStringList{lang::kDIALOG_ERROR_NO_APP_DATA_FOLDER()});
}

TEST(AppFolders, WorkItemNamesCarryTheTimeStamp) {
    const std::pair<QDateTime, QString> cases[] = {
        {QDateTime(QDate(2011, 3, 5), QTime(9, 7, 2)), "vnl_temp20110305090702"},
        {QDateTime(QDate(2011, 11, 12), QTime(14, 30, 59)), "vnl_temp20111112143059"},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)), "vnl_temp20260101000000"},
    };
    for (const auto& [when, name] : cases)
        EXPECT_EQ(preferences::temporaryItemName(when), name);
}

TEST(AppFolders, WorkItemsAreFreshAndNeverReplaceAWrittenItem) {
    TempHome home;
    ScriptedDialogs dialogs;
    const QString tmp = home.programFolder() + "/tmp";
    ASSERT_FALSE(QFileInfo::exists(tmp));

    const QString first = preferences::zvGetTemporaryFolderItem();
    EXPECT_TRUE(QFileInfo(tmp).isDir());
    EXPECT_EQ(QFileInfo(first).absolutePath(), tmp);
    EXPECT_TRUE(
        QRegularExpression("^vnl_temp\\d{14}$").match(QFileInfo(first).fileName()).hasMatch());
    EXPECT_FALSE(QFileInfo::exists(first)); // the caller creates it

    touch(first, "in use");
    const QString second = preferences::zvGetTemporaryFolderItem();
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFileInfo::exists(second));
    QFile written(first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "in use");

    // A name already taken in the same second gets the next counter.
    const QString stamp = preferences::temporaryItemName(QDateTime::currentDateTime());
    touch(tmp + "/" + stamp);
    touch(tmp + "/" + stamp + "-1");
    const QString third = preferences::zvGetTemporaryFolderItem();
    EXPECT_FALSE(QFileInfo::exists(third));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(AppFolders, PurgeRemovesTheTemporaryFolderAndNothingElse) {
    TempHome home;
    ScriptedDialogs dialogs;
    // Nothing there yet: the purge creates nothing.
    preferences::PurgeTempfiles();
    EXPECT_FALSE(QFileInfo::exists(home.dataFolder() + "/selvane"));

    const QString program = preferences::applicationDataFolder();
    touch(program + "/Varnola.sqlite", "database");
    touch(program + "/other.txt");
    const QString item = preferences::zvGetTemporaryFolderItem();
    touch(item);
    QDir().mkpath(program + "/tmp/nested");
    touch(program + "/tmp/nested/file");
    // A link inside tmp to a folder outside it: the link goes, its target stays.
    QDir().mkpath(home.path() + "/outside");
    touch(home.path() + "/outside/keep");
    ASSERT_TRUE(QFile::link(home.path() + "/outside", program + "/tmp/link"));

    preferences::PurgeTempfiles();
    EXPECT_FALSE(QFileInfo::exists(program + "/tmp"));
    EXPECT_TRUE(QFileInfo::exists(program + "/Varnola.sqlite"));
    EXPECT_TRUE(QFileInfo::exists(program + "/other.txt"));
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/outside/keep"));

    preferences::PurgeTempfiles(); // again, with no temporary folder
    EXPECT_TRUE(QFileInfo(program).isDir());
    EXPECT_FALSE(QFileInfo::exists(program + "/tmp"));
    // A request after the purge makes the folder again.
    EXPECT_EQ(QFileInfo(preferences::zvGetTemporaryFolderItem()).absolutePath(), program + "/tmp");
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Whatever has the temporary folder's name and is not a folder (a link, a
// pipe, a file) is removed by the purge, never followed or waited on, and no
// work item is made through a link there.
TEST(AppFolders, ATemporaryFolderThatIsNotAFolderIsRemovedAndNeverUsed) {
    TempHome home;
    ScriptedDialogs dialogs;
    const QString program = preferences::applicationDataFolder();
    const QString tmp = program + "/tmp";
    for (const HostileCase& c : kHostileCases) {
        if (c.what == Hostile::folder) continue; // the folder of its own
        SCOPED_TRACE(c.name);
        QDir().mkpath(home.path() + "/outside");
        const QString outside = home.path() + "/outside/" + c.name;
        ASSERT_TRUE(plantHostile(c.what, tmp, outside));
        PipeWatchdog watchdog(tmp);
        preferences::PurgeTempfiles();
        EXPECT_FALSE(plainfiles::exists(tmp));
        EXPECT_EQ(plainfiles::exists(outside), c.what == Hostile::linkToFile);
        EXPECT_FALSE(watchdog.fired()) << "the purge waited on the pipe";
    }
    // A link to a folder that comes after the purge is never written through.
    ASSERT_TRUE(QFile::link(home.path() + "/outside", tmp));
    EXPECT_EQ(preferences::zvGetTemporaryFolderItem(), QString());
    EXPECT_EQ(QDir(home.path() + "/outside").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"a link to a file"});
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(AppFolders, PurgeFollowsNoLinkedProgramFolder) {
    TempHome home;
    QDir().mkpath(home.path() + "/elsewhere/Varnola/tmp");
    touch(home.path() + "/elsewhere/Varnola/tmp/keep");
    ASSERT_TRUE(QFile::link(home.path() + "/elsewhere", home.dataFolder() + "/selvane"));
    preferences::PurgeTempfiles();
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/elsewhere/Varnola/tmp/keep"));
}

} // namespace
