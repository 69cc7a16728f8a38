/*
 * Produces the two kinds of text a stored part is built from: decimal numbers that survive a trip
 * through float, and residue samples packed into base-64. Both functions depend on their arguments
 * alone.
 */
#include "TextForm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace partgen
{
namespace
{
std::string printFixed (float value, int decimals)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, (double) value);
    return buffer;
}
}

std::string fixedText (float value, int decimals)
{
    auto text = printFixed (value, decimals);
    // Normally ends on the first or second pass; if eight rounds never settle, the last text is
    // returned as it stands.
    for (int i = 0; i < 8; ++i)
    {
        const auto again = printFixed ((float) std::strtod (text.c_str(), nullptr), decimals);
        if (again == text)
            break;
        text = again;
    }
    return text;
}

std::string residueText (const std::vector<float>& residue)
{
    std::vector<uint8_t> bytes;
    for (float s : residue)
    {
        const float scaled = s * 32767.0f;
        const double rounded = std::nearbyint ((double) scaled);
        // The symmetric clamp keeps samples beyond full scale from wrapping in the 16-bit cast.
        const auto q = (int16_t) std::clamp (rounded, -32767.0, 32767.0);
        bytes.push_back ((uint8_t) ((uint16_t) q & 0xff));
        bytes.push_back ((uint8_t) ((uint16_t) q >> 8));
    }

    static const char* alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    std::string text = std::to_string (bytes.size()) + ".";
    const size_t bits = bytes.size() * 8;
    // Bits are taken lowest first, and a short last group is padded with zeros. One sample of 0.5
    // scales to 16383.5, rounds to 16384, gives bytes 00 40 and the text "2...D".
    for (size_t start = 0; start < bits; start += 6)
    {
        int value = 0;
        for (size_t b = 0; b < 6 && start + b < bits; ++b)
            if ((bytes[(start + b) / 8] >> ((start + b) % 8)) & 1)
                value |= 1 << b;
        text += alphabet[value];
    }
    return text;
}

} // namespace partgen
