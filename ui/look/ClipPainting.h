#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Painting that pays only for what a repaint shows. The software renderer turns every outline, text and
// image into an edge table and cuts it against the whole repaint region line by line, even when the
// shape lies wholly outside it: a tick that repaints a ring's bars and a step's cells would otherwise
// pay for every cell, caption and frame of the views those areas fall in. What these helpers leave out
// could not have changed a pixel inside the region.
namespace velk::morvast::ui
{
// Whether anything drawn within `area` (anti-aliased edges included) may land inside the region being
// painted.
bool touches (const juce::Graphics&, juce::Rectangle<float> area);

// juce::Graphics::drawRect, the same pixels, cut first to the frame's edges that the region touches, so
// a large frame around a small repaint costs its edges' few lines, not its whole height.
void drawOutline (juce::Graphics&, juce::Rectangle<float> area, float thickness);

// Draws an opaque picture at (0, 0), one image pixel per screen pixel, into exactly the region's own
// rectangles (juce::Graphics::drawImageAt cuts the image's whole area against the region line by line).
void drawUnscaledImage (juce::Graphics&, const juce::Image&);
} // namespace velk::morvast::ui
