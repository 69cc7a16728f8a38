#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

// The pattern's lane and clearing kinds are declared inside the processor's class, so this header, and no
// section's own, reaches them there.
#include "processor/VelkMorvastProcessor.h"

namespace velk::morvast::ui
{

// What each section of the window may ask of the instrument: one operation per thing it reads or does,
// and nothing else. The window hands every section the same adapter over its processor
// (ui/sections/ProcessorDoors.h); a test may hand one a small fake instead. Message thread only.

// The header: the names and lamps it shows and the TEMPO knob it attaches.
struct HeaderInstrument
{
    virtual ~HeaderInstrument() = default;

    virtual const Score& getScore() const = 0;                       // the preset's, kit's and sequence's names
    virtual bool isStandalone() const = 0;                           // PLAY and TEMPO are the standalone's own
    virtual float rawValue (int index) const = 0;                    // a parameter's plain value (VAIVÉN's lamp)
    virtual bool isPlaying() const = 0;                              // PLAY's lamp
    virtual bool isLearning() const = 0;                             // the MIDI key's lamp while a learn waits
    virtual juce::RangedAudioParameter& tempo() = 0;                 // the parameter the TEMPO knob drives
};

// THE BENCH: the selected pad's build and rings, its strikes, and the parts its body menu puts on it.
struct BenchInstrument
{
    virtual ~BenchInstrument() = default;

    virtual const Score& getScore() const = 0;                       // the selected pad and its parts
    virtual float rawValue (int index) const = 0;                    // the pad's switches and settings
    virtual View readView() const = 0;                               // what rings now
    virtual bool isAnalysing() const = 0;                            // a recording is being listened to
    virtual void hit (int pad, float velocity, bool on) = 0;         // a strike, or its release
    virtual void setPart (int pad, int body, const NamedPart& part) = 0;   // one undo step
    virtual juce::Array<juce::File> userPartFiles() const = 0;       // the user's part files, sorted
};

// THE KIT: the pattern grid, its gestures, its three menus and the strikes from the pads' names.
struct KitInstrument
{
    using Lane = VelkMorvastProcessor::StepLane;
    using Clear = VelkMorvastProcessor::Clear;

    virtual ~KitInstrument() = default;

    virtual const Score& getScore() const = 0;                       // the pattern, the pads' names
    virtual float rawValue (int index) const = 0;                    // a pad's ON, the play mode
    virtual View readView() const = 0;                               // the playhead, voices and load
    virtual void hit (int pad, float velocity, bool on) = 0;         // a strike, or its release
    virtual ParamValues currentValues() const = 0;                   // every table parameter's plain value
    virtual void setValues (const ParamValues& values, const juce::String& label) = 0;   // one named undo step
    // The pattern's named operations, each one undo step; out-of-range pads or steps do nothing.
    virtual void setStep (int pad, int step, float velocity) = 0;
    virtual void setStepLane (int pad, int step, float value, Lane lane) = 0;
    virtual void setStepPosition (int pad, int step, float position) = 0;
    virtual void setRowLength (int pad, int length) = 0;
    virtual void fillEuclid (int pad, int hits, int rotation) = 0;
    virtual void clearRow (int pad) = 0;
    virtual void clearPattern (Clear what) = 0;
    virtual void copyPadParts (int from, int onto) = 0;              // both bodies' parts, in the open step
    // A drag over the step lanes: live writes, then one step at its end only when the pattern changed.
    virtual void beginStepDrag() = 0;
    virtual void dragStep (int pad, int step, float value, Lane lane) = 0;
    virtual void endStepDrag (const juce::String& label) = 0;
};

// PARTS: hearing a part, putting it on a body, the user's part files and parts made from recordings.
struct PartsInstrument
{
    virtual ~PartsInstrument() = default;

    virtual const Score& getScore() const = 0;                                         // the selected pad and its parts
    virtual void audition (const Part& part, int body, int pad, float velocity) = 0;   // heard once, kept nowhere
    virtual void setPart (int pad, int body, const NamedPart& part) = 0;                // one undo step
    virtual juce::Array<juce::File> userPartFiles() const = 0;       // the user's part files, sorted
    // Listens to the recording off the message thread and puts the part it makes on the body; `done`
    // hears whether it did, and the part's name or the reason.
    virtual void makePartFromFile (int pad, int body, const juce::File& recording,
                                   std::function<void (bool, juce::String)> done) = 0;
};

} // namespace velk::morvast::ui
