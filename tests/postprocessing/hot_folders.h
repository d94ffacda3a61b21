#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "postprocessing/ads_to_tell.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "support/fetch_gate.h"
#include "support/journal_scope.h"
#include "support/scripted_dialogs.h"
#include "support/transporter_time.h"

namespace hotfolderstest {

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Every entry of the folder, hidden ones and folders too.
inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot |
                                  QDir::System);
}

// What the user is shown of the transporter's polls, as the main window shows
// it: a hot folder's message, and the ads counted to be told, each box's text
// with its details; the ads' records are then let go.
inline void listen(zvFileTransporter& transporter, QStringList& told) {
    QObject::connect(&transporter, &zvFileTransporter::notPostProcessed,
                     [&told](const QString& message) { told << message; });
    QObject::connect(&transporter, &zvFileTransporter::adsToTell, [&told] {
        ScriptedDialogs boxes;
        AdsToTell::tellNow();
        for (const ScriptedDialogs::Shown& box : boxes.shown())
            told << (box.details.isEmpty() ? box.message : box.message + '\n' + box.details);
    });
}

// One run of a set that makes Ad1 and Ad2 in the folder, their EPS files
// holding the text, sent through the hot folders; what it tells goes to told.
struct EditionRun {
    std::shared_ptr<zvFileTransporter> transporter;
    QStringList tempNames;
};

inline EditionRun runEdition(const QString& folder, const QString& in, const QString& out,
                             int index, const QByteArray& text, QStringList& told) {
    EditionRun made{std::make_shared<zvFileTransporter>(1, false, in, out, "pdf", index, false),
                    {}};
    listen(*made.transporter, told);
    for (const char* ad : {"Ad1", "Ad2"}) {
        write(folder + "/" + ad + ".eps", text + ad);
        auto file = std::make_shared<zvFile>(folder + "/" + ad);
        made.transporter->appendFile(file);
        made.tempNames << file->tempName;
    }
    made.transporter->run();
    return made;
}

// What an ad is told with when the folder at its folder's path is another one.
inline constexpr const char* kNotTheFolder = "är inte längre mappen som EPS-filen skickades från: ";

// A journal of its own for one case of a table, installed while it lives.
struct CaseJournal {
    QTemporaryDir dir;
    std::unique_ptr<HotFolderJournal> journal =
        std::make_unique<HotFolderJournal>(HotFolderJournal::fileIn(dir.path()));
    HotFolderJournal* previous = nullptr;
    CaseJournal() {
        journal->open();
        previous = HotFolderJournal::install(journal.get());
    }
    ~CaseJournal() { HotFolderJournal::install(previous); }
    // Opened again, as a new start opens it.
    void restart() {
        HotFolderJournal::install(nullptr);
        journal = std::make_unique<HotFolderJournal>(HotFolderJournal::fileIn(dir.path()));
        journal->open();
        HotFolderJournal::install(journal.get());
    }
    // The same after a crash: the file as the program left it, without what
    // closing the journal writes.
    void crashAndRestart() {
        const QString path = journal->filePath();
        const QByteArray left = readAll(path);
        HotFolderJournal::install(nullptr);
        journal.reset();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(left);
        file.close();
        restart();
    }
};

// The fetches' thread for one test, installed while it lives.
struct IoScope {
    HotFolderIo io;
    HotFolderIo* before = HotFolderIo::install(&io);
    ~IoScope() { HotFolderIo::install(before); }
};

// Moves the clock on and lets the event loop run until the condition holds;
// false when it never does. While the fetches' thread has jobs, each step first
// waits a little for its answers, so that a thread kept from a processor on a
// busy machine does not see the clock run through every step meanwhile.
template <typename Condition> inline bool until(TransporterTime& time, Condition condition) {
    for (int pass = 0; pass < 20000 && !condition(); ++pass) {
        if (const HotFolderIo* io = HotFolderIo::current(); io && io->waiting() > 0) {
            // Back at the thread's next answer, or at the timer's.
            QTimer::singleShot(10, [] {});
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        time.advance(100);
        QCoreApplication::processEvents();
    }
    return condition();
}

} // namespace hotfolderstest

// An ad folder with EPS files, a converter's in- and out-folder, a journal and
// the polls' clock, which stands still until the test moves it on.
class HotFolders : public ::testing::Test {
protected:
    JournalScope journal;
    QTemporaryDir root;
    QString ads = root.path() + "/ads";
    QString in = root.path() + "/in";
    QString out = root.path() + "/out";

    void SetUp() override {
        for (const QString& folder : {ads, in, out})
            QDir().mkpath(folder);
    }

    std::shared_ptr<zvFile> eps(zvFileTransporter& transporter, const QString& name,
                                const QByteArray& content = "%!PS-Adobe-3.0 EPSF-3.0\n") {
        hotfolderstest::write(ads + "/" + name + ".eps", content);
        auto file = std::make_shared<zvFile>(ads + "/" + name);
        transporter.appendFile(file);
        return file;
    }

    TransporterTime time;

    void ticks(zvFileTransporter& transporter, int count) { time.tick(transporter, count); }
};
