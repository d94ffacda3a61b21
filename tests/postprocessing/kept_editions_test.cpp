// An edition kept while the converter still works on it: its folder renamed
// and a new one made at its name, or a copy made of it. Each run's outputs go
// to the folder its files were sent from, and nothing of either is removed.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "hot_folders.h"
#include "moved_folders.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "support/fake_converter.h"

namespace {

using hotfolderstest::EditionRun;
using hotfolderstest::filesIn;
using hotfolderstest::kNotTheFolder;
using hotfolderstest::readAll;
using hotfolderstest::runEdition;
using movedfolderstest::NoFolderHeld;

// A user who keeps an edition renames its folder while the converter still
// works on it, makes a new folder of the same name (or the run makes its
// sub-folder again) and runs the set again: the first run's outputs, coming
// after the second run has sent, go to the renamed folder, the second run's to
// the new one, and nothing of either is removed. Beyond the folders that may
// be held, the first run's folder is followed by its path: its outputs are
// told and left where they lie, and still nothing is removed.
TEST_F(HotFolders, AnEditionKeptByRenamingItsFolderKeepsItsOutputs) {
    struct Edition {
        const char* name;
        const char* folder; // the folder the ads are saved in, below the case's root
        bool heldNone;
    };
    const Edition editions[] = {
        {"the ad folder renamed, a new one made", "ads", false},
        {"the set's sub-folder renamed, made again by the run", "ads/100", false},
        {"the ad folder renamed, a new one made, none held", "ads", true},
        {"the set's sub-folder renamed, made again, none held", "ads/100", true},
    };
    for (const Edition& edition : editions) {
        for (const bool thread : {false, true}) {
            SCOPED_TRACE(std::string(edition.name) + (thread ? ", thread" : ""));
            QTemporaryDir caseRoot;
            hotfolderstest::CaseJournal caseJournal;
            const QString folder = caseRoot.path() + "/" + edition.folder;
            const QString kept = folder + " (första upplagan)";
            ASSERT_TRUE(QDir().mkpath(folder));
            std::unique_ptr<hotfolderstest::IoScope> io;
            if (thread) io = std::make_unique<hotfolderstest::IoScope>();
            std::unique_ptr<NoFolderHeld> heldNone;
            if (edition.heldNone) heldNone = std::make_unique<NoFolderHeld>();
            FakeConverter converter(in, out);
            QStringList told;
            std::vector<std::shared_ptr<zvFileTransporter>> runs;
            const auto runSet = [&](const QByteArray& text) {
                const EditionRun made = runEdition(folder, in, out, int(runs.size()), text, told);
                runs.push_back(made.transporter);
                return made.tempNames;
            };

            const QStringList first = runSet("first ");
            ASSERT_EQ(converter.take(), first);
            ASSERT_TRUE(QDir().rename(folder, kept));
            ASSERT_TRUE(QDir().mkpath(folder));
            runSet("second ");
            EXPECT_EQ(filesIn(kept), first) << "the first edition's EPS files stay";
            for (const QString& name : first)
                converter.deliver(name);
            converter.step();
            ASSERT_TRUE(hotfolderstest::until(time, [&] {
                for (const auto& t : runs)
                    if (!t->idle() || t->timerActive()) return false;
                return true;
            }));

            EXPECT_EQ(filesIn(folder), (QStringList{"Ad1.pdf", "Ad2.pdf"}));
            EXPECT_EQ(readAll(folder + "/Ad1.pdf"), FakeConverter::outputFor("second Ad1"));
            EXPECT_TRUE(filesIn(in).isEmpty());
            if (!edition.heldNone) {
                EXPECT_EQ(filesIn(kept), (QStringList{"Ad1.pdf", "Ad2.pdf"}));
                EXPECT_EQ(readAll(kept + "/Ad2.pdf"), FakeConverter::outputFor("first Ad2"));
                EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(' ').toStdString();
                EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
            } else {
                EXPECT_EQ(filesIn(kept), first);
                EXPECT_EQ(filesIn(out), first);
                EXPECT_EQ(readAll(out + "/" + first[0]), FakeConverter::outputFor("first Ad1"));
                const QString all = told.join('\n');
                EXPECT_TRUE(
                    all.contains("är inte längre mappen som EPS-filen skickades från: " + folder))
                    << all.toStdString();
                EXPECT_TRUE(all.contains("Resultatet ligger kvar i utmappen: " + out + "/tmp-"))
                    << all.toStdString();
            }
            EXPECT_EQ(caseJournal.journal->size(), 0);
            for (const QString& name : filesIn(out))
                QFile::remove(out + "/" + name);
        }
    }
}

// A user keeps an edition by renaming its folder and makes the new folder as a
// copy of it, the EPS files under their temporary names and all; the program
// stops before the converter has answered, and the set is run again in the
// copy after the start. The copy is no folder the first edition was sent
// from: its outputs are neither removed nor put into the copy, and are told
// where they lie, while the second edition is fetched into the copy.
TEST_F(HotFolders, ACopyOfAnAdFolderIsNotTheFolderItsFilesWereSentFrom) {
    for (const bool thread : {false, true}) {
        SCOPED_TRACE(thread ? "thread" : "no thread");
        QTemporaryDir caseRoot;
        hotfolderstest::CaseJournal caseJournal;
        const QString folder = caseRoot.path() + "/ads";
        const QString kept = folder + " (första upplagan)";
        ASSERT_TRUE(QDir().mkpath(folder));
        std::unique_ptr<hotfolderstest::IoScope> io;
        if (thread) io = std::make_unique<hotfolderstest::IoScope>();
        FakeConverter converter(in, out);
        QStringList told;
        EditionRun firstRun = runEdition(folder, in, out, 0, "first ", told);
        const QStringList first = firstRun.tempNames;
        ASSERT_EQ(converter.take(), first);
        ASSERT_TRUE(QDir().rename(folder, kept));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : filesIn(kept))
            ASSERT_TRUE(QFile::copy(kept + "/" + name, folder + "/" + name));
        firstRun.transporter.reset();
        caseJournal.restart();
        const auto takenUp = zvFileTransporter::takeUp();
        for (const auto& transporter : takenUp)
            hotfolderstest::listen(*transporter, told);
        const std::shared_ptr<zvFileTransporter> secondRun =
            runEdition(folder, in, out, 1, "second ", told).transporter;
        for (const QString& name : first)
            converter.deliver(name);
        converter.step();
        ASSERT_TRUE(hotfolderstest::until(time, [&] {
            for (const auto& t : takenUp)
                if (!t->idle() || t->timerActive()) return false;
            return secondRun->idle() && !secondRun->timerActive();
        }));

        EXPECT_EQ(filesIn(folder), QStringList({"Ad1.pdf", "Ad2.pdf"}) + first);
        EXPECT_EQ(readAll(folder + "/Ad1.pdf"), FakeConverter::outputFor("second Ad1"));
        EXPECT_EQ(filesIn(kept), first);
        EXPECT_EQ(filesIn(out), first);
        EXPECT_EQ(readAll(out + "/" + first[1]), FakeConverter::outputFor("first Ad2"));
        const QString all = told.join('\n');
        EXPECT_TRUE(all.contains(kNotTheFolder + folder)) << all.toStdString();
        for (const QString& name : first) {
            EXPECT_TRUE(all.contains("har EPS-filen kvar sitt tillfälliga namn: " + name))
                << all.toStdString();
            EXPECT_TRUE(all.contains("Resultatet ligger kvar i utmappen: " + out + "/" + name))
                << all.toStdString();
        }
        EXPECT_EQ(caseJournal.journal->size(), 0);
        for (const QString& name : filesIn(out))
            QFile::remove(out + "/" + name);
    }
}

} // namespace
