// Which folder an ad's folder is, not its path, decides where its output goes:
// a folder renamed or switched under the fetch gets the output it made the
// copy for, and nothing goes into what has taken its name.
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
#include "support/fake_converter.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;
using movedfolderstest::AdFolderCase;
using movedfolderstest::kUserText;
using movedfolderstest::otherFolder;
using movedfolderstest::renamedNewFolderAtName;

// The ad folder changes under the fetch after the output has been copied
// beside the EPS file and before the copy takes the ad's name: the copy is put
// in place through the folder that holds it, so the result is in that folder,
// wherever it is now, in place of an earlier run's result there, and nothing
// goes into what has taken its name or where its link now leads, nor is the
// user's file of the result's name there removed.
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
    for (const Change& change : changes) {
        for (const bool thread : {false, true}) {
            SCOPED_TRACE(std::string(change.name) + (thread ? ", thread" : ""));
            const AdFolderCase folders(change.throughLink, thread);
            const QString &base = folders.base, &adFolder = folders.adFolder,
                          &savedIn = folders.savedIn;
            zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
            write(savedIn + "/Ad.eps", "Ad");
            write(savedIn + "/Ad.pdf", "an earlier run's result");
            auto file = std::make_shared<zvFile>(savedIn + "/Ad");
            transporter.appendFile(file);
            QString movedTo;
            QString user;       // the folder at the ad folder's name, or where the link leads
            QStringList beside; // what the ad folder held when the copy was made
            transporter.setBeforePut([&] {
                if (!movedTo.isEmpty()) return;
                beside = filesIn(adFolder);
                movedTo = change.apply(base, adFolder);
                user = QFileInfo::exists(base + "/other") ? base + "/other" : adFolder;
                write(user + "/Ad.pdf", kUserText);
            });
            transporter.run();
            FakeConverter(in, out).step();
            ASSERT_TRUE(hotfolderstest::until(
                time, [&] { return transporter.idle() && !transporter.timerActive(); }));
            ASSERT_FALSE(movedTo.isEmpty()) << "the folder changed between copy and put";
            EXPECT_EQ(beside.size(), 3) << beside.join(' ').toStdString();
            EXPECT_EQ(filesIn(movedTo), QStringList{"Ad.pdf"});
            EXPECT_EQ(readAll(movedTo + "/Ad.pdf"), FakeConverter::outputFor("Ad"));
            EXPECT_EQ(filesIn(user), (QStringList{"Ad.pdf", "user.txt"}));
            EXPECT_EQ(readAll(user + "/Ad.pdf"), kUserText);
            EXPECT_EQ(readAll(user + "/user.txt"), kUserText);
            EXPECT_TRUE(filesIn(out).isEmpty());
            EXPECT_EQ(folders.journal.journal->size(), 0);
        }
    }
}

} // namespace
