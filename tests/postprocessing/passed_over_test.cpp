// An edition kept by moving its EPS files into a sub-folder while the
// converter holds them, and the set run again in the same folder: the earlier
// files are passed over. Their outputs never take the ads' names, whenever
// they come, wherever the EPS files are by then and across a quit or a crash,
// and every earlier ad is told with where its files lie.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "hot_folders.h"
#include "moved_folders.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::readAll;
using hotfolderstest::runEdition;
using movedfolderstest::movedIntoArchive;

enum class Stop { None, Quit, Crash };

struct PassOver {
    const char* name;
    bool moved = true;        // the EPS files moved into "Arkiv" before the run again
    bool movedBack = false;   // and moved back into the ad folder after it
    Stop stop = Stop::None;   // after the run again's results have been fetched
    bool nothingBack = false; // the earlier outputs never come
};

const PassOver kCases[] = {
    {.name = "in the session"},
    {.name = "in the session, moved back", .movedBack = true},
    {.name = "quit", .stop = Stop::Quit},
    {.name = "crash", .stop = Stop::Crash},
    {.name = "quit, nothing back", .stop = Stop::Quit, .nothingBack = true},
    {.name = "crash, nothing back", .stop = Stop::Crash, .nothingBack = true},
    {.name = "moved back, quit", .movedBack = true, .stop = Stop::Quit},
    {.name = "moved back, crash, nothing back",
     .movedBack = true,
     .stop = Stop::Crash,
     .nothingBack = true},
    // Nothing moved: the earlier files are superseded, and nothing is told.
    {.name = "nothing moved", .moved = false},
    {.name = "nothing moved, crash", .moved = false, .stop = Stop::Crash},
};

constexpr const char* kPassedOver =
    "En senare körning har gjort annonsen på nytt, så resultatet "
    "från den tidigare körningen hämtades inte till annonsens namn.";

// Where each earlier ad's files lie, as it is told.
void expectEarlierTold(const PassOver& c, const QString& all, const QString& epsFolder,
                       const QString& ads, const QString& out, const QStringList& tempNames) {
    for (const QString& name : tempNames) {
        SCOPED_TRACE(name.toStdString());
        const QString eps = c.movedBack
                                ? "EPS-filen från den tidigare körningen ligger under sitt "
                                  "tillfälliga namn: "
                                : "EPS-filen ligger inte längre under sitt tillfälliga namn i "
                                  "annonsens mapp. Har den flyttats därifrån, har den kvar det "
                                  "namnet: ";
        const QString output = c.nothingBack
                                   ? "Kommer resultatet senare, ligger det kvar i utmappen: "
                                   : "Resultatet ligger kvar i utmappen: ";
        EXPECT_EQ(all.count(QString(kPassedOver) + "\n" + eps + ads + "/" + name + "\n" + output +
                            out + "/" + name),
                  1)
            << all.toStdString();
        EXPECT_TRUE(QFile::exists(epsFolder + "/" + name));
    }
}

TEST_F(HotFolders, AnEditionPassedOverByALaterRunIsToldAndNeverTakesTheAdsName) {
    for (const PassOver& c : kCases) {
        for (const bool thread : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (thread ? ", thread" : ""));
            hotfolderstest::CaseJournal caseJournal;
            QTemporaryDir caseRoot;
            const QString adFolder = caseRoot.path() + "/ads";
            QDir().mkpath(adFolder);
            std::unique_ptr<hotfolderstest::IoScope> io;
            if (thread) io = std::make_unique<hotfolderstest::IoScope>();
            QStringList told;
            QList<std::shared_ptr<zvFileTransporter>> polled;
            hotfolderstest::EditionRun earlier = runEdition(adFolder, in, out, 0, "", told);
            polled << earlier.transporter;
            FakeConverter converter(in, out);
            ASSERT_EQ(converter.take(), earlier.tempNames);
            QString epsFolder = c.moved ? movedIntoArchive(caseRoot.path(), adFolder) : adFolder;

            hotfolderstest::EditionRun again = runEdition(adFolder, in, out, 1, "again ", told);
            polled << again.transporter;
            converter.step();
            ASSERT_TRUE(hotfolderstest::until(time, [&] { return again.transporter->idle(); }));
            if (c.movedBack) {
                for (const QString& name : earlier.tempNames)
                    ASSERT_TRUE(QDir().rename(epsFolder + "/" + name, adFolder + "/" + name));
                epsFolder = adFolder;
            }
            if (c.stop != Stop::None) {
                // Every transporter of the session goes.
                polled.clear();
                earlier.transporter.reset();
                again.transporter.reset();
                if (c.stop == Stop::Quit)
                    caseJournal.restart();
                else
                    caseJournal.crashAndRestart();
                polled = zvFileTransporter::takeUp();
                for (const auto& t : polled)
                    hotfolderstest::listen(*t, told);
            }
            if (c.nothingBack) {
                time.pass(zvFileTransporter::resendGrace());
            } else {
                for (const QString& name : earlier.tempNames)
                    converter.deliver(name);
            }
            ASSERT_TRUE(hotfolderstest::until(time, [&] {
                for (const auto& t : polled)
                    if (!t->idle() || t->timerActive()) return false;
                return true;
            }));

            // The run again's results stand at the ads' names, and are never told.
            for (const char* ad : {"Ad1", "Ad2"})
                EXPECT_EQ(readAll(adFolder + "/" + ad + ".pdf"),
                          FakeConverter::outputFor(QByteArray("again ") + ad));
            const QString all = told.join('\n');
            for (const QString& name : again.tempNames)
                EXPECT_FALSE(all.contains(name)) << all.toStdString();
            if (c.moved) {
                expectEarlierTold(c, all, epsFolder, adFolder, out, earlier.tempNames);
                EXPECT_EQ(filesIn(out), c.nothingBack ? QStringList() : earlier.tempNames);
                for (const QString& name : c.nothingBack ? QStringList() : earlier.tempNames)
                    EXPECT_EQ(readAll(out + "/" + name),
                              FakeConverter::outputFor(readAll(epsFolder + "/" + name)));
            } else {
                EXPECT_TRUE(all.isEmpty()) << all.toStdString();
                EXPECT_TRUE(filesIn(out).isEmpty());
            }
            EXPECT_TRUE(filesIn(in).isEmpty());
            EXPECT_EQ(caseJournal.journal->size(), 0);
            for (const QString& name : filesIn(out))
                QFile::remove(out + "/" + name);
        }
    }
}

