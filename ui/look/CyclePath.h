#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velk::morvast::ui
{
// The path a moving point takes round one cycle, traced at `steps` even steps: pointAt (phase), in the
// view's own coordinates, for phase 0, 1/steps, ... 1. A figure that comes back to its start closes by
// itself; one that does not (the tide's STEP) answers phase 1 with its start.
template <typename PointAt>
juce::Path cyclePath (int steps, PointAt&& pointAt)
{
    juce::Path path;
    path.startNewSubPath (pointAt (0.0));
    for (int i = 1; i <= steps; ++i)
        path.lineTo (pointAt ((double) i / (double) steps));
    return path;
}
} // namespace velk::morvast::ui
