#pragma once

#include <QObject>
#include <QSemaphore>

#include "postprocessing/hot_folder_io.h"

// Holds the fetches' thread up until it is opened: the jobs given to it
// meanwhile wait behind it, and none is answered before the gate opens.
class FetchGate {
public:
    explicit FetchGate(HotFolderIo& io) {
        io.submit<int>(
            [this] {
                m_semaphore.acquire();
                return 0;
            },
            &m_owner, [](int) {});
    }
    ~FetchGate() { open(); }
    FetchGate(const FetchGate&) = delete;
    FetchGate& operator=(const FetchGate&) = delete;
    void open() {
        if (!m_open) m_semaphore.release();
        m_open = true;
    }

private:
    QSemaphore m_semaphore;
    QObject m_owner;
    bool m_open = false;
};
