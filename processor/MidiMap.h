#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "sound/ParamTable.h"

namespace velk::morvast
{

// Bindings of MIDI controllers (16 channels x 128 controllers) to parameters, pad axes and actions.
//
// The audio thread looks every controller up in a table of atomic slots and notes a move of its
// parameter, or raises an action or a program request that the message thread collects later;
// learning is armed on the message thread and completed by the audio thread with the next controller
// that arrives. Nothing here takes a lock of its own: every hand-over is a single atomic value.
//
// A move never sets the parameter on the audio thread: that would run every parameter listener
// there, under the framework's listener lock, which the message thread may hold. The audio thread
// only notes the move; the processor lays noted moves over the values its engines play from the
// next block on (applyMoves), and the message thread sets the parameters, telling the host and the
// editor (publishMoves). A move counts only while its parameter still holds the value it had when
// the move was noted (or the value the map itself last published): a newer change by the user, the
// host's automation or the pad wins over it.
class MidiMap
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;
    static constexpr int numSlots = numChannels * numControllers;

    // Targets 0..293 index the target list (the 290 table parameters, then the pad axes X, Y, Z, W);
    // actions are the targets actionBase + a. Taken from the table, so that a parameter added to it
    // moves the pad axes along instead of learning a controller onto the wrong target.
    static constexpr int firstPadAxisTarget = morvast::numParams;
    static constexpr int numPadAxes = 4;
    static constexpr int numParameterTargets = firstPadAxisTarget + numPadAxes;
    static constexpr int actionBase = 100000;

    enum Action : int
    {
        randomRoll = 0,
        nextPreset,
        previousPreset,
        nextPad,
        playStop,
        tideOnOff,
        numActions
    };

    // The largest map file that is read; anything longer is left unread.
    static constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;

    // One bound slot.
    struct Link
    {
        int channel = 1;  // 1..16
        int cc = 0;       // 0..127
        int target = 0;
        bool operator== (const Link&) const = default;
    };

    // What the audio thread left for the message thread since the last call of takePending.
    struct Pending
    {
        int learnedSlot = -1;    // slot of a binding just learned, -1 = none
        int learnedTarget = -1;  // its target
        bool learnSaved = false; // the map file was written after the learn
        int program = -1;        // last program change received, -1 = none
        int action = -1;         // last action raised, -1 = none (numbers outside 0..5 never arrive)
    };

    // `targets` is not owned; entries may be null (such a binding does nothing).
    explicit MidiMap (std::vector<juce::RangedAudioParameter*> targets);

    //==============================================================================================
    // Audio thread

    // Looks at every controller and program change of the block, in order. No lock, no allocation,
    // no string work. The buffer is not changed.
    void handleMidi (const juce::MidiBuffer& midi) noexcept;

    // Writes the plain value of every move not yet published over `plainValues` (indexed by target,
    // `count` entries).
    void applyMoves (float* plainValues, int count) const noexcept;

    //==============================================================================================
    // Message thread

    // Collects a learned binding (writing the map file when there is one), then the last program
    // change and the last action. Each is handed out once.
    Pending takePending();

    // Sets the parameters of the moves noted since the last call (the host and every listener hear of
    // them here); moves a newer change has overtaken are dropped. No gesture, no undo step.
    void publishMoves();
    // Forgets every move not yet published (a restored state is newer).
    void dropMoves() noexcept;

    // Arms learning for a target (replacing any armed one). False, and nothing armed, for a number
    // that is neither a parameter target nor one of the six actions.
    bool armLearn (int target) noexcept;
    void cancelLearn() noexcept;
    int getLearnTarget() const noexcept { return learnTarget.load (std::memory_order_relaxed); }
    bool isLearning() const noexcept { return getLearnTarget() >= 0; }

    // Frees every slot bound to the target / every slot. The caller saves afterwards.
    void forgetTarget (int target) noexcept;
    void forgetAll() noexcept;

    // The target bound to a slot, or -1 when the slot is free or out of range.
    int getSlotTarget (int slot) const noexcept;
    static int slotOf (int channel, int cc) noexcept { return (channel - 1) * numControllers + cc; }

    std::vector<Link> getLinks() const;

    // "MIDI Map.xml" in the product folder (music folder / "Oskelane" / "VELK MORVAST"). Not created here.
    juce::File defaultFile() const;

    // Writes the whole map to defaultFile, or nothing: false when the folder or the file could not be
    // written (the bindings in memory stay). A map file there that cannot be read is kept beside
    // itself first (see morvast::keepDamagedCopy), or nothing is written.
    bool saveDefault();

    // What the status line adds once after a write that kept a damaged map file aside (empty when
    // none was kept since the last call). Called on the thread that wrote.
    juce::String takeKeptNote();

