#pragma once

#include "app/StandaloneSession.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <functional>

class VelkMorvastEditor;

namespace velk::morvast
{

// The standalone application's window: the framework's frame and plug-in holder over the session, with
// two changes. Its close button writes the session before anything may wait (the processor's close can),
// and takes the window off the screen at once; and its Options menu asks before "Reset to default state"
// throws the whole sound and its history away.
class StandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow (const juce::String& title, juce::Colour background, StandaloneSession& session);

    // Stores what the session keeps (the sound, the audio set-up, the window's place) and writes the
    // file. False when it could not be written (the session has said so).
    bool keepSession();

    // Keeps the session, hides the window and quits.
    void closeButtonPressed() override;

    // The Options menu (the framework's entries) and what its entries do.
    juce::PopupMenu optionsMenu() const;
    void optionsResult (int id);

    VelkMorvastEditor* editor() const;

    // What the close does last: the application's quit (tests put another in).
    std::function<void()> quit = [] { juce::JUCEApplicationBase::quit(); };

    // The question before a reset.
    static const char* const resetQuestion;

    // The title bar's height at the instrument's design size; it scales with the instrument.
    static constexpr int titleBarDesignHeight = 26;

    // The framework's Options button in the title bar (null if it has none).
    juce::Button* optionsButton() const;

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void childBoundsChanged (juce::Component*) override;
    void fitTitleBar();

    StandaloneSession& session;
    bool fittingTitleBar = false;
};

} // namespace velk::morvast
