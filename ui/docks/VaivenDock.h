#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/widgets/ChoiceBox.h"
#include "sound/ParamTable.h"
#include "ui/docks/Dock.h"
#include "ui/widgets/Learnable.h"
#include "ui/docks/VaivenStrip.h"

class VelkMorvastProcessor;

namespace velk::morvast::ui
{

// The VAIVÉN dock: the shore strip, the keys and choices of the morph's parameters, KEEP (the blend
// being heard becomes the knobs, as one undo step) and CLOSE. The dock never changes the shores and
// closing it changes nothing: the morph runs on. Its keys and choices follow the window's gesture rule
// (a press is the window's step, a pick its own); the strip makes its own steps.
class VaivenDock : public Dock,
                   public juce::Timer
{
public:
    explicit VaivenDock (VelkMorvastProcessor& processor);
    ~VaivenDock() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // The constructor's bindings: a toggle key or a choice box on one parameter, with its MIDI target.
    void bindButton (juce::TextButton& key, int parameter, const juce::String& tooltip);
    void bindChoice (juce::ComboBox& box, int parameter, const juce::String& tooltip);

    // The knobs become the blend being heard (one undo step), VAIVÉN rests at A; RANDOM's other side is
    // dropped. With VAIVÉN off there is nothing to keep: no step, and the status says so.
    void keep();

    std::function<void (const juce::String&)> onStatus;   // the window's status line
    VelkMorvastProcessor& processor;
    VaivenStrip strip;
    Learnable<juce::TextButton> vaivenOnKey;
    Learnable<juce::TextButton> tideKey;
    Learnable<juce::TextButton> padKey;
    juce::TextButton keepKey { "KEEP" };
    ChoiceBox routeBox;
    ChoiceBox rateBox;
    ChoiceBox shapeBox;
    ChoiceBox crossingBox;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> keyAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> boxAttachments;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VaivenDock)
};

// The plain values KEEP writes: every parameter the morph blends or steps as it is heard now (where the
// audio thread last published the ferry or the puck; an empty shore stands in as the knobs), every other
// one as it is, and VAIVÉN, its position, TIDE and the puck at 0. Message thread.
ParamValues keptValues (VelkMorvastProcessor& processor);

} // namespace velk::morvast::ui
