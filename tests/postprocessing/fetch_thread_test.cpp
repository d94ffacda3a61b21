// The fetches' file work on a thread of its own, as the program does it.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "hot_folders.h"
#include "platform/held_folder.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_io.h"
#include "support/fake_converter.h"
#include "support/read_only_folder.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::IoScope;
using hotfolderstest::readAll;
using hotfolderstest::until;
using hotfolderstest::write;

// Bytes that no other file of the test holds at any offset: each 8-byte word
// carries the set, the file and its own position.
QByteArray contentOf(int set, int index, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype at = 0; at < size; ++at) {
        const quint64 word = (quint64(set) << 56) ^ (quint64(index) << 40) ^ quint64(at / 8);
        bytes[at] = char(word >> (8 * (at % 8)));
    }
    return bytes;
}

// One set's outputs are fetched on the thread while the main thread sends the
// next set's EPS files into the in-folder: both copy at once, through every
// size from one byte to several buffers' worth, and each copy holds exactly
// its own source's bytes.
TEST_F(HotFolders, CopiesOnBothThreadsAtOnceKeepEveryByte) {
    IoScope io;
    constexpr int kFiles = 120;
    const qsizetype sizes[] = {1, 4096, 100000, 262144, 262145, 700001, 1500000};
    const auto sizeOf = [&](int index) { return sizes[index % std::size(sizes)]; };

    zvFileTransporter first(1, false, in, out, "pdf", 0, false);
    std::vector<std::shared_ptr<zvFile>> fetched;
    for (int i = 0; i < kFiles; ++i)
        fetched.push_back(eps(first, QString("A%1").arg(i), "eps"));
    first.run();
    // The converter's outputs, each of its own bytes.
    FakeConverter(in, out).take();
    for (int i = 0; i < kFiles; ++i)
        write(out + "/" + fetched[i]->tempName, contentOf(1, i, sizeOf(i)));

    zvFileTransporter second(1, false, in, out, "pdf", 1, false);
    std::vector<std::shared_ptr<zvFile>> sent;
    for (int i = 0; i < kFiles; ++i)
        sent.push_back(eps(second, QString("B%1").arg(i), contentOf(2, i, sizeOf(i + 3))));

    // The thread waits behind a gate until every fetch is queued, then works
    // through them while the main thread sends the second set.
    QSemaphore gate;
    QObject owner;
    io.io.submit<int>(
        [&gate] {
            gate.acquire();
            return 0;
        },
        &owner, [](int) {});
    for (int look = 0; look < 6; ++look)
        time.advance(zvFileTransporter::pollInterval());
    int queued = 0;
    for (const auto& file : fetched)
        queued += file->state == zvFile::Fetching ? 1 : 0;
    ASSERT_EQ(queued, kFiles);
    gate.release();
    second.run();

    for (int i = 0; i < kFiles; ++i)
        EXPECT_TRUE(readAll(in + "/" + sent[i]->tempName) == contentOf(2, i, sizeOf(i + 3)))
            << "the in-folder's copy of B" << i;
    while (!first.idle()) {
        time.advance(zvFileTransporter::pollInterval());
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < kFiles; ++i)
        EXPECT_TRUE(readAll(ads + QString("/A%1.pdf").arg(i)) == contentOf(1, i, sizeOf(i)))
            << "the fetched output of A" << i;
}

