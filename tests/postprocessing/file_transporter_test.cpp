#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "hot_folders.h"
#include "platform/file_stamp.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "support/fake_converter.h"
#include "support/hostile_files.h"
#include "support/journal_scope.h"
#include "support/read_only_folder.h"
#include "support/transporter_time.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;

TEST_F(HotFolders, TemporaryNamesCarryIndexTimeCounterAndEnding) {
    zvFileTransporter transporter(2, false, in, out, "pdf", 0, false);
    transporter.setClock([] { return QDateTime(QDate(2011, 3, 15), QTime(14, 7, 30)); });
    const QString first = transporter.getTempName();
    const QString second = transporter.getTempName();
    const QRegularExpression form("^tmp-0-03151407-(\\d{5,})\\.pdf$");
    const auto a = form.match(first), b = form.match(second);
    ASSERT_TRUE(a.hasMatch()) << first.toStdString();
    ASSERT_TRUE(b.hasMatch()) << second.toStdString();
    EXPECT_EQ(b.captured(1).toInt(), a.captured(1).toInt() + 1);

    // Another transporter in the same minute never repeats a name.
    zvFileTransporter other(2, false, in, out, "pdf", 0, false);
    other.setClock([] { return QDateTime(QDate(2011, 3, 15), QTime(14, 7, 30)); });
    EXPECT_NE(other.getTempName(), first);
}

TEST_F(HotFolders, EndingsAndFinalNames) {
    struct Case {
        QString ending;
        bool remove;
        QString storedEnding, eps, final;
    };
    const Case cases[] = {
        {"pdf", false, ".pdf", "Ad-100.eps", "Ad-100.pdf"},
        {".pdf", true, ".pdf", "Ad-100.eps", "Ad-100"},
        {".pdf", false, ".pdf", "a.eps.b.eps", "a.pdf.b.pdf"},
        {".pdf", true, ".pdf", "a.eps.b.eps", "a.b"},
        {"", false, "", "Ad.eps", "Ad"},
        {"", true, "", "Ad.eps", "Ad"},
    };
    for (const Case& c : cases) {
        zvFileTransporter transporter(1, false, in, out, c.ending, 0, c.remove);
        EXPECT_EQ(transporter.exportExtension, c.storedEnding);
        EXPECT_EQ(transporter.finalName(c.eps), c.final) << c.eps.toStdString();
    }
}

TEST_F(HotFolders, ACompleteOutputIsFetchedOnTheFourthTick) {
    zvFileTransporter transporter(2, false, in, out, ".pdf", 0, false);
    auto file = eps(transporter, "Ad-100", "eps content");
    EXPECT_EQ(file->state, zvFile::Queued);
    EXPECT_FALSE(transporter.timerActive());

    transporter.run();
    EXPECT_TRUE(transporter.timerActive());
    EXPECT_EQ(file->state, zvFile::InHotFolder);
    EXPECT_FALSE(QFileInfo::exists(ads + "/Ad-100.eps"));
    EXPECT_EQ(readAll(ads + "/" + file->tempName), "eps content");
    EXPECT_EQ(readAll(in + "/" + file->tempName), "eps content");

    FakeConverter converter(in, out);
    converter.step();
    const QString output = out + "/" + file->tempName;
    ASSERT_TRUE(QFileInfo::exists(output));
    // Written well before the first look.
    QFile stamped(output);
    stamped.open(QIODevice::ReadWrite);
    stamped.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                        QFileDevice::FileModificationTime);
    stamped.close();

    int finished = 0;
    QObject::connect(&transporter, &zvFileTransporter::finished, [&] { ++finished; });
    ticks(transporter, 2);
    EXPECT_EQ(file->state, zvFile::InHotFolder);
    ticks(transporter, 1);
    EXPECT_EQ(file->state, zvFile::Stable);
    EXPECT_FALSE(QFileInfo::exists(ads + "/Ad-100.pdf"));
    EXPECT_EQ(transporter.filesInFlight(), 1);
    ticks(transporter, 1);

    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(readAll(ads + "/Ad-100.pdf"), FakeConverter::outputFor("eps content"));
    EXPECT_EQ(filesIn(ads), QStringList{"Ad-100.pdf"});
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_TRUE(filesIn(in).isEmpty());
    // Nothing left in flight: the timer stops, and a later run with nothing to
    // send does not start it again.
    EXPECT_FALSE(transporter.timerActive());
    EXPECT_TRUE(transporter.idle());
    EXPECT_EQ(finished, 1);
    transporter.run();
    EXPECT_FALSE(transporter.timerActive());
}

