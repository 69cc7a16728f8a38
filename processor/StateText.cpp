/*
 * Converts patterns and shore values to compact text and back, reads loosely typed properties as
 * numbers or flags, and parses state XML within size and depth limits. Pattern and shore readers
 * start from a default object and overwrite only what usable tokens name, clamping each value, so
 * damaged text yields a usable result instead of an error. Writers and readers share their
 * separators and must change together. Parameter ids are resolved through a lookup table built on
 * first use.
 */
#include "processor/StateText.h"

#include "sound/SafeXml.h"

#include "sound/SafeFileName.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

namespace velk::morvast
{
namespace
{

// Pieces between single separators; two separators in a row give an empty piece and an empty
// text gives none.
juce::StringArray splitAt (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray pieces;
    if (text.isEmpty())
        return pieces;

    int start = 0;
    for (;;)
    {
        const int next = text.indexOfChar (start, separator);
        if (next < 0)
        {
            // The rest after the last separator is a piece even when empty: "16," gives "16" and
            // "".
            pieces.add (text.substring (start));
            return pieces;
        }
        pieces.add (text.substring (start, next));
        start = next + 1;
    }
}

// The text before the first occurrence of a character (all of it when there is none), and after it
// (nothing when there is none).
juce::String before (const juce::String& text, juce::juce_wchar c)
{
    const int at = text.indexOfChar (c);
    return at < 0 ? text : text.substring (0, at);
}

juce::String after (const juce::String& text, juce::juce_wchar c)
{
    const int at = text.indexOfChar (c);
    return at < 0 ? juce::String() : text.substring (at + 1);
}

// Clamps while still in double, so a value too large for a float, such as 1e300, becomes `hi`
// before it is narrowed.
float clampTo (double value, float lo, float hi)
{
    return (float) juce::jlimit ((double) lo, (double) hi, value);
}

// A decimal of the steps text: text that is no number and non-finite numbers read as 0.
double stepDecimal (const juce::String& text)
{
    return leadingDecimal (text).value_or (0.0);
}

// std::to_chars ignores the locale, so the decimal mark is a point on every system. The buffer
// suffices: the largest float has 39 digits before the point, plus a sign, the point and the two
// or three decimals used here.
juce::String fixed (float value, int decimals)
{
    char buffer[64];
    const double v = std::isfinite (value) ? (double) value : 0.0;
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), v, std::chars_format::fixed, decimals);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

// Six significant digits, with an exponent where that is shorter: 440 gives "440" and 1234567
// gives "1.23457e+06".
juce::String general6 (float value)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), (double) value, std::chars_format::general, 6);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}


} // namespace

// An empty result means missing or unusable, which lets the caller tell it from a stored 0.
std::optional<double> readNumberProperty (const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return std::nullopt;
    if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
    {
        const double d = (double) value;
        return std::isfinite (d) ? std::optional<double> (d) : std::nullopt;
    }
    return leadingDecimal (value.toString());
}

// The result lies within lo to hi in every case; even `missing` is clamped.
int readIntProperty (const juce::var& value, int missing, int lo, int hi)
{
    if (value.isVoid() || value.isUndefined())
        return juce::jlimit (lo, hi, missing);
    if (value.isDouble())
    {
        const double d = (double) value;
        if (! std::isfinite (d))
            return juce::jlimit (lo, hi, missing);
        // Clamped before the cast, since converting an out-of-range double to int is undefined.
        // The fraction is dropped towards zero: 7.9 gives 7 and -7.9 gives -7.
        return (int) juce::jlimit ((double) lo, (double) hi, std::trunc (d));
    }
    return (int) juce::jlimit ((long long) lo, (long long) hi, leadingInteger (value.toString()));
}

bool readBoolProperty (const juce::var& value, bool missing)
{
    if (value.isVoid() || value.isUndefined())
        return missing;
    if (value.isBool())
        return (bool) value;
    const auto text = value.toString();
    const auto trimmed = text.trim();
    return leadingInteger (text) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
}

juce::String patternToText (const Pattern& pattern)
{
    juce::StringArray steps, lengths, lanes;
    for (int r = 0; r < Pattern::numRows; ++r)
    {
        lengths.add (juce::String (pattern.rowLength[r]));
        for (int s = 0; s < Pattern::numSteps; ++s)
        {
            const auto where = juce::String (r) + "." + juce::String (s);
            if (pattern.velocity[r][s] > 0.0f)
            {
                auto token = where + "=" + fixed (pattern.velocity[r][s], 3);
                // A negative position means none is set, so the "@" part is left out.
                if (pattern.position[r][s] >= 0.0f)
                    token << "@" << fixed (pattern.position[r][s], 3);
                steps.add (token);
            }
            // Tested apart from velocity, so a silent step keeps its chance and pitch.
            if (pattern.chance[r][s] < 1.0f || pattern.pitch[r][s] != 0.0f)
                lanes.add (where + "~" + fixed (pattern.chance[r][s], 3) + "^" + fixed (pattern.pitch[r][s], 2));
        }
    }

    auto text = steps.joinIntoString (" ") + "|" + lengths.joinIntoString (",");
    if (! lanes.isEmpty())
        text << "|" << lanes.joinIntoString (" ");
    return text;
}

