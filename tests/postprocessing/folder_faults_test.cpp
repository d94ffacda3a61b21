// Hot folders and ad folders that are missing, the same folder, read-only or
// changed during a run: no ad is left under a temporary or wrong name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "hot_folders.h"
#include "platform/file_stamp.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "support/fake_converter.h"
#include "support/read_only_folder.h"
#include "support/transporter_time.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::write;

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

// The faults, readOnly holding the folder that a fault makes read-only.
std::vector<FolderFault> folderFaults(std::unique_ptr<ReadOnlyFolder>& readOnly) {
    const auto none = [](const QString&, const QString&, const QString&) {};
    return {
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
         [&readOnly](QString&, QString&, const QString&, const QString& ads) {
             readOnly = std::make_unique<ReadOnlyFolder>(ads);
         },
         none, [&readOnly](const QString&, const QString&, const QString&) { readOnly->release(); },
         zvFileTransporter::NoError, "Ad.eps", false, true},
        // The fetch cannot write the result: the file stays in flight, its
        // output waits, and the fetch is tried again until it can.
        {"ad folder read-only while in flight", nullptr,
         [&readOnly](const QString&, const QString&, const QString& ads) {
             readOnly = std::make_unique<ReadOnlyFolder>(ads);
         },
         [&readOnly](const QString&, const QString&, const QString&) { readOnly->release(); },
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
}

// The run's answer to the fault: refused before the EPS file was renamed, or
// sent, where a file that could not be renamed is told with the set.
void expectRunOutcome(const zvFileTransporter& transporter, const zvFile& file,
                      const FolderFault& fault, const QString& ads) {
    EXPECT_EQ(transporter.Error, fault.error);
    if (fault.error != zvFileTransporter::NoError) {
        // Refused before it was renamed, and counted for the set's message.
        EXPECT_EQ(file.state, zvFile::Failed);
        EXPECT_FALSE(transporter.timerActive());
        EXPECT_EQ(transporter.notSent(), 1);
        EXPECT_FALSE(transporter.notSentReason().isEmpty());
    } else {
        // A file that could not be renamed is told with the set as well.
        EXPECT_EQ(transporter.notSent(), fault.notRenamed ? 1 : 0);
        if (fault.notRenamed) {
            EXPECT_TRUE(transporter.notSentReason().startsWith("EPS-filen " + ads + "/Ad.eps"))
                << transporter.notSentReason().toStdString();
        }
    }
}

// The transporters a new start has taken up, heard and given the converter's
// time until the files they hold are delivered.
void deliverAfterAStart(TransporterTime& time,
                        const QList<std::shared_ptr<zvFileTransporter>>& takenUp, QStringList& told,
                        const std::function<void(zvFileTransporter&)>& work) {
    for (const auto& restarted : takenUp)
        hotfolderstest::listen(*restarted, told);
    // A file with nothing of it left in the hot folders is sent again once
    // the converter has had its time.
    time.pass(zvFileTransporter::resendGrace());
    for (const auto& restarted : takenUp)
        work(*restarted);
    // One that was sent twice waits a while for the other output too.
    time.pass(zvFileTransporter::resendGrace());
    for (const auto& restarted : takenUp)
        time.tick(*restarted);
}

// The one file in the ad folder at the end, and what the hot folders hold.
void expectAdsAtEnd(const FolderFault& fault, const QString& ads, const QString& in,
                    const QString& out) {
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
}

TEST(HotFolderFaults, FolderFaultsNeverLeaveAnAdUnderATemporaryOrWrongName) {
    TransporterTime time;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    for (const FolderFault& fault : folderFaults(readOnly)) {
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
        QStringList told;
        hotfolderstest::listen(*transporter, told);
        transporter->appendFile(file);
        transporter->run();
        expectRunOutcome(*transporter, *file, fault, ads);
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
        deliverAfterAStart(time, takenUp, told, work);
        EXPECT_EQ(again.size(), 0);
        HotFolderJournal::install(previous);

        expectAdsAtEnd(fault, ads, in, out);
        readOnly.reset();
    }
}

} // namespace

