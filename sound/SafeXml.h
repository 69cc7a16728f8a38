#pragma once

#include <memory>
#include <juce_core/juce_core.h>

namespace velk::morvast
{

// Parses XML that came from outside (a file, a state block). The framework's parser expands a
// document's own entity declarations and descends recursively, so text that declares a DTD or entities,
// or nests elements deeper than maxDepth, is refused (nullptr) before it reaches the parser.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, int maxDepth = 32);

// True when the text declares a DTD or an entity.
bool declaresDtd (const juce::String& text);

// True when elements nest deeper than maxDepth.
bool nestsDeeperThan (const juce::String& text, int maxDepth);

} // namespace velk::morvast
