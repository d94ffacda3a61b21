#include <gtest/gtest.h>

#include "model/control_character_text.h"

namespace {

// The control characters that pasted text brings along are named by what they
// are; every one is also named by its code.
TEST(ControlCharacters, AreNamedInWordsAndByTheirCode) {
    const struct {
        char16_t code;
        const char* text;
    } cases[] = {
        {0x00, "ett nolltecken (U+0000)"},      {0x09, "en tabb (U+0009)"},
        {0x0a, "en radbrytning (U+000A)"},      {0x0b, "en vertikal tabb (U+000B)"},
        {0x0c, "en sidbrytning (U+000C)"},      {0x0d, "en vagnretur (U+000D)"},
        {0x7f, "ett raderingstecken (U+007F)"}, {0x01, "ett styrtecken (U+0001)"},
        {0x1b, "ett styrtecken (U+001B)"},      {0x1f, "ett styrtecken (U+001F)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controlchars::text(QChar(c.code)), QString::fromUtf8(c.text)) << int(c.code);
}

} // namespace
