#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/held_folder.h"

namespace {

// What a folder is known by from one start to the next: the same folder
// through a new device number (a disk mounted again), never the folder that
// took its name.
TEST(HeldFolders, AFolderIsKnownAgainByItsNumberAndBirthNotByItsPath) {
    QTemporaryDir root;
    const QString ads = root.filePath("ads");
    ASSERT_TRUE(QDir().mkpath(ads));
    const FolderIdentity first = folderIdentityOf(ads);
    ASSERT_TRUE(first.known());
    EXPECT_EQ(FolderIdentity::fromText(first.text()).text(), first.text());
    EXPECT_TRUE(FolderIdentity::fromText(first.text()).sameFolderAs(first));

    FolderIdentity remounted = first;
    remounted.id.device += 7;
    EXPECT_TRUE(remounted.sameFolderAs(first));
    // A system that tells no birth time is taken at the folder's number.
    FolderIdentity noBirth = first;
    noBirth.bornNs = 0;
    EXPECT_TRUE(noBirth.sameFolderAs(first));
    FolderIdentity reborn = first;
    reborn.bornNs += 1;
    EXPECT_FALSE(reborn.sameFolderAs(first));

    ASSERT_TRUE(QDir().rename(ads, root.filePath("kept")));
    ASSERT_TRUE(QDir().mkpath(ads));
    EXPECT_FALSE(folderIdentityOf(ads).sameFolderAs(first));
    EXPECT_TRUE(folderIdentityOf(root.filePath("kept")).sameFolderAs(first));
    EXPECT_FALSE(folderIdentityOf(root.filePath("none")).known());
    EXPECT_FALSE(FolderIdentity().sameFolderAs(FolderIdentity()));

    for (const char* text : {"", "1:2", "1:0:5", "a:2:3", "1:2:-3", "1::3", "1:2:3:4"})
        EXPECT_FALSE(FolderIdentity::fromText(text).known()) << text;
}

// The files of one folder share one descriptor, however the folder is named,
// and the folders held are let go with their last holder.
TEST(HeldFolders, AFolderIsHeldOnceAndLetGoWithItsLastHolder) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath("ads")));
    ASSERT_TRUE(QFile::link(root.filePath("ads"), root.filePath("link")));
    const int before = HeldFolder::heldCount();
    auto first = HeldFolder::hold(root.filePath("ads"));
    auto second = HeldFolder::hold(root.filePath("link"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(HeldFolder::heldCount(), before + 1);
    first.reset();
    EXPECT_EQ(HeldFolder::heldCount(), before + 1);
    second.reset();
    EXPECT_EQ(HeldFolder::heldCount(), before);

    // Up to the limit, and again once one is let go.
    HeldFolder::setLimit(before + 1);
    ASSERT_TRUE(QDir().mkpath(root.filePath("other")));
    auto held = HeldFolder::hold(root.filePath("ads"));
    EXPECT_TRUE(held);
    EXPECT_FALSE(HeldFolder::hold(root.filePath("other")));
    held.reset();
    EXPECT_TRUE(HeldFolder::hold(root.filePath("other")));
    HeldFolder::setLimit(-1);
}

// At start the program raises its limit of open files towards the most the
// system allows, up to a bound, and never lowers it.
TEST(HeldFolders, TheOpenFileLimitIsRaisedWithinItsBound) {
    constexpr quint64 kUnlimited = ~quint64(0);
    const struct {
        quint64 soft, hard, raised;
    } cases[] = {{256, kUnlimited, 10240},
                 {256, 1024, 1024},
                 {1024, 524288, 10240},
                 {20000, 20000, 20000},
                 {256, 256, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(raisedOpenFileLimit(c.soft, c.hard), c.raised) << c.soft << " " << c.hard;

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit low = before;
    low.rlim_cur = std::min<rlim_t>(256, before.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    raiseOpenFileLimit();
    struct rlimit after {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, raisedOpenFileLimit(low.rlim_cur, before.rlim_max));
    EXPECT_EQ(after.rlim_max, before.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

} // namespace
