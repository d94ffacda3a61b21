// A stored ad set run end to end on this machine: the layout-application
// stand-in makes the EPS files, a converter stand-in turns them into PDF files
// and the transporter fetches them back.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "generation/indesign_editor.h"
#include "generation/quark_page_editor.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "model/db.h"
#include "platform/layout_standin.h"
#include "platform/plain_files.h"
#include "postprocessing/file_transporter.h"
#include "postprocessing/hot_folder_journal.h"
#include "support/fake_converter.h"
#include "support/fake_script_host.h"
#include "support/files_below.h"
#include "support/hostile_files.h"
#include "support/journal_scope.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"
#include "support/transporter_time.h"

namespace {

class EndToEnd : public ::testing::Test {
protected:
    TempHome home;
    ScriptedDialogs dialogs;
    LayoutStandIn standIn;
    ScopedScriptHost host{&standIn};
    JournalScope journal;
    TransporterTime time;
    QTemporaryDir root;
    QString target = root.path() + "/Annonser";
    QString in = root.path() + "/in";
    QString out = root.path() + "/out";

    void SetUp() override {
        for (const QString& folder : {target, in, out})
            QDir().mkpath(folder);
        ASSERT_TRUE(Db::createDbFile()) << Db::errorMessage().toStdString();
    }

