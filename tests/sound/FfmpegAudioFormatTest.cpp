/*
 * Checks decoding through FFmpeg against recordings made on the spot: a two-channel signal is
 * synthesised, encoded into a file, opened again and compared with the source in pitch, level and
 * timing. Other tests cover the order in which formats are registered, reads at scattered
 * positions, and the refusal of content that is not audio. A null reader is how the format
 * refuses, so tests that go on to read stop when they get one.
 */
#include "sound/FfmpegAudioFormat.h"
#include "sound/RecordingFixtures.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

using namespace velk::morvast;

namespace
{

// Each channel has its own pitch, 440 and 660 Hz, so swapped or mixed channels show up in the
// comparison.
fixtures::Recording twoTones (double seconds, double sampleRate)
{
    return { sampleRate,
             { fixtures::strike ({ { 440.0, 0.5, 2.0 } }, seconds, sampleRate, 0.0),
               fixtures::strike ({ { 660.0, 0.4, 1.0 } }, seconds, sampleRate, 0.0) } };
}

std::unique_ptr<juce::AudioFormatReader> openWithFfmpeg (const juce::File& file)
{
    // The format object is gone when this returns, so the reader must not depend on it. The true
    // passes on ownership of the released stream even on failure: the format deletes it if no
    // reader can be made.
    FfmpegAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}

// Frequency of the strongest bin of a 8192-point spectrum of `x` from `start`.
double dominantHz (const std::vector<float>& x, size_t start, double sampleRate)
{
    // A bin is sampleRate / 8192 wide, 5.38 Hz at 44100, so 440 Hz lies nearest bin 82 and comes
    // out as 441.4 Hz. The buffer has twice the size because the transform works in place and
    // needs the room.
    constexpr int order = 13, size = 1 << order;
    std::vector<float> buffer (2 * size, 0.0f);
    for (int i = 0; i < size && start + (size_t) i < x.size(); ++i)
        buffer[(size_t) i] = x[start + (size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / (size - 1)));
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (buffer.data(), true);
    // Bin 0 is left out so that a constant offset cannot win.
    const auto top = std::max_element (buffer.begin() + 1, buffer.begin() + size / 2);
    return (double) (top - buffer.begin()) * sampleRate / size;
}

} // namespace

TEST (FfmpegAudioFormat, ComesAfterTheFrameworkFormats)
{
    // A manager tries its formats in order, so with FFmpeg last, files the framework can read stay
    // with its own readers.
    juce::AudioFormatManager formats;
    registerRecordingFormats (formats);
    ASSERT_EQ (formats.getNumKnownFormats(), 5);
    EXPECT_NE (dynamic_cast<juce::WavAudioFormat*> (formats.getKnownFormat (0)), nullptr);
    EXPECT_NE (dynamic_cast<juce::AiffAudioFormat*> (formats.getKnownFormat (1)), nullptr);
    EXPECT_NE (dynamic_cast<juce::FlacAudioFormat*> (formats.getKnownFormat (2)), nullptr);
    EXPECT_NE (dynamic_cast<juce::OggVorbisAudioFormat*> (formats.getKnownFormat (3)), nullptr);
    auto* ffmpeg = formats.getKnownFormat (4);
    ASSERT_NE (dynamic_cast<FfmpegAudioFormat*> (ffmpeg), nullptr);
    for (const char* name : { "a.mp3", "a.M4A", "a.caf", "a.aac" })
        EXPECT_TRUE (ffmpeg->canHandleFile (juce::File ("/tmp").getChildFile (name))) << name;
    EXPECT_FALSE (ffmpeg->canHandleFile (juce::File ("/tmp/a.txt")));
}

