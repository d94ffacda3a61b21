// Which folder an ad's folder is, not its path, decides where its output goes:
// a folder renamed or switched under the fetch gets the output it made the
// copy for, a file of an older journal goes by the folder at its path when it
// was taken up, and nothing goes into what has taken the folder's name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "hot_folders.h"
#include "moved_folders.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_names.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;
using movedfolderstest::AdFolderCase;
using movedfolderstest::asOlderJournal;
using movedfolderstest::kUserText;
using movedfolderstest::NoFolderHeld;
using movedfolderstest::otherFolder;
using movedfolderstest::renamedNewFolderAtName;

// The ad folder changes under the fetch after the output has been copied
// beside the EPS file and before the copy takes the ad's name: the copy is put
// in place through the folder that holds it, so the result is in that folder,
// wherever it is now, in place of an earlier run's result there, and nothing
// goes into what has taken its name or where its link now leads. The user's
// files there stay as they are: one of the copy's name, which a rename by the
// folder's path would put at the result's name, and one of the result's name
// where the user has one, which such a rename would replace.
TEST_F(HotFolders, TheFetchPutsItsCopyInTheFolderItWasMadeIn) {
    struct Change {
        const char* name;
        bool throughLink;
        // Changes the folder; answers where the ad folder is now.
        std::function<QString(const QString& root, const QString& ads)> apply;
    };
    const Change changes[] = {
        {"renamed, a new folder made at its name", false, renamedNewFolderAtName},
        {"its link switched to another folder", true,
         [](const QString& base, const QString& folder) {
             EXPECT_TRUE(QFile::remove(base + "/adlink"));
             EXPECT_TRUE(QFile::link(otherFolder(base), base + "/adlink"));
             return folder;
         }},
    };
    const QByteArray kUsersCopyText = "the user's file of the copy's name";
    for (const Change& change : changes) {
        for (const bool thread : {false, true}) {
            for (const bool usersResult : {true, false}) {
                SCOPED_TRACE(std::string(change.name) + (thread ? ", thread" : "") +
                             (usersResult ? ", the user's file of the result's name there" : ""));
                const AdFolderCase folders(change.throughLink, thread);
                const QString &base = folders.base, &adFolder = folders.adFolder,
                              &savedIn = folders.savedIn;
                zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
                write(savedIn + "/Ad.eps", "Ad");
                write(savedIn + "/Ad.pdf", "an earlier run's result");
                auto file = std::make_shared<zvFile>(savedIn + "/Ad");
                transporter.appendFile(file);
                const QString copyName = hotfoldernames::partFileName(file->tempName);
                QString movedTo;
                QString user;       // the folder at the ad folder's name, or where the link leads
                QStringList beside; // what the ad folder held when the copy was made
                transporter.setBeforePut([&] {
                    if (!movedTo.isEmpty()) return;
                    beside = filesIn(adFolder);
                    movedTo = change.apply(base, adFolder);
                    user = QFileInfo::exists(base + "/other") ? base + "/other" : adFolder;
                    if (usersResult) write(user + "/Ad.pdf", kUserText);
                    write(user + "/" + copyName, kUsersCopyText);
                });
                transporter.run();
                FakeConverter(in, out).step();
                ASSERT_TRUE(hotfolderstest::until(
                    time, [&] { return transporter.idle() && !transporter.timerActive(); }));
                ASSERT_FALSE(movedTo.isEmpty()) << "the folder changed between copy and put";
                EXPECT_EQ(beside, (QStringList{copyName, "Ad.pdf", file->tempName}));
                EXPECT_EQ(filesIn(movedTo), QStringList{"Ad.pdf"});
                EXPECT_EQ(readAll(movedTo + "/Ad.pdf"), FakeConverter::outputFor("Ad"));
                const QStringList usersFiles = usersResult
                                                   ? QStringList{copyName, "Ad.pdf", "user.txt"}
                                                   : QStringList{copyName, "user.txt"};
                EXPECT_EQ(filesIn(user), usersFiles);
                EXPECT_EQ(readAll(user + "/Ad.pdf"), usersResult ? kUserText : QByteArray());
                EXPECT_EQ(readAll(user + "/" + copyName), kUsersCopyText);
                EXPECT_EQ(readAll(user + "/user.txt"), kUserText);
                EXPECT_TRUE(filesIn(out).isEmpty());
                EXPECT_EQ(folders.journal.journal->size(), 0);
            }
        }
    }
}

