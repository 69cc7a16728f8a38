/*
 * Builds one table describing each parameter (id, display name, range, default and, where given,
 * unit or choice labels) and answers questions about it by index. The table is filled in two
 * passes: first the same set of slots repeated for each pad, then the global entries placed one by
 * one. The lookup builds it on the first call, and the default values are read through that
 * lookup. Grouping looks only at the position of an index, so it depends on the order of the
 * enumerators, while value text looks only at a spec's unit and range.
 */
#include "sound/ParamTable.h"

#include <cmath>
#include <vector>

namespace velk::morvast
{
namespace
{

// Does no checking: the caller must pass min below max and a default between them. The unit string
// matters beyond display, because valueText compares it exactly to pick a format; an unlisted unit
// falls through to the range-based formats and is not shown.
ParamSpec real (const juce::String& id, const juce::String& name, float min, float max,
                float defaultValue, const char* unit, float centre)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.unit = unit;
    s.kind = ParamSpec::Float;
    s.min = min;
    s.max = max;
    s.defaultValue = defaultValue;
    s.centre = centre;
    return s;
}

// On and off are held as 1 and 0, so a switch fits the same float array as the other values.
ParamSpec toggle (const juce::String& id, const juce::String& name, bool defaultOn)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.kind = ParamSpec::Bool;
    s.min = 0.0f;
    s.max = 1.0f;
    s.defaultValue = defaultOn ? 1.0f : 0.0f;
    return s;
}

// The value is a position in the label list, held as a float, so inserting or reordering labels
// changes what an existing number means.
ParamSpec choice (const juce::String& id, const juce::String& name, juce::StringArray labels, int defaultIndex)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.kind = ParamSpec::Choice;
    s.min = 0.0f;
    // The last valid position: seven labels give 0 to 6. This must be read before the labels are
    // moved into the spec below, after which the local list can't be relied on.
    s.max = (float) (labels.size() - 1);
    s.defaultValue = (float) defaultIndex;
    s.choices = std::move (labels);
    return s;
}

ParamSpec integer (const juce::String& id, const juce::String& name, int min, int max, int defaultValue)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.kind = ParamSpec::Int;
    s.min = (float) min;
    s.max = (float) max;
    s.defaultValue = (float) defaultValue;
    return s;
}

