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
using hotfolderstest::kNotTheFolder;
using hotfolderstest::readAll;
using hotfolderstest::runEdition;
using hotfolderstest::write;
using movedfolderstest::asOlderJournal;
using movedfolderstest::kUserText;
using movedfolderstest::movedIntoArchive;
using movedfolderstest::NoFolderHeld;
using movedfolderstest::otherFolder;
using movedfolderstest::renamedAway;
using movedfolderstest::renamedNewFolderAtName;

struct Move {
    const char* name;
    // The ads are saved through a link to the ad folder.
    bool throughLink = false;
    // Changes the ad folder; answers where the EPS files are now.
    std::function<QString(const QString& root, const QString& ads)> move;
    bool restart = false; // the program stopped after the change, and started again
    bool heldNone = false;
    // Told and left where they lie; otherwise fetched where the files are now.
    const char* told = nullptr;
    // The converter had taken the copies before the restart, and delivers
    // after the take-up; or delivers nothing within the grace.
    bool converterTook = false;
    bool nothingBack = false;
    // The journal as an older version wrote it, without the folders' identities.
    bool olderJournal = false;
    // After the change (and the restart) the set is run again in the ad
    // folder before the converter answers: its outputs are the ads' own.
    bool runAgain = false;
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

constexpr const char* kEpsNotThere = "EPS-filen finns inte kvar under sitt tillfälliga namn i "
                                     "annonsens mapp, så resultatet hämtades inte dit. ";
constexpr const char* kPassedOver =
    "En senare körning har gjort annonsen på nytt, så resultatet "
    "från den tidigare körningen hämtades inte till annonsens namn.";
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
    // The set run again in the folder before the converter has answered. An
    // EPS file still under its temporary name is superseded, and its output
    // removed untold; one moved away is passed over: it keeps its output, and
    // is told with where its EPS file lies.
    {.name = "nothing moved, the set run again",
     .move = [](const QString&, const QString& ads) { return ads; },
     .converterTook = true,
     .runAgain = true},
    {.name = "nothing moved, restarted, the set run again",
     .move = [](const QString&, const QString& ads) { return ads; },
     .restart = true,
     .converterTook = true,
     .runAgain = true},
    {.name = "its files moved into a sub-folder, the set run again",
     .move = movedIntoArchive,
     .told = kPassedOver,
     .converterTook = true,
     .runAgain = true},
    {.name = "its files moved into a sub-folder, restarted, the converter at work, the set run "
             "again",
     .move = movedIntoArchive,
     .restart = true,
     .told = kPassedOver,
     .converterTook = true,
     .runAgain = true},
    {.name = "its files moved into a sub-folder, restarted, nothing back within the grace, the "
             "set run again",
     .move = movedIntoArchive,
     .restart = true,
     .told = kPassedOver,
     .converterTook = true,
     .nothingBack = true,
     .runAgain = true},
    {.name = "its EPS files moved into a sub-folder, an earlier run's results left, restarted, "
             "the converter at work, the set run again",
     .move = movedIntoArchiveEarlierResultsLeft,
     .restart = true,
     .told = kPassedOver,
     .converterTook = true,
     .runAgain = true},
};

// What the ad folder's name holds once every output has come, where the
// files were moved from it or something else took its name: the user's
// folder untouched, or the sub-folder the files were moved into and the
// ads' own results beside it, never an EPS file under a temporary name.
void expectAtFolderName(const Move& move, const QString& adFolder, const QString& movedTo) {
    if (!QFileInfo(adFolder).isDir() || movedTo == adFolder) return;
    const QStringList atName = filesIn(adFolder);
    if (!movedTo.startsWith(adFolder + "/")) {
        EXPECT_EQ(atName, QStringList{"user.txt"});
        return;
    }
    EXPECT_TRUE(atName.contains(QFileInfo(movedTo).fileName()));
    EXPECT_FALSE(atName.join(' ').contains("tmp-")) << atName.join(' ').toStdString();
    if (move.runAgain) {
        EXPECT_TRUE(atName.contains("Ad1.pdf") && atName.contains("Ad2.pdf"))
            << atName.join(' ').toStdString();
    }
    for (const QString& name : atName.filter(".pdf"))
        EXPECT_EQ(readAll(adFolder + "/" + name),
                  move.runAgain
                      ? FakeConverter::outputFor("again " + QFileInfo(name).baseName().toUtf8())
                      : QByteArray("an earlier run's result"));
}