Pattern patternFromText (const juce::String& text)
{
    Pattern pattern;

    const auto stepSection = before (text, '|');
    const auto rest = after (text, '|');
    // A text with a single bar has no lane section: before() then returns all of `rest` and
    // after() returns nothing, so the lane loop does not run.
    const auto lengthSection = before (rest, '|');
    const auto laneSection = after (rest, '|');

    const auto rowOf = [] (const juce::String& token) { return leadingInteger (before (token, '.')); };
    const auto inRange = [] (long long row, long long step) {
        return row >= 0 && row < Pattern::numRows && step >= 0 && step < Pattern::numSteps;
    };

    for (const auto& token : splitAt (stepSection, ' '))
    {
        const auto row = rowOf (token);
        const auto step = leadingInteger (before (after (token, '.'), '='));
        // Row and step index the arrays below, so they are checked first, still as 64-bit values.
        if (! inRange (row, step))
            continue;
        const auto value = after (token, '=');
        pattern.velocity[row][step] = clampTo (stepDecimal (before (value, '@')), 0.0f, 1.0f);
        if (value.containsChar ('@'))
            pattern.position[row][step] = clampTo (stepDecimal (after (value, '@')), 0.0f, 1.0f);
    }

    const auto lengths = splitAt (lengthSection, ',');
    // Rows without an entry keep their default length and surplus entries are ignored. The lower
    // limit of 1 rules out a row of no steps.
    for (int r = 0; r < juce::jmin (lengths.size(), Pattern::numRows); ++r)
        pattern.rowLength[r] = (int) juce::jlimit (1LL, (long long) Pattern::numSteps, leadingInteger (lengths[r]));

    for (const auto& token : splitAt (laneSection, ' '))
    {
        const auto row = rowOf (token);
        const auto step = leadingInteger (before (after (token, '.'), '~'));
        // Without the "~" test, a token lacking it would set the chance to 0, because missing text
        // reads as 0.
        if (! inRange (row, step) || ! token.containsChar ('~'))
            continue;
        const auto lane = after (token, '~');
        pattern.chance[row][step] = clampTo (stepDecimal (before (lane, '^')), 0.0f, 1.0f);
        pattern.pitch[row][step] = clampTo (stepDecimal (after (lane, '^')), -12.0f, 12.0f);
    }

    return pattern;
}

int paramIndexOf (const juce::String& id)
{
    static const auto indices = [] {
        std::unordered_map<juce::String, int> map;
        for (int i = 0; i < numParams; ++i)
            map.emplace (getParamSpec (i).id, i);
        return map;
    }();
    const auto found = indices.find (id);
    return found == indices.end() ? -1 : found->second;
}

juce::String shoreValuesToText (const ParamValues& values)
{
    juce::StringArray tokens;
    // Stops before `tempo`: that parameter and those after it in the table are not written, so
    // reading this text back gives them their defaults.
    for (int i = 0; i < tempo; ++i)
        tokens.add (getParamSpec (i).id + "=" + general6 (values[(size_t) i]));
    return tokens.joinIntoString (" ");
}

ParamValues shoreValuesFromText (const juce::String& text)
{
    auto values = defaultValues();
    for (const auto& token : splitAt (text, ' '))
    {
        if (! token.containsChar ('='))
            continue;
        const int index = paramIndexOf (before (token, '='));
        // An unknown id is skipped, and the other tokens still count.
        if (index < 0)
            continue;
        const auto number = leadingDecimal (after (token, '='));
        if (! number.has_value())
            continue;   // not finite: the parameter keeps its default
        const auto& spec = getParamSpec (index);
        values[(size_t) index] = clampTo (*number, spec.min, spec.max);
    }
    return values;
}

std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text)
{
    // The size is checked before parsing, so an oversized text costs no parser work.
    if ((juce::int64) text.getNumBytesAsUTF8() > maxStateTextBytes)
        return nullptr;
    return parseXmlText (text, maxStateXmlDepth);
}

// Returns null alike for a file that cannot be read, is too large or does not parse; callers
// cannot tell these apart.
std::unique_ptr<juce::XmlElement> readStateXmlFile (const juce::File& file)
{
    juce::String text;
    if (! readTextCapped (file, maxStateTextBytes, text))
        return nullptr;
    return parseStateXml (text);
}

} // namespace velk::morvast
