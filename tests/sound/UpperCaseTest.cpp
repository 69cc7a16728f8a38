#include <gtest/gtest.h>

#include "sound/UpperCase.h"

using velk::morvast::upperCase;

// The framework upper-cases through the C library's "C" locale, which knows only ASCII: "CAFé". What a
// European user types comes out in capitals, and what has no capital stays as it was.
TEST (UpperCase, LettersAUserTypes)
{
    struct Case
    {
        const char* text;   // UTF-8
        const char* upper;
    };
    const Case cases[] = {
        { "", "" },
        { "kick 2 / rim", "KICK 2 / RIM" },
        { "café ñandú été", "CAFÉ ÑANDÚ ÉTÉ" },
        { "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ" },
        { "ÀÉÎÕÜ stay", "ÀÉÎÕÜ STAY" },
        { "straße", "STRASSE" },                 // ß has no one-letter capital in everyday writing
        { "ÿ", "Ÿ" },                            // U+00FF to U+0178, outside Latin-1
        { "÷ × µ ¿ ¡ « » ° ª º", "÷ × µ ¿ ¡ « » ° ª º" },   // signs, and µ, which stays a unit sign
        { "ı i İ", "I I İ" },                    // the dotless ı, the plain i, the dotted capital İ
        { "ąćęłńśźż", "ĄĆĘŁŃŚŹŻ" },              // Polish
        { "čďěňřšťůž", "ČĎĚŇŘŠŤŮŽ" },            // Czech
        { "őű ğş āēīōū ĉĝĥĵŝŭ", "ŐŰ ĞŞ ĀĒĪŌŪ ĈĜĤĴŜŬ" },
        { "ĺľŀ ŋ ŧ ŷ œ ĳ", "ĹĽĿ Ŋ Ŧ Ŷ Œ Ĳ" },
        { "ſ", "S" },                            // the long s
        { "ĸ ŉ", "ĸ ŉ" },                        // no capital of their own
        { "ĀĂĄĆĹĽŁŃŊŒŔŠŦŸŹŻŽ", "ĀĂĄĆĹĽŁŃŊŒŔŠŦŸŹŻŽ" },   // capitals stay capitals
        { "e\xcc\x81te\xcc\x81", "E\xcc\x81TE\xcc\x81" },   // a combining accent stays on its letter
    };
    for (const auto& c : cases)
        EXPECT_EQ (upperCase (juce::String::fromUTF8 (c.text)).toStdString(), std::string (c.upper)) << c.text;
}

// Every small letter of Latin Extended-A that has a capital maps to the one just before it in its pair,
// and the mapping never turns a capital into something else.
TEST (UpperCase, LatinExtendedAPairs)
{
    for (juce::juce_wchar c = 0x100; c <= 0x17F; ++c)
    {
        const auto once = upperCase (juce::String::charToString (c));
        EXPECT_EQ (upperCase (once), once) << std::hex << (int) c;
        ASSERT_EQ (once.length(), 1) << std::hex << (int) c;
        const auto u = once[0];
        EXPECT_TRUE (u == c || u == c - 1 || (c == 0x131 && u == 'I') || (c == 0x17F && u == 'S')) << std::hex << (int) c;
    }
}