TEST_F(HotFolders, AGrowingOutputIsFetchedOnlyOnceItIsStill) {
    zvFileTransporter transporter(1, false, in, out, ".pdf", 3, true);
    auto file = eps(transporter, "Kampanj_1x100", QByteArray(3000, 'e'));
    transporter.run();
    FakeConverter converter(in, out, FakeConverter::Mode::Slow, 4);
    // The first step makes the output empty, the next four write a quarter each.
    for (int i = 0; i < 5; ++i) {
        converter.step();
        ticks(transporter, 1);
        EXPECT_NE(file->state, zvFile::Stable) << "tick " << i;
        EXPECT_FALSE(QFileInfo::exists(ads + "/Kampanj_1x100"));
    }
    ticks(transporter, 4);
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(readAll(ads + "/Kampanj_1x100"), FakeConverter::outputFor(QByteArray(3000, 'e')));
}

TEST_F(HotFolders, AMissingOrEmptyOutputIsNeverFetched) {
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    auto missing = eps(transporter, "A");
    auto empty = eps(transporter, "B");
    transporter.run();
    write(out + "/" + empty->tempName, "");
    ticks(transporter, 8);
    EXPECT_EQ(missing->state, zvFile::InHotFolder);
    EXPECT_EQ(empty->state, zvFile::InHotFolder);
    EXPECT_TRUE(transporter.timerActive());
    EXPECT_TRUE(QFileInfo::exists(ads + "/" + missing->tempName));
}

TEST_F(HotFolders, AnOutputThatVanishesBeforeItsFetchIsWatchedAgain) {
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    auto file = eps(transporter, "Ad", "eps");
    transporter.run();
    FakeConverter(in, out).step();
    for (int i = 0; i < 6 && file->state != zvFile::Stable; ++i)
        ticks(transporter, 1);
    ASSERT_EQ(file->state, zvFile::Stable);

    // Taken away (by the converter or by hand) before the tick that fetches it.
    ASSERT_TRUE(QFile::remove(out + "/" + file->tempName));
    ticks(transporter, 1);
    EXPECT_EQ(file->state, zvFile::InHotFolder);
    EXPECT_EQ(transporter.filesInFlight(), 1);
    EXPECT_TRUE(transporter.timerActive());
    EXPECT_EQ(readAll(ads + "/" + file->tempName), "eps");
    EXPECT_EQ(filesIn(ads), QStringList{file->tempName});

    // Delivered again, it is fetched as any output is.
    write(out + "/" + file->tempName, "second output");
    ticks(transporter, 4);
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(readAll(ads + "/Ad.pdf"), "second output");
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
}

TEST_F(HotFolders, ANewResultReplacesTheOldOne) {
    write(ads + "/Ad.pdf", "old result");
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    eps(transporter, "Ad", "new");
    transporter.run();
    FakeConverter(in, out).step();
    ticks(transporter, 6);
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("new"));
}