namespace {

// A hot folder that cannot be listed or written while files wait for it is told
// once, by its path and why, and again only after it has worked in between;
// once it can be used the outputs are fetched, also an output that the fetch
// had to leave in the out-folder.
TEST_F(HotFolders, AHotFolderThatCannotBeUsedIsToldOnceUntilItHasWorked) {
    for (const bool outFolder : {true, false}) {
        SCOPED_TRACE(outFolder ? "the out-folder" : "the in-folder");
        const QString folder = outFolder ? out : in;
        zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
        QStringList told;
        hotfolderstest::listen(transporter, told);
        auto file = eps(transporter, "Ad", "eps");
        transporter.run();
        FakeConverter converter(in, out);
        converter.take();
        for (int round = 0; round < 2; ++round) {
            auto readOnly = std::make_unique<ReadOnlyFolder>(folder);
            if (!readOnly->holds()) GTEST_SKIP() << "nothing here can make a folder read-only";
            ticks(transporter, 4);
            ASSERT_EQ(told.size(), round + 1);
            EXPECT_TRUE(told.back().startsWith(outFolder ? "Utmappen går inte att läsa eller "
                                                         : "Inmappen går inte att läsa eller "))
                << told.back().toStdString();
            EXPECT_TRUE(told.back().endsWith(": " + folder)) << told.back().toStdString();
            readOnly.reset();
            // It works again: the next time it cannot be used is told again.
            ticks(transporter, 1);
            EXPECT_EQ(told.size(), round + 1);
        }
        EXPECT_EQ(file->state, zvFile::InHotFolder);

        // The output is fetched, but cannot be taken out of the out-folder:
        // the ad has it, and the output goes once it can.
        converter.deliver(file->tempName);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        transporter.setBeforePut([&] {
            if (outFolder && !readOnly) readOnly = std::make_unique<ReadOnlyFolder>(out);
        });
        ticks(transporter, 5);
        EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
        EXPECT_EQ(filesIn(out).size(), outFolder ? 1 : 0);
        readOnly.reset();
        ticks(transporter, 5);
        EXPECT_TRUE(filesIn(out).isEmpty());
        EXPECT_TRUE(transporter.idle());
        EXPECT_EQ(journal.journal().size(), 0);
        EXPECT_EQ(told.size(), outFolder ? 3 : 2) << told.join('\n').toStdString();
        QFile::remove(ads + "/Ad.pdf");
    }
}

} // namespace

namespace {

// The copy into the in-folder is written under a name of its own and then takes
// the temporary name: where that fails (a folder has taken the name since the
// file was named), the copy is removed again, and the EPS file gets its own
// name back.
TEST_F(HotFolders, ACopyThatCannotTakeItsNameInTheInFolderLeavesNothingThere) {
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    auto file = eps(transporter, "Ad", "eps");
    ASSERT_TRUE(QDir().mkpath(in + "/" + file->tempName + "/inside"));
    transporter.run();
    EXPECT_EQ(file->state, zvFile::Failed);
    EXPECT_EQ(transporter.notSent(), 1);
    EXPECT_TRUE(
        transporter.notSentReason().startsWith("EPS-filen kunde inte kopieras till inmappen"))
        << transporter.notSentReason().toStdString();
    EXPECT_EQ(filesIn(in), QStringList{file->tempName});
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.eps"});
    EXPECT_EQ(journal.journal().size(), 0);
}

} // namespace

namespace {

// An out-folder removed while files wait for it is told as one that cannot be
// used, once; made again, it gets the outputs.
TEST_F(HotFolders, AnOutFolderRemovedWhileFilesWaitIsToldOnce) {
    zvFileTransporter transporter(1, false, in, out, "pdf", 0, false);
    QStringList told;
    hotfolderstest::listen(transporter, told);
    auto file = eps(transporter, "Ad", "eps");
    transporter.run();
    FakeConverter converter(in, out);
    converter.take();
    ASSERT_TRUE(QDir(out).removeRecursively());
    ticks(transporter, 4);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("Utmappen går inte att läsa eller skriva i"))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith(": " + out)) << told[0].toStdString();
    ASSERT_TRUE(QDir().mkpath(out));
    converter.deliver(file->tempName);
    ticks(transporter, 6);
    EXPECT_EQ(filesIn(ads), QStringList{"Ad.pdf"});
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_EQ(told.size(), 1);
}

} // namespace
