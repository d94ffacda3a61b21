#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "hot_folders.h"
#include "platform/held_folder.h"
#include "postprocessing/hot_folder_journal.h"

// What a user does to an ad folder while its outputs wait, and the journals
// of older versions, for the tests of folders that move under their files.
namespace movedfolderstest {

// Holds no folder while it lives: every file goes by its folder's path.
struct NoFolderHeld {
    NoFolderHeld() { HeldFolder::setLimit(0); }
    ~NoFolderHeld() { HeldFolder::setLimit(-1); }
};

// A case's own root with the ad folder in it, the ads saved there or through
// a link to it, a journal of its own, and the fetches' thread where the case
// has one.
struct AdFolderCase {
    AdFolderCase(bool throughLink, bool thread)
        : savedIn(throughLink ? base + "/adlink" : adFolder) {
        QDir().mkpath(adFolder);
        if (throughLink) {
            EXPECT_TRUE(QFile::link(adFolder, savedIn));
        }
        if (thread) io = std::make_unique<hotfolderstest::IoScope>();
    }
    QTemporaryDir root;
    const QString base = root.path();
    const QString adFolder = base + "/ads";
    const QString savedIn;
    hotfolderstest::CaseJournal journal;
    std::unique_ptr<hotfolderstest::IoScope> io;
};

inline const QByteArray kUserText = "the user's own text";

// The folder another folder or a link at the ad folder's name leads to.
inline QString otherFolder(const QString& root) {
    const QString other = root + "/other";
    QDir().mkpath(other);
    hotfolderstest::write(other + "/user.txt", kUserText);
    return other;
}

inline QString renamedAway(const QString& root, const QString& ads) {
    EXPECT_TRUE(QDir().rename(ads, root + "/moved"));
    return root + "/moved";
}

// Renamed away, and a new folder made at its name.
inline QString renamedNewFolderAtName(const QString& root, const QString& ads) {
    const QString moved = renamedAway(root, ads);
    otherFolder(root);
    EXPECT_TRUE(QDir().rename(root + "/other", ads));
    return moved;
}

// The files tidied into a sub-folder of the ad folder, to keep an edition.
inline QString movedIntoArchive(const QString&, const QString& ads) {
    const QString archive = ads + "/Arkiv";
    EXPECT_TRUE(QDir().mkpath(archive));
    for (const QString& name : QDir(ads).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(QDir().rename(ads + "/" + name, archive + "/" + name));
    return archive;
}

// The journal written anew as an older version writes it: the same records,
// without the folders' identities.
inline void asOlderJournal(hotfolderstest::CaseJournal& journal) {
    const QList<HotFolderRecord> records = journal.journal->records();
    const QString path = journal.journal->filePath();
    HotFolderJournal::install(nullptr);
    journal.journal.reset();
    ASSERT_TRUE(QFile::remove(path));
    journal.journal = std::make_unique<HotFolderJournal>(path);
    ASSERT_TRUE(journal.journal->open());
    for (HotFolderRecord record : records) {
        record.startFolder = FolderIdentity();
        const qint64 id = journal.journal->add(record);
        ASSERT_GT(id, 0);
        ASSERT_TRUE(journal.journal->setState(id, record.state, record.outputsToCome));
    }
    HotFolderJournal::install(journal.journal.get());
}

} // namespace movedfolderstest
