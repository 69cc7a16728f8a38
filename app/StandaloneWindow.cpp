#include "app/StandaloneWindow.h"

#include "editor/VelkMorvastEditor.h"

namespace velk::morvast
{

const char* const StandaloneWindow::resetQuestion = "RESET THE WHOLE SOUND TO INIT?  HISTORY IS EMPTIED: THIS CANNOT BE UNDONE.";

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::Colour background, StandaloneSession& s)
    : juce::StandaloneFilterWindow (title, background, &s, false), session (s)
{
    // The content came while the framework's part was being made, before this class could hear of it.
    fitTitleBar();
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

juce::Button* StandaloneWindow::optionsButton() const
{
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getName() == "Options")
            return button;
    return nullptr;
}

// The title bar, its buttons and Options grow and shrink with the instrument, as everything inside it
// does: at 70 % a bar of the design's height would be oversized, at 175 % tiny.
void StandaloneWindow::childBoundsChanged (juce::Component* child)
{
    juce::StandaloneFilterWindow::childBoundsChanged (child);
    if (child == getContentComponent())
        fitTitleBar();
}

void StandaloneWindow::fitTitleBar()
{
    auto* content = getContentComponent();
    if (fittingTitleBar || content == nullptr || content->getWidth() <= 0)
        return;
    const auto scale = (double) content->getWidth() / (double) VelkMorvastEditor::designWidth;
    const int bar = juce::roundToInt (titleBarDesignHeight * scale);
    if (bar == getTitleBarHeight())
        return;

    // The instrument keeps its size: the window grows or shrinks around it by what the bar does. The
    // framework would lay the content out at once inside the old window, which would rescale it.
    const auto keep = content->getLocalBounds();
    {
        const juce::ScopedValueSetter<bool> fitting (fittingTitleBar, true);
        setTitleBarHeight (bar);
    }
    setContentComponentSize (keep.getWidth(), keep.getHeight());
    resized();
}

void StandaloneWindow::resized()
{
    if (fittingTitleBar)
        return;
    juce::StandaloneFilterWindow::resized();
    // Options is drawn at the design size and scaled as one piece, its text and frame with it, as the
    // instrument is.
    auto* content = getContentComponent();
    if (auto* options = optionsButton(); options != nullptr && content != nullptr && content->getWidth() > 0)
    {
        const auto scale = (float) content->getWidth() / (float) VelkMorvastEditor::designWidth;
        options->setBounds (8, 6, 60, titleBarDesignHeight - 8);
        options->setTransform (juce::AffineTransform::scale (scale));
    }
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    optionsMenu().showMenuAsync (juce::PopupMenu::Options(), [safe = juce::Component::SafePointer<StandaloneWindow> (this)] (int id) {
        if (safe != nullptr && id != 0)
            safe->optionsResult (id);
    });
}

} // namespace velk::morvast
