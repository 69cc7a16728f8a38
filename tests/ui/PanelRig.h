#pragma once

#include "editor/EditorRig.h"
#include "editor/MenuRig.h"
#include "ui/docks/PadPanel.h"
#include "pad/PadTestRig.h"
#include "processor/VelkMorvastProcessor.h"

namespace velk::pad::test
{

// The real editor over a real processor with the WXYZ dock open, and a count of the change gestures.
struct PanelRig : velk::test::EditorRig
{
    PanelRig()
    {
        p().addListener (&gestures);
        e().toggle (VelkMorvastEditor::DockKind::wxyz);
    }
    ~PanelRig() { p().removeListener (&gestures); }

    velk::morvast::ui::PadPanel& panel() { return *e().padPanel; }
    Engine& engine() { return p().getPadEngine(); }
    float axis (int a) { return engine().axisParams[(size_t) a]->getValue(); }
    void setAxis (int a, float v) { engine().axisParams[(size_t) a]->setValueNotifyingHost (v); }

    // Position in the pad's target list of a table parameter.
    int targetOf (int tableIndex) const
    {
        const auto& t = processor->getPadTargetIndices();
        return (int) (std::find (t.begin(), t.end(), tableIndex) - t.begin());
    }
    juce::String idOf (int target) { return engine().setup.params[(size_t) target]->getParameterID(); }

    // What the status line heard from the panel, in order.
    juce::StringArray said;
    void listen()
    {
        panel().onStatus = [this] (const juce::String& s) { said.add (s); };
    }

    GestureCounter gestures;
};

// A click on a key, as its handler hears it (the framework's own trigger is posted).
inline void click (juce::Button& b)
{
    if (b.onClick)
        b.onClick();
}

} // namespace velk::pad::test
