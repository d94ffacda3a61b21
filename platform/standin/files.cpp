// The files that the layout-application stand-in writes and reads.
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/layout_standin.h"
#include "platform/mac_roman.h"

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

// A PostScript string: the text's bytes in Mac Roman, which the font's
// encoding reads; "(", ")" and "\\" escaped, every byte outside printable ASCII
// as an octal escape. A character that Mac Roman lacks, and a control
// character, becomes "?".
void appendPostScriptString(QByteArray& out, QStringView text) {
    out += '(';
    for (const char byte : macroman::fromUnicode(text.toString())) {
        const auto unit = static_cast<unsigned char>(byte);
        if (unit == '(' || unit == ')' || unit == '\\') {
            out += '\\';
            out += byte;
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += byte;
        } else if (unit == '\t') {
            out += ' ';
        } else if (unit >= 0x80) {
            const char octal[] = {'\\', char('0' + (unit >> 6)), char('0' + ((unit >> 3) & 7)),
                                  char('0' + (unit & 7))};
            out.append(octal, sizeof octal);
        } else {
            out += '?';
        }
    }
    out += ')';
}

// The PostScript glyph names of the printable ASCII characters, from the space
// on, in order.
constexpr const char* kAsciiGlyphs =
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright "
    "asterisk plus comma hyphen period slash zero one two three four five six seven eight nine "
    "colon semicolon less equal greater question at A B C D E F G H I J K L M N O P Q R S T U V "
    "W X Y Z bracketleft backslash bracketright asciicircum underscore grave a b c d e f g h i j "
    "k l m n o p q r s t u v w x y z braceleft bar braceright asciitilde";

// The PostScript glyph names of the characters of Mac Roman's upper half, by
// character.
struct Glyph {
    char16_t character;
    const char* name;
};
// clang-format off
constexpr Glyph kUpperGlyphs[] = {
    {0x00A0, "space"},          {0x00A1, "exclamdown"},     {0x00A2, "cent"},
    {0x00A3, "sterling"},       {0x00A5, "yen"},            {0x00A7, "section"},
    {0x00A8, "dieresis"},       {0x00A9, "copyright"},      {0x00AA, "ordfeminine"},
    {0x00AB, "guillemotleft"},  {0x00AC, "logicalnot"},     {0x00AE, "registered"},
    {0x00AF, "macron"},         {0x00B0, "degree"},         {0x00B1, "plusminus"},
    {0x00B4, "acute"},          {0x00B5, "mu"},             {0x00B6, "paragraph"},
    {0x00B7, "periodcentered"}, {0x00B8, "cedilla"},        {0x00BA, "ordmasculine"},
    {0x00BB, "guillemotright"}, {0x00BF, "questiondown"},   {0x00C0, "Agrave"},
    {0x00C1, "Aacute"},         {0x00C2, "Acircumflex"},    {0x00C3, "Atilde"},
    {0x00C4, "Adieresis"},      {0x00C5, "Aring"},          {0x00C6, "AE"},
    {0x00C7, "Ccedilla"},       {0x00C8, "Egrave"},         {0x00C9, "Eacute"},
    {0x00CA, "Ecircumflex"},    {0x00CB, "Edieresis"},      {0x00CC, "Igrave"},
    {0x00CD, "Iacute"},         {0x00CE, "Icircumflex"},    {0x00CF, "Idieresis"},
    {0x00D1, "Ntilde"},         {0x00D2, "Ograve"},         {0x00D3, "Oacute"},
    {0x00D4, "Ocircumflex"},    {0x00D5, "Otilde"},         {0x00D6, "Odieresis"},
    {0x00D8, "Oslash"},         {0x00D9, "Ugrave"},         {0x00DA, "Uacute"},
    {0x00DB, "Ucircumflex"},    {0x00DC, "Udieresis"},      {0x00DF, "germandbls"},
    {0x00E0, "agrave"},         {0x00E1, "aacute"},         {0x00E2, "acircumflex"},
    {0x00E3, "atilde"},         {0x00E4, "adieresis"},      {0x00E5, "aring"},
    {0x00E6, "ae"},             {0x00E7, "ccedilla"},       {0x00E8, "egrave"},
    {0x00E9, "eacute"},         {0x00EA, "ecircumflex"},    {0x00EB, "edieresis"},
    {0x00EC, "igrave"},         {0x00ED, "iacute"},         {0x00EE, "icircumflex"},
    {0x00EF, "idieresis"},      {0x00F1, "ntilde"},         {0x00F2, "ograve"},
    {0x00F3, "oacute"},         {0x00F4, "ocircumflex"},    {0x00F5, "otilde"},
    {0x00F6, "odieresis"},      {0x00F7, "divide"},         {0x00F8, "oslash"},
    {0x00F9, "ugrave"},         {0x00FA, "uacute"},         {0x00FB, "ucircumflex"},
    {0x00FC, "udieresis"},      {0x00FF, "ydieresis"},      {0x0131, "dotlessi"},
    {0x0152, "OE"},             {0x0153, "oe"},             {0x0178, "Ydieresis"},
    {0x0192, "florin"},         {0x02C6, "circumflex"},     {0x02C7, "caron"},
    {0x02D8, "breve"},          {0x02D9, "dotaccent"},      {0x02DA, "ring"},
    {0x02DB, "ogonek"},         {0x02DC, "tilde"},          {0x02DD, "hungarumlaut"},
    {0x03A9, "Omega"},          {0x03C0, "pi"},             {0x2013, "endash"},
    {0x2014, "emdash"},         {0x2018, "quoteleft"},      {0x2019, "quoteright"},
    {0x201A, "quotesinglbase"}, {0x201C, "quotedblleft"},   {0x201D, "quotedblright"},
    {0x201E, "quotedblbase"},   {0x2020, "dagger"},         {0x2021, "daggerdbl"},
    {0x2022, "bullet"},         {0x2026, "ellipsis"},       {0x2030, "perthousand"},
    {0x2039, "guilsinglleft"},  {0x203A, "guilsinglright"}, {0x2044, "fraction"},
    {0x20AC, "Euro"},           {0x2122, "trademark"},      {0x2202, "partialdiff"},
    {0x2206, "Delta"},          {0x220F, "product"},        {0x2211, "summation"},
    {0x221A, "radical"},        {0x221E, "infinity"},       {0x222B, "integral"},
    {0x2248, "approxequal"},    {0x2260, "notequal"},       {0x2264, "lessequal"},
    {0x2265, "greaterequal"},   {0x25CA, "lozenge"},        {0xF8FF, "apple"},
    {0xFB01, "fi"},             {0xFB02, "fl"},
};
// clang-format on

