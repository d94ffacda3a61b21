// Many ads that could not be post-processed, told in one message box through
// the program's shell and main window, with the real message box on the
// offscreen platform: a timer finds the box, notes the time, shows its details
// and presses OK. The ads are an earlier session's, taken up from the journal,
// their EPS files tidied into a sub-folder meanwhile: nothing of them comes
// back within the grace, which the polls' clock then jumps over, so that one
// poll fails them all; or each output is delivered and its fetch fails; or,
// for the quit, each ad is already counted, its message still to be shown.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "app/app_shell.h"
#include "app/main_window.h"
#include "app/menu_main.h"
#include "app/message_box_service.h"
#include "bench/pause_probe.h"
#include "model/app_folders.h"
#include "model/lang.h"
#include "platform/allocator.h"
#include "platform/held_folder.h"
#include "postprocessing/ads_to_tell.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "postprocessing/hot_folder_journal.h"

namespace {

// A value of /proc/self/status ("VmHWM", "VmRSS"), in MB.
double statusMb(const char* key) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kb = 0;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            kb = std::atof(line + length + 1);
            break;
        }
    std::fclose(status);
    return kb / 1024.0;
}

// The peak of the resident memory starts again from what is resident now.
bool resetPeak() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return false;
    const bool reset = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return reset;
}

void touch(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// How an earlier session's ads fail.
enum class Failing {
    GraceEnds,  // nothing comes back, nor is there anything to send again
    FetchFails, // each output is delivered, and its fetch fails
    OnlyToTell, // each has failed already, its message still to be shown
};

// An earlier session's ads in the journal of the data home, each sent and its
// EPS file then tidied into "Arkiv".
struct EarlierAds {
    QTemporaryDir root;
    QString ads = root.filePath(QStringLiteral("Annonser/Kampanj höst"));
    QString in = root.filePath(QStringLiteral("Hot folders/In"));
    QString out = root.filePath(QStringLiteral("Hot folders/Out"));
    QString journalPath = HotFolderJournal::fileIn(preferences::applicationDataFolder());
    bool made = false;

    EarlierAds(int count, Failing failing) {
        for (const QString& folder : {ads + "/Arkiv", in, out})
            QDir().mkpath(folder);
        QFile::remove(journalPath);
        HotFolderJournal journal(journalPath);
        if (!journal.open()) return;
        const FolderIdentity folder = folderIdentityOf(ads);
        for (int i = 0; i < count; ++i) {
            HotFolderRecord record;
            record.state = zvFile::InHotFolder;
            record.name = QStringLiteral("Kampanj_höst_%1x%2.eps").arg(i % 100).arg(100 + i / 100);
            record.tempName =
                QStringLiteral("tmp-0-03151407-%1.pdf").arg(i, 6, 10, QLatin1Char('0'));
            record.startPath = ads;
            record.inFolder = in;
            record.outFolder = out;
            record.exportExtension = QStringLiteral(".pdf");
            record.startFolder = folder;
            const qint64 id = journal.add(record);
            if (id == 0) return;
            if (failing == Failing::OnlyToTell) {
                const QString message =
                    lang::kDIALOG_FETCH_EPS_GONE().arg(ads + "/" + record.tempName) + "\n" +
                    lang::kDIALOG_FETCH_OUTPUT_LEFT().arg(out + "/" + record.tempName);
                if (!journal.setUntold(id, message) ||
                    !journal.setState(id, HotFolderRecord::kOnlyToTell))
                    return;
            }
            touch(ads + "/Arkiv/" + record.tempName, "%!PS-Adobe-3.0 EPSF-3.0\n");
            if (failing != Failing::GraceEnds)
                touch(out + "/" + record.tempName, "%PDF-1.4 output\n");
        }
        made = true;
    }
    ~EarlierAds() { QFile::remove(journalPath); }
};

// Finds each message box once it is shown, shows its details, then presses
// OK; meanwhile it notes the times and the longest pauses of each stretch.
class BoxWatcher {
public:
    explicit BoxWatcher(PauseProbe& probe) : m_probe(probe) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    }
    // From now on: the stretch before the first box.
    void start() {
        m_clock.start();
        m_probe.start();
        m_timer.start();
    }
    double nowMs() const { return m_clock.nsecsElapsed() / 1e6; }

    double firstCountedMs = -1; // the first ad counted
    double boxMs = -1;          // the largest box shown
    double okMs = -1;           // its OK pressed
    double pauseBeforeBoxMs = 0, workBeforeBoxMs = 0;
    double pauseShowingDetailsMs = 0, pauseWhileUpMs = 0;
    double pauseAfterOkMs = 0, workAfterOkMs = 0;
    double residentAtBoxMb = 0; // the most, as a box shows
    double peakAtBoxMb = 0;     // the peak until then
    int boxes = 0;
    qint64 largest = 0; // the ads the largest box counted

private:
    enum class Step { Waiting, Shown, Details, Reading, AfterOk };
    // How long a box stays up before OK, as read: the window goes on meanwhile,
    // and what it counts then follows in the next box.
    static constexpr double kReadMs = 200;

    // The pause that ended a turn ago: by then the probe has seen it too.
    void look() {
        if (firstCountedMs < 0 && AdsToTell::pending()) {
            // The failures begin: what came before is not theirs.
            firstCountedMs = nowMs();
            m_probe.takeLongestMs();
            m_probe.takeMostWorkMs();
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box != m_box) {
            m_box = box;
            m_step = Step::Shown;
            ++boxes;
            m_shownMs = nowMs();
            residentAtBoxMb = std::max(residentAtBoxMb, statusMb("VmRSS"));
            peakAtBoxMb = std::max(peakAtBoxMb, statusMb("VmHWM"));
            return;
        }
        switch (m_step) {
        case Step::Waiting:
            return;
        case Step::Shown:
            pauseBeforeBoxMs = std::max(pauseBeforeBoxMs, m_probe.takeLongestMs());
            workBeforeBoxMs = std::max(workBeforeBoxMs, m_probe.takeMostWorkMs());
            m_step = Step::Details;
            if (QAbstractButton* details = detailsButton(box)) details->click();
            return;
        case Step::Details:
            pauseShowingDetailsMs = std::max(pauseShowingDetailsMs, m_probe.takeLongestMs());
            m_step = Step::Reading;
            return;
        case Step::Reading:
            if (nowMs() - m_shownMs >= kReadMs) pressOk(box);
            return;
        case Step::AfterOk:
            if (++m_turnsAfterOk < 2) return;
            pauseAfterOkMs = std::max(pauseAfterOkMs, m_probe.takeLongestMs());
            workAfterOkMs = std::max(workAfterOkMs, m_probe.takeMostWorkMs());
            m_step = Step::Waiting;
            return;
        }
    }

    void pressOk(QMessageBox* box) {
        pauseWhileUpMs = std::max(pauseWhileUpMs, m_probe.takeLongestMs());
        m_probe.takeMostWorkMs();
        const qint64 count = box->text().section(QLatin1Char(' '), 0, 0).toLongLong();
        if (count >= largest) {
            largest = count;
            boxMs = m_shownMs;
            okMs = nowMs();
        }
        m_step = Step::AfterOk;
        m_turnsAfterOk = 0;
        // The next box may be made where this one was.
        m_box = nullptr;
        box->button(QMessageBox::Ok)->click();
    }

    static QAbstractButton* detailsButton(QMessageBox* box) {
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
            if (button != box->button(QMessageBox::Ok) && button->isVisible() &&
                qobject_cast<QPushButton*>(button))
                return button;
        return nullptr;
    }

    PauseProbe& m_probe;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QMessageBox* m_box = nullptr;
    Step m_step = Step::Waiting;
    int m_turnsAfterOk = 0;
    double m_shownMs = 0;
};

