#include <atomic>
#include <dlfcn.h>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/BuiltPlugins.h"
#include "support/MessagePump.h"

// A host opens and closes the built plug-ins' editor several times while the audio runs: nothing
// fails, and the plug-in's own count of live editors is back at 0 after every close.

namespace
{
using Count = int (*)();

// The plug-in binary's own count of live editors, asked through the symbol it exports.
int liveEditorsIn (const juce::File& binary)
{
    void* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return -1;
    auto count = reinterpret_cast<Count> (dlsym (handle, "velkMorvastLiveEditors"));
    const int n = count != nullptr ? count() : -2;
    dlclose (handle);
    return n;
}

using velk::test::instantiate;

// Runs the message loop until everything posted so far has run, several times over with moments between
// for the window system to deliver what it still owes: a window event handled in the same turn as the
// last marker can post a call behind it, so the last passes must find nothing more to deliver.
void settleMessages()
{
    for (int pass = 0; pass < 5; ++pass)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (pass == 0 ? 100 : 30);
        auto ran = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([ran] { ran->store (true); });
        velk::test::pumpUntil ([&] { return ran->load(); });
    }
}

void openAndCloseWhilePlaying (juce::AudioPluginFormat& format, const juce::String& fileOrId, const juce::File& binary)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    auto plugin = instantiate (format, fileOrId);
    ASSERT_NE (plugin, nullptr) << "could not load " << fileOrId;
    plugin->prepareToPlay (48000.0, 512);
    plugin->setCurrentProgram (1);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (std::max (2, plugin->getTotalNumOutputChannels()), 512);
        while (! stop.load())
        {
            juce::MidiBuffer midi;
            if (blocks.load() % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
            buffer.clear();
            plugin->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 4; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->addToDesktop (0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);   // some ticks of its timer
        EXPECT_EQ (liveEditorsIn (binary), 1) << "round " << round;
        // The framework's LV2 host answers some window events with a posted call that holds its embedding
        // component and is not cancelled when that component goes: on a loaded machine such a call can
        // still be queued here. Let every queued call run before the host's editor is destroyed.
        settleMessages();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (liveEditorsIn (binary), 0) << "round " << round;
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 50);
    plugin->releaseResources();
}
} // namespace

TEST (PluginHosting, Vst3EditorOpensAndClosesWhilePlaying)
{
    juce::VST3PluginFormat format;
    openAndCloseWhilePlaying (format, velk::test::builtVst3Bundle().getFullPathName(), juce::File (VELK_VST3_BINARY));
}

TEST (PluginHosting, Lv2EditorOpensAndClosesWhilePlaying)
{
    const auto copy = velk::test::installBuiltLv2Bundle();
    ASSERT_TRUE (copy.isDirectory());
    juce::LV2PluginFormat format;
    openAndCloseWhilePlaying (format, "https://oskelane.org/plugins/velk-morvast",
                              copy.getChildFile (juce::File (VELK_LV2_BINARY).getFileName()));
}
