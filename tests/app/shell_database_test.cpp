// The start and the database: a first start, a database that is there,
// damaged or held by what is no file, and a data folder that is missing or
// cannot be written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <sqlite3.h>

#include "model/misc.h"
#include "platform/app_identity.h"
#include "platform/plain_files.h"
#include "plist/settings_file.h"
#include "postprocessing/hot_folder_journal.h"
#include "shell_fixture.h"
#include "support/hostile_files.h"
#include "support/read_only_file.h"
#include "support/read_only_folder.h"

namespace {

TEST_F(Shell, FirstStartCreatesTheDatabaseAndShowsAnEmptyList) {
    appidentity::setAppName("");
    shell->Event_Open();
    EXPECT_EQ(appidentity::appName(), "Varnola");
    // Message boxes and windows are titled by it, not by the executable.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Varnola");
    EXPECT_TRUE(QFileInfo(home.programFolder() + "/Varnola.sqlite").isFile());
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_EQ(mainWindow()->windowTitle(), "Uppsättningar");
    EXPECT_EQ(mainWindow()->listAd()->headerItem()->text(0), "Annons");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_FALSE(shell->quitRequested());
    EXPECT_TRUE(preferences::prefs);
    EXPECT_EQ(misc::fonts, misc::fontFamilies(QFontDatabase::families()));
}

TEST_F(Shell, AnExistingDatabaseIsOpenedAndListed) {
    makeDatabase();
    storeSet("Sparad", "", "");
    Db::closeDatabase();
    shell->Event_Open();
    EXPECT_EQ(rows(), QStringList{"Sparad"});
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(Shell, AGarbageDatabaseShowsBothMessagesInOrderAndAnEmptyList) {
    QDir().mkpath(home.programFolder());
    QFile garbage(home.programFolder() + "/Varnola.sqlite");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    shell->Event_Open();
    const QStringList messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 2);
    const QString prefix = "Det gick inte att få kontakt med databasen (felmeddelande: ";
    EXPECT_TRUE(messages[0].startsWith(prefix));
    // The database's own error text follows, and the parenthesis closes after it.
    EXPECT_GT(messages[0].size(), prefix.size() + 1);
    EXPECT_TRUE(messages[0].endsWith(')'));
    EXPECT_EQ(messages[1], "Ett fel inträffade när data skulle hämtas.");
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(exits.isEmpty());
}

// A database file that is not whole, as make leaves it at the database's name,
// and what a start says of it.
struct DamagedDatabase {
    const char* name;
    std::function<void(const QString& file)> make;
    bool readOnly;
    QStringList messages; // none: used as a new database; %1: the file
    QStringList rows;
};

void fileOfNoBytes(const QString& file) {
    QFile(file).open(QIODevice::WriteOnly);
}

void anotherProgramsDatabase(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE notes (id INTEGER, text TEXT);"
                 "INSERT INTO notes VALUES (1, 'keep')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void madeByAStartKilledBeforeItsCommit(const QString&) {
    Db::setCreationCheckpoint([] { return false; });
    AppShell killed([](int) {});
    killed.Event_Open();
    Db::setCreationCheckpoint({});
    Db::closeDatabase();
}

// What a start says where it cannot make the lock file in the folder.
QString lockFileNotMade(const QString& folder) {
    return "Låsfilen " + folder +
           "/Varnola.lock kunde inte skapas, så Varnola kan inte hindra att "
           "ett annat Varnola arbetar med samma data. Se till att den kan "
           "skapas och starta sedan om Varnola; till dess skapas annonserna "
           "utan efterbehandling.";
}

// A database file that is there at start but is not whole: each start either
// works on a new, empty database or says why it cannot, and a file that is not
// the program's own is left byte for byte as it was, through start and quit.
TEST_F(Shell, ADamagedDatabaseIsUsedAsNewOrShownWithItsReasonAndLeftAsItWas) {
    shell.reset();
    const QString noDb = "Det gick inte att få kontakt med databasen (felmeddelande: ";
    const QString getData = "Ett fel inträffade när data skulle hämtas.";
    const DamagedDatabase cases[] = {
        {"no bytes", fileOfNoBytes, false, {}, {}},
        {"another program's",
         anotherProgramsDatabase,
         false,
         {noDb + "no such table: ad_object_sets)", getData},
         {}},
        {"read-only",
         [this](const QString&) {
             makeDatabase();
             storeSet("Kampanj", "", "");
             Db::closeDatabase();
         },
         true,
         {"Uppsättningarna kan läsas men inte sparas: databasfilen är skrivskyddad (%1)."},
         {"Kampanj"}},
        {"made by a start that was killed before its commit",
         madeByAStartKilledBeforeItsCommit,
         false,
         {},
         {}},
    };
    for (const DamagedDatabase& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        ScriptedDialogs caseDialogs;
        QDir().mkpath(caseHome.programFolder());
        const QString file = caseHome.programFolder() + "/Varnola.sqlite";
        c.make(file);
        caseDialogs.clear();
        auto bytes = [&file] {
            QFile read(file);
            return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray("missing");
        };
        const QByteArray before = bytes();
        {
            std::optional<ReadOnlyFile> readOnly;
            if (c.readOnly) readOnly.emplace(file);
            AppShell start([](int) {});
            start.Event_Open();
            QStringList messages = caseDialogs.messages();
            // Root's file is made read-only by working as another user, who
            // cannot make the lock file beside it either.
            if (c.readOnly && messages.size() == c.messages.size() + 1) {
                EXPECT_EQ(messages.takeLast(), lockFileNotMade(caseHome.programFolder()));
            }
            EXPECT_EQ(messages, QStringList(c.messages).replaceInStrings("%1", file));
            ASSERT_NE(mainWindow(), nullptr);
            EXPECT_EQ(rows(), c.rows);
            if (c.messages.isEmpty()) {
                EXPECT_EQ(count("ad_objects"), 0);
                Db::sqlExecute("INSERT INTO ad_object_sets (name) VALUES ('Ny')");
                EXPECT_FALSE(Db::error()) << Db::errorMessage().toStdString();
            }
            start.Event_Close();
            Db::closeDatabase();
        }
        preferences::releaseSettings();
        if (!c.messages.isEmpty()) {
            EXPECT_TRUE(bytes() == before);
        }
        // No file of a database creation is left beside the database (the
        // hot-folder journal lives there as well).
        EXPECT_EQ(QDir(caseHome.programFolder()).entryList({"Varnola.sqlite*"}, QDir::Files),
                  QStringList{"Varnola.sqlite"});
    }
}

TEST_F(Shell, WithoutAnApplicationDataFolderItSaysSoAndEndsWithoutAWindow) {
    QFile blocker(home.path() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());

    shell->Event_Open();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Det gick inte att hitta mappen för applikationsdata."});
    EXPECT_TRUE(shell->quitRequested());
    EXPECT_EQ(shell->exitCode(), 0);
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(Db::Dbase(), nullptr);
}

// The database's name, or one that SQLite keeps beside it (its journal, its
// write-ahead log and that log's index), held by what is not a file (a link, a
// folder, a pipe) is told by its path and what it is, before the database
// opens, and left as it is: nothing is written through it, the start never
// waits on it, and the window opens without the database. A database that is
// there is left byte for byte; at a first start none is made.
TEST_F(Shell, ADatabaseNameOrOneBesideItThatIsNotAFileIsToldAndLeft) {
    shell.reset();
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        for (const bool stored : {true, false}) {
            if (*suffix == '\0' && stored) continue;
            for (const HostileCase& c : kHostileCases) {
                SCOPED_TRACE(std::string("Varnola.sqlite") + suffix + (stored ? ", stored" : "") +
                             ", " + c.name);
                TempHome caseHome;
                ScriptedDialogs caseDialogs;
                QTemporaryDir elsewhere;
                QDir().mkpath(caseHome.programFolder());
                const QString database = caseHome.programFolder() + "/Varnola.sqlite";
                if (stored) {
                    makeDatabase();
                    storeSet("Sparad", "", "");
                    Db::closeDatabase();
                }
                const QByteArray databaseBytes = bytesOf(database);
                const QString hostile = database + suffix;
                const QString outside = elsewhere.filePath("user");
                ASSERT_TRUE(plantHostile(c.what, hostile, outside));
                // An empty file, which SQLite would take for a new database.
                if (c.what == Hostile::linkToFile && *suffix == '\0') write(outside, "");
                const QByteArray outsideBefore = bytesOf(outside);
                const plainfiles::Kind kind = plainfiles::kindOf(hostile);
                PipeWatchdog watchdog(hostile);
                {
                    AppShell start([](int) {});
                    start.Event_Open();
                    EXPECT_EQ(
                        caseDialogs.messages(),
                        (QStringList{"Det gick inte att få kontakt med databasen (felmeddelande: " +
                                         hostile + " är " + c.told + ")",
                                     "Ett fel inträffade när data skulle hämtas."}));
                    ASSERT_NE(mainWindow(), nullptr);
                    EXPECT_TRUE(mainWindow()->isVisible());
                    EXPECT_TRUE(rows().isEmpty());
                    start.quit(0);
                }
                preferences::releaseSettings();
                EXPECT_EQ(plainfiles::kindOf(hostile), kind);
                EXPECT_FALSE(watchdog.fired()) << "the start waited on the pipe";
                if (*suffix != '\0') {
                    EXPECT_TRUE(bytesOf(database) == databaseBytes);
                }
                EXPECT_TRUE(bytesOf(outside) == outsideBefore);
            }
        }
    }
}

