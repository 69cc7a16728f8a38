#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velk::morvast::ui
{

// The two typefaces embedded in the binary, each made fresh on every call (the caller keeps it).
juce::Typeface::Ptr makeSairaTypeface();       // Saira Condensed SemiBold
juce::Typeface::Ptr makeSyncopateTypeface();   // Syncopate Bold

} // namespace velk::morvast::ui
