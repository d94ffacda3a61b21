#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <random>

#include "generation/ad_set_check.h"
#include "generation/file_transporter.h"
#include "generation/page_editor.h"
#include "generation/page_editor_factory.h"
#include "model/ad_object.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "support/journal_scope.h"
#include "support/recording_page_editor.h"
#include "support/scripted_dialogs.h"

namespace {

class Generation : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString target = root.path() + "/ads";
    std::shared_ptr<RecordingPageEditor> editor = std::make_shared<RecordingPageEditor>();
    zvAdObjectSet set;
    ScriptedDialogs dialogs;
    JournalScope journal;

    void SetUp() override {
        QDir().mkpath(target);
        set.name = "Kampanj";
        set.nameMask = "<N>_<W#>x<H#>";
        set.folderMask = "<W#>";
        set.path = target;
        set.createAd = true;
        set.minHeight = 100;
        set.maxHeight = 102;
        set.adWidths = {50, 100};
        set.editor = editor;
    }

    QStringList savedPaths() const {
        QStringList paths;
        for (const QStringList& call : editor->callsOf("saveEps"))
            paths << call[0];
        return paths;
    }
};

TEST_F(Generation, HeightsOutsideWidthsInsideWithEveryWholeHeight) {
    set.stepInterval = 10; // plays no part
    auto transporter = set.generateAds(0);
    ASSERT_TRUE(transporter);
    EXPECT_EQ(transporter, set.FileTransporter);

    QList<QStringList> sizes;
    for (const QStringList& call : editor->callsOf("makeDocument"))
        sizes << QStringList{call[2], call[3]};
    const QList<QStringList> expected{{"100", "50"},  {"100", "100"}, {"101", "50"},
                                      {"101", "100"}, {"102", "50"},  {"102", "100"}};
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(editor->callsOf("saveEps").size(), 6);
    EXPECT_EQ(savedPaths().first(), target + "/Kampanj_1x100");
    EXPECT_EQ(savedPaths().last(), target + "/Kampanj_2x102");
}

TEST_F(Generation, MasksNameFilesAndSubFolders) {
    set.minHeight = set.maxHeight = 120;
    set.usefolders = true;
    set.adWidths = {45.5, 90};
    set.generateAds(0);
    EXPECT_EQ(savedPaths(),
              (QStringList{target + "/1/Kampanj_1x120", target + "/2/Kampanj_2x120"}));
    EXPECT_TRUE(QFileInfo(target + "/2").isDir());
    EXPECT_EQ(editor->callsOf("makeDocument")[0][3], "45.5");

    // The set's name goes in last: a code inside it stays.
    editor->calls.clear();
    set.usefolders = false;
    set.name = "Test<H#>";
    set.nameMask = "<N>-<W#>-<H#>";
    set.generateAds(0);
    ASSERT_FALSE(savedPaths().isEmpty());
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
        set.editor = c.withEditor ? editor : nullptr;
        EXPECT_TRUE(set.generateAds(3));
        EXPECT_TRUE(editor->calls.isEmpty());
    }
}

TEST_F(Generation, AMissingTemplateIsToldOnceAndEndsTheSet) {
    set.templatePath = "/no/such/template.qxt";
    editor->makeDocumentAnswer = "\"No template found\"";
    set.maxHeight = 104;
    set.adWidths = {50, 60, 70};
    EXPECT_TRUE(set.generateAds(0));
    EXPECT_EQ(dialogs.messages(), QStringList{"Sökvägen till dokumentmallen är felaktig."});
    ASSERT_EQ(editor->callsOf("makeDocument").size(), 1);
    EXPECT_EQ(editor->callsOf("makeDocument")[0][0], "/no/such/template.qxt");
    EXPECT_TRUE(editor->callsOf("saveEps").isEmpty());
}

