// The ads that could not be post-processed: every one named in its message,
// and its record kept in the journal until the message has been shown, so that
// a stop between the count and the box tells it at the next start, and an ad
// shown is not told again.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "hot_folders.h"
#include "journal_samples.h"
#include "postprocessing/ads_to_tell.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "support/fake_converter.h"
#include "support/journal_scope.h"
#include "support/scripted_dialogs.h"

namespace {

using hotfolderstest::filesIn;
using hotfolderstest::write;

// Cuts every poll into turns of one look each while it lives.
struct OneLookATurn {
    OneLookATurn() { zvFileTransporter::setLooksPerSlice(1); }
    ~OneLookATurn() { zvFileTransporter::setLooksPerSlice(0); }
};

// Ads whose EPS files were tidied away into a sub-folder after the converter
// had taken their copies: each output comes, and its fetch fails.
class ToldAds : public HotFolders {
protected:
    std::shared_ptr<zvFileTransporter> sendAndTidyAway(int count, QStringList& tempNames) {
        auto transporter = std::make_shared<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
        for (int i = 1; i <= count; ++i)
            tempNames << eps(*transporter, QString("Ad%1").arg(i), "eps")->tempName;
        transporter->run();
        FakeConverter(in, out).step();
        const QString archive = ads + "/Arkiv";
        EXPECT_TRUE(QDir().mkpath(archive));
        for (const QString& name : tempNames)
            EXPECT_TRUE(QDir().rename(ads + "/" + name, archive + "/" + name));
        return transporter;
    }

    // Every ad of the names, each in one message only, with its EPS file's
    // temporary name in the ad folder and its output in the out-folder.
    void expectEachToldOnce(const QStringList& told, const QStringList& tempNames) {
        const QString all = told.join('\n');
        for (const QString& name : tempNames) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(all.count(ads + "/" + name), 1) << all.toStdString();
            EXPECT_EQ(all.count("Resultatet ligger kvar i utmappen: " + out + "/" + name), 1)
                << all.toStdString();
        }
        for (int i = 1; i <= tempNames.size(); ++i)
            EXPECT_EQ(
                all.count(QString("Annonsen %1/Ad%2.eps efterbehandlades inte").arg(ads).arg(i)), 1)
                << all.toStdString();
    }
};

// One ad is told in the box's text; a few are listed there; more are counted
// in the text and each named in the box's details, with its EPS file's
// temporary name and folder and its output in the out-folder.
TEST_F(ToldAds, ABoxForManyAdsNamesEveryAdWithItsFiles) {
    for (const int count : {1, 3, 4, 40}) {
        SCOPED_TRACE(count);
        QStringList tempNames;
        const auto transporter = sendAndTidyAway(count, tempNames);
        ScriptedDialogs boxes;
        QObject::connect(transporter.get(), &zvFileTransporter::adsToTell,
                         [] { AdsToTell::tellNow(); });
        ASSERT_TRUE(hotfolderstest::until(time, [&] { return transporter->idle(); }));
        ASSERT_EQ(boxes.shown().size(), 1);
        const ScriptedDialogs::Shown& box = boxes.shown()[0];
        if (count == 1) {
            EXPECT_TRUE(box.message.startsWith("Annonsen " + ads +
                                               "/Ad1.eps efterbehandlades "
                                               "inte. Orsak:\n"))
                << box.message.toStdString();
        } else if (count <= AdsToTell::kListedInText) {
            EXPECT_TRUE(box.message.startsWith(
                QString("%1 annonser efterbehandlades inte:\n\n").arg(count)))
                << box.message.toStdString();
        } else {
            EXPECT_EQ(box.message, QString("%1 annonser efterbehandlades inte. Varje annons står "
                                           "i detaljerna, med var dess filer ligger.")
                                       .arg(count));
        }
        expectEachToldOnce({box.message + '\n' + box.details}, tempNames);
        EXPECT_EQ(journal.journal().size(), 0);
        for (const QString& name : filesIn(ads + "/Arkiv") + filesIn(out)) {
            QFile::remove(ads + "/Arkiv/" + name);
            QFile::remove(out + "/" + name);
        }
    }
}

