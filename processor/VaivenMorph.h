#pragma once

#include "processor/VaivenBlend.h"
#include "processor/VaivenFerry.h"
#include "processor/VaivenRanges.h"
#include "sound/ParamTable.h"

namespace velk::morvast
{

// The musical clock the morph moves by, as block processing resolves it: with a host, the host's tempo and
// position; standalone, the TEMPO knob and engine A's own clock position.
struct MorphClock
{
    double tempo = 120.0;     // BPM; not above 0 (or not finite) counts as 120
    double position = 0.0;    // quarter notes at the block's start
    bool stopped = false;     // a host with sync whose transport is not playing: the tide runs on by itself
};

// What one block of the morph gives back.
struct MorphResult
{
    float mix = 0.0f;           // share of engine B in the output, 0..1
    float shownPosition = 0.0f; // strip position for the views
    float shownX = 0.0f;        // pad point for the views
    float shownY = 0.0f;
};

// Beats of one tide cycle and of one CROSSING glide, by their choice index (a bar is four beats).
constexpr double tideCycleBeats[] = { 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0, 256.0 };
constexpr double crossingBeats[] = { 0.0, 0.25, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0 };

// The VAIVÉN morph, run once per block on the audio thread. It never changes the parameters: it turns the
// block's values into set A (left in the values), set B (for engine B) and the mix between the two engines.
// Continuous parameters are interpolated alike in both sets; stepped ones take one station's value per set,
// so a change of a switch is heard as a cross-fade of two whole sounds rather than a jump.
// Allocation-free and lock-free (one try of the ferry's lock); every list is sized at construction.
class Morph
{
public:
    // One block. With VAIVÉN off the position and point only follow their parameters (and `values`,
    // `valuesB` are left alone, the mix is 0); with it on, `values` becomes set A, `valuesB` set B.
    MorphResult run (morvast::ParamValues& values, morvast::ParamValues& valuesB, const ParamRanges& ranges,
                     Ferry& ferry, const MorphClock& clock, int numSamples, double sampleRate) noexcept;

    // VAIVÉN off: position and point take VAIVÉN POSITION, PAD X and PAD Y so that switching on starts there.
    MorphResult follow (const morvast::ParamValues& values) noexcept;

    // State carried from block to block.
    float morphPosition = 0.0f;  // strip position reached
    float morphX = 0.0f;         // pad point reached
    float morphY = 0.0f;
    int morphPairA = 0;          // pad corners whose stepped values engines A and B carry
    int morphPairB = 1;
    double tidePhase = 0.0;      // in cycles

    // Working lists (normalised): the knobs, set A, set B.
    morvast::ParamValues morphKnobs {};
    morvast::ParamValues morphSideA {};
    morvast::ParamValues morphSideB {};

private:
    // The block's settings, read once.
    struct Settings
    {
        int lastStation = 1;    // the strip's stations are 0..lastStation (ROUTE index + 1)
        int crossing = 0;       // CROSSING index; 0 is CUT
        int shape = 0;          // TIDE SHAPE index as set
        bool tide = false;
        double phase = 0.0;     // tide phase fraction, 0..1
        double blockBeats = 0.0;
    };

    float strip (const Ferry& ferry, const morvast::ParamValues& values, const Settings& s) noexcept;
    float pad (const Ferry& ferry, const morvast::ParamValues& values, const Settings& s) noexcept;
    // The pad's steps: move the point (round the tide's path, or towards PAD X and Y), choose the two
    // corners the engines carry, and fill both sets from the corners.
    void tidePoint (float targetX, float targetY, const Settings& s) noexcept;
    void glideTowards (float targetX, float targetY, const Settings& s) noexcept;
    void choosePair (const CornerWeights& weights) noexcept;
    void padSides (const Ferry& ferry, const CornerWeights& weights) noexcept;
    const float* station (const Ferry& ferry, int k) const noexcept;
};

} // namespace velk::morvast
