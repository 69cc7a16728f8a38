#pragma once

#include <gtest/gtest.h>

#include "editor/EditorRig.h"
#include "editor/MenuRig.h"
#include "processor/FactoryPresets.h"
#include "support/MessagePump.h"
#include "processor/HistoryNames.h"
#include "ui/docks/VaivenDock.h"

namespace velk::test
{

// The VAIVÉN dock opened in the real editor over a real processor, every pop-up caught, and helpers to
// set the morph's parameters and shores.
struct VaivenRig
{
    VaivenRig()
    {
        // The rate a host hands over before it prepares: the morph's glides and tides move by it.
        rig.p().setRateAndBufferSizeDetails (48000.0, 512);
        rig.e().toggle (VelkMorvastEditor::DockKind::vaiven);
        EXPECT_NE (rig.e().vaivenDock, nullptr);
        rig.p().getUndoManager().clearUndoHistory();
    }

    velk::morvast::ui::VaivenDock& dock() { return *rig.e().vaivenDock; }
    velk::morvast::ui::VaivenStrip& strip() { return dock().strip; }
    VelkMorvastProcessor& p() { return rig.p(); }
    VelkMorvastEditor& e() { return rig.e(); }

    void set (int index, float plain)
    {
        auto* param = &p().parameter (index);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
    }
    float plain (int index) const { return rig.plain (index); }

    // Shore k becomes factory preset `preset`, as one step the test then forgets.
    void fillShore (int k, int preset)
    {
        auto shores = p().getShores();
        const auto& f = velk::morvast::getFactoryPresets()[(size_t) preset];
        VelkMorvastProcessor::Shore s;
        s.name = f.name;
        s.values = f.values;
        shores[(size_t) k] = s;
        p().changeShores (shores, "TEST");
        p().getUndoManager().clearUndoHistory();
    }

    int steps() const { return rig.processor->getUndoManager().getUndoDescriptions().size(); }
    juce::String lastStep() const
    {
        return ::velk::morvast::HistoryNames::labelOf (rig.processor->getUndoManager().getUndoDescription());
    }

    // One block through processBlock, so the morph publishes where it is.
    void play (int blocks = 1) { render (p(), blocks, 512); }

    MenuCatcher menus;
    EditorRig rig;
};

inline const juce::String vaivenWord { juce::CharPointer_UTF8 ("VAIV\xc3\x89N") };

} // namespace velk::test
