#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/BuiltPlugins.h"

// Loads the built VST3 and LV2 plug-ins the way a host does, plays their pattern and moves their
// state from one instance to another.

namespace
{
constexpr const char* lv2Uri = "https://oskelane.org/plugins/velk-morvast";

using velk::test::instantiate;

// A host transport that plays at 120 BPM from the start.
struct PlayingHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setPpqPosition (samples / 48000.0 * 2.0);
        info.setTimeInSamples (samples);
        return info;
    }
    juce::int64 samples = 0;
};

float render (juce::AudioPluginInstance& plugin, int blocks, bool strikeFirst)
{
    PlayingHead head;
    plugin.setPlayHead (&head);
    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (std::max (2, plugin.getTotalNumOutputChannels()), 512);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (strikeFirst && b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
        buffer.clear();
        plugin.processBlock (buffer, midi);
        head.samples += 512;
        peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
    }
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return peak;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

void checkPlugin (juce::AudioPluginFormat& format, const juce::String& fileOrId, bool hostClock)
{
    auto plugin = instantiate (format, fileOrId);
    ASSERT_NE (plugin, nullptr) << "could not load " << fileOrId;
    EXPECT_EQ (plugin->getName(), "VELK MORVAST");
    EXPECT_EQ (plugin->getNumPrograms(), 39);

    // The first kit's pattern plays on the host's clock; a MIDI note strikes pad 1.
    plugin->setCurrentProgram (1);
    if (hostClock)
    {
        EXPECT_GT (render (*plugin, 200, false), 0.01f);
    }
    EXPECT_GT (render (*plugin, 50, true), 0.01f);

    // Its state restores into a fresh instance.
    auto* level = findParameter (*plugin, "1 LEVEL");
    ASSERT_NE (level, nullptr);
    level->setValueNotifyingHost (0.2f);
    render (*plugin, 2, false);   // a host hands parameter changes over with the next blocks
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = instantiate (format, fileOrId);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    render (*second, 2, false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);   // parameter news reach the host's side
    EXPECT_NEAR (findParameter (*second, "1 LEVEL")->getValue(), 0.2f, 1e-4);
}

// The plug-in runs its timers on a message thread of its own; the host restores and reads its state
// from a thread of its own, over and over.
void restoreFromHostThreads (juce::AudioPluginFormat& format, const juce::String& fileOrId)
{
    auto plugin = instantiate (format, fileOrId);
    ASSERT_NE (plugin, nullptr) << "could not load " << fileOrId;
    auto* level = findParameter (*plugin, "1 LEVEL");
    ASSERT_NE (level, nullptr);

    std::array<juce::MemoryBlock, 2> states;
    for (size_t i = 0; i < states.size(); ++i)
    {
        plugin->setCurrentProgram (1 + (int) i * 4);
        level->setValueNotifyingHost (i == 0 ? 0.2f : 0.7f);
        render (*plugin, 2, false);
        plugin->getStateInformation (states[i]);
        ASSERT_GT (states[i].getSize(), 0u);
    }

    std::atomic<bool> done { false };
    std::atomic<int> emptyReads { 0 };
    std::thread host ([&] {
        for (int i = 0; i < 150; ++i)
        {
            plugin->setStateInformation (states[(size_t) i % 2].getData(), (int) states[(size_t) i % 2].getSize());
            if (i % 5 == 0)
            {
                juce::MemoryBlock block;
                plugin->getStateInformation (block);
                emptyReads += block.isEmpty() ? 1 : 0;
            }
        }
        done = true;
    });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();
    EXPECT_EQ (emptyReads.load(), 0);

    render (*plugin, 2, false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_NEAR (level->getValue(), 0.7f, 1e-4);
}

// A host may prepare the plug-in again and again at any rate and block size, and hand it blocks shorter
// than it announced: every time a note strikes, sounds and stays finite.
void playAtHostRatesAndBlockSizes (juce::AudioPluginFormat& format, const juce::String& fileOrId)
{
    auto plugin = instantiate (format, fileOrId);
    ASSERT_NE (plugin, nullptr) << "could not load " << fileOrId;

    struct Setting { double rate; int blockSize; };
    const Setting settings[] = { { 44100.0, 64 }, { 96000.0, 1024 }, { 192000.0, 32 },
                                 { 48000.0, 480 }, { 88200.0, 256 }, { 44100.0, 2048 } };
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& s : settings)
        {
            SCOPED_TRACE (juce::String (s.rate) + " Hz, blocks of " + juce::String (s.blockSize));
            plugin->prepareToPlay (s.rate, s.blockSize);
            juce::AudioBuffer<float> buffer (std::max (2, plugin->getTotalNumOutputChannels()), s.blockSize);
            float peak = 0.0f;
            int nonFinite = 0;
            const int blocks = (int) (0.3 * s.rate) / s.blockSize + 1;
            for (int b = 0; b < blocks; ++b)
            {
                const int length = b % 3 == 2 ? s.blockSize / 3 + 1 : s.blockSize;
                buffer.setSize (buffer.getNumChannels(), length, false, false, true);
                buffer.clear();
                juce::MidiBuffer midi;
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
                plugin->processBlock (buffer, midi);
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < length; ++i)
                        nonFinite += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
                peak = std::max (peak, buffer.getMagnitude (0, 0, length));
            }
            plugin->releaseResources();
            EXPECT_EQ (nonFinite, 0);
            EXPECT_GT (peak, 0.01f);
        }
    }
}
} // namespace

TEST (PluginHosting, Vst3PlaysAtEveryRateAndBlockSizeAfterRepeatedPrepares)
{
    juce::VST3PluginFormat format;
    playAtHostRatesAndBlockSizes (format, velk::test::builtVst3Bundle().getFullPathName());
}

TEST (PluginHosting, Lv2PlaysAtEveryRateAndBlockSizeAfterRepeatedPrepares)
{
    ASSERT_TRUE (velk::test::installBuiltLv2Bundle().isDirectory());
    juce::LV2PluginFormat format;
    playAtHostRatesAndBlockSizes (format, lv2Uri);
}

TEST (PluginHosting, Vst3StateFromHostThreadsWhileItsTimersRun)
{
    juce::VST3PluginFormat format;
    restoreFromHostThreads (format, velk::test::builtVst3Bundle().getFullPathName());
}

TEST (PluginHosting, Lv2StateFromHostThreadsWhileItsTimersRun)
{
    ASSERT_TRUE (velk::test::installBuiltLv2Bundle().isDirectory());
    juce::LV2PluginFormat format;
    restoreFromHostThreads (format, lv2Uri);
}

TEST (PluginHosting, Vst3LoadsPlaysAndKeepsItsState)
{
    const auto bundle = velk::test::builtVst3Bundle();
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    juce::VST3PluginFormat format;
    checkPlugin (format, bundle.getFullPathName(), true);
}

TEST (PluginHosting, Lv2LoadsPlaysAndKeepsItsState)
{
    // LV2 hosts find bundles on their search path; the scratch HOME's ~/.lv2 is one of them.
    ASSERT_TRUE (velk::test::installBuiltLv2Bundle().isDirectory());

    juce::LV2PluginFormat format;
    // JUCE's LV2 host passes no transport to the plug-in, so only the MIDI strike is heard here.
    checkPlugin (format, lv2Uri, false);
}
