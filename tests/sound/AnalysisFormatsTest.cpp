/*
 * Checks how analyseFile copes with the containers and headers a recording can arrive in. One
 * synthetic strike is written through JUCE or ffmpeg in several formats, and the modes read back
 * are compared with those of a 32-bit WAV. Small builders then put together WAV, AIFF and CAF
 * bytes by hand, so that a header can state rates, lengths and chunk sizes its data does not bear
 * out. Those cases expect a given error text, or a part made from the samples that are really
 * there. The last test turns to what kind of file is opened, with a FIFO and a symbolic link. All
 * tests write into the fixtures folder, so their file names must stay distinct.
 */
#include "sound/Analysis.h"
#include "sound/RecordingFixtures.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velk::morvast;
using fixtures::ModeSpec;

namespace
{

// Peaks below full scale, so the integer formats do not clip the strike.
const std::vector<ModeSpec> bar { { 210.0, 0.45, 1.6 }, { 578.8, 0.27, 0.9 }, { 1134.8, 0.18, 0.5 } };

// Three seconds at 48 kHz with the right channel at 0.7 of the left. The channels differ only in
// level, so both hold the same modes and ring times.
fixtures::Recording stereoBar()
{
    auto left = fixtures::strike (bar, 3.0, 48000.0);
    auto right = left;
    for (auto& s : left)
        s *= 0.7f;
    return { 48000.0, { left, right } };
}

// hz and ring are multiplied by the reference value before comparing, while amp is used directly
// as the allowed difference between two amplitudes.
struct Tolerance
{
    double hz, ring, amp;   // relative
};

// One output format: the file name, how to write it and how close its modes must come to the
// reference.
struct FormatCase
{
    const char* file;
    std::function<bool (const juce::File&, const fixtures::Recording&)> write;
    // A reference, not a copy: the Tolerance must outlive the case, and the test compares its
    // address to tell lossless cases from lossy ones.
    const Tolerance& tolerance;
};

// Binds a JUCE format and its settings into the signature FormatCase expects. The lambda keeps its
// own shared_ptr, so the format lives as long as the case does.
std::function<bool (const juce::File&, const fixtures::Recording&)> juceWriter (std::shared_ptr<juce::AudioFormat> format,
                                                                              int bits, int quality = 0)
{
    return [=] (const juce::File& f, const fixtures::Recording& r) { return fixtures::writeWithJuce (*format, f, r, bits, quality); };
}

// Same signature as juceWriter, but encoding through ffmpeg. Only the pointers to the two names
// are captured, so callers must pass strings that outlive the lambda, such as literals.
std::function<bool (const juce::File&, const fixtures::Recording&)> ffmpegWriter (const char* muxer, const char* encoder,
                                                                                int64_t bitRate)
{
    return [=] (const juce::File& f, const fixtures::Recording& r) { return fixtures::encodeWithFfmpeg (f, muxer, encoder, r, bitRate); };
}

// Analyses a file and records a failure with its name and error text, without ending the test. The
// result is returned so that the caller decides: ASSERT_TRUE stops there, a plain if can go on to
// the next file.
bool analyseThe (const juce::File& file, Part& part)
{
    juce::String error;
    const bool ok = analyseFile (file, part, error);
    EXPECT_TRUE (ok) << file.getFileName() << ": " << error;
    return ok;
}

} // namespace

