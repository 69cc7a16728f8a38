#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "support/ProcessorFixture.h"

using namespace velk::morvast;

// Every factory preset, played through the processor, makes sound, stays finite and never clips: the
// output stage's soft clip may bend the loudest kits' peaks, but nothing reaches its ceiling of 1. Patterns play two bars on the standalone clock; the one-pad builds have
// no pattern, so their pad is struck from MIDI.
TEST (FactoryPresetRender, EveryPresetSoundsFiniteAndUnclipped)
{
    auto p = velk::test::makeProcessor();
    p->prepareToPlay (48000.0, 512);
    const auto& presets = getFactoryPresets();

    for (int index = 0; index < (int) presets.size(); ++index)
    {
        p->loadFactoryPreset (index);
        p->setPlaying (false);
        velk::test::render (*p, 200, 512);   // let the previous preset's tails die away
        p->setPlaying (true);

        bool hasPattern = false;
        for (int r = 0; r < Pattern::numRows; ++r)
            for (int s = 0; s < Pattern::numSteps; ++s)
                hasPattern = hasPattern || presets[(size_t) index].pattern.velocity[r][s] > 0.0f;
        juce::MidiBuffer midi;
        if (! hasPattern)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
        const double tempoBpm = p->rawValue (tempo);
        const int blocks = (int) std::ceil (8.0 * 60.0 / tempoBpm * 48000.0 / 512.0);
        const auto out = velk::test::render (*p, blocks, 512, midi);

        float peak = 0.0f;
        bool finite = true;
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                const float s = out.getSample (c, i);
                finite = finite && std::isfinite (s);
                peak = std::max (peak, std::abs (s));
            }
        EXPECT_TRUE (finite) << presets[(size_t) index].name;
        EXPECT_GT (peak, 0.01f) << presets[(size_t) index].name;
        EXPECT_LT (peak, 1.0f) << presets[(size_t) index].name << " reaches the output stage's ceiling";
        if (std::getenv ("VELK_PRINT_PEAKS")) printf ("%-24s %.3f\n", presets[(size_t) index].name.toRawUTF8(), peak);
    }
}
