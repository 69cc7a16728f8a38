#include "editor/VelkMorvastEditor.h"

#include <cmath>

// Where every child sits in the 1180 x 760 design: the header strip, and the plates, zones and docks
// at their fixed places.

juce::Rectangle<int> VelkMorvastEditor::randomDockBounds (int chips, bool whereKeys)
{
    // A dock covers each control whole or not at all, so its top edge runs only where no control or
    // caption is cut: over THE KIT alone when its keys and note fit there, else from just under the
    // plates' lamps and boxes down (DAMPER's knobs stand between the other plates' rows, so no edge
    // lower down misses them all).
    const int n = std::max (chips, 0);
    const int perRow = std::max (std::min (n, 8), 1);
    const int rows = (n + perRow - 1) / perRow;
    const auto overTheKit = juce::Rectangle<int> (24, 528, 688, 208);
    if (velk::morvast::ui::RandomDock::neededHeight (rows, whereKeys) <= overTheKit.getHeight())
        return overTheKit;
    return lowerDockArea();
}

void VelkMorvastEditor::layoutContent()
{
    // The header lays out its own keys, in the design's coordinates: it starts at the content's origin.
    // They follow the logo, whose width is the skin's heading face, so they are laid out again also when
    // the strip itself stays put.
    header.setBounds (0, 0, designWidth, 64);
    header.resized();

    // The open docks, each where its registry entry places it (EditorDocks.cpp).
    placeDocks();

    // Zones and plates: each section and each plate lays out its own controls.
    bench.setBounds (24, 64, 688, 272);
    kit.setBounds (24, 528, 688, 208);
    parts.setBounds (724, 168, 432, 340);
    for (auto& plate : plates)
        plate->placeAtArea();
}
