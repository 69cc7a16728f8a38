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

    // Zones, views and plates.
    plates.clear();
    bench.setBounds (24, 64, 688, 272);
    plates.push_back ({ "02  STRIKER", { 24, 344, 140, 176 } });
    plates.push_back ({ "03  BODY A", { 172, 344, 220, 176 } });
    plates.push_back ({ "04  WIRE + BODY B", { 400, 344, 206, 176 } });
    plates.push_back ({ "05  DAMPER", { 614, 344, 98, 176 } });
    kit.setBounds (24, 528, 688, 208);
    plates.push_back ({ "07  PAD", { 724, 64, 432, 96 } });
    parts.setBounds (724, 168, 432, 340);
    plates.push_back ({ "08  CASE", { 724, 516, 432, 124 } });
    plates.push_back ({ "09  PLAY", { 724, 648, 432, 88 } });

    // Module controls, placed in the order they were made, relative to their plate.
    auto place = [this] (const char* key, int plate, const std::function<juce::Rectangle<int> (int, int, int, int)>& at) {
        const auto found = controlsByPlate.find (key);
        if (found == controlsByPlate.end())
            return;
        const auto a = plates[(size_t) plate].area;
        const auto& list = found->second;
        for (int i = 0; i < (int) list.size(); ++i)
            list[(size_t) i]->setBounds (at (i, a.getX(), a.getY(), a.getWidth()));
    };
    using R = juce::Rectangle<int>;
    auto k32 = [] (int x, int y) { return R (x, y, 32, 32); };

    place ("STRIKER", 0, [&] (int i, int x, int y, int w) {
        switch (i)
        {
            case 0: return R (x + 12, y + 34, 34, 18);
            case 1: return R (x + 52, y + 32, w - 64, 22);
            case 2: return k32 (x + 12, y + 66);
            case 3: return k32 (x + 52, y + 66);
            case 4: return k32 (x + 92, y + 66);
            case 5: return k32 (x + 12, y + 120);
            default: return k32 (x + 52, y + 120);
        }
    });
    place ("BODY A", 1, [&] (int i, int x, int y, int) {
        if (i == 0)
            return R (x + 12, y + 32, 34, 18);
        if (i <= 4)
            return k32 (x + 14 + 50 * (i - 1), y + 60);
        return k32 (x + 14 + 50 * (i - 5), y + 118);
    });
    place ("WIRE", 2, [&] (int i, int x, int y, int w) {
        if (i == 0)
            return R (x + 12, y + 32, 34, 18);
        if (i == 1)
            return R (x + 52, y + 30, w - 64, 22);
        const int k = i - 2;
        return k32 (x + 18 + 62 * (k % 3), k < 3 ? y + 60 : y + 118);
    });
    place ("DAMPER", 3, [&] (int i, int x, int y, int) {
        if (i == 0)
            return R (x + 12, y + 32, 34, 18);
        return R (x + 36, y + 56 + 40 * (i - 1), 26, 26);
    });
    place ("PAD", 4, [&] (int i, int x, int y, int) {
        if (i == 0)
            return R (x + 12, y + 40, 34, 18);
        return k32 (x + 76 + 70 * (i - 1), y + 32);
    });
    place ("CASE SPACE", 5, [&] (int i, int x, int y, int) {
        if (i == 0)
            return R (x + 12, y + 34, 62, 18);
        if (i == 1)
            return R (x + 80, y + 32, 92, 22);
        return R (x + 186 + 60 * (i - 2), y + 30, 26, 26);
    });
    place ("CASE ECHO", 5, [&] (int i, int x, int y, int) {
        if (i == 0)
            return R (x + 12, y + 80, 62, 18);
        if (i == 1)
            return R (x + 80, y + 78, 92, 22);
        if (i == 2)
            return R (x + 178, y + 78, 64, 22);
        return R (x + 258 + 60 * (i - 3), y + 76, 26, 26);
    });
    place ("PLAY", 6, [&] (int i, int x, int y, int) {
        switch (i)
        {
            case 0: return R (x + 12, y + 38, 80, 22);
            case 1: return R (x + 100, y + 40, 74, 18);
            case 2: return R (x + 182, y + 38, 70, 22);
            case 3: return R (x + 278, y + 32, 30, 30);
            default: return R (x + 352, y + 32, 30, 30);
        }
    });
}