TEST (AnalysisFormats, EveryFormatReadsTheSameModes)
{
    const auto recording = stereoBar();
    Part reference;
    // The reference takes the same path through a file as the other formats, at 32 bits, so that a
    // difference comes from the format and not from the route.
    ASSERT_TRUE (fixtures::writeWithJuce (*std::make_shared<juce::WavAudioFormat>(),
                                          fixtures::folder().getChildFile ("reference.wav"), recording, 32));
    ASSERT_TRUE (analyseThe (fixtures::folder().getChildFile ("reference.wav"), reference));
    // The comparison below is only worth something if the reference holds exactly the three modes
    // of the bar.
    ASSERT_EQ (reference.numModes, 3);

    // For the 210 Hz mode 1e-4 allows 0.021 Hz, and for its ring of 1.6 s 0.002 allows about 3 ms.
    // The lossy limits are ten times as wide: 0.21 Hz and 32 ms.
    const Tolerance lossless { 1e-4, 0.002, 0.002 };
    const Tolerance lossy { 1e-3, 0.02, 0.02 };
    // ALAC is lossless, so the CAF file is held to the strict limits although ffmpeg writes it.
    // Each case refers to one of the two tolerances above, which therefore have to be declared
    // first.
    const std::vector<FormatCase> cases {
        { "bar16.wav", juceWriter (std::make_shared<juce::WavAudioFormat>(), 16), lossless },
        { "bar24.wav", juceWriter (std::make_shared<juce::WavAudioFormat>(), 24), lossless },
        { "bar.aiff", juceWriter (std::make_shared<juce::AiffAudioFormat>(), 16), lossless },
        { "bar.flac", juceWriter (std::make_shared<juce::FlacAudioFormat>(), 24), lossless },
        { "bar.ogg", juceWriter (std::make_shared<juce::OggVorbisAudioFormat>(), 16, 8), lossy },
        { "bar.caf", ffmpegWriter ("caf", "alac", 0), lossless },
        { "bar.mp3", ffmpegWriter ("mp3", "libmp3lame", 192000), lossy },
        { "bar.m4a", ffmpegWriter ("ipod", "aac", 192000), lossy },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto file = fixtures::folder().getChildFile (c.file);
        ASSERT_TRUE (c.write (file, recording));
        Part part;
        // The failure is already recorded by analyseThe. Going on to the next format shows in one
        // run which of them fail.
        if (! analyseThe (file, part))
            continue;
        EXPECT_NEAR (part.fundamental, reference.fundamental, c.tolerance.hz * reference.fundamental);

        // Every mode of the reference is found; a lossy codec's noise may add only faint ones.
        std::vector<bool> matched ((size_t) part.numModes, false);
        // Walks the reference modes and looks each one up in the part by frequency, not by index,
        // because an extra faint mode would shift the indices.
        for (int r = 0; r < reference.numModes; ++r)
        {
            // Compared in hertz, since a ratio alone also carries the error of the part's own
            // fundamental.
            const double hz = reference.ratio[r] * reference.fundamental;
            // The last match wins, but two are not expected: the widest window, 0.1 %, is under 2
            // cents, and the analysis keeps only the stronger of two peaks closer than 21 cents.
            int found = -1;
            for (int m = 0; m < part.numModes; ++m)
                if (std::abs (part.ratio[m] * part.fundamental / hz - 1.0) < c.tolerance.hz)
                    found = m;
            // Has to end the test on a miss, because found is used as an index right below.
            ASSERT_GE (found, 0) << hz;
            matched[(size_t) found] = true;
            EXPECT_NEAR (part.decay[found], reference.decay[r], c.tolerance.ring * reference.decay[r]) << hz;
            EXPECT_NEAR (part.amp[found], reference.amp[r], c.tolerance.amp) << hz;
        }
        for (int m = 0; m < part.numModes; ++m)
        {
            // What is left over belongs to no reference mode. It may reach at most a hundredth of
            // the strongest mode, whose amplitude is 1.
            if (! matched[(size_t) m])
            {
                EXPECT_LT (part.amp[m], 0.01f) << part.ratio[m] * part.fundamental;
            }
        }
        // Compares addresses, not values, which works because the case holds a reference to the
        // local object. A lossless format may not add even a faint mode.
        if (&c.tolerance == &lossless)
        {
            EXPECT_EQ (part.numModes, reference.numModes);
        }
    }
}

