#include "app/HeldEventsWake.h"
#include "app/LostDisplay.h"
#include "app/StandaloneQuit.h"
#include "app/StandaloneSession.h"
#include "app/StandaloneWindow.h"
#include "processor/VelkMorvastProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The standalone application: the framework's own window and plug-in holder, as its default application
// makes them, over a session of ours. The framework's application would keep the session in its
// properties file, which trusts what it reads and writes without checking that the disk took it all.

namespace
{

class StandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // First: a signal during the start finds the handling in place.
        velk::morvast::quitCleanlyOnTermination();
        session = std::make_unique<velk::morvast::StandaloneSession> (velk::morvast::StandaloneSession::defaultFile (getApplicationName()));
        session->onStatus = [this] (const juce::String& text) { showStatus (text); };
        window = std::make_unique<velk::morvast::StandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            *session);
        window->setVisible (true);
        keepTheSession();
        heldEventsWake = std::make_unique<velk::morvast::HeldEventsWake> (*window);
        // Xlib ends the app on the spot when its display goes: the session is written first.
        velk::morvast::keepOnLostDisplay ([this] {
            if (window != nullptr)
                window->keepSession();
        });
    }

    void shutdown() override
    {
        if (window != nullptr)
        {
            // Written before anything may wait: the processor's close can wait on a recording being read.
            window->keepSession();
            window->setVisible (false);
        }
        if (session != nullptr)
        {
            session->keepSound (nullptr, nullptr);
            session->onStatus = nullptr;
        }
        // The window stores its place and the holder its audio set-up as they close.
        heldEventsWake = nullptr;
        window = nullptr;
        if (session != nullptr)
            session->save();
        session = nullptr;
    }

    // A desktop's close and a termination request: the sound is stored and written while the window
    // still shows, so a write that fails is said on its status line.
    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->keepSession();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    // The sound reaches the session file soon after it changes, and the start says what became of the
    // last session.
    void keepTheSession()
    {
        session->keepSound ([this]() -> juce::AudioProcessor* { return processor(); },
                            [this]() -> std::uint64_t { auto* p = processor(); return p != nullptr ? p->getSoundChanges() : 0; });
        if (const auto note = session->takeStartNote(); note.isNotEmpty())
            juce::Timer::callAfterDelay (1000, [this, note] { showStatus (note); });
    }

    VelkMorvastProcessor* processor() const
    {
        return window != nullptr ? dynamic_cast<VelkMorvastProcessor*> (window->getAudioProcessor()) : nullptr;
    }

    void showStatus (const juce::String& text) const
    {
        if (auto* p = processor())
            p->showStatus (text);
    }

    std::unique_ptr<velk::morvast::StandaloneSession> session;
    std::unique_ptr<velk::morvast::StandaloneWindow> window;
    std::unique_ptr<velk::morvast::HeldEventsWake> heldEventsWake;
};

} // namespace

JUCE_CREATE_APPLICATION_DEFINE (StandaloneApp)
