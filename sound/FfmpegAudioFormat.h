#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace velk::morvast
{

// Reads the compressed and container formats that the framework's own readers do not (MP3, M4A, CAF and
// whatever else FFmpeg's libraries decode) as 32-bit float samples. Reading only: it makes no writers.
// The file's data come only through the given stream; nothing inside a file can make it open another.
class FfmpegAudioFormat final : public juce::AudioFormat
{
public:
    FfmpegAudioFormat();
    ~FfmpegAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};

// The readers a recording is opened with, in the order they are tried: WAV, AIFF, FLAC, Ogg Vorbis, then
// the FFmpeg reader for everything else.
void registerRecordingFormats (juce::AudioFormatManager& formats);

} // namespace velk::morvast
