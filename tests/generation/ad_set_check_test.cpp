#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

#include "generation/ad_set_check.h"
#include "generation/page_editor.h"
#include "generation/page_editor_factory.h"
#include "generation_fixture.h"
#include "model/ad_object_set.h"
#include "postprocessing/file_transporter.h"
#include "support/locale_scope.h"

namespace {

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
        {"<W#><H#>", "", 11, 8, 12, "x"},       // heights across a change of digits
        {"<W#><H#>", "", 11, 8, 21, "x"},       // 1 and 18 make 118, as 11 and 8 do
        {"<H#>", "<W#>", 1, 9, 12, "x"},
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

qsizetype diskBytes(const QString& name) {
    return name.normalized(QString::NormalizationForm_C).toUtf8().size();
}

bool holdsControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Whether the run of the set would lose a file or could not name one: a height
// not above 0 or out of order, no name or mask, a control character in a text
// that goes into a name, an ending that is no single part of a name, a name
// of the run longer than 255 bytes (the transporter's temporary names and the
// copies beside them made with the largest numbers they can hold), an output
// with no file's name, or two files at one path.
bool runSpoils(const zvAdObjectSet& set) {
    if (set.minHeight <= 0 || set.minHeight > set.maxHeight || set.name.isEmpty() ||
        set.nameMask.isEmpty())
        return true;
    const bool folders = set.usefolders;
    const bool nameUsed =
        set.nameMask.contains("<N>") || (folders && set.folderMask.contains("<N>"));
    if ((nameUsed && holdsControlCharacter(set.name)) || holdsControlCharacter(set.nameMask) ||
        (folders && holdsControlCharacter(set.folderMask)))
        return true;
    const bool converts = set.converter > 0 && set.createAd;
    const QString ending = zvFileTransporter::dottedEnding(set.converterFileEnding);
    if (converts) {
        if (holdsControlCharacter(ending) || ending.contains('/') || ending.contains(':'))
            return true;
        const QString temporary = "tmp-2147483647-12312359-2147483647" + ending;
        if (diskBytes("." + temporary + "2147483647.part") > 255) return true;
    }
    const std::shared_ptr<zvPageEditor> editor = makeOwnPageEditor(set.editorType);
    for (int32_t h = set.minHeight; h <= set.maxHeight; ++h)
        for (int32_t p = 1; p <= set.adWidths.size(); ++p) {
            const QString name = adsetcheck::madeName(set.getMaskedName(p, h));
            QStringList names;
            if (folders) names << adsetcheck::madeName(set.getMaskedFolderName(p, h));
            if (set.createAd) names << name + ".eps";
            if (set.createDocument) names << QFileInfo(editor->documentPath("/" + name)).fileName();
            if (converts) {
                const QString output =
                    zvFileTransporter::finalName(name + ".eps", ending, set.removeFileEnding);
                // No file's name: none, or its folder's own or the one above.
                if (output.isEmpty() || output == "." || output == "..") return true;
                names << output;
            }
            for (const QString& made : std::as_const(names))
                if (diskBytes(made) > 255) return true;
        }
    return runFilesMeet(set);
}

// Random sets with a converter: masks of the codes and of texts that the
// converter's naming changes (".eps", the ending, digits, separators), endings
// with and without digits, heights and width positions across a change in
// their number of digits; now and then a control character, a ":" or an
// ending that leaves a name too long.
TEST_F(Generation, TheCheckPassesExactlyWhenEveryFileOfTheRunHasAPathOfItsOwn) {
    std::mt19937 random(27);
    const auto pick = [&random](const auto& choices) {
        return choices[random() % std::size(choices)];
    };
    const QChar nul(0);
    const QString endings[] = {"", "pdf", ".pdf", "eps", "PDF", "1", ".1", "01", "e", "-1"};
    const QString oddEndings[] = {
        "p\tdf", "a/b", ":x", QString(203, 'e'), QString(205, 'e'), QString(235, 'e')};
    const QString names[] = {"Kampanj", "2024", "a.eps", "x"};
    const QString oddNames[] = {"", "K" + QString(nul) + "x", "x\x7f", "a:b", QString(230, 'n')};
    const QString oddPieces[] = {QString(nul), "\t", "\x1f", "\x7f", ":"};
    const int firstHeights[] = {-1, 1, 5, 9, 10, 95, 99};
    set.proscriptInFolder = root.path() + "/in";
    set.proscriptOutFolder = root.path() + "/ut";
    set.converter = 1;
    int met = 0;
    int passed = 0;
    for (int i = 0; i < 10000; ++i) {
        set.converterFileEnding = random() % 6 == 0 ? pick(oddEndings) : pick(endings);
        set.removeFileEnding = random() % 2;
        QStringList pieces{"<N>", "<W#>", "<H#>", ".eps", ".EPS", ".", "-", "x", "1", "0", "/"};
        pieces << "." + set.converterFileEnding << set.converterFileEnding;
        const auto mask = [&](int most) {
            QString text;
            for (int n = random() % (most + 1); n > 0; --n)
                text += random() % 40 == 0 ? pick(oddPieces) : pick(pieces);
            return text;
        };
        set.name = random() % 6 == 0 ? pick(oddNames) : pick(names);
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

        const bool meet = runSpoils(set);
        const adsetcheck::Fault fault = adsetcheck::check(set);
        (meet ? met : passed)++;
        ASSERT_EQ(fault.failed(), meet)
            << set.nameMask.toStdString() << " | " << set.folderMask.toStdString() << " | "
            << set.name.toStdString() << " | ending \"" << set.converterFileEnding.toStdString()
            << "\" remove " << set.removeFileEnding << " | heights " << set.minHeight << ".."
            << set.maxHeight << " | widths " << set.adWidths.size() << " | "
            << set.editorType.toStdString() << " eps " << set.createAd << " document "
            << set.createDocument << " | " << fault.message.toStdString();
        using adsetcheck::Field;
        if (fault.failed()) {
            EXPECT_TRUE(fault.field == Field::Name || fault.field == Field::MinHeight ||
                        fault.field == Field::NameMask || fault.field == Field::FolderMask ||
                        fault.field == Field::FileEnding || fault.field == Field::RemoveFileEnding)
                << fault.message.toStdString();
        }
    }
    // Both answers are common enough to tell a check that always answers one.
    EXPECT_GT(met, 1000);
    EXPECT_GT(passed, 1000);
}

// A million ads, 200 widths by 5,000 heights (a page QuarkXPress can make):
// masks that need no ad made, and masks and endings whose paths must all be
// made. What the check costs is measured by BM_SetCheck.
TEST_F(Generation, AMillionAdsAreChecked) {
    set.minHeight = 1;
    set.maxHeight = 5000;
    set.adWidths.clear();
    for (int w = 1; w <= 200; ++w)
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
        {"<W#>00<H#>", 0, "", false, false}, // every ad of a length others share hashed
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
        EXPECT_EQ(adsetcheck::check(set).failed(), c.collides);
    }
}

