// The files that the layout-application stand-in writes and reads.
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/layout_standin.h"

namespace {

const QByteArray kDocumentMagic = QByteArrayLiteral("%VarnolaStandInLayout 1");

double points(double millimetres) {
    return millimetres * 72.0 / 25.4;
}

// The EPS file is written into one buffer with these appends, in the forms
// that QByteArray::number gives, without a buffer of their own for each part.

// The value with the decimals (at most four) as QByteArray::number(value,
// 'f', decimals) writes it: the exact value rounded half away from zero, zero
// without a sign. Below 1e15 it is worked out in whole numbers: the value is
// mantissa × 2^(exponent - 53), so value × 10^decimals is the mantissa times
// the power of ten, shifted right and rounded on the bits shifted out.
void appendFixed(QByteArray& out, double value, int decimals) {
    static constexpr unsigned long long kPowers[] = {1, 10, 100, 1000, 10000};
    if (!(std::fabs(value) < 1e15) || decimals < 0 || decimals > 4) {
        out += QByteArray::number(value, 'f', decimals);
        return;
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<unsigned long long>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowers[decimals];
    unsigned long long whole = 0;
    if (shift <= 0) {
        whole = static_cast<unsigned long long>(scaled << -shift);
    } else if (shift < 128) {
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        const unsigned __int128 rest = scaled & ((half << 1) - 1);
        whole = static_cast<unsigned long long>(scaled >> shift) + (rest >= half ? 1 : 0);
    }
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (count <= decimals)
        digits[count++] = '0';
    char text[32];
    int length = 0;
    if (value < 0) text[length++] = '-';
    for (int i = count - 1; i >= 0; --i) {
        text[length++] = digits[i];
        if (i == decimals && decimals > 0) text[length++] = '.';
    }
    out.append(text, length);
}

void appendInteger(QByteArray& out, qlonglong value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// Text for a DSC comment: printable ASCII only.
void appendComment(QByteArray& out, const QString& text) {
    for (const QChar c : text)
        out += c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '?';
}

void appendPoint(QByteArray& out, double value) {
    appendFixed(out, value, 3);
}

// The closed path of a rectangle from its lower left to its upper right corner.
void appendRectanglePath(QByteArray& out, double x0, double y0, double x1, double y1) {
    const auto corner = [&out](const char* before, double x, double y, const char* after) {
        out += before;
        appendPoint(out, x);
        out += ' ';
        appendPoint(out, y);
        out += after;
    };
    corner("newpath ", x0, y0, " moveto ");
    corner("", x1, y0, " lineto ");
    corner("", x1, y1, " lineto ");
    corner("", x0, y1, " lineto closepath");
}

// A PostScript string: the text in ISO Latin-1, "(", ")" and "\\" escaped,
// every byte outside printable ASCII as an octal escape; a character outside
// Latin-1 becomes "?".
void appendPostScriptString(QByteArray& out, QStringView text) {
    out += '(';
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == '(' || unit == ')' || unit == '\\') {
            out += '\\';
            out += char(unit);
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += char(unit);
        } else if (unit == '\t') {
            out += ' ';
        } else if (unit >= 0xA0 && unit <= 0xFF) {
            const char octal[] = {'\\', char('0' + (unit >> 6)), char('0' + ((unit >> 3) & 7)),
                                  char('0' + (unit & 7))};
            out.append(octal, sizeof octal);
        } else {
            out += '?';
        }
    }
    out += ')';
}

void appendColor(QByteArray& out, const StandInColor& color, double shade) {
    const double tint = shade / 100.0;
    for (const double component : {color.c, color.m, color.y, color.k}) {
        appendFixed(out, component * tint, 4);
        out += ' ';
    }
    out += "setcmykcolor\n";
}

// The Helvetica of the box's style; the stand-in has no other fonts.
const char* fontName(const StandInTextBox& box) {
    if (box.bold && box.italic) return "/Helvetica-BoldOblique";
    if (box.bold) return "/Helvetica-Bold";
    if (box.italic) return "/Helvetica-Oblique";
    return "/Helvetica";
}

// Calls line(text) for every line of the text; a line ends at CR LF, CR, LF
// and the Unicode line and paragraph separators.
template <typename Line> void forEachLine(QStringView text, Line line) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n' && c != u'\u2028' && c != u'\u2029') continue;
        line(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    line(text.mid(start));
}

// One box on a page of the height (points): its fill, its text clipped to the
// box, line under line from the top left corner, then its frame.
void appendBox(QByteArray& eps, const StandInTextBox& box, double pageHeight) {
    const double x0 = points(box.left);
    const double x1 = points(box.right);
    const double y0 = pageHeight - points(box.bottom);
    const double y1 = pageHeight - points(box.top);
    QByteArray path;
    path.reserve(128);
    appendRectanglePath(path, x0, y0, x1, y1);
    eps += "% text box ";
    appendInteger(eps, box.id);
    eps += ": ";
    appendComment(eps, box.font);
    eps += '\n';
    if (box.fill) {
        appendColor(eps, *box.fill, box.fillShade);
        eps += path;
        eps += " fill\n";
    }
    if (box.textColor && !box.text.isEmpty()) {
        eps += "gsave\n";
        eps += path;
        eps += " clip newpath\n";
        appendPoint(eps, box.size);
        eps += ' ';
        eps += fontName(box);
        eps += " vnlfont\n";
        appendColor(eps, *box.textColor, box.textShade);
        const double leading = box.relativeLeading ? box.size + box.leading
                               : box.leading > 0   ? box.leading
                                                   : box.size * 1.2;
        double baseline = y1 - box.size;
        forEachLine(box.text, [&](QStringView line) {
            appendPoint(eps, x0);
            eps += ' ';
            appendPoint(eps, baseline);
            eps += " moveto ";
            appendPostScriptString(eps, line);
            eps += " show\n";
            baseline -= leading;
        });
        eps += "grestore\n";
    }
    if (box.frameColor && box.frameWidth > 0) {
        appendPoint(eps, box.frameWidth);
        eps += " setlinewidth\n";
        appendColor(eps, *box.frameColor, box.frameShade);
        eps += path;
        eps += " stroke\n";
    }
}

// The whole points that enclose a length of points; the largest integer of
// PostScript at most.
qlonglong wholePoints(double length) {
    constexpr double largest = std::numeric_limits<qint32>::max();
    const double whole = std::ceil(length - 1e-9);
    return whole >= largest || std::isnan(whole) ? qlonglong(largest)
           : whole <= -largest                   ? qlonglong(-largest)
                                                 : qlonglong(whole);
}

} // namespace

