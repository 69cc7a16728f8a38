#pragma once

#include "sound/Part.h"

#include <cstdint>
#include <functional>

namespace velk::morvast
{

// Asked now and then during a long analysis; answering true abandons it (its owner is closing).
using StopRequest = std::function<bool()>;

// The texts an analysis can fail with, shown to the user as they are.
namespace analysisText
{
    inline constexpr const char* notReadable = "NOT A SOUND FILE I CAN READ (WAV, AIFF, FLAC, MP3, M4A)";
    inline constexpr const char* tooShort    = "TOO SHORT TO RING (UNDER 80 MS)";
    inline constexpr const char* silent      = "SILENT";
    inline constexpr const char* nothingRings = "IT STOPS AS SOON AS IT IS HIT (NOTHING RINGS)";
    inline constexpr const char* onlyNoise   = "ONLY NOISE: NO PITCH RINGS IN IT";
    inline constexpr const char* stopped     = "STOPPED";
}

// Turns a recording of a struck object into a part: reads at most its first 6 s (first two channels mixed
// to mono) and analyses it. On true, `part` holds the result and `error` is empty; on false, `error` holds
// one of the texts above and `part` is not to be used. Never throws. Runs on a background thread.
bool analyseFile (const juce::File& file, Part& part, juce::String& error, const StopRequest& shouldStop = {});

// Analyses a mono signal of `numSamples` samples at `sampleRate` (at least 8000 Hz): the strike, the
// residue, up to 32 ringing modes with their ring times, and the fundamental. Same contract as analyseFile.
bool analyse (const float* signal, int64_t numSamples, double sampleRate, Part& part, juce::String& error,
              const StopRequest& shouldStop = {});

} // namespace velk::morvast