    // Writes the map only when its links differ from what the file was last read or written with (a
    // missing file holds none). False only when a needed write failed.
    bool saveIfChanged();

    // Reads defaultFile into the map. False (map unchanged) when the file is missing, too long,
    // not XML, declares a DTD, or is no MIDI_MAP.
    bool loadDefault();

    juce::ValueTree toTree() const;

    // Replaces the whole table with the tree's links; a tree that is not MIDI_MAP changes nothing.
    // Links of a parameter or an action this version does not know are kept aside and written back
    // by toTree as they were, unless their slot has been bound since (then the next save drops them).
    // With save, writes the file afterwards when the links changed (saveIfChanged). False when nothing
    // was taken or the needed write failed.
    bool fromTree (const juce::ValueTree& tree, bool save);

    // Toggles the tide parameter the way its action does (a gesture of its own).
    void toggleTide();

    int getNumTargets() const noexcept { return (int) targets.size(); }

    //==============================================================================================
    // Pure helpers

    // The map's XML from a text: null for text that declares a DTD or entities (the parser would
    // expand them without bound), or that is no XML.
    static std::unique_ptr<juce::XmlElement> parseMapText (const juce::String& text);

    // The file's text, or nothing when it is missing, no regular file, or longer than maxFileBytes.
    static std::optional<juce::String> readMapFile (const juce::File& file);

    // A non-empty regular file that holds no readable map: too large, unreadable, no XML, another root.
    static bool isDamagedMapFile (const juce::File& file);

    // Writes the text beside the target and then replaces it: the file is whole or unchanged.
    static bool writeFileWhole (const juce::File& file, const juce::XmlElement& xml);

    // Display name of a target: parameter name upper-cased, "PAD X".."PAD W", an action name, or empty.
    static juce::String describeTarget (int target);
    static juce::String actionName (int action);

    // The preset NEXT / PREVIOUS PRESET loads from `currentProgram`, wrapping over `numPresets`;
    // -1 for any other action or no presets.
    static int presetAfterAction (int currentProgram, int action, int numPresets) noexcept;
    // The pad NEXT PAD selects after `selectedPad` (0-based), 8 wraps to 1.
    static int padAfter (int selectedPad) noexcept;

    // Status line texts.
    static juce::String learnedStatus (const juce::String& targetText, int slot, bool saved);
    static juce::String programStatus (int program, const juce::String& presetName);
    static juce::String presetStatus (const juce::String& presetName);
    static juce::String padStatus (int pad);
    static juce::String forgottenStatus (const juce::String& targetText, bool saved);
    static juce::String allForgottenStatus (bool saved);
    static const char* const learnCancelledStatus;

private:
    bool isValidTarget (int target) const noexcept;
    // Whether a kept child is a link on a slot that a link of this map holds now.
    bool holdsBoundSlot (const juce::ValueTree& foreign) const;
    void handleController (int slot, int value) noexcept;

    // A noted move: the normalised value it sets and the normalised value its parameter had when the
    // move began, packed into one atomic word; noMove when there is none.
    static constexpr std::uint64_t noMove = ~(std::uint64_t) 0;
    static std::uint64_t packMove (float value, float base) noexcept;
    static float moveValue (std::uint64_t move) noexcept;
    static float moveBase (std::uint64_t move) noexcept;
    bool isCurrent (int target, const juce::RangedAudioParameter& p, std::uint64_t move) const noexcept;
    float currentValue (int target, const juce::RangedAudioParameter& p) const noexcept;
    void noteMove (int target, const juce::RangedAudioParameter& p, float value) noexcept;

    std::vector<juce::RangedAudioParameter*> targets;
    std::map<juce::String, int> targetByParamId;
    std::vector<Link> fileLinks;                       // what the map file holds, as far as this map knows
    juce::File keptCopy;                               // a damaged map file kept aside, not yet said
    std::vector<juce::ValueTree> foreignLinks;         // children read but not taken, written back as read
    mutable std::mutex foreignLock;                    // the message thread and a host's state thread

    std::array<std::atomic<int>, numSlots> table {};  // 0 = free, else target + 1
    std::array<std::uint8_t, numSlots> lastValue {};   // audio thread only
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> lastLearned { 0 };                // slot + 1, 0 = none
    std::atomic<int> pendingAction { -1 };
    std::atomic<int> pendingProgram { -1 };
    std::array<std::atomic<std::uint64_t>, numParameterTargets> moves;   // written by the audio thread
    std::array<std::atomic<float>, numParameterTargets> published;      // the value publishMoves last left

    JUCE_DECLARE_NON_COPYABLE (MidiMap)
};

} // namespace velk::morvast
