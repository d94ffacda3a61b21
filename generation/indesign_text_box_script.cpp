// The InDesign text box script.
#include <QFile>
#include <QLocale>

#include "generation/indesign_editor.h"
#include "generation/script_run.h"
#include "generation/text_box_script.h"
#include "model/ad_object_text.h"
#include "model/misc.h"

namespace {

using scriptrun::line;

// A number as InDesign reads it: a point, no grouping, as few digits as give
// the value back.
QString plain(double value) {
    // QLocale::c() keeps the decimal separator a point whatever the system locale is, and
    // FloatingPointShortest drops trailing zeros, so 12.5 gives "12.5" and 12 gives "12".
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

// A bound with exactly one decimal.
QString bound(double value) {
    // Fixed notation with one decimal, so 3 gives "3.0" and 12.345 gives "12.3"; the four
    // geometric bounds of the frame are written this way.
    return QString::number(value, 'f', 1);
}

// Names of InDesign's paragraph justifications, looked up through textboxscript::nameOfCode with
// the box's horizontal justification code.
const char16_t* const kJustifications[] = {u"left align", u"center align", u"left justified",
                                           u"right align", u"fully justified"};
// Names of the frame's vertical justifications, looked up the same way with the box's vertical
// justification code.
const char16_t* const kVerticalJustifications[] = {u"top align", u"center align", u"bottom align"};

// A CMYK process swatch; the colour value list has a blank only after its
// second component.
QString makeColour(const QString& variable, const QString& name, const QString& c, const QString& m,
                   const QString& y, const QString& k) {
    // The components go into the script as the texts given, so a caller passes numbers that are
    // already formatted; the swatch is held in the AppleScript variable named by the first
    // argument.
    return line({u"set ", variable,
                 u" to make new color at beginning with properties {space:CMYK, "
                 u"name:\"",
                 name, u"\", color value:{", c, u",", m, u", ", y, u",", k, u"}, model:process}"});
}

// The four components of a colour as plain numbers.
QString makeColour(const QString& variable, const QString& name, double c, double m, double y,
                   double k) {
    // Used for background and frame colours; the text colour instead passes texts made by
    // misc::stringValue to the other overload.
    return makeColour(variable, name, plain(c), plain(m), plain(y), plain(k));
}

// The text of a box with plain text and its properties, which tagged text
// carries in its own style sheets.
void plainTextLines(QStringList& lines, const zvAdObjectTextData& box, const QString& number) {
    // The box's text goes through scriptrun::literalValue before it is put between the quotes of
    // the AppleScript string.
    lines << line(
        {u"set every text of mTempBox to \"", scriptrun::literalValue(box.text()), u"\""});
    // Every property line that follows works on mStory, the story of the new frame.
    lines << QStringLiteral("set mStory to parent story of properties of mTempBox");
    // Each setting sits in its own try block, so one that fails, such as a font InDesign does not
    // know, still leaves the other settings applied.
    lines << QStringLiteral("try");
    lines << line(
        {u"set point size of every character of mStory to \"", plain(box.textSize()), u"\""});
    lines << QStringLiteral("end try");
    lines << QStringLiteral("try");
    // AppleScript variable names ignore case, so mstory here is the same variable as mStory.
    lines << line({u"set applied font of paragraph 1 of mstory to \"",
                   scriptrun::literalValue(box.textFont()), u"\""});
    lines << QStringLiteral("end try");
    lines << QStringLiteral("try");
    // Relative leading is a percentage of the text size: size 10 with leading 120 gives 12 points;
    // otherwise the stored leading is used as it is.
    const double leading =
        box.relativeLeading ? box.textSize() * (box.leading / 100.0) : box.leading;
    lines << line({u"set leading of paragraph 1 of mStory to \"", plain(leading), u"\""});
    lines << QStringLiteral("end try");
    lines << QStringLiteral("try");
    lines << line({u"set tracking of every character of mStory to ", plain(box.track)});
    lines << QStringLiteral("end try");
    lines << QStringLiteral("try");
    // A swatch is made only when isColour accepts the four components; otherwise the characters
    // get the "None" swatch.
    if (textboxscript::isColour(box.textColorC(), box.textColorM(), box.textColorY(),
                                box.textColorK())) {
        // The index in the swatch name keeps the swatches of boxes with different indexes apart.
        const QString name = QStringLiteral("textcolor-") + number;
        lines << makeColour(QStringLiteral("mColor"), name, misc::stringValue(box.textColorC()),
                            misc::stringValue(box.textColorM()),
                            misc::stringValue(box.textColorY()),
                            misc::stringValue(box.textColorK()));
        lines << line({u"set fill color of every character of mStory to \"", name, u"\""});
    } else {
        lines << QStringLiteral("set fill color of every character of mStory to swatch \"None\"");
    }
    lines << QStringLiteral("end try");
    lines << QStringLiteral("try");
    // When nameOfCode gives no name, no justification line is written and the try block stays
    // empty.
    if (const char16_t* name =
            textboxscript::nameOfCode(kJustifications, box.horizontalJustification))
        lines << line({u"set justification of every paragraph of mStory to ", name});
    lines << QStringLiteral("end try");
}

} // namespace

// Builds one AppleScript that makes a text frame in document 1 and then sets its text, background,
// stroke, insets, vertical justification and text wrap; it runs the script and returns what the
// run gives.
QString zvIndesignEditor::scriptCreateObject(zvAdObjectTextData& box, double adWidth,
                                             double adHeight, int32_t index) {
    // InDesign's geometric bounds are ordered top, left, bottom, right, and the line below writes
    // them in that order.
    const textboxscript::Bounds bounds = textboxscript::boxBounds(box, adWidth, adHeight);
    const QString number = misc::stringValue(index);

    QStringList lines;
    lines.reserve(48);
    lines << line({u"set mTempBox to make text frame with properties {geometric bounds:{",
                   bound(bounds.top), u",", bound(bounds.left), u",", bound(bounds.bottom), u",",
                   bound(bounds.right), u"}}"});

    QString taggedFile;
    if (box.taggedText()) {
        // Without a temporary file the frame is made without its text.
        taggedFile = PrepareText(box.text());
        // When PrepareText gives no file, no place line is written, so the frame keeps no text.
        if (!taggedFile.isEmpty())
            lines << QStringLiteral("tell mTempBox to place \"%1\" as alias")
                         .arg(scriptrun::pathValue(taggedFile));
    } else {
        // Plain text is set directly, and its size, font, leading, tracking, colour and
        // justification are then applied line by line.
        plainTextLines(lines, box, number);
    }

    lines << QStringLiteral("try");
    if (textboxscript::isColour(box.backgroundColorC(), box.backgroundColorM(),
                                box.backgroundColorY(), box.backgroundColorK())) {
        const QString name = QStringLiteral("boxcolor-") + number;
        lines << makeColour(QStringLiteral("mBColor"), name, box.backgroundColorC(),
                            box.backgroundColorM(), box.backgroundColorY(), box.backgroundColorK());
        lines << line({u"set fill color of mTempBox  to \"", name, u"\""});
    } else {
        lines << QStringLiteral("set fill color of mTempBox to swatch \"None\"");
    }
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    if (textboxscript::isColour(box.frameColorC(), box.frameColorM(), box.frameColorY(),
                                box.frameColorK())) {
        const QString name = QStringLiteral("framecolor-") + number;
        lines << makeColour(QStringLiteral("mfColor"), name, box.frameColorC(), box.frameColorM(),
                            box.frameColorY(), box.frameColorK());
        lines << line({u"set stroke color of mTempBox  to \"", name, u"\""});
        // Inside alignment keeps the stroke within the frame's bounds.
        lines << QStringLiteral("set stroke alignment of mTempBox to inside alignment");
        lines << line({u"set stroke weight of mTempBox to ", plain(box.frameWIdth())});
    } else {
        // Without a frame colour the stroke gets weight 0 and the "None" swatch.
        lines << QStringLiteral("set stroke weight of mTempBox to 0");
        lines << QStringLiteral("set stroke color of mTempBox to swatch \"None\"");
    }
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    // The insets are written in the order top, left, bottom, right.
    lines << line({u"set inset spacing of text frame preferences of mTempBox to {",
                   plain(box.insetTop), u", ", plain(box.insetLeft), u", ", plain(box.insetBottom),
                   u", ", plain(box.insetRight), u"}"});
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    if (const char16_t* name =
            textboxscript::nameOfCode(kVerticalJustifications, box.verticalJustification))
        lines << line(
            {u"set vertical justification of text frame preferences of mTempBox to ", name});
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    lines << QStringLiteral("set mTempOutset to text wrap preferences of mTempBox");
    // An outsetOver of -1 turns text wrap off; any other value turns on bounding box wrap with the
    // four offsets in the order top, left, bottom, right.
    if (box.outsetOver != -1) {
        lines << QStringLiteral("set text wrap mode of mTempOutset to bounding box text wrap");
        lines << line({u"set text wrap offset of mTempOutset to {", plain(box.outsetOver), u", ",
                       plain(box.outsetLeft), u", ", plain(box.outsetUnder), u", ",
                       plain(box.outsetRight), u"}"});
    } else {
        lines << QStringLiteral("set text wrap mode of mTempOutset to none");
    }
    lines << QStringLiteral("end try");

    // documentOneLines encloses the lines in a tell block for the application and one for document
    // 1.
    const QString result =
        scriptrun::run(documentOneLines(QStringLiteral("Adobe InDesign CS5"), lines));
    // The tagged file is removed only after the run, because the place line reads it while the
    // script runs.
    if (!taggedFile.isEmpty()) QFile::remove(taggedFile);
    return result;
}