TEST_F(Generation, AdsNotMadeAreToldOnceAtTheEndOfTheSetWithTheFirstFailure) {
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
        {"no page editor",
         [&] {
             set.editor = nullptr;
             set.editorType = "PageMaker 7";
         },
         head.arg(6) + "Okänt sidredigeringsprogram: PageMaker 7"},
        {"one width's sub-folder taken by a file",
         [&] {
             set.usefolders = true;
             QFile(target + "/2").open(QIODevice::WriteOnly);
         },
         head.arg(3) + "Det gick inte att skapa undermappen: " + target + "/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        dialogs.clear();
        set.path = target;
        set.templatePath.clear();
        set.usefolders = false;
        set.editor = editor;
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
    set.maxHeight = 100;

    set.converter = 0;
    EXPECT_TRUE(set.generateAds(0)->inFIles.isEmpty());
    EXPECT_EQ(editor->callsOf("saveEps").size(), 2);

    set.converter = 2;
    auto transporter = set.generateAds(4);
    ASSERT_EQ(transporter->inFIles.size(), 2);
    EXPECT_EQ(transporter->inFIles[0]->name, "Kampanj_1x100.eps");
    EXPECT_EQ(transporter->inFIles[0]->state, zvFile::Queued);
    EXPECT_TRUE(transporter->inFIles[0]->tempName.startsWith("tmp-4-"));
    EXPECT_EQ(transporter->exportExtension, ".pdf");

    // A save that did not answer the empty text queues nothing.
    editor->saveAnswer = "error";
    EXPECT_TRUE(set.generateAds(0)->inFIles.isEmpty());
}

// Whether two ads of the set share a place, found by making every ad's place
// as the run names it.
bool collidesByEveryAd(const zvAdObjectSet& set) {
    QSet<QString> places;
    for (int32_t h = set.minHeight; h <= set.maxHeight; ++h)
        for (int32_t p = 1; p <= set.adWidths.size(); ++p) {
            const QString name = adsetcheck::asSingleName(set.getMaskedName(p, h));
            const QString folder = adsetcheck::asSingleName(set.getMaskedFolderName(p, h));
            if (name.isEmpty() || (set.usefolders && folder.isEmpty())) continue;
            const QString place = set.usefolders ? folder + "/" + name : name;
            if (places.contains(place)) return true;
            places.insert(place);
        }
    return false;
}

TEST_F(Generation, MasksCollideExactlyWhenTwoAdsShareAPlace) {
    struct Case {
        const char* nameMask;
        const char* folderMask; // empty: no sub-folders
        int widths;
        int minHeight, maxHeight;
        const char* name;
    };
    const Case cases[] = {
        {"<N><W#>", "<W#>", 2, 40, 42, "Kampanj"}, // the new set's masks
        {"<N><W#>", "<W#>", 2, 40, 40, "Kampanj"}, // one height
        {"<N>_<W#>x<H#>", "", 2, 1, 300, "Kampanj"},
        {"<N>_<H#>", "<W#>", 3, 1, 50, "Kampanj"}, // widths apart by folder
        {"<N>_<H#>", "", 3, 1, 5, "Kampanj"},
        {"<W#><H#>", "", 12, 1, 30, "x"}, // 1 and 12 make 112, as 11 and 2
        {"<W#><H#>", "", 9, 1, 300, "x"}, // one digit for every width
        {"<H#><W#>", "", 12, 5, 15, "x"},
        {"<W#>1<H#>", "", 12, 1, 30, "x"},      // a digit between the numbers
        {"<W#><N><H#>", "", 12, 1, 40, "2024"}, // a name that begins with digits
        {"<W#><H#>", "", 11, -3, 12, "x"},      // heights below zero
        {"<H#>", "<W#>", 1, -12, 12, "x"},
        {"<N>", "<W#>-<H#>", 3, 1, 5, "x"},
        {"<N>", "<W#><H#>", 12, 1, 12, "x"}, // in the folder mask
        {"a/<W#>", "", 3, 1, 1, "x"},        // "/" becomes "-"
        {"<N>", "", 2, 1, 1, ""},            // no name: every ad is given up
        {"<W#>", "", 1, 1, 2, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nameMask) + " | " + c.folderMask);
        set.nameMask = c.nameMask;
        set.folderMask = c.folderMask;
        set.usefolders = !set.folderMask.isEmpty();
        set.adWidths.clear();
        for (int w = 0; w < c.widths; ++w)
            set.adWidths << 10.0 * (w + 1);
        set.minHeight = c.minHeight;
        set.maxHeight = c.maxHeight;
        set.name = c.name;
        const adsetcheck::Fault fault = adsetcheck::check(set);
        EXPECT_EQ(fault.field == adsetcheck::Field::NameMask, collidesByEveryAd(set))
            << fault.message.toStdString();
    }
}

