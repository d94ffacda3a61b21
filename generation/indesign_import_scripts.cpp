// The scripts that read the document open in InDesign for the import of text
// boxes: the page size, the number of text frames, one frame's property record
// and its text.
#include "generation/import_script_lines.h"
#include "generation/indesign_editor.h"
#include "generation/script_run.h"
#include "model/misc.h"

namespace {

const QString kIndesign = QStringLiteral("Adobe InDesign CS5");

// The record's entries after its type, in the order the script writes them.
const importscript::Entry kIndesignRecord[] = {
    {"X", "mBoxX"},
    {"Y", "mBoxY"},
    {"TextFont", "mFont"},
    {"TextSize", "mFontSize"},
    {"Width", "mBoxWidth"},
    {"Height", "mBoxHeight"},
    {"ColumnCount", "mBoxColumnCount"},
    {"Gutter", "mBoxGutter"},
    {"VerticalJustification", "mBoxVerticalJustification"},
    {"Justification", "mJustification"},
    {"Leading", "mleading"},
    {"Runaround", "mRunaround"},
    {"TextOutset", "mOutset"},
    {"TextColor", "mBoxTextColor"},
    {"TextColorValues", "mBoxTextColorString"},
    {"BoxTrack", "mBoxTrack"},
    {"BackgroundColor", "mBoxBgColor"},
    {"BackgroundColorValues", "mBoxBgColorString"},
    {"FrameWidth", "mBoxFrameWidth"},
    {"BoxInset", "mBoxInset"},
    {"BoxInsetMulti", "mBoxInsetsMulti"},
    {"FrameColor", "mBoxFrameColor"},
    {"FrameColorValues", "mBoxFrameColorString"},
    {"BoxRotation", "mBoxRotation"},
    {"BoxOpacity", "mBoxOpacity"},
    {"CornerRadius", "mCornerRadius"},
};

// The frame's fill and stroke: their swatch names and their values as
// "c:m:y:k".
QStringList fillAndStrokeLines() {
    return {
        // The fill; a colour of fewer than four values reads as -1 four times.
        "set mBoxBgColor to name of fill color of mBox",
        "set mBoxBgColorValues to color value of fill color of mBox as list",
        "try",
        "set mC to item 1 of mBoxBgColorValues",
        "set mM to item 2 of mBoxBgColorValues",
        "set mYl to item 3 of mBoxBgColorValues",
        "set mK to item 4 of mBoxBgColorValues",
        "on error",
        "set mC to -1",
        "set mM to -1",
        "set mYl to -1",
        "set mK to -1",
        "End try",
        "set mBoxBgColorString to mC & \":\" & mM & \":\" & mYl & \":\" & mK as string",
        // The stroke, likewise.
        "set mBoxFrameColor to name of stroke color of mBox",
        "set mBoxFrameColorValues to color value of stroke color of mBox as list",
        "try",
        "set mCF to item 1 of mBoxFrameColorValues",
        "set mMF to item 2 of mBoxFrameColorValues",
        "set mYF to item 3 of mBoxFrameColorValues",
        "set mKF to item 4 of mBoxFrameColorValues",
        "on error",
        "set mCF to -1",
        "set mMF to -1",
        "set mYF to -1",
        "set mKF to -1",
        "End try",
        "set mBoxFrameColorString to mCF & \":\" & mMF & \":\" & mYF & \":\" & mKF as string",
    };
}

// The text's colour, alignment, leading, font, size and tracking, read from
// the frame's story.
QStringList storyLines() {
    return {
        // The story; every read through it below has a default.
        "try",
        "set mStory to parent story of properties of mBox",
        "on error",
        "set mStory to \"\"",
        "end try",
        "try",
        "set mBoxTextColor to name of fill color of character 1 of mStory",
        "set mBoxTextColorValues to color value of fill color of character 1 of mStory",
        "set mCF to item 1 of mBoxTextColorValues",
        "set mMF to item 2 of mBoxTextColorValues",
        "set mYF to item 3 of mBoxTextColorValues",
        "set mKF to item 4 of mBoxTextColorValues",
        "set mBoxTextColorString to mCF & \":\" & mMF & \":\" & mYF & \":\" & mKF as string",
        "on error",
        "set mBoxTextColorString to \"\"",
        "set mBoxTextColor to \"mBlack\"",
        "set mBoxTextColorShade to \"100%\" as string",
        "end try",
        "try",
        "set mJustification to justification of paragraph 1 of mStory",
        "on error",
        "set mJustification to \"Left justified\"",
        "end try",
        "try",
        "set mleading to leading of paragraph 1 of mStory as string",
        "on error",
        "set mleading to \"10 pt\"",
        "end try",
        "try",
        "set mFont to full name of applied font of paragraph 1 of mstory",
        "on error",
        "set mFont to \"Helvetica\"",
        "end try",
        "try",
        "set mFontSize to point size of character 1 of mStory",
        "on error",
        "set mFontSize to \"12,0 pt\"",
        "end try",
        "try",
        "set mBoxTrack to tracking of character 1 of mStory",
        "on error",
        "set mBoxTrack to 0",
        "end try",
    };
}

// The insets and the text wrap. The first line opens the tell block on page 1
// that the record's lines close.
QStringList insetAndWrapLines() {
    return {
        // Insets: four, or a single one followed by ":". The record always
        // carries mBoxInsetsMulti, so it is set before the branch that may
        // make it true; unset, a frame with one inset would fail the script.
        "tell page 1",
        "set mBoxInset to inset spacing of properties of text frame preferences of mBox",
        "set m1 to item 1 of mBoxInset as string",
        "set mBoxInsetsMulti to false as string",
        "if (count of items of mBoxInset) > 1 then",
        "set m2 to item 2 of mBoxInset as string",
        "set m3 to item 3 of mBoxInset as string",
        "set m4 to item 4 of mBoxInset as string",
        "set mBoxInset to m1 & \":\" & m2 & \":\" & m3 & \":\" & m4",
        "set mBoxInsetsMulti to true as string",
        "else",
        "set mBoxInset to m1 & \":\"",
        "end if",
        // Text wrap: no offset reads as -1 four times.
        "set mTempOutset to text wrap preferences of mBox",
        "set mAllOutset to text wrap offset of mTempOutset",
        "if mAllOutset is equal to nothing then",
        "set mOutset to -1 & \":\" & -1 & \":\" & -1 & \":\" & -1 as string",
        "Else",
        "set mOutset to item 1 of mAllOutset & \":\" & item 2 of mAllOutset & \":\" & item 3 of "
        "mAllOutset & \":\" & item 4 of mAllOutset as string",
        "End if",
        "set mRunaround to text wrap mode of mTempOutset",
    };
}

// The frame's place and size, columns, stroke weight, rotation, opacity and
// corner radius.
QStringList boundsAndFrameLines() {
    return {
        // Geometric bounds are top, left, bottom, right.
        "set mBoxX to item 2 of geometric bounds of mBox as string",
        "set mBoxY to item 1 of geometric bounds of mBox as string",
        "set mTmpBoxX to item 2 of geometric bounds of mBox",
        "set mTmpBoxW to item 4 of geometric bounds of mBox",
        "set mBoxWidth to mTmpBoxW - mTmpBoxX",
        "set mTmpBoxY to item 1 of geometric bounds of mBox",
        "set mTmpBoxH to item 3 of geometric bounds of mBox",
        "set mBoxHeight to mTmpBoxH - mTmpBoxY",
        "set mBoxColumnCount to text column count of properties of text frame preferences of "
        "mBox",
        "set mBoxGutter to text column gutter of properties of text frame preferences of mBox",
        "set mBoxVerticalJustification to vertical justification of properties of text frame "
        "preferences of mBox",
        "set mBoxFrameWidth to stroke weight of properties of mBox",
        "set mBoxRotation to absolute rotation angle of mBox as string",
        "set mBoxOpacity to  opacity of blending settings of transparency settings of mBox",
        "if top left corner option of properties of mBox is equal to none then",
        "set mCornerRadius to 0.0",
        "else",
        "set mCornerRadius to top left corner radius of properties of mBox",
        "end if",
    };
}

} // namespace

