/*
 * Makes test recordings: strike synthesises samples, and three routes turn samples into audio
 * files or bytes. writeWithJuce and encodeWithFfmpeg write real files through a library and report
 * failure as false, while wav builds its bytes by hand so that a header can state sizes the
 * content does not have. cueChunk and labelList build metadata chunks to pass to wav as its before
 * block.
 */
#include "sound/RecordingFixtures.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <memory>

namespace fixtures
{

// Sums decaying cosines after leadSeconds of silence. A mode's ring is the time it takes to fall
// to 1/1000, or 60 dB: at 0.5 s and 48000 Hz the factor applied per sample, raised to the power
// 24000, is 1/1000. The sum is not limited here, so it can pass ±1; the 16-bit and FFmpeg writers
// clamp it.
std::vector<float> strike (const std::vector<ModeSpec>& modes, double seconds, double sampleRate, double leadSeconds)
{
    const auto length = (size_t) std::llround (seconds * sampleRate);
    const auto lead = (size_t) std::llround (leadSeconds * sampleRate);
    std::vector<float> out (length, 0.0f);
    for (const auto& mode : modes)
    {
        const double perSample = std::exp (-std::log (1000.0) / (mode.ring * sampleRate));
        double envelope = mode.amp;
        for (size_t i = lead; i < length; ++i)
        {
            const double t = (double) (i - lead) / sampleRate;
            out[i] += (float) (envelope * std::cos (2.0 * M_PI * mode.hz * t));
            envelope *= perSample;
        }
    }
    return out;
}

Recording mono (std::vector<float> samples, double sampleRate)
{
    Recording r;
    r.sampleRate = sampleRate;
    r.channels.push_back (std::move (samples));
    return r;
}

juce::File folder()
{
    auto dir = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("recordings");
    dir.createDirectory();
    return dir;
}

bool writeWithJuce (juce::AudioFormat& format, const juce::File& file, const Recording& recording,
                    int bitsPerSample, int qualityIndex)
{
    // JUCE opens an existing file for appending, so old content has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    // The writer takes the stream over only if it is created. On failure the unique_ptr still owns
    // the stream and closes it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), recording.sampleRate, (unsigned int) recording.channels.size(),
                                bitsPerSample, {}, qualityIndex));
    if (writer == nullptr)
        return false;
    stream.release();   // the writer owns it now

    std::vector<const float*> channels;
    for (const auto& c : recording.channels)
        channels.push_back (c.data());
    return writer->writeFromFloatArrays (channels.data(), (int) channels.size(), (int) recording.length());
}

namespace
{

// Planar formats keep one buffer per channel, packed ones interleave: in stereo, sample 10 of
// channel 1 is at index 10 of its own plane, or at 10 * 2 + 1 = 21 of the single buffer.
void putSample (AVFrame& frame, int channel, int i, float value)
{
    const auto format = (AVSampleFormat) frame.format;
    const bool planar = av_sample_fmt_is_planar (format) != 0;
    const int index = planar ? i : i * frame.ch_layout.nb_channels + channel;
    uint8_t* data = frame.extended_data[planar ? channel : 0];
    const double v = std::clamp ((double) value, -1.0, 1.0);
    switch (av_get_packed_sample_fmt (format))
    {
        case AV_SAMPLE_FMT_S16: reinterpret_cast<int16_t*> (data)[index] = (int16_t) std::lrint (v * 32767.0); break;
        // The scale must be a double: as a float, 2147483647 rounds up to 2^31, which an int32_t
        // cannot hold.
        case AV_SAMPLE_FMT_S32: reinterpret_cast<int32_t*> (data)[index] = (int32_t) std::llrint (v * 2147483647.0); break;
        case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*> (data)[index] = (float) v; break;
        case AV_SAMPLE_FMT_DBL: reinterpret_cast<double*> (data)[index] = v; break;
        default: break;
    }
}

// Owns the FFmpeg objects, so each early return in encodeWithFfmpeg frees what exists so far. The
// file is closed before its format context is freed, because the context holds the handle.
struct Encoding
{
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~Encoding()
    {
        av_packet_free (&packet);
        av_frame_free (&frame);
        avcodec_free_context (&codec);
        if (out != nullptr && out->pb != nullptr)
            avio_closep (&out->pb);
        avformat_free_context (out);
    }

