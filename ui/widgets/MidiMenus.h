#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

class VelkMorvastProcessor;

namespace velk::morvast::ui
{

// MIDI learn from the screen: one menu for a list of targets under a title (a module's switches, the
// pad's axes) and one for a single target (a control's right click). Each is a builder, a result
// handler taking the picked id, and a show that joins the two asynchronously. The handlers work on the
// copies the menu was opened with; a status callback may be empty.
using StatusCallback = std::function<void (const juce::String&)>;

// The first slot, in table order, bound to a target; -1 when none is.
int firstSlotOf (VelkMorvastProcessor& processor, int target);

juce::PopupMenu midiListMenu (VelkMorvastProcessor& processor, const std::vector<int>& targets,
                              const juce::String& title);
void midiListResult (VelkMorvastProcessor& processor, const std::vector<int>& targets, int id,
                     const StatusCallback& status);
void showMidiMenuFor (VelkMorvastProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component* anchor, StatusCallback status);

juce::PopupMenu midiTargetMenu (VelkMorvastProcessor& processor, int target);
void midiTargetResult (VelkMorvastProcessor& processor, int target, const juce::String& name, int id,
                       const StatusCallback& status);
void showMidiMenu (VelkMorvastProcessor& processor, int target, juce::Component* anchor, StatusCallback status);

} // namespace velk::morvast::ui
