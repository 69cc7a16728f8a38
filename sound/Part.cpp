#include "sound/Part.h"

#include "sound/NumberText.h"

#include <cmath>
#include <cstdio>

namespace velk::morvast
{
namespace
{

constexpr const char* base64Alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr int maxResidueBytes = Part::maxResidue * 2;

juce::String fixed (float value, int decimals)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, (double) value);
    return buffer;
}

// Lenient number reading: leading blanks skipped, text that is no number (or not finite) reads as 0,
// then the number is clamped (in double, so a number beyond float's range clamps too).
float clampRead (const juce::String& text, float lo, float hi)
{
    return (float) juce::jlimit ((double) lo, (double) hi, leadingDecimal (text).value_or (0.0));
}

// Value of one base-64 character, or -1 for characters the reader skips.
int base64Value (juce::juce_wchar c)
{
    if (c < 43 || c > 122)
        return -1;
    for (int i = 0; i < 64; ++i)
        if ((juce::juce_wchar) base64Alphabet[i] == c)
            return i;
    return 0;   // inside the alphabet's code range but not a letter of it: zero bits
}

// Decodes the residue piece. The declared byte count is not trusted for allocation:
// at most one residue's worth of bytes is ever decoded. Returns false when the piece
// has no "." (then there is no residue).
bool decodeResidue (const juce::String& piece, Part& part)
{
    const int dot = piece.indexOfChar ('.');
    if (dot < 0)
        return false;

    const auto countText = piece.substring (0, dot).trimStart();
    long long declared = 0;
    bool negative = false;
    int i = 0;
    if (i < countText.length() && (countText[i] == '-' || countText[i] == '+'))
        negative = countText[i++] == '-';
    for (; i < countText.length() && juce::CharacterFunctions::isDigit (countText[i]); ++i)
        declared = std::min<long long> (declared * 10 + (countText[i] - '0'), 1LL << 40);
    if (negative || declared <= 0)
        return true;

    const int numBytes = (int) std::min<long long> (declared, maxResidueBytes);
    uint8_t bytes[maxResidueBytes] {};
    const long long totalBits = (long long) numBytes * 8;
    long long bitPos = 0;

    for (auto p = piece.getCharPointer() + (dot + 1); ! p.isEmpty() && bitPos < totalBits;)
    {
        const int v = base64Value (p.getAndAdvance());
        if (v < 0)
            continue;
        for (int b = 0; b < 6 && bitPos < totalBits; ++b, ++bitPos)
            if ((v >> b) & 1)
                bytes[bitPos >> 3] |= (uint8_t) (1u << (bitPos & 7));
    }

    int n = 0;
    for (int b = 0; b < numBytes && n < Part::maxResidue; b += 2)
    {
        const int lo = bytes[b];
        const int hi = b + 1 < numBytes ? bytes[b + 1] : 0;
        const auto sample = (int16_t) (uint16_t) (lo | (hi << 8));
        part.residue[n++] = b + 1 < numBytes ? (float) sample / 32767.0f : 0.0f;
    }
    part.residueLength = n;
    return true;
}

juce::String encodeResidue (const Part& part)
{
    const int n = juce::jlimit (0, Part::maxResidue, part.residueLength);
    juce::MemoryBlock block ((size_t) n * 2, true);
    auto* bytes = static_cast<uint8_t*> (block.getData());

    for (int i = 0; i < n; ++i)
    {
        const float scaled = part.residue[i] * 32767.0f;               // single precision
        const double r = std::isfinite (scaled) ? std::nearbyint ((double) scaled) : 0.0;
        const auto q = (int16_t) juce::jlimit (-32767.0, 32767.0, r);
        bytes[2 * i] = (uint8_t) ((uint16_t) q & 0xff);
        bytes[2 * i + 1] = (uint8_t) ((uint16_t) q >> 8);
    }
    return block.toBase64Encoding();
}

juce::String noteName (float frequency)
{
    static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    float semis = 69.0f + 12.0f * std::log2 (frequency / 440.0f);
    // A fundamental of 0, below 0 or not finite has no note; keep the arithmetic defined.
    if (! std::isfinite (semis))
        semis = frequency > 0.0f ? 1000.0f : -1000.0f;
    semis = juce::jlimit (-1000.0f, 1000.0f, semis);

    const int n = (int) std::nearbyint (semis);
    const int octave = (int) std::floor (n / 12.0);
    const int note = n - 12 * (octave);
    return juce::String (names[note]) + juce::String (octave - 1);
}

} // namespace

juce::String toText (const Part& part)
{
    const int count = juce::jlimit (0, Part::maxModes, part.numModes);

    juce::String modes;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            modes << " ";
        modes << fixed (part.ratio[i], 5) << "," << fixed (part.decay[i], 4) << "," << fixed (part.amp[i], 5);
    }

    return "v1;" + fixed (part.fundamental, 4) + ";" + juce::String (count) + ";" + modes + ";"
         + encodeResidue (part);
}

bool fromText (const juce::String& text, Part& target)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ";", "");
    // Empty pieces count: ";;" and a trailing ";" each give one.
    if (pieces.size() < 4 || pieces[0] != "v1")
        return false;

    Part p;
    p.numModes = 0;
    p.fundamental = clampRead (pieces[1], 8.0f, 20000.0f);

    juce::StringArray tokens;
    tokens.addTokens (pieces[3], " ", "");
    for (const auto& token : tokens)
    {
        if (p.numModes >= Part::maxModes)
            break;
        juce::StringArray fields;
        fields.addTokens (token, ",", "");
        if (fields.size() != 3)
            continue;
        const int m = p.numModes++;
        p.ratio[m] = clampRead (fields[0], 0.01f, 400.0f);
        p.decay[m] = clampRead (fields[1], 0.02f, 30.0f);
        p.amp[m] = clampRead (fields[2], 0.0f, 1.0f);
    }

    if (p.numModes == 0)
        return false;

    if (pieces.size() >= 5)
        decodeResidue (pieces[4], p);

    target = p;
    return true;
}

juce::String describePart (const Part& part)
{
    const int count = juce::jlimit (0, Part::maxModes, part.numModes);

    float ring = 0.0f;
    for (int i = 0; i < count; ++i)
        ring = std::max (ring, part.decay[i]);

    const double hz = std::isfinite (part.fundamental) ? std::nearbyint ((double) part.fundamental) : 0.0;
    const auto hzText = juce::String ((long long) juce::jlimit (-1.0e15, 1.0e15, hz));

    return juce::String (count) + " MODES  |  " + noteName (part.fundamental) + "  " + hzText
         + " Hz  |  RINGS " + juce::String (ring, ring < 1.0f ? 2 : 1) + " s";
}

} // namespace velk::morvast