// A poll counts the first ad it cannot fetch and goes on with the others in
// later turns. Should the program stop before the poll ends, or the
// transporter be dropped, the ad counted is told all the same: shown at once
// where the program goes on, or kept in the journal with its message for the
// next start, which shows it; and the others are told as their fetches fail.
TEST_F(ToldAds, AnAdCountedBeforeItsPollEndsIsToldThenOrAtTheNextStart) {
    for (const bool crash : {true, false}) {
        SCOPED_TRACE(crash ? "the program stops" : "the transporter is dropped");
        hotfolderstest::CaseJournal caseJournal;
        QStringList tempNames;
        auto transporter = sendAndTidyAway(3, tempNames);
        QStringList told;
        hotfolderstest::listen(*transporter, told);
        {
            const OneLookATurn oneLook;
            for (int turn = 0; turn < 1000 && !AdsToTell::pending(); ++turn) {
                time.pass(100);
                zvFileTransporter::timeMoved();
                QCoreApplication::processEvents();
            }
        }
        ASSERT_TRUE(AdsToTell::pending());
        ASSERT_TRUE(told.isEmpty()) << "the poll has not ended";
        ASSERT_FALSE(transporter->idle());
        // The ad counted stays in the journal, for its message alone.
        ASSERT_EQ(caseJournal.journal->size(), 3);

        transporter.reset();
        if (!crash) {
            ScriptedDialogs boxes;
            AdsToTell::tellNow();
            ASSERT_EQ(boxes.shown().size(), 1);
            told << boxes.messages();
            EXPECT_EQ(caseJournal.journal->size(), 2);
        }
        caseJournal.restart();
        const auto takenUp = zvFileTransporter::takeUp();
        for (const auto& restarted : takenUp)
            hotfolderstest::listen(*restarted, told);
        ASSERT_TRUE(hotfolderstest::until(time, [&] {
            for (const auto& t : takenUp)
                if (!t->idle() || t->timerActive()) return false;
            return true;
        }));
        expectEachToldOnce(told, tempNames);
        EXPECT_EQ(caseJournal.journal->size(), 0);
        EXPECT_EQ(filesIn(ads + "/Arkiv"), tempNames);
        for (const QString& name : filesIn(ads + "/Arkiv") + filesIn(out)) {
            QFile::remove(ads + "/Arkiv/" + name);
            QFile::remove(out + "/" + name);
        }
    }
}

