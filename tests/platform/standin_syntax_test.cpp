#include <QByteArray>
#include <QList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

#include "platform/standin/compiler.h"
#include "platform/standin/syntax.h"

namespace {

using namespace standin;

// The lines of a script, or none when a literal is left open.
std::optional<QList<QByteArray>> linesOf(const QByteArray& script) {
    // codeLines fills views that point into the script's bytes without owning them, so each is
    // copied into a QByteArray; a false return, meaning a literal is still open, becomes nullopt
    // rather than a partial list.
    std::vector<QByteArrayView> views;
    if (!codeLines(script, &views)) return std::nullopt;
    QList<QByteArray> lines;
    for (const QByteArrayView view : views)
        lines << view.toByteArray();
    return lines;
}

TEST(StandInSyntax, ScriptsSplitIntoCodeLines) {
    const struct {
        QByteArray script;
        QList<QByteArray> lines;
    } cases[] = {
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        // Blanks around the code (the no-break space too) and empty lines go.
        {"  a \t\r\r\n \xCA\xCA\r\xCA"
         "b\xCA",
         {"a", "b"}},
        // A comment runs to the line's end; a single minus is code.
        {"set a to 1 -- one\r-- only a comment\rreturn a - -1--", {"set a to 1", "return a - -1"}},
        // Inside a literal, line breaks and "--" are text, and a backslash
        // takes the byte after it, a quote or a line break alike.
        {"set t to \"Rea -- \r\nnu\"\rreturn t", {"set t to \"Rea -- \r\nnu\"", "return t"}},
        {"return \"say \\\"hi\\\" -- \\\r\" -- end", {"return \"say \\\"hi\\\" -- \\\r\""}},
        // Long lines, read eight bytes at a time, with stops at every place.
        {"tell application \"QuarkXPress\"\rmake document at beginning with properties "
         "{page width:50, page height:100}\r\"12345678\\\"12345678\"--12345678\n",
         {"tell application \"QuarkXPress\"",
          "make document at beginning with properties {page width:50, page height:100}",
          "\"12345678\\\"12345678\""}},
        // A quote in a comment opens no literal.
        {"return 1 -- \"\rreturn 2", {"return 1", "return 2"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.script), c.lines) << c.script.toStdString();

    // Each of these leaves a literal open at the end: an unclosed quote, a closing quote escaped
    // by a backslash, a backslash as the last byte, a literal running over line breaks to the end,
    // and an open literal after a closed one, whose following comment line is inside the literal
    // and so cannot end it.
    for (const char* open : {"return \"open", "return \"a\\\"", "return \"a\\", "a\r\"b\rc",
                             "return \"closed\" & \"open\r-- x"})
        EXPECT_FALSE(linesOf(open)) << open;
}

TEST(StandInSyntax, LiteralsAndTheSeparatorsOutsideThem) {
    // literalText turns \n, \r and \t into control characters and any other escaped byte into
    // itself, so \q gives q; it yields nullopt unless the whole code is one closed literal, which
    // rules out joined literals, text after the closing quote, and a quote left open.
    const std::pair<QString, std::optional<QString>> literals[] = {
        {"\"abc\"", "abc"},
        {"\"\"", ""},
        {"\"a\\\"b \\\\ c\"", "a\"b \\ c"},
        {"\"\\n\\r\\t\\q\"", "\n\r\tq"},
        {"\"a\r\nb\"", "a\r\nb"},
        // Not exactly one literal.
        {"\"a\" & \"b\"", std::nullopt},
        {"\"a\"b\"", std::nullopt},
        {"\"abc", std::nullopt},
        {"\"abc\\\"", std::nullopt},
        {"\"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& [code, text] : literals)
        EXPECT_EQ(literalText(code), text) << code.toStdString();

    // splitOutsideLiterals trims blanks around each part and ignores separators inside literals,
    // even after an escaped quote; it keeps the empty part after a trailing separator, so four
    // parts come back here.
    EXPECT_EQ(splitOutsideLiterals(" \"a,b\" , c,\"d\\\",e\",", QLatin1Char(',')),
              QStringList({"\"a,b\"", "c", "\"d\\\",e\"", ""}));
    EXPECT_EQ(splitOutsideLiterals("\"x & y\"&z", QLatin1Char('&')),
              QStringList({"\"x & y\"", "z"}));
}

TEST(StandInSyntax, NumbersAndMeasuresAsTheyAreWritten) {
    const double inf = std::numeric_limits<double>::infinity();
    // numberOf accepts only an optional minus, ASCII digits, a fraction with digits on both sides
    // of the point, and an exponent whose sign is optional. Values beyond the double range become
    // infinity or zero. A plus sign, blanks, hex, a comma, a second point or a second exponent
    // give nullopt.
    const std::pair<QString, std::optional<double>> numbers[] = {
        {"12", 12},
        {"-0.5", -0.5},
        {"1e+05", 1e5},
        {"2.5E-3", 2.5e-3},
        {"1e5", 1e5},
        {"007", 7},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0},
        {"", {}},
        {"-", {}},
        {"1e", {}},
        {"1.", {}},
        {".5", {}},
        {"1e+", {}},
        {"1,5", {}},
        {"- 1", {}},
        {"+1", {}},
        {" 1", {}},
        {"0x10", {}},
        {"1e5.5", {}},
        {"1.5.5", {}},
        {QString::fromUtf8("١"), {}},
    };
    for (const auto& [text, number] : numbers)
        EXPECT_EQ(numberOf(text), number) << text.toStdString();
    // With the second argument true, a comma serves as the decimal separator, so "-2,5e1" reads as
    // -2.5 times ten, which is -25.
    EXPECT_EQ(numberOf(u"1,5", true), 1.5);
    EXPECT_EQ(numberOf(u"-2,5e1", true), -25);

    // measureOf trims blanks and allows one unit, mm or pt in any case, with or without a space
    // before it, and it takes a comma as the decimal point. The number comes back as written, with
    // no conversion between units: "1.5e2 mm" gives 150 and "12pt" gives 12.
    const std::pair<QString, std::optional<double>> measures[] = {
        {"25,5 mm", 25.5}, {" 12pt ", 12}, {"9 PT", 9},   {"1.5e2 mm", 150},
        {"3", 3},          {"mm", {}},     {"12 cm", {}}, {"12 mm mm", {}},
    };
    for (const auto& [text, measure] : measures)
        EXPECT_EQ(measureOf(text), measure) << text.toStdString();
}

TEST(StandInSyntax, ExpressionsAreTermsJoinedWithAmpersands) {
    // In the quark context four terms come out. A literal whose text reads as a measure keeps that
    // measure (25.5). Then come a number and a bare word as a variable, its name lowercased. Last
    // is a literal whose ampersand stays text and which carries no measure.
    const auto expression = parseExpression("\"25,5\" & 1e+05 & Name & \"a & b\"", quark);
    ASSERT_TRUE(expression);
    ASSERT_EQ(expression->size(), 4);
    EXPECT_EQ(expression->at(0).kind, Term::Kind::text);
    EXPECT_EQ(expression->at(0).measure, 25.5);
    EXPECT_EQ(expression->at(1).kind, Term::Kind::number);
    EXPECT_EQ(expression->at(1).number, 1e5);
    EXPECT_EQ(expression->at(2).kind, Term::Kind::variable);
    EXPECT_EQ(expression->at(2).text, "name");
    EXPECT_EQ(expression->at(3).text, "a & b");
    EXPECT_FALSE(expression->at(3).measure);

    // The layout applications' own terms, in their tell blocks only.
    const auto made = parseExpression("Make Document at beginning", indesign);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->first().kind, Term::Kind::makeDocument);
    EXPECT_EQ(parseExpression("name of page 1", quark)->first().kind, Term::Kind::pageName);
    EXPECT_FALSE(parseExpression("make document at beginning", finder));

    // These are rejected: two words with no ampersand, a trailing ampersand, a number with letters
    // after it, an open literal, and two terms side by side.
    for (const char* bad : {"a b", "\"a\" &", "1x", "\"open", "x & \"a\" \"b\""})
        EXPECT_FALSE(parseExpression(bad, quark)) << bad;

    // parseList splits on commas outside literals, so "1,5" stays one text term with measure 1.5,
    // and "a, b" & c is a third element of two terms; an empty element fails the whole list.
    const auto list = parseList("\"1,5\", 2, \"a, b\" & c", quark);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(0).first().measure, 1.5);
    EXPECT_EQ(list->at(2).size(), 2);
    EXPECT_FALSE(parseList("1, , 2", quark));
}

// The lines of a script compiled; the error's message, or the empty text.
QString compileError(const QByteArray& script) {
    // The script must split into lines first, and the cache gets startScript before compile. Every
    // failing compile is expected to carry error number -2740, so only the message tells the cases
    // apart.
    std::vector<QByteArrayView> lines;
    EXPECT_TRUE(codeLines(script, &lines));
    LineCache cache;
    cache.startScript();
    std::vector<Node> nodes;
    ScriptError error;
    if (compile(lines, cache, &nodes, &error)) return QString();
    EXPECT_EQ(error.number, -2740);
    return error.message;
}

TEST(StandInSyntax, EveryKindOfBlockCountsTowardsTheNestingLimit) {
    // Every level is one block: a tell block of the Finder, then blocks of the
    // kind, each in the "else" or "on error" part of the one around it where
    // the kind has one.
    const struct {
        const char* name;
        QByteArray open;
        QByteArray otherwise;
        QByteArray close;
    } kinds[] = {
        {"try", "try", "on error", "end try"},
        {"if", "if file \"/x\" exists then", "else", "end if"},
        {"tell", "tell application \"Finder\"", "", "end tell"},
    };
    // nested(kind, depth) wraps depth - 1 blocks of the kind inside the outer Finder tell, giving
    // depth levels in all; for the tell kind the empty otherwise line is dropped by codeLines.
    const auto nested = [](const auto& kind, int depth) {
        QByteArray script = "tell application \"Finder\"\r";
        for (int i = 1; i < depth; ++i)
            script += kind.open + '\r' + kind.otherwise + '\r';
        script += "return \"OK\"\r";
        for (int i = 1; i < depth; ++i)
            script += kind.close + '\r';
        return script + "end tell";
    };
    for (const auto& kind : kinds) {
        // For each kind, exactly kDeepestNesting levels compile and one level more fails with the
        // nesting message.
        EXPECT_EQ(compileError(nested(kind, kDeepestNesting)), "") << kind.name;
        EXPECT_EQ(compileError(nested(kind, kDeepestNesting + 1)),
                  "The blocks are nested too deeply.")
            << kind.name;
    }
    // A document's tell block inside an application's.
    QByteArray script = "tell application \"QuarkXPress\"\rtell document 1\r";
    // The application tell, the document tell and kDeepestNesting - 2 try blocks reach the limit
    // exactly; the extra try wrapped around it below pushes it one level over.
    for (int i = 2; i < kDeepestNesting; ++i)
        script += "try\r";
    script += "return \"OK\"\r" + QByteArray("end try\r").repeated(kDeepestNesting - 2);
    EXPECT_EQ(compileError(script + "end tell\rend tell"), "");
    EXPECT_EQ(compileError("try\r" + script + "end tell\rend tell\rend try"),
              "The blocks are nested too deeply.");
}

TEST(StandInSyntax, BlocksLeftOpenOrClosedTwiceDoNotCompile) {
    // An unclosed block names the end line it expected. An end line that matches no open block, an
    // end line that closes the wrong kind, and an else inside a try are each reported as a line
    // not understood.
    const std::pair<QByteArray, QString> scripts[] = {
        {"try\rreturn 1", "Expected \"end try\"."},
        {"try\ron error\rreturn 1", "Expected \"end try\"."},
        {"tell application \"Finder\"\rif file \"/x\" exists then\relse", "Expected \"end if\"."},
        {"tell application \"Finder\"\rif file \"/x\" exists then\rend tell",
         "The line \"end tell\" is not understood."},
        {"tell application \"Finder\"", "Expected \"end tell\"."},
        {"end tell", "The line \"end tell\" is not understood."},
        {"try\rend try\rend try", "The line \"end try\" is not understood."},
        {"try\relse\rend try", "The line \"else\" is not understood."},
    };
    for (const auto& [script, message] : scripts)
        EXPECT_EQ(compileError(script), message) << script.toStdString();
}

} // namespace
