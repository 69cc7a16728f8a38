#include "sound/UpperCase.h"

namespace velk::morvast
{

namespace
{
// The capital of one character; 0 when it has none of its own (ß, which becomes two letters).
juce::juce_wchar upperOf (juce::juce_wchar c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c < 0xC0)
        return c;   // ASCII's other characters and Latin-1's signs (µ among them) stay
    if (c <= 0xFF)
    {
        if (c == 0xDF)
            return 0;
        if (c == 0xFF)
            return 0x178;                            // ÿ -> Ÿ, outside Latin-1
        if (c >= 0xE0 && c != 0xF7)
            return c - 0x20;                         // à .. þ, the sign ÷ excepted
        return c;
    }
    if (c > 0x17F)
        return juce::CharacterFunctions::toUpperCase (c);   // beyond, what the C library knows
    // Latin Extended-A: pairs of capital and small letter, capital first, except where noted.
    if (c == 0x131)
        return 'I';                                  // the dotless ı; the dotted İ (0x130) is a capital
    if (c == 0x17F)
        return 'S';                                  // the long ſ
    if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x178)
        return c;                                    // İ, and ĸ and ŉ, which have no capital of their own
    const bool oddIsSmall = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool small = oddIsSmall ? (c & 1) != 0 : (c & 1) == 0;
    return small ? c - 1 : c;
}
} // namespace

juce::String upperCase (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() + 8);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto upper = upperOf (p.getAndAdvance());
        if (upper == 0)
            out << "SS";
        else
            out += upper;
    }
    return out;
}

} // namespace velk::morvast
