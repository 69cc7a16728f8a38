#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace velk::morvast
{

// The standalone application's session: the sound and the audio set-up from one run to the next, under
// the names the framework's standalone window and holder give them ("filterState", "audioSetup",
// "shouldMuteInput", "windowX", "windowY", "lastStateFile"). They are handed this set and keep what they
// store in it; the file is read and written here as every other file of ours: read bounded (a regular
// file, capped, the project's XML reader), written whole or not at all. The file keeps the framework's
// properties layout, <PROPERTIES> with one <VALUE name=".." val=".."/> per entry (a value that is XML as
// that element), so a session written by an earlier version still loads. Message thread only.
class StandaloneSession final : public juce::PropertySet, private juce::Timer
{
public:
    // Reads the file at once: one that is missing, special, too large or not such a document leaves the
    // set empty (the defaults); one that held something unreadable is kept beside itself before the
    // first write replaces it.
    explicit StandaloneSession (juce::File file);
    ~StandaloneSession() override;

    // Where the standalone named `applicationName` keeps its session: "~/.config/<name>.settings".
    static juce::File defaultFile (const juce::String& applicationName);

    const juce::File& getFile() const { return file; }

    // Writes what the set holds when it changed since the last write (or was never written). False
    // when the write failed: the old file is then as it was, and onStatus has been told.
    bool save();

    // Told what the status line should show after a write: that it failed, or that a damaged file was
    // kept aside. May be empty.
    std::function<void (const juce::String&)> onStatus;

private:
    void propertyChanged() override;
    void timerCallback() override;
    void tell (const juce::String& text) const;

    juce::File file;
    bool damaged = false;   // the file held what could not be read: kept aside before it is replaced
    bool changed = true;

    JUCE_DECLARE_NON_COPYABLE (StandaloneSession)
};

} // namespace velk::morvast
