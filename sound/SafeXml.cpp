#include "sound/SafeXml.h"

#include "sound/SafeFileName.h"

#include <expat.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace velk::morvast
{
namespace
{

// Builds the element tree from expat's events. Every open element is a frame on a heap stack;
// its children are collected in order and linked in when it closes (prepending, which is constant
// time, where appending would walk the list each time).
struct TreeBuilder
{
    struct Frame
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    XML_Parser parser = nullptr;
    int maxDepth = 0;
    std::vector<Frame> open;
    std::unique_ptr<juce::XmlElement> root;
    std::unordered_set<std::string> names;
    std::string text;               // the run of text not yet made an element
    bool inCdata = false;
    bool refused = false;           // the document broke a rule: nothing is answered
    bool finished = false;          // the root element closed: the rest of the text is ignored

    bool stopped() const { return refused || finished; }

    void refuse()
    {
        if (stopped())
            return;
        XML_StopParser (parser, XML_FALSE);
        refused = true;
    }

    // A name the framework accepts as a tag or attribute name, and one of at most maxXmlNames.
    bool acceptName (const char* utf8, juce::String& name)
    {
        name = juce::String::fromUTF8 (utf8);
        if (! juce::XmlElement::isValidXmlName (name))
            return false;
        if (names.count (utf8) == 0)
        {
            if ((int) names.size() >= maxXmlNames)
                return false;
            names.emplace (utf8);
        }
        return true;
    }

    // Makes the pending text a text element of the innermost open element. Like the framework's
    // parser, text that is only whitespace is dropped, CDATA is kept as it is.
    void flushText (bool keepWhatever)
    {
        if (! open.empty())
        {
            auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
            if (keepWhatever || content.containsNonWhitespaceChars())
                open.back().children.emplace_back (juce::XmlElement::createTextElement (content));
        }
        text.clear();
    }

    void startElement (const char* name, const char** attributes)
    {
        if (stopped())
            return;
        flushText (false);

        if ((int) open.size() >= maxDepth)
            return refuse();

        juce::String tag;
        if (! acceptName (name, tag))
            return refuse();
        auto element = std::make_unique<juce::XmlElement> (tag);

        int count = 0;
        for (auto** a = attributes; a[0] != nullptr; a += 2)
        {
            juce::String attributeName;
            if (++count > maxXmlAttributesPerElement || ! acceptName (a[0], attributeName))
                return refuse();
            element->setAttribute (juce::Identifier (attributeName), juce::String::fromUTF8 (a[1]));
        }

        open.push_back ({ std::move (element), {} });
    }

    void endElement()
    {
        if (stopped() || open.empty())
            return;
        flushText (false);

        auto frame = std::move (open.back());
        open.pop_back();
        for (auto child = frame.children.rbegin(); child != frame.children.rend(); ++child)
            frame.element->prependChildElement (child->release());

        if (open.empty())
        {
            root = std::move (frame.element);
            finished = true;
            XML_StopParser (parser, XML_FALSE);
        }
        else
        {
            open.back().children.push_back (std::move (frame.element));
        }
    }

    void characters (const char* s, int length)
    {
        if (! stopped())
            text.append (s, (size_t) length);
    }

    void startCdata()
    {
        if (stopped())
            return;
        flushText (false);
        inCdata = true;
    }

    void endCdata()
    {
        if (stopped())
            return;
        flushText (true);
        inCdata = false;
    }

    // A processing instruction ends a run of text; a comment does not.
    void processingInstruction()
    {
        if (! stopped() && ! inCdata)
            flushText (false);
    }
};

TreeBuilder& builderOf (void* userData) { return *static_cast<TreeBuilder*> (userData); }

struct ParserDeleter
{
    void operator() (XML_Parser p) const { XML_ParserFree (p); }
};

// One reading of the text; badReference tells whether expat refused it for a character reference to a
// character XML does not allow.
std::unique_ptr<juce::XmlElement> parseOnce (const juce::String& text, int maxDepth, bool& badReference)
{
    badReference = false;
    // The text is UTF-8 whatever the document's declaration says: it is a juce::String already.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
        return nullptr;

    TreeBuilder builder;
    builder.parser = parser.get();
    builder.maxDepth = std::max (1, maxDepth);

    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (
        parser.get(),
        [] (void* b, const XML_Char* name, const XML_Char** attributes) { builderOf (b).startElement (name, attributes); },
        [] (void* b, const XML_Char*) { builderOf (b).endElement(); });
    XML_SetCharacterDataHandler (parser.get(), [] (void* b, const XML_Char* s, int length) { builderOf (b).characters (s, length); });
    XML_SetCdataSectionHandler (parser.get(), [] (void* b) { builderOf (b).startCdata(); }, [] (void* b) { builderOf (b).endCdata(); });
    XML_SetProcessingInstructionHandler (parser.get(), [] (void* b, const XML_Char*, const XML_Char*) { builderOf (b).processingInstruction(); });

    // No DTD at all: without one, no entity but the predefined ones can be declared or expanded,
    // and nothing outside the text is ever read.
    XML_SetStartDoctypeDeclHandler (parser.get(), [] (void* b, const XML_Char*, const XML_Char*, const XML_Char*, int) { builderOf (b).refuse(); });
    XML_SetEntityDeclHandler (parser.get(), [] (void* b, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                                const XML_Char*, const XML_Char*, const XML_Char*) { builderOf (b).refuse(); });
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // Fed in slices, so no length ever nears the int expat counts in; the readers' size caps are far
    // below one slice, so their text goes in whole (expat would scan a token cut by a slice again).
    constexpr size_t slice = (size_t) 1 << 26;
    const char* const utf8 = text.toRawUTF8();
    const size_t total = text.getNumBytesAsUTF8();
    size_t done = 0;
    do
    {
        const size_t length = std::min (slice, total - done);
        const bool last = done + length == total;
        if (XML_Parse (parser.get(), utf8 + done, (int) length, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
        {
            badReference = XML_GetErrorCode (parser.get()) == XML_ERROR_BAD_CHAR_REF;
            break;
        }
        done += length;
        if (last)
            break;
    } while (! builder.stopped());

    if (builder.refused || ! builder.finished)
        return nullptr;
    return std::move (builder.root);
}

// The text without the character references the framework's writer made of characters XML does not
// allow: "&#N;" in decimal for 1..31 but tab, LF and CR, and for U+FFFE and U+FFFF. Nothing else: any
// other reference (such as "&#0;", which no writer of ours made) still refuses the document.
juce::String withoutBadReferences (const juce::String& text)
{
    const std::string in = text.toStdString();
    std::string out;
    out.reserve (in.size());
    size_t i = 0;
    while (i < in.size())
    {
        if (in.compare (i, 2, "&#") == 0)
        {
            size_t j = i + 2;
            juce::uint32 value = 0;
            for (; j < in.size() && j - (i + 2) < 6 && in[j] >= '0' && in[j] <= '9'; ++j)
                value = value * 10u + (juce::uint32) (in[j] - '0');
            if (j > i + 2 && j < in.size() && in[j] == ';' && value > 0 && ! isXmlCharacter ((juce::juce_wchar) value))
            {
                i = j + 1;
                continue;
            }
        }
        out += in[i++];
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

// The tree's elements, each once, without recursion.
template <typename Visit>
void forEachElement (juce::XmlElement& root, Visit&& visit)
{
    std::vector<juce::XmlElement*> pending { &root };
    while (! pending.empty())
    {
        auto* e = pending.back();
        pending.pop_back();
        visit (*e);
        for (auto* child = e->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            pending.push_back (child);
    }
}

juce::String writable (const juce::String& value)
{
    bool clean = true;
    for (auto p = value.getCharPointer(); ! p.isEmpty();)
        if (! isXmlCharacter (p.getAndAdvance()))
            clean = false;
    if (clean)
        return value;

    juce::String kept;
    kept.preallocateBytes (value.getNumBytesAsUTF8());
    for (auto p = value.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); isXmlCharacter (c))
            kept += c;
    return kept;
}

} // namespace

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, int maxDepth)
{
    bool badReference = false;
    auto root = parseOnce (text, maxDepth, badReference);
    if (root == nullptr && badReference)
        root = parseOnce (withoutBadReferences (text), maxDepth, badReference);
    return root;
}

bool isXmlCharacter (juce::juce_wchar c)
{
    const auto u = (juce::uint32) c;
    if (u < 0x20)
        return u == 0x09 || u == 0x0a || u == 0x0d;
    return (u < 0xd800 || (u > 0xdfff && u < 0xfffe)) || (u >= 0x10000 && u <= 0x10ffff);
}

void keepXmlWritable (juce::XmlElement& root)
{
    forEachElement (root, [] (juce::XmlElement& e) {
        if (e.isTextElement())
        {
            if (auto text = e.getText(), kept = writable (text); kept.length() != text.length())
                e.setText (kept);
            return;
        }
        for (int i = 0; i < e.getNumAttributes(); ++i)
        {
            const auto value = e.getAttributeValue (i);
            if (auto kept = writable (value); kept.length() != value.length())
                e.setAttribute (juce::Identifier (e.getAttributeName (i)), kept);
        }
    });
}

juce::String xmlTextThatReadsBack (const juce::XmlElement& root, int maxDepth, juce::int64 maxBytes,
                                   const juce::XmlElement::TextFormat& format)
{
    juce::XmlElement copy (root);
    keepXmlWritable (copy);
    auto text = copy.toString (format);
    if ((juce::int64) text.getNumBytesAsUTF8() > maxBytes || parseXmlText (text, maxDepth) == nullptr)
        return {};
    return text;
}

bool replaceFileWithXml (const juce::File& target, const juce::XmlElement& root, int maxDepth, juce::int64 maxBytes,
                         const juce::XmlElement::TextFormat& format)
{
    const auto text = xmlTextThatReadsBack (root, maxDepth, maxBytes, format);
    return text.isNotEmpty() && replaceFileWithText (target, text);
}

} // namespace velk::morvast
