/*
 * Checks that a zvAdObjectTextData built from an exported record string fills its fields as
 * expected. Each record is a list of key and value entries joined by "<#nl#>", with "<#br#>"
 * between key and value. A FakePageEditor is handed to the box and records which justification
 * names and colour inputs the box sends to it. The Colours mode chosen for the editor decides how
 * colour values are converted. A LocaleScope sets the decimal separator that numeric parsing and
 * the formatted coordinates follow.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include "model/ad_object_text.h"
#include "stored_model_fixture.h"
#include "support/fake_page_editor.h"
#include "support/locale_scope.h"

namespace {

// Builds a record from its entries, so {"X<#br#>1", "Y<#br#>2"} becomes "X<#br#>1<#nl#>Y<#br#>2".
QString record(const QStringList& entries) {
    return entries.join("<#nl#>");
}

// What a QuarkXPress script gives under a locale with a decimal comma.
const QStringList kQuarkRecord{
    "Type<#br#>textbox",
    "X<#br#>12,5 mm",
    "Y<#br#>20 mm",
    "TextFont<#br#>Helvetica",
    "TextSize<#br#>12,0 pt",
    "Width<#br#>80,25 mm",
    "Height<#br#>30 mm",
    "ColumnCount<#br#>2",
    "Gutter<#br#>4,5 mm",
    "VerticalJustification<#br#>centered",
    "Justification<#br#>right",
    "Leading<#br#>14,4 pt",
    "BoxTrack<#br#>-10",
    "Runaround<#br#>item runaround",
    "TextOutset<#br#>1 pt:2 pt:3 pt:4 pt",
    "TextColor<#br#>Röd",
    "TextColorValues<#br#>0:65535:32768:0",
    "TextColorShade<#br#>100%",
    "BackgroundColor<#br#>Ingen",
    "BackgroundColorValues<#br#>0:0:0:0",
    "BackGroundColorShade<#br#>50%",
    "FrameWidth<#br#>0,5 pt",
    "FrameColor<#br#>Svart",
    "FrameColorValues<#br#>65535",
    "FrameColorShade<#br#>80%",
    "BoxRotation<#br#>90°",
    "BoxOpacity<#br#>100%",
    "BoxInset<#br#>1 pt:2 pt:3 pt:4 pt",
    "BoxInsetMulti<#br#>true",
    "LeadingRelative<#br#>false",
    "CornerRadius<#br#>2 mm",
};

// Under the Swedish locale, values with a decimal comma and a unit suffix are read. Coordinates
// come back as text with three decimals in the locale's separator, so "12,5 mm" gives "12,500".
TEST(TextBoxImport, QuarkRecordFillsEveryField) {
    LocaleScope locale(kSwedishLocale);
    FakePageEditor editor(FakePageEditor::Colours::Quark);
    // The last argument is the ad set id, which is kept. The object's own id stays 0.
    zvAdObjectTextData box(&editor, record(kQuarkRecord), 7);

    EXPECT_EQ(box.getAdSetId(), 7);
    EXPECT_EQ(box.getId(), 0);
    EXPECT_EQ(box.objectType, 0);
    EXPECT_EQ(box.X(), "12,500");
    EXPECT_EQ(box.Y(), "20,000");
    EXPECT_EQ(box.Width(), "80,250");
    EXPECT_EQ(box.Height(), "30,000");
    EXPECT_EQ(box.textFont(), "Helvetica");
    EXPECT_EQ(box.textSize(), 12.0);
    EXPECT_EQ(box.columnCount, 2);
    EXPECT_EQ(box.gutter, 4.5);
    // "centered" gives 1. "right" gives 3 through the editor, which records that "right" was the
    // only justification name it was asked about.
    EXPECT_EQ(box.verticalJustification, 1);
    EXPECT_EQ(box.horizontalJustification, 3);
    EXPECT_EQ(editor.justificationNames, QStringList{"right"});
    EXPECT_EQ(box.leading, 14.4);
    EXPECT_EQ(box.track, -10.0);
    // "item runaround" is mapped to the runaround kind "object".
    EXPECT_EQ(box.runaroundType, "object");
    // The four ':'-separated outset pieces go to over, left, under and right, in that order.
    EXPECT_EQ(box.outsetOver, 1.0);
    EXPECT_EQ(box.outsetLeft, 2.0);
    EXPECT_EQ(box.outsetUnder, 3.0);
    EXPECT_EQ(box.outsetRight, 4.0);
    EXPECT_EQ(box.textColorName, "Röd");
    // 32768 is 50.0008 percent: made an integer by rounding.
    EXPECT_EQ(box.textColorC(), 0);
    // In Quark mode each colour component is a share of 65535, given as a percentage, so 65535
    // gives 100.
    EXPECT_EQ(box.textColorM(), 100);
    EXPECT_EQ(box.textColorY(), 50);
    EXPECT_EQ(box.textColorK(), 0);
    EXPECT_EQ(box.textColorShade, 100.0);
    EXPECT_EQ(box.backGroundColorName, "Ingen");
    // The name "Ingen" comes before its values, so all four background components are -1 even
    // though the record gives 0:0:0:0.
    for (double c : {box.backgroundColorC(), box.backgroundColorM(), box.backgroundColorY(),
                     box.backgroundColorK()})
        EXPECT_EQ(c, -1.0);
    EXPECT_EQ(box.backGroundColorShade, 50.0);
    // "0,5 pt" is read as 0.5 because the active locale uses a decimal comma.
    EXPECT_EQ(box.frameWIdth(), 0.5);
    EXPECT_EQ(box.frameColorName, "Svart");
    // The missing parts of the frame colour read as 0.
    EXPECT_EQ(box.frameColorC(), 100.0);
    EXPECT_EQ(box.frameColorM(), 0.0);
    EXPECT_EQ(box.frameColorY(), 0.0);
    EXPECT_EQ(box.frameColorK(), 0.0);
    EXPECT_EQ(box.FrameColorShade, 80.0);
    EXPECT_EQ(box.boxRotation, 90.0);
    EXPECT_EQ(box.boxOpacity, 100.0);
    EXPECT_EQ(box.insetTop, 1.0);
    EXPECT_EQ(box.insetLeft, 2.0);
    EXPECT_EQ(box.insetBottom, 3.0);
    EXPECT_EQ(box.insetRight, 4.0);
    EXPECT_TRUE(box.insetsMulti);
    EXPECT_FALSE(box.relativeLeading);
    EXPECT_EQ(box.cornerRadius, 2.0);
    // The record has no text entry, so the text stays empty.
    EXPECT_EQ(box.text(), "");
    // Four text components and four frame components; none for "Ingen".
    EXPECT_EQ(editor.colourInputs.size(), 8);
}

// Under a locale with a decimal point, unitless values are read. In InDesign mode the colour
// components are kept as given: 100, 37.5 and -1 pass through unchanged.
TEST(TextBoxImport, InDesignRecordUnderAPointLocale) {
    LocaleScope locale(kPointLocale);
    FakePageEditor editor(FakePageEditor::Colours::InDesign);
    const QStringList entries{"Type<#br#>textbox",
                              "X<#br#>10.25",
                              "Y<#br#>5",
                              "Width<#br#>100",
                              "Height<#br#>20.5",
                              "TextFont<#br#>Minion Pro",
                              "TextSize<#br#>9.5",
                              "ColumnCount<#br#>1",
                              "Gutter<#br#>4.233",
                              "VerticalJustification<#br#>bottom align",
                              "Justification<#br#>force",
                              "Leading<#br#>11",
                              "BoxTrack<#br#>25",
                              "Runaround<#br#>bounding box text wrap",
                              "TextOutset<#br#>0:0:0:0",
                              "TextColor<#br#>Black",
                              "TextColorValues<#br#>0:0:0:100",
                              "BackgroundColor<#br#>Paper",
                              "BackgroundColorValues<#br#>37.5:0:0:0",
                              "FrameWidth<#br#>1",
                              "FrameColor<#br#>None",
                              "FrameColorValues<#br#>-1:-1:-1:-1",
                              "BoxRotation<#br#>0",
                              "BoxOpacity<#br#>100",
                              "BoxInset<#br#>1.5:",
                              "BoxInsetMulti<#br#>false",
                              "CornerRadius<#br#>0"};
    zvAdObjectTextData box(&editor, record(entries), 0);
    EXPECT_EQ(box.getAdSetId(), 0);
    EXPECT_EQ(box.X(), "10.250");
    EXPECT_EQ(box.Height(), "20.500");
    EXPECT_EQ(box.textSize(), 9.5);
    // "bottom align" gives 2, and "force" gives horizontal code 4.
    EXPECT_EQ(box.verticalJustification, 2);
    EXPECT_EQ(box.horizontalJustification, 4);
    // The InDesign wording "bounding box text wrap" gives the same "object" kind as Quark's "item
    // runaround".
    EXPECT_EQ(box.runaroundType, "object");
    EXPECT_EQ(box.textColorK(), 100);
    EXPECT_EQ(box.backgroundColorC(), 37.5);
    EXPECT_EQ(box.frameColorY(), -1.0);
    // The single-inset form sets the top inset only.
    EXPECT_EQ(box.insetTop, 1.5);
    EXPECT_EQ(box.insetLeft, 0.0);
    EXPECT_EQ(box.insetRight, 0.0);
    EXPECT_FALSE(box.insetsMulti);
    // InDesign writes no shades.
    EXPECT_EQ(box.textColorShade, 0.0);
    EXPECT_EQ(box.FrameColorShade, 0.0);
}

// None of these records changes a field: an empty string, a type-only entry, and an unknown key
// followed by a stray line. Each box keeps its ad set id, is not dirty, and has an empty X and a
// text size of 0.
TEST(TextBoxImport, RecordsThatSetNothingLeaveANewBox) {
    FakePageEditor editor;
    for (const QString& text : {QString(), QString("Type<#br#>textbox"),
                                QString("Unknown<#br#>5<#nl#>\"error\"<#nl#>")}) {
        zvAdObjectTextData box(&editor, text, 4);
        EXPECT_EQ(box.getAdSetId(), 4);
        EXPECT_FALSE(box.getDirty()) << text.toStdString();
        EXPECT_EQ(box.X(), "");
        EXPECT_EQ(box.textSize(), 0.0);
    }
    // None of the three records sent a colour to the editor.
    EXPECT_TRUE(editor.colourInputs.isEmpty());
}

TEST(TextBoxImport, EntryRules) {
    LocaleScope locale(kPointLocale);
    FakePageEditor editor(FakePageEditor::Colours::InDesign);
    // Each import is a new box with ad set id 1. The unique_ptr is a temporary, so the box is
    // freed at the end of each full expression that reads it.
    auto import = [&](const QStringList& entries) {
        return std::make_unique<zvAdObjectTextData>(&editor, record(entries), 1);
    };

    // Keys match in any letter case; the reader's own form is "textSize".
    EXPECT_EQ(import({"textsize<#br#>12 pt"})->textSize(), 12.0);
    EXPECT_EQ(import({"TEXTSIZE<#br#>12 pt"})->textSize(), 12.0);
    // The later entry of a key wins; a trailing separator changes nothing.
    EXPECT_EQ(import({"Gutter<#br#>1", "Gutter<#br#>2", ""})->gutter, 2.0);
    // Text from a second separator on is dropped.
    EXPECT_EQ(import({"Gutter<#br#>4<#br#>5"})->gutter, 4.0);
    // A key without a value gives 0.
    EXPECT_EQ(import({"X"})->X(), "0.000");
    {
        // The same empty key under the Swedish locale gives "0,000", so X is formatted with the
        // locale active when the box is built. The point locale returns when this scope ends.
        LocaleScope swedish(kSwedishLocale);
        EXPECT_EQ(import({"X"})->X(), "0,000");
    }

    // "Ingen" only when the name comes before the values.
    auto after = import({"BackgroundColorValues<#br#>0:0:0:0", "BackgroundColor<#br#>Ingen"});
    // Here the name comes after the values, so the components stay as given, 0.
    EXPECT_EQ(after->backgroundColorC(), 0.0);
    // The name check ignores case, so "ingen" here sets the frame components to -1 even though the
    // values 5:5:5:5 follow.
    auto frame = import({"FrameColor<#br#>ingen", "FrameColorValues<#br#>5:5:5:5"});
    EXPECT_EQ(frame->frameColorK(), -1.0);
    // The text colour has no "Ingen" rule.
    auto text = import({"TextColor<#br#>Ingen", "TextColorValues<#br#>0:0:0:0"});
    // Cyan stays 0 as given, not -1.
    EXPECT_EQ(text->textColorC(), 0);

    // Runaround values match in any letter case. "none" maps to "none runaround", while "none
    // runaround" and "contour" are not recognised and leave the kind empty.
    const std::pair<const char*, const char*> runarounds[] = {{"item runaround", "object"},
                                                              {"Bounding Box Text Wrap", "object"},
                                                              {"none", "none runaround"},
                                                              {"none runaround", ""},
                                                              {"contour", ""}};
    for (const auto& [value, kind] : runarounds)
        EXPECT_EQ(import({QString("Runaround<#br#>") + value})->runaroundType, kind) << value;

    // Both the Quark wording (justified, centered) and the InDesign wording (align) are accepted,
    // plus "center". The unknown "middle" gives 0, the same as an unset value.
    const std::pair<const char*, int32_t> verticals[] = {
        {"top justified", 0}, {"Centered", 1},     {"center", 1},       {"bottom justified", 2},
        {"top align", 0},     {"center align", 1}, {"bottom align", 2}, {"middle", 0}};
    for (const auto& [value, code] : verticals)
        EXPECT_EQ(import({QString("VerticalJustification<#br#>") + value})->verticalJustification,
                  code)
            << value;
    // An unrecognised later value leaves the field untouched, so the earlier "bottom align" keeps
    // 2. This is unlike two recognised entries, where the later one wins.
    EXPECT_EQ(
        import({"VerticalJustification<#br#>bottom align", "VerticalJustification<#br#>middle"})
            ->verticalJustification,
        2);

    EXPECT_TRUE(import({"BoxInsetMulti<#br#>true"})->insetsMulti);
    // Only "true" sets the flag, so an empty value gives false.
    EXPECT_FALSE(import({"BoxInsetMulti<#br#>"})->insetsMulti);
    EXPECT_TRUE(import({"LeadingRelative<#br#>true"})->relativeLeading);
    // Four inset pieces go to top, left, bottom and right, in that order.
    auto inset = import({"BoxInset<#br#>1:2:3:4"});
    EXPECT_EQ(inset->insetTop, 1.0);
    EXPECT_EQ(inset->insetLeft, 2.0);
    EXPECT_EQ(inset->insetBottom, 3.0);
    EXPECT_EQ(inset->insetRight, 4.0);

    // Each colour's pieces are cyan, magenta, yellow and black, in that order.
    auto colours = import({"TextColorValues<#br#>1:2:3:4", "BackgroundColorValues<#br#>5:6:7:8",
                           "FrameColorValues<#br#>9:10:11:12"});
    EXPECT_EQ((QList<int32_t>{colours->textColorC(), colours->textColorM(), colours->textColorY(),
                              colours->textColorK()}),
              (QList<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ((QList<double>{colours->backgroundColorC(), colours->backgroundColorM(),
                             colours->backgroundColorY(), colours->backgroundColorK()}),
              (QList<double>{5, 6, 7, 8}));
    EXPECT_EQ((QList<double>{colours->frameColorC(), colours->frameColorM(), colours->frameColorY(),
                             colours->frameColorK()}),
              (QList<double>{9, 10, 11, 12}));
}

// With no page editor, the justification and colour conversions that need it leave their fields at
// the defaults. Horizontal justification, text cyan and frame cyan stay 0.
TEST(TextBoxImport, WithoutAPageEditorTheConversionsAreSkipped) {
    const QStringList entries{
        "Justification<#br#>right",          "TextColorValues<#br#>1:2:3:4",
        "BackgroundColor<#br#>Ingen",        "BackgroundColorValues<#br#>0:0:0:0",
        "FrameColorValues<#br#>65535:0:0:0", "TextSize<#br#>10"};
    zvAdObjectTextData box(nullptr, record(entries), 2);
    EXPECT_EQ(box.horizontalJustification, 0);
    EXPECT_EQ(box.textColorC(), 0);
    EXPECT_EQ(box.frameColorC(), 0.0);
    // The "Ingen" rule does not need the editor, so the background components still become -1.
    EXPECT_EQ(box.backgroundColorC(), -1.0);
    // Plain numeric fields such as text size are still parsed without an editor.
    EXPECT_EQ(box.textSize(), 10.0);
}

} // namespace