// The ads' first edition sent and held by the converter, its EPS files moved
// into "Arkiv", and the set run again in the ad folder: the run again's
// results are fetched, and the first edition's files are passed over.
void passOverInTheSession(const QString& ads, const QString& in, const QString& out,
                          TransporterTime& time, FakeConverter& converter, QStringList& told,
                          hotfolderstest::EditionRun& earlier, hotfolderstest::EditionRun& again) {
    earlier = runEdition(ads, in, out, 0, "", told);
    ASSERT_EQ(converter.take(), earlier.tempNames);
    movedIntoArchive(QString(), ads);
    again = runEdition(ads, in, out, 1, "again ", told);
    converter.step();
    ASSERT_TRUE(hotfolderstest::until(time, [&] { return again.transporter->idle(); }));
}

// A passed-over file that fails, with its EPS file moved back: something that
// is no output stands at its output's name. The EPS file keeps its temporary
// name, which is told, and never takes the ad's EPS file's name again.
TEST_F(HotFolders, APassedOverFileThatFailsKeepsItsEpsFileUnderItsTemporaryName) {
    QStringList told;
    FakeConverter converter(in, out);
    hotfolderstest::EditionRun earlier, again;
    ASSERT_NO_FATAL_FAILURE(
        passOverInTheSession(ads, in, out, time, converter, told, earlier, again));
    const QString archive = ads + "/Arkiv";
    for (const QString& name : earlier.tempNames) {
        ASSERT_TRUE(QDir().rename(archive + "/" + name, ads + "/" + name));
        ASSERT_TRUE(QDir().mkpath(out + "/" + name));
    }
    ASSERT_TRUE(hotfolderstest::until(time, [&] { return earlier.transporter->idle(); }));

    const QString all = told.join('\n');
    for (const QString& name : earlier.tempNames)
        EXPECT_EQ(all.count("Resultatet i utmappen är ingen vanlig fil: " + out + "/" + name +
                            " är en mapp\nEPS-filen från den tidigare körningen ligger under "
                            "sitt tillfälliga namn: " +
                            ads + "/" + name),
                  1)
            << all.toStdString();
    EXPECT_EQ(filesIn(ads), (QStringList{"Ad1.pdf", "Ad2.pdf", "Arkiv"} + earlier.tempNames));
    for (const char* ad : {"Ad1", "Ad2"})
        EXPECT_EQ(readAll(ads + "/" + ad + ".pdf"),
                  FakeConverter::outputFor(QByteArray("again ") + ad));
    EXPECT_EQ(journal.journal().size(), 0);
}

// A passed-over file taken up at a start is the ad's no more, its EPS file
// moved back or not: a run after the start supersedes only the files of the
// ad's that are its, and the passed-over one is still told.
TEST_F(HotFolders, APassedOverFileTakenUpIsNeverSupersededByALaterRun) {
    hotfolderstest::CaseJournal caseJournal;
    QStringList told;
    FakeConverter converter(in, out);
    hotfolderstest::EditionRun earlier, again;
    ASSERT_NO_FATAL_FAILURE(
        passOverInTheSession(ads, in, out, time, converter, told, earlier, again));
    const QString archive = ads + "/Arkiv";
    for (const QString& name : earlier.tempNames)
        ASSERT_TRUE(QDir().rename(archive + "/" + name, ads + "/" + name));
    earlier.transporter.reset();
    again.transporter.reset();
    caseJournal.restart();
    const auto takenUp = zvFileTransporter::takeUp();
    for (const auto& t : takenUp)
        hotfolderstest::listen(*t, told);

    hotfolderstest::EditionRun third = runEdition(ads, in, out, 2, "third ", told);
    for (const QString& name : earlier.tempNames)
        converter.deliver(name);
    converter.step();
    ASSERT_TRUE(hotfolderstest::until(time, [&] {
        for (const auto& t : takenUp)
            if (!t->idle()) return false;
        return third.transporter->idle();
    }));
    for (const char* ad : {"Ad1", "Ad2"})
        EXPECT_EQ(readAll(ads + "/" + ad + ".pdf"),
                  FakeConverter::outputFor(QByteArray("third ") + ad));
    const QString all = told.join('\n');
    for (const QString& name : earlier.tempNames)
        EXPECT_EQ(all.count(QString(kPassedOver) +
                            "\nEPS-filen från den tidigare körningen "
                            "ligger under sitt tillfälliga namn: " +
                            ads + "/" + name + "\nResultatet ligger kvar i utmappen: " + out + "/" +
                            name),
                  1)
            << all.toStdString();
    EXPECT_EQ(filesIn(out), earlier.tempNames);
    EXPECT_EQ(caseJournal.journal->size(), 0);
}

} // namespace
