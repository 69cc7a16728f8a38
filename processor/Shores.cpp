#include "processor/VelkMorvastProcessor.h"

#include "processor/HistoryNames.h"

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
        beginStep (velk::morvast::HistoryNames::name (label));
    undoManager.perform (new ShoresSwap (*this, shores, newShores));
}

void VelkMorvastProcessor::putShores (const Shores& newShores)
{
    shores = newShores;
    // All seven in one hand-over: a block never morphs between half the old shores and half the new.
    std::array<const std::array<float, velk::morvast::numParams>*, velk::morvast::numStations> staged {};
    for (size_t k = 1; k < shores.size(); ++k)
        if (shores[k].has_value())
            staged[k] = &shores[k]->values;
    ferry.stageShores (staged, vaivenRanges);
    soundChanges.note();
}
