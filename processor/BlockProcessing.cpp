#include "processor/VelkMorvastProcessor.h"

#include <algorithm>
#include <cmath>

using namespace velk::morvast;

void VelkMorvastProcessor::filterMidi (juce::MidiBuffer& midi)
{
    const int channel = midiChannel.load (std::memory_order_relaxed);
    const bool programsPass = midiProgramChange.load (std::memory_order_relaxed);
    if (channel == 0 && programsPass)
        return;

    // The kept events are gathered in the filter's own storage (reserved by prepareToPlay) and copied
    // back into the host's buffer, whose storage already holds more than that: neither grows.
    midiScratch.clear();
    for (const auto event : midi)
    {
        if (event.numBytes <= 0)
            continue;
        const int status = event.data[0];
        const bool channelMessage = status >= 0x80 && status < 0xf0;
        if (channelMessage)
        {
            if (channel != 0 && (status & 0x0f) + 1 != channel)
                continue;
            if ((status & 0xf0) == 0xc0 && ! programsPass)
                continue;
        }
        midiScratch.addEvent (event.data, event.numBytes, event.samplePosition);
    }
    midi.data.clearQuick();
    midi.data.addArray (midiScratch.data.begin(), midiScratch.data.size());
}

Transport VelkMorvastProcessor::readTransport (int numSamples)
{
    Transport t;
    t.hostSync = wrapperType != wrapperType_Standalone;
    t.playing = false;
    t.bpm = 120.0;
    t.ppqPosition = 0.0;

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    if (wrapperType == wrapperType_LV2 || (t.hostSync && position))
    {
        // The LV2 wrapper hands on the host's position with gaps, the others in every block; either way
        // the host's rounding of it moves nothing while the host rolls on (see HostClock).
        t = hostClock.follow (position, numSamples, getSampleRate());
    }
    else if (t.hostSync)
    {
        hostClock = {};   // a host that gives no position: stopped, and what comes next is a start
    }
    else if (position)
    {
        if (const auto bpm = position->getBpm())
            t.bpm = *bpm;
        if (const auto ppq = position->getPpqPosition())
            t.ppqPosition = *ppq;
        t.playing = position->getIsPlaying();
    }

    // A host clock that is not finite or absurd counts as stopped at 120 BPM.
    const bool sane = std::isfinite (t.bpm) && t.bpm >= 0.0 && t.bpm <= 10000.0
                   && std::isfinite (t.ppqPosition) && std::abs (t.ppqPosition) <= 1.0e12;
    if (! sane)
    {
        t.playing = false;
        t.bpm = 120.0;
        t.ppqPosition = 0.0;
    }
    return t;
}

void VelkMorvastProcessor::processInPieces (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    const int pieceSize = scratch.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), scratch.getNumChannels());
    for (int c = channels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, n);   // channels past the prepared ones stay silent, as the engines leave them

    // The host's clock is read once for its whole block (a clock that carries the host's position moves
    // on by all of it); each piece starts where that clock stands at the piece's first sample.
    const Transport whole = readTransport (n);
    const double beatsPerSample = whole.bpm / 60.0 / engineA.preparedRate();   // the rate the engines were prepared at

    auto event = midi.cbegin();
    for (int start = 0; start < n; start += pieceSize)
    {
        const int len = std::min (pieceSize, n - start);
        const bool last = start + len >= n;

        // The piece's MIDI, moved to its own time; the storage was reserved by prepareToPlay.
        midiPiece.clear();
        for (; event != midi.cend(); ++event)
        {
            const auto message = *event;
            if (message.samplePosition >= start + len && ! last)
                break;
            midiPiece.addEvent (message.data, message.numBytes, message.samplePosition - start);
        }

        Transport piece = whole;
        if (whole.hostSync && whole.playing)
            piece.ppqPosition = whole.ppqPosition + (double) start * beatsPerSample;

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, start, len);
        pieceTransport = &piece;
        processBlock (view, midiPiece);
        pieceTransport = nullptr;
    }
    midi.clear();
}

void VelkMorvastProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A host block longer or wider than prepared is played as the same audio in prepared-size blocks
    // would be, so that both engines render all of it.
    const bool prepared = scratch.getNumSamples() > 0;
    if (prepared && (buffer.getNumSamples() > scratch.getNumSamples() || buffer.getNumChannels() > scratch.getNumChannels()))
    {
        processInPieces (buffer, midi);
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = rawValues[(size_t) i]->load (std::memory_order_relaxed);
    midiMap->applyMoves (values.data(), numParams);   // controllers of earlier blocks the host has not heard of yet

    filterMidi (midi);
    midiMap->handleMidi (midi);   // controllers act on the parameters from the next block

    const auto transport = pieceTransport != nullptr ? *pieceTransport : readTransport (buffer.getNumSamples());

    // VAIVÉN: with it off the morph only follows POSITION, PAD X and PAD Y; with it on, `values`
    // becomes side A, `valuesB` side B, and the mix is engine B's share.
    const bool vaiven = values[vaivenOn] >= 0.5f;
    const velk::morvast::MorphClock clock { transport.hostSync ? transport.bpm : (double) values[tempo],
                                           transport.hostSync ? transport.ppqPosition : engineA.clockBeats(),
                                           transport.hostSync && ! transport.playing };
    const auto morphed = morph.run (values, valuesB, vaivenRanges, ferry, clock, buffer.getNumSamples(), getSampleRate());
    vaivenShownPosition.store (morphed.shownPosition, std::memory_order_relaxed);
    vaivenShownX.store (morphed.shownX, std::memory_order_relaxed);
    vaivenShownY.store (morphed.shownY, std::memory_order_relaxed);
    const float targetMix = morphed.mix;

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const bool twoEngines = vaiven && n <= scratch.getNumSamples() && channels <= scratch.getNumChannels();

    if (! twoEngines)
    {
        lastMixValid = false;
        engineA.process (values, buffer, midi, transport);

        // Engine B only drains its hand-over while it runs; strikes queued for it meanwhile would
        // otherwise all fire at once when VAIVÉN is next switched on.
        engineB.dropQueuedHits();
    }
    else
    {
        if (! lastMixValid)
        {
            lastMix = targetMix;
            lastMixValid = true;
        }

        engineB.followClock (engineA);

        juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), channels, n);
        view.clear();

        engineA.process (values, buffer, midi, transport);
        engineB.process (valuesB, view, midi, transport);

        const float step = (targetMix - lastMix) / (float) std::max (1, n);
        for (int c = 0; c < channels; ++c)
        {
            auto* out = buffer.getWritePointer (c);
            const auto* other = view.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                const float g = lastMix + (float) (i + 1) * step;
                out[i] += g * (other[i] - out[i]);
            }
        }
        lastMix = targetMix;
    }

    if (padEngine != nullptr)
    {
        if (transport.hostSync)
        {
            padEngine->bpm.store (transport.bpm > 1.0 ? transport.bpm : 120.0, std::memory_order_relaxed);
            padEngine->position.store (transport.ppqPosition, std::memory_order_relaxed);
            padEngine->playing.store (transport.playing, std::memory_order_relaxed);
        }
        else
        {
            padEngine->bpm.store (values[tempo] > 1.0f ? (double) values[tempo] : 120.0, std::memory_order_relaxed);
            padEngine->position.store (engineA.clockBeats(), std::memory_order_relaxed);
            padEngine->playing.store (engineA.clockRuns(), std::memory_order_relaxed);
        }
    }

    midi.clear();
}
