#pragma once

#include "ui/sections/InstrumentDoors.h"

namespace velk::morvast::ui
{

// The sections' doors over the real processor: every operation forwards to the processor's own, so a
// section does through its door exactly what it did on the processor. The window owns one and hands it
// to each section; it must outlive them.
class ProcessorDoors final : public HeaderInstrument,
                             public BenchInstrument,
                             public KitInstrument,
                             public PartsInstrument
{
public:
    explicit ProcessorDoors (VelkMorvastProcessor& processor) : proc (processor) {}

    const VelkMorvastProcessor::Score& getScore() const override;
    float rawValue (int index) const override;
    View readView() const override;
    void hit (int pad, float velocity, bool on) override;
    void setPart (int pad, int body, const NamedPart& part) override;
    juce::Array<juce::File> userPartFiles() const override;

    // The header's
    bool isStandalone() const override;
    bool isPlaying() const override;
    bool isLearning() const override;
    juce::RangedAudioParameter& tempo() override;

    // THE BENCH's
    bool isAnalysing() const override;

    // THE KIT's
    ParamValues currentValues() const override;
    void setValues (const ParamValues& values, const juce::String& label) override;
    void setStep (int pad, int step, float velocity) override;
    void setStepLane (int pad, int step, float value, Lane lane) override;
    void setStepPosition (int pad, int step, float position) override;
    void setRowLength (int pad, int length) override;
    void fillEuclid (int pad, int hits, int rotation) override;
    void clearRow (int pad) override;
    void clearPattern (Clear what) override;
    void copyPadParts (int from, int onto) override;
    void beginStepDrag() override;
    void dragStep (int pad, int step, float value, Lane lane) override;
    void endStepDrag (const juce::String& label) override;

    // PARTS'
    void audition (const Part& part, int body, int pad, float velocity) override;
    void makePartFromFile (int pad, int body, const juce::File& recording,
                           std::function<void (bool, juce::String)> done) override;

private:
    VelkMorvastProcessor& proc;

    JUCE_DECLARE_NON_COPYABLE (ProcessorDoors)
};

} // namespace velk::morvast::ui
