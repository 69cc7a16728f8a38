#include "sound/SafeXml.h"

#include <algorithm>
#include <cstring>

namespace velk::morvast
{

bool declaresDtd (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

// Elements nesting deeper than `maxDepth`. The parser descends recursively, so a hostile file of
// nothing but opening tags would otherwise run it out of stack. Quoted attribute values, comments and
// processing instructions are stepped over; anything it cannot tell apart counts as deeper, never shallower.
bool nestsDeeperThan (const juce::String& text, int maxDepth)
{
    int depth = 0;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        // Stretches the parser reads as text, skipped up to their end marker the way it skips them.
        const char* const skipped[][2] = { { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" } };
        bool wasSkipped = false;
        for (const auto& [start, end] : skipped)
        {
            const int startLength = (int) std::strlen (start);
            if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (start), startLength) != 0)
                continue;
            p += startLength;
            const int endAt = juce::CharacterFunctions::indexOf (p, juce::CharPointer_ASCII (end));
            if (endAt < 0)
                return false; // nothing follows that the parser would read
            p += endAt + (int) std::strlen (end);
            wasSkipped = true;
            break;
        }
        if (wasSkipped)
            continue;

        ++p;
        const bool closing = *p == '/';
        juce::juce_wchar quote = 0, previous = 0;
        for (; ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
            previous = c;
        }

        if (closing)
            depth = std::max (0, depth - 1);
        else if (previous != '/' && ++depth > maxDepth)
            return true;
    }
    return false;
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, int maxDepth)
{
    if (declaresDtd (text) || nestsDeeperThan (text, maxDepth))
        return nullptr;
    return juce::parseXML (text);
}

} // namespace velk::morvast
