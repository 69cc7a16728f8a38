/*
 * Turns a recording into a compact description of a struck sound: its attack, its overall ring
 * time and a fixed number of decaying modes. Both public functions start from the same strike
 * search, which removes the mean and finds the onset. takePart then reads a long spectrum to
 * choose which supplied modes stand out, and short overlapping frames to measure how fast each one
 * falls. The measured ring time feeds back into the amplitude, so decay must be fitted before
 * modes are weighed, cut to the count and sorted.
 */
#include "Extract.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace partgen
{
namespace
{

using Complex = std::complex<double>;

// In-place radix-2 transform; the size must be a power of two, as the 4096 and 32768 used here
// are.
void fft (std::vector<Complex>& a)
{
    const size_t n = a.size();
    // Bit-reversal order: j counts with its carry running downwards, so for n = 8 it goes 4, 2, 6,
    // 1, 5, 3, 7. Swapping only when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * pi / (double) len;
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const Complex w (std::cos (angle * (double) k), std::sin (angle * (double) k));
                const Complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
}

// Magnitudes of bins 0 .. size/2 - 1 of a Hann-windowed stretch (zeros past the signal's end).
std::vector<double> spectrum (const std::vector<float>& x, size_t start, size_t windowLength, size_t size)
{
    std::vector<Complex> buffer (size);
    // windowLength must not exceed size, or the writes would run past the buffer.
    for (size_t i = 0; i < windowLength && start + i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) (windowLength - 1));
        buffer[i] = x[start + i] * w;
    }
    fft (buffer);
    std::vector<double> mag (size / 2);
    for (size_t k = 0; k < size / 2; ++k)
        mag[k] = std::abs (buffer[k]);
    return mag;
}

// Walks back from the peak until the preceding sample is at most 5% of it. Gives up after limit
// steps, or at index 0, and returns where it stands.
int findOnset (const std::vector<float>& x, int peakIndex, float peak, int limit)
{
    int j = peakIndex;
    for (int steps = 0; steps < limit && j > 0; ++steps, --j)
        if (std::abs (x[(size_t) j - 1]) <= 0.05f * peak)
            return j;
    return j;
}

// Inside this unnamed namespace the name hides the Strike of Synth.h. Outside it the bare name
// would be ambiguous, so takePart uses auto.
struct Strike
{
    std::vector<float> x;   // mean removed
    int onset = 0;
};

Strike findStrike (const std::vector<float>& recording)
{
    Strike s { recording, 0 };
    double sum = 0.0;
    for (float v : s.x)
        sum += v;
    // A constant offset would otherwise count towards the peak and could keep the 5% onset test
    // from being met.
    const auto mean = (float) (sum / (double) s.x.size());
    for (auto& v : s.x)
        v -= mean;

    // Only the first two seconds are searched, so a louder sound later on cannot become the
    // strike.
    const int window = std::min ((int) s.x.size(), (int) (2.0 * sampleRate));
    int peakIndex = 0;
    float peak = 0.0f;
    for (int i = 0; i < window; ++i)
        if (std::abs (s.x[(size_t) i]) > peak)
        {
            peak = std::abs (s.x[(size_t) i]);
            peakIndex = i;
        }
    s.onset = findOnset (s.x, peakIndex, peak, (int) (0.02 * sampleRate));
    return s;
}

std::vector<float> residueFrom (const Strike& s)
{
    std::vector<float> residue;
    // The tiny starting value keeps the division below finite for a silent recording.
    float largest = 1.0e-9f;
    for (int i = 0; i < 2048 && s.onset + i + 1 < (int) s.x.size(); ++i)
    {
        residue.push_back (s.x[(size_t) (s.onset + i)]);   // 48 kHz: no interpolation needed
        largest = std::max (largest, std::abs (residue.back()));
    }
    const int length = (int) residue.size();
    const int fadeStart = 3 * length / 4;
    const int fadeLength = length / 4 + 1;
    for (int i = 0; i < length; ++i)
    {
        // For 2048 samples the fade begins after index 1536 and ends at 1/513. The peak is taken
        // before fading, so a peak inside the fade leaves the result below 1.
        const float g = i > fadeStart ? (float) (length - i) / (float) fadeLength : 1.0f;
        residue[(size_t) i] *= g / largest;
    }
    return residue;
}

} // namespace

std::vector<float> takeResidue (const std::vector<float>& recording)
{
    return residueFrom (findStrike (recording));
}