TEST_F(HotFolders, AFailedFetchLosesNeitherTheEpsNorTheOutput) {
    // A folder in the way of the result: the output cannot take its place.
    QDir().mkpath(ads + "/Ad.pdf/occupied");
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    auto blocked = eps(transporter, "Ad", "eps");
    auto fine = eps(transporter, "Other", "other");
    transporter.run();
    FakeConverter(in, out).step();
    ticks(transporter, 6);

    EXPECT_EQ(blocked->state, zvFile::Failed);
    EXPECT_EQ(readAll(ads + "/Ad.eps"), "eps"); // back under its own name
    EXPECT_EQ(readAll(out + "/" + blocked->tempName), FakeConverter::outputFor("eps"));
    EXPECT_FALSE(QFileInfo::exists(ads + "/" + blocked->tempName));
    // The file after it in the list was fetched; the failed one stays listed.
    EXPECT_EQ(readAll(ads + "/Other.pdf"), FakeConverter::outputFor("other"));
    EXPECT_EQ(transporter.inFIles.size(), 1);
    EXPECT_FALSE(transporter.timerActive());
    for (const QString& name : filesIn(ads))
        EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
}

// One ad through a fault of its folders: the run, ticks while the converter
// works, the fault mended, more ticks, then the program started again on its
// journal and ticks until the converter has delivered.
struct FolderFault {
    const char* name;
    // The folders the set names, and changes before the run.
    std::function<void(QString& in, QString& out, const QString& root, const QString& ads)> before;
    std::function<void(const QString& in, const QString& out, const QString& ads)> afterRun;
    std::function<void(const QString& in, const QString& out, const QString& ads)> mended;
    int32_t error;
    QString adsAtEnd; // the one file in the ad folder at the end
    bool outputLeft;  // the output stays in the out-folder
    bool notRenamed = false;
};

