#include "sound/RecordingChunks.h"

#include <cstdint>
#include <cstring>

namespace velk::morvast
{
namespace
{
// Real recordings hold a handful of chunks; walking more would cost as much time as the sizes saved.
constexpr int maxChunks = 4096;

uint32_t littleEndian32 (const unsigned char* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

uint32_t bigEndian32 (const unsigned char* p)
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

bool is (const unsigned char* p, const char* id) { return std::memcmp (p, id, 4) == 0; }
} // namespace

bool chunksFitFile (const juce::File& file, const std::function<bool()>& shouldStop)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return true;   // the readers find that out for themselves
    const juce::int64 size = in.getTotalLength();

    unsigned char head[12];
    if (in.read (head, (int) sizeof (head)) != (int) sizeof (head))
        return true;

    bool little = false;
    const char* samples = nullptr;
    if ((is (head, "RIFF") || is (head, "RF64")) && is (head + 8, "WAVE"))
    {
        little = true;
        samples = "data";
    }
    else if (is (head, "FORM") && (is (head + 8, "AIFF") || is (head + 8, "AIFC")))
    {
        samples = "SSND";
    }
    else
    {
        return true;
    }

    // The readers walk the chunks up to the end the outer chunk states (an RF64 file states none):
    // whatever a file carries after that is never read as a chunk.
    const juce::int64 stated = 8 + (juce::int64) (little ? littleEndian32 (head + 4) : bigEndian32 (head + 4));
    const juce::int64 end = is (head, "RF64") ? size : juce::jmin (size, stated);

    juce::int64 at = 12;
    for (int count = 0; at < end && at + 8 <= size; ++count)
    {
        if (count == maxChunks || (shouldStop && shouldStop()))
            return false;
        unsigned char header[8];
        if (! in.setPosition (at) || in.read (header, (int) sizeof (header)) != (int) sizeof (header))
            return true;
        const juce::int64 length = little ? littleEndian32 (header + 4) : bigEndian32 (header + 4);
        if (at + 8 + length > size)
            return is (header, samples);
        at += 8 + length + (length & 1);   // chunks are padded to an even length
    }
    return true;
}

} // namespace velk::morvast
