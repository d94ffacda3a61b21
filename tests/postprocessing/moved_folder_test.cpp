// An ad folder renamed, replaced, switched or removed while its outputs wait,
// in this session and across a restart: the outputs reach the folder the EPS
// files were sent from wherever it is now, nothing goes into what has taken its
// name, and whatever cannot be reached is told by where it lies.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "hot_folders.h"
#include "moved_folders.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;
using movedfolderstest::asOlderJournal;
using movedfolderstest::kUserText;
using movedfolderstest::NoFolderHeld;
using movedfolderstest::otherFolder;
using movedfolderstest::renamedAway;
using movedfolderstest::renamedNewFolderAtName;

struct Move {
    const char* name;
    // The ads are saved through a link to the ad folder.
    bool throughLink;
    // Changes the ad folder; answers where the EPS files are now.
    std::function<QString(const QString& root, const QString& ads)> move;
    bool restart; // the program stopped after the change, and started again
    bool heldNone;
    // Told and left where they lie; otherwise fetched where the files are now.
    const char* told;
    // The converter had taken the copies before the restart, and delivers
    // after the take-up; or delivers nothing within the grace.
    bool converterTook = false;
    bool nothingBack = false;
    // The journal as an older version wrote it, without the folders' identities.
    bool olderJournal = false;
};

