/*
 * Checks the text catalogue behind the lang and captions accessors. It has a fixed count of
 * entries under unique lang. or captions. keys, each with a one-line default text. The test also
 * checks the defaults the accessors answer, and that a loaded translation overrides only the keys
 * it names and is undone when its scope ends.
 */
#include <QSet>
#include <gtest/gtest.h>

#include "model/lang.h"
#include "support/translation_scope.h"

namespace {

TEST(Catalogue, EveryKeyOnceWithADefaultText) {
    const QList<catalogue::Entry> entries = catalogue::entries();
    // Adding or removing a catalogue entry must change this count.
    EXPECT_EQ(entries.size(), 282);
    QSet<QString> keys;
    for (const catalogue::Entry& entry : entries) {
        SCOPED_TRACE(entry.key.toStdString());
        EXPECT_TRUE(entry.key.startsWith("lang.") || entry.key.startsWith("captions."));
        EXPECT_FALSE(keys.contains(entry.key));
        keys.insert(entry.key);
        EXPECT_FALSE(entry.defaultText.isEmpty());
        EXPECT_FALSE(entry.defaultText.contains('\n'));
        // Only kDIALOG_NO_DB may carry outer spaces; the check after the loop shows that its
        // default ends in a space.
        EXPECT_EQ(entry.defaultText.trimmed() == entry.defaultText,
                  entry.key != "lang.kDIALOG_NO_DB");
    }
    // The names keep their own spelling.
    for (const char* key : {"lang.kCAP_INSET_TOPP", "lang.kCAP_POST_PROCESSING_DESTILLER",
                            "lang.kDIALOG_NOT_NO_STEPS", "lang.TAG_ADD_OBJECT", "captions.WIDTH"})
        EXPECT_TRUE(keys.contains(key)) << key;
}

TEST(Catalogue, AccessorsAnswerTheirDefaults) {
    const std::pair<QString, QString> cases[] = {
        {lang::kCAP_OK(), "OK"},
        {lang::kMENU_ABOUT(), "Om Varnola"},
        {captions::WIDTH(), "Width"},
        {captions::CREATE_AD_OBJECT(), "Create ad object"},
        {lang::kDIALOG_NO_DB(), "Det gick inte att få kontakt med databasen (felmeddelande: "},
        {lang::kDIALOG_REMOVE_SET(), "Är du säker på att du vill ta bort uppsättningen?"},
        {lang::kCAP_ADSET(), "Skapa annonsuppsättning"},
        {lang::kCAP_INSET_SPACING(), "Blockmargnal"},
        {lang::kCAP_TEXTWRAP_LEFT(), "Vänster:"},
        {lang::kMENU_EDIT(), "Redigera"},
        {lang::kTAG_FILE_MASK(),
         "Används för namn till skapade filer. Vanliga bokstäver samt följande koder kan användas: "
         "<N>, uppsättningsnamn, <H#> höjd (heltal), <W#> breddindex."},
        {lang::kTAG_TRACKING(),
         "Knipning/kerning för objektets text. Indesignvärden är i 1/1000 av en helfyrkant. "
         "QuarkXPressvärden är i 1/200 av en helfyrkant."},
        {lang::kTAG_TEXT_PERCENT(), "Tonvärde"},
        {lang::TAG_IMPORT_OBJECT(), "Importera textrutor från Indesign/QuarkXPress."},
        {captions::mainListAdHeader(), "Annons"},
        {captions::newAdListColumnWidthsHeader(), "Width"},
        {captions::listObjectsHeader(), "Object"},
    };
    for (const auto& [answer, expected] : cases)
        EXPECT_EQ(answer, expected);
    EXPECT_TRUE(lang::kDIALOG_NO_DB().endsWith(' '));
}

TEST(Catalogue, AStoredTranslationChangesOnlyItsOwnKey) {
    {
        // A translation holds a tab-separated key and text on each line. The CRLF line still gives
        // Ad, and the line without a tab changes nothing.
        TranslationScope translation("lang.kCAP_INSET_LEFT\tLeft:\n"
                                     "captions.AD\tAd\r\n"
                                     "captions.listObjectsHeader\tObjekt\n"
                                     "not a line with a tab\n");
        EXPECT_EQ(lang::kCAP_INSET_LEFT(), "Left:");
        // This key shares the default Vänster: with kCAP_INSET_LEFT, but being another key it
        // keeps that default.
        EXPECT_EQ(lang::kCAP_TEXTWRAP_LEFT(), "Vänster:");
        EXPECT_EQ(captions::AD(), "Ad");
        // The main list header follows captions.AD.
        EXPECT_EQ(captions::mainListAdHeader(), "Ad");
        // The header does not answer a key named after itself, so its translation line has no
        // effect.
        EXPECT_EQ(captions::listObjectsHeader(), "Object");
        EXPECT_EQ(lang::kCAP_OK(), "OK");
    }
    // Leaving the scope restores the default.
    EXPECT_EQ(lang::kCAP_INSET_LEFT(), "Vänster:");
}

} // namespace