// Whether two files that a run of the set makes take one path (letter case
// aside, as on the Mac's file system), the paths named by the run's own
// naming, the page editor's and the transporter's. An output takes its own EPS
// file's place: that is the run's design.
bool runFilesMeet(const zvAdObjectSet& set) {
    const std::shared_ptr<zvPageEditor> editor = makeOwnPageEditor(set.editorType);
    enum Kind { Eps, Document, Output };
    QHash<QString, std::pair<int64_t, Kind>> taken;
    int64_t ad = 0;
    for (int32_t h = set.minHeight; h <= set.maxHeight; ++h)
        for (int32_t p = 1; p <= set.adWidths.size(); ++p) {
            ++ad;
            const QString name = adsetcheck::madeName(set.getMaskedName(p, h));
            const QString folderName = adsetcheck::madeName(set.getMaskedFolderName(p, h));
            if (name.isEmpty() || (set.usefolders && folderName.isEmpty())) continue;
            const QString folder = set.usefolders ? set.path + "/" + folderName : set.path;
            const QString adPath = folder + "/" + name;
            QList<std::pair<QString, Kind>> files;
            if (set.createAd) files.append({adPath + ".eps", Eps});
            if (set.createDocument) files.append({editor->documentPath(adPath), Document});
            const QString output = zvFileTransporter::finalName(
                name + ".eps", set.converterFileEnding, set.removeFileEnding);
            if (set.createAd && set.converter > 0 && !output.isEmpty())
                files.append({folder + "/" + output, Output});
            for (const auto& [path, kind] : files) {
                const auto before = taken.constFind(path.toCaseFolded());
                if (before == taken.cend()) {
                    taken.insert(path.toCaseFolded(), {ad, kind});
                    continue;
                }
                const auto [otherAd, otherKind] = *before;
                const bool ownEps = otherAd == ad && ((kind == Output && otherKind == Eps) ||
                                                      (kind == Eps && otherKind == Output));
                if (!ownEps) return true;
            }
        }
    return false;
}

