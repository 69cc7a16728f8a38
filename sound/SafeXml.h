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
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, int maxDepth = 32);

// Attributes are looked up by a linear search and every distinct name is kept for the life of the
// process (the framework pools them), so their numbers are bounded far above anything this
// instrument writes.
constexpr int maxXmlAttributesPerElement = 256;
constexpr int maxXmlNames = 4096;

} // namespace velk::morvast
