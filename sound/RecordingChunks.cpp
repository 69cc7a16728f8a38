#include "sound/RecordingChunks.h"

#include <cstdint>
#include <cstring>
#include <vector>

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

uint64_t littleEndian64 (const unsigned char* p)
{
    return (uint64_t) littleEndian32 (p) | ((uint64_t) littleEndian32 (p + 4) << 32);
}

uint32_t bigEndian32 (const unsigned char* p)
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

bool is (const unsigned char* p, const char* id) { return std::memcmp (p, id, 4) == 0; }

// What a walk over a file's chunks found: whether they fit, and where the headers of the chunks that
// carry no sound start.
struct ChunkWalk
{
    bool fits = true;
    std::vector<juce::int64> metadata;
};

// Chunks the readers need for the sound itself: its format and its samples.
bool carriesSound (const unsigned char* id, bool wave)
{
    return wave ? (is (id, "fmt ") || is (id, "data"))
                : (is (id, "COMM") || is (id, "SSND") || is (id, "FVER"));
}

ChunkWalk walkChunks (juce::FileInputStream& in, const std::function<bool()>& shouldStop)
{
    ChunkWalk walk;
    const juce::int64 size = in.getTotalLength();

    unsigned char head[12];
    if (in.read (head, (int) sizeof (head)) != (int) sizeof (head))
        return walk;

    const bool rf64 = is (head, "RF64");
    bool wave = false;
    const char* samples = nullptr;
    if ((is (head, "RIFF") || rf64) && is (head + 8, "WAVE"))
    {
        wave = true;
        samples = "data";
    }
    else if (is (head, "FORM") && (is (head + 8, "AIFF") || is (head + 8, "AIFC")))
    {
        samples = "SSND";
    }
    else
    {
        return walk;
    }

    // The readers walk the chunks up to the end the outer chunk states: whatever a file carries after
    // that is never read as a chunk. An RF64 file states its sizes in a `ds64` chunk right after its
    // head, the outer size and the sample data's size, which its own headers leave at 0xFFFFFFFF;
    // without one the readers read nothing of it.
    juce::int64 at = 12;
    uint64_t stated = 8 + (uint64_t) (wave ? littleEndian32 (head + 4) : bigEndian32 (head + 4));
    uint64_t samplesLength = 0;
    if (rf64)
    {
        unsigned char ds64[8 + 16];
        if (in.read (ds64, (int) sizeof (ds64)) != (int) sizeof (ds64) || ! is (ds64, "ds64"))
            return walk;
        const uint32_t length = littleEndian32 (ds64 + 4);
        if (length < 28)
            return walk;
        stated = 8 + littleEndian64 (ds64 + 8);
        samplesLength = littleEndian64 (ds64 + 16);
        at += 8 + (juce::int64) length + (length & 1);
    }
    const juce::int64 end = stated < (uint64_t) size ? (juce::int64) stated : size;

    for (int count = 0; at < end && at + 8 <= size; ++count)
    {
        if (count == maxChunks || (shouldStop && shouldStop()))
            return { false, {} };
        unsigned char header[8];
        if (! in.setPosition (at) || in.read (header, (int) sizeof (header)) != (int) sizeof (header))
            return walk;
        uint64_t length = wave ? littleEndian32 (header + 4) : bigEndian32 (header + 4);
        if (rf64 && is (header, "data") && samplesLength > 0)
            length = samplesLength;
        if (length > (uint64_t) (size - at - 8))
            return { is (header, samples), std::move (walk.metadata) };
        // An empty chunk costs nothing to parse, and one of a kind the readers do not know ends
        // their walk: it keeps its name.
        if (length > 0 && ! carriesSound (header, wave))
            walk.metadata.push_back (at);
        at += 8 + (juce::int64) length + (juce::int64) (length & 1);   // chunks are padded to an even length
    }
    return walk;
}

// A file read as it is, except for the names of the chunks listed, which read as padding.
class RenamedChunksStream final : public juce::InputStream
{
public:
    RenamedChunksStream (std::unique_ptr<juce::FileInputStream> source, std::vector<juce::int64> renamed)
        : in (std::move (source)), chunks (std::move (renamed))
    {
    }

    juce::int64 getTotalLength() override { return in->getTotalLength(); }
    bool isExhausted() override { return in->isExhausted(); }
    juce::int64 getPosition() override { return in->getPosition(); }
    bool setPosition (juce::int64 position) override { return in->setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        const juce::int64 from = in->getPosition();
        const int got = in->read (destination, maxBytes);
        if (got <= 0)
            return got;
        auto* bytes = static_cast<char*> (destination);
        for (const juce::int64 chunk : chunks)
        {
            const juce::int64 first = juce::jmax (chunk, from), last = juce::jmin (chunk + 4, from + got);
            for (juce::int64 i = first; i < last; ++i)
                bytes[i - from] = padding[i - chunk];
        }
        return got;
    }

private:
    static constexpr const char* padding = "JUNK";
    std::unique_ptr<juce::FileInputStream> in;
    std::vector<juce::int64> chunks;   // in file order
};

} // namespace

bool chunksFitFile (const juce::File& file, const std::function<bool()>& shouldStop)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return true;   // the readers find that out for themselves
    return walkChunks (in, shouldStop).fits;
}

std::unique_ptr<juce::InputStream> openSoundOnly (const juce::File& file)
{
    auto in = std::make_unique<juce::FileInputStream> (file);
    if (! in->openedOk())
        return nullptr;
    auto metadata = walkChunks (*in, {}).metadata;
    if (! in->setPosition (0))
        return nullptr;
    if (metadata.empty())
        return in;
    return std::make_unique<RenamedChunksStream> (std::move (in), std::move (metadata));
}

} // namespace velk::morvast
