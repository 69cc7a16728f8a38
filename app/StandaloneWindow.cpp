#include "app/StandaloneWindow.h"

#include "editor/VelkMorvastEditor.h"

namespace velk::morvast
{

const char* const StandaloneWindow::resetQuestion = "RESET THE WHOLE SOUND TO INIT?  HISTORY IS EMPTIED: THIS CANNOT BE UNDONE.";

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::Colour background, StandaloneSession& s)
    : juce::StandaloneFilterWindow (title, background, &s, false), session (s)
{
}

bool StandaloneWindow::keepSession()
{
    if (auto* processor = getAudioProcessor())
        session.storeSound (*processor);
    pluginHolder->saveAudioDeviceState();
    session.setValue ("windowX", getX());
    session.setValue ("windowY", getY());
    return session.save();
}

void StandaloneWindow::closeButtonPressed()
{
    // Written first: the processor's close may wait on a recording that is still being read, and a
    // desktop's "not responding" may kill the app meanwhile. The window leaves the screen at once.
    keepSession();
    setVisible (false);
    if (quit)
        quit();
}

VelkMorvastEditor* StandaloneWindow::editor() const
{
    auto* processor = getAudioProcessor();
    return processor != nullptr ? dynamic_cast<VelkMorvastEditor*> (processor->getActiveEditor()) : nullptr;
}

juce::PopupMenu StandaloneWindow::optionsMenu() const
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Audio/MIDI Settings..."));
    m.addSeparator();
    m.addItem (2, TRANS ("Save current state..."));
    m.addItem (3, TRANS ("Load a saved state..."));
    m.addSeparator();
    m.addItem (4, TRANS ("Reset to default state"));
    return m;
}

void StandaloneWindow::optionsResult (int id)
{
    if (id != 4)
    {
        handleMenuResult (id);
        return;
    }

    // The framework's reset makes a new processor: the sound, its history, the MIDI settings and the
    // shores all go, and nothing brings them back. It is asked first, in the skin, as REPLACE is.
    auto* e = editor();
    if (e == nullptr || ! e->askYesNo)
        return;
    e->askYesNo (resetQuestion, [safe = juce::Component::SafePointer<StandaloneWindow> (this)] (bool yes) {
        // Not from inside the question's own callback: the reset removes the editor that asked.
        if (yes)
            juce::MessageManager::callAsync ([safe] {
                if (safe != nullptr)
                    safe->resetToDefaultState();
            });
    });
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    optionsMenu().showMenuAsync (juce::PopupMenu::Options(), [safe = juce::Component::SafePointer<StandaloneWindow> (this)] (int id) {
        if (safe != nullptr && id != 0)
            safe->optionsResult (id);
    });
}

} // namespace velk::morvast
