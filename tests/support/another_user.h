#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <utility>

// The calling thread's file access as another account's while it lives: the
// user "nobody", so that a file that root made can be one that this account
// may not read or remove, as one that another account left. Root alone can
// act as another user; for anyone else nothing changes (acting() says so). The
// folders on the way to the folder given are opened for others to pass
// through meanwhile. Everything is put back at the end.
class AnotherUser {
public:
    explicit AnotherUser(const QString& folder);
    ~AnotherUser();
    AnotherUser(const AnotherUser&) = delete;
    AnotherUser& operator=(const AnotherUser&) = delete;

    bool acting() const { return m_acting; }

private:
    QList<std::pair<QString, QFile::Permissions>> m_opened;
    bool m_acting = false;
};
