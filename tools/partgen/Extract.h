#pragma once

// Takes a part from a recording the way the instrument's analysis of a recording does it:
// onset, a 2048-sample residue, the overall ring time from the frame loudness, each mode's ring
// time from a line fit to its track in short spectra, amplitudes corrected for window and decay,
// the strongest modes by weight, in ascending frequency. The frequencies are the model's own
// (the analysis would find them as spectral peaks), which keeps the fundamental exact.

#include "Synth.h"

#include <string>
#include <vector>

namespace partgen
{

struct TakenMode
{
    float ratio = 0.0f;
    float ring = 0.0f;
    float amp = 0.0f;
};

struct TakenPart
{
    float fundamental = 0.0f;
    std::vector<TakenMode> modes;   // ascending frequency
    std::vector<float> residue;     // the attack at 48 kHz, faded and peak-normalised
    double overallRing = 0.0;       // the recording's ring time, whose 1.3 times caps every mode
};

// The attack: 2048 samples from the onset, faded over the last quarter, peak-normalised.
std::vector<float> takeResidue (const std::vector<float>& recording);

// Keeps exactly `count` modes. False (with the reason) when the recording cannot give them
// with the named mode as the analysis' fundamental.
bool takePart (const std::vector<float>& recording, const std::vector<Mode>& modes, int count,
               TakenPart& out, std::string& error);

} // namespace partgen
