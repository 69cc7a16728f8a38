#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"

#include <atomic>
#include <thread>

using namespace velk::morvast;
using velk::test::makeProcessor;

// A change of the whole sound reaches the audio thread whole: a block plays all of it or none of it.
// The message thread makes change after change while a second thread plays the audio thread's part
// as fast as it can and checks, after every hand-over it takes, that everything it holds comes from
// the same change. A hand-over made in pieces is caught between two of them within a few changes.

namespace
{
constexpr int numChanges = 400;

// Fundamental of every part and the first step's velocity of change number n, both telling n apart
// (no factory part sounds that high).
constexpr float firstFundamental = 10000.0f;
float fundamentalOf (int n) { return firstFundamental + (float) n; }
float velocityOf (int n) { return (float) (n % 100 + 1) / 101.0f; }

// Runs `observe` on a second thread over and over until `changes` has run on this one.
template <typename Change, typename Observe>
void raceChangesAgainst (Change change, Observe observe)
{
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        while (! done.load())
            observe();
        observe();
    });
    for (int n = 0; n < numChanges; ++n)
        change (n);
    done.store (true);
    audio.join();
}
} // namespace

TEST (HandOver, ScoreChangeReachesEachEngineWhole)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 64);

    int mixed = 0, taken = 0;
    auto observe = [&] {
        // A block of no length still takes the hand-over.
        juce::AudioBuffer<float> none (2, 0);
        const juce::MidiBuffer midi;
        for (auto* engine : { &inside (*p).engineA, &inside (*p).engineB })
        {
            engine->process (inside (*p).values, none, midi, {});
            const float first = engine->parts[0].fundamental;
            const bool changed = first >= firstFundamental;
            bool whole = engine->pattern.velocity[0][0] == (changed ? velocityOf ((int) (first - firstFundamental)) : 0.0f);
            for (const auto& part : engine->parts)
                whole = whole && part.fundamental == first;
            mixed += whole ? 0 : 1;
            taken += changed ? 1 : 0;
        }
    };
    auto change = [&] (int n) {
        for (auto& pad : inside (*p).score.parts)
            for (auto& body : pad)
                body.part.fundamental = fundamentalOf (n);
        inside (*p).score.pattern.velocity[0][0] = velocityOf (n);
        inside (*p).scoreChanged();
    };
    raceChangesAgainst (change, observe);

    EXPECT_EQ (mixed, 0) << "blocks that held parts or a pattern of two changes at once";
    EXPECT_GT (taken, 0);
    EXPECT_EQ (inside (*p).engineA.parts[15].fundamental, fundamentalOf (numChanges - 1));
    EXPECT_EQ (inside (*p).engineB.pattern.velocity[0][0], velocityOf (numChanges - 1));
}

TEST (HandOver, ShoreChangeReachesTheMorphWhole)
{
    auto p = makeProcessor();
    const int index = padIndex (0, PadParam::level);

    int mixed = 0, taken = 0;
    auto observe = [&] {
        inside (*p).ferry.receive();
        const float* first = p->getFerry().liveShore (1);
        if (first == nullptr)
            return;
        ++taken;
        for (int k = 2; k < 8; ++k)
        {
            const float* shore = p->getFerry().liveShore (k);
            mixed += shore != nullptr && shore[index] == first[index] ? 0 : 1;
        }
    };
    auto change = [&] (int n) {
        VelkMorvastProcessor::Shores shores;
        for (size_t k = 1; k < shores.size(); ++k)
        {
            VelkMorvastProcessor::Shore shore;
            shore.values = inside (*p).values;
            shore.values[(size_t) index] = (float) (n % 50) / 50.0f;
            shores[k] = shore;
        }
        inside (*p).putShores (shores);
    };
    raceChangesAgainst (change, observe);

    EXPECT_EQ (mixed, 0) << "blocks that morphed between shores of two changes at once";
    EXPECT_GT (taken, 0);
    ASSERT_NE (p->getFerry().liveShore (7), nullptr);
    EXPECT_FLOAT_EQ (p->getFerry().liveShore (7)[index], (float) ((numChanges - 1) % 50) / 50.0f);
}