TEST(HotFolderFaults, FolderFaultsNeverLeaveAnAdUnderATemporaryOrWrongName) {
    TransporterTime time;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    const auto none = [](const QString&, const QString&, const QString&) {};
    const FolderFault faults[] = {
        {"out missing",
         [](QString&, QString& out, const QString&, const QString&) {
             QDir(out).removeRecursively();
         },
         none, none, zvFileTransporter::NoOutFolder, "Ad.eps", false},
        {"out created later",
         [](QString&, QString& out, const QString&, const QString&) {
             QDir(out).removeRecursively();
         },
         none, [](const QString&, const QString& out, const QString&) { QDir().mkpath(out); },
         zvFileTransporter::NoOutFolder, "Ad.eps", false},
        {"out removed and recreated", nullptr,
         [](const QString&, const QString& out, const QString&) { QDir(out).removeRecursively(); },
         [](const QString&, const QString& out, const QString&) { QDir().mkpath(out); },
         zvFileTransporter::NoError, "Ad.pdf", false},
        {"in = out", [](QString& in, QString& out, const QString&, const QString&) { out = in; },
         none, none, zvFileTransporter::SameHotFolders, "Ad.eps", false},
        {"in = out through another path",
         [](QString& in, QString& out, const QString& root, const QString&) {
             QFile::link(in, root + "/link");
             out = root + "/link/";
         },
         none, none, zvFileTransporter::SameHotFolders, "Ad.eps", false},
        {"out = ad folder",
         [](QString&, QString& out, const QString&, const QString& ads) { out = ads; }, none, none,
         zvFileTransporter::AdInHotFolder, "Ad.eps", false},
        {"in = ad folder",
         [](QString& in, QString&, const QString&, const QString& ads) { in = ads; }, none, none,
         zvFileTransporter::AdInHotFolder, "Ad.eps", false},
        {"ad folder read-only",
         [&](QString&, QString&, const QString&, const QString& ads) {
             readOnly = std::make_unique<ReadOnlyFolder>(ads);
         },
         none, [&](const QString&, const QString&, const QString&) { readOnly->release(); },
         zvFileTransporter::NoError, "Ad.eps", false, true},
        // The fetch cannot write the result: the file stays in flight, its
        // output waits, and the fetch is tried again until it can.
        {"ad folder read-only while in flight", nullptr,
         [&](const QString&, const QString&, const QString& ads) {
             readOnly = std::make_unique<ReadOnlyFolder>(ads);
         },
         [&](const QString&, const QString&, const QString&) { readOnly->release(); },
         zvFileTransporter::NoError, "Ad.pdf", false},
        {"in missing",
         [](QString& in, QString&, const QString&, const QString&) {
             QDir(in).removeRecursively();
         },
         none, none, zvFileTransporter::NoInFolder, "Ad.eps", false},
        // Nothing comes back in this session; the next start sends it again.
        {"in-folder emptied after sending", nullptr,
         [](const QString& in, const QString&, const QString&) {
             for (const QString& name : QDir(in).entryList(QDir::Files))
                 QFile::remove(in + "/" + name);
         },
         none, zvFileTransporter::NoError, "Ad.pdf", false},
        {"out removed with the output in it", nullptr,
         [](const QString& in, const QString& out, const QString&) {
             FakeConverter(in, out).step();
             QDir(out).removeRecursively();
         },
         [](const QString&, const QString& out, const QString&) { QDir().mkpath(out); },
         zvFileTransporter::NoError, "Ad.pdf", false},
        // The next start cannot send it again: it gets its own name back.
        {"out removed for good with the output in it", nullptr,
         [](const QString& in, const QString& out, const QString&) {
             FakeConverter(in, out).step();
             QDir(out).removeRecursively();
         },
         none, zvFileTransporter::NoError, "Ad.eps", false},
    };
    for (const FolderFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        QTemporaryDir caseRoot;
        const QString ads = caseRoot.path() + "/ads";
        QString in = caseRoot.path() + "/in";
        QString out = caseRoot.path() + "/out";
        for (const QString& folder : {ads, in, out})
            QDir().mkpath(folder);
        write(ads + "/Ad.eps", "eps");
        HotFolderJournal journal(caseRoot.path() + "/journal");
        ASSERT_TRUE(journal.open());
        HotFolderJournal* previous = HotFolderJournal::install(&journal);

        if (fault.before) fault.before(in, out, caseRoot.path(), ads);
        if (readOnly && !readOnly->holds()) {
            readOnly.reset();
            HotFolderJournal::install(previous);
            continue; // nothing here can make a folder read-only
        }
        auto transporter = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
        auto file = std::make_shared<zvFile>(ads + "/Ad");
        transporter->appendFile(file);
        transporter->run();
        EXPECT_EQ(transporter->Error, fault.error);
        if (fault.error != zvFileTransporter::NoError) {
            // Refused before it was renamed, and counted for the set's message.
            EXPECT_EQ(file->state, zvFile::Failed);
            EXPECT_FALSE(transporter->timerActive());
            EXPECT_EQ(transporter->notSent(), 1);
            EXPECT_FALSE(transporter->notSentReason().isEmpty());
        } else {
            // A file that could not be renamed is told with the set as well.
            EXPECT_EQ(transporter->notSent(), fault.notRenamed ? 1 : 0);
            if (fault.notRenamed) {
                EXPECT_TRUE(transporter->notSentReason().startsWith("EPS-filen " + ads + "/Ad.eps"))
                    << transporter->notSentReason().toStdString();
            }
        }
        if (fault.afterRun) fault.afterRun(in, out, ads);
        if (readOnly && !readOnly->holds()) {
            readOnly.reset();
            HotFolderJournal::install(previous);
            continue;
        }
        // The converter answers only where its out-folder is, and is kept from an
        // ad folder that is its in-folder: what it does there is not the run's doing.
        const auto work = [&](zvFileTransporter& t) {
            for (int i = 0; i < 6; ++i) {
                if (QFileInfo(out).isDir() && in != ads) FakeConverter(in, out).step();
                time.tick(t);
            }
        };
        work(*transporter);
        fault.mended(in, out, ads);
        work(*transporter);

        // Started again: the old transporter is dropped as a killed program drops it.
        transporter.reset();
        HotFolderJournal again(journal.filePath());
        ASSERT_TRUE(again.open());
        HotFolderJournal::install(&again);
        const auto takenUp = zvFileTransporter::takeUp();
        // A file with nothing of it left in the hot folders is sent again once
        // the converter has had its time.
        time.pass(zvFileTransporter::resendGrace());
        for (const auto& restarted : takenUp)
            work(*restarted);
        // One that was sent twice waits a while for the other output too.
        time.pass(zvFileTransporter::resendGrace());
        for (const auto& restarted : takenUp)
            time.tick(*restarted);
        EXPECT_EQ(again.size(), 0);
        HotFolderJournal::install(previous);

        EXPECT_EQ(filesIn(ads), QStringList{fault.adsAtEnd});
        // The output under the final name, or the EPS file under its own.
        const QByteArray expected =
            fault.adsAtEnd == "Ad.pdf" ? FakeConverter::outputFor("eps") : QByteArray("eps");
        EXPECT_EQ(readAll(ads + "/" + fault.adsAtEnd), expected);
        if (in != ads && out != ads) {
            EXPECT_TRUE(filesIn(in).isEmpty()) << filesIn(in).join(' ').toStdString();
            if (QFileInfo(out).isDir() && !sameFile(in, out)) {
                EXPECT_EQ(filesIn(out).size(), fault.outputLeft ? 1 : 0);
            }
        }
        readOnly.reset();
    }
}