// A program folder that cannot be written holds neither the lock file nor the
// database's changes: the start says so once, as what it is, and opens no
// journal; the list shows the sets, and a save that fails says why again.
TEST_F(Shell, AProgramFolderThatCannotBeWrittenIsToldOnceAndEverySaveSaysWhy) {
    makeDatabase();
    storeSet("Kampanj", "", "");
    Db::closeDatabase();
    ReadOnlyFolder readOnly(home.programFolder());
    if (!readOnly.holds()) GTEST_SKIP() << "nothing here can make a folder read-only";

    shell->Event_Open();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Mappen " + home.programFolder() +
                          " är skrivskyddad: uppsättningarna kan läsas men inte sparas, och "
                          "annonserna skapas utan efterbehandling. Gör mappen skrivbar och starta "
                          "sedan om Varnola."});
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_EQ(rows(), QStringList{"Kampanj"});
    EXPECT_EQ(HotFolderJournal::current(), nullptr);
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(lockFile()));

    dialogs.clear();
    zvAdObjectSet set;
    set.name = "Ny";
    EXPECT_FALSE(set.saveNew());
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Ett fel inträffade när data skulle sparas. Uppsättningarna kan läsas "
                          "men inte sparas: databasfilens mapp är skrivskyddad (" +
                          home.programFolder() + ")."});
}

} // namespace
