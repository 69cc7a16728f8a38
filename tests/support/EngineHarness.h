#pragma once

#include "sound/Engine.h"

#include <cmath>
#include <memory>
#include <vector>

namespace velk::test
{

using velk::morvast::Engine;
using velk::morvast::GlobalParam;
using velk::morvast::PadParam;
using velk::morvast::ParamValues;
using velk::morvast::Part;
using velk::morvast::Transport;

// A part of the given modes (ratio, decay in seconds, amplitude).
struct ModeSpec
{
    float ratio, decay, amp;
};

inline Part makePart (float fundamental, std::initializer_list<ModeSpec> modes)
{
    Part p;
    p.fundamental = fundamental;
    p.numModes = 0;
    for (const auto& m : modes)
    {
        p.ratio[p.numModes] = m.ratio;
        p.decay[p.numModes] = m.decay;
        p.amp[p.numModes] = m.amp;
        ++p.numModes;
    }
    return p;
}

// A part of n modes with inharmonic ratios, long decays and falling amplitudes.
inline Part makeRichPart (float fundamental, int n, float decay = 3.0f)
{
    Part p;
    p.fundamental = fundamental;
    p.numModes = n;
    for (int i = 0; i < n; ++i)
    {
        p.ratio[i] = 1.0f + (float) i * 0.73f + 0.011f * (float) (i * i);
        p.decay[i] = decay / (1.0f + 0.1f * (float) i);
        p.amp[i] = 1.0f / (1.0f + 0.3f * (float) i);
    }
    return p;
}

struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// An engine rendered offline: neutral values (effects off, OUTPUT 0 dB, pattern clock stopped),
// parts swapped in directly, blocks of a chosen size.
struct EngineHarness
{
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    ParamValues values = velk::morvast::defaultValues();
    Transport transport;
    double rate = 48000.0;

    explicit EngineHarness (double sampleRate = 48000.0) : rate (sampleRate)
    {
        values[GlobalParam::spaceOn] = 0.0f;
        values[GlobalParam::echoOn] = 0.0f;
        values[GlobalParam::output] = 0.0f;
        for (int p = 0; p < 8; ++p)
        {
            set (p, PadParam::grit, 0.0f);
            set (p, PadParam::velocity, 0.0f);   // every strike equally loud
        }
        engine->prepare (rate, 512);
    }

    void set (int pad, int slot, float v) { values[(size_t) velk::morvast::padIndex (pad, slot)] = v; }
    float get (int pad, int slot) const { return values[(size_t) velk::morvast::padIndex (pad, slot)]; }

    // Puts a part straight into the live and pending slots (the audio thread is not running).
    void setPart (int pad, int body, const Part& part)
    {
        engine->parts[pad * 2 + body] = part;
        engine->pendingParts[pad * 2 + body] = part;
    }

    // Hands one part over as the processor hands over a whole score (the other slots and the pattern as
    // they are staged); the next block takes it.
    void stagePart (int slot, const Part& part)
    {
        const Part* parts[Engine::numSlots] {};
        parts[slot] = &part;
        engine->stageScore (parts, engine->pendingPattern);
    }

    // Renders n samples in blocks of blockSize; MIDI events are given as (sample, message) pairs.
    Stereo render (int n, int blockSize = 512, std::vector<std::pair<int, juce::MidiMessage>> events = {},
                   int channels = 2)
    {
        Stereo out;
        out.left.reserve ((size_t) n);
        out.right.reserve ((size_t) n);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        for (int done = 0; done < n; done += blockSize)
        {
            const int len = std::min (blockSize, n - done);
            buffer.setSize (channels, len, false, false, true);
            juce::MidiBuffer midi;
            for (const auto& [at, message] : events)
                if (at >= done && at < done + len)
                    midi.addEvent (message, at - done);
            engine->process (values, buffer, midi, transport);
            for (int t = 0; t < len; ++t)
            {
                out.left.push_back (channels > 0 ? buffer.getSample (0, t) : 0.0f);
                out.right.push_back (channels > 1 ? buffer.getSample (1, t) : 0.0f);
            }
        }
        return out;
    }
};

// Magnitude of the Hann-windowed spectrum of x[from, from + length) at frequency f.
inline double spectrumAt (const std::vector<float>& x, size_t from, size_t length, double f, double rate)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * M_PI * f / rate;
    for (size_t i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) (length - 1));
        const double v = x[from + i] * window;
        re += v * std::cos (w * (double) i);
        im -= v * std::sin (w * (double) i);
    }
    return std::sqrt (re * re + im * im);
}

// The frequency of the strongest spectral peak within +-range Hz of a guess (golden-section search
// on the windowed spectrum, refined well below a cent).
inline double peakFrequency (const std::vector<float>& x, size_t from, size_t length, double guess, double range,
                             double rate)
{
    // Coarse scan to land in the right lobe, then refine.
    double best = guess, bestMag = -1.0;
    const int steps = 80;
    for (int i = 0; i <= steps; ++i)
    {
        const double f = guess - range + 2.0 * range * i / steps;
        const double m = spectrumAt (x, from, length, f, rate);
        if (m > bestMag)
        {
            bestMag = m;
            best = f;
        }
    }
    double lo = best - 2.0 * range / steps, hi = best + 2.0 * range / steps;
    const double ratio = 0.6180339887;
    double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
    double fa = spectrumAt (x, from, length, a, rate), fb = spectrumAt (x, from, length, b, rate);
    for (int i = 0; i < 40; ++i)
    {
        if (fa > fb)
        {
            hi = b; b = a; fb = fa;
            a = hi - ratio * (hi - lo);
            fa = spectrumAt (x, from, length, a, rate);
        }
        else
        {
            lo = a; a = b; fa = fb;
            b = lo + ratio * (hi - lo);
            fb = spectrumAt (x, from, length, b, rate);
        }
    }
    return 0.5 * (lo + hi);
}

inline double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }

// RMS of x[from, from + length).
inline double rms (const std::vector<float>& x, size_t from, size_t length)
{
    double sum = 0.0;
    for (size_t i = from; i < from + length && i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) length);
}

inline float peakOf (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

// First sample whose magnitude exceeds the threshold, or -1.
inline long firstAbove (const std::vector<float>& x, float threshold, size_t from = 0)
{
    for (size_t i = from; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return (long) i;
    return -1;
}

} // namespace velk::test
