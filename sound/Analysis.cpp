#include "sound/Analysis.h"

#include "sound/FfmpegAudioFormat.h"
#include "sound/Pi.h"
#include "sound/RecordingChunks.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <vector>

namespace velk::morvast
{
namespace
{

// ---- the constants of the method -------------------------------------------------------------------------

constexpr double longestReadSeconds = 6.0;
constexpr double shortestSeconds = 0.08;
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 384000.0;    // anything above is a damaged or hostile header
constexpr double peakSearchSeconds = 2.0;
constexpr float silenceThreshold = 0.0001f;
constexpr double onsetSearchSeconds = 0.02;
constexpr float onsetFraction = 0.05f;
constexpr double residueRate = 48000.0;
constexpr double strikeSkipSeconds = 0.008;
constexpr double longestAnalysedSeconds = 3.0;
constexpr double leastRingSeconds = 0.04;
constexpr double longWindowSeconds = 1.5;
constexpr double lowestPeakHz = 35.0;
constexpr double highestPeakHz = 16000.0;
constexpr double highestPeakFraction = 0.45;
constexpr double localMeanHz = 60.0;
constexpr float peakFloorDb = -62.0f;
constexpr float peakAboveMeanDb = 7.0f;
constexpr double peakSeparation = 0.012;   // |ln (f1 / f2)|, about 21 cents
constexpr size_t mostPeaks = 64;
constexpr int frameOrder = 12;
constexpr int frameSize = 1 << frameOrder;
constexpr int frameHop = 1024;
constexpr int mostFrames = 240;
constexpr float fitRangeDb = 40.0f;
constexpr double lowestRingSeconds = 0.02;
constexpr double longestRingSeconds = 30.0;
constexpr double lnThousand = 6.9078;       // ring time to time constant
constexpr double lowestFundamentalHz = 55.0;
constexpr double fundamentalWeightFraction = 0.2;
// The part's text form reads ratios back only within this range; keeping to it makes a saved part sound
// as it did when it was made.
constexpr float lowestRatio = 0.01f;
constexpr float highestRatio = 400.0f;

int64_t wholeSamples (double seconds, double sampleRate)
{
    return (int64_t) std::floor (seconds * sampleRate);
}

double hann (int64_t i, int64_t length)
{
    return 0.5 - 0.5 * std::cos (twoPi * (double) i / (double) (length - 1));
}

struct Peak
{
    float frequency;
    float magnitude;   // linear FFT magnitude of the peak's bin
};

struct Mode
{
    float frequency, amplitude, decay, weight;
};

bool fail (juce::String& error, const char* text)
{
    error = text;
    return false;
}

bool stopRequested (const StopRequest& shouldStop)
{
    return shouldStop && shouldStop();
}

// ---- spectral peaks ---------------------------------------------------------------------------------------

// The ringing peaks of a long magnitude spectrum (`fftSize` / 2 bins), strongest first, none closer than
// the separation to a stronger one.
std::vector<Peak> findPeaks (const float* mag, int fftSize, double sampleRate)
{
    const int bins = fftSize / 2;
    const double binHz = sampleRate / fftSize;

    float largest = 1e-12f;
    for (int k = 0; k < bins; ++k)
        largest = std::max (largest, mag[k]);

    std::vector<float> db ((size_t) bins);
    for (int k = 0; k < bins; ++k)
        db[(size_t) k] = (float) (20.0 * std::log10 ((double) mag[k] / largest + 1e-9));

    const int halfWidth = std::max (8, (int) std::floor (localMeanHz / binHz));
    const int kMin = std::max (3, (int) std::floor (lowestPeakHz / binHz));
    const int kMax = std::min (bins - 4,
                               (int) std::floor (std::min (highestPeakFraction * sampleRate, highestPeakHz) / binHz));

    auto localMean = [&] (int k)
    {
        const int lo = std::max (0, k - halfWidth);
        const int hi = std::min (bins - 1, k + halfWidth);
        double sum = 0.0;
        for (int j = lo; j <= hi; j += 4)
            sum += db[(size_t) j];
        return sum / ((hi - lo) / 4 + 1);
    };

    std::vector<Peak> candidates;
    for (int k = kMin; k < kMax; ++k)
    {
        const float level = db[(size_t) k];
        if (level < peakFloorDb)
            continue;

        bool isMaximum = true;
        for (int j = k - 3; j <= k + 3 && isMaximum; ++j)
            isMaximum = j == k || db[(size_t) j] <= level;
        if (! isMaximum || (double) level < localMean (k) + peakAboveMeanDb)
            continue;

        const float below = db[(size_t) k - 1], above = db[(size_t) k + 1];
        const float curvature = below - 2.0f * level + above;
        float offset = 0.0f;
        if (std::abs (curvature) > 1e-6f)
            offset = std::clamp (0.5f * (below - above) / curvature, -0.5f, 0.5f);
        candidates.push_back ({ (float) (((double) k + offset) * binHz), mag[k] });
    }

    std::sort (candidates.begin(), candidates.end(),
               [] (const Peak& a, const Peak& b) { return a.magnitude > b.magnitude; });

    std::vector<Peak> kept;
    for (const auto& candidate : candidates)
    {
        const bool tooClose = std::any_of (kept.begin(), kept.end(), [&] (const Peak& other)
        {
            return std::abs (std::log ((double) candidate.frequency / other.frequency)) < peakSeparation;
        });
        if (! tooClose)
            kept.push_back (candidate);
        if (kept.size() == mostPeaks)
            break;
    }
    return kept;
}

// ---- the parts of the analysis ----------------------------------------------------------------------------

// Where the strike begins: walks back from the peak while the signal is still louder than a small fraction
// of it, for at most 20 ms.
int64_t findOnset (const float* x, int64_t peakIndex, float peakMagnitude, double sampleRate)
{
    const int64_t limit = wholeSamples (onsetSearchSeconds, sampleRate);
    const float quiet = onsetFraction * peakMagnitude;
    int64_t j = peakIndex;
    while (j > 1 && peakIndex - j < limit && std::abs (x[j - 1]) > quiet)
        --j;
    return j;
}

// The attack from the onset resampled to 48 kHz, faded over its last quarter and peak-normalised.
void takeResidue (const float* x, int64_t n, int64_t onset, double sampleRate, Part& part)
{
    const double step = sampleRate / residueRate;
    int length = 0;
    float largest = 1e-9f;
    for (int i = 0; i < Part::maxResidue; ++i)
    {
        const double position = i * step + (double) onset;
        const auto k = (int64_t) position;
        if (k + 1 >= n)
            break;
        const float value = (float) (x[k] + (double) (x[k + 1] - x[k]) * (position - (double) k));
        part.residue[i] = value;
        largest = std::max (largest, std::abs (value));
        length = i + 1;
    }

    if (length > 0)
    {
        const int fadeStart = 3 * length / 4;
        const int fadeLength = length / 4 + 1;
        for (int i = 0; i < length; ++i)
        {
            const float gain = i > fadeStart ? (float) (length - i) / (float) fadeLength : 1.0f;
            part.residue[i] *= gain / largest;
        }
    }
    part.residueLength = length;
}

// Overall ring time from the loudness of the short frames: how long the sound takes to fall 40 dB (scaled to
// 60 dB), or the fall over the whole stretch when it never does.
double overallRingTime (const std::vector<float>& level, double sampleRate)
{
    const int frames = (int) level.size();
    const float top = *std::max_element (level.begin(), level.end());

    for (int u = 0; u < frames; ++u)
    {
        if (level[(size_t) u] < top - fitRangeDb)
        {
            const double t = 1.5 * (frameHop * (double) u / sampleRate);
            if (t <= 0.05)
                return 0.05;
            if (t < 8.0)
                return t;
            break;
        }
    }

    const double duration = frameHop * (double) frames / sampleRate;
    const double drop = top - level[(size_t) frames - 1];
    const double ring = drop > 3.0 ? duration * 60.0 / drop : 2.0 * duration;
    return std::clamp (ring, 0.2, 8.0);
}

// Ring time of one mode from its level track: a least-squares line over the frames down to 40 dB below the
// first, or `fallback` when the track does not fall.
double modeRingTime (const std::vector<float>& track, double sampleRate, double fallback)
{
    const int frames = (int) track.size();
    if (frames <= 2)
        return fallback;

    int used = frames;
    for (int u = 2; u < frames; ++u)
    {
        if (track[(size_t) u - 1] < track[0] - fitRangeDb)
        {
            used = u;
            break;
        }
    }
    used = std::max (used, 3);

    double sumT = 0.0, sumY = 0.0, sumTY = 0.0, sumTT = 0.0;
    for (int i = 0; i < used; ++i)
    {
        const double t = frameHop * (double) i / sampleRate;
        const double y = track[(size_t) i];
        sumT += t;
        sumY += y;
        sumTY += t * y;
        sumTT += t * t;
    }
    const double slope = (used * sumTY - sumT * sumY) / std::max (used * sumTT - sumT * sumT, 1e-12);
    return slope < -0.5 ? -60.0 / slope : fallback;
}

// ---- the steps of one analysis ----------------------------------------------------------------------------

// The loudest sample within the first seconds: where the strike is.
struct Strike
{
    int64_t peakIndex = 0;
    float peak = 0.0f;
};

Strike findStrike (const float* x, int64_t searched)
{
    Strike strike;
    for (int64_t i = 0; i < searched; ++i)
    {
        if (std::abs (x[i]) > strike.peak)
        {
            strike.peak = std::abs (x[i]);
            strike.peakIndex = i;
        }
    }
    return strike;
}

// The stretch after the strike that is analysed: from `start`, `available` samples, of which the first
// `window` make the long spectrum.
struct Stretch
{
    int64_t start = 0;
    int64_t available = 0;
    int64_t window = 0;
};

// The magnitude spectrum of the long window (`fftSize` / 2 bins in front), Hann-windowed.
std::vector<float> longSpectrum (const float* x, const Stretch& stretch, int fftOrder)
{
    const int fftSize = 1 << fftOrder;
    std::vector<float> spectrum (2 * (size_t) fftSize, 0.0f);
    for (int64_t i = 0; i < stretch.window; ++i)
        spectrum[(size_t) i] = (float) (x[stretch.start + i] * hann (i, stretch.window));
    juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (spectrum.data(), true);
    return spectrum;
}

// The short frames' loudness, and each peak's level track through them (dB).
struct Tracks
{
    std::vector<float> level;
    std::vector<std::vector<float>> perPeak;
};

// Follows the peaks through the short frames. Only the three bins around each peak are ever looked at.
// False when a stop was requested.
bool trackPeaks (const float* x, int64_t n, double sampleRate, const Stretch& stretch, const std::vector<Peak>& peaks,
                 const StopRequest& shouldStop, Tracks& tracks)
{
    const int64_t available = stretch.available;
    const int frames = available < 5120 ? 1 : (int) std::min<int64_t> (mostFrames, (available - frameSize) / frameHop);
    std::vector<int> peakBin (peaks.size());
    for (size_t p = 0; p < peaks.size(); ++p)
    {
        const double bin = std::nearbyint ((double) peaks[p].frequency * frameSize / sampleRate);
        peakBin[p] = bin >= frameSize / 2 - 2 ? frameSize / 2 - 2 : bin < 2.0 ? 1 : (int) bin;
    }

    std::vector<float> frameWindow (frameSize);
    for (int i = 0; i < frameSize; ++i)
        frameWindow[(size_t) i] = (float) hann (i, frameSize);

    juce::dsp::FFT frameFft (frameOrder);
    std::vector<float> buffer (2 * frameSize);
    tracks.level.assign ((size_t) frames, 0.0f);
    tracks.perPeak.assign (peaks.size(), std::vector<float> ((size_t) frames));

    for (int f = 0; f < frames; ++f)
    {
        if (f % 16 == 0 && stopRequested (shouldStop))
            return false;

        const int64_t frameStart = stretch.start + (int64_t) frameHop * f;
        const int inside = (int) std::clamp<int64_t> (n - frameStart, 0, frameSize);
        double energy = 0.0;
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        for (int i = 0; i < inside; ++i)
        {
            const float sample = x[frameStart + i];
            energy += (double) sample * sample;
            buffer[(size_t) i] = sample * frameWindow[(size_t) i];
        }
        tracks.level[(size_t) f] = (float) (10.0 * std::log10 (energy / frameSize + 1e-20));

        frameFft.performFrequencyOnlyForwardTransform (buffer.data(), true);
        auto row = [&] (int k) { return (float) (20.0 * std::log10 ((double) buffer[(size_t) k] + 1e-12)); };
        for (size_t p = 0; p < peaks.size(); ++p)
        {
            const int b = peakBin[p];
            tracks.perPeak[p][(size_t) f] = std::max ({ row (b - 1), row (b), row (b + 1) });
        }
    }
    return true;
}

// Each peak's ring time (from its track, capped by the overall ring) and amplitude (its magnitude with
// the window's gain divided out); a mode whose numbers overflowed is left out.
std::vector<Mode> measureModes (const std::vector<Peak>& peaks, const Tracks& tracks, const Stretch& stretch,
                                double sampleRate)
{
    const double overall = overallRingTime (tracks.level, sampleRate);
    const double fallback = 2.0 * (double) stretch.available / sampleRate;
    const double cap = std::min (1.3 * overall, longestRingSeconds);

    std::vector<double> longWindow;   // every fourth sample of the long window
    for (int64_t i = 0; i < stretch.window; i += 4)
        longWindow.push_back (hann (i, stretch.window));

    std::vector<Mode> modes;
    for (size_t p = 0; p < peaks.size(); ++p)
    {
        double ring = modeRingTime (tracks.perPeak[p], sampleRate, fallback);
        ring = std::max (std::min (ring, cap), lowestRingSeconds);

        // The peak's magnitude is the decaying mode seen through the window: divide out the window's gain.
        const double timeConstant = ring / lnThousand * sampleRate;
        double gain = 0.0;
        for (size_t j = 0; j < longWindow.size(); ++j)
            gain += 4.0 * longWindow[j] * std::exp (-(double) (4 * j) / timeConstant);
        const double amplitude = peaks[p].magnitude / std::max (gain, 1.0);

        const Mode mode { peaks[p].frequency, (float) amplitude, (float) ring, (float) (std::sqrt (ring) * amplitude) };
        if (std::isfinite (mode.weight) && mode.amplitude > 0.0f)   // overflowing input must not name a mode
            modes.push_back (mode);
    }
    return modes;
}

// Keeps the weightiest modes in order of frequency, names the fundamental (the lowest weighty mode at
// or above the lowest fundamental, else the lowest weighty one) and writes them into the part.
void writeModes (std::vector<Mode> modes, Part& part)
{
    std::sort (modes.begin(), modes.end(), [] (const Mode& a, const Mode& b) { return a.weight > b.weight; });
    if (modes.size() > (size_t) Part::maxModes)
        modes.resize ((size_t) Part::maxModes);
    std::sort (modes.begin(), modes.end(), [] (const Mode& a, const Mode& b) { return a.frequency < b.frequency; });

    float largestWeight = 0.0f, largestAmplitude = 0.0f;
    for (const auto& mode : modes)
    {
        largestWeight = std::max (largestWeight, mode.weight);
        largestAmplitude = std::max (largestAmplitude, mode.amplitude);
    }

    const float threshold = (float) fundamentalWeightFraction * largestWeight;
    const Mode* fundamental = nullptr;
    for (const auto& mode : modes)
        if (fundamental == nullptr && mode.frequency >= lowestFundamentalHz && mode.weight >= threshold)
            fundamental = &mode;
    for (const auto& mode : modes)
        if (fundamental == nullptr && mode.weight >= threshold)
            fundamental = &mode;

    part.fundamental = fundamental->frequency;
    part.numModes = (int) modes.size();
    for (size_t m = 0; m < modes.size(); ++m)
    {
        part.ratio[m] = std::clamp (modes[m].frequency / part.fundamental, lowestRatio, highestRatio);
        part.decay[m] = modes[m].decay;
        part.amp[m] = modes[m].amplitude / largestAmplitude;
    }
}

// The whole analysis of a mono signal: the strike and its residue, the long spectrum's peaks, their
// tracks through the short frames, their ring times and amplitudes, and the part they make.
bool analyseUnguarded (const float* x, int64_t n, double sampleRate, Part& part, juce::String& error,
                       const StopRequest& shouldStop)
{
    if (! std::isfinite (sampleRate) || sampleRate > highestRate)
        return fail (error, analysisText::notReadable);
    if (sampleRate < lowestRate || n < wholeSamples (shortestSeconds, sampleRate))
        return fail (error, analysisText::tooShort);

    const int64_t searched = std::min (n, wholeSamples (peakSearchSeconds, sampleRate));
    const Strike strike = findStrike (x, searched);
    if (searched <= 0 || strike.peak < silenceThreshold)
        return fail (error, analysisText::silent);

    const int64_t onset = findOnset (x, strike.peakIndex, strike.peak, sampleRate);

    part = Part {};
    takeResidue (x, n, onset, sampleRate, part);

    Stretch stretch;
    stretch.start = std::min (onset + wholeSamples (strikeSkipSeconds, sampleRate), n - 1);
    stretch.available = std::min (n - stretch.start, wholeSamples (longestAnalysedSeconds, sampleRate));
    if (stretch.available < wholeSamples (leastRingSeconds, sampleRate))
        return fail (error, analysisText::nothingRings);

    const int fftOrder = sampleRate <= 60000.0 ? 15 : 16;
    const int fftSize = 1 << fftOrder;
    stretch.window = std::min ({ stretch.available, wholeSamples (longWindowSeconds, sampleRate), (int64_t) fftSize });

    const std::vector<float> spectrum = longSpectrum (x, stretch, fftOrder);
    if (stopRequested (shouldStop))
        return fail (error, analysisText::stopped);

    const std::vector<Peak> peaks = findPeaks (spectrum.data(), fftSize, sampleRate);
    if (peaks.empty())
        return fail (error, analysisText::onlyNoise);

    Tracks tracks;
    if (! trackPeaks (x, n, sampleRate, stretch, peaks, shouldStop, tracks))
        return fail (error, analysisText::stopped);

    std::vector<Mode> modes = measureModes (peaks, tracks, stretch, sampleRate);
    if (modes.empty())
        return fail (error, analysisText::onlyNoise);

    writeModes (std::move (modes), part);
    error = {};
    return true;
}

// ---- reading the file -------------------------------------------------------------------------------------

// A recording's bytes for as long as the job still wants them. Once the job is asked to stop, every read
// gives nothing, every seek fails and the stream stands at its end, so whichever reader is at work (a
// header walk, a decoder's loop, the count of a compressed file's frames) comes to its end at its next read
// instead of reading on. Standing at the end matters to the loops that run until the position passes a
// chunk's end: with reads that give nothing and a position that never moves they would run for good.
class StoppableStream final : public juce::InputStream
{
public:
    StoppableStream (std::unique_ptr<juce::InputStream> from, const StopRequest& stop)
        : source (std::move (from)), shouldStop (stop)
    {
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return stopped() || source->isExhausted(); }
    int read (void* destination, int bytes) override { return stopped() ? 0 : source->read (destination, bytes); }
    juce::int64 getPosition() override { return stopped() ? source->getTotalLength() : source->getPosition(); }
    bool setPosition (juce::int64 position) override { return ! stopped() && source->setPosition (position); }

private:
    bool stopped()
    {
        isStopped = isStopped || stopRequested (shouldStop);
        return isStopped;
    }