// The shared clock, through the event loop, on a clock that the test moves on:
// a converter writes each output in four bursts, each pause just under the
// margin that the help page states (the stability wait and one poll interval).
// The outputs begin at moments spread over one interval. None is fetched
// half-written, and each is fetched once it is whole.
TEST_F(HotFolders, TheClockNeverFetchesAnOutputWrittenInBursts) {
    const int margin = zvFileTransporter::stabilityWait() + zvFileTransporter::pollInterval();
    const int pause = margin - 10;
    constexpr int bursts = 4;
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    struct Output {
        std::shared_ptr<zvFile> file;
        QByteArray whole;
        qint64 firstBurst = 0;
        int written = 0;
    };
    std::vector<Output> outputs(8);
    for (size_t i = 0; i < outputs.size(); ++i) {
        outputs[i].file = eps(transporter, QString("Ad%1").arg(i));
        outputs[i].whole = QByteArray(bursts * 1000, char('a' + i));
        outputs[i].firstBurst =
            time.now() + 500 +
            qint64(i) * zvFileTransporter::pollInterval() / qint64(outputs.size());
    }
    transporter.run();
    const qint64 end = time.now() + bursts * pause + 10 * zvFileTransporter::pollInterval();
    while (time.now() < end && !transporter.inFIles.isEmpty()) {
        time.advance(10);
        for (size_t i = 0; i < outputs.size(); ++i) {
            Output& o = outputs[i];
            const QString fetched = ads + QString("/Ad%1.pdf").arg(i);
            if (QFileInfo::exists(fetched)) {
                const QByteArray got = readAll(fetched);
                ASSERT_TRUE(got == o.whole) << "Ad" << i << " fetched with " << got.size() << " of "
                                            << o.whole.size() << " bytes";
                continue;
            }
            if (o.written < bursts && time.now() >= o.firstBurst + o.written * pause) {
                QFile file(out + "/" + o.file->tempName);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write(o.whole.mid(o.written * 1000, 1000));
                ++o.written;
            }
        }
    }
    EXPECT_TRUE(transporter.inFIles.isEmpty());
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(readAll(ads + QString("/Ad%1.pdf").arg(i)), outputs[i].whole) << i;
    EXPECT_TRUE(filesIn(out).isEmpty());
}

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
};

