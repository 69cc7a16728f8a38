#pragma once

#include "sound/Part.h"

#include <vector>

namespace velk::morvast
{

// Analytic mode series, each made into one factory part.
enum class Ideal : int
{
    string = 0,
    bar = 1,
    skin = 2,
    plate = 3,
    tube = 4,
    bell = 5
};

// A part made from an analytic shape at the given fundamental, in single precision.
// A value outside the enumeration gives the fundamental, no modes and the residue.
Part makeIdeal (Ideal shape, float fundamental);

// The 37 factory parts in their fixed order (index 0, CARDBOARD BOX, is every body's
// default). Built once on first use, thread-safely; constant afterwards.
const std::vector<NamedPart>& getFactoryParts();

// Index of the first factory part whose name equals the given one exactly, or -1.
int findFactoryPart (const juce::String& name);

} // namespace velk::morvast