namespace
{

// A minimal PCM WAV header (16-bit) followed by `samples`; the header's numbers are whatever the case gives.
juce::MemoryBlock craftWav (uint32_t sampleRate, uint16_t channels, uint32_t dataBytes, const std::vector<float>& samples)
{
    juce::MemoryOutputStream out;
    // The 36 bytes are "WAVE" (4), the format chunk (24) and the data chunk's header (8). A stated
    // size of 0xfffffff0 plus 36 would wrap round to 20, so the sum is capped at the largest
    // 32-bit value.
    const uint32_t riffBytes = dataBytes > 0xffffffffu - 36 ? 0xffffffffu : dataBytes + 36;
    out.write ("RIFF", 4);
    // writeInt takes a signed int; the cast keeps the 32 bits, so sizes above 2 GB reach the file
    // as given.
    out.writeInt ((int) riffBytes);
    out.write ("WAVE", 4);
    fixtures::writeFormat16 (out, sampleRate, channels);
    out.write ("data", 4);
    // The stated size comes from the caller and is not checked against samples, which is what lets
    // a case claim more than it holds.
    out.writeInt ((int) dataBytes);
    fixtures::writeSamples16 (out, samples);
    return out.getMemoryBlock();
}

// An AIFF header whose sample rate is any double (stored as an 80-bit extended float).
juce::MemoryBlock craftAiff (double sampleRate, uint32_t frames, const std::vector<float>& samples)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // Counts "AIFF" (4), the COMM chunk (8 + 18), the SSND chunk's header with its two leading
    // fields (8 + 8), and two bytes for each sample.
    out.writeIntBigEndian ((int) (4 + 26 + 16 + 2 * samples.size()));
    out.write ("AIFFCOMM", 8);
    // COMM holds 2 bytes of channels, 4 of frames, 2 of bits and 10 of sample rate, 18 in all.
    out.writeIntBigEndian (18);
    out.writeShortBigEndian (1);
    // The frame count is the case's claim and need not match the samples written below.
    out.writeIntBigEndian ((int) frames);
    out.writeShortBigEndian (16);
    int exponent = 0;
    const double mantissa = std::frexp (sampleRate, &exponent);   // sampleRate = mantissa × 2^exponent
    // frexp gives a mantissa from 0.5 up to 1, while the 80-bit format counts from 1 up to 2,
    // hence the minus one. For 48000 the exponent is 16, and 16383 + 15 is stored.
    out.writeShortBigEndian ((short) (16383 + exponent - 1));
    // Scaling by 2^64 moves the leading one into the top bit, which this format stores explicitly.
    // The mantissa stays below 1, so the product fits an unsigned 64-bit integer; this holds for
    // positive, finite rates only.
    out.writeInt64BigEndian ((juce::int64) (uint64_t) std::ldexp (mantissa, 64));
    out.write ("SSND", 4);
    // The chunk's size includes the offset and block size fields, four zero bytes each, that come
    // before the samples.
    out.writeIntBigEndian ((int) (8 + 2 * samples.size()));
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    for (float s : samples)
        out.writeShortBigEndian ((short) std::lrint (s * 32767.0f));
    return out.getMemoryBlock();
}

// A CAF file of 16-bit PCM whose sample rate (a 64-bit float) is whatever the case gives.
juce::MemoryBlock craftCaf (double sampleRate, const std::vector<float>& samples)
{
    juce::MemoryOutputStream out;
    out.write ("caff", 4);
    out.writeShortBigEndian (1);
    out.writeShortBigEndian (0);
    out.write ("desc", 4);
    // The description is 32 bytes: 8 for the rate, then six fields of 4 bytes.
    out.writeInt64BigEndian (32);
    out.writeDoubleBigEndian (sampleRate);
    out.write ("lpcm", 4);
    out.writeIntBigEndian (0);   // big-endian integers
    out.writeIntBigEndian (2);   // bytes per packet
    out.writeIntBigEndian (1);   // frames per packet
    out.writeIntBigEndian (1);   // channels
    out.writeIntBigEndian (16);
    out.write ("data", 4);
    out.writeInt64BigEndian (-1);   // runs to the end of the file
    // The data chunk opens with a 4-byte edit count, and the samples start after it.
    out.writeIntBigEndian (0);
    for (float s : samples)
        out.writeShortBigEndian ((short) std::lrint (s * 32767.0f));
    return out.getMemoryBlock();
}

} // namespace

TEST (AnalysisFormats, CraftedHeadersFailCleanly)
{
    const auto ring = fixtures::strike (bar, 1.0, 48000.0);
    // Two bytes for each 16-bit mono sample: the honest size, used where the rate or the channel
    // count is the odd value.
    const auto dataBytes = (uint32_t) (2 * ring.size());

    struct Case { const char* name; juce::MemoryBlock bytes; const char* text; };
    // Most cases must be refused as not readable. The 4000 Hz file and the one with 480 real
    // samples must get the text for a recording that is too short instead, so the header alone
    // does not turn them away.
    const Case cases[] {
        { "huge-rate.wav", craftWav (2000000000u, 1, dataBytes, ring), analysisText::notReadable },
        { "just-above-limit.wav", craftWav (384001u, 1, dataBytes, ring), analysisText::notReadable },
        { "no-channels.wav", craftWav (48000u, 0, dataBytes, ring), analysisText::notReadable },
        { "huge-rate.aiff", craftAiff (1e300, (uint32_t) ring.size(), ring), analysisText::notReadable },
        { "huge-rate-and-length.aiff", craftAiff (3e9, 0xfffffff0u, ring), analysisText::notReadable },
        { "huge-rate.caf", craftCaf (1e9, ring), analysisText::notReadable },
        { "infinite-rate.caf", craftCaf (INFINITY, ring), analysisText::notReadable },
        { "tiny-rate.caf", craftCaf (4000.0, ring), analysisText::tooShort },
        // A header claiming 4 GB over 10 ms of data: the file cannot hold more than it has.
        { "huge-length.wav", craftWav (48000u, 1, 0xfffffff0u, std::vector<float> (ring.begin(), ring.begin() + 480)),
          analysisText::tooShort },
    };
    for (const auto& c : cases)
    {
        const auto file = fixtures::folder().getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        Part part;
        juce::String error;
        // Both checks are non-fatal, so one wrong case does not hide the others.
        EXPECT_FALSE (analyseFile (file, part, error)) << c.name;
        EXPECT_EQ (error, juce::String (c.text)) << c.name;
    }
}