// Random sets with a converter: masks of the codes and of texts that the
// converter's naming changes (".eps", the ending, digits, separators), endings
// with and without digits, heights and width positions across a change in
// their number of digits.
TEST_F(Generation, TheCheckPassesExactlyWhenEveryFileOfTheRunHasAPathOfItsOwn) {
    std::mt19937 random(27);
    const auto pick = [&random](const auto& choices) {
        return choices[random() % std::size(choices)];
    };
    const QString endings[] = {"", "pdf", ".pdf", "eps", "PDF", "1", ".1", "01", "e", "-1"};
    const QString names[] = {"Kampanj", "2024", "a.eps", "x", ""};
    const int firstHeights[] = {-11, -1, 1, 5, 9, 95, 99};
    set.proscriptInFolder = root.path() + "/in";
    set.proscriptOutFolder = root.path() + "/ut";
    set.converter = 1;
    int met = 0;
    int passed = 0;
    for (int i = 0; i < 10000; ++i) {
        set.converterFileEnding = pick(endings);
        set.removeFileEnding = random() % 2;
        QStringList pieces{"<N>", "<W#>", "<H#>", ".eps", ".EPS", ".", "-", "x", "1", "0", "/"};
        pieces << "." + set.converterFileEnding << set.converterFileEnding;
        const auto mask = [&](int most) {
            QString text;
            for (int n = random() % (most + 1); n > 0; --n)
                text += pick(pieces);
            return text;
        };
        set.name = pick(names);
        // Half of the masks with both numbers, in either order.
        const bool widthFirst = random() % 2;
        set.nameMask = random() % 2 ? mask(5)
                                    : mask(2) + (widthFirst ? "<W#>" : "<H#>") + mask(2) +
                                          (widthFirst ? "<H#>" : "<W#>") + mask(2);
        set.usefolders = random() % 3 == 0;
        set.folderMask = set.usefolders ? mask(3) : QString();
        if (set.usefolders && set.folderMask.isEmpty()) set.folderMask = "<W#>";
        set.minHeight = pick(firstHeights);
        set.maxHeight = set.minHeight + int32_t(random() % 14);
        set.adWidths.clear();
        for (int w = 1 + random() % 12; w > 0; --w)
            set.adWidths << 10.0 * w;
        set.editorType = random() % 2 ? pageeditors::kQuarkXPress : pageeditors::kInDesign;
        set.createDocument = random() % 2;
        set.createAd = !set.createDocument || random() % 4 != 0;

        const bool meet = runFilesMeet(set);
        const adsetcheck::Fault fault = adsetcheck::check(set);
        (meet ? met : passed)++;
        ASSERT_EQ(fault.failed(), meet)
            << set.nameMask.toStdString() << " | " << set.folderMask.toStdString() << " | "
            << set.name.toStdString() << " | ending \"" << set.converterFileEnding.toStdString()
            << "\" remove " << set.removeFileEnding << " | heights " << set.minHeight << ".."
            << set.maxHeight << " | widths " << set.adWidths.size() << " | "
            << set.editorType.toStdString() << " eps " << set.createAd << " document "
            << set.createDocument << " | " << fault.message.toStdString();
        if (fault.failed()) {
            EXPECT_TRUE(fault.field == adsetcheck::Field::NameMask ||
                        fault.field == adsetcheck::Field::FileEnding ||
                        fault.field == adsetcheck::Field::RemoveFileEnding);
        }
    }
    // Both answers are common enough to tell a check that always answers one.
    EXPECT_GT(met, 1000);
    EXPECT_GT(passed, 1000);
}

