// The WXYZ dock's place in the window: the WXYZ key opens and closes it, its CLOSE key closes it through
// a posted call, ESC inside it goes to the window's one ESC ladder, and a touch that HOLD keeps becomes
// the user's undo step.

#include "editor/VelkMorvastEditor.h"

#include <utility>

#include "ui/widgets/MidiMenus.h"
#include "ui/docks/PadPanel.h"
#include "processor/VelkMorvastProcessor.h"
#include "ui/look/Skin.h"

void VelkMorvastEditor::toggleWxyz()
{
    if (padPanel != nullptr)
    {
        padPanel.reset();
        wxyzKey.setToggleState (false, juce::dontSendNotification);
        layoutContent();
        return;
    }

    // HISTORY is a panel, not a dock: it stays open beside this one.
    closeOpenDock (Dock::wxyz);

    const auto skin = (velk::morvast::Skin) velk::morvast::currentSkin();
    const auto& palette = velk::morvast::getPalette (skin);
    velk::pad::Style style;
    style.name = "WXYZ";
    style.background = palette.background;
    style.padFill = palette.well;
    style.text = palette.text;
    style.dimText = velk::morvast::dimTextOnPanel (skin);
    style.accent = palette.accent;
    style.line = palette.edge;
    style.font = [this] (float h) { return lookAndFeel.font (h); };
    style.paintPanel = [this] (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title) {
        lookAndFeel.drawPanel (g, r, 3.0f, title);
    };

    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;
    using Panel = juce::Component::SafePointer<velk::pad::Panel>;
    auto status = [editor = Editor (this)] (const juce::String& text) {
        if (editor != nullptr)
            editor->showStatus (text);
    };
    auto midiMenu = [this, status] (std::vector<int> axes, const juce::String& title, juce::Component* anchor) {
        std::vector<int> targets;
        for (int a : axes)
            targets.push_back (velk::morvast::numParams + a);
        velk::morvast::ui::showMidiMenuFor (proc, std::move (targets), title, anchor, status);
    };

    padPanel = std::make_unique<velk::pad::Panel> (proc.getPadEngine(), std::move (style), std::move (midiMenu), status);
    // Neither closes the panel inside its own handlers: the call is posted, and runs only while the
    // editor and this very panel still exist, so a stale close cannot shut a dock opened since.
    padPanel->onClose = [editor = Editor (this), panel = Panel (padPanel.get())] {
        juce::MessageManager::callAsync ([editor, panel] {
            if (editor != nullptr && panel != nullptr && editor->padPanel.get() == panel.getComponent())
                editor->toggleWxyz();
        });
    };
    padPanel->onEscape = [editor = Editor (this), panel = Panel (padPanel.get())] {
        juce::MessageManager::callAsync ([editor, panel] {
            if (editor != nullptr && panel != nullptr)
                editor->escape();
        });
    };
    padPanel->askName = [editor = Editor (this)] (const juce::String& title, const juce::String& initial,
                                                  std::function<void (juce::String)> done) {
        if (editor != nullptr && editor->askName)
            editor->askName (title, initial, std::move (done));
    };

    padPanel->onSizeStart = [this, slider = &padPanel->sizeSlider] { openPressStep (*slider); };

    content.addAndMakeVisible (*padPanel);
    wxyzKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    if (padPanel->isShowing())   // a window not on screen has no keyboard to give
        padPanel->grabKeyboardFocus();
}

void VelkMorvastEditor::recordPadTouch()
{
    auto targets = std::exchange (padPanel->lastTouchTargets, {});
    if (! std::exchange (padPanel->lastTouchKept, false) || targets.empty())
        return;

    auto before = proc.currentValues();
    for (int t : targets)
        if (t >= 0 && t < (int) proc.getPadTargetIndices().size())
        {
            const auto i = (size_t) proc.getPadTargetIndices()[(size_t) t];
            before[i] = gestureStart[i];
        }
    addGestureStep (before);
}