// The template is a file, looked at by the names it is made of.
TEST_F(Generation, ATemplatePathIsLimitedOnlyInItsNames) {
    const QString longest = QString(250, 'm') + ".indt"; // 255 bytes
    const QString deep = root.path() + "/mallar" + QString("/mapp").repeated(60);
    QDir().mkpath(deep);
    const std::pair<QString, QString> templates[] = {
        {deep + "/dn.indt", ""},
        {root.path() + "/mallar/" + longest, ""},
        {root.path() + "/mallar/m" + longest, "\"m" + longest +
                                                  "\" är längre än 255 byte. Gör namnet eller "
                                                  "sökvägen kortare."},
        {root.path() + "/mallar/saknas.indt",
         "Dokumentmallen \"" + root.path() +
             "/mallar/saknas.indt\" måste vara en fullständig sökväg till en fil som finns."},
        {"mallar/dn.indt", "Dokumentmallen \"mallar/dn.indt\" måste vara en fullständig sökväg "
                           "till en fil som finns."},
    };
    for (const QString& file : {deep + "/dn.indt", root.path() + "/mallar/" + longest})
        QFile(file).open(QIODevice::WriteOnly);
    for (const auto& [path, message] : templates) {
        SCOPED_TRACE(path.toStdString());
        set.templatePath = path;
        const adsetcheck::Fault fault = adsetcheck::check(set);
        EXPECT_EQ(fault.message, message);
        EXPECT_EQ(fault.field,
                  message.isEmpty() ? adsetcheck::Field::None : adsetcheck::Field::TemplatePath);
    }
}