    bool drain (AVStream* stream)
    {
        for (;;)
        {
            const int got = avcodec_receive_packet (codec, packet);
            // Both codes are normal ends: the encoder wants another frame, or it has been flushed
            // and is empty.
            if (got == AVERROR (EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            // Writing the header may change the stream's time base. With 1/48000 in the codec and
            // 1/1000 in the stream, tick 1024 becomes 21.
            av_packet_rescale_ts (packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame (out, packet) < 0)
                return false;
        }
    }
};

} // namespace

bool encodeWithFfmpeg (const juce::File& file, const char* muxer, const char* encoder, const Recording& recording,
                       int64_t bitRate)
{
    file.deleteFile();
    const auto path = file.getFullPathName().toStdString();
    const AVCodec* codecType = avcodec_find_encoder_by_name (encoder);
    if (codecType == nullptr || codecType->sample_fmts == nullptr)
        return false;

    Encoding e;
    if (avformat_alloc_output_context2 (&e.out, nullptr, muxer, path.c_str()) < 0 || e.out == nullptr)
        return false;
    AVStream* stream = avformat_new_stream (e.out, nullptr);
    e.codec = avcodec_alloc_context3 (codecType);
    if (stream == nullptr || e.codec == nullptr)
        return false;

    const int rate = (int) recording.sampleRate;
    const int channels = (int) recording.channels.size();
    e.codec->sample_rate = rate;
    av_channel_layout_default (&e.codec->ch_layout, channels);
    e.codec->sample_fmt = codecType->sample_fmts[0];
    e.codec->time_base = { 1, rate };
    if (bitRate > 0)
        e.codec->bit_rate = bitRate;
    // Some containers keep codec setup data in the file header instead of the packets. The encoder
    // must know this before it is opened.
    if (e.out->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2 (e.codec, codecType, nullptr) < 0
        || avcodec_parameters_from_context (stream->codecpar, e.codec) < 0)
        return false;
    stream->time_base = e.codec->time_base;

    if (avio_open (&e.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header (e.out, nullptr) < 0)
        return false;

    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    // A frame size of 0 means the encoder takes any length, as PCM encoders do.
    const int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    const int64_t total = recording.length();
    for (int64_t at = 0; at < total; at += frameSize)
    {
        const int count = (int) std::min<int64_t> (frameSize, total - at);
        // The encoder may still hold the last buffer, so each round drops our reference and gets a
        // new one. This also resets the frame's fields, so they are set again.
        av_frame_unref (e.frame);
        e.frame->nb_samples = count;
        e.frame->format = e.codec->sample_fmt;
        e.frame->sample_rate = rate;
        if (av_channel_layout_copy (&e.frame->ch_layout, &e.codec->ch_layout) < 0 || av_frame_get_buffer (e.frame, 0) < 0)
            return false;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < count; ++i)
                putSample (*e.frame, c, i, recording.channels[(size_t) c][(size_t) (at + i)]);
        e.frame->pts = at;
        if (avcodec_send_frame (e.codec, e.frame) < 0 || ! e.drain (stream))
            return false;
    }
    // A null frame starts the flush; without it, packets the encoder still holds back would be
    // lost.
    if (avcodec_send_frame (e.codec, nullptr) < 0 || ! e.drain (stream))
        return false;
    return av_write_trailer (e.out) == 0;
}

void writeFormat16 (juce::OutputStream& out, uint32_t sampleRate, uint16_t channels)
{
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);   // PCM
    out.writeShort ((short) channels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) (sampleRate * 2u * std::max<uint16_t> (channels, 1)));
    out.writeShort ((short) (2 * channels));
    out.writeShort (16);
}

void writeSamples16 (juce::OutputStream& out, const std::vector<float>& samples)
{
    for (float s : samples)
        out.writeShort ((short) std::lrint (juce::jlimit (-1.0f, 1.0f, s) * 32767.0f));
}

// Both shapes share one layout, since plain RIFF carries a JUNK chunk where RF64 has ds64.
// riffSize counts all bytes after the first eight: 48000 samples alone give 4 + 36 + 24 + 8 +
// 96000 = 96072. The chunk after the samples always has 100 bytes of content, whatever afterStated
// claims. No padding is added, so before must hold whole chunks of even length.
juce::MemoryBlock wav (bool rf64, const juce::MemoryBlock& before, const std::vector<float>& samples,
                       const char* after, uint32_t afterStated)
{
    const auto dataBytes = (juce::int64) (2 * samples.size());
    const juce::int64 afterBytes = after != nullptr ? 8 + 100 : 0;
    const juce::int64 riffSize = 4 + (8 + 28) + (8 + 16) + (juce::int64) before.getSize() + 8 + dataBytes + afterBytes;

    juce::MemoryOutputStream out;
    out.write (rf64 ? "RF64" : "RIFF", 4);
    // All bits set tells an RF64 reader to take the size from ds64; the data chunk does the same.
    out.writeInt (rf64 ? -1 : (int) riffSize);
    out.write ("WAVE", 4);
    out.write (rf64 ? "ds64" : "JUNK", 4);
    out.writeInt (28);
    out.writeInt64 (rf64 ? riffSize : 0);
    out.writeInt64 (rf64 ? dataBytes : 0);
    out.writeInt64 (rf64 ? (juce::int64) samples.size() : 0);
    out.writeInt (0);
    writeFormat16 (out);
    out << before;
    out.write ("data", 4);
    out.writeInt (rf64 ? -1 : (int) dataBytes);
    writeSamples16 (out, samples);
    if (after != nullptr)
    {
        out.write (after, 4);
        out.writeInt ((int) afterStated);
        out.writeRepeatedByte ('x', 100);
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock cueChunk (int points)
{
    juce::MemoryOutputStream out;
    out.write ("cue ", 4);
    // Four bytes for the count and 24 for each point, so a million points state 24000004.
    out.writeInt (4 + 24 * points);
    out.writeInt (points);
    for (int i = 0; i < points; ++i)
    {
        out.writeInt (i + 1);
        out.writeInt (i);
        out.write ("data", 4);
        out.writeInt (0);
        out.writeInt (0);
        out.writeInt (i);
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock labelList (int labels)
{
    juce::MemoryOutputStream out;
    out.write ("LIST", 4);
    out.writeInt (4 + labels * (8 + 4 + 4));
    out.write ("adtl", 4);
    for (int i = 0; i < labels; ++i)
    {
        out.write ("labl", 4);
        out.writeInt (4 + 4);
        out.writeInt (i + 1);
        // The explicit length keeps the zero bytes, which end the text and make it the four bytes
        // stated above.
        out.write ("mk\0\0", 4);
    }
    return out.getMemoryBlock();
}

} // namespace fixtures