// The same ad run again, corrected, while the first run's file is at the
// converter: the second run's output stands, whichever output comes first and
// also across a restart; the first run's output is removed from the out-folder
// when it comes, and nothing is left behind.
TEST_F(HotFolders, ARerunsOutputStandsHoweverLateTheFirstRunsComes) {
    struct Case {
        const char* name;
        bool firstComesFirst;
        bool restart;
    };
    const Case cases[] = {{"the first run's output late", false, false},
                          {"the first run's output early", true, false},
                          {"late, after a restart", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaseJournal caseJournal;
        auto first = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
        auto older = eps(*first, "Ad", "first text");
        first->run();
        FakeConverter converter(in, out);
        const QStringList atWork = converter.take();
        ASSERT_EQ(atWork.size(), 1);

        auto second = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 1, false);
        auto newer = eps(*second, "Ad", "corrected text");
        second->run();
        EXPECT_EQ(older->state, zvFile::Superseded);
        EXPECT_EQ(first->filesInFlight() + second->filesInFlight(), 1);
        // The first run's EPS file under its temporary name has gone.
        EXPECT_EQ(filesIn(ads), QStringList{newer->tempName});

        QList<std::shared_ptr<zvFileTransporter>> takenUp;
        std::vector<zvFileTransporter*> transporters{first.get(), second.get()};
        if (c.restart) {
            first.reset();
            second.reset();
            caseJournal.restart();
            takenUp = zvFileTransporter::takeUp();
            transporters.clear();
            for (const auto& transporter : takenUp)
                transporters.push_back(transporter.get());
        }
        const auto work = [&] {
            for (int i = 0; i < 4; ++i)
                for (zvFileTransporter* transporter : transporters)
                    time.tick(*transporter);
        };
        if (c.firstComesFirst) {
            converter.deliver(atWork[0]);
            work();
        }
        converter.step();
        work();
        if (!c.firstComesFirst) {
            converter.deliver(atWork[0]);
            work();
        }
        EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("corrected text"));
        EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
        EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(' ').toStdString();
        EXPECT_TRUE(filesIn(in).isEmpty());
        EXPECT_EQ(caseJournal.journal->size(), 0);
        for (zvFileTransporter* transporter : transporters)
            EXPECT_TRUE(transporter->idle());
        QFile::remove(ads + "/Ad.pdf");
    }
}

// Started again while the converter holds a file: with neither its copy nor an
// output in the hot folders, it is watched and sent again only when nothing has
// come back within the grace. An output that comes for the first copy after
// the second has been fetched is removed.
TEST_F(HotFolders, ATakeUpWaitsForAConverterAtWorkBeforeItSendsAgain) {
    for (const bool comesInTime : {true, false}) {
        SCOPED_TRACE(comesInTime ? "the output comes within the grace" : "nothing comes");
        CaseJournal caseJournal;
        auto before = std::make_unique<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
        auto file = eps(*before, "Ad", "eps");
        before->run();
        FakeConverter converter(in, out);
        const QStringList atWork = converter.take();
        ASSERT_EQ(atWork.size(), 1);
        before.reset();
        caseJournal.restart();
        const auto takenUp = zvFileTransporter::takeUp();
        ASSERT_EQ(takenUp.size(), 1);
        zvFileTransporter& transporter = *takenUp[0];

        time.pass(zvFileTransporter::resendGrace() - 3 * zvFileTransporter::pollInterval());
        time.tick(transporter);
        EXPECT_TRUE(filesIn(in).isEmpty()); // not sent again yet
        if (comesInTime) {
            converter.deliver(atWork[0]);
            time.tick(transporter, 4);
            EXPECT_TRUE(filesIn(in).isEmpty()); // never sent again
        } else {
            time.tick(transporter, 3);
            EXPECT_EQ(filesIn(in), atWork); // sent again
            converter.step();
            time.tick(transporter, 4);
            EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("eps"));
            // The first copy's output comes late: it is not fetched, but removed.
            write(out + "/" + atWork[0], "late duplicate");
            time.tick(transporter, 4);
        }
        EXPECT_EQ(readAll(ads + "/Ad.pdf"), FakeConverter::outputFor("eps"));
        EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
        EXPECT_TRUE(filesIn(out).isEmpty());
        EXPECT_EQ(caseJournal.journal->size(), 0);
        EXPECT_TRUE(transporter.idle());
        QFile::remove(ads + "/Ad.pdf");
    }
}