// The glyph of a character of Mac Roman's upper half; none for another.
QByteArray upperGlyphName(char16_t character) {
    const auto found = std::lower_bound(
        std::begin(kUpperGlyphs), std::end(kUpperGlyphs), character,
        [](const Glyph& glyph, char16_t wanted) { return glyph.character < wanted; });
    return found != std::end(kUpperGlyphs) && found->character == character ? found->name
                                                                            : ".notdef";
}

// The encoding vector of the text's fonts: byte by byte the glyph of the Mac
// Roman character, the control characters without one.
const QByteArray& macRomanEncoding() {
    static const QByteArray vector = [] {
        const QList<QByteArray> ascii = QByteArray(kAsciiGlyphs).split(' ');
        QByteArray bytes(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            bytes[b] = static_cast<char>(b);
        const QString characters = macroman::toUnicode(bytes);
        QByteArray text = "/vnlMacRomanEncoding [";
        for (int b = 0; b < 256; ++b) {
            text += b % 8 == 0 ? "\n/" : " /";
            if (b >= 0x20 && b < 0x7F)
                text += ascii.value(b - 0x20, ".notdef");
            else if (b >= 0x80)
                text += upperGlyphName(characters.at(b).unicode());
            else
                text += ".notdef";
        }
        text += "\n] def\n";
        return text;
    }();
    return vector;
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
    // size /FontName vnlfont: sets the font re-encoded to Mac Roman, the
    // encoding of the strings' bytes.
    eps += macRomanEncoding();
    eps += "/vnlfont { findfont dup length dict begin\n"
           "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
           "  /Encoding vnlMacRomanEncoding def currentdict end\n"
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