QString zvIndesignEditor::scriptGetDocumentBounds() {
    return scriptrun::run(
        documentOneLines(kIndesign,
                         {
                             "set mValue to \"\"",
                             "set mValue to page width of document preferences",
                             "set mHeight to page height of document preferences",
                             "set mValue to mValue as string & \":\" & mHeight as string",
                             "return mValue",
                         }),
        scriptrun::Cleaning::quotesAndMillimetres);
}

QString zvIndesignEditor::scriptGetText(int32_t boxNumber) {
    return scriptrun::run(
        documentOneLines(
            kIndesign,
            {
                QStringLiteral("set mText to every text of text frame %1 of page 1 as string")
                    .arg(misc::stringValue(boxNumber)),
                "return mText",
            }),
        scriptrun::Cleaning::quotesAndBraces);
}

QString zvIndesignEditor::scriptGetTextBoxCount() {
    return scriptrun::run(documentOneLines(kIndesign, {"Return (get number of text frames)"}),
                          scriptrun::Cleaning::quotes);
}

QString zvIndesignEditor::scriptGetTextBoxProperties(int32_t boxNumber) {
    const QStringList body =
        fillAndStrokeLines() + storyLines() + insetAndWrapLines() + boundsAndFrameLines();
    return scriptrun::run(
        importscript::propertiesScript(
            tellApplication(kIndesign),
            QStringLiteral("set mBox to text frame %1 of page 1").arg(misc::stringValue(boxNumber)),
            body, kIndesignRecord),
        scriptrun::Cleaning::quotes);
}
