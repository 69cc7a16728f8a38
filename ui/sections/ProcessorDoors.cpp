// The sections' doors over the processor: each a plain forward to the processor's operation of that name.

#include "ui/sections/ProcessorDoors.h"

#include <utility>

namespace velk::morvast::ui
{

// Hands on the processor's own score by reference, so a caller that needs the values to stay put
// must copy them.
const VelkMorvastProcessor::Score& ProcessorDoors::getScore() const { return proc.getScore(); }
float ProcessorDoors::rawValue (int index) const { return proc.rawValue (index); }
// Returned by value: the caller gets a picture of one moment and has to ask again for a newer one.
View ProcessorDoors::readView() const { return proc.readView(); }
void ProcessorDoors::hit (int pad, float velocity, bool on) { proc.hit (pad, velocity, on); }
void ProcessorDoors::setPart (int pad, int body, const NamedPart& part) { proc.setPart (pad, body, part); }
// The one forward that does not go through proc, since the list of files is a static function of
// the processor's class.
juce::Array<juce::File> ProcessorDoors::userPartFiles() const { return VelkMorvastProcessor::getUserPartFiles(); }

// JUCE sets wrapperType when it creates the processor; the other kinds of wrapper, a plug-in in a
// host, answer false.
bool ProcessorDoors::isStandalone() const { return proc.wrapperType == juce::AudioProcessor::wrapperType_Standalone; }
bool ProcessorDoors::isPlaying() const { return proc.isPlaying(); }
bool ProcessorDoors::isLearning() const { return proc.getMidiMap().isLearning(); }
// Gives out the live parameter rather than its value, so the header can both read and set it.
juce::RangedAudioParameter& ProcessorDoors::tempo() { return proc.parameter (GlobalParam::tempo); }

bool ProcessorDoors::isAnalysing() const { return proc.isAnalysing(); }

ParamValues ProcessorDoors::currentValues() const { return proc.currentValues(); }
void ProcessorDoors::setValues (const ParamValues& values, const juce::String& label)
{
    proc.setValues (values, label);
}
void ProcessorDoors::setStep (int pad, int step, float velocity) { proc.setStep (pad, step, velocity); }
void ProcessorDoors::setStepLane (int pad, int step, float value, Lane lane)
{
    proc.setStepLane (pad, step, value, lane);
}
void ProcessorDoors::setStepPosition (int pad, int step, float position)
{
    proc.setStepPosition (pad, step, position);
}
void ProcessorDoors::setRowLength (int pad, int length) { proc.setRowLength (pad, length); }
void ProcessorDoors::fillEuclid (int pad, int hits, int rotation) { proc.fillEuclid (pad, hits, rotation); }
void ProcessorDoors::clearRow (int pad) { proc.clearRow (pad); }
void ProcessorDoors::clearPattern (Clear what) { proc.clearPattern (what); }
void ProcessorDoors::copyPadParts (int from, int onto) { proc.copyPadParts (from, onto); }
// The door keeps no state between the three drag calls: beginning, dragging and ending in that
// order is up to the section.
void ProcessorDoors::beginStepDrag() { proc.beginStepDrag(); }
void ProcessorDoors::dragStep (int pad, int step, float value, Lane lane) { proc.dragStep (pad, step, value, lane); }
void ProcessorDoors::endStepDrag (const juce::String& label) { proc.endStepDrag (label); }

// Here the body comes before the pad, while setPart and makePartFromFile take the pad first. Both
// are plain ints, so a swapped pair still compiles.
void ProcessorDoors::audition (const Part& part, int body, int pad, float velocity)
{
    proc.audition (part, body, pad, velocity);
}
// The callback is taken by value and moved on, so this function must not use it after the call.
void ProcessorDoors::makePartFromFile (int pad, int body, const juce::File& recording,
                                       std::function<void (bool, juce::String)> done)
{
    proc.makePartFromFile (pad, body, recording, std::move (done));
}

} // namespace velk::morvast::ui
