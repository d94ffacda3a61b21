#pragma once

#include <QTemporaryDir>
#include <memory>

#include "postprocessing/hot_folder_journal.h"

// A journal of the files in flight for one test, opened in a folder of its own
// and installed as the current one; the journal before it comes back after.
class JournalScope {
public:
    JournalScope()
        : m_journal(std::make_unique<HotFolderJournal>(HotFolderJournal::fileIn(m_dir.path()))) {
        m_journal->open();
        m_previous = HotFolderJournal::install(m_journal.get());
    }
    ~JournalScope() { HotFolderJournal::install(m_previous); }
    JournalScope(const JournalScope&) = delete;
    JournalScope& operator=(const JournalScope&) = delete;

    HotFolderJournal& journal() { return *m_journal; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<HotFolderJournal> m_journal;
    HotFolderJournal* m_previous = nullptr;
};