    int32_t storeSet(const QString& editorType) {
        zvAdObjectSet set;
        set.name = "Kampanj";
        set.nameMask = "<N>_<W#>x<H#>";
        set.folderMask = "<W#>";
        set.usefolders = true;
        set.path = target;
        set.createAd = true;
        set.minHeight = 100;
        set.maxHeight = 102;
        set.stepInterval = 1;
        set.appendWidth(100);
        set.appendWidth(50);
        set.editorType = editorType;
        set.converter = 2;
        set.converterFileEnding = "pdf";
        set.proscriptInFolder = in;
        set.proscriptOutFolder = out;
        for (const char* text : {"Rubrik", "Brödtext"}) {
            auto box = std::make_shared<zvAdObjectTextData>();
            box->setText(text);
            box->setX("10");
            box->setY("10%");
            box->setWidth("50%");
            box->setHeight("20");
            box->setTextSize(12);
            box->setTextFont("Helvetica");
            set.appendTextObject(box);
        }
        EXPECT_TRUE(set.saveNew());
        return set.getId();
    }
};

class RunEndToEnd : public EndToEnd, public ::testing::WithParamInterface<QString> {};

TEST_P(RunEndToEnd, EveryAdIsMadeConvertedAndFetchedBack) {
    zvAdObjectSet set(storeSet(GetParam()));
    ASSERT_EQ(set.adObjects.size(), 2);
    if (set.editorType == "QuarkXPress 8.xx")
        set.editor = std::make_shared<zvQuarkPageEditor>();
    else
        set.editor = std::make_shared<zvIndesignEditor>();

    auto transporter = set.generateAds(0);
    ASSERT_TRUE(transporter);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    const QStringList eps{"1/Kampanj_1x100.eps", "1/Kampanj_1x101.eps", "1/Kampanj_1x102.eps",
                          "2/Kampanj_2x100.eps", "2/Kampanj_2x101.eps", "2/Kampanj_2x102.eps"};
    // Made under their masked names, and sent with the set under their temporary ones.
    ASSERT_EQ(transporter->inFIles.size(), 6);
    QStringList made;
    for (const auto& file : transporter->inFIles) {
        EXPECT_EQ(file->state, zvFile::InHotFolder);
        made << QDir(target).relativeFilePath(file->sourceFile);
    }
    made.sort();
    EXPECT_EQ(made, eps);
    QFile first(transporter->inFIles[0]->startPath + "/" + transporter->inFIles[0]->tempName);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray postscript = first.readAll();
    EXPECT_TRUE(postscript.startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    // 50 mm × 100 mm in points.
    EXPECT_TRUE(postscript.contains("%%BoundingBox: 0 0 142 284")) << postscript.left(300).data();
    EXPECT_TRUE(
        standIn.documents(set.editorType.startsWith("Quark") ? "QuarkXPress" : "Adobe InDesign CS5")
            .isEmpty());

    EXPECT_EQ(filesBelow(in).size(), 6);
    FakeConverter converter(in, out);
    converter.step();
    for (int tick = 0; tick < 6 && !transporter->inFIles.isEmpty(); ++tick)
        time.tick(*transporter);

    EXPECT_TRUE(transporter->inFIles.isEmpty());
    QStringList pdf = eps;
    pdf.replaceInStrings(".eps", ".pdf");
    EXPECT_EQ(filesBelow(target), pdf);
    EXPECT_TRUE(filesBelow(in).isEmpty());
    EXPECT_TRUE(filesBelow(out).isEmpty());
    QFile fetched(target + "/2/Kampanj_2x101.pdf");
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fetched.readAll().startsWith("%PDF-1.4 converted\n%!PS-Adobe-3.0 EPSF-3.0"));
}

// InDesign saves the layout document without an ending: a converter ending that
// is empty, or removed, would give the output the document's own name. The run
// refuses such a set before its first ad, and the fetch still never replaces the
// document of an ad that was handed to it.
TEST_F(EndToEnd, TheFetchNeverReplacesTheAdsLayoutDocument) {
    for (const auto& [ending, remove] : {std::pair<QString, bool>{"", false}, {"pdf", true}}) {
        SCOPED_TRACE(ending.toStdString());
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        zvAdObjectSet set(storeSet("Indesign 6.xx"));
        set.usefolders = false;
        set.maxHeight = 100;
        set.adWidths = {50};
        set.createDocument = true;
        set.converterFileEnding = ending;
        set.removeFileEnding = remove;
        set.editor = std::make_shared<zvIndesignEditor>();
        EXPECT_TRUE(set.generateAds(0)->inFIles.isEmpty());
        EXPECT_TRUE(filesBelow(target).isEmpty());
        EXPECT_EQ(dialogs.shown().size(), 1);
        dialogs.clear();

        // The ad as the run would have made it, handed to the transporter.
        const QString adPath = target + "/Kampanj_1x100";
        const QByteArray documentBytes = "InDesign document";
        for (const auto& [path, bytes] : {std::pair<QString, QByteArray>{adPath, documentBytes},
                                          {adPath + ".eps", "%!PS-Adobe-3.0 EPSF-3.0\n"}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        zvFileTransporter transporter(2, false, in, out, ending, 0, remove);
        auto file = std::make_shared<zvFile>(adPath);
        file->documentPath = set.editor->documentPath(adPath);
        transporter.appendFile(file);
        transporter.run();
        FakeConverter converter(in, out);
        converter.step();
        for (int tick = 0; tick < 6; ++tick)
            time.tick(transporter);

        EXPECT_EQ(filesBelow(target), (QStringList{"Kampanj_1x100", "Kampanj_1x100.eps"}));
        QFile kept(adPath);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), documentBytes);
        ASSERT_EQ(transporter.inFIles.size(), 1);
        EXPECT_EQ(transporter.inFIles[0]->state, zvFile::Failed);
        // The output waits in the out-folder under its temporary name.
        EXPECT_EQ(filesBelow(out), QStringList{transporter.inFIles[0]->tempName});
        QDir(out).removeRecursively();
        QDir().mkpath(out);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEditors, RunEndToEnd,
                         ::testing::Values(QString("QuarkXPress 8.xx"), QString("Indesign 6.xx")),
                         [](const auto& instance) {
                             return instance.param.startsWith("Quark") ? std::string("Quark")
                                                                       : std::string("InDesign");
                         });

} // namespace

// A run whose files cannot be sent keeps every EPS file under its own name and
// says once, at the set's end, that its ads were not post-processed, and why.
TEST_F(EndToEnd, AdsThatCannotBeSentAreMadeKeptAndTold) {
    const QString prefix =
        "6 av 6 annonser i uppsättningen \"Kampanj\" skapades men efterbehandlades inte. Orsak:\n";
    struct Case {
        const char* name;
        std::function<void()> fault;
        QString reason; // the message's last line begins so
    };
    const Case cases[] = {
        {"in-folder missing", [&] { QDir(in).removeRecursively(); }, "Inmappen finns inte: " + in},
        {"out-folder missing", [&] { QDir(out).removeRecursively(); },
         "Utmappen finns inte: " + out},
        {"journal full", [&] { journal.journal().setFreeSpace(0); },
         "Listan över annonser som väntar på efterbehandling kunde inte skrivas: disken är full"},
        {"no journal", [&] { HotFolderJournal::install(nullptr); },
         "Listan över annonser som väntar på efterbehandling kunde inte öppnas när "
         "programmet startade."},
    };
    const QStringList eps{"1/Kampanj_1x100.eps", "1/Kampanj_1x101.eps", "1/Kampanj_1x102.eps",
                          "2/Kampanj_2x100.eps", "2/Kampanj_2x101.eps", "2/Kampanj_2x102.eps"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& folder : {target, in, out}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        dialogs.clear();
        c.fault();
        zvAdObjectSet set(storeSet("QuarkXPress 8.xx"));
        set.editor = std::make_shared<zvQuarkPageEditor>();
        auto transporter = set.generateAds(0);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].startsWith(prefix + c.reason))
            << dialogs.messages()[0].toStdString();
        transporter->run();
        EXPECT_EQ(filesBelow(target), eps);
        EXPECT_FALSE(transporter->timerActive());
        EXPECT_EQ(journal.journal().size(), 0);
        HotFolderJournal::install(&journal.journal());
        journal.journal().setFreeSpace(-1);
    }
}