// A file of an older journal, whose record names no folder, is taken up
// beyond the folders that may be held: it goes by the folder at its path at
// the take-up, as a file of this session does. The user then keeps the
// edition by renaming that folder, makes a new one of its name (empty, or a
// copy of the kept one) and runs the set again there: the new run's output is
// fetched into the new folder, while the earlier file's output is neither put
// there nor removed, but left in the out-folder and told, its folder being no
// longer the one at its path.
TEST_F(HotFolders, AFileOfAnOlderJournalTakenUpUnheldKeepsToItsFolder) {
    for (const bool copy : {false, true}) {
        for (const bool thread : {false, true}) {
            SCOPED_TRACE(std::string(copy ? "a copy" : "a new folder") + " made at its name" +
                         (thread ? ", thread" : ""));
            AdFolderCase folders(false, thread);
            const QString& adFolder = folders.adFolder;
            const QString kept = adFolder + " (första upplagan)";
            FakeConverter converter(in, out);
            QString firstTemp;
            {
                zvFileTransporter earlier(1, false, in, out, "pdf", 0, false);
                write(adFolder + "/Ad.eps", "first Ad");
                const auto first = std::make_shared<zvFile>(adFolder + "/Ad");
                earlier.appendFile(first);
                earlier.run();
                firstTemp = first->tempName;
                ASSERT_EQ(converter.take(), QStringList{firstTemp});
            }
            // Stopped as a killed program stops, with nothing of it left to hold
            // the folder; an older version wrote the journal.
            asOlderJournal(folders.journal);
            folders.journal.restart();
            const NoFolderHeld heldNone;
            const auto takenUp = zvFileTransporter::takeUp();
            QStringList told;
            for (const auto& transporter : takenUp)
                hotfolderstest::listen(*transporter, told);

            ASSERT_TRUE(QDir().rename(adFolder, kept));
            ASSERT_TRUE(QDir().mkpath(adFolder));
            for (const QString& name : copy ? filesIn(kept) : QStringList())
                ASSERT_TRUE(QFile::copy(kept + "/" + name, adFolder + "/" + name));
            zvFileTransporter again(1, false, in, out, "pdf", 1, false);
            hotfolderstest::listen(again, told);
            write(adFolder + "/Ad.eps", "second Ad");
            again.appendFile(std::make_shared<zvFile>(adFolder + "/Ad"));
            again.run();
            converter.deliver(firstTemp);
            converter.step();
            ASSERT_TRUE(hotfolderstest::until(time, [&] {
                for (const auto& transporter : takenUp)
                    if (!transporter->idle() || transporter->timerActive()) return false;
                return again.idle() && !again.timerActive();
            }));

            EXPECT_EQ(filesIn(adFolder),
                      QStringList{"Ad.pdf"} + (copy ? QStringList{firstTemp} : QStringList()));
            EXPECT_EQ(readAll(adFolder + "/Ad.pdf"), FakeConverter::outputFor("second Ad"));
            EXPECT_EQ(filesIn(kept), QStringList{firstTemp});
            EXPECT_EQ(filesIn(out), QStringList{firstTemp});
            EXPECT_EQ(readAll(out + "/" + firstTemp), FakeConverter::outputFor("first Ad"));
            const QString all = told.join('\n');
            EXPECT_TRUE(
                all.contains("är inte längre mappen som EPS-filen skickades från: " + adFolder) &&
                all.contains("Resultatet ligger kvar i utmappen: " + out + "/" + firstTemp))
                << all.toStdString();
            EXPECT_EQ(folders.journal.journal->size(), 0);
            QFile::remove(out + "/" + firstTemp);
        }
    }
}

} // namespace