TEST (AnalysisFormats, HeaderClaimingMoreThanTheFileHoldsIsReadForWhatItHas)
{
    const auto ring = fixtures::strike (bar, 1.0, 48000.0);
    const auto honest = fixtures::folder().getChildFile ("honest.wav");
    const auto boastful = fixtures::folder().getChildFile ("boastful.wav");
    const auto honestBytes = craftWav (48000u, 1, (uint32_t) (2 * ring.size()), ring);
    // Same samples as the honest file; only the sizes stated in the header differ.
    const auto boastfulBytes = craftWav (48000u, 1, 0xfffffff0u, ring);
    ASSERT_TRUE (honest.replaceWithData (honestBytes.getData(), honestBytes.getSize()));
    ASSERT_TRUE (boastful.replaceWithData (boastfulBytes.getData(), boastfulBytes.getSize()));

    Part fromHonest, fromBoastful;
    ASSERT_TRUE (analyseThe (honest, fromHonest));
    ASSERT_TRUE (analyseThe (boastful, fromBoastful));
    // The loop indexes both parts by the same m, so the counts must agree first.
    ASSERT_EQ (fromBoastful.numModes, fromHonest.numModes);
    for (int m = 0; m < fromHonest.numModes; ++m)
    {
        EXPECT_NEAR (fromBoastful.ratio[m], fromHonest.ratio[m], 1e-4f);
        EXPECT_NEAR (fromBoastful.decay[m], fromHonest.decay[m], 0.01f * fromHonest.decay[m]);
    }
}

namespace
{
// A 16-bit mono WAV at 48 kHz with one extra chunk before its data: `stated` is the size the chunk
// claims, `held` the bytes it really has.
juce::MemoryBlock wavWithChunk (const char* id, uint32_t stated, size_t held, const std::vector<float>& samples)
{
    juce::MemoryOutputStream out;
    // Chunks start on even offsets, so an odd one is followed by a pad byte that its stated size
    // leaves out: 101 bytes held take up 102.
    const auto padded = held + (held & 1);
    out.write ("RIFF", 4);
    // Adds up what is really written, whatever the extra chunk states, so only that chunk's own
    // size is out of step.
    out.writeInt ((int) (4 + 24 + 8 + padded + (samples.empty() ? 0 : 8 + 2 * samples.size())));
    out.write ("WAVE", 4);
    fixtures::writeFormat16 (out);
    out.write (id, 4);
    out.writeInt ((int) stated);
    out.writeRepeatedByte ('x', padded);
    // Without samples the file ends after the extra chunk and has no data chunk at all.
    if (! samples.empty())
    {
        out.write ("data", 4);
        out.writeInt ((int) (2 * samples.size()));
        fixtures::writeSamples16 (out, samples);
    }
    return out.getMemoryBlock();
}

// An AIFF header (COMM) followed by an INST chunk that claims `stated` bytes and holds 20.
juce::MemoryBlock aiffWithInst (uint32_t stated)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // "AIFF" (4), COMM (26), then the INST header (8) and the 20 bytes it really holds. There is
    // no sound chunk.
    out.writeIntBigEndian (4 + 26 + 8 + 20);
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian (1);
    out.writeIntBigEndian (48000);
    out.writeShortBigEndian (16);
    out.writeShortBigEndian (16383 + 15);   // 48000 = 0.732... × 2^16
    out.writeInt64BigEndian ((juce::int64) (uint64_t) std::ldexp (48000.0 / 65536.0, 64));
    out.write ("INST", 4);
    out.writeIntBigEndian ((int) stated);
    out.writeRepeatedByte (0, 20);
    return out.getMemoryBlock();
}
} // namespace

