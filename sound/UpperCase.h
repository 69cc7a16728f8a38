#pragma once

#include <juce_core/juce_core.h>

namespace velk::morvast
{

// A text in capitals as a European user expects them, whatever locale the process runs in (the
// framework upper-cases through the C library, which in the "C" locale knows only ASCII). Latin-1 and
// Latin Extended-A are mapped in full: ß becomes "SS", ÿ becomes Ÿ, the dotless ı becomes I and the
// dotted İ stays; letters that have no capital (ĸ, ŉ) and every other character stay as they are.
juce::String upperCase (const juce::String& text);

} // namespace velk::morvast