// Makes the spec for one slot of one pad; p leads the id and n leads the display name. With "p1"
// and "1 " the level slot becomes id "p1Level" and name "1 LEVEL".
ParamSpec padSlot (int slot, const juce::String& p, const juce::String& n)
{
    switch (slot)
    {
        case on:          return toggle (p + "On", n + "PAD", true);
        case level:       return real (p + "Level", n + "LEVEL", 0.0f, 1.0f, 0.75f, "", 0.0f);
        case pan:         return real (p + "Pan", n + "PAN", -1.0f, 1.0f, 0.0f, "", 0.0f);
        case tune:        return real (p + "Tune", n + "TUNE", -24.0f, 24.0f, 0.0f, "st", 0.0f);
        case space:       return real (p + "Space", n + "SPACE SEND", 0.0f, 1.0f, 0.15f, "", 0.0f);
        case echo:        return real (p + "Echo", n + "ECHO SEND", 0.0f, 1.0f, 0.0f, "", 0.0f);
        case striker:     return choice (p + "Striker", n + "STRIKER",
                                         { "HIT", "MALLET", "SCRAPE", "BOW", "BREATH", "DROP", "TOUCH" }, 0);
        case hard:        return real (p + "Hard", n + "HARDNESS", 0.0f, 1.0f, 0.55f, "", 0.0f);
        case strTime:     return real (p + "StrTime", n + "STRIKE TIME", 5.0f, 4000.0f, 300.0f, "ms", 300.0f);
        case grit:        return real (p + "Grit", n + "GRIT", 0.0f, 1.0f, 0.15f, "", 0.0f);
        case aOn:         return toggle (p + "AOn", n + "BODY A", true);
        case aSize:       return real (p + "ASize", n + "A SIZE", 0.25f, 4.0f, 1.0f, "x", 1.0f);
        case aDecay:      return real (p + "ADecay", n + "A DECAY", 0.05f, 4.0f, 1.0f, "x", 1.0f);
        case aMaterial:   return real (p + "AMaterial", n + "A MATERIAL", 0.0f, 1.0f, 0.5f, "", 0.0f);
        case aPosition:   return real (p + "APosition", n + "A POSITION", 0.0f, 1.0f, 0.3f, "", 0.0f);
        case aBright:     return real (p + "ABright", n + "A BRIGHT", -1.0f, 1.0f, 0.0f, "", 0.0f);
        case aStretch:    return real (p + "AStretch", n + "A STRETCH", -1.0f, 1.0f, 0.0f, "", 0.0f);
        case aModes:      return integer (p + "AModes", n + "A MODES", 1, 32, 32);
        case wireOn:      return toggle (p + "WireOn", n + "WIRE", false);
        case wire:        return choice (p + "Wire", n + "WIRE TYPE", { "LEAN", "SYMPATHY", "BUZZ" }, 0);
        case wireAmount:  return real (p + "WireAmount", n + "WIRE AMOUNT", 0.0f, 1.0f, 0.5f, "", 0.0f);
        case wireBack:    return real (p + "WireBack", n + "WIRE BACK", 0.0f, 1.0f, 0.0f, "", 0.0f);
        case bSize:       return real (p + "BSize", n + "B SIZE", 0.25f, 4.0f, 1.0f, "x", 1.0f);
        case bDecay:      return real (p + "BDecay", n + "B DECAY", 0.05f, 4.0f, 1.0f, "x", 1.0f);
        case bMaterial:   return real (p + "BMaterial", n + "B MATERIAL", 0.0f, 1.0f, 0.5f, "", 0.0f);
        case bLevel:      return real (p + "BLevel", n + "B LEVEL", 0.0f, 1.0f, 0.6f, "", 0.0f);
        case damperOn:    return toggle (p + "DamperOn", n + "DAMPER", true);
        case felt:        return real (p + "Felt", n + "FELT", 0.0f, 1.0f, 0.0f, "", 0.0f);
        case hand:        return real (p + "Hand", n + "HAND", 0.0f, 1.0f, 0.0f, "", 0.0f);
        case velocity:    return real (p + "Velocity", n + "VELOCITY", 0.0f, 1.0f, 0.6f, "", 0.0f);
        case strOn:       return toggle (p + "StrOn", n + "STRIKER ON", true);
        case bend:        return real (p + "Bend", n + "BEND", -12.0f, 12.0f, 0.0f, "st", 0.0f);
        case glide:       return real (p + "Glide", n + "GLIDE", 5.0f, 2000.0f, 120.0f, "ms", 120.0f);
        // A slot without a case yields a default-constructed spec with no id of its own, so a new
        // slot needs a case here as well as an enumerator.
        default:          return {};
    }
}

