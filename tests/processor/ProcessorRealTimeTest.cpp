#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

using namespace velk::morvast;

// The audio callback must never allocate: a MIDI storm, every pad striking, the pattern running and
// VAIVÉN's second engine on, block after block.
TEST (ProcessorRealTime, ProcessBlockUnderLoadDoesNotAllocate)
{
    auto p = velk::test::makeProcessor();
    p->prepareToPlay (48000.0, 512);
    p->loadFactoryPreset (1);
    p->params[vaivenOn]->setValueNotifyingHost (1.0f);
    p->params[echoOn]->setValueNotifyingHost (1.0f);
    p->params[spaceOn]->setValueNotifyingHost (1.0f);
    p->engineA.clockRunning = true;

    juce::AudioBuffer<float> buffer (2, 512);
    std::vector<juce::MidiBuffer> storms (4);
    for (int b = 0; b < 4; ++b)
    {
        storms[(size_t) b].ensureSize (64 * 1024);
        for (int i = 0; i < 1000; ++i)
        {
            const int pos = (i * 7 + b) % 512;
            switch (i % 5)
            {
                case 0: storms[(size_t) b].addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + i % 40, 0.9f), pos); break;
                case 1: storms[(size_t) b].addEvent (juce::MidiMessage::noteOff (1 + i % 16, 36 + (i + 7) % 40), pos); break;
                case 2: storms[(size_t) b].addEvent (juce::MidiMessage::controllerEvent (1, i % 128, i % 128), pos); break;
                case 3: storms[(size_t) b].addEvent (juce::MidiMessage::pitchWheel (1, i % 16384), pos); break;
                default: storms[(size_t) b].addEvent (juce::MidiMessage::midiClock(), pos); break;
            }
        }
    }

    // Warm-up blocks let every lazily sized buffer settle before counting.
    for (int b = 0; b < 8; ++b)
    {
        auto midi = storms[(size_t) b % 4];
        p->processBlock (buffer, midi);
    }

    // Half the blocks pass the MIDI through the channel filter as well.
    std::vector<juce::MidiBuffer> copies (40);
    for (size_t b = 0; b < copies.size(); ++b)
        copies[b] = storms[b % 4];

    long long allocations = 0;
    for (size_t b = 0; b < copies.size(); ++b)
    {
        p->midiChannel = b < copies.size() / 2 ? 0 : 1;
        p->midiProgramChange = b < copies.size() / 2;
        for (int pad = 0; pad < numPads; ++pad)
            p->strike (pad, 0.9f);
        velk::test::NoAllocationScope scope;
        p->processBlock (buffer, copies[b]);
        allocations += scope.allocations();
    }
    EXPECT_EQ (allocations, 0);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

// Under AddressSanitizer the counter above sees operator new only: the sanitizer owns malloc. Its
// own allocation hook sees every allocation, plain malloc (which the framework's MIDI buffers use)
// included, so the MIDI filter's test counts through that hook there.
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own interface (its header is not installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                         void (*) (const volatile void*));
namespace
{
__attribute__ ((tls_model ("initial-exec"))) thread_local long long sanitizerAllocations = 0;
__attribute__ ((tls_model ("initial-exec"))) thread_local bool sanitizerCounting = false;
void noteSanitizerAllocation (const volatile void*, size_t)
{
    if (sanitizerCounting)
        ++sanitizerAllocations;
}
void noteSanitizerFree (const volatile void*) {}   // the runtime takes a pair of hooks or none

// Counts every allocation of the calling thread while it lives.
struct EveryAllocationCount
{
    EveryAllocationCount()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks (noteSanitizerAllocation, noteSanitizerFree) != 0;
        EXPECT_TRUE (installed);
        start = sanitizerAllocations;
        sanitizerCounting = true;
    }
    ~EveryAllocationCount() { sanitizerCounting = false; }
    long long allocations() const { return sanitizerAllocations - start; }
    long long start = 0;
};
} // namespace
#else
namespace
{
struct EveryAllocationCount
{
    EveryAllocationCount() { EXPECT_TRUE (velk::test::countsPlainMalloc()); }
    long long allocations() const { return scope.allocations(); }
    velk::test::NoAllocationScope scope;
};
} // namespace
#endif

// The MIDI filter keeps its own storage: a small host block first, then a block of 300 controllers,
// and nothing is allocated on the way.
TEST (ProcessorRealTime, MidiFilterAllocatesNothingAfterASmallBlock)
{
    auto p = velk::test::makeProcessor();
    p->prepareToPlay (48000.0, 512);
    p->midiChannel = 1;   // the filter works only when it has something to drop

    juce::MidiBuffer small;
    small.addEvent (juce::MidiMessage::noteOn (1, 40, 0.5f), 0);
    p->filterMidi (small);

    juce::MidiBuffer storm;
    storm.ensureSize (8192);
    for (int i = 0; i < 300; ++i)
        storm.addEvent (juce::MidiMessage::controllerEvent (1 + i % 2, i % 120, i % 128), i);

    long long allocations = 0;
    {
        EveryAllocationCount count;
        p->filterMidi (storm);
        allocations = count.allocations();
    }
    EXPECT_EQ (allocations, 0);

    int kept = 0;
    for (const auto event : storm)
    {
        EXPECT_EQ (event.data[0] & 0x0f, 0);
        EXPECT_EQ (event.samplePosition % 2, 0);
        ++kept;
    }
    EXPECT_EQ (kept, 150);
}
