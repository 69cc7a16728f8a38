#pragma once

#include <optional>

#include <juce_core/juce_core.h>

namespace velk::morvast
{

// Numbers read from text that came from outside (files, state blocks, part texts). The framework's
// own number reader keeps the exponent in an int, which overflows on a long exponent and reads
// nonsense; these read the digits themselves and leave the conversion to strtod in the "C" locale,
// whatever locale the host process has set.

// The leading integer of a text: blanks skipped, optional sign, digits up to the first other
// character; 0 when there are none. Saturates far outside the int range instead of overflowing.
long long leadingInteger (const juce::String& text);

// The leading decimal number of a text (blanks skipped, optional sign, digits, point, exponent);
// 0 when there is none. Empty when the number is not finite: an exponent too large for a double,
// or "nan" / "inf". An exponent too small for a double reads as 0.
std::optional<double> leadingDecimal (const juce::String& text);

} // namespace velk::morvast
