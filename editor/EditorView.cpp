// The SKIN key's view menu: the two skins and the seven window sizes, both kept in the settings file so
// the next window opens in the skin and at the size last picked; and the skin switch, which recolours the
// whole window at once.

#include "editor/VelkMorvastEditor.h"

#include <charconv>
#include <cmath>

#include "pad/PadPanel.h"

namespace
{
constexpr int benchId = 1;
constexpr int velkId = 2;

// The shortest text that reads back as exactly this double. The framework writes a double with at most
// 15 decimals, which loses the last bits of a float factor such as 1.3f.
juce::String exactText (double value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return juce::String (text, (size_t) (end - text));
}

// Every component under `c`, each before its children, depth first.
void repaintTree (juce::Component& c)
{
    c.repaint();
    for (auto* child : c.getChildren())
        repaintTree (*child);
}
} // namespace

juce::PopupMenu VelkMorvastEditor::viewMenu() const
{
    const auto skin = velk::morvast::currentSkin();
    const float widthFactor = (float) getWidth() / (float) designWidth;

    juce::PopupMenu menu;
    menu.addSectionHeader ("SKIN");
    menu.addItem (benchId, "BENCH", true, skin == velk::morvast::Skin::bench);
    menu.addItem (velkId, "VELK", true, skin == velk::morvast::Skin::velk);
    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    for (int i = 0; i < (int) sizeFactors.size(); ++i)
    {
        const float f = sizeFactors[(size_t) i];
        menu.addItem (firstSizeId + i, juce::String (juce::roundToInt (f * 100.0f)) + " %", true,
                      std::abs (widthFactor - f) < 0.02f);
    }
    return menu;
}

void VelkMorvastEditor::viewMenuPicked (const SizeFactors& factors, int id)
{
    if (id == benchId || id == velkId)
    {
        applySkin (id == benchId ? velk::morvast::Skin::bench : velk::morvast::Skin::velk);
        return;
    }
    if (id < firstSizeId || id >= firstSizeId + (int) factors.size())
        return;

    // Only the menu stores the size: a corner drag changes the window, never what the next one opens at.
    const float s = juce::jlimit (0.7f, 1.75f, factors[(size_t) (id - firstSizeId)]);
    setSize (juce::roundToInt ((float) designWidth * s), juce::roundToInt ((float) designHeight * s));
    writeSetting ("scale", exactText ((double) s));
}

void VelkMorvastEditor::showViewMenu()
{
    showMenu (viewMenu(), &skinKey, [this, factors = sizeFactors] (int id) { viewMenuPicked (factors, id); });
}

void VelkMorvastEditor::applySkin (velk::morvast::Skin skin)
{
    velk::morvast::currentSkin() = skin;
    lookAndFeel.applyColours();

    // The WXYZ dock takes its colours when it is built: it is built again, over the same pad state.
    if (padPanel != nullptr)
    {
        toggleWxyz();
        toggleWxyz();
    }
    if (vaivenDock != nullptr)
        vaivenDock->repaint();
    // RANDOM and RESET docks and the HISTORY panel read the palette when they paint: they stay open and
    // are repainted below with everything else.

    content.sendLookAndFeelChange();
    writeSetting ("skin", skin == velk::morvast::Skin::bench ? 1 : 0);

    // The two skins draw the logo in different heading faces, so the header keys that follow its width
    // move with it.
    layoutContent();

    repaintTree (content);
    repaint();
}
