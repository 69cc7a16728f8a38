#include "sound/FfmpegAudioFormat.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace velk::morvast
{
namespace
{

const char* const ffmpegFormatName = "FFmpeg audio file";

// Extensions of the recordings FFmpeg decodes. The framework's own formats are listed too: a file that their
// readers refuse (an unusual WAV codec, say) still gets a second chance here, as it is tried after them.
const char* const extensions[] = { ".mp3", ".mp2", ".m4a", ".m4b", ".mp4", ".aac", ".adts", ".caf", ".3gp",
                                   ".wav", ".bwf", ".w64", ".aif", ".aiff", ".aifc", ".flac", ".ogg", ".oga",
                                   ".opus", ".wma", ".wv", ".ape", ".mka", ".webm", ".au", ".snd", ".amr",
                                   ".ac3" };

// Demuxers allowed to read a recording: audio files only, none of the playlist or concatenation formats whose
// content names further files or addresses.
const char* const allowedDemuxers = "mp3,mov,mp4,m4a,3gp,3g2,mj2,caf,aac,wav,w64,aiff,flac,ogg,matroska,webm,"
                                    "asf,wv,ape,au,amr,ac3,eac3,tta,mpc,mpc8";

constexpr int ioBufferSize = 1 << 16;

int readFromStream (void* opaque, uint8_t* buffer, int size)
{
    auto& stream = *static_cast<juce::InputStream*> (opaque);
    const int got = stream.read (buffer, size);
    return got > 0 ? got : AVERROR_EOF;
}

int64_t seekInStream (void* opaque, int64_t offset, int whence)
{
    auto& stream = *static_cast<juce::InputStream*> (opaque);
    const juce::int64 total = stream.getTotalLength();
    whence &= ~AVSEEK_FORCE;

    if (whence == AVSEEK_SIZE)
        return total >= 0 ? total : AVERROR (ENOSYS);

    juce::int64 target = offset;
    if (whence == SEEK_CUR)
        target = stream.getPosition() + offset;
    else if (whence == SEEK_END)
    {
        if (total < 0)
            return AVERROR (ENOSYS);
        target = total + offset;
    }
    else if (whence != SEEK_SET)
        return AVERROR (EINVAL);

    if (target < 0 || ! stream.setPosition (target))
        return AVERROR (EIO);
    return stream.getPosition();
}

// A recording never opens anything beside itself (no references to other files or addresses).
int refuseToOpen (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}

// One open decoding session over a stream: container, audio stream and decoder. Produces the decoded frames
// in order; knows nothing of sample positions.
class Decoder
{
public:
    explicit Decoder (juce::InputStream& source) : stream (source) {}

    ~Decoder()
    {
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        avformat_close_input (&container);
        if (io != nullptr)
            av_freep (&io->buffer);
        avio_context_free (&io);
    }

    Decoder (const Decoder&) = delete;
    Decoder& operator= (const Decoder&) = delete;

    bool open()
    {
        if (! stream.setPosition (0))
            return false;

        auto* buffer = static_cast<uint8_t*> (av_malloc (ioBufferSize));
        if (buffer == nullptr)
            return false;
        io = avio_alloc_context (buffer, ioBufferSize, 0, &stream, readFromStream, nullptr, seekInStream);
        if (io == nullptr)
        {
            av_free (buffer);
            return false;
        }

        container = avformat_alloc_context();
        if (container == nullptr)
            return false;
        container->pb = io;
        container->flags |= AVFMT_FLAG_CUSTOM_IO;
        container->io_open = refuseToOpen;
        container->format_whitelist = av_strdup (allowedDemuxers);

        if (avformat_open_input (&container, nullptr, nullptr, nullptr) < 0)
            return false;   // the container was freed and set to null
        if (avformat_find_stream_info (container, nullptr) < 0)
            return false;

        const AVCodec* decoder = nullptr;
        streamIndex = av_find_best_stream (container, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (streamIndex < 0 || decoder == nullptr)
            return false;

        codec = avcodec_alloc_context3 (decoder);
        if (codec == nullptr
            || avcodec_parameters_to_context (codec, container->streams[streamIndex]->codecpar) < 0)
            return false;
        codec->thread_count = 1;   // the analysis runs on one background thread
        if (avcodec_open2 (codec, decoder, nullptr) < 0)
            return false;

        packet = av_packet_alloc();
        frame = av_frame_alloc();
        finished = packet == nullptr || frame == nullptr || sampleRate() <= 0 || numChannels() <= 0;
        return ! finished;
    }

    int sampleRate() const { return codec->sample_rate; }
    int numChannels() const { return codec->ch_layout.nb_channels; }

    // Length in samples as the container states it, or -1 when it does not know.
    juce::int64 statedLength() const
    {
        const AVStream* audio = container->streams[streamIndex];
        const AVRational perSample { 1, sampleRate() };
        juce::int64 length = -1;
        if (audio->duration != AV_NOPTS_VALUE && audio->duration > 0)
            length = av_rescale_q (audio->duration, audio->time_base, perSample);
        else if (container->duration != AV_NOPTS_VALUE && container->duration > 0)
            length = av_rescale_q (container->duration, AV_TIME_BASE_Q, perSample);
        return length > 0 ? length : -1;
    }

    // The next decoded frame, or null at the end (or when the data can no longer be decoded).
    const AVFrame* nextFrame()
    {
        while (! finished)
        {
            const int received = avcodec_receive_frame (codec, frame);
            if (received == 0)
                return frame;
            if (received != AVERROR (EAGAIN))
                break;

            if (av_read_frame (container, packet) < 0)
            {
                if (draining)
                    break;
                draining = true;
                avcodec_send_packet (codec, nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex)
            {
                // A packet the decoder refuses is damaged data: skip it, as players do.
                const int sent = avcodec_send_packet (codec, packet);
                juce::ignoreUnused (sent);
            }
            av_packet_unref (packet);
        }
        finished = true;
        return nullptr;
    }

private:
    juce::InputStream& stream;
    AVIOContext* io = nullptr;
    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    bool draining = false;
    bool finished = true;   // until opened
};

// One sample of channel `channel` at index `i` of a decoded frame, as a float in −1 … 1.
float sampleOf (const AVFrame& frame, int channel, int i)
{
    const auto format = static_cast<AVSampleFormat> (frame.format);
    const bool planar = av_sample_fmt_is_planar (format) != 0;
    const int channels = frame.ch_layout.nb_channels;
    const uint8_t* data = frame.extended_data[planar ? channel : 0];
    const int index = planar ? i : i * channels + channel;

    switch (av_get_packed_sample_fmt (format))
    {
        case AV_SAMPLE_FMT_U8:  return ((float) data[index] - 128.0f) / 128.0f;
        case AV_SAMPLE_FMT_S16: return (float) reinterpret_cast<const int16_t*> (data)[index] / 32768.0f;
        case AV_SAMPLE_FMT_S32: return (float) ((double) reinterpret_cast<const int32_t*> (data)[index] / 2147483648.0);
        case AV_SAMPLE_FMT_S64: return (float) ((double) reinterpret_cast<const int64_t*> (data)[index] / 9223372036854775808.0);
        case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*> (data)[index];
        case AV_SAMPLE_FMT_DBL: return (float) reinterpret_cast<const double*> (data)[index];
        default:                return 0.0f;
    }
}

// Delivers samples by position over a Decoder: decodes forwards, keeping only what is still to be asked for,
// and starts decoding afresh from the beginning when asked for an earlier position.
class FfmpegReader final : public juce::AudioFormatReader
{
public:
    explicit FfmpegReader (juce::InputStream* source) : juce::AudioFormatReader (source, ffmpegFormatName) {}

    bool open()
    {
        decoder = std::make_unique<Decoder> (*input);
        if (! decoder->open())
            return false;

        sampleRate = decoder->sampleRate();
        numChannels = (unsigned int) decoder->numChannels();
        bitsPerSample = 32;
        usesFloatingPointData = true;
        pending.assign (numChannels, {});

        lengthInSamples = decoder->statedLength();
        if (lengthInSamples < 0)
            lengthInSamples = countSamples();
        return true;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        try
        {
            if (startSampleInFile < pendingStart)
                restart();
            const juce::int64 wantedEnd = startSampleInFile + numSamples;
            while (pendingEnd() < wantedEnd && decodeMore())
                dropBefore (startSampleInFile);
            dropBefore (startSampleInFile);
        }
        catch (const std::exception&)   // never a catch-all: a thread ended by force must unwind
        {
            pending.assign (numChannels, {});   // whatever was kept counts as undeliverable
        }

        for (int c = 0; c < numDestChannels; ++c)
        {
            if (destChannels[c] == nullptr)
                continue;
            auto* dest = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer;
            for (int i = 0; i < numSamples; ++i)
            {
                const juce::int64 at = startSampleInFile + i - pendingStart;
                const bool held = c < (int) pending.size() && at >= 0 && at < (juce::int64) pending[(size_t) c].size();
                dest[i] = held ? pending[(size_t) c][(size_t) at] : 0.0f;
            }
        }
        return true;
    }

private:
    juce::int64 pendingEnd() const { return pendingStart + (pending.empty() ? 0 : (juce::int64) pending[0].size()); }

    bool decodeMore()
    {
        const AVFrame* frame = decoder->nextFrame();
        if (frame == nullptr)
            return false;
        for (size_t c = 0; c < pending.size(); ++c)
        {
            const bool present = (int) c < frame->ch_layout.nb_channels;
            for (int i = 0; i < frame->nb_samples; ++i)
                pending[c].push_back (present ? sampleOf (*frame, (int) c, i) : 0.0f);
        }
        return true;
    }

    void dropBefore (juce::int64 position)
    {
        const juce::int64 surplus = std::min (position, pendingEnd()) - pendingStart;
        if (surplus <= 0)
            return;
        for (auto& channel : pending)
            channel.erase (channel.begin(), channel.begin() + (std::ptrdiff_t) surplus);
        pendingStart += surplus;
    }

    void restart()
    {
        pending.assign (numChannels, {});
        pendingStart = 0;
        decoder = std::make_unique<Decoder> (*input);
        if (! decoder->open() || decoder->numChannels() != (int) numChannels)
            decoder = std::make_unique<Decoder> (*input);   // never opened: yields nothing
    }

    // For streams that state no length: decode them once to count, then start again.
    juce::int64 countSamples()
    {
        juce::int64 count = 0;
        while (const AVFrame* frame = decoder->nextFrame())
            count += frame->nb_samples;
        restart();
        return count;
    }

    std::unique_ptr<Decoder> decoder;
    std::vector<std::vector<float>> pending;   // decoded samples per channel, from pendingStart on
    juce::int64 pendingStart = 0;
};

} // namespace

FfmpegAudioFormat::FfmpegAudioFormat()
    : juce::AudioFormat (ffmpegFormatName, juce::StringArray (extensions, (int) std::size (extensions)))
{
}

FfmpegAudioFormat::~FfmpegAudioFormat() = default;

juce::AudioFormatReader* FfmpegAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    std::unique_ptr<FfmpegReader> reader;
    try
    {
        reader = std::make_unique<FfmpegReader> (sourceStream);
        if (reader->open())
            return reader.release();
    }
    catch (const std::exception&)   // never a catch-all: a thread ended by force must unwind
    {
    }

    if (reader != nullptr && ! deleteStreamIfOpeningFails)
        reader->input = nullptr;   // the caller keeps its stream
    else if (reader == nullptr && deleteStreamIfOpeningFails)
        delete sourceStream;
    return nullptr;
}

void registerRecordingFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat (new FfmpegAudioFormat(), false);
}

} // namespace velk::morvast
