// The scripts that read the document open in QuarkXPress for the import of
// text boxes: the page size, the number of text boxes, one box's property
// record and its text.
#include "generation/import_script_lines.h"
#include "generation/quark_page_editor.h"
#include "generation/script_run.h"
#include "model/misc.h"

namespace {

const QString kQuark = QStringLiteral("QuarkXPress");

// The box is looked up by number among the text boxes of page 1 only, so boxes on other pages are
// never read by these scripts.
QString textBoxOfPageOne(int32_t index) {
    return QStringLiteral("set mBox to text box %1 of page 1").arg(misc::stringValue(index));
}

// The left, top, width and height of the bounds of mBox, each as text.
QStringList boxBoundsLines() {
    // Each measure is coerced to a string. Unlike the page size, whose cleaning also removes "
    // mm", these values reach the record with only their double quotes removed.
    return {
        "set mBoxX to left of bounds of mBox as string",
        "set mBoxY to top of bounds of mBox as string",
        "set mBoxWidth to width of bounds of mBox as string",
        "set mBoxHeight to height of bounds of mBox as string",
    };
}

// The shade of mBox, the width, colour name and shade of its frame, its
// rotation and its opacity.
QStringList boxShadeToOpacityLines() {
    // Both the property record and the current-box list use these lines, so the six variable names
    // must stay as they are: kQuarkRecord and kCurrentBoxEntries both refer to them by name.
    return {
        "set mBoxBgColorShade to shade of mBox as string",
        "set mBoxFrameWidth to width of frame of mBox as string",
        "set mBoxFrameColor to name of color of frame of mBox",
        "set mBoxFrameColorShade to shade of frame of mBox as string",
        "set mBoxRotation to rotation of mBox as string",
        "set mBoxOpacity to opacity of mBox as string",
    };
}

// The record's entries after its type, in the order the script writes them.
const importscript::Entry kQuarkRecord[] = {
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
    {"BoxTrack", "mBoxTrack"},
    {"Runaround", "mRunaround"},
    {"TextOutset", "mOutset"},
    {"TextColor", "mBoxTextColor"},
    {"TextColorValues", "mBoxTextColorString"},
    {"TextColorShade", "mBoxTextColorShade"},
    {"BackgroundColor", "mBoxBgColor"},
    {"BackgroundColorValues", "mBoxBgColorString"},
    {"BackGroundColorShade", "mBoxBgColorShade"},
    {"FrameWidth", "mBoxFrameWidth"},
    {"FrameColor", "mBoxFrameColor"},
    {"FrameColorValues", "mBoxFrameColorString"},
    {"FrameColorShade", "mBoxFrameColorShade"},
    {"BoxRotation", "mBoxRotation"},
    {"BoxOpacity", "mBoxOpacity"},
    {"BoxInset", "mBoxInset"},
    {"BoxInsetMulti", "mBoxInsetsMulti"},
    {"LeadingRelative", "mleadingRelative"},
    {"CornerRadius", "mCornerRadius"},
};

// The entries of the current box's list after its type.
const importscript::Entry kCurrentBoxEntries[] = {
    {"X", "mBoxX"},
    {"Y", "mBoxY"},
    {"Width", "mBoxWidth"},
    {"Height", "mBoxHeight"},
    {"ColumnCount", "mBoxColumnCount"},
    {"Gutter", "mBoxGutter"},
    {"VerticalJustification", "mBoxVerticalJustification"},
    {"BackgroundColor", "mBoxBgColor"},
    {"BackGroundColorShade", "mBoxBgColorShade"},
    {"FrameWidth", "mBoxFrameWidth"},
    {"FrameColor", "mBoxFrameColor"},
    {"FrameColorShade", "mBoxFrameColorShade"},
    {"BoxRotation", "mBoxRotation"},
    {"BoxOpacity", "mBoxOpacity"},
    {"CornerRadius", "mCornerRadius"},
};

} // namespace

