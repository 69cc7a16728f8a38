#include "sound/FactoryParts.h"
#include "sound/Pi.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast
{
namespace
{

// The stored parts: text forms of parts taken from (synthesised) recordings.
// sound/FactoryPartTexts.inc is written by tools/partgen; do not edit it by hand.
struct StoredPart
{
    const char* name;
    const char* kind;
    const char* text;
};

const StoredPart storedParts[] = {
#include "sound/FactoryPartTexts.inc"
};

struct Shape
{
    float ratios[Part::maxModes] {};
    int count = 0;
    float baseRing = 0.0f;     // D: ring time in seconds of a mode at ratio 1
    float ringFall = 0.0f;     // P: how fast ring time falls with frequency
    float ampFall = 0.0f;      // Q: how fast amplitude falls with mode number

    void add (float ratio)
    {
        if (count < Part::maxModes)
            ratios[count++] = ratio;
    }
};

Shape shapeOf (Ideal shape)
{
    Shape s;
    switch (shape)
    {
        case Ideal::string:
            // Stiff string: partials stretched by the wire's bending stiffness.
            for (int n = 1; n <= 32; ++n)
            {
                const auto fn = (float) n;
                s.add (fn * std::sqrt (1.0f + 0.0004f * (fn * fn)));
            }
            s.baseRing = 3.0f; s.ringFall = 0.5f; s.ampFall = 1.0f;
            break;

        case Ideal::bar:
            // Free bar: partials near ((2k + 1) / 3)^2.
            for (int k = 1; k <= 12; ++k)
            {
                const float t = (float) (2 * k + 1) / 3.0f;
                s.add (t * t);
            }
            s.baseRing = 2.2f; s.ringFall = 0.4f; s.ampFall = 0.4f;
            break;

        case Ideal::skin:
            // Ideal membrane: ratios of the Bessel zeros.
            for (float r : { 1.0f, 1.594f, 2.136f, 2.296f, 2.653f, 2.918f, 3.156f, 3.501f, 3.6f, 3.652f,
                             4.06f, 4.154f, 4.23f, 4.601f, 4.832f, 4.903f, 5.131f, 5.412f, 5.54f, 5.65f })
                s.add (r);
            s.baseRing = 0.6f; s.ringFall = 1.0f; s.ampFall = 0.5f;
            break;

        case Ideal::plate:
        {
            // Rectangular plate: mode (m, n) at (m^2 + 1.37 n^2) / 2.37, so that (1, 1) is 1.
            for (int m = 1; m <= 6; ++m)
                for (float c : { 1.37f, 5.48f, 12.33f, 21.92f, 34.25f, 49.32f })
                    s.add (((float) (m * m) + c) / 2.37f);
            std::sort (s.ratios, s.ratios + s.count);
            s.baseRing = 2.6f; s.ringFall = 0.35f; s.ampFall = 0.3f;
            break;
        }

        case Ideal::tube:
            // Tube closed at one end: odd harmonics.
            for (int i = 0; i < 16; ++i)
                s.add ((float) (2 * i + 1));
            s.baseRing = 1.4f; s.ringFall = 0.8f; s.ampFall = 1.2f;
            break;

        case Ideal::bell:
            for (float r : { 0.5f, 1.0f, 1.183f, 1.506f, 2.0f, 2.514f, 2.662f, 3.011f, 4.166f, 5.433f, 6.796f, 8.215f })
                s.add (r);
            s.baseRing = 5.0f; s.ringFall = 0.45f; s.ampFall = 0.35f;
            break;
    }
    return s;
}

Part emptyPart (float fundamental)
{
    Part p;
    p.fundamental = fundamental;
    return p;   // every other field is zero
}

Part cardboardBox()
{
    static constexpr float ratios[] = { 1.0f, 1.52f, 2.17f, 2.61f, 3.48f, 4.9f, 6.3f, 8.1f };
    static constexpr float decays[] = { 0.42f, 0.25f, 0.17f, 0.12f, 0.08f, 0.06f, 0.05f, 0.04f };
    static constexpr float amps[] = { 1.0f, 0.6f, 0.45f, 0.3f, 0.2f, 0.12f, 0.08f, 0.05f };

    auto p = emptyPart (58.0f);
    p.numModes = 8;
    for (int i = 0; i < 8; ++i)
    {
        p.ratio[i] = ratios[i];
        p.decay[i] = decays[i];
        p.amp[i] = amps[i];
    }

    // A soft knock: one half sine.
    p.residueLength = 96;
    for (int i = 0; i < 96; ++i)
        p.residue[i] = std::sin ((float) i * piFloat / 96.0f);
    return p;
}

std::vector<NamedPart> buildFactoryParts()
{
    std::vector<NamedPart> parts;
    parts.reserve (7 + std::size (storedParts));

    parts.push_back ({ "CARDBOARD BOX", "IDEAL", cardboardBox() });
    parts.push_back ({ "STRING", "IDEAL", makeIdeal (Ideal::string, 110.0f) });
    parts.push_back ({ "BAR", "IDEAL", makeIdeal (Ideal::bar, 440.0f) });
    parts.push_back ({ "SKIN", "IDEAL", makeIdeal (Ideal::skin, 90.0f) });
    parts.push_back ({ "PLATE", "IDEAL", makeIdeal (Ideal::plate, 180.0f) });
    parts.push_back ({ "TUBE", "IDEAL", makeIdeal (Ideal::tube, 220.0f) });
    parts.push_back ({ "BELL", "IDEAL", makeIdeal (Ideal::bell, 440.0f) });

    for (const auto& stored : storedParts)
    {
        NamedPart named { stored.name, stored.kind, Part() };
        if (fromText (stored.text, named.part))
            parts.push_back (std::move (named));
    }
    return parts;
}

} // namespace

Part makeIdeal (Ideal shape, float fundamental)
{
    const auto s = shapeOf (shape);
    auto p = emptyPart (fundamental);

    p.numModes = s.count;
    for (int i = 0; i < s.count; ++i)
    {
        const float r = s.ratios[i];
        p.ratio[i] = r;
        p.decay[i] = juce::jlimit (0.02f, 30.0f, s.baseRing / std::pow (std::max (r, 0.5f), s.ringFall));
        p.amp[i] = 1.0f / std::pow ((float) (i + 1), s.ampFall);
    }

    // One full sine period whose negative half is softened to 0.4.
    p.residueLength = 96;
    for (int i = 0; i < 96; ++i)
        p.residue[i] = std::sin ((float) i * twoPiFloat / 96.0f) * (i < 48 ? 1.0f : 0.4f);
    return p;
}

const std::vector<NamedPart>& getFactoryParts()
{
    static const std::vector<NamedPart> parts = buildFactoryParts();
    return parts;
}

int findFactoryPart (const juce::String& name)
{
    const auto& parts = getFactoryParts();
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name)
            return (int) i;
    return -1;
}

} // namespace velk::morvast
