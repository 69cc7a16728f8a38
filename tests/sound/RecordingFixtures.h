#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Recordings made at test time: synthesised struck objects, written through the framework's writers,
// FFmpeg's encoders, or byte by byte where a test needs chunks no writer makes.
namespace fixtures
{

struct Recording
{
    double sampleRate = 48000.0;
    std::vector<std::vector<float>> channels;   // at least one

    int64_t length() const { return channels.empty() ? 0 : (int64_t) channels[0].size(); }
};

// One ringing mode of a synthesised strike: frequency, starting amplitude and ring time (to −60 dB).
struct ModeSpec
{
    double hz, amp, ring;
};

// A strike at `leadSeconds` (silence before it) ringing with the given modes until `seconds`. Each mode
// starts at the top of its cosine, so the strike's first sample is its loudest.
std::vector<float> strike (const std::vector<ModeSpec>& modes, double seconds, double sampleRate,
                           double leadSeconds = 0.05);

Recording mono (std::vector<float> samples, double sampleRate);

// Where the fixtures go: a folder in the test's scratch home.
juce::File folder();

// Writes with one of the framework's writers (WAV, AIFF, FLAC, Ogg); false when it could not.
bool writeWithJuce (juce::AudioFormat& format, const juce::File& file, const Recording& recording,
                    int bitsPerSample, int qualityIndex = 0);

// Encodes with FFmpeg's libraries: muxer ("mp3", "ipod", "caf"), encoder ("libmp3lame", "aac", "alac") and
// bit rate (0 for the encoder's default). False when that encoder or muxer is missing or fails.
bool encodeWithFfmpeg (const juce::File& file, const char* muxer, const char* encoder, const Recording& recording,
                       int64_t bitRate = 0);

// Pieces of a WAV written byte by byte: the `fmt ` chunk of 16-bit PCM (its numbers whatever the case gives),
// and samples as 16-bit little-endian words.
void writeFormat16 (juce::OutputStream& out, uint32_t sampleRate = 48000, uint16_t channels = 1);
void writeSamples16 (juce::OutputStream& out, const std::vector<float>& samples);

// A 16-bit mono WAV at 48 kHz, built byte by byte: the format, then `before` (whole chunks, written as
// they are), the samples, then a chunk `after` that claims `afterStated` bytes and holds 100. As RF64 the
// sizes go into a `ds64` chunk and the headers say 0xFFFFFFFF; as plain RIFF the same room is a JUNK
// chunk, as the framework's writer leaves it.
juce::MemoryBlock wav (bool rf64, const juce::MemoryBlock& before, const std::vector<float>& samples,
                       const char* after = nullptr, uint32_t afterStated = 0);

// A `cue ` chunk of `points` cue points, each at its own sample.
juce::MemoryBlock cueChunk (int points);

// A `LIST` chunk of kind `adtl` holding `labels` two-letter labels.
juce::MemoryBlock labelList (int labels);

} // namespace fixtures