// The held folders are shared with the fetches on the thread: while the thread
// works through them, the main thread lets go of every file's folder (its
// transporter goes) and holds the same folders again and again. Each fetch
// still puts its output in its own folder, and once the answers are in, no
// folder is held any more.
TEST_F(HotFolders, HeldFoldersLetGoOnTheMainThreadWhileTheirFetchesRun) {
    IoScope io;
    constexpr int kFolders = 40;
    constexpr int kPerFolder = 5;
    const int heldBefore = HeldFolder::heldCount();
    auto transporter = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
    std::vector<std::shared_ptr<zvFile>> files;
    QStringList folders;
    for (int f = 0; f < kFolders; ++f) {
        folders << ads + QString("/F%1").arg(f);
        ASSERT_TRUE(QDir().mkpath(folders.back()));
        for (int i = 0; i < kPerFolder; ++i) {
            const QString name = folders.back() + QString("/Ad%1").arg(i);
            write(name + ".eps", name.toUtf8());
            files.push_back(std::make_shared<zvFile>(name));
            transporter->appendFile(files.back());
        }
    }
    transporter->run();
    FakeConverter(in, out).step();
    {
        FetchGate gate(io.io);
        ASSERT_TRUE(until(time, [&] {
            return std::all_of(files.begin(), files.end(),
                               [](const auto& file) { return file->state == zvFile::Fetching; });
        }));
        files.clear();
        gate.open();
        transporter.reset();
        for (int round = 0; round < 50; ++round)
            for (const QString& folder : folders)
                EXPECT_TRUE(HeldFolder::hold(folder));
    }
    while (io.io.waiting() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(HeldFolder::heldCount(), heldBefore);
    for (const QString& folder : folders)
        for (int i = 0; i < kPerFolder; ++i)
            EXPECT_EQ(readAll(folder + QString("/Ad%1.pdf").arg(i)),
                      FakeConverter::outputFor((folder + QString("/Ad%1").arg(i)).toUtf8()));
    EXPECT_TRUE(filesIn(out).isEmpty());
}

// The fetches' file work on a thread of its own, as the program does it: every
// output is fetched as here, a folder in the way fails its file and is told,
// and the poll goes on meanwhile.
TEST_F(HotFolders, FetchesOnTheirOwnThreadEndAsTheyDoHere) {
    IoScope io;
    QDir().mkpath(ads + "/Ad3.pdf/occupied");
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    QStringList told;
    hotfolderstest::listen(transporter, told);
    std::vector<std::shared_ptr<zvFile>> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(eps(transporter, QString("Ad%1").arg(i), QByteArray::number(i)));
    transporter.run();
    FakeConverter(in, out).step();
    // Until the clock has stopped it: the poll after the last answer tells.
    while (!transporter.idle() || transporter.timerActive()) {
        time.advance(100);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(transporter.inFIles.size() == 1 && transporter.inFIles[0] == files[3]);
    EXPECT_EQ(filesIn(ads), (QStringList{"Ad0.pdf", "Ad1.pdf", "Ad2.pdf", "Ad3.eps", "Ad3.pdf",
                                         "Ad4.pdf", "Ad5.pdf"}));
    for (int i : {0, 1, 2, 4, 5})
        EXPECT_EQ(readAll(ads + QString("/Ad%1.pdf").arg(i)),
                  FakeConverter::outputFor(QByteArray::number(i)));
    EXPECT_EQ(filesIn(out), QStringList{files[3]->tempName});
    ASSERT_EQ(told.size(), 1);
    // Where the output was left is told with it.
    EXPECT_TRUE(told[0].endsWith("Där resultatet ska sparas finns en mapp: " + ads +
                                 "/Ad3.pdf\nResultatet ligger kvar i utmappen: " + out + "/" +
                                 files[3]->tempName))
        << told[0].toStdString();
    EXPECT_EQ(journal.journal().size(), 0);
}

// An output still when its fetch was handed to the thread, written to again
// before the thread came to it: the fetch finds it changed and copies nothing,
// and the output is fetched whole once it is still again.
TEST_F(HotFolders, AFetchThatWaitedCopiesTheOutputOnlyAsItWasSeenStill) {
    IoScope io;
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    auto file = eps(transporter, "Ad");
    transporter.run();
    FakeConverter(in, out).take();
    const QString output = out + "/" + file->tempName;
    write(output, "first part,");
    FetchGate gate(io.io);
    ASSERT_TRUE(until(time, [&] { return file->state == zvFile::Fetching; }));
    QFile more(output);
    ASSERT_TRUE(more.open(QIODevice::Append));
    more.write(" second part,");
    more.flush();
    gate.open();
    ASSERT_TRUE(until(time, [&] { return file->state != zvFile::Fetching; }));
    EXPECT_EQ(file->state, zvFile::InHotFolder);
    EXPECT_EQ(filesIn(ads), QStringList{file->tempName});
    more.write(" last part");
    more.close();
    ASSERT_TRUE(until(time, [&] { return transporter.idle() && !transporter.timerActive(); }));
    EXPECT_EQ(readAll(ads + "/Ad.pdf"), "first part, second part, last part");
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_EQ(journal.journal().size(), 0);
}

// A later run sends the same ad while the first run's fetch waits for the
// thread: the first run's output never takes the ad's name, also when the later
// run's file then fails, and nothing of the first run is left. Where the first
// run's EPS file was tidied into a sub-folder while the fetch waited, it is no
// file of the ad made again: its output is neither fetched nor removed, but
// kept in the out-folder and told with where the EPS file was.
TEST_F(HotFolders, AFileSupersededWhileItsFetchWaitsNeverTakesTheAdsName) {
    enum class Later { Fetched, Fails, FetchedFirstMovedAway };
    for (const Later later : {Later::Fetched, Later::Fails, Later::FetchedFirstMovedAway}) {
        const bool laterFails = later == Later::Fails;
        const bool movedAway = later == Later::FetchedFirstMovedAway;
        SCOPED_TRACE(laterFails  ? "the later run's file fails"
                     : movedAway ? "the first run's EPS file moved away"
                                 : "the later run's file is fetched");
        IoScope io;
        zvFileTransporter first(1, false, in, out, "pdf", 0, false);
        QStringList told;
        hotfolderstest::listen(first, told);
        auto older = eps(first, "Ad", "older");
        first.run();
        FakeConverter converter(in, out);
        converter.step();
        FetchGate gate(io.io);
        ASSERT_TRUE(until(time, [&] { return older->state == zvFile::Fetching; }));
        if (movedAway) {
            QDir().mkpath(ads + "/Arkiv");
            ASSERT_TRUE(
                QDir().rename(ads + "/" + older->tempName, ads + "/Arkiv/" + older->tempName));
        }

        zvFileTransporter second(1, false, in, out, "pdf", 1, false);
        hotfolderstest::listen(second, told);
        auto newer = eps(second, "Ad", "newer");
        second.run();
        const QString newerOutput = out + "/" + newer->tempName;
        // Moved away, it is passed over in the journal while its fetch still
        // waits: a start right now decides the same.
        if (movedAway) {
            EXPECT_EQ(journal.journal().record(older->journalId).state,
                      HotFolderRecord::kPassedOver);
        }
        if (laterFails) {
            // What stands at its output's name is no output: it fails and gets its
            // own name back.
            QDir().mkpath(newerOutput);
            converter.take();
        }
        gate.open();
        ASSERT_TRUE(until(time, [&] { return older->state != zvFile::Fetching; }));
        EXPECT_EQ(older->state, movedAway ? zvFile::Failed : zvFile::Superseded);
        EXPECT_FALSE(QFile::exists(ads + "/Ad.pdf"));
        if (!laterFails) converter.step();
        ASSERT_TRUE(until(time, [&] {
            return first.idle() && second.idle() && !first.timerActive() && !second.timerActive();
        }));
        const QString all = told.join('\n');
        if (laterFails) {
            EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
            EXPECT_EQ(readAll(ads + "/Ad.eps"), "newer");
            EXPECT_EQ(filesIn(out), QStringList{newer->tempName});
            EXPECT_TRUE(all.contains("Resultatet i utmappen är ingen vanlig fil"))
                << all.toStdString();
            QDir(newerOutput).removeRecursively();
        } else {
            EXPECT_EQ(filesIn(ads),
                      movedAway ? QStringList({"Ad.pdf", "Arkiv"}) : QStringList({"Ad.pdf"}));
            EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("newer"));
            EXPECT_EQ(filesIn(out), movedAway ? QStringList{older->tempName} : QStringList());
        }
        EXPECT_EQ(all.contains(older->tempName), movedAway) << all.toStdString();
        if (movedAway) {
            EXPECT_EQ(readAll(out + "/" + older->tempName), FakeConverter::outputFor("older"));
            EXPECT_TRUE(
                all.contains(ads + "/" + older->tempName) &&
                all.contains("Resultatet ligger kvar i utmappen: " + out + "/" + older->tempName))
                << all.toStdString();
            EXPECT_EQ(filesIn(ads + "/Arkiv"), QStringList{older->tempName});
            QDir(ads + "/Arkiv").removeRecursively();
            QFile::remove(out + "/" + older->tempName);
        }
        EXPECT_TRUE(filesIn(in).isEmpty());
        EXPECT_EQ(journal.journal().size(), 0);
        for (const QString& name : filesIn(ads))
            QFile::remove(ads + "/" + name);
    }
}

// The ad's folder turns read-only between the copy and the rename: the copy
// cannot be removed then, and goes as soon as it can, however many looks the
// folder stays read-only and whatever has become of its file meanwhile, or at
// the take-up of a later start.
TEST_F(HotFolders, AFetchThatCannotPutItsCopyLeavesNoCopyBehind) {
    struct Case {
        const char* name;
        int looksReadOnly; // more looks before the folder can be written again
        bool restart;
        bool failsMeanwhile; // a folder takes the output's name meanwhile
    };
    const Case cases[] = {{"at the next fetch", 0, false, false},
                          {"read-only past two looks", 3, false, false},
                          {"the file failed meanwhile", 3, false, true},
                          {"after a restart", 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto transporter = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
        auto file = eps(*transporter, "Ad", "eps");
        std::unique_ptr<ReadOnlyFolder> readOnly;
        transporter->setBeforePut([&] {
            if (!readOnly) readOnly = std::make_unique<ReadOnlyFolder>(ads);
        });
        transporter->run();
        FakeConverter(in, out).step();
        for (int i = 0; i < 6 && !readOnly; ++i)
            ticks(*transporter, 1);
        ASSERT_TRUE(readOnly);
        if (!readOnly->holds()) GTEST_SKIP() << "nothing here can make a folder read-only";
        EXPECT_EQ(file->state, zvFile::Stable);
        EXPECT_EQ(filesIn(ads).size(), 2); // the EPS file and the copy
        const QString output = out + "/" + file->tempName;
        if (c.failsMeanwhile) {
            ASSERT_TRUE(QFile::remove(output));
            ASSERT_TRUE(QDir().mkpath(output));
        }
        ticks(*transporter, c.looksReadOnly);
        EXPECT_EQ(filesIn(ads).size(), 2);
        readOnly->release();
        QList<std::shared_ptr<zvFileTransporter>> takenUp;
        zvFileTransporter* working = transporter.get();
        if (c.restart) {
            transporter.reset();
            const QString path = journal.journal().filePath();
            HotFolderJournal again(path);
            ASSERT_TRUE(again.open());
            HotFolderJournal* before = HotFolderJournal::install(&again);
            takenUp = zvFileTransporter::takeUp();
            ASSERT_EQ(takenUp.size(), 1);
            working = takenUp[0].get();
            ticks(*working, 4);
            HotFolderJournal::install(before);
        } else {
            ticks(*working, 2);
        }
        if (c.failsMeanwhile) {
            EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
            EXPECT_TRUE(QDir(output).removeRecursively());
        } else {
            EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
            EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("eps"));
        }
        EXPECT_TRUE(filesIn(out).isEmpty());
        for (const QString& name : filesIn(ads))
            QFile::remove(ads + "/" + name);
    }
}

// The converter writes to the output again, or puts a newer one in its place by
// a rename, while the fetch copies it: the copy is not put in place, and the
// newest output reaches the ad once it is still.
TEST_F(HotFolders, AnOutputChangedDuringItsCopyIsFetchedAgainAsItEnds) {
    struct Change {
        const char* name;
        std::function<void(const QString& output)> apply;
    };
    const Change changes[] = {
        {"written to", [](const QString& output) { write(output, "newer output, longer"); }},
        {"replaced by a rename",
         [](const QString& output) {
             write(output + ".new", "newer output");
             ASSERT_TRUE(::rename(QFile::encodeName(output + ".new").constData(),
                                  QFile::encodeName(output).constData()) == 0);
         }},
        {"replaced by a rename, same length and time",
         [](const QString& output) {
             const QDateTime modified = QFileInfo(output).lastModified();
             write(output + ".new", QByteArray(readAll(output).size(), 'N'));
             QFile touched(output + ".new");
             ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
             ASSERT_TRUE(touched.setFileTime(modified, QFileDevice::FileModificationTime));
             touched.close();
             ASSERT_TRUE(::rename(QFile::encodeName(output + ".new").constData(),
                                  QFile::encodeName(output).constData()) == 0);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
        auto file = eps(transporter, "Ad", "eps");
        const QString output = out + "/" + file->tempName;
        QByteArray newest;
        bool changed = false;
        transporter.setBeforePut([&] {
            if (changed) return;
            changed = true;
            change.apply(output);
            newest = readAll(output);
        });
        transporter.run();
        FakeConverter(in, out).step();
        ASSERT_TRUE(until(time, [&] { return transporter.idle() && !transporter.timerActive(); }));
        EXPECT_TRUE(changed);
        EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
        EXPECT_EQ(readAll(ads + "/Ad.pdf"), newest);
        EXPECT_TRUE(filesIn(out).isEmpty());
        EXPECT_EQ(journal.journal().size(), 0);
        QFile::remove(ads + "/Ad.pdf");
    }
}

// The ad folder is reached through a link that another program switches back
// and forth between it and a folder of the user's, which holds files of every
// name the fetches use, while many outputs are fetched on the thread: every
// output reaches the folder the EPS files were sent from, and nothing of the
// user's folder is touched.
TEST_F(HotFolders, ALinkSwitchedUnderManyFetchesSendsNothingElsewhere) {
    IoScope io;
    constexpr int kFiles = 200;
    const QString user = root.path() + "/user";
    const QString link = root.path() + "/adlink";
    QDir().mkpath(user);
    ASSERT_TRUE(QFile::link(ads, link));
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    std::vector<std::shared_ptr<zvFile>> files;
    for (int i = 0; i < kFiles; ++i) {
        write(link + QString("/Ad%1.eps").arg(i), QByteArray::number(i));
        files.push_back(std::make_shared<zvFile>(link + QString("/Ad%1").arg(i)));
        transporter.appendFile(files.back());
    }
    transporter.run();
    for (int i = 0; i < kFiles; ++i)
        for (const QString& name :
             {QString("Ad%1.pdf").arg(i), files[i]->tempName, "." + files[i]->tempName + ".part"})
            write(user + "/" + name, "the user's " + name.toUtf8());
    const QStringList userFiles = filesIn(user);
    FakeConverter(in, out).step();

    std::atomic<bool> stop{false};
    const QByteArray targets[2] = {QFile::encodeName(ads), QFile::encodeName(user)};
    const QByteArray fresh = QFile::encodeName(link + ".new"), linkName = QFile::encodeName(link);
    std::thread switcher([&] {
        for (int n = 0; !stop.load(); ++n) {
            if (::symlink(targets[n % 2].constData(), fresh.constData()) == 0)
                ::rename(fresh.constData(), linkName.constData());
        }
    });
    const bool done = until(time, [&] { return transporter.idle() && !transporter.timerActive(); });
    stop = true;
    switcher.join();
    ASSERT_TRUE(done);

    QStringList fetched;
    for (int i = 0; i < kFiles; ++i) {
        fetched << QString("Ad%1.pdf").arg(i);
        EXPECT_EQ(readAll(ads + QString("/Ad%1.pdf").arg(i)),
                  FakeConverter::outputFor(QByteArray::number(i)));
    }
    fetched.sort();
    QStringList inAds = filesIn(ads);
    inAds.sort();
    EXPECT_EQ(inAds, fetched);
    EXPECT_EQ(filesIn(user), userFiles);
    for (const QString& name : userFiles)
        EXPECT_EQ(readAll(user + "/" + name), "the user's " + name.toUtf8()) << name.toStdString();
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_EQ(journal.journal().size(), 0);
}

} // namespace
