// The QuarkXPress text box script.
#include "generation/quark_page_editor.h"
#include "generation/script_run.h"
#include "generation/text_box_script.h"
#include "model/ad_object_text.h"
#include "model/misc.h"

namespace {

using scriptrun::literalValue;

const char* const kVerticalJustifications[] = {"top justified", "centered", "bottom justified"};
const char* const kJustifications[] = {"left justified", "centered", "fully justified",
                                       "right justified", "force"};

// Four measures as QuarkXPress reads them in a list: quoted, with " pt".
QString pointList(double a, double b, double c, double d) {
    return QStringLiteral("{\"%1 pt\", \"%2 pt\", \"%3 pt\", \"%4 pt\"}")
        .arg(misc::format2(a), misc::format2(b), misc::format2(c), misc::format2(d));
}

QString colourSpec(const QString& name, int32_t c, int32_t m, int32_t y, int32_t k) {
    // The line ends with a blank after its closing brace.
    return QStringLiteral("make new color spec at beginning with properties {name:\"%1\", CMYK "
                          "color value:{%2, %3, %4, %5}} ")
        .arg(name, misc::stringValue(c), misc::stringValue(m), misc::stringValue(y),
             misc::stringValue(k));
}

} // namespace

QString zvQuarkPageEditor::scriptCreateObject(zvAdObjectTextData& box, double adWidth,
                                              double adHeight, int32_t index) {
    const textboxscript::Bounds bounds = textboxscript::boxBounds(box, adWidth, adHeight);
    const QString number = misc::stringValue(index);
    const QString textColour = QStringLiteral("textcolor-") + number;
    const QString boxColour = QStringLiteral("boxcolor-") + number;
    const QString frameColour = QStringLiteral("framecolor-") + number;

    QStringList lines;
    lines << tellApplication(QStringLiteral("QuarkXPress"));
    lines << QStringLiteral("set import styles to true");
    lines << QStringLiteral("set oldDelimiters to AppleScript's text item delimiters");
    lines << QStringLiteral("set AppleScript's text item delimiters to \":\"");
    lines << QStringLiteral("tell document 1");
    lines << QStringLiteral("set AppleScript's text item delimiters to oldDelimiters");
    lines << QStringLiteral("set mTempBox to make new text box at beginning with properties "
                            "{bounds:{\"%1\", \"%2\", \"%3\", \"%4\"}}")
                 .arg(misc::format3(bounds.top), misc::format3(bounds.left),
                      misc::format3(bounds.bottom), misc::format3(bounds.right));

    if (box.taggedText()) {
        // Without a temporary file the box is made without its text.
        const QString file = getTemporaryTextFile(box.text());
        if (!file.isEmpty())
            lines << QStringLiteral("set every text of mTempBox to alias {\"%1\"}")
                         .arg(scriptrun::pathValue(file));
    } else {
        lines
            << QStringLiteral("set every text of mTempBox to \"%1\"").arg(literalValue(box.text()));
        if (box.textBold())
            lines << QStringLiteral("try")
                  << QStringLiteral("set style of every text style range of mTempBox to bold")
                  << QStringLiteral("end try");
        if (box.textItalic())
            lines << QStringLiteral("try")
                  << QStringLiteral("set style of every text style range of mTempBox to italic")
                  << QStringLiteral("end try");
        lines << QStringLiteral("try");
        lines << QStringLiteral("set size of every text style range of mTempBox to \"%1\"")
                     .arg(misc::format3(box.textSize()));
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
        if (coloured) {
            lines << QStringLiteral("set color of every text style range of mTempBox to \"%1\"")
                         .arg(textColour);
            lines << QStringLiteral("set shade of every text style range of mTempBox to \"%1\"")
                         .arg(misc::format3(box.textColorShade));
        }
        lines << QStringLiteral("end try");
        lines << QStringLiteral("try");
        lines << QStringLiteral("set font of every text style range of mTempBox to \"%1\"")
                     .arg(literalValue(box.textFont()));
        lines << QStringLiteral("end try");
        lines << QStringLiteral("try");
        lines << QStringLiteral("set track of every text of mTempBox to \"%1\"")
                     .arg(misc::format3(box.track));
        lines << QStringLiteral("end try");
        lines << QStringLiteral("try");
        lines << QStringLiteral("set relative leading of every paragraph of mTempBox to %1")
                     .arg(box.relativeLeading ? QStringLiteral("true") : QStringLiteral("false"));
        lines << QStringLiteral("copy (coerce \"%1pt\" to leading units) to mlead")
                     .arg(misc::format3(box.leading));
        lines << QStringLiteral("set leading of every paragraph of mTempBox to mlead");
        lines << QStringLiteral("end try");
    }

    lines << QStringLiteral("try");
    if (const char* name =
            textboxscript::nameOfCode(kVerticalJustifications, box.verticalJustification))
        lines << QStringLiteral("set vertical justification of mTempBox to %1")
                     .arg(QLatin1String(name));
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    const bool runaround = misc::sameText(box.runaroundType, QLatin1String("object")) ||
                           misc::sameText(box.runaroundType, QLatin1String("item runaround"));
    lines << QStringLiteral("set runaround of mTempBox to %1")
                 .arg(runaround ? QStringLiteral("item runaround")
                                : QStringLiteral("none runaround"));
    lines << QStringLiteral("set text outset of mTempBox to %1 ")
                 .arg(pointList(box.outsetOver, box.outsetLeft, box.outsetUnder, box.outsetRight));
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    if (box.insetsMulti) {
        lines << QStringLiteral("set multiple insets of mTempBox to true");
        lines << QStringLiteral("set text inset of mTempBox to %1 ")
                     .arg(pointList(box.insetTop, box.insetLeft, box.insetBottom, box.insetRight));
    } else {
        lines << QStringLiteral("set multiple insets of mTempBox to false");
        lines << QStringLiteral("set text inset of mTempBox to \"%1 pt\"")
                     .arg(misc::format2(box.insetTop));
    }
    lines << QStringLiteral("end try");

    lines << QStringLiteral("try");
    if (const char* name = textboxscript::nameOfCode(kJustifications, box.horizontalJustification))
        lines << QStringLiteral("set justification of every story of mTempBox to %1")
                     .arg(QLatin1String(name));
    lines << QStringLiteral("end try");

    if (textboxscript::isColour(box.backgroundColorC(), box.backgroundColorM(),
                                box.backgroundColorY(), box.backgroundColorK())) {
        lines << colourSpec(boxColour, getColorValue(misc::toInt32(box.backgroundColorC())),
                            getColorValue(misc::toInt32(box.backgroundColorM())),
                            getColorValue(misc::toInt32(box.backgroundColorY())),
                            getColorValue(misc::toInt32(box.backgroundColorK())));
        lines << QStringLiteral("set color of mTempBox to \"%1\"").arg(boxColour);
        lines << QStringLiteral("set shade of mTempBox to \"%1\"")
                     .arg(misc::format3(box.backGroundColorShade));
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
    lines << QStringLiteral("set width of frame of mTempBox to \"%1pt\"")
                 .arg(misc::format3(box.frameWIdth()));
    if (framed) {
        lines << QStringLiteral("set color of frame of mTempBox to \"%1\"").arg(frameColour);
        lines << QStringLiteral("set shade of frame of mTempBox to \"%1\"")
                     .arg(misc::format3(box.FrameColorShade));
    }
    lines << QStringLiteral("end tell");
    lines << QStringLiteral("end tell");
    return scriptrun::run(lines);
}