// Something that is no regular file at an output's name, there before the
// first look or put in the output's place after it was seen still, with the
// fetches' thread on or not: nothing is read from or written to where a link
// leads, nothing waits on a pipe, the entry stays, the EPS file gets its own
// name back and the ad is told once.
TEST_F(HotFolders, AnOutputThatIsNoRegularFileIsNeverFetchedAndIsTold) {
    for (const HostileCase& hostile : kHostileCases) {
        for (const bool afterStill : {false, true}) {
            for (const bool thread : {false, true}) {
                SCOPED_TRACE(std::string(hostile.name) + (afterStill ? ", after" : ", before") +
                             (thread ? ", thread" : ""));
                std::unique_ptr<hotfolderstest::IoScope> io;
                if (thread) io = std::make_unique<hotfolderstest::IoScope>();
                zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
                auto file = eps(transporter, "Ad", "eps");
                QStringList told;
                QObject::connect(&transporter, &zvFileTransporter::notPostProcessed,
                                 [&](const QString& message) { told << message; });
                transporter.run();
                FakeConverter(in, out).take();
                const QString output = out + "/" + file->tempName;
                const QString outside = root.path() + "/outside";
                std::unique_ptr<hotfolderstest::Gate> gate;
                if (afterStill) {
                    write(output, "output");
                    // With the thread, the fetch waits for it behind a gate.
                    if (thread) gate = std::make_unique<hotfolderstest::Gate>(io->io);
                    const int32_t waiting = thread ? zvFile::Fetching : zvFile::Stable;
                    ASSERT_TRUE(
                        hotfolderstest::until(time, [&] { return file->state == waiting; }));
                    // Gone from under a waiting fetch, or before the look that fetches.
                    QFile::remove(output);
                }
                ASSERT_TRUE(plantHostile(hostile.what, output, outside));
                PipeWatchdog watchdog(output);
                if (gate) gate->open();
                ASSERT_TRUE(hotfolderstest::until(
                    time, [&] { return transporter.idle() && !transporter.timerActive(); }));
                EXPECT_FALSE(watchdog.fired());
                EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
                EXPECT_EQ(readAll(ads + "/Ad.eps"), "eps");
                EXPECT_TRUE(QFileInfo(output).isSymLink() || QFileInfo(output).exists());
                if (hostile.what == Hostile::linkToFile) {
                    EXPECT_EQ(readAll(outside), outsideBytes());
                }
                ASSERT_EQ(told.size(), 1);
                EXPECT_TRUE(told[0].startsWith("Annonsen " + ads +
                                               "/Ad.eps efterbehandlades inte. Orsak:\n"));
                EXPECT_TRUE(told[0].contains(output)) << told[0].toStdString();
                EXPECT_TRUE(told[0].contains(hostile.told)) << told[0].toStdString();
                EXPECT_EQ(journal.journal().size(), 0);
                QDir(output).removeRecursively();
                QFile::remove(output);
                QFile::remove(outside);
                QFile::remove(ads + "/Ad.eps");
            }
        }
    }
}

