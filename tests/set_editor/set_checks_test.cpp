/*
 * Checks that a set editor window's OK and a stored set's run refuse the same faulty sets with the
 * same message, and that sets which pass are stored. The starting point is validSet, a set that
 * passes every check. Each SpoiledSet case spoils it in one way; the first test presses OK, stores
 * the spoiled set directly, runs it with a recording page editor and compares both messages. A
 * second test feeds passing variants through OK and adsetcheck::check, and a third types a
 * template path key by key. Every loop pass closes its window and flushes deferred deletes before
 * the next createSet.
 */
#include <QDir>
#include <QFile>
#include <QTest>
#include <vector>

#include "generation/ad_set_check.h"
#include "set_editor_fixture.h"
#include "support/locale_scope.h"
#include "support/recording_page_editor.h"

namespace {

// A set that passes, spoiled in one way: what OK and the run tell of it, and
// the field at fault (for a width, its row).
struct SpoiledSet {
    // Label passed to SCOPED_TRACE, so a failing expectation names the case it came from.
    const char* name;
    // Applied to a fresh validSet window before OK is pressed; it changes exactly one thing.
    std::function<void(frmNewAd&)> spoil;
    // The single message OK must show; the run must show it after the sentence that names the set
    // as not run.
    QString message;
    // Returns the widget that must hold the focus after OK refuses; filled by FIELD, whose
    // captureless lambda converts to this plain function pointer.
    QWidget* (*field)(const frmNewAd&);
    // -1 skips the selection check; otherwise it is the index of the one top-level row of
    // listColumnWidths that must be selected.
    int widthRow = -1; // the row selected
    // True only for the case OK accepts: the test then expects no dialog, a closed window and one
    // stored row, and only the run refuses.
    bool okStores = false;
};

// A set that passes every check, each case spoiling one thing.
class SetChecks : public SetEditor {
protected:
    // Heights 100 to 102 with step 1 and two widths give six ads; as the expected messages show,
    // <W#> comes out as the width's ordinal and <H#> as the height, so the last file is
    // "Kampanj_2x102".
    frmNewAd& validSet() {
        frmNewAd& w = createSet();
        w.txtAdSetName()->setText("Kampanj");
        w.txtAdSetMinimalHeight()->setText("100");
        w.txtAdSetMaxHeight()->setText("102");
        w.txtAdSetHeightStep()->setText("1");
        w.txtAdSetMask()->setText("<N>_<W#>x<H#>");
        w.txtAdSetPath()->setText(target);
        // Widths are written straight to the model and then passed through updateWidths, the same
        // pairing every case here uses when it changes widths.
        w.AdSet->adWidths = {50, 100};
        w.updateWidths();
        return w;
    }
    // An InDesign document and a converter with folders of its own.
    void documentAndConverter(frmNewAd& w, const QString& ending) {
        w.popEditor()->setCurrentIndex(1);
        w.chkCreateDocument()->setChecked(true);
        // The converter's own in- and out-folders differ from the target, so the three-folders
        // check passes and only the ending decides the outcome.
        converter(w, ending);
    }
    void converter(frmNewAd& w, const QString& ending) {
        // Converter 1 is chosen with a real click so the window reacts as it would to the user.
        w.rbConverter(1)->click();
        w.txtProscriptInFolder()->setText(folder("in"));
        w.txtProscriptOutFolder()->setText(folder("ut"));
        w.txtFileEnding()->setText(ending);
    }
    // One height, sub-folders for the widths, and the converter's ending
    // removed from the outputs.
    void noFileName(frmNewAd& w, const QString& mask, const QString& ending) {
        // With the maximum equal to the minimum there is one height, so a mask without <H#> cannot
        // clash; the expected paths show each width's files going into sub-folder "1" or "2".
        w.txtAdSetMask()->setText(mask);
        w.txtAdSetMaxHeight()->setText("100");
        converter(w, ending);
        // Removing the ending is what lets the converter's output name shrink to nothing, "." or
        // "..".
        w.chkRemoveFileEnding()->setChecked(true);
    }
    // Replaces the widths with count values 10, 20, …; count 11 gives 10 to 110, which gives width
    // ordinals 1 to 11.
    static void widths(frmNewAd& w, int count) {
        w.AdSet->adWidths.clear();
        for (int i = 1; i <= count; ++i)
            w.AdSet->adWidths << 10.0 * i;
        w.updateWidths();
    }
    // The sets that the checks refuse, in groups, defined below the class.
    std::vector<SpoiledSet> clashingNamesAndTargets();
    std::vector<SpoiledSet> charactersOutsideMacRoman();
    std::vector<SpoiledSet> namesTooLongOrWithControlCharacters();
    std::vector<SpoiledSet> endingsHeightsAndWidths();
    std::vector<SpoiledSet> templatesAndHotFolders();
    std::vector<SpoiledSet> outputNames();
    std::vector<SpoiledSet> foldersAndDocuments();
    // Concatenation of the groups above, in their order.
    std::vector<SpoiledSet> spoiledSets();
    // Sets that pass every check, each changed in one way from validSet().
    std::vector<std::pair<const char*, std::function<void(frmNewAd&)>>> passingSets();
    // Initialised after the base's members, so folder can already make "annonser" under the
    // temporary home.
    QString target = folder("annonser");
};

// Keeps each table row short; undefined again after the last table that uses it.
#define FIELD(accessor) [](const frmNewAd& w) -> QWidget* { return w.accessor(); }

// Names that clash, folder masks and target folders.
std::vector<SpoiledSet> SetChecks::clashingNamesAndTargets() {
    // The first case keeps sub-folders, so with three heights and no <H#>, "Kampanj1" repeats
    // inside folder "1" for heights 100, 101 and 102.
    return {
        {"the new set's masks with several heights",
         [](frmNewAd& w) { w.txtAdSetMask()->setText("<N><W#>"); },
         "Flera annonser i uppsättningen skulle sparas som \"" + target +
             "/1/Kampanj1\" och skriva över varandra. Använd <H#> i masken när uppsättningen "
             "har flera höjder och <W#> när den har flera bredder.",
         FIELD(txtAdSetMask)},
        {"one name for both widths, no sub-folders",
         [](frmNewAd& w) {
             // Without sub-folders and without <W#>, both widths at height 100 give "Kampanj_100"
             // in the target itself.
             w.chkAdSetUseFolders()->setChecked(false);
             w.txtAdSetMask()->setText("<N>_<H#>");
         },
         "Flera annonser i uppsättningen skulle sparas som \"" + target +
             "/Kampanj_100\" och skriva över varandra. Använd <H#> i masken när uppsättningen "
             "har flera höjder och <W#> när den har flera bredder.",
         FIELD(txtAdSetMask)},
        {"sub-folders without a folder mask", [](frmNewAd& w) { w.txtAdSetFolderMask()->clear(); },
         "Du har inte angett någon namnmask för mappar. Ange en mask eller stäng av Skapa "
         "mappstruktur.",
         FIELD(txtAdSetFolderMask)},
        {"a relative target path", [](frmNewAd& w) { w.txtAdSetPath()->setText("annonser"); },
         "Målmappen måste vara en fullständig sökväg till en mapp som finns.", FIELD(txtAdSetPath)},
        {"a target folder that does not exist",
         [this](frmNewAd& w) { w.txtAdSetPath()->setText(target + "/saknas"); },
         "Målmappen måste vara en fullständig sökväg till en mapp som finns.", FIELD(txtAdSetPath)},
    };
}

// Characters that cannot be sent to the layout application.
std::vector<SpoiledSet> SetChecks::charactersOutsideMacRoman() {
    // A code point outside the Basic Multilingual Plane: the message must quote the whole
    // character, both UTF-16 units.
    const QString emoji = QStringLiteral("\U0001F600");
    return {
        {"a target folder outside Mac Roman",
         [this](frmNewAd& w) { w.txtAdSetPath()->setText(folder("Łódź")); },
         "Tecknet \"Ł\" i \"" + folder("Łódź") +
             "\" kan inte skickas till sidredigeringsprogrammet. Byt ut det mot ett annat "
             "tecken.",
         FIELD(txtAdSetPath)},
        {"an emoji in the name",
         [emoji](frmNewAd& w) { w.txtAdSetName()->setText("Sommar " + emoji); },
         "Tecknet \"" + emoji + "\" i \"Sommar " + emoji +
             "_2x102\" kan inte skickas till sidredigeringsprogrammet. Byt ut det mot ett "
             "annat tecken.",
         FIELD(txtAdSetName)},
        // The name holds the character too, but no mask puts the name in.
        {"a mask's character that the unused name shares",
         [](frmNewAd& w) {
             // The mask holds no <N>, so the name's "Ł" never reaches a file name and the mask
             // field alone is at fault.
             w.txtAdSetName()->setText("Łukasz");
             w.txtAdSetMask()->setText("Ł_<W#>x<H#>");
         },
         "Tecknet \"Ł\" i \"Ł_2x102\" kan inte skickas till sidredigeringsprogrammet. Byt ut det "
         "mot ett annat tecken.",
         FIELD(txtAdSetMask)},
        {"a folder mask's character that the unused name shares",
         [](frmNewAd& w) {
             // The file mask omits <N> here too; only the folder mask carries the character, in
             // the folder "Ł2".
             w.txtAdSetName()->setText("Łukasz");
             w.txtAdSetMask()->setText("<W#>x<H#>");
             w.txtAdSetFolderMask()->setText("Ł<W#>");
         },
         "Tecknet \"Ł\" i \"Ł2\" kan inte skickas till sidredigeringsprogrammet. Byt ut det mot "
         "ett annat tecken.",
         FIELD(txtAdSetFolderMask)},
        // The name's leading mark composes with the file mask's "e", not with
        // the folder mask's "2".
        {"a folder mask's mark that the name shares, used by the file mask alone",
         [](frmNewAd& w) {
             w.txtAdSetName()->setText("\u0301-kampanj");
             w.txtAdSetMask()->setText("Cafe<N>_<W#>x<H#>");
             w.txtAdSetFolderMask()->setText("<W#>\u0301");
         },
         "Tecknet \"\u0301\" i \"2\u0301\" kan inte skickas till sidredigeringsprogrammet. Byt ut "
         "det mot ett annat tecken.",
         FIELD(txtAdSetFolderMask)},
        // Typed decomposed: the name's character is the composed one of the made name.
        {"a name whose character is outside Mac Roman once composed",
         [](frmNewAd& w) { w.txtAdSetName()->setText("Gu\u0308\u0301nter"); },
         "Tecknet \"\u01D8\" i \"G\u01D8nter_2x102\" kan inte skickas till "
         "sidredigeringsprogrammet. Byt ut det mot ett annat tecken.",
         FIELD(txtAdSetName)},
        {"a combining mark after a number",
         [](frmNewAd& w) { w.txtAdSetMask()->setText("<N>_<W#>x<H#>\u0301"); },
         "Tecknet \"\u0301\" i \"Kampanj_2x102\u0301\" kan inte skickas till "
         "sidredigeringsprogrammet. Byt ut det mot ett annat tecken.",
         FIELD(txtAdSetMask)},
    };
}

// Names too long for a file, and characters that no file name may hold.
std::vector<SpoiledSet> SetChecks::namesTooLongOrWithControlCharacters() {
    // A QString built from a char literal would end at the NUL, so the character is made as a
    // QChar and appended.
    const QChar nul(0);
    // Builds the control-character message from a field's label and the description of the
    // character found.
    const auto controlCharacter = [](const QString& field, const QString& code) {
        return "Fältet \"" + field + "\" innehåller " + code +
               ", som inte kan ingå i ett filnamn. Ta bort tecknet.";
    };
    const QString longName(246, 'a'); // with "_2x102.eps" 256 bytes
    return {
        // The set's name makes the names too long: its field is at fault.
        {"a folder name of 256 bytes",
         [](frmNewAd& w) {
             // 255 'a's plus the width ordinal "2" make the 256-byte folder name; the passing
             // table has the 254-byte case.
             w.txtAdSetName()->setText(QString(255, 'a'));
             w.txtAdSetMask()->setText("<W#>x<H#>");
             w.txtAdSetFolderMask()->setText("<N><W#>");
         },
         "\"" + QString(255, 'a') + "2\" är längre än 255 byte. Gör namnet eller sökvägen kortare.",
         FIELD(txtAdSetName)},
        {"a file name over 255 bytes",
         [longName](frmNewAd& w) { w.txtAdSetName()->setText(longName); },
         "\"" + longName +
             "_2x102.eps\" är längre än 255 byte. Gör namnet eller sökvägen "
             "kortare.",
         FIELD(txtAdSetName)},
        {"a mask of 256 bytes",
         [](frmNewAd& w) { w.txtAdSetMask()->setText("<N>" + QString(240, 'm') + "<W#>x<H#>"); },
         "\"Kampanj" + QString(240, 'm') +
             "2x102.eps\" är längre än 255 byte. Gör namnet eller sökvägen kortare.",
         FIELD(txtAdSetMask)},
        {"a NUL in the name",
         [nul](frmNewAd& w) { w.txtAdSetName()->setText("Kam" + QString(nul) + "panj"); },
         controlCharacter("Namn för annonsuppsättning", "ett nolltecken (U+0000)"),
         FIELD(txtAdSetName)},
        {"a tab in the name", [](frmNewAd& w) { w.txtAdSetName()->setText("Kam\tpanj"); },
         controlCharacter("Namn för annonsuppsättning", "en tabb (U+0009)"), FIELD(txtAdSetName)},
        {"a NUL in the mask",
         [nul](frmNewAd& w) { w.txtAdSetMask()->setText("<N>_<W#>" + QString(nul) + "x<H#>"); },
         controlCharacter("Namnmask filer", "ett nolltecken (U+0000)"), FIELD(txtAdSetMask)},
        {"a tab in the mask", [](frmNewAd& w) { w.txtAdSetMask()->setText("<N>_<W#>\tx<H#>"); },
         controlCharacter("Namnmask filer", "en tabb (U+0009)"), FIELD(txtAdSetMask)},
        {"a DEL in the folder mask",
         [](frmNewAd& w) { w.txtAdSetFolderMask()->setText("<W#>\x7f"); },
         controlCharacter("Namnmask mappar", "ett raderingstecken (U+007F)"),
         FIELD(txtAdSetFolderMask)},
    };
}

// Endings, heights, widths and editor types.
std::vector<SpoiledSet> SetChecks::endingsHeightsAndWidths() {
    // Covers the ending, the height range, the largest page sizes per editor, non-positive widths
    // and an editor type no application answers to.
    return {
        {"an ending with a separator", [this](frmNewAd& w) { converter(w, "p/df"); },
         "Filändelsen får inte innehålla \"/\" eller \":\".", FIELD(txtFileEnding)},
        // The output is short, but not the transporter's temporary names.
        {"an ending of 235 bytes whose output loses it",
         [this](frmNewAd& w) {
             // With the ending removed the output itself is short, yet OK still refuses, blaming
             // the ending field.
             converter(w, QString(235, 'e'));
             w.chkRemoveFileEnding()->setChecked(true);
         },
         "Filändelsen är för lång: efterbehandlingens tillfälliga filnamn skulle bli längre än "
         "255 byte. Använd högst 204 byte.",
         FIELD(txtFileEnding)},
        {"a minimum above the maximum",
         [](frmNewAd& w) {
             w.txtAdSetMinimalHeight()->setText("50");
             // Both heights are positive, so only the order check can fire.
             w.txtAdSetMaxHeight()->setText("42");
         },
         "Minimihöjden 50 är större än maxhöjden 42.", FIELD(txtAdSetMinimalHeight)},
        {"a height beyond QuarkXPress's largest page",
         [](frmNewAd& w) { w.txtAdSetMaxHeight()->setText("10000000"); },
         "Maxhöjden 10000000 är större än den största sidan som QuarkXPress kan göra, 5689,6 mm "
         "(224 tum).",
         FIELD(txtAdSetMaxHeight)},
        {"a width beyond InDesign's largest page",
         [](frmNewAd& w) {
             // Index 1 selects the editor whose largest page the message names; 5486.4 sits
             // exactly at the limit and passes, so only row 2 is refused.
             w.popEditor()->setCurrentIndex(1);
             w.AdSet->adWidths = {50, 5486.4, 5486.5};
             w.updateWidths();
         },
         "Bredden 5486,500 är större än den största sidan som InDesign kan göra, 5486,4 mm "
         "(216 tum). Ändra den eller ta bort den.",
         FIELD(listColumnWidths), 2},
        {"a mask outside Mac Roman",
         [](frmNewAd& w) { w.txtAdSetMask()->setText("<N>\u2713<W#>x<H#>"); },
         "Tecknet \"\u2713\" i \"Kampanj\u27132x102\" kan inte skickas till "
         "sidredigeringsprogrammet. Byt ut det mot ett annat tecken.",
         FIELD(txtAdSetMask)},
        {"a minimum height of 0", [](frmNewAd& w) { w.txtAdSetMinimalHeight()->setText("0"); },
         "Minimihöjden och maxhöjden måste vara större än 0.", FIELD(txtAdSetMinimalHeight)},
        {"a maximum height of 0", [](frmNewAd& w) { w.txtAdSetMaxHeight()->setText("0"); },
         "Minimihöjden och maxhöjden måste vara större än 0.", FIELD(txtAdSetMaxHeight)},
        {"a width below 0",
         [](frmNewAd& w) {
             // -5 at row 1 comes after the valid 50, so the selection check proves the row at
             // fault is found, not just the first.
             w.AdSet->adWidths = {50, -5};
             w.updateWidths();
         },
         "Bredden -5,000 måste vara större än 0. Ändra den eller ta bort den.",
         FIELD(listColumnWidths), 1},
        {"a width of 0",
         [](frmNewAd& w) {
             w.AdSet->adWidths = {0, 50};
             w.updateWidths();
         },
         "Bredden 0,000 måste vara större än 0. Ändra den eller ta bort den.",
         FIELD(listColumnWidths), 0},
        // Stored in thousandths of a millimetre, as 0.
        {"a width below half a thousandth",
         [](frmNewAd& w) {
             // 0.0004 mm is 0.4 thousandths, below half of one, so it is stored as 0 and reported
             // as "0,000".
             w.AdSet->adWidths = {50, 0.0004};
             w.updateWidths();
         },
         "Bredden 0,000 måste vara större än 0. Ändra den eller ta bort den.",
         FIELD(listColumnWidths), 1},
        {"an editor type that names no application, as a stored set may hold",
         [](frmNewAd& w) { w.AdSet->editorType = "PageMaker 7"; },
         "Okänt sidredigeringsprogram: PageMaker 7", FIELD(popEditor), -1, true},
    };
}

// Templates and hot folders that are no full paths.
std::vector<SpoiledSet> SetChecks::templatesAndHotFolders() {
    return {
        {"a mistyped template",
         [this](frmNewAd& w) {
             // The "mallar" folder exists, but no file of that name is created, so the path names
             // nothing.
             w.txtAdSetTemplatePath()->setText(folder("mallar") + "/saknas.indt");
         },
         "Dokumentmallen \"" + folder("mallar") +
             "/saknas.indt\" måste vara en fullständig sökväg till en fil som finns.",
         FIELD(txtAdSetTemplatePath)},
        {"a folder as template",
         [this](frmNewAd& w) { w.txtAdSetTemplatePath()->setText(folder("mallar")); },
         "Dokumentmallen \"" + folder("mallar") +
             "\" måste vara en fullständig sökväg till en fil som finns.",
         FIELD(txtAdSetTemplatePath)},
        {"a relative in-folder",
         [this](frmNewAd& w) {
             converter(w, "pdf");
             // A relative in-folder is refused even though the out-folder is a full path.
             w.txtProscriptInFolder()->setText("in");
         },
         "Inmappen och utmappen måste vara fullständiga sökvägar till mappar.",
         FIELD(txtProscriptInFolder)},
        {"no out-folder",
         [this](frmNewAd& w) {
             converter(w, "pdf");
             w.txtProscriptOutFolder()->clear();
         },
         "Inmappen och utmappen måste vara fullständiga sökvägar till mappar.",
         FIELD(txtProscriptOutFolder)},
    };
}

// Outputs whose names clash or come out as no file's name.
std::vector<SpoiledSet> SetChecks::outputNames() {
    // Shared last sentence of the messages about outputs that come out as no file's name.
    const QString changeTheOutput = "Välj en annan filändelse, stäng av Ta bort filändelse eller "
                                    "ändra namnmasken.";
    return {
        // "1.eps11" and "11.eps1" both give "111".
        {"the outputs of two ads at one path",
         [this](frmNewAd& w) {
             // Without sub-folders all eleven widths write into the target, and an empty ending is
             // what makes the example clash at "111".
             w.chkAdSetUseFolders()->setChecked(false);
             w.txtAdSetMask()->setText("<H#>.eps<W#>");
             w.txtAdSetMinimalHeight()->setText("1");
             w.txtAdSetMaxHeight()->setText("11");
             widths(w, 11);
             converter(w, "");
         },
         "Efterbehandlingen skulle spara flera filer som \"" + target +
             "/111\" och de skulle skriva över varandra. Välj en annan filändelse, stäng av Ta "
             "bort filändelse eller ändra namnmasken.",
         FIELD(txtFileEnding)},
        // The ending ".1" taken away from "Kampanj.2x100.1", but from the first
        // ad's "Kampanj.1x100.1" twice.
        {"the output of the second ad on its document",
         [this](frmNewAd& w) {
             w.txtAdSetMask()->setText("<N>.<W#>x<H#>");
             documentAndConverter(w, "1");
             // Ending "1" stripped from "Kampanj.2x100.1" leaves the second width's document name,
             // so the chosen field is the remove-ending box.
             w.chkRemoveFileEnding()->setChecked(true);
         },
         "Efterbehandlingens fil skulle få samma namn som dokumentet \"Kampanj.2x100\" och "
         "ersätta det. Välj en annan filändelse, stäng av Ta bort filändelse eller stäng av "
         "Skapa dokument.",
         FIELD(chkRemoveFileEnding)},
        // The transporter names an output by the EPS file's name with the
        // ending in place of ".eps", the ending then removed: some names are
        // left with nothing, or with the name of a folder.
        {"an output name that comes out empty", [this](frmNewAd& w) { noFileName(w, ".s", "s"); },
         "Efterbehandlingens fil för \"" + target + "/1/.s.eps\" skulle få ett tomt namn. " +
             changeTheOutput,
         FIELD(txtFileEnding)},
        {"\".eps\" in the mask with the ending removed",
         [this](frmNewAd& w) { noFileName(w, ".eps", "QXD"); },
         "Efterbehandlingens fil för \"" + target + "/1/.eps.eps\" skulle få ett tomt namn. " +
             changeTheOutput,
         FIELD(txtFileEnding)},
        {"an output named \".\"", [this](frmNewAd& w) { noFileName(w, "..11", "11"); },
         "Efterbehandlingens fil för \"" + target +
             "/1/..11.eps\" skulle få namnet \".\", som inte kan vara namnet på en fil. " +
             changeTheOutput,
         FIELD(txtFileEnding)},
        {"an output named \"..\"", [this](frmNewAd& w) { noFileName(w, "...1", "1"); },
         "Efterbehandlingens fil för \"" + target +
             "/1/...1.eps\" skulle få namnet \"..\", som inte kan vara namnet på en fil. " +
             changeTheOutput,
         FIELD(txtFileEnding)},
        // The first width's number goes with the ending; the second's stays.
        {"one ad's output name that comes out empty",
         [this](frmNewAd& w) { noFileName(w, ".<W#>", "1"); },
         "Efterbehandlingens fil för \"" + target + "/1/.1.eps\" skulle få ett tomt namn. " +
             changeTheOutput,
         FIELD(txtFileEnding)},
    };
}

// Folders that are one, and outputs that would replace the document.
std::vector<SpoiledSet> SetChecks::foldersAndDocuments() {
    return {
        {"in-folder and out-folder alike",
         [this](frmNewAd& w) {
             w.rbConverter(1)->click();
             w.txtProscriptInFolder()->setText(folder("het"));
             // The trailing slash must not hide that both paths name the same folder.
             w.txtProscriptOutFolder()->setText(folder("het") + "/");
         },
         "Inmappen, utmappen och mappen som annonserna sparas i måste vara tre olika mappar.",
         FIELD(txtProscriptOutFolder)},
        {"the in-folder is an ad's folder",
         [this](frmNewAd& w) {
             w.rbConverter(2)->click();
             // The target's sub-folder "2" is where the second width's ads go, so the in-folder
             // would be one of the ad folders.
             w.txtProscriptInFolder()->setText(target + "/2");
             w.txtProscriptOutFolder()->setText(folder("ut"));
         },
         "Inmappen, utmappen och mappen som annonserna sparas i måste vara tre olika mappar.",
         FIELD(txtProscriptInFolder)},
        {"an InDesign document and an output without an ending",
         [this](frmNewAd& w) { documentAndConverter(w, ""); },
         "Efterbehandlingens fil skulle få samma namn som dokumentet \"Kampanj_1x100\" och "
         "ersätta det. Välj en annan filändelse, stäng av Ta bort filändelse eller stäng av "
         "Skapa dokument.",
         FIELD(txtFileEnding)},
        {"an InDesign document and an output whose ending is removed",
         [this](frmNewAd& w) {
             // The ending "pdf" alone would be fine; removing it gives the document's own name.
             documentAndConverter(w, "pdf");
             w.chkRemoveFileEnding()->setChecked(true);
         },
         "Efterbehandlingens fil skulle få samma namn som dokumentet \"Kampanj_1x100\" och "
         "ersätta det. Välj en annan filändelse, stäng av Ta bort filändelse eller stäng av "
         "Skapa dokument.",
         FIELD(chkRemoveFileEnding)},
    };
}
#undef FIELD

// Every set that the checks refuse, in one table.
std::vector<SpoiledSet> SetChecks::spoiledSets() {
    // Each group returns a fresh vector; the braced list copies them and the loop appends them in
    // turn.
    std::vector<SpoiledSet> cases;
    for (const std::vector<SpoiledSet>& group :
         {clashingNamesAndTargets(), charactersOutsideMacRoman(),
          namesTooLongOrWithControlCharacters(), endingsHeightsAndWidths(),
          templatesAndHotFolders(), outputNames(), foldersAndDocuments()})
        cases.insert(cases.end(), group.begin(), group.end());
    return cases;
}

// Each pair is a case name for SCOPED_TRACE and a change applied to validSet before OK.
std::vector<std::pair<const char*, std::function<void(frmNewAd&)>>> SetChecks::passingSets() {
    return {
        {"as it is", [](frmNewAd&) {}},
        // The sub-folder of each width keeps the widths apart.
        {"heights in the name, widths in the folder",
         [](frmNewAd& w) { w.txtAdSetMask()->setText("<N>_<H#>"); }},
        {"one height and the new set's masks",
         [](frmNewAd& w) {
             // The mask refused in the first spoiled case passes once there is a single height.
             w.txtAdSetMask()->setText("<N><W#>");
             w.txtAdSetMaxHeight()->setText("100");
         }},
        {"a converter with its own folders and an ending",
         [this](frmNewAd& w) { documentAndConverter(w, "pdf"); }},
        {"a template",
         [this](frmNewAd& w) {
             const QString file = folder("mallar") + "/mall.indt";
             // Creates an empty file so the template path names a file that exists; the temporary
             // QFile closes on destruction.
             QFile(file).open(QIODevice::WriteOnly);
             w.txtAdSetTemplatePath()->setText(file);
         }},
        // Only names are limited, not paths.
        {"a target path of 300 bytes in short names",
         [this](frmNewAd& w) {
             QString path = target;
             // Appends "/mapp" until the UTF-8 path exceeds 300 bytes, then creates every level
             // with mkpath.
             while (path.toUtf8().size() <= 300)
                 path += "/mapp";
             QDir().mkpath(path);
             w.txtAdSetPath()->setText(path);
         }},
        {"a target folder name of 255 bytes",
         [this](frmNewAd& w) { w.txtAdSetPath()->setText(folder(QString(255, 'm'))); }},
        {"a set name of 300 bytes that no mask uses",
         [](frmNewAd& w) {
             w.txtAdSetName()->setText(QString(300, 'a'));
             // The mask leaves out <N>, so the 300-byte name never enters a file or folder name.
             w.txtAdSetMask()->setText("<W#>x<H#>");
         }},
        // 375 bytes as typed, 250 composed; with ".eps" 254.
        {"a decomposed name of 250 composed bytes",
         [](frmNewAd& w) {
             // Each "a" plus combining ring is 3 UTF-8 bytes typed and 2 as the composed "å".
             w.txtAdSetName()->setText(QString("a\u030A").repeated(125));
             w.txtAdSetMask()->setText("<N>");
             w.txtAdSetMaxHeight()->setText("100");
         }},
        {"an EPS file name of 255 bytes",
         [](frmNewAd& w) { w.txtAdSetName()->setText(QString(245, 'a')); }},
        {"a folder name of 255 bytes",
         [](frmNewAd& w) {
             // 254 'a's plus ordinal "2" is a 255-byte folder name, one byte under the refused
             // case.
             w.txtAdSetName()->setText(QString(254, 'a'));
             w.txtAdSetMask()->setText("<W#>x<H#>");
             w.txtAdSetFolderMask()->setText("<N><W#>");
         }},
        // Stored as 5689.6, QuarkXPress's largest page.
        {"a width a little above the largest page that is stored as it",
         [](frmNewAd& w) {
             // 5689.6004 mm rounds to 5689.6 in thousandths, so the stored width equals the limit
             // and passes.
             w.AdSet->adWidths = {50, 5689.6004};
             w.updateWidths();
         }},
        // The run makes millimetre pages whatever unit the set names.
        {"the other unit with 300 mm",
         [](frmNewAd& w) {
             // Unit 1 with 300 must still pass, so no check may convert the number as if it were a
             // larger unit.
             w.rbAdSetUnit(1)->click();
             w.txtAdSetMaxHeight()->setText("300");
             w.txtAdSetMask()->setText("<N><W#>");
             w.txtAdSetFolderMask()->setText("<H#>");
             w.AdSet->adWidths = {300};
             w.updateWidths();
         }},
    };
}

// One table for the editor's OK and the run: each case spoils a set that
// passes. OK refuses it with one message, the field at fault focused (for a
// width its row selected), and stores nothing; the same set, stored as the
// window holds it, is refused by the run's check with the same message and
// makes nothing. Only an editor type that names no layout application is kept
// by OK, as the editor keeps it, and refused by the run alone.
TEST_F(SetChecks, OkAndTheRunRefuseTheSameSetsWithOneMessage) {
    // The Swedish locale gives the decimal comma the width messages expect, such as "5486,500".
    const LocaleScope locale(kSwedishLocale);
    for (const SpoiledSet& c : spoiledSets()) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own freshly created window.
        frmNewAd& w = validSet();
        c.spoil(w);
        // Cleared so only the messages from this OK are compared.
        dialogs.clear();
        pressOk(w);
        if (c.okStores) {
            EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join("|").toStdString();
            EXPECT_EQ(frmNewAd::current(), nullptr);
            EXPECT_EQ(count("ad_object_sets"), 1);
        } else {
            // Exactly one message: a second refusal or a repeated box would fail here.
            EXPECT_EQ(dialogs.messages(), QStringList{c.message});
            EXPECT_EQ(w.focusWidget(), c.field(w));
            if (c.widthRow >= 0) {
                const QList<QTreeWidgetItem*> selected = w.listColumnWidths()->selectedItems();
                ASSERT_EQ(selected.size(), 1);
                EXPECT_EQ(w.listColumnWidths()->indexOfTopLevelItem(selected.first()), c.widthRow);
            }
            // A refused window stays the current editor, open for correction.
            EXPECT_EQ(frmNewAd::current(), &w);
            EXPECT_EQ(count("ad_object_sets"), 0);
            // The set as the window holds it, the template as typed.
            w.AdSet->templatePath = w.txtAdSetTemplatePath()->text();
            // Stores the spoiled set directly, bypassing OK, so the run's check sees the same set.
            ASSERT_TRUE(w.AdSet->saveNew());
        }

        // The run of the stored set.
        zvAdObjectSet stored(w.AdSet->getId());
        // An unknown editor type must survive storing, or the run could not refuse it.
        EXPECT_EQ(stored.editorType, w.AdSet->editorType);
        auto editor = std::make_shared<RecordingPageEditor>();
        // The recording editor takes the place of a layout application; no calls on it means
        // nothing was started.
        stored.editor = editor;
        dialogs.clear();
        // The run must refuse before any page is made or file written.
        stored.generateAds(0);
        EXPECT_EQ(dialogs.messages(),
                  QStringList{"Uppsättningen \"" + w.AdSet->name + "\" körs inte. " + c.message});
        EXPECT_TRUE(editor->calls.isEmpty());
        EXPECT_TRUE(QDir(target).isEmpty());
        // Deleting the set brings the row count back to 0 for the next case's count expectations.
        ASSERT_TRUE(stored.deleteSet());
        w.close();
        // Flushes the closed window's deferred deletion before the next case creates its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SetChecks, ASetThatPassesIsStored) {
    // Sets are not deleted between cases here, so the expected row count grows by one per case.
    int stored = 0;
    for (const auto& [name, change] : passingSets()) {
        SCOPED_TRACE(name);
        frmNewAd& w = validSet();
        change(w);
        pressOk(w);
        // Any dialog at all means OK refused a set that should pass; the messages are printed to
        // show why.
        EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join("|").toStdString();
        EXPECT_EQ(count("ad_object_sets"), ++stored);
        EXPECT_EQ(frmNewAd::current(), nullptr);
        // What OK stores, the run's check lets through.
        zvAdObjectSet set(w.AdSet->getId());
        // An empty message means the run's own check accepts what OK stored.
        EXPECT_EQ(adsetcheck::check(set).message, QString());
        // Flushes the deferred deletion of the window OK closed before the next case opens one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Typed in the window and OK clicked with the mouse: the field keeps the
// mistyped path when it loses the focus, so that OK can refuse it.
TEST_F(SetChecks, AMistypedTemplateStaysInItsFieldForOkToRefuse) {
    const QString stored = folder("mallar") + "/mall.indt";
    // Creates the template file, so the first typed path is valid.
    QFile(stored).open(QIODevice::WriteOnly);
    frmNewAd& w = validSet();
    QApplication::setActiveWindow(&w);
    // Focus and key clicks need the window to be truly active, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.txtAdSetTemplatePath()->setFocus();
    QTest::keyClicks(w.txtAdSetTemplatePath(), stored);
    // Typing a path that names an existing file updates the model at once.
    EXPECT_EQ(w.AdSet->templatePath, stored);
    QTest::keyClicks(w.txtAdSetTemplatePath(), "x"); // names no file
    w.txtAdSetName()->setFocus();
    EXPECT_EQ(w.txtAdSetTemplatePath()->text(), stored + "x");
    // After the focus leaves, the field keeps the mistyped text while the model keeps the last
    // valid path.
    EXPECT_EQ(w.AdSet->templatePath, stored);

    // A real mouse click, so the focus change it causes is part of what is tested.
    QTest::mouseClick(w.contOk1()->btnUserChoice(1), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Dokumentmallen \"" + stored +
                          "x\" måste vara en fullständig sökväg till en fil som finns."});
    // OK puts the focus back on the template field it refuses.
    EXPECT_EQ(w.focusWidget(), w.txtAdSetTemplatePath());
    EXPECT_EQ(count("ad_object_sets"), 0);
}

} // namespace