bool sameDevice(const QString& a, const QString& b) {
    struct stat first {
    }, second{};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

// A folder for the ads on another disk than root's, named after root; empty
// where there is none (the folder is then only removed).
QString anotherDisk(const QString& root) {
    const QString shm = "/dev/shm";
    if (!QFileInfo(shm).isDir() || sameDevice(shm, root)) return QString();
    return shm + "/varnola-" + QFileInfo(root).fileName();
}

// Renamed away, and a link to another folder made at its name.
QString renamedLinkAtName(const QString& root, const QString& ads) {
    const QString moved = renamedAway(root, ads);
    EXPECT_TRUE(QFile::link(otherFolder(root), ads));
    return moved;
}

// The files tidied into a sub-folder of the ad folder.
QString movedIntoArchive(const QString&, const QString& ads) {
    const QString archive = ads + "/Arkiv";
    EXPECT_TRUE(QDir().mkpath(archive));
    for (const QString& name : QDir(ads).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(QDir().rename(ads + "/" + name, archive + "/" + name));
    return archive;
}

// The EPS files tidied into a sub-folder, an earlier run's results left at
// the ads' names.
QString movedIntoArchiveEarlierResultsLeft(const QString& root, const QString& ads) {
    for (const char* result : {"/Ad1.pdf", "/Ad2.pdf"}) {
        write(ads + result, "an earlier run's result");
        QFile earlier(ads + result);
        EXPECT_TRUE(earlier.open(QIODevice::ReadWrite));
        EXPECT_TRUE(earlier.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                        QFileDevice::FileModificationTime));
    }
    const QString archive = ads + "/Arkiv";
    EXPECT_TRUE(QDir().mkpath(archive));
    for (const QString& name : QDir(ads).entryList({"tmp-*"}, QDir::Files))
        EXPECT_TRUE(QDir().rename(ads + "/" + name, archive + "/" + name));
    Q_UNUSED(root);
    return archive;
}

// One run of a set that makes Ad1 and Ad2 in the folder, their EPS files
// holding the text, sent through the hot folders; what it tells goes to told.
struct EditionRun {
    std::shared_ptr<zvFileTransporter> transporter;
    QStringList tempNames;
};

EditionRun runEdition(const QString& folder, const QString& in, const QString& out, int index,
                      const QByteArray& text, QStringList& told) {
    EditionRun made{std::make_shared<zvFileTransporter>(1, false, in, out, "pdf", index, false),
                    {}};
    hotfolderstest::listen(*made.transporter, told);
    for (const char* ad : {"Ad1", "Ad2"}) {
        write(folder + "/" + ad + ".eps", text + ad);
        auto file = std::make_shared<zvFile>(folder + "/" + ad);
        made.transporter->appendFile(file);
        made.tempNames << file->tempName;
    }
    made.transporter->run();
    return made;
}

constexpr const char* kNotTheFolder = "är inte längre mappen som EPS-filen skickades från: ";
constexpr const char* kEpsNotThere = "EPS-filen finns inte kvar under sitt tillfälliga namn i "
                                     "annonsens mapp, så resultatet hämtades inte dit. ";
constexpr const char* kEpsMovedAway = "EPS-filen ligger inte längre under sitt tillfälliga namn i "
                                      "annonsens mapp. Har den flyttats därifrån, har den kvar "
                                      "det namnet: ";

const Move kMoves[] = {
    {"renamed, a new folder at its name", false, renamedNewFolderAtName, false, false, nullptr},
    {"renamed, a link to another folder at its name", false, renamedLinkAtName, false, false,
     nullptr},
    {"renamed, nothing at its name", false, renamedAway, false, false, nullptr},
    {"its link switched to another folder", true,
     [](const QString& root, const QString& ads) {
         EXPECT_TRUE(QFile::remove(root + "/adlink"));
         EXPECT_TRUE(QFile::link(otherFolder(root), root + "/adlink"));
         return ads;
     },
     false, false, nullptr},
    {"removed", false,
     [](const QString&, const QString& ads) {
         EXPECT_TRUE(QDir(ads).removeRecursively());
         return QString();
     },
     false, false, "Annonsens mapp finns inte längre: "},
    {"removed, a new folder at its name", false,
     [](const QString& root, const QString& ads) {
         EXPECT_TRUE(QDir(ads).removeRecursively());
         otherFolder(root);
         EXPECT_TRUE(QDir().rename(root + "/other", ads));
         return QString();
     },
     false, false, "Annonsens mapp finns inte längre: "},
    {"moved to another disk", false,
     [](const QString& root, const QString& ads) {
         // A move across disks is a copy and a removal.
         const QString elsewhere = anotherDisk(root);
         EXPECT_TRUE(elsewhere.isEmpty() || QDir().mkpath(elsewhere));
         for (const QString& name : elsewhere.isEmpty() ? QStringList() : filesIn(ads))
             EXPECT_TRUE(QFile::copy(ads + "/" + name, elsewhere + "/" + name));
         EXPECT_TRUE(QDir(ads).removeRecursively());
         return elsewhere;
     },
     false, false, "Annonsens mapp finns inte längre: "},
    {"renamed, a new folder at its name, none held", false, renamedNewFolderAtName, false, true,
     kNotTheFolder},
    {"renamed, a new folder at its name, restarted", false, renamedNewFolderAtName, true, false,
     kNotTheFolder},
    {"renamed, nothing at its name, restarted", false, renamedAway, true, false,
     "Annonsens mapp finns inte längre: "},
    // The converter still at work across the restart: no file of the ad is
    // where the take-up looks, and the ad is awaited all the same.
    {"renamed, a new folder at its name, restarted, the converter at work", false,
     renamedNewFolderAtName, true, false, kNotTheFolder, true},
    {"renamed, a link to another folder at its name, restarted, the converter at work", false,
     renamedLinkAtName, true, false, kNotTheFolder, true},
    {"renamed, nothing at its name, restarted, the converter at work", false, renamedAway, true,
     false, "Annonsens mapp finns inte längre: ", true},
    {"renamed, a new folder at its name, restarted, nothing back within the grace", false,
     renamedNewFolderAtName, true, false, kNotTheFolder, true, true},
    {"renamed, nothing at its name, restarted, nothing back within the grace", false, renamedAway,
     true, false, "Annonsens mapp finns inte längre: ", true, true},
    // Its files tidied into a sub-folder: the folder is the one they were sent
    // from, and nothing of them is where it looks, nor their results.
    {"its files moved into a sub-folder", false, movedIntoArchive, false, false, kEpsNotThere},
    {"its files moved into a sub-folder, restarted, the converter at work", false, movedIntoArchive,
     true, false, kEpsNotThere, true},
    {"its files moved into a sub-folder, restarted, nothing back within the grace", false,
     movedIntoArchive, true, false, kEpsMovedAway, true, true},
    {"its EPS files moved into a sub-folder, an earlier run's results left, restarted, nothing "
     "back within the grace",
     false, movedIntoArchiveEarlierResultsLeft, true, false, kEpsMovedAway, true, true},
    // An older journal cannot tell a new folder from the one the files were
    // sent from: nothing of the files is in it, and nothing goes into it.
    {"renamed, a new folder at its name, an older journal, restarted, the converter at work", false,
     renamedNewFolderAtName, true, false, kEpsNotThere, true, false, true},
    {"renamed, a new folder at its name, an older journal, restarted, nothing back within the "
     "grace",
     false, renamedNewFolderAtName, true, false, kEpsMovedAway, true, true, true},
    {"removed, an older journal, restarted, the converter at work", false,
     [](const QString&, const QString& ads) {
         EXPECT_TRUE(QDir(ads).removeRecursively());
         return QString();
     },
     true, false, "Annonsens mapp finns inte längre: ", true, false, true},
};

TEST_F(HotFolders, AnAdFolderThatMovesWhileItsOutputsWaitGetsThemWhereItIsOrIsTold) {
    for (const Move& move : kMoves) {
        for (const bool thread : {false, true}) {
            SCOPED_TRACE(std::string(move.name) + (thread ? ", thread" : ""));
            QTemporaryDir caseRoot;
            const QString base = caseRoot.path();
            hotfolderstest::CaseJournal caseJournal;
            const QString adFolder = base + "/ads";
            QDir().mkpath(adFolder);
            const QString savedIn = move.throughLink ? base + "/adlink" : adFolder;
            if (move.throughLink) {
                ASSERT_TRUE(QFile::link(adFolder, savedIn));
            }
            std::unique_ptr<hotfolderstest::IoScope> io;
            if (thread) io = std::make_unique<hotfolderstest::IoScope>();
            std::unique_ptr<NoFolderHeld> heldNone;
            if (move.heldNone) heldNone = std::make_unique<NoFolderHeld>();

            auto transporter =
                std::make_shared<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
            QStringList tempNames;
            for (const char* ad : {"Ad1", "Ad2"}) {
                write(savedIn + "/" + ad + ".eps", ad);
                auto file = std::make_shared<zvFile>(savedIn + "/" + ad);
                transporter->appendFile(file);
                tempNames << file->tempName;
            }
            transporter->run();
            ASSERT_EQ(filesIn(in).size(), 2);
            FakeConverter converter(in, out);
            if (move.converterTook) {
                ASSERT_EQ(converter.take(), tempNames);
            }
            const QString movedTo = move.move(base, adFolder);
            QList<std::shared_ptr<zvFileTransporter>> polled{transporter};
            if (move.restart) {
                // Stopped as a killed program stops, and started again.
                polled.clear();
                transporter.reset();
                if (move.olderJournal) asOlderJournal(caseJournal);
                caseJournal.restart();
                polled = zvFileTransporter::takeUp();
            }
            QStringList told;
            for (const auto& t : polled)
                hotfolderstest::listen(*t, told);
            if (!move.converterTook) {
                converter.step();
            } else if (!move.nothingBack) {
                for (const QString& name : tempNames)
                    converter.deliver(name);
            } else {
                time.pass(zvFileTransporter::resendGrace());
            }
            ASSERT_TRUE(hotfolderstest::until(time, [&] {
                for (const auto& t : polled)
                    if (!t->idle() || t->timerActive()) return false;
                return true;
            }));

            // Nothing was put into what has taken the folder's name, nor into
            // where a link now leads.
            if (QFileInfo::exists(base + "/other")) {
                EXPECT_EQ(filesIn(base + "/other"), QStringList{"user.txt"});
                EXPECT_EQ(readAll(base + "/other/user.txt"), kUserText);
            }
            if (QFileInfo(adFolder).isDir() && movedTo != adFolder) {
                const QStringList atName = filesIn(adFolder);
                if (movedTo.startsWith(adFolder + "/")) {
                    EXPECT_TRUE(atName.contains(QFileInfo(movedTo).fileName()));
                    EXPECT_FALSE(atName.join(' ').contains("tmp-"))
                        << atName.join(' ').toStdString();
                    for (const QString& name : atName.filter(".pdf"))
                        EXPECT_EQ(readAll(adFolder + "/" + name), "an earlier run's result");
                } else {
                    EXPECT_EQ(atName, QStringList{"user.txt"});
                }
            }
            EXPECT_TRUE(filesIn(in).isEmpty());
            if (!move.told) {
                EXPECT_EQ(filesIn(movedTo), (QStringList{"Ad1.pdf", "Ad2.pdf"}));
                EXPECT_EQ(readAll(movedTo + "/Ad1.pdf"), FakeConverter::outputFor("Ad1"));
                EXPECT_TRUE(filesIn(out).isEmpty());
                EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
            } else {
                // Left where they lie, and told by where that is.
                EXPECT_EQ(filesIn(out), move.nothingBack ? QStringList() : tempNames);
                if (!movedTo.isEmpty()) {
                    EXPECT_EQ(filesIn(movedTo), tempNames);
                }
                ASSERT_FALSE(told.isEmpty());
                const QString all = told.join('\n');
                EXPECT_TRUE(all.contains(move.told)) << all.toStdString();
                // Every ad, and its EPS file's place by its temporary name.
                for (const QString& name : tempNames)
                    EXPECT_TRUE(all.contains(name)) << all.toStdString();
                EXPECT_TRUE(all.contains(savedIn + "/Ad1.eps") &&
                            all.contains(savedIn + "/Ad2.eps"))
                    << all.toStdString();
                EXPECT_TRUE(all.contains(
                    (move.nothingBack ? "Kommer resultatet senare, ligger det kvar i utmappen: "
                                      : "Resultatet ligger kvar i utmappen: ") +
                    out + "/tmp-"))
                    << all.toStdString();
                EXPECT_FALSE(all.contains("fått tillbaka")) << all.toStdString();
            }
            EXPECT_EQ(caseJournal.journal->size(), 0);
            for (const QString& name : filesIn(out))
                QFile::remove(out + "/" + name);
            if (movedTo.startsWith("/dev/shm/")) QDir(movedTo).removeRecursively();
        }
    }
}

// A user who keeps an edition renames its folder while the converter still
// works on it, makes a new folder of the same name (or the run makes its
// sub-folder again) and runs the set again: the first run's outputs, coming
// after the second run has sent, go to the renamed folder, the second run's to
// the new one, and nothing of either is removed. Beyond the folders that may
// be held, the first run's folder is followed by its path: its outputs are
// told and left where they lie, and still nothing is removed.
TEST_F(HotFolders, AnEditionKeptByRenamingItsFolderKeepsItsOutputs) {
    struct Edition {
        const char* name;
        const char* folder; // the folder the ads are saved in, below the case's root
        bool heldNone;
    };
    const Edition editions[] = {
        {"the ad folder renamed, a new one made", "ads", false},
        {"the set's sub-folder renamed, made again by the run", "ads/100", false},
        {"the ad folder renamed, a new one made, none held", "ads", true},
        {"the set's sub-folder renamed, made again, none held", "ads/100", true},
    };
    for (const Edition& edition : editions) {
        for (const bool thread : {false, true}) {
            SCOPED_TRACE(std::string(edition.name) + (thread ? ", thread" : ""));
            QTemporaryDir caseRoot;
            hotfolderstest::CaseJournal caseJournal;
            const QString folder = caseRoot.path() + "/" + edition.folder;
            const QString kept = folder + " (första upplagan)";
            ASSERT_TRUE(QDir().mkpath(folder));
            std::unique_ptr<hotfolderstest::IoScope> io;
            if (thread) io = std::make_unique<hotfolderstest::IoScope>();
            std::unique_ptr<NoFolderHeld> heldNone;
            if (edition.heldNone) heldNone = std::make_unique<NoFolderHeld>();
            FakeConverter converter(in, out);
            QStringList told;
            std::vector<std::shared_ptr<zvFileTransporter>> runs;
            const auto runSet = [&](const QByteArray& text) {
                const EditionRun made = runEdition(folder, in, out, int(runs.size()), text, told);
                runs.push_back(made.transporter);
                return made.tempNames;
            };

            const QStringList first = runSet("first ");
            ASSERT_EQ(converter.take(), first);
            ASSERT_TRUE(QDir().rename(folder, kept));
            ASSERT_TRUE(QDir().mkpath(folder));
            runSet("second ");
            EXPECT_EQ(filesIn(kept), first) << "the first edition's EPS files stay";
            for (const QString& name : first)
                converter.deliver(name);
            converter.step();
            ASSERT_TRUE(hotfolderstest::until(time, [&] {
                for (const auto& t : runs)
                    if (!t->idle() || t->timerActive()) return false;
                return true;
            }));

            EXPECT_EQ(filesIn(folder), (QStringList{"Ad1.pdf", "Ad2.pdf"}));
            EXPECT_EQ(readAll(folder + "/Ad1.pdf"), FakeConverter::outputFor("second Ad1"));
            EXPECT_TRUE(filesIn(in).isEmpty());
            if (!edition.heldNone) {
                EXPECT_EQ(filesIn(kept), (QStringList{"Ad1.pdf", "Ad2.pdf"}));
                EXPECT_EQ(readAll(kept + "/Ad2.pdf"), FakeConverter::outputFor("first Ad2"));
                EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(' ').toStdString();
                EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
            } else {
                EXPECT_EQ(filesIn(kept), first);
                EXPECT_EQ(filesIn(out), first);
                EXPECT_EQ(readAll(out + "/" + first[0]), FakeConverter::outputFor("first Ad1"));
                const QString all = told.join('\n');
                EXPECT_TRUE(
                    all.contains("är inte längre mappen som EPS-filen skickades från: " + folder))
                    << all.toStdString();
                EXPECT_TRUE(all.contains("Resultatet ligger kvar i utmappen: " + out + "/tmp-"))
                    << all.toStdString();
            }
            EXPECT_EQ(caseJournal.journal->size(), 0);
            for (const QString& name : filesIn(out))
                QFile::remove(out + "/" + name);
        }
    }
}

// A user keeps an edition by renaming its folder and makes the new folder as a
// copy of it, the EPS files under their temporary names and all; the program
// stops before the converter has answered, and the set is run again in the
// copy after the start. The copy is no folder the first edition was sent
// from: its outputs are neither removed nor put into the copy, and are told
// where they lie, while the second edition is fetched into the copy.
TEST_F(HotFolders, ACopyOfAnAdFolderIsNotTheFolderItsFilesWereSentFrom) {
    for (const bool thread : {false, true}) {
        SCOPED_TRACE(thread ? "thread" : "no thread");
        QTemporaryDir caseRoot;
        hotfolderstest::CaseJournal caseJournal;
        const QString folder = caseRoot.path() + "/ads";
        const QString kept = folder + " (första upplagan)";
        ASSERT_TRUE(QDir().mkpath(folder));
        std::unique_ptr<hotfolderstest::IoScope> io;
        if (thread) io = std::make_unique<hotfolderstest::IoScope>();
        FakeConverter converter(in, out);
        QStringList told;
        EditionRun firstRun = runEdition(folder, in, out, 0, "first ", told);
        const QStringList first = firstRun.tempNames;
        ASSERT_EQ(converter.take(), first);
        ASSERT_TRUE(QDir().rename(folder, kept));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : filesIn(kept))
            ASSERT_TRUE(QFile::copy(kept + "/" + name, folder + "/" + name));
        firstRun.transporter.reset();
        caseJournal.restart();
        const auto takenUp = zvFileTransporter::takeUp();
        for (const auto& transporter : takenUp)
            hotfolderstest::listen(*transporter, told);
        const std::shared_ptr<zvFileTransporter> secondRun =
            runEdition(folder, in, out, 1, "second ", told).transporter;
        for (const QString& name : first)
            converter.deliver(name);
        converter.step();
        ASSERT_TRUE(hotfolderstest::until(time, [&] {
            for (const auto& t : takenUp)
                if (!t->idle() || t->timerActive()) return false;
            return secondRun->idle() && !secondRun->timerActive();
        }));

        EXPECT_EQ(filesIn(folder), QStringList({"Ad1.pdf", "Ad2.pdf"}) + first);
        EXPECT_EQ(readAll(folder + "/Ad1.pdf"), FakeConverter::outputFor("second Ad1"));
        EXPECT_EQ(filesIn(kept), first);
        EXPECT_EQ(filesIn(out), first);
        EXPECT_EQ(readAll(out + "/" + first[1]), FakeConverter::outputFor("first Ad2"));
        const QString all = told.join('\n');
        EXPECT_TRUE(all.contains(kNotTheFolder + folder)) << all.toStdString();
        for (const QString& name : first) {
            EXPECT_TRUE(all.contains("har EPS-filen kvar sitt tillfälliga namn: " + name))
                << all.toStdString();
            EXPECT_TRUE(all.contains("Resultatet ligger kvar i utmappen: " + out + "/" + name))
                << all.toStdString();
        }
        EXPECT_EQ(caseJournal.journal->size(), 0);
        for (const QString& name : filesIn(out))
            QFile::remove(out + "/" + name);
    }
}

} // namespace
