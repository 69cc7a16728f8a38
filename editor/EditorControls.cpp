#include "editor/VelkMorvastEditor.h"

#include "processor/VelkMorvastProcessor.h"

using velk::morvast::getParamSpec;
using velk::morvast::GlobalParam;
using velk::morvast::PadParam;
using Apvts = juce::AudioProcessorValueTreeState;

namespace
{
const juce::String offKeeps { " (OFF keeps every setting)" };

const juce::String& idOf (int param)
{
    return getParamSpec (juce::jlimit (0, velk::morvast::numParams - 1, param)).id;
}

void keepKeyboardAway (juce::Component& c)
{
    c.setWantsKeyboardFocus (false);
    c.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace

juce::Slider* VelkMorvastEditor::knob (int param, const juce::String& label, const juce::String& tooltip, bool bipolar,
                                       int padSlot)
{
    knobs.push_back (std::make_unique<velk::morvast::ui::Learnable<juce::Slider>>());
    auto& s = *knobs.back();
    s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.setPopupDisplayEnabled (true, true, nullptr, 2000);
    s.setTooltip (tooltip);
    s.getProperties().set ("bipolar", bipolar);
    keepKeyboardAway (s);
    trackDrags (s);
    if (padSlot < 0)
    {
        s.getProperties().set ("midiTarget", param);
        sliderAttachments.push_back (std::make_unique<Apvts::SliderAttachment> (proc.getValueTreeState(), idOf (param), s));
    }
    else
    {
        padControls.push_back ({ padSlot, &s, nullptr, nullptr });
    }
    content.addAndMakeVisible (s);
    knobCaptions.emplace_back (&s, label);
    return &s;
}

juce::Button* VelkMorvastEditor::toggle (int param, const juce::String& label, const juce::String& tooltip,
                                         const juce::String& style, int padSlot)
{
    toggles.push_back (std::make_unique<velk::morvast::ui::Learnable<juce::TextButton>>());
    auto& b = *toggles.back();
    b.setButtonText (label);
    b.setClickingTogglesState (true);
    b.getProperties().set ("style", style);
    b.setTooltip (tooltip);
    keepKeyboardAway (b);
    if (padSlot < 0)
    {
        b.getProperties().set ("midiTarget", param);
        buttonAttachments.push_back (std::make_unique<Apvts::ButtonAttachment> (proc.getValueTreeState(), idOf (param), b));
    }
    else
    {
        padControls.push_back ({ padSlot, nullptr, &b, nullptr });
    }
    content.addAndMakeVisible (b);
    return &b;
}

juce::ComboBox* VelkMorvastEditor::choice (int param, const juce::String& tooltip, int padSlot)
{
    choices.push_back (std::make_unique<ChoiceBox>());
    auto& box = *choices.back();
    const auto& labels = getParamSpec (juce::jlimit (0, velk::morvast::numParams - 1, param)).choices;
    for (int i = 0; i < labels.size(); ++i)
        box.addItem (labels[i], i + 1);
    box.setTooltip (tooltip);
    box.onChange = [this, &box] { pickLanded (box); };
    if (padSlot < 0)
    {
        box.getProperties().set ("midiTarget", param);
        comboAttachments.push_back (std::make_unique<Apvts::ComboBoxAttachment> (proc.getValueTreeState(), idOf (param), box));
    }
    else
    {
        padControls.push_back ({ padSlot, nullptr, nullptr, &box });
    }
    // Added after the attachment, so it hears a change before the attachment writes it (the framework
    // calls the newest listener first): that is how a pick tells itself from the box following its parameter.
    box.addListener (this);
    content.addAndMakeVisible (box);
    return &box;
}

void VelkMorvastEditor::bindPad (int pad)
{
    // A control held across the re-binding ends its drag first (its gesture ends on the old pad's
    // parameter) and its step is recorded before the control moves to the new one.
    endOpenDrags();
    if (gestureParam >= 0)
        finishGesture();
    while (! padSliderAttachments.empty())
        padSliderAttachments.pop_back();
    while (! padButtonAttachments.empty())
        padButtonAttachments.pop_back();
    while (! padComboAttachments.empty())
        padComboAttachments.pop_back();

    for (const auto& c : padControls)
    {
        const int index = pad * velk::morvast::paramsPerPad + c.slot;
        if (c.slider != nullptr)
        {
            c.slider->getProperties().set ("midiTarget", index);
            padSliderAttachments.push_back (
                std::make_unique<Apvts::SliderAttachment> (proc.getValueTreeState(), idOf (index), *c.slider));
        }
        else if (c.button != nullptr)
        {
            c.button->getProperties().set ("midiTarget", index);
            padButtonAttachments.push_back (
                std::make_unique<Apvts::ButtonAttachment> (proc.getValueTreeState(), idOf (index), *c.button));
        }
        else if (c.combo != nullptr)
        {
            c.combo->getProperties().set ("midiTarget", index);
            padComboAttachments.push_back (
                std::make_unique<Apvts::ComboBoxAttachment> (proc.getValueTreeState(), idOf (index), *c.combo));
            c.combo->removeListener (this);
            c.combo->addListener (this);
        }
    }
    boundPad = pad;
    content.repaint();
}

// A knob held down while its attachment goes (a re-binding, the window closing) would leave its
// parameter's change gesture open for ever: its press is cut as its release would end it, so the
// attachment ends the gesture, and the rest of the drag is ignored.
void VelkMorvastEditor::endOpenDrags()
{
    const auto held = draggedKnobs;   // ending a drag takes the knob off the list
    for (auto* s : held)
        if (auto* learnable = dynamic_cast<velk::morvast::ui::Learnable<juce::Slider>*> (s))
            learnable->cutPress();
    draggedKnobs.clear();
}

void VelkMorvastEditor::trackDrags (juce::Slider& s)
{
    s.onDragStart = [this, &s] { draggedKnobs.push_back (&s); };
    s.onDragEnd = [this, &s] { draggedKnobs.erase (std::remove (draggedKnobs.begin(), draggedKnobs.end(), &s), draggedKnobs.end()); };
    if (auto* learnable = dynamic_cast<velk::morvast::ui::Learnable<juce::Slider>*> (&s))
        learnable->beforeWheel = [this, &s] (const juce::MouseEvent& e) { wheelNotch (s, e); };
}

void VelkMorvastEditor::buildControls()
{
    auto lamp = [this] (int slot, const juce::String& label, const juce::String& tip, bool pad) {
        return toggle (slot, label, tip + offKeeps, "lamp", pad ? slot : -1);
    };
    auto padKnob = [this] (int slot, const juce::String& label, const juce::String& tip, bool bipolar = false) {
        return knob (slot, label, tip, bipolar, slot);
    };
    auto& plate = controlsByPlate;

    plate["STRIKER"] = {
        lamp (PadParam::strOn, "ON", "STRIKER: what sets the body moving. OFF: a plain tap, no striker of its own", true),
        choice (PadParam::striker, "STRIKER: what sets the body moving. HIT a hard knock; MALLET a soft round one; SCRAPE a "
                                   "comb dragged across; BOW friction, it sings while held; BREATH air across it; DROP "
                                   "something dropped, bouncing; TOUCH the recording's own attack", PadParam::striker),
        padKnob (PadParam::hard, "HARD", "HARDNESS: how much top end the strike gives (a soft hand is dark). With BOW: how "
                                         "fast the bow moves"),
        padKnob (PadParam::strTime, "TIME", "TIME: how long a SCRAPE, BOW, BREATH or DROP lasts when a pad or step strikes "
                                            "it (held keys: while held)"),
        padKnob (PadParam::grit, "GRIT", "GRIT: a little dirt in the first moments of every strike"),
        padKnob (PadParam::bend, "BEND", "BEND: the strike starts this many semitones off its pitch and glides home. Right: "
                                         "it starts high and drops, like a tom; left: it starts low and rises", true),
        padKnob (PadParam::glide, "GLIDE", "GLIDE: how long the BEND takes to come home"),
    };

    plate["BODY A"] = {
        lamp (PadParam::aOn, "ON", "BODY A: the thing that rings. OFF: you hear the striker alone", true),
        padKnob (PadParam::aSize, "SIZE", "SIZE: bigger is lower and rings longer. In KEYS the note sets the pitch, SIZE "
                                          "only how long it rings"),
        padKnob (PadParam::aDecay, "DECAY", "DECAY: how long every mode rings, against the part as recorded"),
        padKnob (PadParam::aMaterial, "MATERIAL", "MATERIAL: left, wood and cloth (the high modes die first); right, glass "
                                                  "and metal (they ring on); centre: as recorded"),
        padKnob (PadParam::aPosition, "POSITION", "POSITION: where it is struck. Edge: bright, every mode. Centre: round, "
                                                  "the odd modes"),
        padKnob (PadParam::aBright, "BRIGHT", "BRIGHT: the high modes louder or quieter", true),
        padKnob (PadParam::aStretch, "STRETCH", "STRETCH: pulls the modes towards a plain harmonic series (left) or "
                                                "spreads them apart, stranger (right)", true),
        padKnob (PadParam::aModes, "MODES", "MODES: how many of the part's modes ring (1 .. 32). Fewer is purer"),
    };

    plate["WIRE"] = {
        lamp (PadParam::wireOn, "ON", "WIRE: a second body, B, touching A", true),
        choice (PadParam::wire, "WIRE TYPE: LEAN, A rests on B and plays it; SYMPATHY, both are struck and B rings along "
                                "with A; BUZZ, a loose screw: when A is loud, B rattles", PadParam::wire),
        padKnob (PadParam::wireAmount, "AMOUNT", "AMOUNT: how hard the two touch"),
        padKnob (PadParam::wireBack, "BACK", "BACK: B rings back into A (always through a soft limit: it never blows up)"),
        padKnob (PadParam::bLevel, "B LEVEL", "B LEVEL: how much of B you hear"),
        padKnob (PadParam::bSize, "B SIZE", "B SIZE: B bigger (lower) or smaller (higher)"),
        padKnob (PadParam::bDecay, "B DECAY", "B DECAY: how long B rings"),
        padKnob (PadParam::bMaterial, "B MAT", "B MATERIAL: wood (left) .. glass and metal (right)"),
    };

    plate["DAMPER"] = {
        lamp (PadParam::damperOn, "ON", "DAMPER: felt on the body and the hand that chokes it", true),
        padKnob (PadParam::felt, "FELT", "FELT: on the body: every mode rings shorter"),
        padKnob (PadParam::hand, "HAND", "HAND: when a key (or MIDI note) lets go, a hand on the body: 0 lets it ring, "
                                         "100 % chokes it at once. Steps and clicks never choke"),
        padKnob (PadParam::velocity, "VELOCITY", "VELOCITY: how much a harder hit is louder and brighter"),
    };

    plate["PAD"] = {
        lamp (PadParam::on, "ON", "PAD: this build plays", true),
        padKnob (PadParam::level, "LEVEL", "LEVEL: the pad's level"),
        padKnob (PadParam::pan, "PAN", "PAN: left .. right", true),
        padKnob (PadParam::tune, "TUNE", "TUNE: semitones (THE KIT and KEYS)", true),
        padKnob (PadParam::space, "SPACE", "SPACE SEND: how much of this pad goes into SPACE (08)"),
        padKnob (PadParam::echo, "ECHO", "ECHO SEND: how much of this pad goes into ECHO (08)"),
    };

    plate["CASE SPACE"] = {
        lamp (GlobalParam::spaceOn, "SPACE", "SPACE: the room the bench is in (six kinds of room)", false),
        choice (GlobalParam::spaceType, "SPACE TYPE: HALL, ROOM, PLATE, SPRING, SHIMMER, CLOUD", -1),
        knob (GlobalParam::spaceSize, "SIZE", "SPACE SIZE", false, -1),
        knob (GlobalParam::spaceDecay, "DECAY", "SPACE DECAY", false, -1),
        knob (GlobalParam::spaceLevel, "LEVEL", "SPACE LEVEL: what comes back from it", false, -1),
    };

    plate["CASE ECHO"] = {
        lamp (GlobalParam::echoOn, "ECHO", "ECHO: an echo on the beat", false),
        choice (GlobalParam::echoType, "ECHO TYPE: TAPE, DIGITAL, BUCKET, REVERSE", -1),
        choice (GlobalParam::echoTime, "ECHO TIME: on the beat (dotted, triplets)", -1),
        knob (GlobalParam::echoFeedback, "FEEDBACK", "ECHO FEEDBACK: how many repeats", false, -1),
        knob (GlobalParam::echoLevel, "LEVEL", "ECHO LEVEL", false, -1),
    };

    plate["PLAY"] = {
        choice (GlobalParam::playMode, "PLAY: KIT, the eight pads on notes 36 .. 43 and THE PATTERN (any other note plays "
                                       "the selected pad at its pitch); KEYS, every note plays the selected pad's build "
                                       "(eight voices)", -1),
        lamp (GlobalParam::seqOn, "PATTERN", "PATTERN: THE PATTERN plays with the DAW's transport (the standalone: PLAY)",
              false),
        choice (GlobalParam::seqRate, "RATE: how long a step is", -1),
        knob (GlobalParam::swing, "SWING", "SWING: every second step a little late", false, -1),
        knob (GlobalParam::output, "OUTPUT", "OUTPUT: MORVAST's level", false, -1),
    };
}