// On failure residue and overallRing are already written, while fundamental and modes keep their
// previous contents.
bool takePart (const std::vector<float>& recording, const std::vector<Mode>& modes, int count,
               TakenPart& out, std::string& error)
{
    const auto strike = findStrike (recording);
    const auto& x = strike.x;
    const int n = (int) x.size();
    out.residue = residueFrom (strike);

    // Analysis starts 8 ms (384 samples) after the onset, past the first part of the contact
    // noise.
    const int s0 = std::min (n - 1, strike.onset + (int) (0.008 * sampleRate));
    const int available = std::min (n - s0, (int) (3.0 * sampleRate));

    // Long spectrum: which modes stand out as peaks, and how loud.
    const size_t fftSize = 32768;
    // At 48 kHz 1.5 s is 72000 samples, so for long recordings fftSize sets the limit.
    const size_t windowLength = std::min<size_t> ({ (size_t) available, (size_t) (1.5 * sampleRate), fftSize });
    const auto mag = spectrum (x, (size_t) s0, windowLength, fftSize);
    const double binWidth = sampleRate / (double) fftSize;
    const double loudest = std::max (1.0e-12, *std::max_element (mag.begin(), mag.end()));

    struct Found { const Mode* mode; double magnitude; };
    std::vector<Found> found;
    for (const auto& mode : modes)
    {
        const auto k = (size_t) std::lround (mode.freq / binWidth);
        // Keeps every index below in range: best may move one bin from k, and the peak test
        // reaches three further.
        if (k < 4 || k + 4 >= fftSize / 2)
            continue;
        // The mode's peak bin must be a peak of the spectrum, not the skirt of a louder neighbour.
        size_t best = k;
        // Bins are about 1.46 Hz wide, so 440 Hz lands at 300.4; the crest may sit in a
        // neighbouring bin.
        for (size_t j = k - 1; j <= k + 1; ++j)
            if (mag[j] > mag[best])
                best = j;
        bool isPeak = true;
        for (size_t j = best - 3; j <= best + 3; ++j)
            isPeak = isPeak && mag[j] <= mag[best];
        // A bin at 0.001 of the loudest is at -60 dB and passes; one at 0.0005 is at -66 dB and
        // fails.
        if (isPeak && 20.0 * std::log10 (mag[best] / loudest + 1.0e-9) >= -62.0)
            found.push_back ({ &mode, mag[best] });
    }
    // Loudest first, so the spacing test below keeps the louder of two close modes.
    std::stable_sort (found.begin(), found.end(), [] (const Found& a, const Found& b) { return a.magnitude > b.magnitude; });
    std::vector<Found> peaks;
    for (const auto& f : found)
    {
        if (peaks.size() == 64)
            break;
        bool apart = true;
        // 0.012 in log frequency is about 1.2%: 445 Hz is too close to 440 Hz, 446 Hz is not.
        for (const auto& kept : peaks)
            apart = apart && std::abs (std::log (f.mode->freq / kept.mode->freq)) >= 0.012;
        if (apart)
            peaks.push_back (f);
    }

    // Short spectra and the loudness of each frame.
    const int frames = available < 5120 ? 1 : std::min (240, (available - 4096) / 1024);
    std::vector<std::vector<double>> rows;
    std::vector<double> level;
    // Frames overlap by three quarters. A full 3 s gives (144000 - 4096) / 1024 = 136 of them;
    // under 5120 samples a single zero-padded frame has to do.
    for (int f = 0; f < frames; ++f)
    {
        const size_t start = (size_t) (s0 + 1024 * f);
        auto row = spectrum (x, start, 4096, 4096);
        for (auto& v : row)
            v = 20.0 * std::log10 (v + 1.0e-12);
        rows.push_back (std::move (row));
        double energy = 0.0;
        for (size_t i = 0; i < 4096 && start + i < (size_t) n; ++i)
            energy += (double) x[start + i] * x[start + i];
        level.push_back (10.0 * std::log10 (energy / 4096.0 + 1.0e-20));
    }

    // Overall ring time of the recording.
    const double top = *std::max_element (level.begin(), level.end());
    double overall = -1.0;
    for (int u = 0; u < frames; ++u)
        if (level[(size_t) u] < top - 40.0)
        {
            // Time to fall 40 dB, scaled by 60/40 to a 60 dB ring time.
            const double t = 1.5 * (1024.0 * u / sampleRate);
            if (t <= 0.05)
                overall = 0.05;
            else if (t < 8.0)
                overall = t;
            break;
        }
    if (overall < 0.0)
    {
        const double duration = 1024.0 * frames / sampleRate;
        const double drop = top - level[(size_t) frames - 1];
        // The level never fell 40 dB, so the drop is extrapolated: 30 dB over 2.9 s gives 5.8 s. A
        // drop of 3 dB or less is too flat to divide by.
        overall = std::clamp (drop > 3.0 ? duration * 60.0 / drop : 2.0 * duration, 0.2, 8.0);
    }
    out.overallRing = overall;
    const double fallback = 2.0 * available / sampleRate;
    const double cap = std::min (1.3 * overall, 30.0);

    struct Measured { const Mode* mode; double amp, ring, weight; };
    std::vector<Measured> measured;
    for (const auto& peak : peaks)
    {
        int bin = (int) std::nearbyint (peak.mode->freq * 4096.0 / sampleRate);
        // Keeps bin - 1 and bin + 1 inside the 2048 entries of a row.
        bin = bin >= 2046 ? 2046 : (bin < 2 ? 1 : bin);
        std::vector<double> track;
        for (const auto& row : rows)
            track.push_back (std::max ({ row[(size_t) bin - 1], row[(size_t) bin], row[(size_t) bin + 1] }));

        double ring = fallback;
        if (frames > 2)
        {
            // The fit ends with the first frame more than 40 dB below the start, so the noise
            // floor after it does not flatten the slope. At least three frames are used, which
            // frames > 2 guarantees exist.
            int m = frames;
            for (int u = 2; u < frames; ++u)
                if (track[(size_t) u - 1] < track[0] - 40.0)
                {
                    m = u;
                    break;
                }
            m = std::max (m, 3);
            double st = 0.0, sy = 0.0, sty = 0.0, stt = 0.0;
            for (int i = 0; i < m; ++i)
            {
                const double t = 1024.0 * i / sampleRate;
                st += t; sy += track[(size_t) i]; sty += t * track[(size_t) i]; stt += t * t;
            }
            // Least-squares slope in dB per second; -30 gives a ring of 2 s. Flat or rising tracks
            // keep the fallback.
            const double slope = (m * sty - st * sy) / std::max (m * stt - st * st, 1.0e-12);
            if (slope < -0.5)
                ring = -60.0 / slope;
        }
        ring = std::max (std::min (ring, cap), 0.02);

        // Decay time constant in samples: 6.9078 is ln 1000, the 60 dB amplitude ratio.
        const double c = ring / 6.9078 * sampleRate;
        // Sums window times decay, every fourth sample standing for four. Dividing by it stops
        // fast-decaying modes from reading too quiet; the constant factor left over cancels, as
        // amplitudes and weights are only compared with each other.
        double windowSum = 0.0;
        for (size_t i = 0; i < windowLength; i += 4)
            windowSum += 4.0 * (0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) (windowLength - 1)))
                       * std::exp (-(double) i / c);
        const double amp = peak.magnitude / std::max (windowSum, 1.0);
        // The weight follows the root of the mode's energy: amplitude 0.5 ringing 4 s equals
        // amplitude 1 ringing 1 s.
        measured.push_back ({ peak.mode, amp, ring, std::sqrt (ring) * amp });
    }

    std::stable_sort (measured.begin(), measured.end(), [] (const auto& a, const auto& b) { return a.weight > b.weight; });
    if ((int) measured.size() < count)
    {
        error = "only " + std::to_string (measured.size()) + " modes stand out";
        return false;
    }
    // Must follow the size check: growing the vector would add entries with null mode pointers,
    // which the next sort dereferences.
    measured.resize ((size_t) count);
    std::stable_sort (measured.begin(), measured.end(), [] (const auto& a, const auto& b) { return a.mode->freq < b.mode->freq; });

    // The fundamental as the analysis names it: the lowest strong mode at or above 55 Hz.
    double heaviest = 0.0, largestAmp = 0.0;
    for (const auto& m : measured)
    {
        heaviest = std::max (heaviest, m.weight);
        largestAmp = std::max (largestAmp, m.amp);
    }
    const Measured* fundamental = nullptr;
    // Relies on ascending order: the first match is the lowest. With a heaviest weight of 1, a
    // mode of weight 0.1 is passed over.
    for (const auto& m : measured)
        if (m.mode->freq >= 55.0 && m.weight >= 0.2 * heaviest)
        {
            fundamental = &m;
            break;
        }
    if (fundamental == nullptr || ! fundamental->mode->named)
    {
        error = fundamental == nullptr ? "no mode qualifies as the fundamental"
                                       : "the fundamental would be " + std::to_string (fundamental->mode->freq) + " Hz";
        return false;
    }

    out.fundamental = (float) fundamental->mode->freq;
    out.modes.clear();
    // Ratios divide by the stored float, so the fundamental's is exactly 1; weaker modes kept
    // below it get ratios under 1.
    for (const auto& m : measured)
        out.modes.push_back ({ (float) m.mode->freq / out.fundamental, (float) m.ring,
                               (float) (m.amp / largestAmp) });
    return true;
}

} // namespace partgen
