/*
 * Holds helpers for text and numbers: UTF-8 text as base64 in CRLF-separated lines, fixed-decimal
 * formatting with the locale's mark or a point, lenient reading of a leading number, rounding to
 * int32 with clamping, and the font family list. All formatters share formatFixed, and all readers
 * share readLeadingNumber, differing only in the marks passed. getFonts fills the shared fonts
 * list that fontCount reads.
 */
#include "model/misc.h"

#include <QFontDatabase>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/coop.h"

namespace misc {

// getFonts appends to it and fontCount counts it.
QStringList fonts;

namespace {
constexpr qsizetype kBase64LineLength = 76;

QString formatFixed(double value, int decimals, const QString& decimalMark) {
    // QString::number always writes a point. For example, -0.001 at 2 decimals gives "-0.00",
    // which the next step turns into "0.00".
    QString text = QString::number(value, 'f', decimals);
    // A negative value that rounds to zero is shown without its sign.
    if (text.startsWith(QLatin1Char('-')) &&
        std::all_of(text.cbegin() + 1, text.cend(),
                    [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); }))
        text.remove(0, 1);
    // The mark is swapped only after the sign check, which looks for '.' and would not recognise a
    // comma.
    if (decimalMark != QLatin1String(".")) text.replace(QLatin1Char('.'), decimalMark);
    return text;
}

QString localeDecimalMark() {
    return QLocale().decimalPoint();
}

// Reads [blanks][sign]digits[mark digits][e[sign]digits] from the start; the
// mark is any of the decimal marks given.
double readLeadingNumber(const QString& text, const QStringList& decimalMarks) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    // Collects the accepted characters in C-locale form, always with '.' as the mark, so that
    // QLocale::c() can parse them whatever the user's locale.
    QString number;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        number += text.at(i++);
    auto takeDigits = [&]() {
        qsizetype taken = 0;
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            number += text.at(i++);
            ++taken;
        }
        return taken;
    };
    qsizetype digits = takeDigits();
    // The first mark, in list order, that matches at the cursor is taken; empty marks are skipped
    // because they would match anywhere.
    const auto mark =
        std::find_if(decimalMarks.cbegin(), decimalMarks.cend(), [&](const QString& candidate) {
            return !candidate.isEmpty() && text.mid(i, candidate.size()) == candidate;
        });
    if (mark != decimalMarks.cend()) {
        const QString& decimalMark = *mark;
        const qsizetype markAt = i;
        const qsizetype lengthBefore = number.size();
        i += decimalMark.size();
        number += QLatin1Char('.');
        // With the marks {","}, "3,5kg" reads 3.5, while "3,kg" reads 3 and leaves the cursor on
        // the comma.
        const qsizetype fraction = takeDigits();
        if (fraction == 0) {
            // A mark without digits after it ends the number before the mark.
            i = markAt;
            number.truncate(lengthBefore);
        }
        digits += fraction;
    }
    // Blanks or a sign alone, or text that does not start with a number, read as 0.
    if (digits == 0) return 0.0;
    // An exponent is taken only when a digit follows the e and its optional sign, so "2e" and
    // "2e+x" read as 2.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+'))) ++j;
        if (j < n && text.at(j).isDigit()) {
            number += QLatin1Char('e');
            number += text.mid(i + 1, j - i - 1);
            i = j;
            takeDigits();
        }
    }
    bool ok = false;
    // Text such as "1e999" either fails to parse or gives infinity; both cases read as 0.
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value)) return 0.0;
    return value;
}
} // namespace

QString encode(const QString& text) {
    const QByteArray base64 = text.toUtf8().toBase64();
    QByteArray lines;
    // Reserves two extra bytes for each full 76-character line, for the CRLF separators.
    lines.reserve(base64.size() + base64.size() / kBase64LineLength * 2);
    for (qsizetype at = 0; at < base64.size(); at += kBase64LineLength) {
        if (at > 0) lines += "\r\n";
        lines += base64.mid(at, kBase64LineLength);
    }
    return QString::fromLatin1(lines);
}

QByteArray decode(const QString& base64) {
    QByteArray compact = base64.toLatin1();
    // Strips the CRLF breaks that encode inserts, so the base64 is one run again.
    compact.replace('\r', QByteArray()).replace('\n', QByteArray());
    return QByteArray::fromBase64(compact);
}

QString defineUTF8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

QString format2(double value) {
    return formatFixed(value, 2, localeDecimalMark());
}
QString format3(double value) {
    return formatFixed(value, 3, localeDecimalMark());
}
QString format2Point(double value) {
    return formatFixed(value, 2, QStringLiteral("."));
}
QString format3Point(double value) {
    return formatFixed(value, 3, QStringLiteral("."));
}

bool sameText(QAnyStringView a, QAnyStringView b) {
    return QAnyStringView::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString stringValue(int32_t value) {
    return QString::number(value);
}

int32_t integerValue(bool value) {
    return value ? 1 : 0;
}

double readLocaleNumber(const QString& text) {
    return readLeadingNumber(text, {localeDecimalMark()});
}

double readPointNumber(const QString& text) {
    return readLeadingNumber(text, {QStringLiteral(".")});
}

// Accepts either the locale's mark or a point: in a comma locale, "1,5" and "1.5" both read 1.5.
double readTypedNumber(const QString& text) {
    return readLeadingNumber(text, {localeDecimalMark(), QStringLiteral(".")});
}

int32_t toInt32(double value) {
    // NaN gives 0. Other values are rounded half away from zero (2.5 to 3, -2.5 to -3) and then
    // clamped, so 3e9 gives 2147483647.
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

void getFonts() {
    // After each family, coopYield lets other cooperative work run, so a long font list does not
    // hold it up.
    const QStringList families = fontFamilies(QFontDatabase::families());
    for (const QString& family : families) {
        fonts.append(family);
        coopYield();
    }
}

QStringList fontFamilies(const QStringList& reported) {
    // Strips a trailing bracketed foundry together with its surrounding blanks: "Foo [Bar]"
    // becomes "Foo".
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    // Where fonts come from fontconfig, Qt adds its generic aliases as families
    // of no foundry; they name no font that a layout application has.
    static const QSet<QString> aliases{QStringLiteral("Serif"), QStringLiteral("Sans Serif"),
                                       QStringLiteral("Monospace")};
    QStringList families;
    QSet<QString> seen;
    for (const QString& name : reported) {
        if (aliases.contains(name)) continue;
        const QString family = QString(name).remove(foundry);
        // A family reported by several foundries, or in several cases, is kept once, in its first
        // reported spelling.
        if (family.isEmpty() || seen.contains(family.toCaseFolded())) continue;
        seen.insert(family.toCaseFolded());
        families.append(family);
    }
    // Ordered ignoring case, so "apple" comes before "Banana".
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return families;
}

int32_t fontCount() {
    return static_cast<int32_t>(fonts.size());
}

} // namespace misc
