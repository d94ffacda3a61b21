#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

#include "app/app_shell.h"
#include "app_fixture.h"
#include "model/instance_lock.h"
#include "model/misc.h"
#include "platform/app_identity.h"
#include "platform/plain_files.h"
#include "plist/settings_file.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "support/hostile_files.h"
#include "support/read_only_file.h"
#include "support/read_only_folder.h"

namespace {

// The shell with its exits recorded instead of ending the test's event loop.
class Shell : public AppFixture {
protected:
    void SetUp() override {
        misc::fonts.clear();
        shell = std::make_unique<AppShell>([this](int code) { exits << code; });
        shell->bindMenu();
    }
    void TearDown() override {
        shell.reset();
        preferences::releaseSettings();
        AppFixture::TearDown();
    }

    frmMain* mainWindow() const { return frmMain::current(); }
    QStringList rows() const {
        QStringList texts;
        for (int i = 0; i < mainWindow()->listAd()->topLevelItemCount(); ++i)
            texts << mainWindow()->listAd()->topLevelItem(i)->text(0);
        return texts;
    }
    QString tmpFolder() const { return home.programFolder() + "/tmp"; }
    QString lockFile() const { return home.programFolder() + "/Varnola.lock"; }
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    QList<int> exits;
    std::unique_ptr<AppShell> shell;
};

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

// A database file that is there at start but is not whole: each start either
// works on a new, empty database or says why it cannot, and a file that is not
// the program's own is left byte for byte as it was, through start and quit.
TEST_F(Shell, ADamagedDatabaseIsUsedAsNewOrShownWithItsReasonAndLeftAsItWas) {
    shell.reset();
    const QString noDb = "Det gick inte att få kontakt med databasen (felmeddelande: ";
    const QString getData = "Ett fel inträffade när data skulle hämtas.";
    struct Case {
        const char* name;
        std::function<void(const QString& file)> make;
        bool readOnly;
        QStringList messages; // none: used as a new database; %1: the file
        QStringList rows;
    };
    const Case cases[] = {
        {"no bytes",
         [](const QString& file) { QFile(file).open(QIODevice::WriteOnly); },
         false,
         {},
         {}},
        {"another program's",
         [](const QString& file) {
             sqlite3* db = nullptr;
             sqlite3_open(QFile::encodeName(file).constData(), &db);
             sqlite3_exec(db,
                          "CREATE TABLE notes (id INTEGER, text TEXT);"
                          "INSERT INTO notes VALUES (1, 'keep')",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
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
         [](const QString&) {
             Db::setCreationCheckpoint([] { return false; });
             AppShell killed([](int) {});
             killed.Event_Open();
             Db::setCreationCheckpoint({});
             Db::closeDatabase();
         },
         false,
         {},
         {}},
    };
    for (const Case& c : cases) {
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
            if (c.readOnly && messages.size() == c.messages.size() + 1 &&
                messages.last().startsWith("Låsfilen "))
                messages.removeLast();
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

// The first program has its database, journal, settings and temporary files;
// a second start on the same data says so and leaves every one of them as it
// was, also through the Close event that the end of the event loop sends.
TEST_F(Shell, ASecondStartWhileTheFirstRunsSaysSoAndTouchesNothing) {
    makeDatabase();
    storeSet("Första", "", "");
    Db::closeDatabase();
    const QString journalFile = HotFolderJournal::fileIn(home.programFolder());
    {
        HotFolderJournal earlier(journalFile);
        ASSERT_TRUE(earlier.open());
        HotFolderRecord record;
        record.name = "Ad.eps";
        record.tempName = "tmp-0-03151407-00001.pdf";
        earlier.add(record);
    }
    write(preferences::settingsFile(), "the first program's settings");
    QDir().mkpath(tmpFolder());
    write(tmpFolder() + "/vnl_temp1", "in use");
    const QString database = home.programFolder() + "/Varnola.sqlite";
    const QByteArray databaseBytes = bytesOf(database);
    const QByteArray journalBytes = bytesOf(journalFile);
    const QByteArray settingsBytes = bytesOf(preferences::settingsFile());
    QLockFile first(lockFile());
    ASSERT_TRUE(first.tryLock(0));

    shell->Event_Open();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, "");
    EXPECT_EQ(dialogs.shown()[0].message, "Varnola är redan igång.");
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_TRUE(shell->quitRequested());
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(Db::Dbase(), nullptr);
    EXPECT_EQ(HotFolderJournal::current(), &journal.journal()); // none of its own
    EXPECT_FALSE(preferences::prefs);
    EXPECT_TRUE(misc::fonts.isEmpty());

    shell->Event_Close(); // as the end of the event loop sends it
    shell.reset();
    EXPECT_TRUE(bytesOf(database) == databaseBytes);
    EXPECT_TRUE(bytesOf(journalFile) == journalBytes);
    EXPECT_TRUE(bytesOf(preferences::settingsFile()) == settingsBytes);
    EXPECT_EQ(bytesOf(tmpFolder() + "/vnl_temp1"), "in use");
    QStringList files = QDir(home.programFolder()).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Varnola.lock", "Varnola.sqlite", "hotfolder.journal"}));
    EXPECT_TRUE(first.isLocked());
    EXPECT_EQ(dialogs.shown().size(), 1);
}

// A database name held by what is not a file (a link, a folder, a pipe) is
// told by its path and what it is and left as it is: nothing is written through
// it and the start never waits; the window opens without the database.
TEST_F(Shell, ADatabaseNameThatIsNotAFileIsToldAndLeft) {
    shell.reset();
    for (const HostileCase& c : kHostileCases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        ScriptedDialogs caseDialogs;
        QTemporaryDir elsewhere;
        QDir().mkpath(caseHome.programFolder());
        const QString file = caseHome.programFolder() + "/Varnola.sqlite";
        // An empty file, which SQLite would take for a new database.
        ASSERT_TRUE(plantHostile(c.what, file, elsewhere.filePath("user")));
        if (c.what == Hostile::linkToFile) write(elsewhere.filePath("user"), "");
        PipeWatchdog watchdog(file);
        {
            AppShell start([](int) {});
            start.Event_Open();
            EXPECT_EQ(caseDialogs.messages(),
                      (QStringList{"Det gick inte att få kontakt med databasen (felmeddelande: " +
                                       file + " är " + c.told + ")",
                                   "Ett fel inträffade när data skulle hämtas."}));
            ASSERT_NE(mainWindow(), nullptr);
            EXPECT_TRUE(mainWindow()->isVisible());
            start.quit(0);
        }
        preferences::releaseSettings();
        EXPECT_EQ(QFileInfo(file).isSymLink(),
                  c.what != Hostile::folder && c.what != Hostile::pipe);
        EXPECT_EQ(bytesOf(elsewhere.filePath("user")),
                  c.what == Hostile::linkToFile ? QByteArray() : QByteArray("missing"));
        EXPECT_FALSE(watchdog.fired()) << "the start waited on the pipe";
    }
}

// The time against which lock files are judged old, fixed for one test.
class FixedLockClock {
public:
    explicit FixedLockClock(const QDateTime& now)
        : m_previous(InstanceLock::setClock([now] { return now; })) {}
    ~FixedLockClock() { InstanceLock::setClock(m_previous); }
    FixedLockClock(const FixedLockClock&) = delete;
    FixedLockClock& operator=(const FixedLockClock&) = delete;

private:
    InstanceLock::Clock m_previous;
};

// The free space that lock files see, fixed for one test.
class FixedLockDisk {
public:
    explicit FixedLockDisk(qint64 bytes)
        : m_previous(InstanceLock::setFreeSpace([bytes](const QString&) { return bytes; })) {}
    ~FixedLockDisk() { InstanceLock::setFreeSpace(m_previous); }
    FixedLockDisk(const FixedLockDisk&) = delete;
    FixedLockDisk& operator=(const FixedLockDisk&) = delete;

private:
    InstanceLock::FreeSpace m_previous;
};

// What is at the lock's name decides whether a start goes on. A lock whose
// owner cannot be read (a power cut right after a start leaves it empty) is
// taken over once it is older than writing it takes, counted from now where it
// is dated ahead of the clock, and a killed program's lock at once; a running
// program's lock and one made on another computer turn the start away,
// touching nothing of the data home. A lock taken over is held while the
// program runs and removed at its end. Anything that is not a regular file,
// and a killed program's lock on a full disk, is told and left as it is: the
// start goes on without a lock and without post-processing, and never waits.
TEST_F(Shell, TheLockFileDecidesWhetherAStartGoesOn) {
    shell.reset();
    QProcess ended;
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted());
    const QByteArray deadPid = QByteArray::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    // QLockFile's own format: pid, program, host name, host id, boot id.
    const QByteArray thisHost = QSysInfo::machineHostName().toUtf8() + "\n" +
                                QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() +
                                "\n";
    const QByteArray otherHost =
        "ritbordet\n0123456789abcdef0123456789abcdef\n" + QSysInfo::bootUniqueId() + "\n";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    FixedLockClock clock(now);
    using Outcome = InstanceLock::Outcome;
    const QString running = "Varnola är redan igång.";
    const auto notAFile = [](const char* what) {
        return QString("Låsfilen %1 är ") + what +
               ", så Varnola kan inte hindra att ett annat Varnola arbetar med samma data. Tills "
               "den tas bort och programmet startas om skapas annonserna utan efterbehandling.";
    };
    QTemporaryDir elsewhere;
    const auto linkTo = [](const QString& target) {
        return [target](const QString& file) { return QFile::link(target, file); };
    };
    const auto pipe = [](const QString& file) {
        return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0;
    };
    struct Case {
        const char* name;
        QByteArray contents;
        bool heldHere; // held by a QLockFile of this process instead
        int age;       // seconds since the file was written
        Outcome outcome;
        QString message; // %1 the lock file; empty: the start goes on
        // Made at the lock's name in place of a file with the contents.
        std::function<bool(const QString& file)> other = {};
        qint64 freeSpace = -1; // bytes free on the disk; -1 as it is
    };
    const Case cases[] = {
        {"empty, old", "", false, 60, Outcome::taken, {}},
        {"empty, fresh", "", false, 1, Outcome::heldByAnother, running},
        {"empty, dated ahead of the clock", "", false, -3600, Outcome::heldByAnother, running},
        {"garbage, old", "\x01\x02not a lock\n", false, 60, Outcome::taken, {}},
        {"garbage, fresh", "\x01\x02not a lock\n", false, 1, Outcome::heldByAnother, running},
        {"another host", "4242\nvarnola\n" + otherHost, false, 3600, Outcome::heldOnAnotherHost,
         "Varnola är redan igång på datorn \"ritbordet\" med samma data. Om Varnola inte längre "
         "är igång där: ta bort filen %1 och starta Varnola igen."},
        {"this host, program gone",
         deadPid + "\nvarnola\n" + thisHost,
         false,
         1,
         Outcome::taken,
         {}},
        {"this host, program gone, disk full",
         deadPid + "\nvarnola\n" + thisHost,
         false,
         1,
         Outcome::noRoom,
         "Låsfilen %1 lämnades av ett Varnola som inte längre är igång och kan inte ersättas: "
         "disken är full. Tills det finns plats och programmet startas om skapas annonserna utan "
         "efterbehandling.",
         {},
         0},
        {"this host, program running", {}, true, 3600, Outcome::heldByAnother, running},
        {"a folder",
         {},
         false,
         0,
         Outcome::notAFile,
         notAFile("en mapp"),
         [](const QString& file) { return QDir().mkdir(file); }},
        {"a dangling link",
         {},
         false,
         0,
         Outcome::notAFile,
         notAFile("en symbolisk länk"),
         linkTo(elsewhere.filePath("nowhere"))},
        {"a link to a device that never ends",
         {},
         false,
         0,
         Outcome::notAFile,
         notAFile("en symbolisk länk"),
         linkTo("/dev/zero")},
        {"a pipe", {}, false, 0, Outcome::notAFile, notAFile("en namngiven pipe"), pipe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        ScriptedDialogs caseDialogs;
        FixedLockDisk disk(c.freeSpace);
        QDir().mkpath(caseHome.programFolder());
        const QString file = InstanceLock::fileIn(caseHome.programFolder(), "Varnola");
        QLockFile runningHere(file);
        auto plant = [&] {
            if (c.other) {
                ASSERT_TRUE(plainfiles::exists(file) || c.other(file));
                return;
            }
            if (c.heldHere)
                ASSERT_TRUE(runningHere.isLocked() || runningHere.tryLock(0));
            else
                write(file, c.contents);
            QFile planted(file);
            ASSERT_TRUE(planted.open(QIODevice::ReadWrite));
            ASSERT_TRUE(
                planted.setFileTime(now.addSecs(-c.age), QFileDevice::FileModificationTime));
        };
        plant();
        const plainfiles::Kind kind = plainfiles::kindOf(file);
        std::optional<PipeWatchdog> watchdog;
        if (kind == plainfiles::Kind::pipe) watchdog.emplace(file);
        {
            InstanceLock lock(file);
            EXPECT_EQ(lock.take(), c.outcome);
        }
        plant(); // a lock taken over went with its holder
        const QByteArray before = c.other ? QByteArray() : bytesOf(file);

        QList<int> caseExits;
        auto start = std::make_unique<AppShell>([&caseExits](int code) { caseExits << code; });
        start->Event_Open();
        const QStringList told = c.message.isEmpty()
                                     ? QStringList()
                                     : QStringList{QString(c.message).replace("%1", file)};
        EXPECT_EQ(caseDialogs.messages(), told);
        if (c.outcome == Outcome::heldByAnother || c.outcome == Outcome::heldOnAnotherHost) {
            EXPECT_EQ(caseExits, QList<int>{0});
            EXPECT_EQ(mainWindow(), nullptr);
            EXPECT_EQ(Db::Dbase(), nullptr);
            EXPECT_FALSE(preferences::prefs);
            EXPECT_TRUE(misc::fonts.isEmpty());
            start->Event_Close(); // as the end of the event loop sends it
            start.reset();
            EXPECT_EQ(QDir(caseHome.programFolder())
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"Varnola.lock"});
            EXPECT_FALSE(QFileInfo::exists(preferences::settingsFile()));
        } else {
            ASSERT_NE(mainWindow(), nullptr);
            EXPECT_TRUE(mainWindow()->isVisible());
            EXPECT_TRUE(QFileInfo(caseHome.programFolder() + "/Varnola.sqlite").isFile());
            EXPECT_TRUE(caseExits.isEmpty());
            if (c.message.isEmpty()) {
                qint64 owner = 0;
                QLockFile other(file);
                ASSERT_TRUE(other.getLockInfo(&owner, nullptr, nullptr));
                EXPECT_EQ(owner, QCoreApplication::applicationPid());
                EXPECT_FALSE(other.tryLock(0));
            } else {
                // Another program may be working on the same data.
                EXPECT_EQ(HotFolderJournal::current(), nullptr);
            }
            start->quit(0);
            start.reset();
            EXPECT_EQ(plainfiles::kindOf(file),
                      c.message.isEmpty() ? plainfiles::Kind::missing : kind);
        }
        if (!c.other && plainfiles::exists(file)) {
            EXPECT_TRUE(bytesOf(file) == before);
        }
        if (watchdog) {
            EXPECT_FALSE(watchdog->fired()) << "the start waited on the pipe";
        }
        preferences::releaseSettings();
        misc::fonts.clear();
    }
}

// A lock dated ahead of the clock turns away the start that finds it, and is
// taken over once it is older than writing it takes, counted from that start.
TEST_F(Shell, ALockDatedAheadOfTheClockAgesFromTheStartThatFindsIt) {
    const QString file = lockFile();
    QDir().mkpath(home.programFolder());
    write(file, "");
    // The start finds it a minute ago: QLockFile, which removes it in the end,
    // judges its age by the system's clock.
    const QDateTime found = QDateTime::currentDateTimeUtc().addSecs(-60);
    {
        QFile planted(file);
        ASSERT_TRUE(planted.open(QIODevice::ReadWrite));
        ASSERT_TRUE(planted.setFileTime(found.addDays(1), QFileDevice::FileModificationTime));
    }
    for (const int later : {0, 5}) {
        FixedLockClock clock(found.addSecs(later));
        InstanceLock lock(file);
        EXPECT_EQ(lock.take(), InstanceLock::Outcome::heldByAnother) << later;
    }
    FixedLockClock clock(found.addSecs(60));
    InstanceLock lock(file);
    EXPECT_EQ(lock.take(), InstanceLock::Outcome::taken);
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
                          "tills programmet startas om skapas annonserna utan efterbehandling."});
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

// Without its journal the program runs on, making ads without post-processing;
// the message names the file and the reason, once. A journal, or a file beside
// it, that is no plain file is told by its path and what it is, and nothing a
// link points to is written, through the start and the quit.
TEST_F(Shell, AJournalThatCannotBeOpenedIsToldOnceAndTheWindowOpens) {
    shell.reset();
    QTemporaryDir outside;
    const QByteArray userText = "the user's own text";
    write(outside.path() + "/user.txt", userText);
    struct Case {
        const char* suffix;
        std::function<void(const QString& path)> make;
        QString reason; // %1 the file
    };
    const Case cases[] = {
        {"", [](const QString& path) { QDir().mkpath(path); }, "det finns en mapp med det namnet"},
        {"",
         [&](const QString& path) { ASSERT_TRUE(QFile::link(outside.path() + "/user.txt", path)); },
         "det är en symbolisk länk"},
        {".old",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         "%1 är en namngiven pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        TempHome caseHome;
        ScriptedDialogs caseDialogs;
        QDir().mkpath(caseHome.programFolder());
        const QString journalFile = HotFolderJournal::fileIn(caseHome.programFolder());
        c.make(journalFile + c.suffix);

        AppShell start([](int) {});
        start.Event_Open();
        // Told once the journal has been read, after the window has shown.
        EXPECT_TRUE(caseDialogs.messages().isEmpty());
        while (HotFolderJournal::anyOpening())
            QCoreApplication::processEvents();
        EXPECT_EQ(
            caseDialogs.messages(),
            QStringList{"Listan över annonser som väntar på efterbehandling (" + journalFile +
                        ") kunde inte öppnas: " + QString(c.reason).arg(journalFile + c.suffix) +
                        ". Tills programmet startas om skapas annonserna utan "
                        "efterbehandling."});
        ASSERT_NE(mainWindow(), nullptr);
        EXPECT_TRUE(mainWindow()->isVisible());
        EXPECT_EQ(HotFolderJournal::current(), nullptr);
        start.quit(0);
    }
    EXPECT_EQ(bytesOf(outside.path() + "/user.txt"), userText);
}

// Records that cannot be read are told once, by their number, with the copy of
// the journal as it was; the journal is used for what it still holds.
TEST_F(Shell, DamagedJournalRecordsAreToldOnceWithTheKeptCopy) {
    shell.reset();
    // Add records whose checksums do not match.
    auto damagedAdd = [](int id) {
        return "0000\tA\t" + QByteArray::number(id) +
               "\t2\t0\tAd.eps\ttmp-0-01010000-00001.pdf\t/a\t/in\t/out\t.pdf\t\n";
    };
    struct Case {
        QByteArray journal;
        const char* message; // %1 the copy
    };
    const Case cases[] = {
        {damagedAdd(1), "1 annons som väntade på efterbehandling kunde inte läsas ur listan. "
                        "Den skadade listan har sparats som %1."},
        {damagedAdd(1) + damagedAdd(2),
         "2 annonser som väntade på efterbehandling kunde inte läsas ur listan. "
         "Den skadade listan har sparats som %1."},
        {QByteArray(600, '\x7f') + "\n" + QByteArray(300, '\x01'),
         "Listan över annonser som väntar på efterbehandling var skadad, och annonser som "
         "väntade kan ha gått förlorade utan att det går att säga hur många. Den skadade listan "
         "har sparats som %1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempHome caseHome;
        ScriptedDialogs caseDialogs;
        QDir().mkpath(caseHome.programFolder());
        const QString journalFile = HotFolderJournal::fileIn(caseHome.programFolder());
        write(journalFile, c.journal);

        AppShell start([](int) {});
        start.Event_Open();
        while (HotFolderJournal::anyOpening())
            QCoreApplication::processEvents();
        const QString copy = journalFile + ".damaged";
        EXPECT_EQ(caseDialogs.messages(), QStringList{QString::fromUtf8(c.message).arg(copy)});
        EXPECT_TRUE(QFileInfo(copy).isFile());
        ASSERT_NE(mainWindow(), nullptr);
        EXPECT_TRUE(mainWindow()->isVisible());
        EXPECT_NE(HotFolderJournal::current(), nullptr);
        start.Event_Close();
    }
}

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

TEST_F(Shell, StartUpTakesUpTheJournalAndQuitAsksWhileAdsWait) {
    // An earlier session left one ad in the hot folders.
    QTemporaryDir hot;
    for (const char* folder : {"/ads", "/in", "/out"})
        QDir().mkpath(hot.path() + folder);
    QDir().mkpath(home.programFolder());
    const QString journalFile = HotFolderJournal::fileIn(home.programFolder());
    {
        HotFolderJournal earlier(journalFile);
        ASSERT_TRUE(earlier.open());
        HotFolderRecord record;
        record.state = zvFile::InHotFolder;
        record.name = "Ad.eps";
        record.tempName = "tmp-0-03151407-00001.pdf";
        record.startPath = hot.path() + "/ads";
        record.inFolder = hot.path() + "/in";
        record.outFolder = hot.path() + "/out";
        record.exportExtension = ".pdf";
        earlier.add(record);
        QFile eps(record.startPath + "/" + record.tempName);
        ASSERT_TRUE(eps.open(QIODevice::WriteOnly));
    }

    shell->Event_Open();
    // Read after the window has shown, and taken up while it answers.
    EXPECT_TRUE(HotFolderJournal::anyOpening());
    while (HotFolderJournal::anyOpening())
        QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow()->filesInFlight(), 1);
    while (zvFileTransporter::filesBeingTakenUp() > 0)
        QCoreApplication::processEvents();
    ASSERT_EQ(mainWindow()->fileTransporters.size(), 1);
    EXPECT_TRUE(mainWindow()->fileTransporters[0]->timerActive());
    EXPECT_EQ(mainWindow()->filesInFlight(), 1);

    dialogs.answer(1); // "Avbryt"
    EXPECT_TRUE(menuMain::instance()->dispatch("FileQuit"));
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_TRUE(mainWindow()->isVisible());
    dialogs.answer(0); // "Ja"
    EXPECT_TRUE(menuMain::instance()->dispatch("FileQuit"));
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(
        dialogs.messages(),
        (QStringList{"1 annons väntar fortfarande på efterbehandling. Vill du avsluta ändå?",
                     "1 annons väntar fortfarande på efterbehandling. Vill du avsluta ändå?"}));

    // The ad stays in the journal for the next start.
    shell.reset();
    HotFolderJournal kept(journalFile);
    ASSERT_TRUE(kept.open());
    EXPECT_EQ(kept.size(), 1);
}

// A run started as soon as the window shows, while the journal is still read a
// few bytes a step: its ads wait for the journal inside the worker, the event
// loop going on with the reading, and are then sent through the hot folders;
// nothing tells of a journal missing.
TEST_F(Shell, ARunStartedWhileTheJournalIsReadIsPostProcessed) {
    QTemporaryDir hot;
    const QString target = hot.path() + "/ads", in = hot.path() + "/in", out = hot.path() + "/out";
    for (const QString& folder : {target, in, out})
        QDir().mkpath(folder);
    makeDatabase();
    zvAdObjectSet set(storeSet("Efterbehandlad", target, "QuarkXPress 8.xx"));
    set.converter = 2;
    set.converterFileEnding = ".pdf";
    set.proscriptInFolder = in;
    set.proscriptOutFolder = out;
    ASSERT_TRUE(set.saveData());
    Db::closeDatabase();
    // An earlier session's files, enough for many steps.
    QDir().mkpath(home.programFolder());
    {
        HotFolderJournal earlier(HotFolderJournal::fileIn(home.programFolder()));
        ASSERT_TRUE(earlier.open());
        HotFolderRecord record;
        record.state = zvFile::Failed;
        record.name = "Tidigare.eps";
        record.startPath = target;
        record.inFolder = in;
        record.outFolder = out;
        record.exportExtension = ".pdf";
        for (int i = 1; i <= 400; ++i) {
            record.tempName = QString("tmp-7-03151407-%1.pdf").arg(i, 5, 10, QChar('0'));
            ASSERT_GT(earlier.add(record), 0);
        }
    }
    RecordingEditors editors;
    bool openingAtRun = false;
    editors.prepare = [&](RecordingPageEditor&, int) {
        openingAtRun = HotFolderJournal::anyOpening();
    };
    HotFolderJournal::setOpenStepSize(8);
    shell->Event_Open();
    mainWindow()->listAd()->topLevelItem(0)->setSelected(true);
    mainWindow()->btnRun()->click();
    EXPECT_TRUE(waitForRunEnd(*mainWindow()));
    HotFolderJournal::setOpenStepSize(0);
    EXPECT_TRUE(openingAtRun);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join('\n').toStdString();
    ASSERT_NE(HotFolderJournal::current(), nullptr);
    EXPECT_EQ(QDir(in).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(mainWindow()->filesInFlight(), 1 + zvFileTransporter::filesBeingTakenUp());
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