// Where a case's files are once every output has come, and what it told.
struct Outcome {
    QString base, adFolder, savedIn, movedTo, in, out;
    QStringList tempNames;  // the ads' temporary names
    QStringList againNames; // the run again's
    QString all;            // every message told
};

void expectOutcome(const Move& move, const Outcome& o) {
    const auto& [base, adFolder, savedIn, movedTo, in, out, tempNames, againNames, all] = o;
    // Nothing was put into what has taken the folder's name, nor into
    // where a link now leads.
    if (QFileInfo::exists(base + "/other")) {
        EXPECT_EQ(filesIn(base + "/other"), QStringList{"user.txt"});
        EXPECT_EQ(readAll(base + "/other/user.txt"), kUserText);
    }
    expectAtFolderName(move, adFolder, movedTo);
    EXPECT_TRUE(filesIn(in).isEmpty());
    if (!move.told) {
        EXPECT_EQ(filesIn(movedTo), (QStringList{"Ad1.pdf", "Ad2.pdf"}));
        EXPECT_EQ(readAll(movedTo + "/Ad1.pdf"),
                  FakeConverter::outputFor(move.runAgain ? "again Ad1" : "Ad1"));
        EXPECT_TRUE(filesIn(out).isEmpty());
        EXPECT_TRUE(all.isEmpty()) << all.toStdString();
    } else {
        // Left where they lie, and told by where that is.
        EXPECT_EQ(filesIn(out), move.nothingBack ? QStringList() : tempNames);
        if (!movedTo.isEmpty()) {
            EXPECT_EQ(filesIn(movedTo), tempNames);
        }
        ASSERT_FALSE(all.isEmpty());
        EXPECT_TRUE(all.contains(move.told)) << all.toStdString();
        if (move.runAgain) {
            EXPECT_TRUE(all.contains(kEpsMovedAway)) << all.toStdString();
        }
        // Every ad, and its EPS file's place by its temporary name.
        for (const QString& name : tempNames)
            EXPECT_TRUE(all.contains(name)) << all.toStdString();
        EXPECT_TRUE(all.contains(savedIn + "/Ad1.eps") && all.contains(savedIn + "/Ad2.eps"))
            << all.toStdString();
        EXPECT_TRUE(all.contains((move.nothingBack
                                      ? "Kommer resultatet senare, ligger det kvar i utmappen: "
                                      : "Resultatet ligger kvar i utmappen: ") +
                                 out + "/tmp-"))
            << all.toStdString();
        EXPECT_FALSE(all.contains("fått tillbaka")) << all.toStdString();
        // The run again's ads are delivered, and never told.
        for (const QString& name : againNames)
            EXPECT_FALSE(all.contains(name)) << all.toStdString();
    }
}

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
            QStringList againNames;
            if (move.runAgain) {
                const hotfolderstest::EditionRun again =
                    runEdition(savedIn, in, out, 1, "again ", told);
                polled.append(again.transporter);
                againNames = again.tempNames;
            }
            if (!move.converterTook) {
                converter.step();
            } else if (!move.nothingBack) {
                for (const QString& name : tempNames)
                    converter.deliver(name);
            } else {
                time.pass(zvFileTransporter::resendGrace());
            }
            // The run again's copies, after the earlier outputs.
            if (move.runAgain) converter.step();
            ASSERT_TRUE(hotfolderstest::until(time, [&] {
                for (const auto& t : polled)
                    if (!t->idle() || t->timerActive()) return false;
                return true;
            }));

            expectOutcome(move, {base, adFolder, savedIn, movedTo, in, out, tempNames, againNames,
                                 told.join('\n')});
            EXPECT_EQ(caseJournal.journal->size(), 0);
            for (const QString& name : filesIn(out))
                QFile::remove(out + "/" + name);
            if (movedTo.startsWith("/dev/shm/")) QDir(movedTo).removeRecursively();
        }
    }
}

} // namespace
