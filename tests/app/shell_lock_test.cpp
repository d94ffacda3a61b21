// One program at a time on the same data: the lock file decides whether a
// start goes on, and a start turned away touches nothing.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "model/instance_lock.h"
#include "model/misc.h"
#include "platform/plain_files.h"
#include "plist/settings_file.h"
#include "postprocessing/hot_folder_journal.h"
#include "shell_fixture.h"
#include "support/another_user.h"
#include "support/hostile_files.h"

namespace {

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

// What a start says where a running program holds the lock.
const QString kRunning = "Varnola är redan igång.";

// What a start says of a killed program's lock that a full disk keeps it from
// replacing; %1 the lock file.
const QString kNoRoom =
    "Låsfilen %1 lämnades av ett Varnola som inte längre är igång och kan inte ersättas: "
    "disken är full. Tills det finns plats och programmet startas om skapas annonserna utan "
    "efterbehandling.";

// What a start says of what is no regular file at the lock's name; %1 the lock file.
QString notAFile(const char* what) {
    return QString("Låsfilen %1 är ") + what +
           ", så Varnola kan inte hindra att ett annat Varnola arbetar med samma data. Tills "
           "den tas bort och programmet startas om skapas annonserna utan efterbehandling.";
}

// What is at the lock's name when a start finds it.
struct LockCase {
    const char* name;
    QByteArray contents;
    bool heldHere; // held by a QLockFile of this process instead
    int age;       // seconds since the file was written
    InstanceLock::Outcome outcome;
    QString message; // %1 the lock file; empty: the start goes on
    // Made at the lock's name in place of a file with the contents.
    std::function<bool(const QString& file)> other = {};
    qint64 freeSpace = -1; // bytes free on the disk; -1 as it is
    // Left by the program run under another account with a strict umask
    // (mode 0600) in a folder shared so that each may remove only their
    // own files: this account can neither read nor replace it.
    bool foreign = false;
};

// Lock files as QLockFile writes them and as they are left, deadPid naming a
// program that has ended.
std::vector<LockCase> lockFiles(const QByteArray& deadPid) {
    using Outcome = InstanceLock::Outcome;
    const QByteArray ownPid = QByteArray::number(QCoreApplication::applicationPid());
    // QLockFile's own format: pid, program, host name, host id, boot id.
    const QByteArray thisHost = QSysInfo::machineHostName().toUtf8() + "\n" +
                                QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() +
                                "\n";
    const QByteArray otherHost =
        "ritbordet\n0123456789abcdef0123456789abcdef\n" + QSysInfo::bootUniqueId() + "\n";
    return {
        {"empty, old", "", false, 60, Outcome::taken, {}},
        {"empty, fresh", "", false, 1, Outcome::heldByAnother, kRunning},
        {"empty, dated ahead of the clock", "", false, -3600, Outcome::heldByAnother, kRunning},
        {"garbage, old", "\x01\x02not a lock\n", false, 60, Outcome::taken, {}},
        {"garbage, fresh", "\x01\x02not a lock\n", false, 1, Outcome::heldByAnother, kRunning},
        {"another host", "4242\nvarnola\n" + otherHost, false, 3600, Outcome::heldOnAnotherHost,
         "Varnola är redan igång på datorn \"ritbordet\" med samma data. Om Varnola inte längre "
         "är igång där: ta bort filen %1 och starta Varnola igen."},
        {"another host without a name",
         "4242\nvarnola\n\n" + otherHost.mid(otherHost.indexOf('\n') + 1), false, 3600,
         Outcome::heldOnAnotherHost,
         "Varnola är redan igång på en annan dator med samma data. Om Varnola inte längre "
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
         kNoRoom,
         {},
         0},
        // Only the program that wrote a lock keeps it: another program that
        // has its process id since (this test) does not.
        {"this host, its process id now another program's",
         ownPid + "\nvarnola\n" + thisHost,
         false,
         1,
         Outcome::taken,
         {}},
        {"this host, its process id now another program's, disk full",
         ownPid + "\nvarnola\n" + thisHost,
         false,
         1,
         Outcome::noRoom,
         kNoRoom,
         {},
         0},
        {"this host, program running", {}, true, 3600, Outcome::heldByAnother, kRunning},
        {"of another account, unreadable, an hour old",
         deadPid + "\nvarnola\n" + thisHost,
         false,
         3600,
         Outcome::unreadable,
         "Låsfilen %1 kan inte läsas (behörighet saknas) och kan inte ersättas, så Varnola kan "
         "inte "
         "hindra att ett annat Varnola arbetar med samma data. Tills filens ägare eller en "
         "administratör tar bort den och programmet startas om skapas annonserna utan "
         "efterbehandling.",
         {},
         -1,
         true},
    };
}

// What is no regular file at the lock's name, nowhere naming a path where
// nothing is.
std::vector<LockCase> notFiles(const QString& nowhere) {
    using Outcome = InstanceLock::Outcome;
    const auto linkTo = [](const QString& target) {
        return [target](const QString& file) { return QFile::link(target, file); };
    };
    const auto pipe = [](const QString& file) {
        return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0;
    };
    return {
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
         linkTo(nowhere)},
        {"a link to a device that never ends",
         {},
         false,
         0,
         Outcome::notAFile,
         notAFile("en symbolisk länk"),
         linkTo("/dev/zero")},
        {"a pipe", {}, false, 0, Outcome::notAFile, notAFile("en namngiven kanal (FIFO)"), pipe},
    };
}

