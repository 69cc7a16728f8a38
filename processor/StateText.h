#pragma once

#include <array>
#include <memory>
#include <optional>

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "sound/NumberText.h"
#include "sound/ParamTable.h"
#include "sound/Pattern.h"

namespace velk::morvast
{

// Text forms of the saved state and their lenient readers. Saved states and preset files may come
// from other machines or be damaged, so every reader here accepts any text without failing: what is
// no number reads as 0, what reads as NaN or infinity counts as missing, and callers clamp.

// Largest state text or preset file that is read at all (a full state is well under 100 KB).
constexpr juce::int64 maxStateTextBytes = 8 << 20;

// Deepest element nesting accepted in a state or file (the state itself is three levels deep).
// Deeper text is refused before parsing, as the parser and the value tree recurse per level.
constexpr int maxStateXmlDepth = 64;

// A property read as an integer and clamped; `missing` when it is absent or not finite.
int readIntProperty (const juce::var& value, int missing, int lo, int hi);

// A property read as a flag: true when its leading integer is not 0 or its trimmed text is "true"
// or "yes" in any case; `missing` when it is absent.
bool readBoolProperty (const juce::var& value, bool missing);

// A property read as a number; empty when it is absent or not finite.
std::optional<double> readNumberProperty (const juce::var& value);

// The PATTERN "steps" text: "steps|lengths[|lanes]".
juce::String patternToText (const Pattern& pattern);

// Reads a "steps" text over the default pattern; tokens out of range are skipped, numbers clamped.
Pattern patternFromText (const juce::String& text);

// A shore's values as "id=value" tokens for parameters 0..278, general notation, six digits.
juce::String shoreValuesToText (const ParamValues& values);

// Reads a shore's "values" text: every parameter starts at its default, each token naming a
// parameter sets it clamped to the parameter's range; unknown ids and non-finite values are skipped.
ParamValues shoreValuesFromText (const juce::String& text);

// The table index of a parameter id, or -1.
int paramIndexOf (const juce::String& id);

// Parses XML text of at most maxStateTextBytes and maxStateXmlDepth levels; null when it is too
// large, too deep or holds no element. The text is never a path: no outside file is followed.
std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);

// Reads a state or preset file as text (capped) and parses it; null when anything fails.
std::unique_ptr<juce::XmlElement> readStateXmlFile (const juce::File& file);

} // namespace velk::morvast
