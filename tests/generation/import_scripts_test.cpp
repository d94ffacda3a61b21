// The scripts that read text boxes from the document open in QuarkXPress or
// InDesign, the cleaning of their answers, and their records read back into
// text boxes.
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "generation/indesign_editor.h"
#include "generation/quark_page_editor.h"
#include "model/ad_object_text.h"
#include "platform/layout_standin.h"
#include "support/fake_script_host.h"
#include "support/locale_scope.h"

namespace {

// The host receives scripts as encoded bytes, so tests count this byte to check that each
// continuation mark was sent as one byte.
const char kContinued = '\xC2'; // "¬" in Mac Roman

// Wraps the inner lines in a tell-application block and a tell-document-1 block and closes both.
// For example, one inner line gives five lines in all.
QStringList documentOne(const QString& application, const QStringList& inner) {
    return QStringList{"tell application \"" + application + "\"", "tell document 1"} << inner
                                                                                      << "end tell"
                                                                                      << "end tell";
}

// One short-script case: a name for failure messages, the editor method to run, a factory for a
// fresh editor, and the exact lines the host should receive.
struct SmallScript {
    const char* name;
    std::function<QString(zvPageEditor&)> call;
    std::function<std::unique_ptr<zvPageEditor>()> make;
    QStringList expected;
};

// Plain factories, so the table can name the kind of editor without a lambda.
std::unique_ptr<zvPageEditor> quark() {
    return std::make_unique<zvQuarkPageEditor>();
}
std::unique_ptr<zvPageEditor> indesign() {
    return std::make_unique<zvIndesignEditor>();
}

// Each short script must reach the host as one script whose lines match exactly, joined by
// carriage returns.
TEST(ImportScripts, DocumentCountAndTextScriptsLineByLine) {
    const QString q = "QuarkXPress";
    const QString id = "Adobe InDesign CS5";
    // Six cases, three per application, for the bounds, count and text scripts of each.
    const SmallScript scripts[] = {
        {"Quark bounds", [](zvPageEditor& e) { return e.scriptGetDocumentBounds(); }, quark,
         documentOne(q, {"set mValue to \"\"", "set mValue to page width as string",
                         "set mHeight to page height as string",
                         "set mValue to mValue & \":\" & mHeight", "return mValue"})},
        {"Quark count", [](zvPageEditor& e) { return e.scriptGetTextBoxCount(); }, quark,
         documentOne(q, {"Return (number of text boxes)"})},
        {"Quark text", [](zvPageEditor& e) { return e.scriptGetText(12); }, quark,
         documentOne(q,
                     {"set mBox to text box 12 of page 1", "try", "set mText to every text of mBox",
                      "on error", "Return \"\"", "end try", "return mText"})},
        {"InDesign bounds", [](zvPageEditor& e) { return e.scriptGetDocumentBounds(); }, indesign,
         documentOne(id, {"set mValue to \"\"", "set mValue to page width of document preferences",
                          "set mHeight to page height of document preferences",
                          "set mValue to mValue as string & \":\" & mHeight as string",
                          "return mValue"})},
        {"InDesign count", [](zvPageEditor& e) { return e.scriptGetTextBoxCount(); }, indesign,
         documentOne(id, {"Return (get number of text frames)"})},
        {"InDesign text", [](zvPageEditor& e) { return e.scriptGetText(12); }, indesign,
         documentOne(
             id, {"set mText to every text of text frame 12 of page 1 as string", "return mText"})},
    };
    // A fresh host and editor per case, so scripts() holds only this case's script.
    for (const auto& script : scripts) {
        FakeScriptHost host;
        auto editor = script.make();
        script.call(*editor);
        ASSERT_EQ(host.scripts().size(), 1) << script.name;
        EXPECT_EQ(host.lines(), script.expected) << script.name;
        // The lines are joined, not terminated: n lines give n−1 carriage returns. The Quark count
        // case, for example, has five lines and four returns.
        EXPECT_EQ(host.scripts().at(0).count('\r'), script.expected.size() - 1) << script.name;
    }
}

// The record statement as the QuarkXPress script sends it.
const QStringList kQuarkRecordStatement{
    "set returnValue to ¬",
    "\"Type<#br#>textbox<#nl#>\" & ¬",
    "\"X<#br#>\" & mBoxX & \"<#nl#>\" & ¬",
    "\"Y<#br#>\" & mBoxY & \"<#nl#>\" & ¬",
    "\"TextFont<#br#>\" & mFont & \"<#nl#>\" & ¬",
    "\"TextSize<#br#>\" & mFontSize & \"<#nl#>\" & ¬",
    "\"Width<#br#>\" & mBoxWidth & \"<#nl#>\" & ¬",
    "\"Height<#br#>\" & mBoxHeight & \"<#nl#>\" & ¬",
    "\"ColumnCount<#br#>\" & mBoxColumnCount & \"<#nl#>\" & ¬",
    "\"Gutter<#br#>\" & mBoxGutter & \"<#nl#>\" & ¬",
    "\"VerticalJustification<#br#>\" & mBoxVerticalJustification & \"<#nl#>\" & ¬",
    "\"Justification<#br#>\" & mJustification & \"<#nl#>\" & ¬",
    "\"Leading<#br#>\" & mleading & \"<#nl#>\" & ¬",
    "\"BoxTrack<#br#>\" & mBoxTrack & \"<#nl#>\" & ¬",
    "\"Runaround<#br#>\" & mRunaround & \"<#nl#>\" & ¬",
    "\"TextOutset<#br#>\" & mOutset & \"<#nl#>\" & ¬",
    "\"TextColor<#br#>\" & mBoxTextColor & \"<#nl#>\" & ¬",
    "\"TextColorValues<#br#>\" & mBoxTextColorString & \"<#nl#>\" & ¬",
    "\"TextColorShade<#br#>\" & mBoxTextColorShade & \"<#nl#>\" & ¬",
    "\"BackgroundColor<#br#>\" & mBoxBgColor & \"<#nl#>\" & ¬",
    "\"BackgroundColorValues<#br#>\" & mBoxBgColorString & \"<#nl#>\" & ¬",
    "\"BackGroundColorShade<#br#>\" & mBoxBgColorShade & \"<#nl#>\" & ¬",
    "\"FrameWidth<#br#>\" & mBoxFrameWidth & \"<#nl#>\" & ¬",
    "\"FrameColor<#br#>\" & mBoxFrameColor & \"<#nl#>\" & ¬",
    "\"FrameColorValues<#br#>\" & mBoxFrameColorString & \"<#nl#>\" & ¬",
    "\"FrameColorShade<#br#>\" & mBoxFrameColorShade & \"<#nl#>\" & ¬",
    "\"BoxRotation<#br#>\" & mBoxRotation & \"<#nl#>\" & ¬",
    "\"BoxOpacity<#br#>\" & mBoxOpacity & \"<#nl#>\" & ¬",
    "\"BoxInset<#br#>\" & mBoxInset & \"<#nl#>\" & ¬",
    "\"BoxInsetMulti<#br#>\" & mBoxInsetsMulti & \"<#nl#>\" & ¬",
    "\"LeadingRelative<#br#>\" & mleadingRelative & \"<#nl#>\" & ¬",
    "\"CornerRadius<#br#>\" & mCornerRadius",
    "return returnValue",
    "end tell",
    "end tell",
    "end tell",
};

// The record statement as the InDesign script sends it.
const QStringList kIndesignRecordStatement{
    "set returnValue to ¬",
    "\"Type<#br#>textbox<#nl#>\" & ¬",
    "\"X<#br#>\" & mBoxX & \"<#nl#>\" & ¬",
    "\"Y<#br#>\" & mBoxY & \"<#nl#>\" & ¬",
    "\"TextFont<#br#>\" & mFont & \"<#nl#>\" & ¬",
    "\"TextSize<#br#>\" & mFontSize & \"<#nl#>\" & ¬",
    "\"Width<#br#>\" & mBoxWidth & \"<#nl#>\" & ¬",
    "\"Height<#br#>\" & mBoxHeight & \"<#nl#>\" & ¬",
    "\"ColumnCount<#br#>\" & mBoxColumnCount & \"<#nl#>\" & ¬",
    "\"Gutter<#br#>\" & mBoxGutter & \"<#nl#>\" & ¬",
    "\"VerticalJustification<#br#>\" & mBoxVerticalJustification & \"<#nl#>\" & ¬",
    "\"Justification<#br#>\" & mJustification & \"<#nl#>\" & ¬",
    "\"Leading<#br#>\" & mleading & \"<#nl#>\" & ¬",
    "\"Runaround<#br#>\" & mRunaround & \"<#nl#>\" & ¬",
    "\"TextOutset<#br#>\" & mOutset & \"<#nl#>\" & ¬",
    "\"TextColor<#br#>\" & mBoxTextColor & \"<#nl#>\" & ¬",
    "\"TextColorValues<#br#>\" & mBoxTextColorString & \"<#nl#>\" & ¬",
    "\"BoxTrack<#br#>\" & mBoxTrack & \"<#nl#>\" & ¬",
    "\"BackgroundColor<#br#>\" & mBoxBgColor & \"<#nl#>\" & ¬",
    "\"BackgroundColorValues<#br#>\" & mBoxBgColorString & \"<#nl#>\" & ¬",
    "\"FrameWidth<#br#>\" & mBoxFrameWidth & \"<#nl#>\" & ¬",
    "\"BoxInset<#br#>\" & mBoxInset & \"<#nl#>\" & ¬",
    "\"BoxInsetMulti<#br#>\" & mBoxInsetsMulti & \"<#nl#>\" & ¬",
    "\"FrameColor<#br#>\" & mBoxFrameColor & \"<#nl#>\" & ¬",
    "\"FrameColorValues<#br#>\" & mBoxFrameColorString & \"<#nl#>\" & ¬",
    "\"BoxRotation<#br#>\" & mBoxRotation & \"<#nl#>\" & ¬",
    "\"BoxOpacity<#br#>\" & mBoxOpacity & \"<#nl#>\" & ¬",
    "\"CornerRadius<#br#>\" & mCornerRadius",
    "return returnValue",
    "end tell",
    "end tell",
    "end tell",
};

// The Quark properties script is checked at fixed line positions, so adding or removing a line
// anywhere before the record statement shifts these indexes.
TEST(ImportScripts, QuarkPropertiesScript) {
    FakeScriptHost host;
    zvQuarkPageEditor editor;
    editor.scriptGetTextBoxProperties(3);
    const QStringList lines = host.lines();
    // 110 lines: the 74 before the record statement plus its 36.
    ASSERT_EQ(lines.size(), 110);
    EXPECT_EQ(lines.mid(0, 4),
              QStringList({"tell application \"QuarkXPress\"", "set ReturnList to \"\" as string",
                           "tell document 1", "set mBox to text box 3 of page 1"}));
    // The first character's reads and their defaults share one try block.
    EXPECT_EQ(lines.at(18), "try");
    EXPECT_EQ(lines.at(33), "on error");
    // The default is written with a decimal comma, as the literal text of the script.
    EXPECT_EQ(lines.at(42), "set mFontSize to \"12,0 pt\"");
    EXPECT_EQ(lines.at(44), "end try");
    // After the first-character block come the reads made in the scope of page 1.
    EXPECT_EQ(lines.at(45), "tell page 1");
    // The Quark inset goes out as a single value with a trailing ":", the form the record test
    // feeds back as "1 pt:".
    EXPECT_EQ(lines.at(70), "set mBoxInset to m1 & \":\"");
    // The rest of the script must equal the record statement exactly, including the three closing
    // tells for the page, the document and the application.
    EXPECT_EQ(lines.mid(74), kQuarkRecordStatement);
    // Every "¬" reaches the application as the one Mac Roman byte.
    EXPECT_EQ(host.scripts().at(0).count(kContinued), 31);
    // 110 lines give 109 carriage returns.
    EXPECT_EQ(host.scripts().at(0).count('\r'), 109);
}

TEST(ImportScripts, IndesignPropertiesScript) {
    FakeScriptHost host;
    zvIndesignEditor editor;
    editor.scriptGetTextBoxProperties(3);
    const QStringList lines = host.lines();
    // 147 lines: the 115 before the record statement plus its 32.
    ASSERT_EQ(lines.size(), 147);
    // InDesign addresses a text frame where Quark addresses a text box.
    EXPECT_EQ(lines.at(3), "set mBox to text frame 3 of page 1");
    // The comparison is exact, so the capitalised "End try" must stay as written.
    EXPECT_EQ(lines.at(16), "End try");
    EXPECT_EQ(lines.at(30), "End try");
    // The font is read from paragraph 1 of the story, not from the frame.
    EXPECT_EQ(lines.at(61), "set mFont to full name of applied font of paragraph 1 of mstory");
    // A frame with a single inset still gives mBoxInsetsMulti a value.
    EXPECT_EQ(lines.mid(78, 3), QStringList({"set mBoxInsetsMulti to false as string",
                                             "if (count of items of mBoxInset) > 1 then",
                                             "set m2 to item 2 of mBoxInset as string"}));
    // Only the branch taken for more than one inset sets the value to true. Otherwise the false
    // set first stands.
    EXPECT_EQ(lines.at(84), "set mBoxInsetsMulti to true as string");
    // The double space is part of the expected text, and a comparison this exact fails if it is
    // tidied away.
    EXPECT_EQ(lines.at(109),
              "set mBoxOpacity to  opacity of blending settings of transparency settings of mBox");
    EXPECT_EQ(lines.mid(115), kIndesignRecordStatement);
    // 27 is the set line plus 26 of the 27 entries.
    EXPECT_EQ(host.scripts().at(0).count(kContinued), 27);
}

// The host hands out its queued answers in the order the scripts are sent, so the calls below must
// keep the same order as the answers.
TEST(ImportScripts, AnswersAreCleanedPerScript) {
    {
        FakeScriptHost host;
        zvQuarkPageEditor editor;
        // The bounds answer loses its quotes and the " mm" on each side: "210 mm:297 mm" becomes
        // "210:297".
        host.answer("\"210 mm:297 mm\"");
        host.answer("7");
        // Quark text drops every double quote but keeps braces, so "a{b}"c" becomes a{b}c.
        host.answer("\"a{b}\"c\"");
        // The properties answer loses both the outer quotes and the quotes around the font name.
        host.answer("\"Type<#br#>textbox<#nl#>TextFont<#br#>\"Futura\"\"");
        EXPECT_EQ(editor.scriptGetDocumentBounds(), "210:297");
        EXPECT_EQ(editor.scriptGetTextBoxCount(), "7");
        EXPECT_EQ(editor.scriptGetText(1), "a{b}c");
        EXPECT_EQ(editor.scriptGetTextBoxProperties(1),
                  "Type<#br#>textbox<#nl#>TextFont<#br#>Futura");
    }
    {
        FakeScriptHost host;
        zvIndesignEditor editor;
        // The unit is stripped even when only one side carries it.
        host.answer("\"210 mm:297\"");
        // InDesign text drops braces as well as quotes, so "a{b}c" becomes abc.
        host.answer("\"a{b}c\"");
        // A list answer keeps its ", " separator once the braces and quotes are gone.
        host.answer("{\"a\", \"b\"}");
        host.answer("\"X<#br#>{1}\"");
        EXPECT_EQ(editor.scriptGetDocumentBounds(), "210:297");
        EXPECT_EQ(editor.scriptGetText(1), "abc");
        EXPECT_EQ(editor.scriptGetText(1), "a, b");
        // Only the text keeps no braces.
        EXPECT_EQ(editor.scriptGetTextBoxProperties(1), "X<#br#>{1}");
    }
}

// The current-box script names the box through an escaped literal and never uses the index it is
// given.
TEST(ImportScripts, QuarkCurrentBoxScriptNamesTheBoxInAnEscapedLiteral) {
    FakeScriptHost host;
    host.answer("\"Type:TEXT;X:10 mm\"");
    zvQuarkPageEditor editor;
    // The answer comes back without its outer quotes.
    EXPECT_EQ(editor.scriptPictureBoxProperties("Ruta \"1\" \\", 99), "Type:TEXT;X:10 mm");
    const QStringList lines = host.lines();
    EXPECT_EQ(lines.mid(0, 4), QStringList({"tell application \"QuarkXPress\"", "tell document 1",
                                            "set mBox to current box",
                                            "set name of current box to \"Ruta \\\"1\\\" \\\\\""}));
    // The index argument, 99, appears nowhere in the script.
    EXPECT_FALSE(host.scripts().at(0).contains("99"));
    // A box that another text box links into is refused with a dialog and the answer "-1".
    const qsizetype linked = lines.indexOf("if previous text box of mBox is not null then");
    ASSERT_GT(linked, 0);
    EXPECT_EQ(lines.mid(linked + 1, 3),
              QStringList({"display dialog \"Du kan inte definiera en textruta som är länkad till "
                           "från en annan textruta, länkade rutor läggs till automatiskt.\"",
                           "return \"-1\"", "end if"}));
    // This script builds its record with ":" and ";" separators, not the <#br#>/<#nl#> form.
    EXPECT_TRUE(lines.contains("\"Type:TEXT;\" & ¬"));
    EXPECT_TRUE(lines.contains("\"CornerRadius:\" & mCornerRadius"));
}

// Outside a run the stand-in has no document open, so every import script
// fails, and what comes back reads as no record.
TEST(ImportScripts, StandInWithoutDocumentAnswersAFailedScript) {
    LayoutStandIn standIn;
    ScopedScriptHost installed(&standIn);
    zvQuarkPageEditor quarkEditor;
    zvIndesignEditor indesignEditor;
    // Both editors are driven through the base class, so one loop covers the same four scripts for
    // each.
    for (zvPageEditor* editor :
         {static_cast<zvPageEditor*>(&quarkEditor), static_cast<zvPageEditor*>(&indesignEditor)}) {
        for (const QString& answer :
             {editor->scriptGetDocumentBounds(), editor->scriptGetTextBoxCount(),
              editor->scriptGetTextBoxProperties(1), editor->scriptGetText(1)}) {
            EXPECT_TRUE(answer.contains(" error: ")) << answer.toStdString();
            // Reading an error text as a record finds no keys, so every field stays empty.
            const zvAdObjectTextData box(editor, answer, 4);
            EXPECT_EQ(box.X(), "");
            EXPECT_EQ(box.textFont(), "");
        }
    }
    // The Quark current-box script fails the same way.
    EXPECT_EQ(quarkEditor.scriptPictureBoxProperties("a", 1).contains(" error: "), true);
}

// What AppleScript hands back for a record: one text value in double quotes.
QString recordAnswer(const QStringList& entries) {
    // For example, {"A<#br#>1", "B<#br#>2"} gives "A<#br#>1<#nl#>B<#br#>2" inside double quotes.
    return "\"" + entries.join("<#nl#>") + "\"";
}

// Under a Swedish locale, Quark values use decimal commas and carry units such as mm, pt, % and °.
TEST(ImportScripts, QuarkRecordBecomesATextBox) {
    LocaleScope locale{kSwedishLocale};
    FakeScriptHost host;
    host.answer(recordAnswer({
        "Type<#br#>textbox",
        "X<#br#>12,5 mm",
        "Y<#br#>20 mm",
        "TextFont<#br#>Futura Bold",
        "TextSize<#br#>14,0 pt",
        "Width<#br#>80 mm",
        "Height<#br#>30,25 mm",
        "ColumnCount<#br#>2",
        "Gutter<#br#>4,233 mm",
        "VerticalJustification<#br#>centered",
        "Justification<#br#>right justified",
        "Leading<#br#>16 pt",
        "BoxTrack<#br#>-5",
        "Runaround<#br#>item runaround",
        "TextOutset<#br#>1:2:3:4",
        "TextColor<#br#>Röd",
        "TextColorValues<#br#>0:65535:32767:0",
        "TextColorShade<#br#>80%",
        "BackgroundColor<#br#>Ingen",
        "BackgroundColorValues<#br#>0:0:0:0",
        "BackGroundColorShade<#br#>100%",
        "FrameWidth<#br#>0,5 pt",
        "FrameColor<#br#>Svart",
        "FrameColorValues<#br#>0:0:0:65535",
        "FrameColorShade<#br#>100%",
        "BoxRotation<#br#>0°",
        "BoxOpacity<#br#>100%",
        "BoxInset<#br#>1 pt:",
        "BoxInsetMulti<#br#>false",
        "LeadingRelative<#br#>true",
        "CornerRadius<#br#>0 mm",
    }));
    // The second queued answer serves the scriptGetText call below.
    host.answer("\"Rubrik\"");
    zvQuarkPageEditor editor;
    // The 9 is the ad set id the box is built for, checked below.
    zvAdObjectTextData box(&editor, editor.scriptGetTextBoxProperties(2), 9);
    box.setText(editor.scriptGetText(2));

    EXPECT_EQ(box.getAdSetId(), 9);
    EXPECT_EQ(box.text(), "Rubrik");
    // "12,5 mm" comes back without its unit, with three decimals and the locale's comma.
    EXPECT_EQ(box.X(), "12,500");
    EXPECT_EQ(box.Height(), "30,250");
    EXPECT_EQ(box.textFont(), "Futura Bold");
    EXPECT_DOUBLE_EQ(box.textSize(), 14.0);
    EXPECT_EQ(box.columnCount, 2);
    EXPECT_DOUBLE_EQ(box.gutter, 4.233);
    // "centered" reads as 1 and "right justified" as 3.
    EXPECT_EQ(box.verticalJustification, 1);
    EXPECT_EQ(box.horizontalJustification, 3);
    // "item runaround" reads as the runaround type "object".
    EXPECT_EQ(box.runaroundType, "object");
    // Of "1:2:3:4", the second component is the one that lands in outsetLeft.
    EXPECT_DOUBLE_EQ(box.outsetLeft, 2.0);
    // Components 0-65535 read as percentages.
    EXPECT_EQ(box.textColorM(), 100);
    // 32767 of 65535 is 49.998 per cent, which comes out as 50.
    EXPECT_EQ(box.textColorY(), 50);
    EXPECT_DOUBLE_EQ(box.textColorShade, 80.0);
    // The all-zero values under the colour Ingen come out as -1 here, not 0.
    EXPECT_DOUBLE_EQ(box.backgroundColorC(), -1.0);
    EXPECT_DOUBLE_EQ(box.frameColorK(), 100.0);
    // "0,5 pt" reads as 0.5 through the field's name as it stands.
    EXPECT_DOUBLE_EQ(box.frameWIdth(), 0.5);
    EXPECT_DOUBLE_EQ(box.insetTop, 1.0);
    // "1 pt:" has an empty second part, which reads as 0.
    EXPECT_DOUBLE_EQ(box.insetLeft, 0.0);
    EXPECT_FALSE(box.insetsMulti);
    // "true" in LeadingRelative sets relative leading.
    EXPECT_TRUE(box.relativeLeading);
}

// Under a locale with decimal points, InDesign values come as bare numbers with no units.
TEST(ImportScripts, IndesignRecordBecomesATextBox) {
    LocaleScope locale{kPointLocale};
    FakeScriptHost host;
    host.answer(recordAnswer({
        "Type<#br#>textbox",
        "X<#br#>10.0",
        "Y<#br#>5.5",
        "TextFont<#br#>Minion Pro Regular",
        "TextSize<#br#>9.0",
        "Width<#br#>45.25",
        "Height<#br#>20.0",
        "ColumnCount<#br#>1",
        "Gutter<#br#>4.233",
        "VerticalJustification<#br#>bottom align",
        "Justification<#br#>left justified",
        "Leading<#br#>11.0",
        "Runaround<#br#>bounding box text wrap",
        "TextOutset<#br#>-1:-1:-1:-1",
        "TextColor<#br#>Black",
        "TextColorValues<#br#>0.0:0.0:0.0:100.0",
        "BoxTrack<#br#>25.0",
        "BackgroundColor<#br#>Paper",
        "BackgroundColorValues<#br#>-1:-1:-1:-1",
        "FrameWidth<#br#>1.0",
        "BoxInset<#br#>1.0:2.0:3.0:4.0",
        "BoxInsetMulti<#br#>true",
        "FrameColor<#br#>Cyan",
        "FrameColorValues<#br#>100.0:0.0:0.0:0.0",
        "BoxRotation<#br#>0.0",
        "BoxOpacity<#br#>50.0",
        "CornerRadius<#br#>0.0",
    }));
    // The text answer loses its braces and its inner quotes, leaving "Text med citat".
    host.answer("\"Text {med} \"citat\"\"");
    zvIndesignEditor editor;
    zvAdObjectTextData box(&editor, editor.scriptGetTextBoxProperties(1), 3);
    box.setText(editor.scriptGetText(1));

    EXPECT_EQ(box.text(), "Text med citat");
    // "10.0" comes back with three decimals and the locale's point.
    EXPECT_EQ(box.X(), "10.000");
    EXPECT_EQ(box.Width(), "45.250");
    EXPECT_EQ(box.textFont(), "Minion Pro Regular");
    // "bottom align" reads as 2.
    EXPECT_EQ(box.verticalJustification, 2);
    // InDesign's own alignment table: "left justified" is justified text.
    EXPECT_EQ(box.horizontalJustification, 2);
    // "bounding box text wrap" reads as "object", the same type Quark's "item runaround" gives.
    EXPECT_EQ(box.runaroundType, "object");
    // A -1 outset component passes through unchanged.
    EXPECT_DOUBLE_EQ(box.outsetOver, -1.0);
    // Percentages already.
    EXPECT_EQ(box.textColorK(), 100);
    // The -1 colour values pass through as they are.
    EXPECT_DOUBLE_EQ(box.backgroundColorC(), -1.0);
    EXPECT_DOUBLE_EQ(box.frameColorC(), 100.0);
    EXPECT_DOUBLE_EQ(box.track, 25.0);
    // Of "1.0:2.0:3.0:4.0", the fourth component is the one that lands in insetRight.
    EXPECT_DOUBLE_EQ(box.insetRight, 4.0);
    EXPECT_TRUE(box.insetsMulti);
    EXPECT_DOUBLE_EQ(box.boxOpacity, 50.0);
    // The keys the InDesign record lacks keep a new box's values.
    EXPECT_DOUBLE_EQ(box.textColorShade, 0.0);
    // Relative leading likewise keeps a new box's value, false.
    EXPECT_FALSE(box.relativeLeading);
}

} // namespace
