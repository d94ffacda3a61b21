/*
 * Runs zvAdObjectSet::generateAds against the Generation fixture's recording page editor and
 * checks the calls it records, the paths saved and the dialog messages. The fixture's set makes
 * six ads: heights 100 to 102 in the outer loop, width positions 1 and 2 inside. A set that fails
 * its check is refused whole, with one message and no call. An ad whose folder or file name cannot
 * be used is given up alone. Failures of single ads are told once, at the end of the set, with the
 * first of them.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include "generation/page_editor_factory.h"
#include "generation_fixture.h"
#include "model/ad_object.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "postprocessing/file_transporter.h"
#include "support/hostile_files.h"

namespace {

TEST_F(Generation, HeightsOutsideWidthsInsideWithEveryWholeHeight) {
    set.stepInterval = 10; // plays no part
    auto transporter = set.generateAds(0);
    ASSERT_TRUE(transporter);
    EXPECT_EQ(transporter, set.FileTransporter);

    // Arguments 2 and 3 of a makeDocument call hold height and width, so the pairs show the order
    // in which ads are made.
    QList<QStringList> sizes;
    for (const QStringList& call : editor->callsOf("makeDocument"))
        sizes << QStringList{call[2], call[3]};
    const QList<QStringList> expected{{"100", "50"},  {"100", "100"}, {"101", "50"},
                                      {"101", "100"}, {"102", "50"},  {"102", "100"}};
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(editor->callsOf("saveEps").size(), 6);
    // Names come from width position and height, not width size: the first ad is position 1 at
    // 100, the last position 2 at 102.
    EXPECT_EQ(savedPaths().first(), target + "/Kampanj_1x100");
    EXPECT_EQ(savedPaths().last(), target + "/Kampanj_2x102");
}

TEST_F(Generation, MasksNameFilesAndSubFolders) {
    set.minHeight = set.maxHeight = 120;
    set.usefolders = true;
    set.adWidths = {45.5, 90};
    set.generateAds(0);
    // With usefolders on, each ad goes into a sub-folder named by its width position, and the run
    // creates that folder.
    EXPECT_EQ(savedPaths(),
              (QStringList{target + "/1/Kampanj_1x120", target + "/2/Kampanj_2x120"}));
    EXPECT_TRUE(QFileInfo(target + "/2").isDir());
    // The width reaches makeDocument as 45.5, with its fraction kept.
    EXPECT_EQ(editor->callsOf("makeDocument")[0][3], "45.5");

    // The set's name goes in last: a code inside it stays.
    editor->calls.clear();
    set.usefolders = false;
    set.name = "Test<H#>";
    set.nameMask = "<N>-<W#>-<H#>";
    set.generateAds(0);
    ASSERT_FALSE(savedPaths().isEmpty());
    // With position 1 at height 120, the mask <N>-<W#>-<H#> gives Test<H#>-1-120.
    EXPECT_EQ(savedPaths().first(), target + "/Test<H#>-1-120");
}

TEST_F(Generation, MaskedNamesStayInsideTheTargetFolder) {
    set.minHeight = set.maxHeight = 10;
    set.adWidths = {50};
    set.name = "../../evil";
    set.nameMask = "<N>";
    set.usefolders = true;
    set.folderMask = "..";
    set.generateAds(0);
    // Each slash in the name becomes a dash, so ../../evil gives ..-..-evil, and the folder mask
    // .. gives a folder named --; both land inside the target.
    EXPECT_EQ(savedPaths(), QStringList{target + "/--/..-..-evil"});
    EXPECT_TRUE(QFileInfo(target + "/--").isDir());

    // A sub-folder name taken by a file: the ad is given up.
    editor->calls.clear();
    set.folderMask = "taken";
    QFile(target + "/taken").open(QIODevice::WriteOnly);
    set.generateAds(0);
    EXPECT_TRUE(editor->calls.isEmpty());
}

TEST_F(Generation, NothingToMakeStillAnswersATransporter) {
    struct Case {
        const char* name;
        int min, max;
        QList<double> widths;
        QString path;
        bool withEditor;
    };
    // Each case leaves nothing to make: heights in the wrong order, no widths, a target that is
    // missing or not a full path, or no page editor object.
    const Case cases[] = {
        {"min above max", 103, 102, {50}, target, true},
        {"no widths", 100, 102, {}, target, true},
        {"missing target", 100, 100, {50}, root.path() + "/missing", true},
        {"relative target", 100, 100, {50}, "ads", true},
        {"no page editor", 100, 101, {50, 60}, target, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->calls.clear();
        set.minHeight = c.min;
        set.maxHeight = c.max;
        set.adWidths = c.widths;
        set.path = c.path;
        // The fixture's recorder stays readable even when the set holds no editor, so an empty
        // call list proves nothing was sent.
        set.editor = c.withEditor ? editor : nullptr;
        EXPECT_TRUE(set.generateAds(3));
        EXPECT_TRUE(editor->calls.isEmpty());
    }
}

// The template is a file, but the application finds none there.
TEST_F(Generation, AMissingTemplateIsToldOnceAndEndsTheSet) {
    set.templatePath = root.path() + "/template.qxt";
    QFile(set.templatePath).open(QIODevice::WriteOnly);
    // The answer keeps the quotes the editor returns. Heights 100 to 104 by three widths would
    // make fifteen ads, but after this answer only one makeDocument call is made and nothing is
    // saved.
    editor->makeDocumentAnswer = "\"No template found\"";
    set.maxHeight = 104;
    set.adWidths = {50, 60, 70};
    EXPECT_TRUE(set.generateAds(0));
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Sökvägen till dokumentmallen är felaktig.\n" + set.templatePath});
    ASSERT_EQ(editor->callsOf("makeDocument").size(), 1);
    EXPECT_EQ(editor->callsOf("makeDocument")[0][0], set.templatePath);
    EXPECT_TRUE(editor->callsOf("saveEps").isEmpty());
}

TEST_F(Generation, AdsNotMadeAreToldOnceAtTheEndOfTheSetWithTheFirstFailure) {
    // The fixture's set has six ads, and %1 takes how many of them were not made.
    const QString head = "Det gick inte att skapa %1 av 6 annonser i uppsättningen \"Kampanj\". "
                         "Första felet:\n";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message; // empty: none
    };
    const Case cases[] = {
        {"all made", [] {}, ""},
        {"document not made", [&] { editor->makeDocumentAnswer = "\"OpenFailed\""; },
         head.arg(6) + "Dokumentet kunde inte skapas. Svar från sidredigeringsprogrammet: "
                       "\"OpenFailed\""},
        {"template not opened",
         [&] {
             // With a template file in place, the same OpenFailed answer is told as the template
             // not opening, not as the document not made.
             set.templatePath = root.path() + "/Kampanj.qxt";
             QFile(set.templatePath).open(QIODevice::WriteOnly);
             editor->makeDocumentAnswer = "\"OpenFailed\"";
         },
         head.arg(6) + "Sidredigeringsprogrammet kunde inte öppna dokumentmallen \"" + root.path() +
             "/Kampanj.qxt\"."},
        {"OK without its quotes", [&] { editor->makeDocumentAnswer = "OK"; },
         head.arg(6) + "Dokumentet kunde inte skapas. Svar från sidredigeringsprogrammet: OK"},
        {"save failed", [&] { editor->saveAnswer = "execution error: disk full (-34)"; },
         head.arg(6) +
             "Annonsen kunde inte sparas. Felmeddelande: execution error: disk full (-34)"},
        {"no page editor", [&] { set.editor = nullptr; },
         head.arg(6) + "Okänt sidredigeringsprogram: QuarkXPress 8.xx"},
        {"an editor type that names no page editor",
         [&] {
             // A known type with no editor fails every ad; a type that names no editor refuses the
             // whole set, so no count of ads appears.
             set.editor = nullptr;
             set.editorType = "PageMaker 7";
         },
         "Uppsättningen \"Kampanj\" körs inte. Okänt sidredigeringsprogram: PageMaker 7"},
        {"one width's sub-folder taken by a file",
         [&] {
             set.usefolders = true;
             // A plain file named 2 takes the second width's folder: its three ads fail while the
             // three at width 1 are made.
             QFile(target + "/2").open(QIODevice::WriteOnly);
         },
         head.arg(3) + "Det gick inte att skapa undermappen: " + target + "/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the target folder, the dialogs and every field a case
        // may change are reset before it runs.
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        dialogs.clear();
        set.path = target;
        set.templatePath.clear();
        set.usefolders = false;
        set.editor = editor;
        set.editorType = pageeditors::kQuarkXPress;
        editor->makeDocumentAnswer = "\"OK\"";
        editor->saveAnswer.clear();
        c.prepare();
        set.generateAds(0);
        EXPECT_EQ(dialogs.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(Generation, TextBoxesGoByTheirPositionInTheSet) {
    set.minHeight = set.maxHeight = 100;
    set.adWidths = {50};
    set.appendObject(std::make_shared<zvAdObjectPictureData>());
    set.appendTextObject(std::make_shared<zvAdObjectTextData>());
    set.appendTextObject(std::make_shared<zvAdObjectTextData>());
    set.generateAds(0);
    // Only the text objects reach createObject, each with width, height and its index in the set:
    // the picture holds index 0, so the texts get 1 and 2.
    EXPECT_EQ(editor->callsOf("createObject"),
              (QList<QStringList>{{"50", "100", "1"}, {"50", "100", "2"}}));
    ASSERT_EQ(editor->calls.size(), 4);
    EXPECT_EQ(editor->calls.last().operation, "saveEps");
}

TEST_F(Generation, SavedEpsFilesAreQueuedOnlyWithAConverter) {
    const QString in = root.path() + "/in", out = root.path() + "/out";
    QDir().mkpath(in);
    QDir().mkpath(out);
    set.proscriptInFolder = in;
    set.proscriptOutFolder = out;
    set.converterFileEnding = "pdf";
    // One height, 100, by the two widths gives two ads per run.
    set.maxHeight = 100;

    // With converter 0 the EPS files are still saved, but nothing is queued for conversion.
    set.converter = 0;
    EXPECT_TRUE(set.generateAds(0)->inFIles.isEmpty());
    EXPECT_EQ(editor->callsOf("saveEps").size(), 2);

    set.converter = 2;
    // The argument to generateAds shows up in each queued file's temporary name, here tmp-4-.
    auto transporter = set.generateAds(4);
    ASSERT_EQ(transporter->inFIles.size(), 2);
    EXPECT_EQ(transporter->inFIles[0]->name, "Kampanj_1x100.eps");
    // Sent with the set, so that the set's message can tell what was not.
    EXPECT_EQ(transporter->inFIles[0]->state, zvFile::InHotFolder);
    EXPECT_TRUE(transporter->inFIles[0]->tempName.startsWith("tmp-4-"));
    // The ending pdf is given its leading dot.
    EXPECT_EQ(transporter->exportExtension, ".pdf");

    // A save that did not answer the empty text queues nothing.
    editor->saveAnswer = "error";
    EXPECT_TRUE(set.generateAds(0)->inFIles.isEmpty());
}

// Where something that is not a file has the name of an ad's EPS file or
// layout document, no script runs for that ad: a save would write through a
// link or wait on a pipe. Each such name is told with the set by its path and
// what it is: the first failure and ten more, and a last line counts the rest.
TEST_F(Generation, AnAdWhoseFileNameIsTakenIsNotBegunAndTheNameIsTold) {
    set.maxHeight = 105; // 12 ads
    const QString pipe = target + "/Kampanj_1x100.eps";
    ASSERT_TRUE(plantHostile(Hostile::pipe, pipe, QString()));
    // fired() tells afterwards whether the run was held up on the pipe.
    PipeWatchdog watchdog(pipe);
    QStringList lines{"Det gick inte att skapa 12 av 12 annonser i uppsättningen \"Kampanj\". "
                      "Första felet:"};
    const QString taken = "Annonsens namn är upptaget av något som inte är en vanlig fil, så "
                          "annonsen skapades inte: %1 är %2.";
    lines << taken.arg(pipe, "en namngiven kanal (FIFO)");
    for (int h = 100; h <= 105; ++h) {
        for (int w = 1; w <= 2; ++w) {
            const QString name = target + QString("/Kampanj_%1x%2.eps").arg(w).arg(h);
            if (name == pipe) continue;
            ASSERT_TRUE(QDir().mkdir(name));
            // The header, the first failure and ten more make twelve lines; of the eleven folders
            // one is left over, told only by the counting line.
            if (lines.size() < 12) lines << taken.arg(name, "en mapp");
        }
    }
    lines << "Ytterligare 1 annons skapades inte av samma skäl: dess namn är upptaget av något "
             "som inte är en vanlig fil.";
    set.generateAds(0);
    EXPECT_EQ(dialogs.messages(), QStringList{lines.join('\n')});
    EXPECT_TRUE(editor->calls.isEmpty());
    EXPECT_FALSE(watchdog.fired()) << "the run waited on the pipe";

    // The layout document's name, where the set saves one.
    struct DocumentEditor : RecordingPageEditor {
        // Names each ad's layout document by its path plus .qxd, giving the run a document name to
        // look at.
        QString documentPath(const QString& path) const override { return path + ".qxd"; }
    };
    auto documents = std::make_shared<DocumentEditor>();
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    const QString link = target + "/Kampanj_2x100.qxd";
    // A link to a missing file sits at the second ad's document name: the first ad is made in
    // full, the second gets no call, and nothing is written through the link.
    ASSERT_TRUE(QFile::link(root.path() + "/nowhere", link));
    dialogs.clear();
    set.editor = documents;
    set.createDocument = true;
    set.maxHeight = 100;
    set.generateAds(0);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Det gick inte att skapa 1 av 2 annonser i uppsättningen \"Kampanj\". "
                          "Första felet:\n" +
                          taken.arg(link, "en symbolisk länk")});
    EXPECT_EQ(documents->callsOf("saveEps").size(), 1);
    EXPECT_EQ(documents->callsOf("makeDocument").size(), 1);
    EXPECT_FALSE(QFile::exists(root.path() + "/nowhere"));
}

TEST_F(Generation, TheRunSkipsASetThatFailsWithOneMessageAndNoFile) {
    // Without <H#>, heights 100 to 102 at position 1 all fall on Kampanj1, so the set is refused
    // before any call or file and the converter queues nothing.
    set.nameMask = "<N><W#>";
    set.converter = 1;
    auto transporter = set.generateAds(0);
    ASSERT_TRUE(transporter);
    EXPECT_TRUE(transporter->inFIles.isEmpty());
    EXPECT_TRUE(editor->calls.isEmpty());
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Uppsättningen \"Kampanj\" körs inte. Flera annonser i uppsättningen "
                          "skulle sparas som \"" +
                          target +
                          "/Kampanj1\" och skriva över varandra. Använd <H#> i masken när "
                          "uppsättningen har flera höjder och <W#> när den har flera bredder."});
    EXPECT_TRUE(QDir(target).isEmpty());

    // A target folder gone since the set was stored.
    dialogs.clear();
    set.nameMask = "<N>_<W#>x<H#>";
    // A full path to a folder that does not exist.
    set.path = target + "/borta";
    set.generateAds(0);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Uppsättningen \"Kampanj\" körs inte. Målmappen måste vara en "
                          "fullständig sökväg till en mapp som finns."});
    EXPECT_TRUE(editor->calls.isEmpty());
}

// What the editor's OK asks to be filled in, and a set with no ad to make.
TEST_F(Generation, ASetWithoutANameOrWidthsIsNotRun) {
    const std::pair<std::function<void()>, QString> sets[] = {
        {[&] { set.name.clear(); }, "Du har inte angivit ett namn för annonsuppsättningen."},
        {[&] { set.nameMask.clear(); },
         "Du har inte angett någon namnmask. Se hjälpfilen för instruktioner."},
        {[&] { set.createAd = set.createDocument = false; },
         "Du måste ange skapa annons och/eller dokument."},
        {[&] { set.adWidths.clear(); },
         "Uppsättningen har inga annonsbredder. Lägg till minst en bredd."},
    };
    for (const auto& [spoil, message] : sets) {
        SCOPED_TRACE(message.toStdString());
        // SetUp restores the fixture's set, so each case spoils only its own field.
        SetUp();
        dialogs.clear();
        spoil();
        set.generateAds(0);
        EXPECT_EQ(dialogs.messages(),
                  QStringList{"Uppsättningen \"" + set.name + "\" körs inte. " + message});
        EXPECT_TRUE(set.runRefused);
        EXPECT_TRUE(editor->calls.isEmpty());
    }
}

} // namespace
