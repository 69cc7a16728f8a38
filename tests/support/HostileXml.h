#pragma once

#include <vector>

#include <juce_core/juce_core.h>

namespace velk::test
{

struct HostileXml
{
    const char* name;
    juce::String text;
};

// XML texts that once froze or crashed the framework's parser, each inside a reader's own root
// element (rootStart: its start tag, attributes and all, and any content that should come first),
// so only the hostile part can refuse it. Every reader of outside XML must read each as nothing.
inline std::vector<HostileXml> hostileXmlTexts (const juce::String& rootStart, const juce::String& rootTagName)
{
    constexpr int levels = 100000;
    const auto nested = [] (const juce::String& open, const juce::String& close) {
        return juce::String::repeatedString (open, levels) + juce::String::repeatedString (close, levels);
    };
    const auto close = "</" + rootTagName + ">";

    return {
        // A processing instruction and then text: the framework's parser loops for ever.
        // (Written "<?" "?>": two question marks before '>' would make a trigraph.)
        { "instruction then text", "<V><?" "?>~" },
        { "instruction then text in the root", rootStart + "<V><?" "?>~</V>" + close },
        // A self-closing mark hidden in a comment within a start tag: a nesting count sees
        // empty elements where the parser opens them.
        { "comment in start tags", rootStart + juce::String::repeatedString ("<a <!--/>-->>", levels) },
        { "instruction in start tags", rootStart + juce::String::repeatedString ("<a <?x />?>>", levels) },
        // A stray quote in an end tag: a nesting count that honours quotes takes everything after it
        // for one quoted value, where the parser ends the tag at the first '>'.
        { "stray quote in an end tag", rootStart + "<x></x '>" + nested ("<a>", "</a>") + close },
        { "quote in a comment in a start tag", rootStart + "<x <!--\"-->>" + nested ("<a>", "</a>") + "</x>" + close },
        // Well-formed, but nested far past any depth a reader accepts.
        { "100000 levels", rootStart + nested ("<a>", "</a>") + close },
        { "100000 levels unclosed", rootStart + juce::String::repeatedString ("<a>", levels) },
    };
}

} // namespace velk::test