TEST (FfmpegAudioFormat, ReadsEncodedRecordings)
{
    struct Case { const char* file; const char* muxer; const char* encoder; float tolerance; };
    // ALAC is lossless, so only one 16-bit step is allowed; MP3 and AAC alter the samples and get
    // 0.05.
    const Case cases[] {
        { "tones.caf", "caf", "alac", 1.0f / 32768.0f },
        { "tones.mp3", "mp3", "libmp3lame", 0.05f },
        { "tones.m4a", "ipod", "aac", 0.05f },
    };
    const double rate = 44100.0;
    const auto source = twoTones (2.0, rate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto file = fixtures::folder().getChildFile (c.file);
        ASSERT_TRUE (fixtures::encodeWithFfmpeg (file, c.muxer, c.encoder, source, 192000));
        const auto reader = openWithFfmpeg (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, rate);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_TRUE (reader->usesFloatingPointData);
        // Lossy encoders pad to whole frames; the priming they add is trimmed where the file says how much.
        EXPECT_NEAR ((double) reader->lengthInSamples, (double) source.length(), 2048.0);

        juce::AudioBuffer<float> decoded (2, (int) source.length());
        ASSERT_TRUE (reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true));
        for (int ch = 0; ch < 2; ++ch)
        {
            std::vector<float> x (decoded.getReadPointer (ch), decoded.getReadPointer (ch) + decoded.getNumSamples());
            EXPECT_NEAR (dominantHz (x, 4410, rate), ch == 0 ? 440.0 : 660.0, 6.0) << ch;
            // Level and alignment: the decoded samples follow the source where the codec keeps time.
            double error = 0.0;
            // A decoder that starts late could still pass the pitch check, so the samples are
            // compared one by one as well. The first 4410, 0.1 s, are left out.
            for (size_t i = 4410; i < 4410 + 8192; ++i)
                error = std::max (error, (double) std::abs (x[i] - source.channels[(size_t) ch][i]));
            EXPECT_LE (error, c.tolerance) << ch;
        }
    }
}

TEST (FfmpegAudioFormat, ReadsAnyPositionInAnyOrder)
{
    const auto source = twoTones (1.5, 48000.0);
    const auto file = fixtures::folder().getChildFile ("order.caf");
    ASSERT_TRUE (fixtures::encodeWithFfmpeg (file, "caf", "alac", source));
    const auto reader = openWithFfmpeg (file);
    ASSERT_NE (reader, nullptr);
    // ALAC pads its last packet; the padding reads as silence.
    ASSERT_GE (reader->lengthInSamples, source.length());
    ASSERT_LT (reader->lengthInSamples, source.length() + 4096);

    // Later, earlier, overlapping and past-the-end reads all give the source (zeros past the end).
    for (const juce::int64 start : { (juce::int64) 30000, (juce::int64) 100, (juce::int64) 29000, (juce::int64) 71000, (juce::int64) 100 })
    {
        // The source has 72000 samples. The block at 71000 crosses its end, so its last 1000
        // samples must be zero; the one at 29000 overlaps the block read at 30000; and 100 is read
        // again last, after the read past the end.
        juce::AudioBuffer<float> block (2, 2000);
        reader->read (&block, 0, 2000, start, true, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2000; i += 7)
            {
                const auto at = (size_t) (start + i);
                const float expected = at < (size_t) source.length() ? source.channels[(size_t) ch][at] : 0.0f;
                ASSERT_NEAR (block.getSample (ch, i), expected, 1.0f / 32768.0f) << start << " " << i;
            }
    }
}

TEST (FfmpegAudioFormat, RefusesWhatIsNoRecordingAndLeavesTheStreamToItsOwner)
{
    struct Case { const char* what; juce::String content; };
    const Case cases[] {
        { "text", "these are my notes, not a recording" },
        { "empty", "" },
        // Playlists and concatenation scripts name other files: never followed.
        { "playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n" },
        { "concat script", "ffconcat version 1.0\nfile '/etc/passwd'\n" },
    };
    FfmpegAudioFormat format;
    for (const auto& c : cases)
    {
        // The stream sits on the stack and points at the text without copying it. Passing false
        // below tells the format not to delete it on failure, and the rewind afterwards uses it
        // once more.
        juce::MemoryInputStream stream (c.content.toRawUTF8(), c.content.getNumBytesAsUTF8(), false);
        EXPECT_EQ (format.createReaderFor (&stream, false), nullptr) << c.what;
        EXPECT_TRUE (stream.setPosition (0)) << c.what;   // still ours, still alive
    }
}
