// The files that the layout-application stand-in writes and reads.
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "platform/layout_standin.h"

namespace {

const QByteArray kDocumentMagic = QByteArrayLiteral("%VarnolaStandInLayout 1");

// Millimetres to PostScript points at 72 points to the inch of 25.4 mm, so an A4 width of 210 mm
// gives 595.276 points.
double points(double millimetres) {
    return millimetres * 72.0 / 25.4;
}

// Text for a DSC comment: printable ASCII only.
QByteArray commentText(const QString& text) {
    QByteArray ascii;
    for (const QChar c : text)
        ascii.append(c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '?');
    return ascii;
}

// Three fixed decimals keep every coordinate in plain decimal notation: 595.2755… prints as
// 595.276, never in exponent form.
QByteArray pointText(double value) {
    return QByteArray::number(value, 'f', 3);
}

// The closed path of a rectangle from its lower left to its upper right corner.
QByteArray rectanglePath(double x0, double y0, double x1, double y1) {
    return "newpath " + pointText(x0) + ' ' + pointText(y0) + " moveto " + pointText(x1) + ' ' +
           pointText(y0) + " lineto " + pointText(x1) + ' ' + pointText(y1) + " lineto " +
           pointText(x0) + ' ' + pointText(y1) + " lineto closepath";
}

// A PostScript string: the text in ISO Latin-1, "(", ")" and "\\" escaped,
// every byte outside printable ASCII as an octal escape; a character outside
// Latin-1 becomes "?".
QByteArray postScriptString(const QString& text) {
    QByteArray string = "(";
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // These three are tested before the printable range because they lie inside it, and an
        // unescaped one would end or break the PostScript string.
        if (unit == '(' || unit == ')' || unit == '\\') {
            string += '\\';
            string += char(unit);
        } else if (unit >= 0x20 && unit < 0x7F) {
            string += char(unit);
        } else if (unit == '\t') {
            string += ' ';
        } else if (unit >= 0xA0 && unit <= 0xFF) {
            // Units from 0xA0 up always give three octal digits (240 to 377), so "å", 0xE5,
            // becomes \345.
            string += '\\' + QByteArray::number(unit, 8).rightJustified(3, '0');
        } else {
            string += '?';
        }
    }
    return string + ')';
}

QByteArray colorText(const StandInColor& color, double shade) {
    // The shade scales every component, so a 50 % shade of 0 0 0 1 is written as 0 0 0 0.5000.
    const double tint = shade / 100.0;
    return QByteArray::number(color.c * tint, 'f', 4) + ' ' +
           QByteArray::number(color.m * tint, 'f', 4) + ' ' +
           QByteArray::number(color.y * tint, 'f', 4) + ' ' +
           QByteArray::number(color.k * tint, 'f', 4) + " setcmykcolor\n";
}

// The Helvetica of the box's style; the stand-in has no other fonts.
QByteArray fontName(const StandInTextBox& box) {
    if (box.bold && box.italic) return "/Helvetica-BoldOblique";
    if (box.bold) return "/Helvetica-Bold";
    if (box.italic) return "/Helvetica-Oblique";
    return "/Helvetica";
}

// One box on a page of the height (points): its fill, its text clipped to the
// box, line under line from the top left corner, then its frame.
QByteArray boxDrawing(const StandInTextBox& box, double pageHeight) {
    // The box's millimetres count down from the top left corner, but PostScript counts up from the
    // lower left. So the vertical values are turned around against the page height: on an A4 page
    // of 841.890 points, a top of 10 mm gives y1 = 813.543.
    const double x0 = points(box.left);
    const double x1 = points(box.right);
    const double y0 = pageHeight - points(box.bottom);
    const double y1 = pageHeight - points(box.top);
    const QByteArray path = rectanglePath(x0, y0, x1, y1);
    QByteArray eps =
        "% text box " + QByteArray::number(box.id) + ": " + commentText(box.font) + "\n";
    if (box.fill) eps += colorText(*box.fill, box.fillShade) + path + " fill\n";
    // Text without a colour is not drawn at all, and neither is empty text.
    if (box.textColor && !box.text.isEmpty()) {
        // The clip and the font stay between gsave and grestore, so the frame and the next box are
        // drawn without them.
        eps += "gsave\n" + path + " clip newpath\n";
        eps += pointText(box.size) + ' ' + fontName(box) + " vnlfont\n";
        eps += colorText(*box.textColor, box.textShade);
        // With size 12, relative leading 2 gives 14 points between baselines, absolute leading 15
        // gives 15, and leading 0 gives the automatic 14.4.
        const double leading = box.relativeLeading ? box.size + box.leading
                               : box.leading > 0   ? box.leading
                                                   : box.size * 1.2;
        // The first baseline lies one font size below the box's top edge.
        double baseline = y1 - box.size;
        // CR LF counts as one break because it is matched before a lone CR. Empty lines still move
        // the baseline down one leading.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
        for (const QString& line : box.text.split(lineBreak)) {
            eps += pointText(x0) + ' ' + pointText(baseline) + " moveto " + postScriptString(line) +
                   " show\n";
            baseline -= leading;
        }
        eps += "grestore\n";
    }
    // A frame needs both a colour and a positive width; it is stroked last, so it lies over the
    // fill and the text.
    if (box.frameColor && box.frameWidth > 0)
        eps += pointText(box.frameWidth) + " setlinewidth\n" +
               colorText(*box.frameColor, box.frameShade) + path + " stroke\n";
    return eps;
}

} // namespace

