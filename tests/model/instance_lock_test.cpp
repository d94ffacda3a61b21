/*
 * Checks InstanceLock, which guards a lock file so that one program holds it at a time. A second
 * lock is refused until the holder is destroyed. A live owner's lock blocks however old its file
 * is. Where the file cannot be made, take reports unavailable and leaves nothing behind.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "model/instance_lock.h"
#include "support/read_only_folder.h"

namespace {

TEST(InstanceLock, OneHolderAtATimeUntilItGoes) {
    QTemporaryDir folder;
    const QString file = InstanceLock::fileIn(folder.path(), "Varnola");
    auto first = std::make_unique<InstanceLock>(file);
    EXPECT_EQ(first->take(), InstanceLock::Outcome::taken);
    EXPECT_TRUE(first->held());
    EXPECT_EQ(first->take(), InstanceLock::Outcome::taken); // asking again keeps it

    InstanceLock second(file);
    EXPECT_EQ(second.take(), InstanceLock::Outcome::heldByAnother);
    EXPECT_FALSE(second.held());

    // Destroying the holder releases the lock and removes its file, which is what lets the second
    // take succeed.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(second.take(), InstanceLock::Outcome::taken);
}

// A program may run for days: the age of a running owner's lock never frees it.
TEST(InstanceLock, ALiveOwnersLockIsNeverTakenHoweverOld) {
    QTemporaryDir folder;
    const QString file = InstanceLock::fileIn(folder.path(), "Varnola");
    // A QLockFile taken by this process stands for a running owner; tryLock(0) tries once without
    // waiting.
    QLockFile owner(file);
    ASSERT_TRUE(owner.tryLock(0));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // Backdating the file by a year makes the lock look abandoned if its age alone were judged.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addYears(-1),
                                QFileDevice::FileModificationTime));
    old.close();

    InstanceLock late(file);
    EXPECT_EQ(late.take(), InstanceLock::Outcome::heldByAnother);
    EXPECT_TRUE(owner.isLocked());
    EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST(InstanceLock, WhereNoLockFileCanBeMadeThereIsNone) {
    QTemporaryDir folder;
    {
        SCOPED_TRACE("missing folder");
        InstanceLock lock(InstanceLock::fileIn(folder.path() + "/missing", "Varnola"));
        EXPECT_EQ(lock.take(), InstanceLock::Outcome::unavailable);
        EXPECT_FALSE(lock.held());
    }
    ReadOnlyFolder readOnly(folder.path());
    // When holds() is false the folder stayed writable, so the read-only case cannot be set up
    // here.
    if (!readOnly.holds()) GTEST_SKIP() << "nothing here can make a folder read-only";
    SCOPED_TRACE("read-only folder");
    InstanceLock lock(InstanceLock::fileIn(folder.path(), "Varnola"));
    EXPECT_EQ(lock.take(), InstanceLock::Outcome::unavailable);
    EXPECT_FALSE(QFileInfo::exists(InstanceLock::fileIn(folder.path(), "Varnola")));
}

} // namespace