// No layout application makes a page larger than its largest: QuarkXPress
// 224 inches, InDesign 216, in millimetres whatever unit the set names, since
// the run makes millimetre pages. Widths are judged as they are stored, in
// whole thousandths.
TEST_F(Generation, HeightsAndWidthsStayWithinTheLargestPage) {
    const LocaleScope locale(kSwedishLocale);
    struct Case {
        const char* editorType;
        int32_t unit;
        int32_t maxHeight;
        double width;
        QString message; // empty: the set passes
    };
    const QString quarkMillimetres = "QuarkXPress kan göra, 5689,6 mm (224 tum).";
    const QString indesignMillimetres = "InDesign kan göra, 5486,4 mm (216 tum).";
    const QString notPositive =
        "Bredden 0,000 måste vara större än 0. Ändra den eller ta bort den.";
    const Case cases[] = {
        {"QuarkXPress 8.xx", 0, 5689, 5689.6, ""},
        {"QuarkXPress 8.xx", 0, 5690, 50,
         "Maxhöjden 5690 är större än den största sidan som " + quarkMillimetres},
        {"Indesign 6.xx", 0, 5486, 5486.4, ""},
        {"Indesign 6.xx", 0, 5487, 50,
         "Maxhöjden 5487 är större än den största sidan som " + indesignMillimetres},
        {"Indesign 6.xx", 0, 102, 5486.5,
         "Bredden 5486,500 är större än den största sidan som " +
             QString(indesignMillimetres).chopped(1) + ". Ändra den eller ta bort den."},
        // Stored as 5689.6 and 5689.601.
        {"QuarkXPress 8.xx", 0, 102, 5689.6004, ""},
        {"QuarkXPress 8.xx", 0, 102, 5689.6006,
         "Bredden 5689,601 är större än den största sidan som " +
             QString(quarkMillimetres).chopped(1) + ". Ändra den eller ta bort den."},
        // Stored as 0 and 0.001.
        {"QuarkXPress 8.xx", 0, 102, 0.0004, notPositive},
        {"QuarkXPress 8.xx", 0, 102, 0.0005, ""},
        {"QuarkXPress 8.xx", 0, 102, -0.0004, notPositive},
        // The unit code changes nothing.
        {"QuarkXPress 8.xx", 1, 300, 300, ""},
        {"QuarkXPress 8.xx", 1, 5689, 5689.6, ""},
        {"Indesign 6.xx", 1, 5487, 50,
         "Maxhöjden 5487 är större än den största sidan som " + indesignMillimetres},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.editorType) + " " + std::to_string(c.maxHeight) + " " +
                     std::to_string(c.width));
        set.editorType = c.editorType;
        set.unitType = c.unit;
        set.maxHeight = c.maxHeight;
        set.adWidths = {10, c.width};
        const adsetcheck::Fault fault = adsetcheck::check(set);
        EXPECT_EQ(fault.message, c.message);
        EXPECT_EQ(fault.widthRow, c.message.startsWith("Bredden") ? 1 : -1);
        // What the check lets through, the stored set passes too.
        set.adWidths = {10, zvAdObjectSet::storedWidth(c.width)};
        EXPECT_EQ(adsetcheck::check(set).message, c.message);
    }
}

// The ad set editor keeps an editor type that names no layout application
// through OK; the run refuses it. At OK its sizes are bounded by the largest
// page that any application makes.
TEST_F(Generation, AnUnknownEditorTypePassesOkAndIsRefusedByTheRun) {
    const LocaleScope locale(kSwedishLocale);
    set.editorType = "PageMaker 7";
    set.editor = nullptr;
    EXPECT_FALSE(adsetcheck::checkAtOk(set, set.templatePath).failed());
    const adsetcheck::Fault refused = adsetcheck::check(set);
    EXPECT_EQ(refused.message, "Okänt sidredigeringsprogram: PageMaker 7");
    EXPECT_EQ(refused.field, adsetcheck::Field::Editor);

    set.maxHeight = 5689;
    EXPECT_FALSE(adsetcheck::checkAtOk(set, set.templatePath).failed());
    set.maxHeight = 5690;
    const adsetcheck::Fault tooHigh = adsetcheck::checkAtOk(set, set.templatePath);
    EXPECT_EQ(tooHigh.message, "Maxhöjden 5690 är större än den största sidan som något "
                               "sidredigeringsprogram kan göra, 5689,6 mm (224 tum).");
    EXPECT_EQ(tooHigh.field, adsetcheck::Field::MaxHeight);
}