// The ad's folder reached through a link that leads to another folder by the
// time the output is fetched: the EPS file gets its own name back in the folder
// it was sent from, nothing is put in the other folder, and the ad is told.
TEST_F(HotFolders, AnAdFolderThatIsAnotherFolderAtTheFetchGetsNothing) {
    for (const bool thread : {false, true}) {
        SCOPED_TRACE(thread ? "thread" : "no thread");
        std::unique_ptr<hotfolderstest::IoScope> io;
        if (thread) io = std::make_unique<hotfolderstest::IoScope>();
        const QString first = root.path() + "/first", second = root.path() + "/second";
        const QString link = root.path() + "/adlink";
        QDir().mkpath(first);
        QDir().mkpath(second);
        ASSERT_TRUE(QFile::link(first, link));
        write(link + "/Ad.eps", "eps");
        zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
        auto file = std::make_shared<zvFile>(link + "/Ad");
        transporter.appendFile(file);
        QStringList told;
        QObject::connect(&transporter, &zvFileTransporter::notPostProcessed,
                         [&](const QString& message) { told << message; });
        transporter.run();
        FakeConverter(in, out).step();
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::link(second, link));
        ASSERT_TRUE(hotfolderstest::until(
            time, [&] { return transporter.idle() && !transporter.timerActive(); }));
        EXPECT_EQ(filesIn(first), QStringList{"Ad.eps"});
        EXPECT_EQ(readAll(first + "/Ad.eps"), "eps");
        EXPECT_TRUE(filesIn(second).isEmpty());
        EXPECT_EQ(filesIn(out), QStringList{file->tempName});
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains("är inte längre mappen som EPS-filen skickades från"))
            << told[0].toStdString();
        EXPECT_EQ(journal.journal().size(), 0);
        for (const QString& folder : {first, second, out})
            for (const QString& name : filesIn(folder))
                QFile::remove(folder + "/" + name);
        QFile::remove(link);
    }
}

// A copy into the in-folder that fails when the set's files are sent: the EPS
// file keeps its name, and the set is told why.
TEST_F(HotFolders, ACopyIntoTheInFolderThatFailsIsToldWithTheSet) {
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    auto file = eps(transporter, "Ad", "eps");
    ReadOnlyFolder readOnly(in);
    if (!readOnly.holds()) GTEST_SKIP() << "nothing here can make a folder read-only";
    transporter.run();
    EXPECT_EQ(file->state, zvFile::Failed);
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
    EXPECT_EQ(transporter.notSent(), 1);
    EXPECT_TRUE(transporter.notSentReason().startsWith(
        "EPS-filen kunde inte kopieras till inmappen " + in + ": "))
        << transporter.notSentReason().toStdString();
    EXPECT_EQ(journal.journal().size(), 0);
}

TEST_F(HotFolders, AMissingEpsFileIsQueuedButNeverTouched) {
    zvFileTransporter transporter(1, false, in, out, ".pdf", 0, false);
    auto file = std::make_shared<zvFile>(ads + "/Nothing");
    EXPECT_EQ(file->state, zvFile::Failed);
    transporter.appendFile(file);
    EXPECT_FALSE(file->tempName.isEmpty());
    transporter.run();
    EXPECT_EQ(file->state, zvFile::Failed);
    EXPECT_FALSE(transporter.timerActive()); // nothing in flight, no timer
    EXPECT_TRUE(transporter.idle());
    EXPECT_TRUE(filesIn(in).isEmpty());
}

TEST_F(HotFolders, ATakenTemporaryNameIsSkipped) {
    const QDateTime fixed(QDate(2012, 6, 1), QTime(8, 0));
    zvFileTransporter transporter(1, false, in, out, ".pdf", 7, false);
    transporter.setClock([&] { return fixed; });
    const QString probe = transporter.getTempName();
    const int counter = probe.section('-', 3, 3).section('.', 0, 0).toInt();
    const auto nameFor = [](int n) {
        return QString("tmp-7-06010800-%1.pdf").arg(n, 5, 10, QChar('0'));
    };
    write(in + "/" + nameFor(counter + 1), "someone else's");
    write(out + "/" + nameFor(counter + 2), "someone else's");
    auto file = eps(transporter, "Ad");
    EXPECT_EQ(file->tempName, nameFor(counter + 3));
}

} // namespace