bool LayoutStandIn::fitsEpsFile(const StandInDocument& document) {
    constexpr double largest = std::numeric_limits<qint32>::max();
    return points(document.pageWidth) <= largest && points(document.pageHeight) <= largest;
}

QByteArray LayoutStandIn::epsFile(const StandInDocument& document, const QString& application) {
    const double width = points(document.pageWidth);
    const double height = points(document.pageHeight);
    QByteArray eps;
    eps.reserve(2048 + 1024 * document.textBoxes.size());
    eps += "%!PS-Adobe-3.0 EPSF-3.0\n";
    eps += "%%Creator: ";
    appendComment(eps, application);
    eps += " (layout stand-in)\n";
    eps += "%%Title: ";
    appendComment(eps, document.name);
    eps += "\n";
    // The bounding box in whole points encloses the page.
    eps += "%%BoundingBox: 0 0 ";
    appendInteger(eps, wholePoints(width));
    eps += ' ';
    appendInteger(eps, wholePoints(height));
    eps += "\n";
    eps += "%%HiResBoundingBox: 0 0 ";
    appendPoint(eps, width);
    eps += ' ';
    appendPoint(eps, height);
    eps += "\n";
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
    appendRectanglePath(eps, 0, 0, width, height);
    eps += "\n";
    eps += "1 setgray fill\n";
    for (const StandInTextBox& box : document.textBoxes)
        appendBox(eps, box, height);
    eps += "grestore\n";
    eps += "showpage\n";
    eps += "%%Trailer\n%%EOF\n";
    return eps;
}

QByteArray LayoutStandIn::documentFile(const StandInDocument& document,
                                       const QString& application) {
    QStringList lines;
    lines << QString::fromLatin1(kDocumentMagic);
    lines << QStringLiteral("application\t") + application;
    lines << QStringLiteral("page width\t") + QString::number(document.pageWidth, 'g', 15);
    lines << QStringLiteral("page height\t") + QString::number(document.pageHeight, 'g', 15);
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool LayoutStandIn::readDocumentFile(const QByteArray& bytes, const QString& application,
                                     StandInDocument* document) {
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().toLatin1() != kDocumentMagic) return false;
    QString owner;
    double width = 0;
    double height = 0;
    for (const QString& line : lines.mid(1)) {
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
    document->pageWidth = width;
    document->pageHeight = height;
    return true;
}
