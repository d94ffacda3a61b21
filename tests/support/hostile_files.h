#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Entries that are not the regular files the program expects at a name, and a
// guard that no one waits on a pipe for good.

enum class Hostile { linkToFile, danglingLink, folder, pipe };

struct HostileCase {
    const char* name;
    Hostile what;
    // How the program tells it: "en symbolisk länk", ...
    const char* told;
};

// Every kind, with the text that tells it.
inline constexpr HostileCase kHostileCases[] = {
    {"a link to a file", Hostile::linkToFile, "en symbolisk länk"},
    {"a dangling link", Hostile::danglingLink, "en symbolisk länk"},
    {"a folder", Hostile::folder, "en mapp"},
    {"a pipe", Hostile::pipe, "en namngiven kanal (FIFO)"},
};

// Puts the entry at path. A link leads to outside: for linkToFile a file
// written there now with outsideBytes(), for danglingLink a name where nothing
// is. False when it cannot be made.
bool plantHostile(Hostile what, const QString& path, const QString& outside);
QByteArray outsideBytes();

// Whatever waits on the pipe at path (an open, a read or a write) is let go
// once the guard has waited far longer than any open or copy takes; fired()
// then says so. The wait is only the limit of a hang, never a measure of speed.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString& pipe,
                          std::chrono::seconds patience = std::chrono::seconds(30));
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    bool fired() const { return m_fired; }

private:
    void watch(QByteArray pipe, std::chrono::seconds patience);

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stopping = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};
