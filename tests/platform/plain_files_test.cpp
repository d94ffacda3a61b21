/*
 * Tests plainfiles, which opens, copies and renames only regular files. kindOf tells what a path
 * is without following a link, and openRegular returns -1 with an errno and the kind for anything
 * else. copyNew and the rename functions refuse a name that is already taken. plantHostile sets up
 * each kind of entry, with an outside file for the links, and PipeWatchdog reports whether
 * anything waited on a pipe. Each case uses its own QTemporaryDir.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

#include "platform/plain_files.h"
#include "support/hostile_files.h"

namespace {

using plainfiles::Kind;

// Answers "missing" when the file cannot be opened, so a comparison fails plainly rather than
// matching empty content.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

// Only a regular file is opened or copied: a link is neither followed nor
// written through, a pipe is not waited on, and each is answered by what it
// is.
TEST(PlainFiles, OnlyARegularFileIsOpenedAndAnythingElseIsToldByWhatItIs) {
    struct Case {
        const char* name;
        Hostile what;
        Kind kind;
        int error;
    };
    // Each kind gets its own errno, and it must be the same for every open mode below.
    const Case cases[] = {
        {"link to a file", Hostile::linkToFile, Kind::link, ELOOP},
        {"dangling link", Hostile::danglingLink, Kind::link, ELOOP},
        {"folder", Hostile::folder, Kind::folder, EISDIR},
        {"pipe", Hostile::pipe, Kind::pipe, ENXIO},
    };
    // Reading, truncating, creating and appending are each tried, and none may open the entry or
    // write through it.
    const int opens[] = {O_RDONLY, O_WRONLY | O_TRUNC, O_RDWR | O_CREAT, O_WRONLY | O_APPEND};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString path = root.filePath("entry");
        const QString outside = root.filePath("outside");
        ASSERT_TRUE(plantHostile(c.what, path, outside));
        PipeWatchdog watchdog(path);
        EXPECT_EQ(plainfiles::kindOf(path), c.kind);
        for (const int flags : opens) {
            Kind kind = Kind::regular;
            errno = 0;
            // kind is preset to regular so the check below shows that openRegular wrote the real
            // kind.
            EXPECT_EQ(plainfiles::openRegular(path, flags, &kind), -1) << flags;
            EXPECT_EQ(errno, c.error) << flags;
            EXPECT_EQ(kind, c.kind) << flags;
        }
        EXPECT_FALSE(plainfiles::copyNew(path, root.filePath("copy")));
        EXPECT_FALSE(QFile::exists(root.filePath("copy")));
        EXPECT_EQ(plainfiles::kindOf(path), c.kind);
        // The link's target keeps its bytes, so neither a truncating open nor the copy wrote
        // through the link.
        if (c.what == Hostile::linkToFile) {
            EXPECT_EQ(bytesOf(outside), outsideBytes());
        }
        // The dangling link's target still does not exist, so O_CREAT did not create it through
        // the link.
        if (c.what == Hostile::danglingLink) {
            EXPECT_FALSE(plainfiles::exists(outside));
        }
        EXPECT_FALSE(watchdog.fired()) << "something waited on the pipe";
    }
}

TEST(PlainFiles, ARegularFileIsOpenedAsAskedAndAMissingOneMadeOnlyWhenAsked) {
    QTemporaryDir root;
    const QString path = root.filePath("entry");
    Kind kind = Kind::regular;
    EXPECT_EQ(plainfiles::kindOf(path), Kind::missing);
    errno = 0;
    EXPECT_EQ(plainfiles::openRegular(path, O_RDONLY, &kind), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(kind, Kind::missing);

    // With O_CREAT and O_EXCL a missing name is created as a regular file.
    int fd = plainfiles::openRegular(path, O_WRONLY | O_CREAT | O_EXCL, &kind);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(kind, Kind::regular);
    // The descriptor blocks again, as the writes that follow expect.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    EXPECT_EQ(plainfiles::kindOf(path), Kind::regular);

    // The kind pointer is optional; here it is left out.
    fd = plainfiles::openRegular(path, O_RDONLY);
    ASSERT_GE(fd, 0);
    char read[4] = {};
    EXPECT_EQ(::read(fd, read, sizeof read), 3);
    ::close(fd);
    EXPECT_TRUE(plainfiles::copyNew(path, root.filePath("copy")));
    EXPECT_EQ(bytesOf(root.filePath("copy")), "abc");
    // The copy never writes over what is there.
    EXPECT_FALSE(plainfiles::copyNew(path, root.filePath("copy")));
}

// A rename that gives a name back never replaces what has taken the name: a
// file there, or a link that leads nowhere, stays as it is, and so does the
// file renamed. Both ways: in one step, and by a look first as on a Mac.
TEST(PlainFiles, ARenameOntoATakenNameFailsAndLeavesBothAsTheyWere) {
    using Rename = bool (*)(int, const QString&, int, const QString&);
    const std::pair<const char*, Rename> ways[] = {
        {"in one step", plainfiles::renameNewAt},
        {"by a look first", plainfiles::renameNewAtAfterLook}};
    for (const auto& [way, rename] : ways) {
        for (const bool danglingLink : {false, true}) {
            SCOPED_TRACE(std::string(way) + (danglingLink ? ", a dangling link" : ", a file"));
            QTemporaryDir root;
            // The source is a temporary-looking name and the target is a name that is already
            // taken.
            const QString from = root.filePath("tmp-0-12131450-00001.pdf");
            const QString to = root.filePath("Ad.eps");
            QFile source(from);
            ASSERT_TRUE(source.open(QIODevice::WriteOnly));
            source.write("the ad");
            source.close();
            if (danglingLink) {
                ASSERT_TRUE(QFile::link(root.filePath("nowhere"), to));
            } else {
                QFile taken(to);
                ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
                taken.write("the user's file");
            }
            // The rename functions take a directory descriptor and a name relative to it; here
            // both sides use the same directory.
            const int dir = ::open(QFile::encodeName(root.path()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(dir, 0);
            errno = 0;
            EXPECT_FALSE(rename(dir, "tmp-0-12131450-00001.pdf", dir, "Ad.eps"));
            // The refusal is reported as EEXIST, just as a taken name would be.
            EXPECT_EQ(errno, EEXIST);
            ::close(dir);
            EXPECT_EQ(bytesOf(from), "the ad");
            if (danglingLink) {
                // The link still points to "nowhere", and that name was not created by the rename.
                EXPECT_EQ(QFile::symLinkTarget(to), root.filePath("nowhere"));
                EXPECT_FALSE(plainfiles::exists(root.filePath("nowhere")));
            } else {
                EXPECT_EQ(bytesOf(to), "the user's file");
            }
        }
    }
    // By path as well.
    QTemporaryDir root;
    QFile(root.filePath("a")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(root.filePath("nowhere"), root.filePath("b")));
    // renameNew works on full paths and also refuses a dangling link, leaving "a" in place.
    EXPECT_FALSE(plainfiles::renameNew(root.filePath("a"), root.filePath("b")));
    EXPECT_TRUE(plainfiles::exists(root.filePath("a")));
    EXPECT_EQ(QFile::symLinkTarget(root.filePath("b")), root.filePath("nowhere"));
}

TEST(PlainFiles, ASocketIsAnotherKindOfFileAndIsNotOpened) {
    QTemporaryDir root;
    const QByteArray path = QFile::encodeName(root.filePath("socket"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero; the zeroed address supplies the zero.
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    // Binding creates the socket entry at the path.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Kind kind = Kind::regular;
    // A socket is Kind::other, and openRegular refuses it and still reports that kind.
    EXPECT_EQ(plainfiles::kindOf(root.filePath("socket")), Kind::other);
    EXPECT_EQ(plainfiles::openRegular(root.filePath("socket"), O_RDONLY, &kind), -1);
    EXPECT_EQ(kind, Kind::other);
    ::close(listener);
}

} // namespace
