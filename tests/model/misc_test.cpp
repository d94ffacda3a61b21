/*
 * Checks the helpers in misc. Base64 wraps its lines and round-trips UTF-8. Numbers are formatted
 * in the locale, or with a point, and never grouped. Text is compared without regard to case. The
 * leading number of a text is read three ways, and doubles are rounded to int32. Installed font
 * families are collected once, with foundry suffixes and aliases removed.
 */
#include <QFontDatabase>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "model/misc.h"
#include "support/locale_scope.h"

namespace {

TEST(Base64, LinesHoldSeventySixCharacters) {
    // 57 bytes make 19 groups of three, exactly 76 characters, so no break is added.
    const QString one = misc::encode(QString(57, QChar('a')));
    EXPECT_EQ(one.size(), 76);
    EXPECT_FALSE(one.contains('\n'));

    // One byte more spills over: a CRLF, then one byte padded to four characters ending in ==.
    const QString two = misc::encode(QString(58, QChar('a')));
    const QStringList lines = two.split("\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(lines[1].size(), 4);
    EXPECT_TRUE(lines[1].endsWith("=="));

    EXPECT_EQ(misc::encode(""), "");
    EXPECT_EQ(misc::encode("Kampanj"), "S2FtcGFuag==");
}

TEST(Base64, DecodeGivesBackTheUtf8Bytes) {
    const QString texts[] = {"", "a", "Räksmörgås ÅÄÖ", QString(200, QChar(0xE5)),
                             "/Users/anna/Annonser/Vår kampanj/"};
    for (const QString& text : texts) {
        // encode works on the text's UTF-8 bytes, so decode answers bytes and defineUTF8 turns
        // them back into the same text.
        const QByteArray bytes = misc::decode(misc::encode(text));
        EXPECT_EQ(bytes, text.toUtf8());
        EXPECT_EQ(misc::defineUTF8(bytes), text);
    }
    // Stored texts may carry any line break.
    const QString encoded = misc::encode(QString(100, QChar('x')));
    // Turning each CRLF into LF alone or into CR alone must still decode to the same 100 bytes.
    QString lf = encoded, cr = encoded;
    lf.replace("\r\n", "\n");
    cr.replace("\r\n", "\r");
    EXPECT_EQ(misc::decode(lf), QByteArray(100, 'x'));
    EXPECT_EQ(misc::decode(cr), QByteArray(100, 'x'));
}

// Expected texts are written with a point; the locale tests swap it for the locale's mark.
struct FormatCase {
    double value;
    const char* two;
    const char* three;
};
// -0.0001 rounds to zero and loses its sign, while -0.4 keeps it; 12345.678 gets no group
// separator.
const FormatCase kFormatCases[] = {
    {0, "0.00", "0.000"},
    {12, "12.00", "12.000"},
    {0.5, "0.50", "0.500"},
    {-1.25, "-1.25", "-1.250"},
    {-0.4, "-0.40", "-0.400"},
    {3.14159, "3.14", "3.142"},
    {12345.678, "12345.68", "12345.678"},
    {-1.5, "-1.50", "-1.500"},
    {1234567.0, "1234567.00", "1234567.000"},
    {-0.0001, "0.00", "0.000"},
    {-10, "-10.00", "-10.000"},
    {-100.5, "-100.50", "-100.500"},
};

TEST(NumberFormats, FollowTheLocaleWithoutGrouping) {
    // Each case is checked under a locale whose mark is the point and again under Swedish.
    for (const QLocale& locale : {kPointLocale, kSwedishLocale}) {
        LocaleScope scope(locale);
        const QString mark = locale.decimalPoint();
        for (const FormatCase& c : kFormatCases) {
            SCOPED_TRACE(c.value);
            EXPECT_EQ(misc::format2(c.value), QString(c.two).replace(".", mark));
            EXPECT_EQ(misc::format3(c.value), QString(c.three).replace(".", mark));
            // What goes to the database keeps the point.
            EXPECT_EQ(misc::format2Point(c.value), c.two);
            EXPECT_EQ(misc::format3Point(c.value), c.three);
        }
    }
    LocaleScope swedish(kSwedishLocale);
    EXPECT_EQ(misc::format2(12345.678), "12345,68");
}

TEST(NumberFormats, IntegersAndBooleans) {
    EXPECT_EQ(misc::stringValue(-7), "-7");
    EXPECT_EQ(misc::stringValue(0), "0");
    // The lowest int32 formats in full, sign included.
    EXPECT_EQ(misc::stringValue(std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(misc::integerValue(true), 1);
    EXPECT_EQ(misc::integerValue(false), 0);
}

// Case folding covers å, ä and ö, and works against QString, QLatin1String and plain char texts
// alike; spaces and accents still count.
TEST(SameText, IgnoresLetterCaseOnly) {
    EXPECT_TRUE(misc::sameText(QString("Räksmörgås"), QString("RÄKSMÖRGÅS")));
    EXPECT_TRUE(misc::sameText(QString("ITEM Runaround"), QLatin1String("item runaround")));
    EXPECT_TRUE(misc::sameText(QString("Ingen"), "INGEN"));
    EXPECT_TRUE(misc::sameText(QString(), ""));
    EXPECT_FALSE(misc::sameText(QString("dict"), QString("dicts")));
    EXPECT_FALSE(misc::sameText(QString("Lång"), QString("Lang")));
    EXPECT_FALSE(misc::sameText(QString(" true"), QLatin1String("true")));
}

TEST(NumberReading, TakesTheNumberAtTheStart) {
    LocaleScope swedish(kSwedishLocale);
    struct Case {
        const char* text;
        double locale;
        double point;
        double typed;
    };
    // The columns hold what the locale reader, the point reader and the typed reader answer.
    // Reading stops at the first character that cannot continue the number: 12 345 gives 12, and
    // 1.2,3 gives 1.2 to the typed reader. A comma is never a group mark, so 40,500 is 40.5. In 2e
    // the bare exponent is dropped. Overflow, inf and nan give 0.
    const Case cases[] = {
        {"12,5", 12.5, 12, 12.5},
        {"12.5", 12, 12.5, 12.5},
        {"  -3,25 mm", -3.25, -3, -3.25},
        {"40,500", 40.5, 40, 40.5},
        {"10%", 10, 10, 10},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {",5", 0.5, 0, 0.5},
        {"5,", 5, 5, 5},
        {"+7", 7, 7, 7},
        {"1e3", 1000, 1000, 1000},
        {"2e", 2, 2, 2},
        {"1e999", 0, 0, 0},
        {"inf", 0, 0, 0},
        {"nan", 0, 0, 0},
        {"12 345", 12, 12, 12},
        {".5", 0, 0.5, 0.5},
        {"1.2,3", 1, 1.2, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(misc::readLocaleNumber(c.text), c.locale);
        EXPECT_DOUBLE_EQ(misc::readPointNumber(c.text), c.point);
        EXPECT_DOUBLE_EQ(misc::readTypedNumber(c.text), c.typed);
    }
    // With a point locale, the locale reader takes only the point, and the typed reader no longer
    // accepts the comma.
    LocaleScope point(kPointLocale);
    EXPECT_DOUBLE_EQ(misc::readLocaleNumber("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(misc::readLocaleNumber("12,5"), 12);
    // Where the point is the locale's own mark, a comma still ends the number.
    EXPECT_DOUBLE_EQ(misc::readTypedNumber("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(misc::readTypedNumber("12,5"), 12);
}

TEST(NumberReading, DoublesBecomeInt32ByRoundingAndSaturating) {
    const double inf = std::numeric_limits<double>::infinity();
    // Halves round away from zero (2.5 to 3, -2.5 to -3). Values past either end saturate to
    // INT32_MAX or INT32_MIN, and NaN gives 0.
    const std::pair<double, int32_t> cases[] = {
        {32.3 * 1000, 32300}, {2.4, 2},           {2.5, 3},
        {-2.5, -3},           {-0.4, 0},          {99.99, 100},
        {1e20, INT32_MAX},    {-1e20, INT32_MIN}, {inf, INT32_MAX},
        {-inf, INT32_MIN},    {std::nan(""), 0},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(misc::toInt32(value), expected) << value;
}

TEST(Fonts, CollectedOnceAtStartUp) {
    // The list must be empty until getFonts runs; the test clears it again at its end so that the
    // same holds for later tests.
    ASSERT_EQ(misc::fontCount(), 0);
    misc::getFonts();
    EXPECT_EQ(misc::fonts, misc::fontFamilies(QFontDatabase::families()));
    EXPECT_EQ(misc::fontCount(), misc::fonts.size());
    // Qt reports fontconfig's aliases among the families; none is collected.
    for (const char* alias : {"Serif", "Sans Serif", "Monospace"})
        EXPECT_FALSE(misc::fonts.contains(alias)) << alias;
    misc::fonts.clear();
}

TEST(Fonts, FamilyNamesAsTheLayoutApplicationsKnowThem) {
    // As Qt reports them when several foundries provide a family.
    const QStringList reported{"Nimbus Sans [urw]",
                               "C059 [UKWN]",
                               "D050000L [URW ]",
                               "Nimbus Sans [URW ]",
                               "DejaVu Sans",
                               "nimbus sans [UKWN]",
                               "Bodoni",
                               "Font [Bracket] Name",
                               "[Odd]",
                               "Sans Serif",
                               "Serif",
                               "Monospace",
                               "Serif Gothic"};
    // Each [foundry] suffix is dropped, and names that differ only in case fold into one. A
    // bracket inside a name stays, while a name that is only a bracket goes. The three aliases go
    // but Serif Gothic stays, and the result is sorted.
    const QStringList stored{
        "Bodoni",      "C059",        "D050000L", "DejaVu Sans", "Font [Bracket] Name",
        "Nimbus Sans", "Serif Gothic"};
    EXPECT_EQ(misc::fontFamilies(reported), stored);
}

} // namespace