    std::unique_ptr<juce::InputStream> source;
    const StopRequest& shouldStop;   // the job's, which outlives every reader it opens
    bool isStopped = false;
};

// Opens the first reader that claims the file's extension and can read it.
struct OpenedRecording
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool compressed = true;
};

OpenedRecording openRecording (const juce::File& file, juce::AudioFormatManager& formats, const StopRequest& shouldStop)
{
    if (! chunksFitFile (file, shouldStop))
        return {};
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        if (stopRequested (shouldStop))
            return {};
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        auto opened = openSoundOnly (file);
        if (opened == nullptr)
            continue;
        auto stream = std::make_unique<StoppableStream> (std::move (opened), shouldStop);
        // The format deletes the stream when it cannot read it, and owns it through its reader otherwise.
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return { std::unique_ptr<juce::AudioFormatReader> (reader), format->isCompressed() };
    }
    return {};
}

bool analyseFileUnguarded (const juce::File& file, Part& part, juce::String& error, const StopRequest& shouldStop)
{
    // Only a regular file is opened: opening a FIFO or a device may wait for good (a FIFO waits for a
    // writer), and neither holds a recording.
    std::error_code notThere;
    if (file == juce::File() || ! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), notThere))
        return fail (error, analysisText::notReadable);

    std::vector<float> mono;
    double sampleRate = 0.0;
    {
        juce::AudioFormatManager formats;
        registerRecordingFormats (formats);
        auto [reader, compressed] = openRecording (file, formats, shouldStop);
        if (stopRequested (shouldStop))
            return fail (error, analysisText::stopped);

        // Nothing the header says may size an allocation before it has been checked.
        if (reader == nullptr || reader->numChannels == 0 || ! std::isfinite (reader->sampleRate)
            || reader->sampleRate > highestRate)
            return fail (error, analysisText::notReadable);

        sampleRate = reader->sampleRate;
        if (sampleRate < lowestRate)
            return fail (error, analysisText::tooShort);

        int64_t n = std::min<int64_t> (std::max<int64_t> (reader->lengthInSamples, 0),
                                       wholeSamples (longestReadSeconds, sampleRate));
        // Uncompressed data cannot hold more frames than the file has bytes for.
        if (! compressed && reader->bitsPerSample > 0)
            n = std::min<int64_t> (n, file.getSize() * 8 / ((int64_t) reader->bitsPerSample * reader->numChannels));
        if (n < wholeSamples (shortestSeconds, sampleRate))
            return fail (error, analysisText::tooShort);

        const int channels = (int) std::min (reader->numChannels, 2u);
        mono.assign ((size_t) n, 0.0f);
        std::vector<float> second (channels > 1 ? (size_t) n : 0, 0.0f);
        float* destinations[2] = { mono.data(), second.data() };

        constexpr int chunk = 1 << 16;
        for (int64_t at = 0; at < n; at += chunk)
        {
            if (stopRequested (shouldStop))
                return fail (error, analysisText::stopped);
            const int count = (int) std::min<int64_t> (chunk, n - at);
            float* chunkDestinations[2] = { destinations[0] + at, channels > 1 ? destinations[1] + at : nullptr };
            if (! reader->read (chunkDestinations, channels, at, count))
                for (int c = 0; c < channels; ++c)
                    std::fill_n (chunkDestinations[c], count, 0.0f);   // undeliverable samples count as 0
        }

        double sum = 0.0;
        // A sample that is not a number (a damaged float file) counts as one the reader could not deliver.
        auto readable = [] (float sample) { return std::isfinite (sample) ? sample : 0.0f; };
        for (size_t i = 0; i < mono.size(); ++i)
        {
            float mixed = 0.0f + readable (mono[i]) / (float) channels;
            if (channels > 1)
                mixed += readable (second[i]) / (float) channels;
            mono[i] = mixed;
            sum += mixed;
        }
        const auto mean = (float) (sum / (double) n);
        for (auto& sample : mono)
            sample -= mean;
    }   // the reader and the second channel are released here

    return analyseUnguarded (mono.data(), (int64_t) mono.size(), sampleRate, part, error, shouldStop);
}

} // namespace

bool analyse (const float* signal, int64_t numSamples, double sampleRate, Part& part, juce::String& error,
              const StopRequest& shouldStop)
{
    try
    {
        if (signal == nullptr)
            numSamples = 0;
        return analyseUnguarded (signal, numSamples, sampleRate, part, error, shouldStop);
    }
    // Not a catch-all: a thread ended by force would unwind through here, and that unwinding must go on.
    catch (const std::exception&)
    {
        // Only a failed allocation can get here: the signal was too large to be a recording.
        return fail (error, analysisText::notReadable);
    }
}

bool analyseFile (const juce::File& file, Part& part, juce::String& error, const StopRequest& shouldStop)
{
    try
    {
        return analyseFileUnguarded (file, part, error, shouldStop);
    }
    // Not a catch-all: a thread ended by force would unwind through here, and that unwinding must go on.
    catch (const std::exception&)
    {
        // A reader that throws, or a buffer that cannot be had: either way the file cannot be read.
        return fail (error, analysisText::notReadable);
    }
}

} // namespace velk::morvast
