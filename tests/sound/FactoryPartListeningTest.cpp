// Each stored factory part, struck once through the engine, must sound like its name: how long it
// rings and how bright it is. Bounds are wide (a factor of two or more either side of what such an
// object does) so that they catch a model gone wrong, not a retuned one.

#include <gtest/gtest.h>

#include "sound/FactoryParts.h"
#include "support/EngineHarness.h"

#include <juce_dsp/juce_dsp.h>

using namespace velk::morvast;

namespace
{

struct Heard
{
    float peak = 0.0f;
    double ringSeconds = 0.0;   // time to fall 60 dB, from the first 30 dB of the fall
    double centroidHz = 0.0;    // spectral centroid of the first 170 ms
};

// Pad 1 at its default values with both bodies holding the part, struck once by a plain HIT;
// no space, no echo, OUTPUT at 0 dB.
Heard strikeOnce (const Part& part)
{
    velk::test::EngineHarness h;
    h.values = defaultValues();
    h.values[GlobalParam::spaceOn] = 0.0f;
    h.values[GlobalParam::echoOn] = 0.0f;
    h.values[GlobalParam::output] = 0.0f;
    h.setPart (0, 0, part);
    h.setPart (0, 1, part);

    constexpr int rate = 48000;
    constexpr int length = rate * 8;
    const auto out = h.render (length, 512, { { 0, juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100) } });
    const auto& x = out.left;

    Heard heard;
    heard.peak = velk::test::peakOf (x);

    // Energy in 10 ms frames; the ring time is twice the time to fall 30 dB below the loudest frame.
    constexpr int frame = rate / 100;
    std::vector<double> levels;
    for (int i = 0; i + frame <= length; i += frame)
    {
        const double r = velk::test::rms (x, (size_t) i, frame);
        levels.push_back (20.0 * std::log10 (r + 1.0e-15));
    }
    const auto loudest = std::max_element (levels.begin(), levels.end());
    auto fallen = std::find_if (loudest, levels.end(), [top = *loudest] (double l) { return l < top - 30.0; });
    heard.ringSeconds = 2.0 * (double) std::distance (levels.begin(), fallen) * frame / rate;

    constexpr int order = 13, size = 1 << order;
    std::vector<float> spectrum (2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
        spectrum[(size_t) i] = x[(size_t) i] * (0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) (size - 1)));
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (spectrum.data());
    double weighted = 0.0, total = 0.0;
    for (int bin = 1; bin < size / 2; ++bin)
    {
        weighted += spectrum[(size_t) bin] * bin * (double) rate / size;
        total += spectrum[(size_t) bin];
    }
    heard.centroidHz = weighted / total;
    return heard;
}

struct Expectation
{
    const char* name;
    double ringLo, ringHi;           // seconds to fall 60 dB
    double centroidLo, centroidHi;   // Hz
};

void PrintTo (const Expectation& e, std::ostream* os) { *os << e.name; }

class FactoryPartListening : public ::testing::TestWithParam<Expectation> {};

} // namespace

TEST_P (FactoryPartListening, RingsAndSoundsLikeItsName)
{
    const auto& e = GetParam();
    const int index = findFactoryPart (e.name);
    ASSERT_GE (index, 7) << e.name;
    const auto heard = strikeOnce (getFactoryParts()[(size_t) index].part);

    EXPECT_GE (heard.ringSeconds, e.ringLo) << e.name;
    EXPECT_LE (heard.ringSeconds, e.ringHi) << e.name;
    EXPECT_GE (heard.centroidHz, e.centroidLo) << e.name;
    EXPECT_LE (heard.centroidHz, e.centroidHi) << e.name;
    // Clearly audible, and a single strike stays below the voice's soft-clip knee.
    EXPECT_GT (heard.peak, 0.05f) << e.name;
    EXPECT_LT (heard.peak, 0.8f) << e.name;
}

namespace
{
// clang-format off
const Expectation expectations[] = {
    // Iron and steel ring for seconds; slabs and plates are darker than a small bar or a thin sheet.
    Expectation { "DARK IRON",      2.0, 12.0,  300, 1500 },
    Expectation { "LOW IRON",       2.5, 12.0,  250, 1500 },
    Expectation { "OPEN IRON",      3.0, 12.0,  800, 4000 },
    Expectation { "HIGH IRON",      2.0, 12.0, 2000, 8000 },
    Expectation { "STRUCK PIPE",    3.0, 12.0,  500, 3000 },
    Expectation { "LID",            1.5,  8.0,  350, 2000 },
    Expectation { "GATE",           1.0,  6.0,  350, 2000 },
    Expectation { "SHEET",          2.0, 10.0, 1000, 5000 },
    // Big built things: dull; the engine housing and the platform are damped by their mass and bolts,
    // a rail rings on.
    Expectation { "ENGINE HOUSING", 0.6,  4.0,  120,  800 },
    Expectation { "GEAR",           1.5, 10.0,  900, 5000 },
    Expectation { "PLATFORM",       0.5,  3.0,  100,  600 },
    Expectation { "CARRIAGE",       1.0,  5.0,  200, 1200 },
    Expectation { "RAIL",           3.0, 12.0,  350, 2500 },
    Expectation { "WATER TANK",     0.3,  2.0,  100,  600 },
    // Glass rings long and bright; a pane held in its frame and a jar or bottle less so.
    Expectation { "GLASS BOWL",     3.0, 12.0,  500, 3000 },
    Expectation { "WINE GLASS",     1.0,  6.0, 1500, 6000 },
    Expectation { "GLASS RIM",      1.5,  6.0, 1500, 6000 },
    Expectation { "JAR",            1.0,  5.0,  400, 2000 },
    Expectation { "WINDOW",         0.5,  3.0,  400, 2000 },
    Expectation { "BOTTLE",         1.0,  5.0,  450, 2000 },
    Expectation { "THIN GLASS",     2.5, 12.0,  600, 3000 },
    // Drums: low and short.
    Expectation { "FLOOR TOM",      0.5,  2.0,   60,  300 },
    Expectation { "TOM",            0.2,  1.2,  100,  500 },
    // Wood: short and dull; a small hard block is brighter.
    Expectation { "CRATE",          0.1,  0.8,  150,  700 },
    Expectation { "BLOCK",          0.15, 1.0,  500, 2500 },
    Expectation { "TABLE",          0.15, 1.0,  200,  900 },
    Expectation { "DRAWER",         0.1,  0.7,  200, 1000 },
    // Wires sustain, with bright harmonic series.
    Expectation { "TAUT WIRE",      2.0,  8.0,  900, 4000 },
    Expectation { "LOW WIRE",       2.5, 10.0,  500, 2500 },
    Expectation { "THIN WIRE",      1.5,  8.0,  800, 4000 },
};
// clang-format on
} // namespace

INSTANTIATE_TEST_SUITE_P (StoredParts, FactoryPartListening, ::testing::ValuesIn (expectations));

// Every stored part (indices 7 to 36) is listened to, once.
TEST (FactoryPartListeningTable, CoversEveryStoredPartOnce)
{
    std::vector<int> seen;
    for (const auto& e : expectations)
        seen.push_back (findFactoryPart (e.name));
    std::sort (seen.begin(), seen.end());
    std::vector<int> stored;
    for (int i = 7; i < 37; ++i)
        stored.push_back (i);
    EXPECT_EQ (seen, stored);
}
