#pragma once

#include <algorithm>

#include "sound/EffectMath.h"

namespace velk::morvast
{

// Where an effect keeps its rest, the one protocol SPACE and ECHO share: once nothing above `level` has
// been written for as long as the effect's longest buffer, and its filters hold no more, what little is
// left is let go of and the effect rests; a block of silent send then costs only its clocks, and the
// first send that is not silent wakes it. An effect that holds nothing (after prepare or reset) rests.
class TailRest
{
public:
    // What the buffers may hold and still rest.
    static constexpr float level = tailRestLevel;

    bool resting() const noexcept { return isResting; }
    // Tests switch resting off to compare with an effect that renders every block.
    void allow (bool allowed) noexcept
    {
        restAllowed = allowed;
        isResting = isResting && allowed;
    }
    bool allowed() const noexcept { return restAllowed; }

    // The effect holds nothing: it rests, where allowed, and starts counting quiet samples afresh.
    void holdsNothing() noexcept
    {
        isResting = restAllowed;
        quietSamples = 0;
    }
    // A send that is not silent: what was not let go of yet stays, as it lies below `level`.
    void wake() noexcept { isResting = false; }

    // After a block of n samples, whether it wrote anything above `level`: true once nothing has for
    // `span` samples (the effect's longest buffer), so every stored sample lies below `level`.
    bool quietFor (bool loud, int n, int span) noexcept
    {
        if (loud)
        {
            quietSamples = 0;
            return false;
        }
        quietSamples = std::min (quietSamples + n, span);
        return quietSamples >= span;
    }
    // The effect has let go of what was left.
    void settle() noexcept { isResting = true; }

private:
    bool restAllowed = true;
    bool isResting = false;
    int quietSamples = 0;   // samples for which nothing above `level` was written
};

} // namespace velk::morvast