// The converter's ending is one part of names: no separator, and room for the
// transporter's temporary names with the largest numbers they can hold.
TEST_F(Generation, AnEndingLeavesRoomForTheTransportersNames) {
    set.converter = 1;
    set.proscriptInFolder = root.path() + "/in";
    set.proscriptOutFolder = root.path() + "/ut";
    const QString separator = "Filändelsen får inte innehålla \"/\" eller \":\".";
    const QString tooLong =
        "Filändelsen är för lång: efterbehandlingens tillfälliga filnamn skulle "
        "bli längre än 255 byte. Använd högst %1 byte.";
    const std::pair<QString, QString> endings[] = {
        {"pdf", ""},
        {"p/df", separator},
        {":pdf", separator},
        {QString(204, 'e'), ""},
        {QString(205, 'e'), tooLong.arg(204)},
        {"." + QString(204, 'e'), ""},
        {"." + QString(205, 'e'), tooLong.arg(205)},
        {QString(102, u'\u00e9'), ""}, // two bytes each
        {QString(103, u'\u00e9'), tooLong.arg(204)},
    };
    for (const auto& [ending, message] : endings) {
        SCOPED_TRACE(ending.toStdString());
        set.converterFileEnding = ending;
        const adsetcheck::Fault fault = adsetcheck::check(set);
        EXPECT_EQ(fault.message, message);
        EXPECT_EQ(fault.field,
                  message.isEmpty() ? adsetcheck::Field::None : adsetcheck::Field::FileEnding);
    }
    // Without EPS files nothing is converted, and the ending names nothing.
    set.createAd = false;
    set.createDocument = true;
    set.converterFileEnding = "p/df";
    EXPECT_FALSE(adsetcheck::check(set).failed());
}

// The transporter names an output by its EPS file's name, ".eps" replaced by
// the ending and the ending then removed where that is chosen: a name left
// empty, or "." or "..", is no file's, and the set is refused at the ending.
TEST_F(Generation, EveryOutputHasAFilesName) {
    set.converter = 1;
    set.proscriptInFolder = root.path() + "/in";
    set.proscriptOutFolder = root.path() + "/ut";
    set.minHeight = set.maxHeight = 100;
    set.adWidths = {50};
    struct Case {
        QString mask;
        QString ending;
        bool remove;
        QString output; // null: the set passes
    };
    const Case cases[] = {
        {".s", "s", true, ""},
        {".s", "s", false, {}},
        {".QXD", "QXD", true, ""},
        {"..11", "11", true, "."},
        {"..eps", "", false, "."},
        {"...eps", "", false, ".."},
        {"...eps", "pdf", false, {}},
        // The ending can take a number with it.
        {".<H#>", "100", true, ""},
        {".<W#>", "1", true, ""},
        {"x<H#>", "100", true, {}},
        {"<W#>.", "1", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.mask + " " + c.ending).toStdString());
        set.nameMask = c.mask;
        set.converterFileEnding = c.ending;
        set.removeFileEnding = c.remove;
        const adsetcheck::Fault fault = adsetcheck::check(set);
        if (c.output.isNull()) {
            EXPECT_FALSE(fault.failed()) << fault.message.toStdString();
            continue;
        }
        EXPECT_EQ(fault.field, adsetcheck::Field::FileEnding);
        const QString eps = "\"" + target + "/" +
                            QString(c.mask).replace("<W#>", "1").replace("<H#>", "100") + ".eps\"";
        EXPECT_TRUE(fault.message.contains(eps)) << fault.message.toStdString();
        EXPECT_TRUE(c.output.isEmpty() ? fault.message.contains("ett tomt namn")
                                       : fault.message.contains("namnet \"" + c.output + "\","))
            << fault.message.toStdString();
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

} // namespace