QByteArray LayoutStandIn::epsFile(const StandInDocument& document, const QString& application) {
    const double width = points(document.pageWidth);
    const double height = points(document.pageHeight);
    // The bounding box in whole points encloses the page.
    const QByteArray box = QByteArray::number(static_cast<qlonglong>(std::ceil(width - 1e-9))) +
                           ' ' +
                           QByteArray::number(static_cast<qlonglong>(std::ceil(height - 1e-9)));
    QByteArray eps;
    eps += "%!PS-Adobe-3.0 EPSF-3.0\n";
    eps += "%%Creator: " + commentText(application) + " (layout stand-in)\n";
    eps += "%%Title: " + commentText(document.name) + "\n";
    eps += "%%BoundingBox: 0 0 " + box + "\n";
    eps += "%%HiResBoundingBox: 0 0 " + pointText(width) + ' ' + pointText(height) + "\n";
    eps += "%%Pages: 1\n";
    eps += "%%LanguageLevel: 2\n";
    eps += "%%EndComments\n";
    eps += "%%BeginProlog\n";
    // size /FontName vnlfont: sets the font re-encoded to ISO Latin-1, so the
    // octal escapes of the strings show Swedish letters.
    eps += "/vnlfont { findfont dup length dict begin\n"
           "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
           "  /Encoding ISOLatin1Encoding def currentdict end\n"
           "  /VarnolaFont exch definefont exch scalefont setfont } bind def\n";
    eps += "%%EndProlog\n";
    eps += "%%Page: 1 1\n";
    eps += "gsave\n";
    // The page is painted white first, so a box without a fill shows white page. The boxes follow
    // in list order, the later ones on top.
    eps += rectanglePath(0, 0, width, height) + "\n";
    eps += "1 setgray fill\n";
    for (const StandInTextBox& box : document.textBoxes)
        eps += boxDrawing(box, height);
    eps += "grestore\n";
    eps += "showpage\n";
    eps += "%%Trailer\n%%EOF\n";
    return eps;
}

QByteArray LayoutStandIn::documentFile(const StandInDocument& document,
                                       const QString& application) {
    QStringList lines;
    // Only the application and the page size are stored. A document read back from the file has
    // its page size and nothing of the name, boxes or colours.
    lines << QString::fromLatin1(kDocumentMagic);
    lines << QStringLiteral("application\t") + application;
    // Fifteen significant digits, so that reading the value back gives the same millimetres, for
    // example 210 or 297.
    lines << QStringLiteral("page width\t") + QString::number(document.pageWidth, 'g', 15);
    lines << QStringLiteral("page height\t") + QString::number(document.pageHeight, 'g', 15);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool LayoutStandIn::readDocumentFile(const QByteArray& bytes, const QString& application,
                                     StandInDocument* document) {
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // The first line must equal the magic line exactly, so a file with CR LF line ends is refused.
    if (lines.isEmpty() || lines.first().toLatin1() != kDocumentMagic) return false;
    QString owner;
    double width = 0;
    double height = 0;
    for (const QString& line : lines.mid(1)) {
        // A line without a tab is all key with an empty value. Unknown keys and the empty line
        // after the final newline are passed over, and a later duplicate key wins.
        const QString key = line.section(QLatin1Char('\t'), 0, 0);
        const QString value = line.section(QLatin1Char('\t'), 1);
        if (key == QLatin1String("application"))
            owner = value;
        else if (key == QLatin1String("page width"))
            width = value.toDouble();
        else if (key == QLatin1String("page height"))
            height = value.toDouble();
    }
    if (owner.compare(application, Qt::CaseInsensitive) != 0 || !(width > 0) || !(height > 0))
        return false;
    // Only the page size is set; every other field of *document keeps what the caller put there.
    document->pageWidth = width;
    document->pageHeight = height;
    return true;
}
