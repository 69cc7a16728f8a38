#include "processor/StandaloneSession.h"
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
        session = std::make_unique<velk::morvast::StandaloneSession> (velk::morvast::StandaloneSession::defaultFile (getApplicationName()));
        session->onStatus = [this] (const juce::String& text) { showStatus (text); };
        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            session.get(), false);
        window->setVisible (true);
    }

    void shutdown() override
    {
        // The window stores its place and the holder its audio set-up as they close.
        window = nullptr;
        if (session != nullptr)
        {
            session->onStatus = nullptr;
            session->save();
        }
        session = nullptr;
    }

    // A desktop's close and a termination request: the sound is stored and written while the window
    // still shows, so a write that fails is said on its status line.
    void systemRequestedQuit() override
    {
        if (window != nullptr)
        {
            window->pluginHolder->savePluginState();
            session->save();
        }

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
    void showStatus (const juce::String& text) const
    {
        if (window != nullptr)
            if (auto* processor = dynamic_cast<VelkMorvastProcessor*> (window->pluginHolder->processor.get()))
                processor->showStatus (text);
    }

    std::unique_ptr<velk::morvast::StandaloneSession> session;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace

JUCE_CREATE_APPLICATION_DEFINE (StandaloneApp)