// An ad told while its file is still in flight: its output's name holds a
// folder, and its EPS file waits under the temporary name for its own name,
// which a new file has taken. Its message is shown once, whenever the program
// stops: a message not shown yet is kept with the file's record and shown at
// the next start, and one shown is never shown again, neither when the file
// gets its name back nor at a start that takes the file up.
TEST_F(ToldAds, AnAdToldWhileItsFileIsInFlightIsToldOnceAcrossAStop) {
    struct Case {
        const char* name;
        bool shownBeforeStop;
        bool nameBackBeforeStop;
    };
    const Case cases[] = {
        {"stopped before the message was shown", false, false},
        {"shown, stopped while the file waits for its name", true, false},
        {"shown, the file given its name, then stopped", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hotfolderstest::CaseJournal caseJournal;
        QStringList told;
        const auto settled = [&](const QList<std::shared_ptr<zvFileTransporter>>& polled) {
            return hotfolderstest::until(time, [&] {
                for (const auto& t : polled)
                    if (!t->idle() || t->timerActive()) return false;
                return true;
            });
        };
        QString tempName;
        {
            auto transporter =
                std::make_shared<zvFileTransporter>(1, false, in, out, "pdf", 0, false);
            if (c.shownBeforeStop) hotfolderstest::listen(*transporter, told);
            const auto file = eps(*transporter, "Ad1", "eps");
            tempName = file->tempName;
            transporter->run();
            FakeConverter(in, out).take();
            ASSERT_TRUE(QDir().mkpath(out + "/" + tempName));
            write(ads + "/Ad1.eps", "the user's new Ad1");
            ASSERT_TRUE(hotfolderstest::until(time, [&] {
                return file->state == zvFile::Restoring && (!c.shownBeforeStop || !told.isEmpty());
            }));
            ASSERT_TRUE(c.shownBeforeStop || AdsToTell::pending());
            if (c.nameBackBeforeStop) {
                ASSERT_TRUE(QFile::remove(ads + "/Ad1.eps"));
                ASSERT_TRUE(settled({transporter}));
            }
        }
        // Stopped as a killed program stops, and started again.
        caseJournal.restart();
        const auto takenUp = zvFileTransporter::takeUp();
        for (const auto& restarted : takenUp)
            hotfolderstest::listen(*restarted, told);
        if (!c.nameBackBeforeStop) {
            ASSERT_TRUE(QFile::remove(ads + "/Ad1.eps"));
        }
        ASSERT_TRUE(settled(takenUp));

        const QString all = told.join('\n');
        EXPECT_EQ(all.count("Annonsen " + ads + "/Ad1.eps efterbehandlades inte"), 1)
            << all.toStdString();
        EXPECT_TRUE(all.contains(out + "/" + tempName)) << all.toStdString();
        EXPECT_EQ(caseJournal.journal->size(), 0);
        EXPECT_EQ(filesIn(ads), QStringList{"Ad1.eps"});
        EXPECT_EQ(hotfolderstest::readAll(ads + "/Ad1.eps"), "eps");
        QDir(out + "/" + tempName).removeRecursively();
        QFile::remove(ads + "/Ad1.eps");
    }
}

// Each ad's reason is kept once: by the journal with the ad's record, or by
// the ad where the journal cannot keep it (its disk full, or no record of
// the ad). Whichever keeps it, the box names the ad with every reason counted
// for it, each once, and the record keeps them until the box has been shown.
TEST(AdsToTellReasons, EveryReasonIsToldWhereverItIsKept) {
    struct Case {
        const char* name;
        bool recorded;
        qint64 freeSpace; // for the journal's files; -1 without a limit
        QStringList reasons;
        QString journalKeeps; // until told
    };
    const QString gone = "EPS-filen finns inte kvar: /a/tmp-0-03151407-00001.pdf";
    const QString left = "Resultatet ligger kvar i utmappen: /ut/tmp-0-03151407-00001.pdf";
    const Case cases[] = {
        {"kept by the journal", true, -1, {gone}, gone},
        {"counted again", true, -1, {gone, left, gone}, gone + "\n" + left},
        {"the journal's disk full", true, 0, {gone, left}, ""},
        {"no record of the ad", false, -1, {gone, left}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalScope scope;
        HotFolderJournal& journal = scope.journal();
        const qint64 id = c.recorded ? journal.add(journalsamples::sample("Ad1.eps", 2)) : 4711;
        ASSERT_GT(id, 0);
        journal.setFreeSpace(c.freeSpace);
        for (const QString& reason : c.reasons)
            AdsToTell::add("/a/Ad1.eps", reason, id);
        EXPECT_EQ(journal.record(id).untold, c.journalKeeps);

        ScriptedDialogs boxes;
        AdsToTell::tellNow();
        ASSERT_EQ(boxes.shown().size(), 1);
        const QString told = boxes.shown()[0].message;
        EXPECT_EQ(told.count(gone), 1) << told.toStdString();
        EXPECT_EQ(told.count(left), c.reasons.contains(left) ? 1 : 0) << told.toStdString();
        journal.setFreeSpace(-1);
        EXPECT_TRUE(journal.record(id).untold.isEmpty());
    }
}

// What the box shows of each ad, as the user reads it.
QString toldAs(int ad, const QString& reason) {
    return QString("Annonsen /a/Ad%1.eps efterbehandlades inte. Orsak:\n").arg(ad) + reason;
}

QString reasonOf(int ad) {
    return QString("EPS-filen finns inte kvar: /a/tmp-0-03151407-%1.pdf")
        .arg(ad, 5, 10, QChar('0'));
}

// An ad of which the journal holds no record (its record could not be
// written, or no journal was open) is told as every other: alone or among
// ads with records, in the box's text or in its details, by its name with its
// reason, and once. The records of the others leave the journal once told.
TEST(AdsToTellUnrecorded, AnAdWithoutARecordIsToldByNameOnceAmongTheOthers) {
    struct Case {
        const char* name;
        QList<bool> recorded; // for each ad in the order counted
        bool journalOpen;
    };
    const Case cases[] = {
        {"one ad without a record", {false}, true},
        {"a few, mixed", {false, true, false}, true},
        {"many, mixed", {true, false, true, false, false, true}, true},
        {"many without a record", {false, false, false, false}, true},
        {"no journal open", {false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalScope scope;
        HotFolderJournal& journal = scope.journal();
        if (!c.journalOpen) HotFolderJournal::install(nullptr);
        for (int ad = 1; ad <= c.recorded.size(); ++ad) {
            qint64 id = 0;
            if (c.recorded[ad - 1]) {
                id = journal.add(journalsamples::sample(QString("Ad%1.eps").arg(ad), 2));
                ASSERT_GT(id, 0);
            }
            AdsToTell::add(QString("/a/Ad%1.eps").arg(ad), reasonOf(ad), id);
            // The file has left: its record stays for the message alone.
            if (id != 0) {
                ASSERT_TRUE(journal.remove(id));
            }
        }
        EXPECT_EQ(journal.size(), c.recorded.count(true));

        ScriptedDialogs boxes;
        AdsToTell::tellNow();
        ASSERT_EQ(boxes.shown().size(), 1);
        const QString told = boxes.shown()[0].message + '\n' + boxes.shown()[0].details;
        for (int ad = 1; ad <= c.recorded.size(); ++ad)
            EXPECT_EQ(told.count(toldAs(ad, reasonOf(ad))), 1) << ad << ": " << told.toStdString();
        EXPECT_EQ(journal.size(), 0);
        EXPECT_FALSE(AdsToTell::pending());
        AdsToTell::tellNow();
        EXPECT_EQ(boxes.shown().size(), 1) << "told once";
    }
}

// The journal goes (a quit, or a journal opened in its place) before the box
// has been shown: the ads with records there are shown by the start that
// opens it next, from their records; an ad without a record has nothing but
// this count, so it stays counted and is shown in this session.
TEST(AdsToTellUnrecorded, AnAdWithoutARecordIsStillToldWhenItsJournalGoes) {
    hotfolderstest::CaseJournal caseJournal;
    for (int ad = 1; ad <= 4; ++ad) {
        qint64 id = 0;
        if (ad % 2 == 1) {
            id = caseJournal.journal->add(journalsamples::sample(QString("Ad%1.eps").arg(ad), 2));
            ASSERT_GT(id, 0);
        }
        AdsToTell::add(QString("/a/Ad%1.eps").arg(ad), reasonOf(ad), id);
    }
    caseJournal.restart();
    ASSERT_TRUE(AdsToTell::pending());

    ScriptedDialogs boxes;
    AdsToTell::tellNow();
    ASSERT_EQ(boxes.shown().size(), 1);
    const QString told = boxes.shown()[0].message;
    EXPECT_TRUE(told.startsWith("2 annonser efterbehandlades inte:")) << told.toStdString();
    for (const int ad : {2, 4})
        EXPECT_EQ(told.count(toldAs(ad, reasonOf(ad))), 1) << told.toStdString();
    for (const int ad : {1, 3})
        EXPECT_FALSE(told.contains(QString("Ad%1.eps").arg(ad))) << told.toStdString();
    QStringList kept;
    for (const HotFolderRecord& record : caseJournal.journal->records())
        kept << record.name + ": " + record.untold;
    EXPECT_EQ(kept, (QStringList{"Ad1.eps: " + reasonOf(1), "Ad3.eps: " + reasonOf(3)}));
    EXPECT_FALSE(AdsToTell::pending());
}

} // namespace