// Dates a planted lock file as written at the time given; a foreign one is left
// readable and writable by its owner alone, in a folder where each account may
// remove only their own files.
void dateAndGuard(const QString& file, const QDateTime& written, bool foreign,
                  const QString& folder) {
    QFile planted(file);
    ASSERT_TRUE(planted.open(QIODevice::ReadWrite));
    ASSERT_TRUE(planted.setFileTime(written, QFileDevice::FileModificationTime));
    if (foreign) {
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), S_ISVTX | 0777), 0);
    }
}

// A start turned away ends at once, also through the Close event that the end
// of the event loop sends, having made nothing in the data home but the lock.
void expectTurnedAway(std::unique_ptr<AppShell>& start, const QList<int>& exits,
                      const QString& folder) {
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(frmMain::current(), nullptr);
    EXPECT_EQ(Db::Dbase(), nullptr);
    EXPECT_FALSE(preferences::prefs);
    EXPECT_TRUE(misc::fonts.isEmpty());
    start->Event_Close(); // as the end of the event loop sends it
    start.reset();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Varnola.lock"});
    EXPECT_FALSE(QFileInfo::exists(preferences::settingsFile()));
}

// A start that goes on opens its window and database. A lock it has taken over
// is its own while it runs and goes at its end; where it has none, it sends
// nothing to post-processing and leaves what is at the lock's name.
void expectGoesOn(std::unique_ptr<AppShell>& start, std::optional<AnotherUser>& thisAccount,
                  const QList<int>& exits, const LockCase& c, const QString& folder,
                  const QString& file, plainfiles::Kind kind) {
    ASSERT_NE(frmMain::current(), nullptr);
    EXPECT_TRUE(frmMain::current()->isVisible());
    EXPECT_TRUE(QFileInfo(folder + "/Varnola.sqlite").isFile());
    EXPECT_TRUE(exits.isEmpty());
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
    thisAccount.reset();
    EXPECT_EQ(plainfiles::kindOf(file), c.message.isEmpty() ? plainfiles::Kind::missing : kind);
}

// What is at the lock's name decides whether a start goes on. A lock whose
// owner cannot be read (a power cut right after a start leaves it empty) is
// taken over once it is older than writing it takes, counted from now where it
// is dated ahead of the clock, and a killed program's lock at once, also where
// another program has its process id since; a running program's lock and one
// made on another computer (named where the lock names it) turn the start
// away, touching nothing of the data home. A lock taken over is held while the
// program runs and removed at its end. Anything that is not a regular file, a
// killed program's lock on a full disk, and a lock that can neither be read
// nor replaced are told and left as they are: the start goes on without a
// lock and without post-processing, and never waits.
TEST_F(Shell, TheLockFileDecidesWhetherAStartGoesOn) {
    shell.reset();
    QProcess ended;
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted());
    const QByteArray deadPid = QByteArray::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    FixedLockClock clock(now);
    using Outcome = InstanceLock::Outcome;
    QTemporaryDir elsewhere;
    std::vector<LockCase> cases = lockFiles(deadPid);
    for (const LockCase& c : notFiles(elsewhere.filePath("nowhere")))
        cases.push_back(c);
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only root can act as another account; a lock that names no
        // computer is this one's where this one has no id to tell them apart.
        if (c.foreign && ::geteuid() != 0) continue;
        if (c.contents.contains("\nvarnola\n\n") && QSysInfo::machineUniqueId().isEmpty()) continue;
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
            dateAndGuard(file, now.addSecs(-c.age), c.foreign, caseHome.programFolder());
        };
        plant();
        const plainfiles::Kind kind = plainfiles::kindOf(file);
        std::optional<PipeWatchdog> watchdog;
        if (kind == plainfiles::Kind::pipe) watchdog.emplace(file);
        std::optional<AnotherUser> thisAccount;
        if (c.foreign) thisAccount.emplace(caseHome.programFolder());
        {
            InstanceLock lock(file);
            EXPECT_EQ(lock.take(), c.outcome);
        }
        thisAccount.reset();
        plant(); // a lock taken over went with its holder
        const QByteArray before = c.other ? QByteArray() : bytesOf(file);

        QList<int> caseExits;
        if (c.foreign) thisAccount.emplace(caseHome.programFolder());
        auto start = std::make_unique<AppShell>([&caseExits](int code) { caseExits << code; });
        start->Event_Open();
        const QStringList told = c.message.isEmpty()
                                     ? QStringList()
                                     : QStringList{QString(c.message).replace("%1", file)};
        EXPECT_EQ(caseDialogs.messages(), told);
        if (c.outcome == Outcome::heldByAnother || c.outcome == Outcome::heldOnAnotherHost) {
            expectTurnedAway(start, caseExits, caseHome.programFolder());
        } else {
            ASSERT_NO_FATAL_FAILURE(expectGoesOn(start, thisAccount, caseExits, c,
                                                 caseHome.programFolder(), file, kind));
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

} // namespace
