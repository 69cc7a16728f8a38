#include "sound/Analysis.h"
#include "sound/RecordingFixtures.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velk::morvast;
using fixtures::ModeSpec;
using fixtures::cueChunk;
using fixtures::labelList;
using fixtures::wav;

namespace
{

const std::vector<ModeSpec> bar { { 210.0, 0.45, 1.6 }, { 578.8, 0.27, 0.9 }, { 1134.8, 0.18, 0.5 } };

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
