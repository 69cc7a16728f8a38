#include "editor/VelkMorvastEditor.h"

#include <cmath>

#include "ui/docks/PadPanel.h"
#include "ui/docks/HistoryPanel.h"

// Where every child sits in the 1180 x 760 design: the header strip, and the plates, zones and docks
// at their fixed places.

juce::Rectangle<int> VelkMorvastEditor::randomDockBounds (int chips, bool whereKeys)
{
    const int n = std::max (chips, 0);
    const int perRow = std::max (std::min (n, 8), 1);
    const int rows = (n + perRow - 1) / perRow;
    const int h = 30 * rows + (whereKeys ? 30 : 0);
    return { 24, 620 - h, 688, h + 116 };
}

void VelkMorvastEditor::layoutContent()
{
    // The header lays out its own keys, in the design's coordinates: it starts at the content's origin.
    // They follow the logo, whose width is the skin's heading face, so they are laid out again also when
    // the strip itself stays put.
    header.setBounds (0, 0, designWidth, 64);
    header.resized();

    if (historyPanel != nullptr)
        historyPanel->setBounds (836, 64, 320, 400);
    // WXYZ's sides fall between the plates' controls (right of BODY A's second row, right of ECHO's LEVEL
    // and left of OUTPUT), so it covers each whole or not at all.
    if (padPanel != nullptr)
        padPanel->setBounds (372, 436, 700, 300);
    for (auto* dock : { randomDock.get(), resetDock.get() })
        if (dock != nullptr)
            dock->setBounds (randomDockBounds ((int) dock->chipKeys.size(), ! dock->whereKeys.empty()));
    // VAIVÉN covers the plates' knobs whole, from just under their lamps and boxes: DAMPER's knobs stand
    // between the other plates' two rows, so no edge lower down misses them all.
    if (vaivenDock != nullptr)
        vaivenDock->setBounds (24, 400, 688, 336);

    // Zones and plates: each section and each plate lays out its own controls.
    bench.setBounds (24, 64, 688, 272);
    kit.setBounds (24, 528, 688, 208);
    parts.setBounds (724, 168, 432, 340);
    for (auto& plate : plates)
        plate->placeAtArea();
}