// A chunk claiming more than the file holds turns the recording away before the framework's readers
// would allocate its stated size; chunks that fit, padded or not, are read through.
TEST (AnalysisFormats, ChunksLargerThanTheFileAreRefusedBeforeAnyReader)
{
    const auto ring = fixtures::strike (bar, 1.0, 48000.0);
    struct Case { const char* name; juce::MemoryBlock bytes; bool reads; };
    const Case cases[] {
        { "bext-claims-4-gb.wav", wavWithChunk ("bext", 0xffffff00u, 100, {}), false },
        { "smpl-claims-4-gb.wav", wavWithChunk ("smpl", 0xffffff00u, 100, ring), false },
        { "inst-claims-4-gb.aiff", aiffWithInst (0xffffff00u), false },
        { "odd-bext-that-fits.wav", wavWithChunk ("bext", 101, 101, ring), true },
    };
    // 12 bytes of RIFF header, 24 of format, 8 of chunk header and 100 of content: the first file
    // is really this small while its chunk claims almost 4 GB.
    ASSERT_EQ (cases[0].bytes.getSize(), 144u);
    for (const auto& c : cases)
    {
        const auto file = fixtures::folder().getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        Part part;
        juce::String error;
        size_t largest = 0;
        bool read = false;
        {
            // Serves here to measure the largest single allocation during the analysis. It is read
            // before the scope closes, and the checks come afterwards so that their messages are
            // not measured.
            velk::test::NoAllocationScope scope;
            read = analyseFile (file, part, error);
            largest = scope.largestAllocation();
        }
        EXPECT_EQ (read, c.reads) << c.name << ": " << error;
        if (! c.reads)
        {
            EXPECT_EQ (error, juce::String (analysisText::notReadable)) << c.name;
        }
        // The limit is 64 MiB and applies to the files that read as well. Allocating a stated size
        // of 0xffffff00 would exceed it many times over.
        EXPECT_LT (largest, (size_t) 64 << 20) << c.name;
    }
}

// Only a regular file is opened: a FIFO named like a recording (a stuck network drive behaves alike) is
// refused at once, where opening it would wait for a writer for good. A link to a recording still reads.
TEST (AnalysisFormats, FifoIsRefusedBeforeItIsOpened)
{
    const auto fifo = fixtures::folder().getChildFile ("take.wav");
    // mkfifo fails when the name exists, so a FIFO left by an interrupted run has to go first.
    fifo.deleteFile();
    ASSERT_TRUE (fixtures::folder().createDirectory());
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Runs on a thread of its own so that the test can notice a blocked open. The lambda refers to
    // fifo, which stays alive because get() below waits for the thread.
    auto reading = std::async (std::launch::async, [&fifo] {
        velk::morvast::Part part;
        juce::String error;
        const bool ok = velk::morvast::analyseFile (fifo, part, error);
        return std::make_pair (ok, error);
    });
    const bool back = reading.wait_for (std::chrono::seconds (2)) == std::future_status::ready;
    if (! back)
    {
        // Opening the write end releases a reader blocked in its open; with O_NONBLOCK this call
        // itself fails at once if no reader is waiting. Without it get() would never return and
        // the whole test run would hang.
        const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);   // lets it go
        if (fd >= 0)
            ::close (fd);
    }
    const auto [ok, error] = reading.get();
    fifo.deleteFile();
    EXPECT_TRUE (back) << "the analysis waited in the FIFO's open";
    EXPECT_FALSE (ok);
    EXPECT_EQ (error, velk::morvast::analysisText::notReadable);

    const auto recording = fixtures::folder().getChildFile ("linked source.wav");
    juce::WavAudioFormat wav;
    ASSERT_TRUE (fixtures::writeWithJuce (wav, recording,
                                          fixtures::mono (fixtures::strike ({ { 440.0, 0.8, 1.0 } }, 1.0, 48000.0), 48000.0), 16));
    const auto link = fixtures::folder().getChildFile ("linked.wav");
    link.deleteFile();
    // Called on the target with the link to create as its argument; true lets it replace an
    // existing one.
    ASSERT_TRUE (recording.createSymbolicLink (link, true));
    velk::morvast::Part part;
    juce::String linkError;
    EXPECT_TRUE (velk::morvast::analyseFile (link, part, linkError)) << linkError;
}