// The real message boxes instead of the benchmarks' silent ones, while it lives.
struct RealBoxes {
    MessageBoxService service;
    dialogs::DialogService* previous = dialogs::setService(&service);
    ~RealBoxes() { dialogs::setService(previous); }
};

// Opens the shell on the data home and lets it take up the journal's files.
std::unique_ptr<AppShell> openShell(std::function<void(int)> exitLoop) {
    auto shell = std::make_unique<AppShell>(std::move(exitLoop));
    shell->bindMenu();
    shell->Event_Open();
    while (HotFolderJournal::anyOpening() || zvFileTransporter::filesBeingTakenUp() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return shell;
}

void countersOf(benchmark::State& state, const BoxWatcher& watch) {
    state.counters["boxes"] = watch.boxes;
    state.counters["ads in the largest box"] = double(watch.largest);
    state.counters["longest pause until the box, ms"] = watch.pauseBeforeBoxMs;
    state.counters["most own work in one pause until the box, ms"] = watch.workBeforeBoxMs;
    state.counters["pause showing the details, ms"] = watch.pauseShowingDetailsMs;
    state.counters["longest pause while the box is up, ms"] = watch.pauseWhileUpMs;
    state.counters["resident as the box shows, MB"] = watch.residentAtBoxMb;
    state.counters["resident peak until the box shows, MB"] = watch.peakAtBoxMb;
}

// The polls' clock: the steady one, or one that stands still, until a jump
// moves it on.
struct JumpingClock {
    QElapsedTimer steady;
    qint64 jumped = 0;
    explicit JumpingClock(bool stands) {
        steady.start();
        jumped = zvFileTransporter::now();
        zvFileTransporter::setTimeSource(
            [this, stands] { return (stands ? 0 : steady.elapsed()) + jumped; });
    }
    ~JumpingClock() { zvFileTransporter::setTimeSource({}); }
    void jump(qint64 ms) {
        jumped += ms;
        zvFileTransporter::timeMoved();
    }
};

// Every ad fails at once: the window tells them after the poll that failed
// them, in one box when the poll itself fails them. Times from the first ad
// counted.
void BM_TellFailedAds(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto failing = Failing(state.range(1));
    RealBoxes boxes;
    for (auto _ : state) {
        state.PauseTiming();
        EarlierAds earlier(count, failing);
        if (!earlier.made) {
            state.SkipWithError("the journal could not be written");
            return;
        }
        HotFolderJournal* previous = HotFolderJournal::install(nullptr);
        // Where the grace ends, no poll runs until the clock jumps over it: then
        // one poll fails every ad.
        JumpingClock clock(failing == Failing::GraceEnds);
        PauseProbe probe;
        BoxWatcher watch(probe);
        double pauseAfterOkMs = 0, residentBefore = 0, peak = 0, endMs = 0;
        bool ended = false;
        {
            auto shell = openShell([](int) {});
            allocator::giveBackFree();
            residentBefore = statusMb("VmRSS");
            const bool peakReset = resetPeak();
            state.ResumeTiming();
            watch.start();
            if (failing == Failing::GraceEnds)
                clock.jump(zvFileTransporter::resendGrace() + zvFileTransporter::pollInterval());
            const auto waiting = [] {
                const frmMain* window = frmMain::current();
                return AdsToTell::pending() || (window && !window->fileTransporters.isEmpty());
            };
            while (waiting() && watch.nowMs() < 600000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            endMs = watch.nowMs();
            ended = !waiting();
            // Turns enough for the probe to see the last pause end.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 50)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            pauseAfterOkMs = std::max(watch.pauseAfterOkMs, probe.takeLongestMs());
            peak = peakReset ? statusMb("VmHWM") : 0;
            state.PauseTiming();
            probe.stop();
        }
        HotFolderJournal::install(previous);
        if (!ended || watch.largest == 0) state.SkipWithError("the ads were not told");
        countersOf(state, watch);
        state.counters["first ad counted, s"] = watch.firstCountedMs / 1000;
        state.counters["box shown after the first ad counted, ms"] =
            watch.boxMs - watch.firstCountedMs;
        state.counters["longest pause after OK, ms"] = pauseAfterOkMs;
        state.counters["OK to the window's transporters let go, ms"] = endMs - watch.okMs;
        state.counters["resident before, MB"] = residentBefore;
        state.counters["resident peak, MB"] = peak;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TellFailedAds)
    ->Args({10000, int(Failing::GraceEnds)})
    ->Args({100000, int(Failing::GraceEnds)})
    ->Args({100000, int(Failing::FetchFails)})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The program quits with 100,000 ads counted and not yet told (an earlier
// session's, taken up while the polls' clock stands still): the quit shows
// their box, and the program ends after its OK. The end is the event loop
// asked to end and the shell let go, as the program lets it go after.
void BM_QuitWith100000CountedAds(benchmark::State& state) {
    constexpr int kAds = 100000;
    RealBoxes boxes;
    for (auto _ : state) {
        state.PauseTiming();
        EarlierAds earlier(kAds, Failing::OnlyToTell);
        if (!earlier.made) {
            state.SkipWithError("the journal could not be written");
            return;
        }
        HotFolderJournal* previous = HotFolderJournal::install(nullptr);
        const qint64 frozen = zvFileTransporter::now();
        zvFileTransporter::setTimeSource([frozen] { return frozen; });
        PauseProbe probe;
        BoxWatcher watch(probe);
        double exitMs = -1, endMs = 0, residentBefore = 0, peak = 0;
        auto shell = openShell([&](int) { exitMs = watch.nowMs(); });
        const bool counted = AdsToTell::pending();
        allocator::giveBackFree();
        residentBefore = statusMb("VmRSS");
        const bool peakReset = resetPeak();
        state.ResumeTiming();
        watch.start();
        // Everything after OK is one call, with no turn of the event loop.
        menuMain::instance()->dispatch(QStringLiteral("FileQuit"));
        shell.reset();
        endMs = watch.nowMs();
        peak = peakReset ? statusMb("VmHWM") : 0;
        state.PauseTiming();
        probe.stop();
        zvFileTransporter::setTimeSource({});
        HotFolderJournal::install(previous);
        if (!counted || exitMs < 0 || watch.largest != kAds)
            state.SkipWithError("the ads were not told by the quit");
        countersOf(state, watch);
        state.counters["box shown after the quit, ms"] = watch.boxMs;
        state.counters["OK to the loop asked to end, ms"] = exitMs - watch.okMs;
        state.counters["OK to the shell let go, ms"] = endMs - watch.okMs;
        state.counters["resident before, MB"] = residentBefore;
        state.counters["resident peak, MB"] = peak;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuitWith100000CountedAds)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
