#pragma once

#include <memory>
#include <juce_core/juce_core.h>

namespace velk::morvast
{

// Parses XML that came from outside (a file, a state block) into the framework's element tree.
// The text is read by expat, a parser built for hostile input that works without recursion; the
// tree is built from its events without recursion too. A document is refused (nullptr) when it is
// not well-formed, declares a DTD (so no entity but the predefined ones and character references is
// ever expanded), nests elements deeper than maxDepth (refused as soon as the depth is passed, so no
// tree deeper than that is ever built or destroyed), or holds more than maxXmlAttributesPerElement
// attributes in one element or more than maxXmlNames distinct tag and attribute names.
//
// What a valid document gives is what the framework's own parser gives: attributes, and text as text
// elements, where a run of text that is nothing but whitespace is dropped and every CDATA section is
// an element of its own. Whatever follows the root element is ignored.
//
// Earlier versions wrote a control character of a name as a character reference XML does not allow
// ("&#1;"). A document refused for such a reference is read once more without those the framework's writer
// makes (decimal, of the characters XML does not allow; "&#0;" is none of them), so the
// names, kits and templates in it are not lost for one character nobody could see.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, int maxDepth = 32);

// Attributes are looked up by a linear search and every distinct name is kept for the life of the
// process (the framework pools them), so their numbers are bounded far above anything this
// instrument writes.
constexpr int maxXmlAttributesPerElement = 256;
constexpr int maxXmlNames = 4096;

// What an XML 1.0 document can hold: every character but the control characters below 0x20 other than
// tab, line feed and carriage return, the surrogate halves, U+FFFE and U+FFFF.
bool isXmlCharacter (juce::juce_wchar c);

// Removes from every attribute value and every text of the tree the characters no XML 1.0 document can
// hold. The framework's writer would write them as character references ("&#1;"), which no conforming
// reader, this project's included, takes: one such name would make the whole file unreadable. Walks the
// tree without recursion.
void keepXmlWritable (juce::XmlElement& root);

// The cap every reader of a file of ours puts on its size (the house's bounded reader).
constexpr juce::int64 maxXmlFileBytes = 8 * 1024 * 1024;

// The text every file of ours is written as: a copy of the tree made writable (keepXmlWritable) in the
// given format, then read back with parseXmlText at the depth its reader uses. Empty when that text would
// not read back (a tag or attribute name the reader refuses, a tree deeper than maxDepth, more than
// maxBytes of UTF-8), so nothing is written that its own reader then refuses.
juce::String xmlTextThatReadsBack (const juce::XmlElement& root, int maxDepth = 32, juce::int64 maxBytes = maxXmlFileBytes,
                                   const juce::XmlElement::TextFormat& format = {});

// replaceFileWithText of xmlTextThatReadsBack: false, with nothing written, when the text would not
// read back.
bool replaceFileWithXml (const juce::File& target, const juce::XmlElement& root, int maxDepth = 32,
                         juce::int64 maxBytes = maxXmlFileBytes, const juce::XmlElement::TextFormat& format = {});

} // namespace velk::morvast
