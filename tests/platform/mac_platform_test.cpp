/*
 * Tests three conversions used when scripts and files go to the Mac: text to and from Mac Roman
 * bytes, paths between POSIX and colon form, and Finder information with type and creator codes.
 * Most tests run a table of inputs against expected outputs, and the path cases check both
 * directions.
 */
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include "platform/mac_file_type.h"
#include "platform/mac_roman.h"
#include "platform/script_path.h"

namespace {

TEST(MacRoman, KeepsWhatMacRomanHoldsAndMarksTheRest) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("tell \"OK\"\r"), QByteArray("tell \"OK\"\r")},
        {QStringLiteral("Åäö é"), QByteArray("\x81\x8A\x9A \x8E")},
        {QStringLiteral("\u20AC \u2122 \uF8FF \u02C7"), QByteArray("\xDB \xAA \xF0 \xFF")},
        // A decomposed ring is composed before it is looked up.
        {QStringLiteral("a\u030A"), QByteArray("\x8C")},
        // Not in Mac Roman: one "?" per character, also outside the basic plane.
        {QStringLiteral("\u0151\u4E2D\U0001F600x"), QByteArray("???x")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(macroman::fromUnicode(c.text), c.bytes) << c.text.toStdString();
}

// Answers the first character that would become "?", a whole surrogate pair for one outside the
// basic plane, after composition; it is empty when everything fits, and for empty text.
TEST(MacRoman, NamesTheFirstCharacterItCannotHold) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Kampanj åäö ? \u20AC"), QString()},
        {QStringLiteral("a\u030A"), QString()}, // composed first
        {QStringLiteral("\u0141\u00F3d\u017A Krak\u00F3w"), QStringLiteral("\u0141")},
        {QStringLiteral("Sol \U0001F600 och \u4E2D"), QStringLiteral("\U0001F600")},
        {QString(), QString()},
    };
    for (const auto& [text, first] : cases)
        EXPECT_EQ(macroman::firstUnrepresentable(text), first) << text.toStdString();
}

TEST(MacRoman, EveryByteGoesRoundTheTable) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = macroman::toUnicode(all);
    // One character per byte, and converting back gives the same 256 bytes, so no two bytes share
    // a character.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0xA5), QChar(0x2022));
    EXPECT_EQ(macroman::fromUnicode(text), all);
}

TEST(MacRoman, LinesGoAsTheirJoinedTextWould) {
    const QList<QStringList> cases = {
        {},
        {"", "", ""},
        {"tell \"OK\"", QStringLiteral("Åäö é och € i mitten av raden"), "end tell"},
        // A decomposed ring in a later line, and characters Mac Roman lacks.
        {"abcdefgh", QStringLiteral("a\u030Ab"), QStringLiteral("\u0151\U0001F600xyzw")},
    };
    // Converting line by line must give exactly what joining first gives, including the separators
    // between empty lines and the composition of a decomposed ring.
    for (const QStringList& lines : cases)
        EXPECT_EQ(macroman::fromUnicodeLines(lines, '\r'),
                  macroman::fromUnicode(lines.join(QLatin1Char('\r'))))
            << lines.join('|').toStdString();
}

TEST(ScriptPath, ColonFormOfTheMac) {
    const QString boot = QStringLiteral("Macintosh HD");
    // A path under /Volumes starts with that volume's name; any other path starts with the boot
    // volume's name. A colon inside a POSIX name becomes "/" in colon form, where the colon is the
    // separator.
    const std::pair<const char*, const char*> cases[] = {
        {"/Users/anna/ad.eps", "Macintosh HD:Users:anna:ad.eps"},
        {"/Users/anna/", "Macintosh HD:Users:anna:"},
        {"/", "Macintosh HD:"},
        {"/Volumes/Annons/Mallar/a.qxt", "Annons:Mallar:a.qxt"},
        {"/Volumes/Annons", "Annons:"},
        {"/tmp/a:b/c", "Macintosh HD:tmp:a/b:c"},
    };
    for (const auto& [posix, colon] : cases) {
        EXPECT_EQ(scriptpath::colonPath(posix, boot), colon) << posix;
        EXPECT_EQ(scriptpath::posixPath(colon, boot), posix) << colon;
    }
    // A path already in the colon form is left alone, either way.
    EXPECT_EQ(scriptpath::colonPath("Annons:a.qxt", boot), "Annons:a.qxt");
    EXPECT_EQ(scriptpath::posixPath("/tmp/a", boot), "/tmp/a");
}

TEST(ScriptPath, ElsewhereThePlainAbsolutePath) {
#ifndef Q_OS_MACOS
    // Off macOS both directions leave the absolute path unchanged.
    EXPECT_EQ(scriptpath::toScriptPath("/tmp/a b/ad.eps"), "/tmp/a b/ad.eps");
    EXPECT_EQ(scriptpath::fromScriptPath("/tmp/a b/ad.eps"), "/tmp/a b/ad.eps");
#endif
}

TEST(MacFileType, FinderInfoTakesTypeAndCreatorAndKeepsTheRest) {
    // The 32 bytes are filled with 0x07 so kept bytes can be told apart: the first eight take the
    // type, then the creator, and the other 24 stay as they were.
    QByteArray current(32, '\x07');
    const QByteArray info = macfiletype::finderInfoWith(current, "TEXT", "XPR3");
    EXPECT_EQ(info, QByteArray("TEXTXPR3") + QByteArray(24, '\x07'));
    // Missing information starts from zeros; a short code is padded with blanks.
    EXPECT_EQ(macfiletype::finderInfoWith({}, "EPS", ""),
              QByteArray("EPS     ") + QByteArray(24, '\0'));
}

} // namespace
