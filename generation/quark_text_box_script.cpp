// The QuarkXPress text box script.
#include "generation/quark_page_editor.h"
#include "generation/script_run.h"
#include "generation/text_box_script.h"
#include "model/ad_object_text.h"
#include "model/misc.h"

namespace {

using scriptrun::line;
using scriptrun::literalValue;

// Index i holds the name for code i. nameOfCode answers null for a code outside the table, and
// then the try block is written without a set line.
const char16_t* const kVerticalJustifications[] = {u"top justified", u"centered",
                                                   u"bottom justified"};
// Codes 0-4 give the same names that getJustificationInput turns back into 0-4, so a value read
// from a box and written again keeps its alignment.
const char16_t* const kJustifications[] = {u"left justified", u"centered", u"fully justified",
                                           u"right justified", u"force"};

// Four measures as QuarkXPress reads them in a list: quoted, with " pt".
QString pointList(double a, double b, double c, double d) {
    // Each value is formatted by misc::format2 and followed by " pt". The list keeps the order of
    // the arguments, which callers pass as top or over, left, bottom or under, and right.
    return line({u"{\"", misc::format2(a), u" pt\", \"", misc::format2(b), u" pt\", \"",
                 misc::format2(c), u" pt\", \"", misc::format2(d), u" pt\"}"});
}

// Components are written as the integers given, so callers convert percentages with getColorValue
// first. The box lines later refer to the spec by this name.
QString colourSpec(const QString& name, int32_t c, int32_t m, int32_t y, int32_t k) {
    // The line ends with a blank after its closing brace.
    return line({u"make new color spec at beginning with properties {name:\"", name,
                 u"\", CMYK color value:{", misc::stringValue(c), u", ", misc::stringValue(m),
                 u", ", misc::stringValue(y), u", ", misc::stringValue(k), u"}} "});
}

// The box's vertical alignment, runaround and text outset, text insets and
// horizontal alignment, each in a try block of its own.
void layoutLines(QStringList& lines, const zvAdObjectTextData& box) {
    // Each setting sits in its own try block, so one that the application refuses does not stop
    // the others or the script.
    lines << QStringLiteral("try");
    if (const char16_t* name =
            textboxscript::nameOfCode(kVerticalJustifications, box.verticalJustification))
        lines << line({u"set vertical justification of mTempBox to ", name});
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    // Only "object" and "item runaround", in any letter case, give item runaround. Every other
    // value, including the empty text, gives none runaround.
    const bool runaround = misc::sameText(box.runaroundType, QLatin1String("object")) ||
                           misc::sameText(box.runaroundType, QLatin1String("item runaround"));
    lines << (runaround ? QStringLiteral("set runaround of mTempBox to item runaround")
                        : QStringLiteral("set runaround of mTempBox to none runaround"));
    // The outset list goes over, left, under, right, matching the multiple-inset list's top, left,
    // bottom, right.
    lines << line({u"set text outset of mTempBox to ",
                   pointList(box.outsetOver, box.outsetLeft, box.outsetUnder, box.outsetRight),
                   u" "});
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    if (box.insetsMulti) {
        lines << QStringLiteral("set multiple insets of mTempBox to true");
        lines << line({u"set text inset of mTempBox to ",
                       pointList(box.insetTop, box.insetLeft, box.insetBottom, box.insetRight),
                       u" "});
    } else {
        // With a single inset only insetTop is written, and the other three inset fields are
        // ignored.
        lines << QStringLiteral("set multiple insets of mTempBox to false");
        lines << line({u"set text inset of mTempBox to \"", misc::format2(box.insetTop), u" pt\""});
    }
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    // This runs for tagged text too, after the text is placed, and it applies to every story of
    // the box.
    if (const char16_t* name =
            textboxscript::nameOfCode(kJustifications, box.horizontalJustification))
        lines << line({u"set justification of every story of mTempBox to ", name});
    lines << QStringLiteral("end try");
}

} // namespace

// The text of a box with plain text and its typography, which tagged text
// carries in its own tags.
void zvQuarkPageEditor::plainTextLines(QStringList& lines, const zvAdObjectTextData& box,
                                       const QString& textColour) const {
    // The text is placed first, so the style, size, colour, font and tracking lines below apply to
    // the text style ranges it forms.
    lines << line({u"set every text of mTempBox to \"", literalValue(box.text()), u"\""});
    if (box.textBold())
        lines << QStringLiteral("try")
              << QStringLiteral("set style of every text style range of mTempBox to bold")
              << QStringLiteral("end try");
    // When both flags are set, the italic line runs after the bold one.
    if (box.textItalic())
        lines << QStringLiteral("try")
              << QStringLiteral("set style of every text style range of mTempBox to italic")
              << QStringLiteral("end try");
    lines << QStringLiteral("try");
    lines << line({u"set size of every text style range of mTempBox to \"",
                   misc::format3(box.textSize()), u"\""});
    lines << QStringLiteral("end try");
    // A text without colour keeps the application's: a colour spec of
    // negative components would stop the script outside any try block.
    const bool coloured = textboxscript::isColour(box.textColorC(), box.textColorM(),
                                                  box.textColorY(), box.textColorK());
    if (coloured)
        lines << colourSpec(textColour, getColorValue(box.textColorC()),
                            getColorValue(box.textColorM()), getColorValue(box.textColorY()),
                            getColorValue(box.textColorK()));
    lines << QStringLiteral("try");
    // The shade is set only together with the colour, so an uncoloured text also keeps its shade.
    if (coloured) {
        lines << line(
            {u"set color of every text style range of mTempBox to \"", textColour, u"\""});
        lines << line({u"set shade of every text style range of mTempBox to \"",
                       misc::format3(box.textColorShade), u"\""});
    }
    lines << QStringLiteral("end try");
    lines << QStringLiteral("try");
    lines << line({u"set font of every text style range of mTempBox to \"",
                   literalValue(box.textFont()), u"\""});
    lines << QStringLiteral("end try");
    lines << QStringLiteral("try");
    lines << line({u"set track of every text of mTempBox to \"", misc::format3(box.track), u"\""});
    lines << QStringLiteral("end try");
    lines << QStringLiteral("try");
    // Relative leading is switched on or off before the value is set. The value is coerced from
    // "<n>pt" into leading units, held in mlead, and then given to every paragraph.
    lines << (box.relativeLeading
                  ? QStringLiteral("set relative leading of every paragraph of mTempBox to true")
                  : QStringLiteral("set relative leading of every paragraph of mTempBox to false"));
    lines << line(
        {u"copy (coerce \"", misc::format3(box.leading), u"pt\" to leading units) to mlead"});
    lines << QStringLiteral("set leading of every paragraph of mTempBox to mlead");
    lines << QStringLiteral("end try");
}

