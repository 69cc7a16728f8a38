#include "sound/Analysis.h"
#include "sound/RecordingFixtures.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velk::morvast;
using fixtures::ModeSpec;

namespace
{

const std::vector<ModeSpec> bar { { 210.0, 0.45, 1.6 }, { 578.8, 0.27, 0.9 }, { 1134.8, 0.18, 0.5 } };

// A 16-bit mono WAV at 48 kHz: the format, then `before` (whole chunks, written as they are), the
// samples, then a chunk `after` that claims `afterStated` bytes and holds 100. As RF64 the sizes go
// into a `ds64` chunk and the headers say 0xFFFFFFFF; as plain RIFF the same room is a JUNK chunk, as
// the framework's writer leaves it.
juce::MemoryBlock wav (bool rf64, const juce::MemoryBlock& before, const std::vector<float>& samples,
                       const char* after = nullptr, uint32_t afterStated = 0)
{
    const auto dataBytes = (juce::int64) (2 * samples.size());
    const juce::int64 afterBytes = after != nullptr ? 8 + 100 : 0;
    const juce::int64 riffSize = 4 + (8 + 28) + (8 + 16) + (juce::int64) before.getSize() + 8 + dataBytes + afterBytes;

    juce::MemoryOutputStream out;
    out.write (rf64 ? "RF64" : "RIFF", 4);
    out.writeInt (rf64 ? -1 : (int) riffSize);
    out.write ("WAVE", 4);
    out.write (rf64 ? "ds64" : "JUNK", 4);
    out.writeInt (28);
    out.writeInt64 (rf64 ? riffSize : 0);
    out.writeInt64 (rf64 ? dataBytes : 0);
    out.writeInt64 (rf64 ? (juce::int64) samples.size() : 0);
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (48000);
    out.writeInt (96000);
    out.writeShort (2);
    out.writeShort (16);
    out << before;
    out.write ("data", 4);
    out.writeInt (rf64 ? -1 : (int) dataBytes);
    for (float s : samples)
        out.writeShort ((short) std::lrint (juce::jlimit (-1.0f, 1.0f, s) * 32767.0f));
    if (after != nullptr)
    {
        out.write (after, 4);
        out.writeInt ((int) afterStated);
        out.writeRepeatedByte ('x', 100);
    }
    return out.getMemoryBlock();
}

// A `cue ` chunk of `points` cue points, each at its own sample.
juce::MemoryBlock cueChunk (int points)
{
    juce::MemoryOutputStream out;
    out.write ("cue ", 4);
    out.writeInt (4 + 24 * points);
    out.writeInt (points);
    for (int i = 0; i < points; ++i)
    {
        out.writeInt (i + 1);
        out.writeInt (i);
        out.write ("data", 4);
        out.writeInt (0);
        out.writeInt (0);
        out.writeInt (i);
    }
    return out.getMemoryBlock();
}

// A `LIST` chunk of kind `adtl` holding `labels` two-letter labels.
juce::MemoryBlock labelList (int labels)
{
    juce::MemoryOutputStream out;
    out.write ("LIST", 4);
    out.writeInt (4 + labels * (8 + 4 + 4));
    out.write ("adtl", 4);
    for (int i = 0; i < labels; ++i)
    {
        out.write ("labl", 4);
        out.writeInt (4 + 4);
        out.writeInt (i + 1);
        out.write ("mk\0\0", 4);
    }
    return out.getMemoryBlock();
}

struct Analysed
{
    bool read = false;
    juce::String error;
    Part part;
    long long allocations = 0;
    size_t largest = 0;
};

Analysed analyse (const char* name, const juce::MemoryBlock& bytes)
{
    const auto file = fixtures::folder().getChildFile (name);
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << name;
    Analysed a;
    velk::test::NoAllocationScope scope;
    a.read = analyseFile (file, a.part, a.error);
    a.allocations = scope.allocations();
    a.largest = scope.largestAllocation();
    return a;
}

} // namespace

// An RF64 file states its sizes in its `ds64` chunk; walked with them, it is judged as its plain RIFF
// twin: a chunk after the samples that claims more than the file holds turns it away before a reader
// allocates what the chunk claims, and an honest one reads as its twin does.
TEST (RecordingChunks, RF64IsJudgedAsItsPlainTwin)
{
    const auto ring = fixtures::strike (bar, 1.0, 48000.0);
    struct Case { const char* name; const char* after; uint32_t stated; bool reads; };
    const Case cases[] {
        { "smpl-claims-4-gb", "smpl", 0xffffff00u, false },
        { "bext-claims-4-gb", "bext", 0xffffff00u, false },
        { "bext-that-fits", "bext", 100, true },
        { "no-chunk-after", nullptr, 0, true },
    };
    for (const auto& c : cases)
    {
        for (const bool rf64 : { false, true })
        {
            const auto name = juce::String (c.name) + (rf64 ? ".rf64.wav" : ".riff.wav");
            const auto a = analyse (name.toRawUTF8(), wav (rf64, {}, ring, c.after, c.stated));
            EXPECT_EQ (a.read, c.reads) << name << ": " << a.error;
            if (! c.reads)
            {
                EXPECT_EQ (a.error, juce::String (analysisText::notReadable)) << name;
            }
            EXPECT_LT (a.largest, (size_t) 300 << 20) << name;
        }
    }

    // Both shapes of an honest file give the same modes.
    const auto plain = analyse ("honest.riff.wav", wav (false, {}, ring));
    const auto rf64 = analyse ("honest.rf64.wav", wav (true, {}, ring));
    ASSERT_TRUE (plain.read && rf64.read);
    ASSERT_EQ (rf64.part.numModes, plain.part.numModes);
    for (int m = 0; m < plain.part.numModes; ++m)
        EXPECT_FLOAT_EQ (rf64.part.ratio[m], plain.part.ratio[m]);
}

// Markers and labels are never parsed: a recording carrying a million of them is read for its samples
// at the cost of the same recording without them, not the millions of strings they would become.
TEST (RecordingChunks, MetadataCostsNothingToRead)
{
    const auto ring = fixtures::strike (bar, 1.0, 48000.0);
    const auto plain = analyse ("unmarked.wav", wav (false, {}, ring));
    ASSERT_TRUE (plain.read) << plain.error;

    struct Case { const char* name; juce::MemoryBlock before; bool rf64; };
    const Case cases[] {
        { "million-cue-points.wav", cueChunk (1'000'000), false },
        { "million-labels.wav", labelList (1'000'000), false },
        { "million-cue-points.rf64.wav", cueChunk (1'000'000), true },
    };
    for (const auto& c : cases)
    {
        const auto a = analyse (c.name, wav (c.rf64, c.before, ring));
        ASSERT_TRUE (a.read) << c.name << ": " << a.error;
        EXPECT_EQ (a.part.numModes, plain.part.numModes) << c.name;
        EXPECT_LT (a.allocations, plain.allocations + 1000) << c.name;
        EXPECT_LT (a.largest, (size_t) 64 << 20) << c.name;
    }
}
