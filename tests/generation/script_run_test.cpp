/*
 * Checks scriptrun against a FakeScriptHost that records each script it is given. run joins a
 * script's lines with carriage returns and hands the host bytes in Mac Roman. A Cleaning mode
 * decides how a result is trimmed, and literalValue escapes text for a quoted script literal. Each
 * test makes its own host and reads it after run returns.
 */
#include <gtest/gtest.h>

#include "generation/script_run.h"
#include "support/fake_script_host.h"

namespace {

using scriptrun::Cleaning;

TEST(ScriptRun, LinesAreJoinedWithCarriageReturnsOnlyBetweenThem) {
    FakeScriptHost host;
    scriptrun::run({"return \"OK\""});
    // The trailing empty line adds only a final carriage return, so three lines give two
    // separators.
    scriptrun::run({"tell application \"Finder\"", "end tell", ""});
    ASSERT_EQ(host.scripts().size(), 2);
    EXPECT_EQ(host.scripts().at(0), QByteArray("return \"OK\""));
    EXPECT_EQ(host.scripts().at(1), QByteArray("tell application \"Finder\"\rend tell\r"));
}

TEST(ScriptRun, TheScriptReachesTheHostInMacRoman) {
    FakeScriptHost host;
    scriptrun::run({QStringLiteral("return \"Räksmörgås \u0151\u2122\"")});
    EXPECT_EQ(host.scripts().at(0), QByteArray("return \"R\x8Aksm\x9Arg\x8Cs ?\xAA\""));
}

TEST(ScriptRun, ResultsAreCleanedAsTheOperationAsks) {
    const struct {
        Cleaning cleaning;
        const char* raw;
        const char* cleaned;
    } cases[] = {
        {Cleaning::none, "\"OK\"", "\"OK\""},
        {Cleaning::quotes, "\"3\"", "3"},
        {Cleaning::quotes, "\"{a} mm\"", "{a} mm"},
        {Cleaning::quotesAndBraces, "{\"Rubrik\", \"}{\"}", "Rubrik, "},
        {Cleaning::quotesAndMillimetres, "\"210 mm, 297 mm\"", "210, 297"},
        {Cleaning::quotesAndMillimetres, "\"5 mmm {x}\"", "5m {x}"},
    };
    for (const auto& c : cases) {
        // A fresh host per case, so each answer reaches only its own run.
        FakeScriptHost host;
        host.answer(c.raw);
        EXPECT_EQ(scriptrun::run({"x"}, c.cleaning), c.cleaned) << c.raw;
    }
}

TEST(ScriptRun, LiteralValuesEscapeBackslashAndQuoteOnly) {
    EXPECT_EQ(scriptrun::literalValue("/tmp/Annons 1/a.eps"), "/tmp/Annons 1/a.eps");
    EXPECT_EQ(scriptrun::literalValue("a\"b\\c"), "a\\\"b\\\\c");
#ifndef Q_OS_MACOS
    EXPECT_EQ(scriptrun::pathValue("/tmp/\"x\"/a"), "/tmp/\\\"x\\\"/a");
#endif
}

} // namespace