// The width comes first, then a colon and the height. If the application reports "210 mm" and "297
// mm", the answer after cleaning reads 210:297.
QString zvQuarkPageEditor::scriptGetDocumentBounds() {
    return scriptrun::run(documentOneLines(kQuark,
                                           {
                                               "set mValue to \"\"",
                                               "set mValue to page width as string",
                                               "set mHeight to page height as string",
                                               "set mValue to mValue & \":\" & mHeight",
                                               "return mValue",
                                           }),
                          scriptrun::Cleaning::quotesAndMillimetres);
}

// "every text of mBox" reads the box's whole text as one value. Quotes around it are stripped by
// the cleaning, so a text that itself contains double quotes loses them too.
QString zvQuarkPageEditor::scriptGetText(int32_t boxNumber) {
    // A box whose text cannot be read answers the empty text; a missing box
    // fails the script.
    return scriptrun::run(documentOneLines(kQuark,
                                           {
                                               textBoxOfPageOne(boxNumber),
                                               "try",
                                               "set mText to every text of mBox",
                                               "on error",
                                               "Return \"\"",
                                               "end try",
                                               "return mText",
                                           }),
                          scriptrun::Cleaning::quotes);
}

// The count is asked of document 1, whereas scriptGetText and scriptGetTextBoxProperties address
// text boxes of page 1 by number.
QString zvQuarkPageEditor::scriptGetTextBoxCount() {
    return scriptrun::run(documentOneLines(kQuark, {"Return (number of text boxes)"}),
                          scriptrun::Cleaning::quotes);
}

QString zvQuarkPageEditor::scriptGetTextBoxProperties(int32_t boxNumber) {
    // mBox is set by the box line that propertiesScript receives, so this body may use it from its
    // first line. The text colour reuses mCF to mKF only after the frame colour string has been
    // built from them, so the frame values are not disturbed. Every text variable that
    // kQuarkRecord names is assigned on both paths of the try block.
    QStringList body{
        // Box colour.
        "set mBoxBgColor to name of color of mBox",
        "set mBoxBgColorValues to CMYK color value of color spec mBoxBgColor",
        "set mC to item 1 of mBoxBgColorValues",
        "set mM to item 2 of mBoxBgColorValues",
        "set mYl to item 3 of mBoxBgColorValues",
        "set mK to item 4 of mBoxBgColorValues",
        "set mBoxBgColorString to mC & \":\" & mM & \":\" & mYl & \":\" & mK as string",
        // Frame colour.
        "set mBoxFrameColor to name of color of frame of mBox",
        "set mBoxFrameColorValues to CMYK color value of color spec mBoxFrameColor",
        "set mCF to item 1 of mBoxFrameColorValues",
        "set mMF to item 2 of mBoxFrameColorValues",
        "set mYF to item 3 of mBoxFrameColorValues",
        "set mKF to item 4 of mBoxFrameColorValues",
        "set mBoxFrameColorString to mCF & \":\" & mMF & \":\" & mYF & \":\" & mKF as string",
        // The first character and paragraph, which a box without text lacks:
        // then all of them take their defaults together.
        "try",
        "set mBoxTextColor to name of color of character 1 of mBox",
        "set mBoxTrack to track of character 1 of mBox as string",
        "set mBoxTextColorValues to CMYK color value of color spec mBoxTextColor",
        "set mCF to item 1 of mBoxTextColorValues",
        "set mMF to item 2 of mBoxTextColorValues",
        "set mYF to item 3 of mBoxTextColorValues",
        "set mKF to item 4 of mBoxTextColorValues",
        "set mBoxTextColorString to mCF & \":\" & mMF & \":\" & mYF & \":\" & mKF as string",
        "set mBoxTextColorShade to shade of character 1 of mBox as string",
        "set mJustification to justification of paragraph 1 of mBox",
        "set mleading to leading of paragraph 1 of mBox as string",
        "set mleadingRelative to relative leading of paragraph 1 of mBox as string",
        "set mFont to font of character 1 of mBox",
        "set mFontSize to size of character 1 of mBox as string",
        "on error",
        "set mBoxTextColor to \"mBlack\"",
        "set mBoxTrack to \"0\"",
        "set mBoxTextColorValues to \"0:0:0:100\"",
        "set mleadingRelative to false",
        "set mBoxTextColorShade to \"100%\" as string",
        "set mJustification to \"Left justified\"",
        "set mleading to \"0 pt\"",
        "set mFont to \"Helvetica\"",
        "set mFontSize to \"12,0 pt\"",
        "set mBoxTextColorString to \"\"",
        "end try",
        // Geometry and settings of the box.
        "tell page 1",
        "set mTempOutset to text outset of mBox as list",
        "set mOutset to (coerce item 1 to number) of mTempOutset & \":\" & (coerce item 2 to "
        "number) of mTempOutset & \":\" & (coerce item 3 to number) of mTempOutset & \":\" & "
        "(coerce item 4 to number) of mTempOutset as string",
        "set mRunaround to runaround of mBox",
    };
    // Bounds, columns, gutter and vertical justification come first, then the shared
    // shade-to-opacity lines, then the insets. Each variable is assigned before the script reaches
    // the record that reads it.
    body << boxBoundsLines() << QStringList{
        "set mBoxColumnCount to columns of mBox",
        "set mBoxGutter to gutter of mBox as string",
        "set mBoxVerticalJustification to vertical justification of mBox",
    } << boxShadeToOpacityLines() << QStringList{
        // Four insets, or a single one followed by ":".
        "set mBoxInset to (text inset of mBox) as list",
        "set m1 to item 1 of mBoxInset as string",
        "if (count of items of mBoxInset) > 1 then",
        "set m2 to item 2 of mBoxInset as string",
        "set m3 to item 3 of mBoxInset as string",
        "set m4 to item 4 of mBoxInset as string",
        "set mBoxInset to m1 & \":\" & m2 & \":\" & m3 & \":\" & m4",
        "else",
        "set mBoxInset to m1 & \":\"",
        "end if",
        "set mBoxInsetsMulti to multiple insets of mBox as string",
        "set mCornerRadius to corner radius of mBox as string",
    };
    // The record's keys and their variables come from kQuarkRecord. Adding a property therefore
    // needs both a line in the body that sets its variable and an entry in that table.
    return scriptrun::run(importscript::propertiesScript(tellApplication(kQuark),
                                                         textBoxOfPageOne(boxNumber), body,
                                                         kQuarkRecord),
                          scriptrun::Cleaning::quotes);
}