// A million ads: a check that made every path and compared each with every
// other would not end. Masks that need no ad made, and masks and endings
// whose paths must all be made; the bound is wide enough for a sanitizer
// build on a busy machine.
TEST_F(Generation, AMillionAdsAreCheckedAtOnce) {
    set.minHeight = 1;
    set.maxHeight = 25000;
    set.adWidths.clear();
    for (int w = 1; w <= 40; ++w)
        set.adWidths << w;
    set.proscriptInFolder = root.path() + "/in";
    set.proscriptOutFolder = root.path() + "/ut";
    struct Case {
        const char* mask;
        int converter;
        const char* ending;
        bool removeEnding;
        bool collides;
    };
    const Case cases[] = {
        {"<N><W#>", 0, "", false, true},
        {"<N>_<W#>x<H#>", 0, "", false, false},
        {"<W#><H#>", 0, "", false, true},
        {"<W#>0<H#>", 0, "", false, false}, // every ad of a length others share hashed
        {"<N>_<W#>x<H#>", 1, "pdf", false, false},
        {"<N>_<W#>x<H#>", 1, "1", true, false},
        {"<N>.<W#>x<H#>", 1, "1", true, false}, // every output named by the transporter
        {"<H#>.eps<W#>", 1, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        set.nameMask = c.mask;
        set.converter = c.converter;
        set.converterFileEnding = c.ending;
        set.removeFileEnding = c.removeEnding;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(adsetcheck::check(set).failed(), c.collides);
        EXPECT_LT(clock.elapsed(), 60000);
    }
}

// The template is looked at by the names it is made of; that it exists is the
// editor's matter, and the run tells a missing one.
TEST_F(Generation, ATemplatePathIsLimitedOnlyInItsNames) {
    const QString longest = QString(250, 'm') + ".indt"; // 255 bytes
    const std::pair<QString, QString> templates[] = {
        {"/mallar" + QString("/mapp").repeated(60) + "/dn.indt", ""},
        {"/mallar/" + longest, ""},
        {"/mallar/m" + longest, "\"m" + longest +
                                    "\" är längre än 255 byte. Gör namnet eller "
                                    "sökvägen kortare."},
    };
    for (const auto& [path, message] : templates) {
        SCOPED_TRACE(path.toStdString());
        set.templatePath = path;
        const adsetcheck::Fault fault = adsetcheck::check(set);
        EXPECT_EQ(fault.message, message);
        EXPECT_EQ(fault.field,
                  message.isEmpty() ? adsetcheck::Field::None : adsetcheck::Field::TemplatePath);
    }
}

TEST_F(Generation, HotFoldersLieApartFromEveryAdsFolder) {
    set.converter = 2;
    set.usefolders = true;
    set.folderMask = "<W#>-<H#>";
    set.proscriptOutFolder = root.path() + "/ut";
    const std::pair<QString, bool> inFolders[] = {
        {target + "/2-101", true},    {target + "/1-100/", true}, {target + "/3-101", false},
        {target + "/02-101", false},  {target + "/2-103", false}, {target, false},
        {root.path() + "/in", false},
    };
    for (const auto& [in, isAdFolder] : inFolders) {
        SCOPED_TRACE(in.toStdString());
        set.proscriptInFolder = in;
        EXPECT_EQ(adsetcheck::check(set).field,
                  isAdFolder ? adsetcheck::Field::InFolder : adsetcheck::Field::None);
    }
    // Without sub-folders the target folder is the ads' folder.
    set.usefolders = false;
    set.proscriptInFolder = root.path() + "/in";
    set.proscriptOutFolder = target;
    EXPECT_EQ(adsetcheck::check(set).field, adsetcheck::Field::OutFolder);
}

TEST_F(Generation, AConverterOutputMustNotTakeTheDocumentsName) {
    set.converter = 1;
    set.createDocument = true;
    set.proscriptInFolder = root.path() + "/in";
    set.proscriptOutFolder = root.path() + "/ut";
    struct Case {
        const char* editorType;
        const char* ending;
        bool removeEnding;
        adsetcheck::Field field;
    };
    const Case cases[] = {
        {"Indesign 6.xx", "", false, adsetcheck::Field::FileEnding},
        {"Indesign 6.xx", "pdf", true, adsetcheck::Field::RemoveFileEnding},
        {"Indesign 6.xx", "pdf", false, adsetcheck::Field::None},
        {"QuarkXPress 8.xx", "", false, adsetcheck::Field::None},
        {"QuarkXPress 8.xx", ".QXD", false, adsetcheck::Field::FileEnding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.editorType) + " " + c.ending);
        set.editorType = c.editorType;
        set.converterFileEnding = c.ending;
        set.removeFileEnding = c.removeEnding;
        EXPECT_EQ(adsetcheck::check(set).field, c.field);
    }
    // Without an EPS file nothing is converted.
    set.editorType = "Indesign 6.xx";
    set.converterFileEnding.clear();
    set.createAd = false;
    EXPECT_FALSE(adsetcheck::check(set).failed());
}

TEST_F(Generation, TheRunSkipsASetThatFailsWithOneMessageAndNoFile) {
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
    set.path = target + "/borta";
    set.generateAds(0);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Uppsättningen \"Kampanj\" körs inte. Målmappen måste vara en "
                          "fullständig sökväg till en mapp som finns."});
    EXPECT_TRUE(editor->calls.isEmpty());
}

TEST_F(Generation, AnAdWithoutANameIsGivenUp) {
    set.name.clear();
    set.nameMask = "<N>";
    set.adWidths = {50};
    set.minHeight = set.maxHeight = 100;
    set.generateAds(0);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Det gick inte att skapa annonsen i uppsättningen \"\". Felet:\nDu har "
                          "inte angett någon namnmask. Se hjälpfilen för instruktioner."});
    EXPECT_TRUE(editor->callsOf("saveEps").isEmpty());
}

} // namespace