std::vector<ParamSpec> buildTable()
{
    // Sized up front because the entries below are assigned by index, not appended.
    std::vector<ParamSpec> t ((size_t) numParams);

    for (int p = 0; p < numPads; ++p)
    {
        // Pads count from 0 in code but from 1 in ids and names, so pad 0 has ids starting with
        // "p1".
        const auto idPrefix = "p" + juce::String (p + 1);
        const auto namePrefix = juce::String (p + 1) + " ";
        for (int slot = 0; slot < paramsPerPad; ++slot)
            t[(size_t) padIndex (p, slot)] = padSlot (slot, idPrefix, namePrefix);
    }

    // Places a global spec at its enumerator's index, so the order of the calls below doesn't
    // matter. An index that is never placed keeps its default-constructed spec.
    auto g = [&t] (int index, ParamSpec s) { t[(size_t) index] = std::move (s); };

    g (playMode, choice ("playMode", "PLAY", { "KIT", "KEYS" }, 0));
    g (seqOn, toggle ("seqOn", "PATTERN", true));
    g (seqRate, choice ("seqRate", "RATE", { "1/8", "1/16", "1/16T", "1/32" }, 1));
    g (swing, real ("swing", "SWING", 0.0f, 0.6f, 0.0f, "", 0.0f));
    g (spaceOn, toggle ("spaceOn", "SPACE", true));
    g (spaceType, choice ("spaceType", "SPACE TYPE", { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" }, 1));
    g (spaceSize, real ("spaceSize", "SPACE SIZE", 0.0f, 1.0f, 0.45f, "", 0.0f));
    g (spaceDecay, real ("spaceDecay", "SPACE DECAY", 0.2f, 12.0f, 1.8f, "s", 2.0f));
    g (spaceLevel, real ("spaceLevel", "SPACE LEVEL", 0.0f, 1.0f, 0.7f, "", 0.0f));
    g (echoOn, toggle ("echoOn", "ECHO", true));
    g (echoType, choice ("echoType", "ECHO TYPE", { "TAPE", "DIGITAL", "BUCKET", "REVERSE" }, 0));
    // The default is a position, not a time: 5 selects "1/8.".
    g (echoTime, choice ("echoTime", "ECHO TIME",
                         { "1/16", "1/8T", "1/16.", "1/8", "1/4T", "1/8.", "1/4", "1/4.", "1/2" }, 5));
    g (echoFeedback, real ("echoFeedback", "ECHO FEEDBACK", 0.0f, 1.0f, 0.35f, "", 0.0f));
    g (echoLevel, real ("echoLevel", "ECHO LEVEL", 0.0f, 1.0f, 0.6f, "", 0.0f));
    g (output, real ("output", "OUTPUT", -24.0f, 6.0f, -3.0f, "dB", 0.0f));
    g (tempo, real ("tempo", "TEMPO", 40.0f, 240.0f, 100.0f, "BPM", 110.0f));
    // The accented letter is written as its two UTF-8 bytes, and the wrapper makes JUCE decode
    // them as UTF-8. The N after the escape isn't a hexadecimal digit, so it ends the escape; a
    // letter from A to F there would be read as part of it.
    g (vaivenOn, toggle ("vaivenOn", juce::CharPointer_UTF8 ("VAIV\xc3\x89N"), false));
    g (vaivenPos, real ("vaivenPos", juce::CharPointer_UTF8 ("VAIV\xc3\x89N POSITION"), 0.0f, 1.0f, 0.0f, "", 0.0f));
    g (vaivenRoute, choice ("vaivenRoute", "ROUTE",
                            { "2 SHORES", "3 SHORES", "4 SHORES", "5 SHORES", "6 SHORES", "7 SHORES", "8 SHORES" }, 0));
    g (vaivenTide, toggle ("vaivenTide", "TIDE", false));
    g (vaivenTideRate, choice ("vaivenTideRate", "TIDE RATE",
                               { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS", "32 BARS", "64 BARS" }, 4));
    g (vaivenTideShape, choice ("vaivenTideShape", "TIDE SHAPE", { "SINE", "RAMP", "STEP", "HOLD" }, 0));
    g (vaivenCrossing, choice ("vaivenCrossing", "CROSSING",
                               { "CUT", "1/16", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" }, 4));
    g (vaivenPad, toggle ("vaivenPad", "PAD", false));
    g (vaivenPadX, real ("vaivenPadX", "PAD X", 0.0f, 1.0f, 0.0f, "", 0.0f));
    g (vaivenPadY, real ("vaivenPadY", "PAD Y", 0.0f, 1.0f, 0.0f, "", 0.0f));

    return t;
}

// Nearest integer, exact halves to the even neighbour (the FPU's default rounding mode).
long long roundHalfEven (double v) { return (long long) std::nearbyint (v); }

} // namespace

// The reference stays valid until static objects are destroyed at exit.
const ParamSpec& getParamSpec (int index)
{
    static const std::vector<ParamSpec> table = buildTable();   // thread-safe one-time build
    // An index outside the table is clamped: a negative one gives the first spec, one too large
    // the last.
    return table[(size_t) juce::jlimit (0, numParams - 1, index)];
}

// Sorts an index into its group by comparing it with the boundary enumerators. Moving an
// enumerator across a boundary silently changes its group.
ParamGroup groupOf (int index)
{
    // Pad parameters must fill the indices from 0 up without gaps. Everything else is global, and
    // what lies in neither range below, negative indices included, has no group.
    if (index < 0 || index >= numPads * paramsPerPad)
    {
        if (index >= playMode && index <= swing)      return ParamGroup::play;
        if (index >= spaceOn && index <= echoLevel)   return ParamGroup::caseEffects;
        return ParamGroup::none;
    }

    // The remainder drops the pad number, so one set of tests serves all pads. This holds only if
    // padIndex lays pads end to end, paramsPerPad apart.
    const int slot = index % paramsPerPad;
    // Each test gives only an upper bound and relies on the earlier ones having returned, so they
    // must stay in ascending slot order.
    if (slot <= echo)       return ParamGroup::pad;
    if (slot <= grit)       return ParamGroup::striker;
    if (slot <= aModes)     return ParamGroup::body;
    if (slot <= wireBack)   return ParamGroup::wire;
    // Body appears twice because the wire slots lie between those of body A and body B.
    if (slot <= bLevel)     return ParamGroup::body;
    if (slot <= velocity)   return ParamGroup::damper;
    // Whatever follows velocity counts as striker, including any slot appended later without its
    // own test.
    return ParamGroup::striker;
}

// Both bodies of a pad read "BODY", and an index without a group gives an empty string.
juce::String partOf (int index)
{
    switch (groupOf (index))
    {
        case ParamGroup::pad:           return "PAD";
        case ParamGroup::striker:       return "STRIKER";
        case ParamGroup::body:          return "BODY";
        case ParamGroup::wire:          return "WIRE";
        case ParamGroup::damper:        return "DAMPER";
        case ParamGroup::play:          return "PLAY";
        case ParamGroup::caseEffects:   return "CASE";
        case ParamGroup::none:          break;
    }
    return {};
}

// Tries the unit first, then the range. The kind and the choice labels are not consulted.
juce::String valueText (const ParamSpec& spec, float value)
{
    const auto& u = spec.unit;

    if (u == "BPM")
        return juce::String (value, 1) + " BPM";
    if (u == "ms")
    {
        // Long times switch to seconds: 300 gives "300 ms", 1500 gives "1.50 s".
        if (value < 1000.0f)
            return juce::String (roundHalfEven (value)) + " ms";
        return juce::String (value / 1000.0f, 2) + " s";
    }
    if (u == "s")
        return juce::String (value, 2) + " s";
    if (u == "dB")
        return juce::String (value, 1) + " dB";
    // Only a plus has to be added, as negative numbers bring their own minus; zero gets no sign.
    if (u == "st")
        return (value > 0.0f ? "+" : "") + juce::String (value, 2) + " st";
    if (u == "x")
        return juce::String (value, 2) + "x";

    // Must come before the percent test, since a range of -1 to 1 would pass that one too. Exact
    // halves go to the even neighbour: 0.125 scales to 12.5 and gives "+12", 0.375 scales to 37.5
    // and gives "+38".
    if (spec.min < 0.0f)
    {
        const float scaled = value * 100.0f;
        return (value > 0.0f ? "+" : "") + juce::String (roundHalfEven (scaled));
    }
    // A unitless range from zero or above up to at most 1 reads as a percentage: 0.75 gives "75%".
    if (spec.max <= 1.0f)
    {
        const float scaled = value * 100.0f;
        return juce::String (roundHalfEven (scaled)) + "%";
    }
    return juce::String (value, 2);
}

ParamValues defaultValues()
{
    ParamValues v {};
    for (int i = 0; i < numParams; ++i)
        v[(size_t) i] = getParamSpec (i).defaultValue;
    return v;
}

} // namespace velk::morvast
