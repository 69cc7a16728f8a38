#pragma once

#include <juce_core/juce_core.h>

namespace velk::test
{

// True when the text holds only characters an XML 1.0 document may hold, also as character references:
// no "&#1;" and no raw control character (but tab, line feed, carriage return), no U+FFFE or U+FFFF.
// The project's reader reads some such texts again without the references (files of earlier versions),
// so a file that reads back is not yet proof that the writer wrote well-formed XML: this is.
inline bool holdsOnlyXmlCharacters (const juce::String& text)
{
    const auto allowed = [] (juce::uint32 c) {
        if (c < 0x20)
            return c == 0x09 || c == 0x0a || c == 0x0d;
        return (c < 0xd800 || (c > 0xdfff && c < 0xfffe)) || (c >= 0x10000 && c <= 0x10ffff);
    };
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! allowed ((juce::uint32) p.getAndAdvance()))
            return false;

    for (int at = text.indexOf ("&#"); at >= 0; at = text.indexOf (at + 2, "&#"))
    {
        const auto end = text.indexOfChar (at, ';');
        if (end < 0)
            return false;
        const auto body = text.substring (at + 2, end);
        const auto value = body.startsWithChar ('x') ? (juce::uint32) body.substring (1).getHexValue64()
                                                     : (juce::uint32) body.getLargeIntValue();
        if (! allowed (value))
            return false;
    }
    return true;
}

} // namespace velk::test