// This works on the application's current box, not on a box chosen by number.
QString zvQuarkPageEditor::scriptPictureBoxProperties(const QString& name, int32_t) {
    // The name is escaped by literalValue so it can sit inside the quoted AppleScript string. It
    // is set first, so the box is renamed even when the linked-box test below returns -1.
    QStringList lines{
        "set mBox to current box",
        QStringLiteral("set name of current box to \"%1\"").arg(scriptrun::literalValue(name)),
    };
    // The linked-box test comes after the bounds and before the other settings. A box that another
    // text box flows into gets a dialog and ends the script with -1, and nothing else is answered.
    lines << boxBoundsLines()
          << QStringList{
                 // A box that another text box flows into is not taken.
                 "if previous text box of mBox is not null then",
                 "display dialog \"Du kan inte definiera en textruta som är länkad till från "
                 "en annan textruta, länkade rutor läggs till automatiskt.\"",
                 "return \"-1\"",
                 "end if",
                 "set mBoxColumnCount to columns of mBox",
                 "set mBoxGutter to gutter of mBox as string",
                 "set mBoxVerticalJustification to vertical justification of mBox",
                 "set mBoxBgColor to name of color of mBox",
             };
    // Shade, frame, rotation and opacity come from the shared lines, so their names match the ones
    // kCurrentBoxEntries lists.
    lines << boxShadeToOpacityLines()
          << QStringList{
                 "set mCornerRadius to corner radius of mBox as string",
             };
    // Unlike the property record, this list has no font, text colour, leading, inset or outset
    // entries. It reads only the variables set above.
    lines << importscript::returnValueLines(QStringLiteral("TEXT"), kCurrentBoxEntries,
                                            QStringLiteral(":"), QStringLiteral(";"));
    lines << "return returnValue";
    // The lines run inside "tell document 1", and only double quotes are cleaned from the answer.
    return scriptrun::run(documentOneLines(kQuark, lines), scriptrun::Cleaning::quotes);
}
