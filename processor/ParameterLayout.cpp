/*
 * Builds the host's parameter list from the parameter table and sorts pad targets into submenus.
 * The layout loop turns a table entry into the JUCE parameter class its kind calls for, with
 * skewForCentre shaping the travel of float controls, then appends four pad axes that have no
 * table entry. padTargetGroup relies on the same table numbering to tell pad parameters from
 * globals.
 */
#include "processor/ParameterLayout.h"

#include <cmath>

#include "sound/ParamTable.h"

namespace velk::morvast
{

float skewForCentre (float min, float max, float centre)
{
    // The negated test also catches a NaN centre. A centre at min would give a skew of 0 below,
    // and one at max would divide by log (1) = 0.
    if (! (centre > min && centre < max))
        return 1.0f;
    // JUCE raises the proportion p to the power of the skew, so this solves p^skew = 0.5. For 0 to
    // 100 with centre 25, p is 0.25 and the skew 0.5, the square root of 0.25 being 0.5.
    return std::log (0.5f) / std::log ((centre - min) / (max - min));
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        const juce::ParameterID id { spec.id, 1 };

        switch (spec.kind)
        {
            case ParamSpec::Float:
            {
                juce::NormalisableRange<float> range (spec.min, spec.max, 0.0f, 1.0f, false);
                range.skew = skewForCentre (spec.min, spec.max, spec.centre);
                // The table lives until the program ends, so the text function may hold on to its entry.
                const ParamSpec* entry = &spec;
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, spec.name, range, spec.defaultValue,
                    juce::AudioParameterFloatAttributes()
                        .withLabel (spec.unit)
                        .withStringFromValueFunction ([entry] (float v, int) { return valueText (*entry, v); })));
                break;
            }
            case ParamSpec::Int:
                layout.add (std::make_unique<juce::AudioParameterInt> (
                    id, spec.name, (int) spec.min, (int) spec.max, (int) spec.defaultValue,
                    juce::AudioParameterIntAttributes().withLabel (spec.unit)));
                break;
            case ParamSpec::Bool:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue >= 0.5f));
                break;
            case ParamSpec::Choice:
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, spec.name, spec.choices,
                                                                          (int) spec.defaultValue));
                break;
        }
    }

    const char* letters[] = { "X", "Y", "Z", "W" };
    for (int axis = 0; axis < 4; ++axis)
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { juce::String ("pad") + letters[axis], 1 },
            juce::String ("WXYZ ") + letters[axis],
            juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f, false),
            axis < 2 ? 0.5f : 0.0f));

    return layout;
}

juce::String padTargetGroup (const std::vector<int>& tableIndices, int position)
{
    if (position < 0 || position >= (int) tableIndices.size())
        return {};
    const int index = tableIndices[(size_t) position];
    // A pad's parameters sit in one block of paramsPerPad entries, so the division finds the pad:
    // with 33 per pad, index 40 gives 40 / 33 + 1 = 2, "PAD 2".
    if (index >= 0 && index < numPads * paramsPerPad)
        return "PAD " + juce::String (index / paramsPerPad + 1);
    if (index >= spaceOn && index <= echoLevel)
        return "CASE";
    if (index == output)
        return "OUTPUT";
    return "PLAY";
}

} // namespace velk::morvast
