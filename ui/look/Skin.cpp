/*
 * Holds the chosen skin as one number for the whole program and hands out the colours that belong
 * to it. currentSkin returns a reference, so callers switch skins by assigning to it, and whoever
 * looks up the palette while drawing gets the new colours at the next repaint.
 */
#include "ui/look/Skin.h"

#include "ui/look/Legible.h"

#include <array>

namespace velk::morvast::ui
{

namespace
{
juce::Colour rgb (juce::uint32 value) { return juce::Colour (0xff000000u | value); }
}

int& currentSkin()
{
    static int skin = bench;
    return skin;
}

const Palette& getPalette (Skin skin)
{
    static const Palette velkPalette {
        rgb (0x1A1917), rgb (0x1F1E1B), rgb (0x35342F), rgb (0x131211), rgb (0x242320), rgb (0x504F49),
        rgb (0x2E2D29), rgb (0x77756B), rgb (0xE4E2DA), rgb (0x9AA88C), rgb (0xC46A45), rgb (0xC9A35A),
        false, false
    };
    static const Palette benchPalette {
        rgb (0x15140F), rgb (0x1C1A15), rgb (0x3A362C), rgb (0x0F0E0B), rgb (0x25231C), rgb (0x57513F),
        rgb (0x2D2A22), rgb (0x86806C), rgb (0xE9E1CC), rgb (0xE0A24A), rgb (0x7FA39A), rgb (0xC0603A),
        false, true
    };
    return skin == bench ? benchPalette : velkPalette;
}

namespace
{
// Up to a hundred colour conversions per call of reach: the two pairs every painter uses are worked out
// once per skin. The palettes never change, so neither do these.
struct LegiblePair
{
    juce::Colour dim, disabled;
};

const LegiblePair& legiblePair (Skin skin)
{
    static const std::array<LegiblePair, 2> pairs = [] {
        std::array<LegiblePair, 2> made;
        for (int s = 0; s < 2; ++s)
        {
            const auto& p = getPalette (static_cast<Skin> (s));
            made[(size_t) s].dim = reachContrast (p.dimText, p.panel, 5.0f);
            // The dim colour is made opaque and moved 35 % toward the panel, then adjusted for a
            // contrast of 3, against 5 for dim text.
            made[(size_t) s].disabled = reachContrast (p.dimText.withAlpha ((juce::uint8) 0xff)
                                                            .interpolatedWith (p.panel, 0.35f),
                                                        p.panel, 3.0f);
        }
        return made;
    }();
    // The loop above fills the slots by casting their index to Skin, so this holds only while
    // bench is number 1 in that enum.
    return pairs[skin == bench ? 1 : 0];
}
} // namespace

juce::Colour dimTextOnPanel (Skin skin) { return legiblePair (skin).dim; }
juce::Colour disabledTextOnPanel (Skin skin) { return legiblePair (skin).disabled; }

} // namespace velk::morvast::ui
