#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <functional>

#include "platform/plain_files.h"

// One program per data home: a lock file in the application-data folder, held
// for as long as this object lives. A lock left by a program that is no longer
// running (one that was killed) is taken over, and so is one whose owner cannot
// be read once it is older than writing it takes, where it can be removed; a
// running owner's lock never is, however long it has been held, nor a lock
// made on another computer.
class InstanceLock {
public:
    enum class Outcome {
        taken,
        heldByAnother,
        // A program on another computer that shares the data folder holds it;
        // otherHost() names that computer.
        heldOnAnotherHost,
        // The lock file cannot be made (a folder that cannot be written): the
        // program goes on without a lock.
        unavailable,
        // Something that is not a regular file has the lock's name (a folder,
        // a link, a pipe): it is neither read nor replaced, and the program
        // goes on without a lock; kind() says what it is.
        notAFile,
        // The lock of a program that no longer runs cannot be replaced: the
        // disk has no room for a new one. The program goes on without a lock.
        noRoom,
        // Its owner cannot be read (left by the program run under another
        // account with a strict umask), it is older than writing it takes,
        // and it cannot be removed (a shared folder where each may remove
        // only their own files): it is left as it is, and the program goes on
        // without a lock; readError() says why it cannot be read.
        unreadable,
    };

    explicit InstanceLock(const QString& filePath);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once, without waiting.
    Outcome take();
    bool held() const { return m_file.isLocked(); }
    QString filePath() const { return m_file.fileName(); }
    // The host name in the lock file after take() answered heldOnAnotherHost.
    QString otherHost() const { return m_otherHost; }
    // What is at the lock's name after take() answered notAFile.
    plainfiles::Kind kind() const { return m_kind; }
    // After take() answered unreadable: the error (errno) of opening or
    // reading the lock file, 0 where what it holds names no owner.
    int readError() const { return m_readError; }

    // "<application name>.lock" in the folder.
    static QString fileIn(const QString& folder, const QString& appName);

    // The time against which the age of a lock file is judged; tests fix it.
    // Answers the clock it replaces; an empty one is the system's.
    using Clock = std::function<QDateTime()>;
    static Clock setClock(Clock clock);

    // The bytes free for new files in the folder, -1 where it cannot be told;
    // tests play a full disk. Answers the one it replaces; an empty one is the
    // system's.
    using FreeSpace = std::function<qint64(const QString& folder)>;
    static FreeSpace setFreeSpace(FreeSpace freeSpace);

private:
    Outcome takeUnreadable();
    bool roomForLock() const;

    QLockFile m_file;
    QString m_otherHost;
    plainfiles::Kind m_kind = plainfiles::Kind::missing;
    int m_readError = 0;
};
