#include "support/hostile_files.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray outsideBytes() {
    return QByteArrayLiteral("the user's own file, not the program's\n");
}

bool plantHostile(Hostile what, const QString& path, const QString& outside) {
    switch (what) {
    case Hostile::linkToFile: {
        QFile file(outside);
        if (!file.open(QIODevice::WriteOnly) || file.write(outsideBytes()) != outsideBytes().size())
            return false;
        file.close();
        return QFile::link(outside, path);
    }
    case Hostile::danglingLink:
        return !QFile::exists(outside) && QFile::link(outside, path);
    case Hostile::folder:
        return QDir().mkdir(path);
    case Hostile::pipe:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    return false;
}

PipeWatchdog::PipeWatchdog(const QString& pipe, std::chrono::seconds patience)
    : m_thread(&PipeWatchdog::watch, this, QFile::encodeName(pipe), patience) {}

PipeWatchdog::~PipeWatchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_done.notify_all();
    m_thread.join();
}

void PipeWatchdog::watch(QByteArray pipe, std::chrono::seconds patience) {
    std::unique_lock lock(m_mutex);
    if (m_done.wait_for(lock, patience, [this] { return m_stopping; })) return;
    m_fired = true;
    // A reader lets a waiting writer go on; a writer that closes at once lets
    // a waiting reader go on to the end of the file.
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    // What is written is taken away until the test ends, so that no writer
    // waits on a full pipe.
    while (!m_stopping) {
        lock.unlock();
        // A descriptor of -1 is passed over: the poll then only waits.
        pollfd ready{reader, POLLIN, 0};
        const int events = ::poll(&ready, 1, 100);
        if (events > 0 && (ready.revents & POLLIN)) {
            char buffer[4096];
            [[maybe_unused]] const ssize_t got = ::read(reader, buffer, sizeof buffer);
        } else if (events > 0) {
            ::usleep(100 * 1000); // every writer has gone
        }
        lock.lock();
    }
    if (reader >= 0) ::close(reader);
}
