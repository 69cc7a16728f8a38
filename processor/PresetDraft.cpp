/*
 * Provides the building blocks for factory presets. A Draft starts from complete defaults, so a
 * build states only what differs: row turns letters into a pattern row, apply writes lists of
 * settings, and setParts names the sounds of a pad's two bodies. keysBuild combines these into a
 * finished one-pad preset. Mistakes in the data trip assertions in debug builds.
 */
#include "processor/PresetDraft.h"
#include "processor/StepLevels.h"
#include "sound/FactoryParts.h"

#include <algorithm>

namespace velk::morvast::factory
{

namespace
{

    float stepVelocity (juce::juce_wchar letter) noexcept
    {
        switch (letter)
        {
            case 'X': return stepLevel::loud;
            case 'x': return stepLevel::normal;
            case '-': return stepLevel::soft;
            default:  return stepLevel::off;
        }
    }
}

Draft::Draft (const juce::String& presetName, const juce::String& presetCategory)
{
    name = presetName;
    category = presetCategory;
    values = defaultValues();
    partNames.fill (getFactoryParts().front().name);   // until a build names another
    pattern = Pattern();
}

Draft& Draft::row (int r, const char* letters)
{
    jassert (r >= 0 && r < Pattern::numRows);
    if (r < 0 || r >= Pattern::numRows)
        return *this;

    const auto text = juce::String::fromUTF8 (letters != nullptr ? letters : "");
    const int n = text.length();

    // "X.x-" gives length 4 with steps 0 to 3 set and 4 to 15 silent. Null or empty text still
    // gives length 1, with every step off, and letters after the sixteenth are ignored.
    pattern.rowLength[r] = std::max (1, std::min (n, Pattern::numSteps));
    for (int j = 0; j < Pattern::numSteps; ++j)
        pattern.velocity[r][j] = j < n ? stepVelocity (text[j]) : 0.0f;

    return *this;
}

int labelIndex (int param, const char* label)
{
    const auto& spec = getParamSpec (param);
    // The label match is case-sensitive, and parameters of other kinds have no labels to search.
    const int index = spec.kind == ParamSpec::Choice && param >= 0 && param < numParams
                          ? spec.choices.indexOf (juce::String::fromUTF8 (label))
                          : -1;
    jassert (index >= 0);   // a misspelt label in the factory data
    return index;
}

void apply (Preset& preset, int pad, const Settings& settings)
{
    jassert (pad >= 0 && pad < numPads);

    for (const auto& s : settings)
    {
        const bool isPadSlot = s.param >= 0 && s.param < paramsPerPad;
        // A small number is relative to the pad, anything else is already a table index. With 33
        // slots per pad, slot 5 on pad 2 lands at 2 × 33 + 5 = 71. When a list names a parameter
        // twice, the later setting wins.
        const int index = isPadSlot ? padIndex (pad, s.param) : s.param;
        jassert (isPadSlot || (s.param >= numPads * paramsPerPad && s.param < numParams));
        if (index < 0 || index >= numParams)
            continue;

        // The lookup needs the full table index, not the slot, because labelIndex reads the
        // parameter's entry from the table.
        preset.values[(size_t) index] = s.label != nullptr ? (float) labelIndex (index, s.label) : s.value;
    }
}

void setParts (Preset& preset, int pad, const juce::String& parts)
{
    jassert (pad >= 0 && pad < numPads);
    if (pad < 0 || pad >= numPads)
        return;

    // Without the separator the first call returns the whole text and the second returns nothing,
    // so both bodies get the same part. The separator includes its spaces, so a bare slash can
    // appear inside a part name.
    const auto bodyA = parts.upToFirstOccurrenceOf (" / ", false, false);
    const auto bodyB = parts.fromFirstOccurrenceOf (" / ", false, false);
    preset.partNames[(size_t) pad * 2] = bodyA;
    preset.partNames[(size_t) pad * 2 + 1] = bodyB.isNotEmpty() ? bodyB : bodyA;
}

Draft keysBuild (const char* name, const char* part, int strikerIndex, float decay, float material, float hardness)
{
    Draft d (name, "BUILDS");

    d.values[playMode] = 1.0f;   // KEYS
    // Every pad's switch is written, so the result does not depend on which pads the defaults turn
    // on.
    for (int p = 0; p < numPads; ++p)
        d.values[(size_t) padIndex (p, on)] = p == 0 ? 1.0f : 0.0f;

    setParts (d, 0, part);

    // The cast is required: a braced list does not accept the narrowing from an int variable to
    // the float that Setting takes.
    apply (d, 0, { { striker, (float) strikerIndex },
                   { aSize, 1.0f },
                   { aDecay, decay },
                   { aMaterial, material },
                   { hard, hardness },
                   { hand, 0.45f } });
    return d;
}

} // namespace velk::morvast::factory
