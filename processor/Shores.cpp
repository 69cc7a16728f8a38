#include "processor/VelkMorvastProcessor.h"

#include "ui/HistoryNames.h"

void VelkMorvastProcessor::changeShores (const Shores& newShores, const juce::String& label)
{
    // One shore change; the undo manager performs it at once.
    struct ShoresSwap : juce::UndoableAction
    {
        ShoresSwap (VelkMorvastProcessor& p, const Shores& b, const Shores& a) : processor (p), before (b), after (a) {}
        bool perform() override { processor.putShores (after); return true; }
        bool undo() override { processor.putShores (before); return true; }
        int getSizeInUnits() override { return 200; }

        VelkMorvastProcessor& processor;
        Shores before, after;
    };

    if (label.isNotEmpty())
        undoManager.beginNewTransaction (velk::morvast::ui::HistoryPanel::name (label));
    undoManager.perform (new ShoresSwap (*this, shores, newShores));
}

void VelkMorvastProcessor::putShores (const Shores& newShores)
{
    shores = newShores;
    for (int k = 1; k < (int) shores.size(); ++k)
    {
        if (shores[(size_t) k].has_value())
            ferry.stageShore (k, shores[(size_t) k]->values, vaivenRanges);
        else
            ferry.removeShore (k);
    }
}
