// The engine at rest: a block in which nothing sounds costs only the clocks that run whether or not
// anything sounds, and leaves the output silent, as rendering it would.

#include "sound/Engine.h"

#include <algorithm>
#include <cmath>

namespace velk::morvast
{

namespace
{
// A note-on the engine would play (see Engine::handleMidi): everything else it reads only lets voices go.
bool strikes (const juce::MidiMessageMetadata& event) noexcept
{
    const juce::uint8* data = event.data;
    return data != nullptr && event.numBytes == 3 && (data[0] & 0xF0) == 0x90 && data[1] < 0x80 && data[2] < 0x80
           && data[2] > 0;
}
} // namespace

bool Engine::nothingSounds (const juce::MidiBuffer& midi, bool spaceRuns, bool echoRuns) const noexcept
{
    if (patternHitCount > 0)
        return false;
    for (const auto& v : voices)
        if (v.active)
            return false;
    for (const auto event : midi)
        if (strikes (event))
            return false;
    return wetRests (spaceRuns, echoRuns);
}

// SPACE and ECHO add nothing while each that runs rests and their DC blockers hold no more than the
// effects' rest level. With neither effect running the blockers are not on the path.
bool Engine::wetRests (bool spaceRuns, bool echoRuns) const noexcept
{
    if (! spaceRuns && ! echoRuns)
        return true;
    if ((spaceRuns && ! space.isResting()) || (echoRuns && ! echo.isResting()))
        return false;
    const float held = std::max ({ std::abs (wetBlockL.last), std::abs (wetBlockL.state), std::abs (wetBlockR.last),
                                   std::abs (wetBlockR.state) });
    return ! (held > TailRest::level);
}

// Once the wet path rests, what its DC blockers still hold is let go of, so they hold exact zeros, which
// a block of silence leaves as they are.
void Engine::letGoOfWetBlockers() noexcept
{
    wetBlockL.clear();
    wetBlockR.clear();
}

// The block as the sub-block loop would render it with no voice and resting effects: the wet path's
// DC blockers let go of (where an effect runs), the MIDI events in order (none strikes; releases and All
// Notes Off still reach the voices), the effects' clocks moved on by the whole block, and the cleared
// buffer left as the silence the output stage would make of it.
void Engine::rest (const ParamValues& values, const juce::MidiBuffer& midi, int shownPad, bool keysMode, int numSamples,
                   bool spaceRuns, const SpaceReverb::Params& spaceParams, bool echoRuns,
                   const Echo::Params& echoParams) noexcept
{
    if (spaceRuns || echoRuns)
        letGoOfWetBlockers();
    for (const auto event : midi)
        handleMidi (values, event, shownPad, keysMode);
    if (spaceRuns)
        space.idle (numSamples, spaceParams);
    if (echoRuns)
        echo.idle (numSamples, echoParams);
}

} // namespace velk::morvast
