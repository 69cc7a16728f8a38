#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "sound/SettingsFile.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velk::morvast
{

// The standalone application's session: the sound and the audio set-up from one run to the next, under
// the names the framework's standalone window and holder give them ("filterState", "audioSetup",
// "shouldMuteInput", "windowX", "windowY", "lastStateFile"). They are handed this set and keep what they
// store in it; the file is a SettingsFile, read bounded and written whole or not at all. Message thread only.
class StandaloneSession final : public juce::PropertySet, private juce::Timer
{
public:
    // Reads the file at once: one that is missing, special, too large or not such a document leaves the
    // set empty (the defaults); one that held something unreadable is kept beside itself at once, and
    // the start note says so.
    explicit StandaloneSession (juce::File file);
    ~StandaloneSession() override;

    // Where the standalone named `applicationName` keeps its session: "~/.config/<name>.settings".
    static juce::File defaultFile (const juce::String& applicationName);

    // The largest session that is written and read: room for the largest plug-in state the processor
    // takes back, in the base64 the session holds it in, and for the rest.
    static juce::int64 maxBytes();

    const juce::File& getFile() const { return disk.getFile(); }

    // Writes what the set holds when it changed since the last write (or was never written). False
    // when the write failed: the old file is then as it was, onStatus has been told, and the next start
    // will say that this session was not saved.
    bool save();

    // Puts the processor's state into the set ("filterState", as the framework's holder does). A state
    // larger than the processor reads back is not put: the entry keeps the last sound, onStatus is told,
    // and false is answered.
    bool storeSound (juce::AudioProcessor& processor);

    // Keeps the sound in the file while the app runs: every half second `changes` is read (a number
    // that moves when the sound may have changed); once it has stood still for a second, or five seconds
    // after the first change not yet written, the sound of `processor` is stored and the file written.
    // A processor that is not the one last seen (the framework's reset makes a new one) counts as a change.
    void keepSound (std::function<juce::AudioProcessor*()> processor, std::function<std::uint64_t()> changes);

    // What the status line should say at the start about the last session: that its file could not be
    // read and was kept aside, or that it was not saved when the app last ran. Empty when neither;
    // handed out once.
    juce::String takeStartNote();

    // Told what the status line should show after a write: that it failed, or that a damaged file was
    // kept aside. May be empty.
    std::function<void (const juce::String&)> onStatus;

private:
    void propertyChanged() override;
    void timerCallback() override;
    void tell (const juce::String& text) const;
    juce::File notSavedMarker() const;

    class SoundWatch;

    SettingsFile disk;
    juce::File keptAtStart;
    juce::String startNote;
    bool changed = true;
    std::unique_ptr<SoundWatch> soundWatch;

    JUCE_DECLARE_NON_COPYABLE (StandaloneSession)
};

} // namespace velk::morvast
