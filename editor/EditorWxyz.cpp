// The WXYZ dock as the window makes it: the pad panel in the skin's colours, its MIDI menus and name
// prompt through the window, and a touch that HOLD keeps as the user's undo step. Its key, place and
// opening and closing are its entry in the docks' registry (EditorDocks.cpp).

#include "editor/VelkMorvastEditor.h"

#include <utility>

#include "ui/widgets/MidiMenus.h"
#include "ui/docks/PadPanel.h"
#include "processor/VelkMorvastProcessor.h"
#include "ui/look/Skin.h"

std::unique_ptr<velk::morvast::ui::PadPanel> VelkMorvastEditor::makePadPanel()
{
    const auto skin = (velk::morvast::ui::Skin) velk::morvast::ui::currentSkin();
    const auto& palette = velk::morvast::ui::getPalette (skin);
    velk::morvast::ui::PadStyle style;
    style.name = "WXYZ";
    style.background = palette.background;
    style.padFill = palette.well;
    style.text = palette.text;
    style.dimText = velk::morvast::ui::dimTextOnPanel (skin);
    style.accent = palette.accent;
    style.line = palette.edge;
    style.font = [this] (float h) { return lookAndFeel.font (h); };

    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;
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

    auto panel = std::make_unique<velk::morvast::ui::PadPanel> (proc.getPadEngine(), std::move (style), std::move (midiMenu), status);
    panel->askName = [editor = Editor (this)] (const juce::String& title, const juce::String& initial,
                                               std::function<void (juce::String)> done) {
        if (editor != nullptr && editor->askName)
            editor->askName (title, initial, std::move (done));
    };

    panel->onSizeStart = [this, slider = &panel->sizeSlider] { openPressStep (*slider); };
    return panel;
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
