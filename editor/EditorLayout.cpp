#include "editor/VelkMorvastEditor.h"

#include <cmath>

#include "ui/docks/PadPanel.h"
#include "ui/docks/HistoryPanel.h"

// Where every child sits in the 1180 x 760 design. The header follows the logo's painted width; the
// plates, zones and docks are fixed places.

int VelkMorvastEditor::logoWidth() const
{
    const auto font = lookAndFeel.heading (24.0f);
    return (int) (0.45f * font.getHeight() + font.getStringWidthFloat ("VELK") + font.getStringWidthFloat ("MORVAST"));
}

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
    const int logo = logoWidth();

    // Header, left to right, each key after the one before.
    nameSpotArea = { 20, 12, logo + 8, 32 };
    nameSpot.setBounds (nameSpotArea);
    prevKey.setBounds (logo + 38, 16, 24, 26);
    presetBox.setBounds (prevKey.getRight() + 26, 14, 210, 30);
    nextKey.setBounds (presetBox.getRight() + 2, 16, 24, 26);
    saveKey.setBounds (nextKey.getRight() + 8, 17, 46, 24);
    kitKey.setBounds (saveKey.getRight() + 6, 17, 38, 24);
    seqKey.setBounds (kitKey.getRight() + 4, 17, 38, 24);
    vaivenKey.setBounds (seqKey.getRight() + 6, 17, 62, 24);
    playKey.setBounds (vaivenKey.getRight() + 14, 17, 48, 24);
    tempoKnob.setBounds (playKey.getRight() + 8, 14, 30, 30);

    randomKey.setBounds (948, 16, 26, 26);
    undoKey.setBounds (974, 16, 26, 26);
    redoKey.setBounds (1000, 16, 26, 26);
    historyKey.setBounds (1026, 16, 26, 26);
    resetKey.setBounds (1052, 16, 26, 26);
    wxyzKey.setBounds (1078, 16, 26, 26);
    midiKey.setBounds (1104, 16, 26, 26);
    skinKey.setBounds (1131, 16, 26, 26);

    if (historyPanel != nullptr)
        historyPanel->setBounds (836, 64, 320, 400);
    if (padPanel != nullptr)
        padPanel->setBounds (240, 436, 700, 300);
    for (auto* dock : { randomDock.get(), resetDock.get() })
        if (dock != nullptr)
            dock->setBounds (randomDockBounds ((int) dock->chipKeys.size(), ! dock->whereKeys.empty()));
    if (vaivenDock != nullptr)
        vaivenDock->setBounds (24, 468, 688, 268);

    // Zones and plates: each section and each plate lays out its own controls.
    bench.setBounds (24, 64, 688, 272);
    kit.setBounds (24, 528, 688, 208);
    parts.setBounds (724, 168, 432, 340);
    for (auto& plate : plates)
        plate->placeAtArea();
}
