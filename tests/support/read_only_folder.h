#pragma once

#include <QString>

// Makes a folder read-only for as long as it lives: no entry can be made,
// renamed or removed in it. The owner's permissions alone do not stop root, so
// for root the folder is also made immutable where the file system allows it.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when nothing here stops a new entry in the folder.
    bool holds() const { return m_holds; }
    // Makes the folder writable again.
    void release();

private:
    QString m_folder;
    bool m_immutable = false;
    bool m_holds = false;
    bool m_released = false;
};
