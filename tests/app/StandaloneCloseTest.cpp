#include <gtest/gtest.h>

#include "app/StandaloneWindow.h"
#include "editor/VelkMorvastEditor.h"
#include "processor/VelkMorvastProcessor.h"
#include "support/MessagePump.h"
#include "support/ProcessorAccess.h"

#include <atomic>
#include <chrono>
#include <thread>

// The standalone's own window over a session file: its close button, its Options menu and its title bar,
// made in the test process as the application makes them (HOME is the test's scratch folder).

using velk::morvast::StandaloneSession;
using velk::morvast::StandaloneWindow;

namespace
{
juce::File sessionFile()
{
    return StandaloneSession::defaultFile ("VELK MORVAST");
}

VelkMorvastProcessor& processorOf (StandaloneWindow& window)
{
    return *dynamic_cast<VelkMorvastProcessor*> (window.getAudioProcessor());
}
} // namespace

// A recording whose read never returns (a stalled network share; here an analyser that blocks until the
// test lets it go) is being read when the close button is pressed: the session is written with the sound
// first, and the window is off the screen within a second, whatever the processor's close waits for after.
TEST (StandaloneClose, TheSessionIsWrittenBeforeAnythingWaits)
{
    sessionFile().deleteFile();
    StandaloneSession session (sessionFile());
    auto window = std::make_unique<StandaloneWindow> ("VELK MORVAST", juce::Colours::black, session);
    window->setVisible (true);
    auto& processor = processorOf (*window);

    std::atomic<bool> reading { false }, released { false };
    inside (processor).analyseRecording = [&] (const juce::File&, velk::morvast::Part&, juce::String&, const std::function<bool()>&) {
        reading = true;
        while (! released)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return false;
    };
    const auto recording = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("take.wav");
    ASSERT_TRUE (recording.replaceWithText ("RIFF"));
    processor.makePartFromFile (0, 0, recording, {});
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return reading.load(); }, 10000));

    // A sound the session does not hold yet, on a knob with a continuous range (a stepped one would land
    // on its nearest step).
    int knobIndex = 0;
    while (processor.getParameters()[knobIndex]->isDiscrete() || processor.getParameters()[knobIndex]->isBoolean())
        ++knobIndex;
    auto* knob = processor.getParameters()[knobIndex];
    knob->setValueNotifyingHost (knob->getValue() < 0.5f ? 0.9f : 0.1f);
    const auto turned = knob->getValue();

    bool quit = false;
    window->quit = [&quit] { quit = true; };
    const auto start = std::chrono::steady_clock::now();
    window->closeButtonPressed();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE (quit);
    EXPECT_FALSE (window->isVisible());
    EXPECT_LT (took, 1000);
    juce::MemoryBlock stored;
    ASSERT_TRUE (stored.fromBase64Encoding (StandaloneSession (sessionFile()).getValue ("filterState")));
    ASSERT_GT (stored.getSize(), 0u);
    VelkMorvastProcessor restored;
    restored.setStateInformation (stored.getData(), (int) stored.getSize());
    EXPECT_FLOAT_EQ (restored.getParameters()[knobIndex]->getValue(), turned);
    // The window's place is written with it (the audio set-up too, where the machine has a device).
    EXPECT_EQ (StandaloneSession (sessionFile()).getIntValue ("windowX", -1), window->getX());

    released = true;
    window = nullptr;
}

// Options > "Reset to default state" throws the whole sound and its history away: it asks first, in the
// skin; NO leaves everything as it was, YES resets.
TEST (StandaloneClose, ResetToTheDefaultStateAsksFirst)
{
    sessionFile().deleteFile();
    StandaloneSession session (sessionFile());
    StandaloneWindow window ("VELK MORVAST", juce::Colours::black, session);
    window.setVisible (true);
    auto* editor = window.editor();
    ASSERT_NE (editor, nullptr);

    auto* knob = processorOf (window).getParameters()[0];
    const auto fresh = VelkMorvastProcessor().getParameters()[0]->getValue();
    knob->setValueNotifyingHost (fresh < 0.5f ? 0.9f : 0.1f);
    const auto turned = knob->getValue();

    juce::StringArray asked;
    std::function<void (bool)> answer;
    editor->askYesNo = [&] (const juce::String& question, std::function<void (bool)> done) {
        asked.add (question);
        answer = std::move (done);
    };

    window.optionsResult (4);
    ASSERT_EQ (asked, juce::StringArray (StandaloneWindow::resetQuestion));
    ASSERT_TRUE (answer != nullptr);
    answer (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (window.editor(), editor);
    EXPECT_FLOAT_EQ (processorOf (window).getParameters()[0]->getValue(), turned);

    window.optionsResult (4);
    ASSERT_EQ (asked.size(), 2);
    answer (true);
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return processorOf (window).getParameters()[0]->getValue() == fresh; }, 5000));
}

// The title bar and its Options button scale with the instrument, as everything inside the window does,
// and a change of the bar leaves the instrument at the size it was given.
TEST (StandaloneTitleBar, ScalesWithTheInstrument)
{
    sessionFile().deleteFile();
    StandaloneSession session (sessionFile());
    StandaloneWindow window ("VELK MORVAST", juce::Colours::black, session);
    auto* editor = window.editor();
    ASSERT_NE (editor, nullptr);
    auto* options = window.optionsButton();
    ASSERT_NE (options, nullptr);

    for (const double scale : { 0.7, 1.0, 1.75, 1.3 })
    {
        SCOPED_TRACE (scale);
        const juce::Rectangle<int> size (juce::roundToInt (VelkMorvastEditor::designWidth * scale),
                                         juce::roundToInt (VelkMorvastEditor::designHeight * scale));
        editor->setSize (size.getWidth(), size.getHeight());
        EXPECT_EQ (editor->getLocalBounds(), size);
        EXPECT_EQ (window.getTitleBarHeight(), juce::roundToInt (StandaloneWindow::titleBarDesignHeight * scale));
        EXPECT_EQ (window.getContentComponent()->getLocalBounds(), size) << "the instrument was squeezed";
        EXPECT_EQ (window.getHeight(), size.getHeight() + window.getContentComponentBorder().getTopAndBottom());
        const auto shown = window.getLocalArea (options, options->getLocalBounds());
        // Within the pixel an area's outward rounding adds at each end.
        EXPECT_NEAR (shown.getHeight(), 18.0 * scale, 2.0);
        EXPECT_NEAR (shown.getWidth(), 60.0 * scale, 2.0);
        EXPECT_LE (shown.getBottom(), window.getTitleBarHeight());
    }
}
