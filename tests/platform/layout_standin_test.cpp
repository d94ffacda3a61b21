/*
 * Tests LayoutStandIn, which takes a script as Mac Roman bytes with carriage-return line ends and
 * answers one of three things: the value of its last statement in AppleScript notation, a "syntax
 * error:" text, or an "execution error:" text. It keeps the documents each named application made,
 * newest first. One object carries its documents from one run to the next, so later scripts can
 * act on documents made earlier. The helper run encodes the lines before each call, and
 * inQuarkDocument wraps lines in the tell blocks a document command needs. The EPS tests call the
 * static epsFile, fitsEpsFile, documentFile and readDocumentFile directly on StandInDocument
 * values, and read back the encoding vector and the strings the EPS text shows.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/layout_standin.h"
#include "platform/mac_roman.h"

namespace {

// Joins the lines with carriage returns and converts the text to Mac Roman, so every test feeds
// run the same byte form; a character outside Mac Roman would already be a "?" before the script
// is read.
QString run(LayoutStandIn& standIn, const QStringList& lines) {
    return standIn.run(macroman::fromUnicode(lines.join(QLatin1Char('\r'))));
}

const QString kQuark = QStringLiteral("QuarkXPress");

// The numbers go into the script as text, so a caller can pass "60.5" or an invalid "0" unchanged.
QStringList quarkMake(const QString& width, const QString& height) {
    return {
        "tell application \"QuarkXPress\"",
        QStringLiteral("make document at beginning with properties {page width:%1, page height:%2}")
            .arg(width, height),
        "end tell"};
}

TEST(LayoutStandIn, AnswersTheValueOfTheLastStatementInAppleScriptNotation) {
    LayoutStandIn standIn;
    EXPECT_EQ(run(standIn, {"return \"OK\""}), "\"OK\"");
    // Escaped quotes and backslashes in the literal come back escaped the same way: the answer is
    // the value written again as a literal, not its raw characters.
    EXPECT_EQ(run(standIn, {"Return \"say \\\"hi\\\" \\\\\""}), "\"say \\\"hi\\\" \\\\\"");
    // & joins text with a number into text, so "xy" & 2 answers "xy2".
    EXPECT_EQ(run(standIn, {"set a to \"x\" & \"y\"", "return a & 2"}), "\"xy2\"");
    // A script whose last statement gives no value answers the empty text.
    EXPECT_EQ(run(standIn, quarkMake("50", "100")), "");
    // Even with the empty answer, the make command took effect.
    EXPECT_EQ(standIn.documents(kQuark).size(), 1);
}

TEST(LayoutStandIn, ReadsNumbersAsAppleScriptWritesThem) {
    LayoutStandIn standIn;
    // Each pair is the literal in the script and the answer: an exponent, signed or not, is read
    // and the value written out in full, and 1e400, beyond the range of a double, answers inf.
    const std::pair<QString, QString> numbers[] = {
        {"12", "12"},         {"-0.5", "-0.5"},  {"1e+05", "100000"},
        {"2.5E-3", "0.0025"}, {"1e5", "100000"}, {"1e400", "inf"},
    };
    for (const auto& [number, answer] : numbers)
        EXPECT_EQ(run(standIn, {"return " + number}), answer) << number.toStdString();
    // A missing digit before or after the point, a bare or signed exponent with no digits, a
    // decimal comma, a space after the sign and a hex prefix are all refused when the script is
    // compiled.
    for (const char* notNumber : {"1e", "1.", ".5", "1e+", "1,5", "- 1", "0x10"})
        EXPECT_TRUE(run(standIn, {QString("return ") + notNumber}).startsWith("syntax error:"))
            << notNumber;
}

TEST(LayoutStandIn, BlocksNestedDeeperThanTheLimitDoNotCompile) {
    // Builds depth try lines, one return, then the same number of end try lines.
    const auto nested = [](int depth) {
        QStringList lines;
        for (int i = 0; i < depth; ++i)
            lines << "try";
        lines << "return \"OK\"";
        for (int i = 0; i < depth; ++i)
            lines << "end try";
        return lines;
    };
    LayoutStandIn standIn;
    // 100 levels still compile; 101 is one past the limit, and 12000 gets the same message.
    EXPECT_EQ(run(standIn, nested(100)), "\"OK\"");
    for (const int depth : {101, 12000})
        EXPECT_EQ(run(standIn, nested(depth)),
                  "syntax error: The blocks are nested too deeply. (-2740)");
}

TEST(LayoutStandIn, AScriptThatDoesNotCompileDoesNothing) {
    // Each script fails to compile for its own reason: an unknown command, an unclosed string, an
    // end tell with no tell, a tell with no end, an unknown application, a QuarkXPress line inside
    // an InDesign block, a close form that is not read, and a close outside tell document.
    const QList<QStringList> scripts = {
        quarkMake("50", "100") << "frobnicate the page",
        quarkMake("50", "100") << "return \"open",
        quarkMake("50", "100") << "end tell",
        {"tell application \"QuarkXPress\"", quarkMake("50", "100").at(1)},
        {"tell application \"PageMaker\"", "end tell"},
        // A line of one application's dictionary inside another's tell block.
        {"tell application \"Adobe InDesign CS5\"", quarkMake("50", "100").at(1), "end tell"},
        {"tell application \"QuarkXPress\"", "tell document 1", "close saving no", "end tell",
         "end tell"},
        // A document command outside "tell document".
        {"tell application \"QuarkXPress\"", "close without saving", "end tell"},
    };
    // A fresh object per script, so an empty document list shows that not even the make before the
    // faulty line ran: the whole script is compiled before any of it runs.
    for (const QStringList& script : scripts) {
        LayoutStandIn standIn;
        EXPECT_TRUE(run(standIn, script).startsWith("syntax error:"))
            << script.join('|').toStdString();
        EXPECT_TRUE(standIn.documents(kQuark).isEmpty()) << script.join('|').toStdString();
    }
    // A line read once where it belongs is read again where it does not.
    LayoutStandIn standIn;
    // After this make, the same close line compiles inside tell document 1 and closes that
    // document, but it still fails to compile directly inside the application block.
    run(standIn, quarkMake("50", "100"));
    EXPECT_EQ(run(standIn, {"tell application \"QuarkXPress\"", "tell document 1",
                            "close without saving", "end tell", "end tell"}),
              "");
    EXPECT_TRUE(
        run(standIn, {"tell application \"QuarkXPress\"", "close without saving", "end tell"})
            .startsWith("syntax error:"));
}

TEST(LayoutStandIn, AnErrorOutsideATryBlockStopsTheScriptAndKeepsWhatWasDone) {
    LayoutStandIn standIn;
    // Only one document exists, so asking for document 2 fails at run time; return "OK" is never
    // reached, and the document made before the failure is kept.
    const QString answer =
        run(standIn, QStringList(quarkMake("50", "100")) << "tell application \"QuarkXPress\""
                                                         << "tell document 2"
                                                         << "close without saving"
                                                         << "end tell"
                                                         << "end tell"
                                                         << "return \"OK\"");
    // The answer is the error text itself, in the form the failedScript helper of the script host
    // writes.
    EXPECT_EQ(answer, "execution error: Can't get document 2. (-1728)");
    EXPECT_EQ(standIn.documents(kQuark).size(), 1);

    // Inside a try block the error runs the "on error" lines instead.
    EXPECT_EQ(
        run(standIn, {"tell application \"QuarkXPress\"", "try", quarkMake("0", "100").at(1),
                      "on error", "return \"OpenFailed\"", "end try", "end tell", "return \"OK\""}),
        "\"OpenFailed\"");
    // A page width of 0 fails inside the try, so the on error lines answer "OpenFailed"; the count
    // stays at 1, so no document was added.
    EXPECT_EQ(standIn.documents(kQuark).size(), 1);
}

TEST(LayoutStandIn, DocumentOneIsTheFrontDocumentOfEachApplication) {
    LayoutStandIn standIn;
    run(standIn, quarkMake("50", "100"));
    run(standIn, quarkMake("60.5", "120"));
    run(standIn, {"tell application \"Adobe InDesign CS5\"",
                  "set mydoc to make document at beginning", "end tell"});
    // Each make puts the new document at the beginning, so the 60.5 document, made second, is
    // first; InDesign's document is counted apart from QuarkXPress's.
    ASSERT_EQ(standIn.documents(kQuark).size(), 2);
    EXPECT_EQ(standIn.documents(kQuark).first().pageWidth, 60.5);
    EXPECT_EQ(standIn.documents("Adobe InDesign CS5").size(), 1);

    // Closing document 1 removes the front document and leaves the 50 wide one in front.
    EXPECT_EQ(run(standIn, {"tell application \"QuarkXPress\"", "tell document 1",
                            "close without saving", "end tell", "end tell"}),
              "");
    ASSERT_EQ(standIn.documents(kQuark).size(), 1);
    EXPECT_EQ(standIn.documents(kQuark).first().pageWidth, 50);
}

TEST(LayoutStandIn, EpsFileHasThePageAsBoundingBoxInPoints) {
    StandInDocument document;
    document.name = "Kampanj_1x100";
    document.pageWidth = 90.5;
    document.pageHeight = 100;
    // The page size is in millimetres and the box is in points, at 72/25.4 points per millimetre.
    const QByteArray eps = LayoutStandIn::epsFile(document, kQuark);
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0\n"));
    // 90.5 mm = 256.535 pt, 100 mm = 283.465 pt; the whole-point box encloses them.
    EXPECT_TRUE(eps.contains("\n%%BoundingBox: 0 0 257 284\n"));
    EXPECT_TRUE(eps.contains("\n%%HiResBoundingBox: 0 0 256.535 283.465\n"));
    EXPECT_TRUE(eps.contains("\n%%EndComments\n"));
    EXPECT_TRUE(eps.endsWith("%%EOF\n"));
    // fitsEpsFile is true for a page whose point sizes fit the integer box.
    EXPECT_TRUE(LayoutStandIn::fitsEpsFile(document));

    // A page beyond the integers of PostScript does not fit; its box is cut to them.
    document.pageWidth = 1e300;
    EXPECT_FALSE(LayoutStandIn::fitsEpsFile(document));
    // The width is clamped to 2147483647, the largest 32-bit signed integer, while the height
    // keeps its 284.
    EXPECT_TRUE(
        LayoutStandIn::epsFile(document, kQuark).contains("\n%%BoundingBox: 0 0 2147483647 284\n"));
}

TEST(LayoutStandIn, OpensItsOwnDocumentsOfTheSameApplicationOnly) {
    StandInDocument document;
    document.pageWidth = 50;
    document.pageHeight = 100;
    const QByteArray bytes = LayoutStandIn::documentFile(document, kQuark);
    StandInDocument read;
    // A lowercase application name still reads the file; another application's name, or PostScript
    // text that is not such a file, is refused.
    ASSERT_TRUE(LayoutStandIn::readDocumentFile(bytes, "quarkxpress", &read));
    EXPECT_EQ(read.pageWidth, 50);
    EXPECT_EQ(read.pageHeight, 100);
    EXPECT_FALSE(LayoutStandIn::readDocumentFile(bytes, "Adobe InDesign CS5", &read));
    EXPECT_FALSE(LayoutStandIn::readDocumentFile("%!PS-Adobe-3.0\n", kQuark, &read));
}

} // namespace

namespace {

// Lines inside "tell document 1" of QuarkXPress, after a new document.
QString inQuarkDocument(LayoutStandIn& standIn, const QStringList& lines) {
    return run(standIn, QStringList{"tell application \"QuarkXPress\"", "tell document 1"}
                            << lines << "end tell"
                            << "end tell");
}

// The bounds are text with a decimal comma: "25,5" reads as 25.5, which the next test finds as the
// box's bottom.
const QString kMakeBox = "set b to make new text box at beginning with properties "
                         "{bounds:{\"5\", \"10\", \"25,5\", \"60\"}}";

TEST(LayoutStandInTextBoxes, AStringLiteralMayHoldLineBreaks) {
    LayoutStandIn standIn;
    run(standIn, quarkMake("100", "50"));
    // The literal holds a CR LF pair, a lone CR, non-ASCII text and a trailing "-- ", and all of
    // it is kept in the box's text as written.
    EXPECT_EQ(inQuarkDocument(standIn, {kMakeBox, "set every text of b to \"Rea\r\nnu\rhär -- \""}),
              "");
    const StandInTextBox box = standIn.documents(kQuark).first().textBoxes.value(0);
    EXPECT_EQ(box.text, "Rea\r\nnu\rhär -- ");
    EXPECT_DOUBLE_EQ(box.bottom, 25.5);
}

TEST(LayoutStandInTextBoxes, ColoursAreCheckedAsTheApplicationsDo) {
    LayoutStandIn standIn;
    run(standIn, quarkMake("100", "50"));
    // The first CMYK component is filled in for each case; 65535 gives c = 1 below, and a negative
    // value is out of range.
    const QString spec = "make new color spec at beginning with properties {name:\"c\", CMYK "
                         "color value:{%1, 0, 0, 0}} ";
    // A component below 0 stops the script outside a try block: the box keeps
    // what it had, and nothing after the line is done.
    EXPECT_EQ(inQuarkDocument(standIn, {kMakeBox, spec.arg(-655), "set color of b to \"Svart\""}),
              "execution error: The color value is out of range. (-50)");
    // The box made before the failing line still has a fill whose k is 0; "Svart" was never
    // applied.
    StandInTextBox box = standIn.documents(kQuark).first().textBoxes.value(0);
    EXPECT_DOUBLE_EQ(box.fill->k, 0);

    // The shade "50,000" uses a decimal comma and is read as 50.
    EXPECT_EQ(inQuarkDocument(standIn, {kMakeBox, spec.arg(65535), "set color of b to \"C\"",
                                        "set shade of b to \"50,000\""}),
              "");
    box = standIn.documents(kQuark).first().textBoxes.value(1);
    EXPECT_DOUBLE_EQ(box.fill->c, 1);
    EXPECT_DOUBLE_EQ(box.fillShade, 50);
    // A name made once, and a name never made.
    EXPECT_EQ(inQuarkDocument(standIn, {spec.arg(0)}),
              "execution error: The name \"c\" is already in use. (-10000)");
    // The unknown colour name raises an error that the try absorbs; "Ingen" then leaves the third
    // box with no fill at all.
    EXPECT_EQ(inQuarkDocument(standIn, {kMakeBox, "try", "set color of b to \"okänd\"", "end try",
                                        "set color of b to \"Ingen\""}),
              "");
    EXPECT_FALSE(standIn.documents(kQuark).first().textBoxes.value(2).fill.has_value());
}

TEST(LayoutStandInTextBoxes, AVariableNamesOnlyThePartItWasSetTo) {
    LayoutStandIn standIn;
    // s is the parent story reached through the frame's properties, so setting point size through
    // s sets the box's size to 9.
    run(standIn,
        {"tell application \"Adobe InDesign CS5\"", "set d to make document at beginning",
         "tell document 1", "set f to make text frame with properties {geometric bounds:{1,2,3,4}}",
         "set s to parent story of properties of f",
         "set point size of every character of s to \"9\"", "end tell", "end tell"});
    EXPECT_DOUBLE_EQ(standIn.documents("Adobe InDesign CS5").first().textBoxes.value(0).size, 9);
    // The frame itself is not its story.
    const QString answer =
        run(standIn, {"tell application \"Adobe InDesign CS5\"", "tell document 1",
                      "set f to make text frame with properties {geometric bounds:{1,2,3,4}}",
                      "set point size of every character of f to \"9\"", "end tell", "end tell"});
    EXPECT_TRUE(answer.startsWith("execution error: Can't get text box id"))
        << answer.toStdString();
}

// A page 100 mm wide and 50 mm high with one box over all of it, its text in black.
StandInDocument pageWithText(const QString& text) {
    StandInDocument document;
    document.pageWidth = 100;
    document.pageHeight = 50;
    StandInTextBox box;
    box.right = 100;
    box.bottom = 50;
    box.text = text;
    box.textColor = StandInColor{0, 0, 0, 1};
    document.textBoxes << box;
    return document;
}

TEST(LayoutStandInTextBoxes, EpsStringsAreEscapedAndWrittenInMacRoman) {
    // "½" is in Latin-1 but not in Mac Roman.
    StandInDocument document = pageWithText("(a) \\ å € ½\t");
    StandInTextBox& first = document.textBoxes.first();
    first.fill = StandInColor{0.5, 0, 0, 0};
    first.fillShade = 50;
    first.bold = true;
    // The copy keeps the fill and the bold face, but with no text colour it shows no string, which
    // the single " show" count below confirms.
    StandInTextBox box = first;
    // Without a frame colour no frame is drawn, whatever its width.
    box.frameWidth = 3;
    box.textColor.reset();
    document.textBoxes << box;
    const QByteArray eps = LayoutStandIn::epsFile(document, kQuark);
    // Parentheses and the backslash are escaped, Mac Roman characters are written as octal
    // escapes, "½" becomes "?", and the tab is shown as a space.
    EXPECT_TRUE(eps.contains("(\\(a\\) \\\\ \\214 \\333 ? ) show\n")) << eps.constData();
    EXPECT_TRUE(eps.contains("/Helvetica-Bold vnlfont\n"));
    // A fill of 0.5 cyan at a 50 % shade is written as 0.2500: the shade scales each component,
    // and four decimals are kept.
    EXPECT_TRUE(eps.contains("0.2500 0.0000 0.0000 0.0000 setcmykcolor\nnewpath"));
    EXPECT_EQ(eps.count(" show\n"), 1);
    EXPECT_FALSE(eps.contains("stroke"));
}

// The glyph names of the encoding vector that the EPS file defines for its
// fonts, byte by byte; empty when it defines none.
QStringList encodingOf(const QByteArray& eps) {
    const QByteArray head = "/vnlMacRomanEncoding [";
    const qsizetype begin = eps.indexOf(head);
    // The search starts from begin, so it finds the end of this vector and not an earlier "] def".
    const qsizetype end = eps.indexOf("] def", begin);
    // If either mark is missing there is no vector, and the caller's size check fails.
    if (begin < 0 || end < 0) return {};
    QStringList names = QString::fromLatin1(eps.mid(begin + head.size(), end - begin - head.size()))
                            .split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (QString& name : names)
        name.remove(0, 1); // the slash of the literal name
    return names;
}

// The glyphs that a string of the EPS file shows: its bytes (octal escapes
// read) through the encoding.
QStringList glyphsShown(const QByteArray& string, const QStringList& encoding) {
    QStringList glyphs;
    for (qsizetype i = 0; i < string.size(); ++i) {
        // The cast to unsigned keeps bytes above 0x7F in the range 128 to 255, so they index the
        // upper half of the vector.
        int byte = static_cast<unsigned char>(string[i]);
        if (byte == '\\') {
            const QByteArray octal = string.mid(i + 1, 3);
            bool isOctal = false;
            const int value = octal.toInt(&isOctal, 8);
            // Only three octal digits make a numeric escape; otherwise the backslash quotes the
            // next byte, so "\(" gives "(".
            if (octal.size() == 3 && isOctal) {
                byte = value;
                i += 3;
            } else {
                byte = static_cast<unsigned char>(string[++i]);
            }
        }
        glyphs << encoding.value(byte);
    }
    return glyphs;
}

// What the text box window takes (every character of Mac Roman) is what the
// EPS file shows: the text's Mac Roman bytes through a Mac Roman encoding.
TEST(LayoutStandInTextBoxes, TheEpsShowsEveryMacRomanCharacterOfTheText) {
    const QByteArray eps = LayoutStandIn::epsFile(pageWithText("Hej – “vår” …"), kQuark);

    const QByteArray shown = "(Hej \\320 \\322v\\214r\\323 \\311) show\n";
    ASSERT_TRUE(eps.contains(shown)) << eps.constData();
    EXPECT_TRUE(eps.contains("/Encoding vnlMacRomanEncoding def"));
    EXPECT_FALSE(eps.contains("ISOLatin1Encoding"));
    // The vector is defined in the prolog, before the fonts that use it.
    EXPECT_LT(eps.indexOf("/vnlMacRomanEncoding ["), eps.indexOf("/vnlfont {"));
    EXPECT_LT(eps.indexOf("/vnlfont {"), eps.indexOf("%%EndProlog"));

    const QStringList encoding = encodingOf(eps);
    ASSERT_EQ(encoding.size(), 256);
    // The slice drops the opening parenthesis and stops before ") show", leaving only the string's
    // own bytes.
    EXPECT_EQ(glyphsShown(shown.mid(1, shown.indexOf(") show") - 1), encoding),
              (QStringList{"H", "e", "j", "space", "endash", "space", "quotedblleft", "v", "aring",
                           "r", "quotedblright", "space", "ellipsis"}));

    // Every byte of a character has a glyph of its own (the no-break space
    // shows as a space); the control characters have none.
    QSet<QString> names;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const QString& name = encoding.at(byte);
        // Control bytes and DEL have no glyph.
        if (byte < 0x20 || byte == 0x7F) {
            EXPECT_EQ(name, ".notdef");
            continue;
        }
        EXPECT_NE(name, ".notdef");
        // Each glyph name is used once, except the no-break space at 0xCA, which shares "space"
        // with the ordinary space.
        EXPECT_TRUE(!names.contains(name) || (byte == 0xCA && name == "space"));
        names.insert(name);
    }
    const std::pair<int, const char*> marks[] = {
        {'A', "A"},           {'\'', "quotesingle"}, {0xD1, "emdash"},    {0xD4, "quoteleft"},
        {0xD5, "quoteright"}, {0xA5, "bullet"},      {0xAA, "trademark"}, {0xDB, "Euro"},
        {0x9A, "odieresis"},  {0x85, "Odieresis"},   {0xCA, "space"},     {0xF0, "apple"},
    };
    for (const auto& [byte, name] : marks)
        EXPECT_EQ(encoding.at(byte), name) << byte;
}

TEST(LayoutStandInTextBoxes, EpsNumbersHalfWayRoundAwayFromZero) {
    StandInDocument document;
    StandInTextBox box;
    box.fill = StandInColor{0.5, 0, 0, 0};
    // 0.5 × 6.25 % = 0.03125 and 0.0625 pt lie half-way between two written values.
    box.fillShade = 6.25;
    box.frameColor = StandInColor{};
    box.frameWidth = 0.0625;
    document.textBoxes << box;
    const QByteArray eps = LayoutStandIn::epsFile(document, kQuark);
    // 0.03125 is written as 0.0313 at four decimals and 0.0625 pt as 0.063 at three: both halves
    // round away from zero, not to even.
    EXPECT_TRUE(eps.contains("\n0.0313 0.0000 0.0000 0.0000 setcmykcolor\n")) << eps.constData();
    EXPECT_TRUE(eps.contains("\n0.063 setlinewidth\n"));
}

} // namespace