// The box's background colour, or none, and its frame.
void zvQuarkPageEditor::boxColourLines(QStringList& lines, const zvAdObjectTextData& box,
                                       const QString& boxColour, const QString& frameColour) const {
    // Background and frame components pass through misc::toInt32 before getColorValue, while the
    // text colour's go in directly. Without a colour, the box gets the colour named "Ingen".
    if (textboxscript::isColour(box.backgroundColorC(), box.backgroundColorM(),
                                box.backgroundColorY(), box.backgroundColorK())) {
        lines << colourSpec(boxColour, getColorValue(misc::toInt32(box.backgroundColorC())),
                            getColorValue(misc::toInt32(box.backgroundColorM())),
                            getColorValue(misc::toInt32(box.backgroundColorY())),
                            getColorValue(misc::toInt32(box.backgroundColorK())));
        lines << line({u"set color of mTempBox to \"", boxColour, u"\""});
        lines << line(
            {u"set shade of mTempBox to \"", misc::format3(box.backGroundColorShade), u"\""});
    } else {
        lines << QStringLiteral("set color of mTempBox to \"Ingen\"");
    }

    // A frame without colour keeps the application's, as the text does.
    const bool framed = textboxscript::isColour(box.frameColorC(), box.frameColorM(),
                                                box.frameColorY(), box.frameColorK());
    if (framed)
        lines << colourSpec(frameColour, getColorValue(misc::toInt32(box.frameColorC())),
                            getColorValue(misc::toInt32(box.frameColorM())),
                            getColorValue(misc::toInt32(box.frameColorY())),
                            getColorValue(misc::toInt32(box.frameColorK())));
    // The frame width is set whether or not the frame has a colour, and outside any try block.
    lines << line(
        {u"set width of frame of mTempBox to \"", misc::format3(box.frameWIdth()), u"pt\""});
    if (framed) {
        lines << line({u"set color of frame of mTempBox to \"", frameColour, u"\""});
        lines << line(
            {u"set shade of frame of mTempBox to \"", misc::format3(box.FrameColorShade), u"\""});
    }
}

QString zvQuarkPageEditor::scriptCreateObject(zvAdObjectTextData& box, double adWidth,
                                              double adHeight, int32_t index) {
    // The bounds come from the box and the ad size and go into the make line in the order top,
    // left, bottom, right.
    const textboxscript::Bounds bounds = textboxscript::boxBounds(box, adWidth, adHeight);
    // The index keeps the colour spec names of different boxes apart within one document.
    const QString number = misc::stringValue(index);

    QStringList lines;
    lines.reserve(48);
    lines << tellApplication(QStringLiteral("QuarkXPress"));
    lines << QStringLiteral("set import styles to true");
    lines << QStringLiteral("set oldDelimiters to AppleScript's text item delimiters");
    lines << QStringLiteral("set AppleScript's text item delimiters to \":\"");
    lines << QStringLiteral("tell document 1");
    lines << QStringLiteral("set AppleScript's text item delimiters to oldDelimiters");
    lines << line({u"set mTempBox to make new text box at beginning with properties {bounds:{\"",
                   misc::format3(bounds.top), u"\", \"", misc::format3(bounds.left), u"\", \"",
                   misc::format3(bounds.bottom), u"\", \"", misc::format3(bounds.right), u"\"}}"});

    // Tagged text is written to a temporary XPress Tags file and imported through an alias, while
    // plain text is set directly with its typography.
    if (box.taggedText()) {
        // Without a temporary file the box is made without its text.
        const QString file = getTemporaryTextFile(box.text());
        if (!file.isEmpty())
            lines << QStringLiteral("set every text of mTempBox to alias {\"%1\"}")
                         .arg(scriptrun::pathValue(file));
    } else {
        plainTextLines(lines, box, QStringLiteral("textcolor-") + number);
    }
    // Layout and colours follow for both kinds of text, so tagged text also gets the box's
    // alignment, insets and colours.
    layoutLines(lines, box);
    boxColourLines(lines, box, QStringLiteral("boxcolor-") + number,
                   QStringLiteral("framecolor-") + number);
    // The two end tells close document 1 and then the application, matching the two tell lines
    // above.
    lines << QStringLiteral("end tell");
    lines << QStringLiteral("end tell");
    return scriptrun::run(lines);
}
