#include "app/StandaloneSession.h"

#include "processor/StateText.h"
#include "sound/SafeFileName.h"

namespace velk::morvast
{
namespace
{
// Changes come in bursts (a device change sets several entries): one write for each burst.
constexpr int saveDelayMs = 3000;

// The sound is looked at twice a second and written once it has been still for a second, or after five
// seconds at most while it keeps changing (a controller swept for minutes).
constexpr int watchIntervalMs = 500;
constexpr double stillMs = 1000.0;
constexpr double longestWaitMs = 5000.0;

// The largest plug-in state block the processor takes back: its text and the block's header.
constexpr juce::int64 maxStateBlockBytes = maxStateTextBytes + 9;

const juce::String notSaved ("SESSION  |  NOT SAVED");
} // namespace

class StandaloneSession::SoundWatch final : private juce::Timer
{
public:
    SoundWatch (StandaloneSession& s, std::function<juce::AudioProcessor*()> p, std::function<std::uint64_t()> c)
        : session (s), processor (std::move (p)), changes (std::move (c))
    {
        lastProcessor = processor();
        seen = stored = changes();
        startTimer (watchIntervalMs);
    }

    ~SoundWatch() override { stopTimer(); }

private:
    void timerCallback() override
    {
        auto* current = processor();
        if (current == nullptr)
            return;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const auto count = changes();
        if (current != lastProcessor)
        {
            lastProcessor = current;
            stored = count + 1;   // differs from any count: a new processor is a new sound
        }
        if (count != seen)
        {
            if (seen == stored)
                firstUnstored = now;
            seen = count;
            lastChange = now;
        }
        if (seen == stored || (now - lastChange < stillMs && now - firstUnstored < longestWaitMs))
            return;

        stored = seen;
        if (session.storeSound (*current))
            session.save();
    }

    StandaloneSession& session;
    std::function<juce::AudioProcessor*()> processor;
    std::function<std::uint64_t()> changes;
    juce::AudioProcessor* lastProcessor = nullptr;
    std::uint64_t seen = 0, stored = 0;
    double lastChange = 0.0, firstUnstored = 0.0;
};

StandaloneSession::StandaloneSession (juce::File sessionFile) : disk (std::move (sessionFile), maxBytes())
{
    const auto reading = disk.read (getAllProperties());
    changed = reading != SettingsFile::Reading::read;

    if (reading == SettingsFile::Reading::damaged)
    {
        // The damaged file may hold a long evening's sound: kept aside now, before anything could replace
        // it, and said as soon as the window shows.
        keptAtStart = keepDamagedCopy (getFile());
        startNote = keptAtStart != juce::File() ? "SESSION" + keptCopyNote (keptAtStart)
                                                : juce::String ("SESSION  |  UNREADABLE: STARTED WITH THE DEFAULTS");
    }
    else if (notSavedMarker().existsAsFile())
    {
        startNote = "SESSION  |  THE LAST ONE WAS NOT SAVED: THIS IS THE ONE SAVED BEFORE IT";
    }
}

StandaloneSession::~StandaloneSession()
{
    soundWatch = nullptr;
    stopTimer();
}

juce::File StandaloneSession::defaultFile (const juce::String& applicationName)
{
    return juce::File ("~/.config").getChildFile (applicationName + ".settings");
}

juce::int64 StandaloneSession::maxBytes()
{
    // base64 carries 6 bits a character; the rest of the session (the audio set-up, the window's place,
    // the last state file's name) is a few kilobytes.
    return (maxStateBlockBytes + 2) / 3 * 4 + (1 << 20);
}

juce::File StandaloneSession::notSavedMarker() const
{
    return getFile().getSiblingFile (getFile().getFileName() + ".not-saved");
}

juce::String StandaloneSession::takeStartNote()
{
    return std::exchange (startNote, {});
}

bool StandaloneSession::save()
{
    stopTimer();
    if (! changed)
        return true;

    const auto written = disk.write (getAllProperties());
    if (! written.saved())
    {
        // An empty file needs no room on the disk: the next start can still say what happened.
        notSavedMarker().create();
        tell (written.outcome == SettingsFile::Outcome::tooLarge ? notSaved + ": TOO LARGE" : notSaved);
        return false;
    }

    changed = false;
    notSavedMarker().deleteFile();
    if (written.kept != juce::File() && written.kept != keptAtStart)
        tell ("SESSION" + keptCopyNote (written.kept));
    keptAtStart = juce::File();
    return true;
}

bool StandaloneSession::storeSound (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    if ((juce::int64) state.getSize() > maxStateBlockBytes)
    {
        tell (notSaved + ": THE SOUND IS OVER " + juce::String (maxStateTextBytes >> 20) + " MB");
        return false;
    }
    setValue ("filterState", state.toBase64Encoding());
    return true;
}

void StandaloneSession::keepSound (std::function<juce::AudioProcessor*()> processor, std::function<std::uint64_t()> changes)
{
    soundWatch = nullptr;
    if (processor && changes)
        soundWatch = std::make_unique<SoundWatch> (*this, std::move (processor), std::move (changes));
}

void StandaloneSession::propertyChanged()
{
    changed = true;
    startTimer (saveDelayMs);
}

void StandaloneSession::timerCallback()
{
    save();
}

void StandaloneSession::tell (const juce::String& text) const
{
    if (onStatus)
        onStatus (text);
}

} // namespace velk::morvast
