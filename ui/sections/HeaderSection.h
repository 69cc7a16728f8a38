#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/look/LookAndFeel.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/Learnable.h"
#include "ui/widgets/NameSpot.h"
#include "ui/widgets/SkinButton.h"

namespace velk::morvast::ui
{
struct HeaderInstrument;

// The window's header: the logo's click spot, the preset keys (< > the preset box, SAVE, KIT, SEQ),
// VAIVÉN, PLAY and TEMPO on the left, the RANDOM, UNDO, REDO, HISTORY, RESET, WXYZ, MIDI and skin keys on
// the right. It builds, labels and places its keys and keeps their lamps and texts current; what a key
// does when pressed is the window's to wire. Its bounds are the whole header strip from the content's
// origin; it paints nothing of its own (the window paints the logo, the preset well and the status line
// under it) and leaves clicks on its own space to the window behind it.
class HeaderSection : public juce::Component
{
public:
    // Reaches the instrument only through its door (ui/sections/InstrumentDoors.h), which outlives it.
    HeaderSection (HeaderInstrument& instrument, const velk::morvast::ui::LookAndFeel& look);
    ~HeaderSection() override;

    // Lays the keys out after the logo, whose width is the skin's: the window lays the header out again
    // when the skin changes.
    void resized() override;

    // One tick of the window: the preset's name and tooltip, the KIT, SEQ and VAIVÉN lamps, PLAY and the
    // MIDI lamp, each compared first with what is shown, so a tick at rest changes nothing.
    void tick();

    // The painted logo's width, which decides where "<" starts.
    int logoWidth() const;

    velk::morvast::ui::NameSpot nameSpot;
    juce::Rectangle<int> nameSpotArea;   // the logo's click spot
    Learnable<juce::TextButton> prevKey;
    Learnable<juce::TextButton> nextKey;
    juce::TextButton presetBox;
    juce::TextButton saveKey { "SAVE" };
    juce::TextButton kitKey { "KIT" };
    juce::TextButton seqKey { "SEQ" };
    Learnable<juce::TextButton> playKey;
    IconKey midiKey { "MIDI", 5 };
    SkinButton skinKey;
    Learnable<IconKey> randomKey;
    Learnable<IconKey> undoKey;
    Learnable<IconKey> redoKey;
    Learnable<IconKey> historyKey;
    Learnable<IconKey> resetKey;
    IconKey wxyzKey;
    juce::TextButton vaivenKey;
    Learnable<juce::Slider> tempoKnob;

private:
    void configureKeys();
    void showPresetAndLamps();
    void showPlayAndLearn();

    HeaderInstrument& instrument;
    const velk::morvast::ui::LookAndFeel& look;
    // After the knob it drives: it goes first.
    std::unique_ptr<juce::SliderParameterAttachment> tempoAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderSection)
};

} // namespace velk::morvast::ui