// Something that is not a file at an ad's EPS name (a link, a folder, a pipe)
// is never written through, opened or waited on: the run skips that ad, tells
// its path and what it is with the set, and makes, sends and fetches the rest.
TEST_F(EndToEnd, AnAdWhoseNameIsNotAFilesIsSkippedAndTold) {
    for (const HostileCase& c : kHostileCases) {
        SCOPED_TRACE(c.name);
        for (const QString& folder : {target, in, out}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        dialogs.clear();
        QTemporaryDir elsewhere;
        const QString taken = target + "/1/Kampanj_1x100.eps";
        ASSERT_TRUE(QDir().mkpath(target + "/1"));
        ASSERT_TRUE(plantHostile(c.what, taken, elsewhere.filePath("outside")));
        const plainfiles::Kind kind = plainfiles::kindOf(taken);
        PipeWatchdog watchdog(taken);

        zvAdObjectSet set(storeSet("QuarkXPress 8.xx"));
        set.editor = std::make_shared<zvQuarkPageEditor>();
        auto transporter = set.generateAds(0);
        EXPECT_EQ(
            dialogs.messages(),
            QStringList{"Det gick inte att skapa 1 av 6 annonser i uppsättningen \"Kampanj\". "
                        "Första felet:\nAnnonsens namn är upptaget av något som inte är en "
                        "vanlig fil, så annonsen skapades inte: " +
                        taken + " är " + c.told + "."});
        EXPECT_TRUE(standIn.documents("QuarkXPress").isEmpty());
        EXPECT_EQ(transporter->inFIles.size(), 5);
        FakeConverter converter(in, out);
        converter.step();
        for (int tick = 0; tick < 6 && !transporter->inFIles.isEmpty(); ++tick)
            time.tick(*transporter);
        EXPECT_TRUE(transporter->inFIles.isEmpty());
        for (const char* made :
             {"1/Kampanj_1x101.pdf", "1/Kampanj_1x102.pdf", "2/Kampanj_2x100.pdf",
              "2/Kampanj_2x101.pdf", "2/Kampanj_2x102.pdf"})
            EXPECT_EQ(plainfiles::kindOf(target + "/" + made), plainfiles::Kind::regular) << made;
        EXPECT_FALSE(plainfiles::exists(target + "/1/Kampanj_1x100.pdf"));
        EXPECT_TRUE(filesBelow(in).isEmpty());
        EXPECT_TRUE(filesBelow(out).isEmpty());

        EXPECT_EQ(plainfiles::kindOf(taken), kind);
        const QStringList outside =
            QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(outside, c.what == Hostile::linkToFile ? QStringList{"outside"} : QStringList());
        if (c.what == Hostile::linkToFile) {
            QFile file(elsewhere.filePath("outside"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), outsideBytes());
        }
        EXPECT_FALSE(watchdog.fired()) << "the run waited on the pipe";
    }
}

// A set name typed in decomposed form: the files on disk are named in composed
// form, as the scripts carry it, and every ad is still converted and fetched.
TEST_F(EndToEnd, ADecomposedSetNameIsConvertedAndFetchedUnderItsComposedName) {
    zvAdObjectSet set(storeSet("QuarkXPress 8.xx"));
    set.name = QString::fromUtf8("Sa\xCC\x8Al");
    set.folderMask = "<N>-<W#>";
    set.maxHeight = 100;
    set.editor = std::make_shared<zvQuarkPageEditor>();
    auto transporter = set.generateAds(0);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    ASSERT_EQ(transporter->inFIles.size(), 2);
    transporter->run();
    FakeConverter converter(in, out);
    converter.step();
    for (int tick = 0; tick < 6 && !transporter->inFIles.isEmpty(); ++tick)
        time.tick(*transporter);
    EXPECT_TRUE(transporter->inFIles.isEmpty());
    const QString composed = QString::fromUtf8("S\xC3\xA5l");
    EXPECT_EQ(filesBelow(target), (QStringList{composed + "-1/" + composed + "_1x100.pdf",
                                               composed + "-2/" + composed + "_2x100.pdf"}));
}

// The set run, its first edition kept by renaming its folder while the
// converter still works on it, and the set run again with a corrected text:
// the run makes the folder again, the renamed folder gets the first run's
// outputs and the new one the second's. Where only a sub-folder was renamed,
// the other sub-folder is the same folder, and there the newest run wins.
TEST_F(EndToEnd, AnEditionKeptByRenamingItsFolderKeepsItsOutputs) {
    struct Case {
        const char* name;
        QString renamed; // below the target folder; "" is the target itself
        QStringList kept;
        QStringList newest;
    };
    const QStringList widthOne{"1/Kampanj_1x100.pdf", "1/Kampanj_1x101.pdf", "1/Kampanj_1x102.pdf"};
    const QStringList widthTwo{"2/Kampanj_2x100.pdf", "2/Kampanj_2x101.pdf", "2/Kampanj_2x102.pdf"};
    const Case cases[] = {
        {"a sub-folder renamed",
         "1",
         {"Kampanj_1x100.pdf", "Kampanj_1x101.pdf", "Kampanj_1x102.pdf"},
         widthOne + widthTwo},
        {"the target folder renamed and made anew", "", widthOne + widthTwo, widthOne + widthTwo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        const int32_t id = storeSet("QuarkXPress 8.xx");
        const auto runWith = [&](const char* headline, int32_t index) {
            zvAdObjectSet set(id);
            std::dynamic_pointer_cast<zvAdObjectTextData>(set.adObjects.at(0))->setText(headline);
            set.editor = std::make_shared<zvQuarkPageEditor>();
            return set.generateAds(index);
        };
        FakeConverter converter(in, out);
        const auto first = runWith("First", 0);
        const QStringList atWork = converter.take();
        ASSERT_EQ(atWork.size(), 6);
        const QString folder = c.renamed.isEmpty() ? target : target + "/" + c.renamed;
        const QString kept = folder + " första upplagan";
        ASSERT_TRUE(QDir().rename(folder, kept));
        if (c.renamed.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(target));
        }
        const auto second = runWith("Corrected", 1);
        ASSERT_EQ(second->inFIles.size(), 6);
        for (const QString& name : atWork)
            converter.deliver(name);
        converter.step();
        for (int tick = 0; tick < 8; ++tick) {
            time.tick(*first);
            time.tick(*second);
        }
        EXPECT_TRUE(dialogs.shown().isEmpty());
        EXPECT_EQ(filesBelow(kept), c.kept);
        QStringList below = c.newest;
        if (!c.renamed.isEmpty())
            for (const QString& name : c.kept)
                below << QDir(target).relativeFilePath(kept + "/" + name);
        below.sort();
        EXPECT_EQ(filesBelow(target), below);
        const auto written = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        EXPECT_TRUE(written(kept + "/" + c.kept[0]).contains("First"));
        for (const QString& name : c.newest)
            EXPECT_TRUE(written(target + "/" + name).contains("Corrected")) << name.toStdString();
        EXPECT_TRUE(filesBelow(in).isEmpty());
        EXPECT_TRUE(filesBelow(out).isEmpty());
        QDir(kept).removeRecursively();
    }
}
