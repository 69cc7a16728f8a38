#include "processor/MidiMap.h"

#include "sound/ProductFolder.h"
#include "sound/SafeFileName.h"
#include "sound/SafeXml.h"
#include "sound/UpperCase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>
#include <filesystem>

#include "sound/ParamTable.h"

namespace velk::morvast
{

namespace
{
const juce::Identifier mapType { "MIDI_MAP" };
const juce::Identifier linkType { "LINK" };
const juce::Identifier channelAttr { "channel" };
const juce::Identifier ccAttr { "cc" };
const juce::Identifier paramAttr { "param" };
const juce::Identifier actionAttr { "action" };
// The map nests two levels; a little room for foreign wrappers that are then turned away as foreign.
constexpr int mapDepth = 8;

bool isActionTarget (int target) noexcept
{
    return target >= MidiMap::actionBase && target < MidiMap::actionBase + MidiMap::numActions;
}

// A whole number read leniently (leading blanks skipped, an optional sign, then digits), held within
// a wide range so no text can overflow it; nothing when no digit follows.
std::optional<juce::int64> readWholeNumber (const juce::var& value)
{
    const auto text = value.toString().trimStart();
    auto p = text.getCharPointer();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 result = 0;
    bool anyDigit = false;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        anyDigit = true;
        result = std::min<juce::int64> (result * 10 + (*p - '0'), (juce::int64) 1 << 40);
    }
    if (! anyDigit)
        return std::nullopt;
    return negative ? -result : result;
}

// "channel" and "cc": an absent attribute takes its fallback, text that is no number reads as 0,
// then the value is clamped.
int readClamped (const juce::ValueTree& tree, const juce::Identifier& name, int fallback, int lo, int hi)
{
    if (! tree.hasProperty (name))
        return juce::jlimit (lo, hi, fallback);
    const auto number = readWholeNumber (tree.getProperty (name)).value_or (0);
    return (int) juce::jlimit<juce::int64> (lo, hi, number);
}
} // namespace

const char* const MidiMap::learnCancelledStatus = "MIDI LEARN  |  CANCELLED";

MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> targetList)
    : targets (std::move (targetList))
{
    for (int i = 0; i < (int) targets.size(); ++i)
        if (targets[(size_t) i] != nullptr)
            targetByParamId.emplace (targets[(size_t) i]->paramID, i);  // the first entry with an id wins

    for (auto& m : moves)
        m.store (noMove, std::memory_order_relaxed);
    for (auto& v : published)
        v.store (std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
}

//==================================================================================================
// Audio thread

void MidiMap::handleMidi (const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        const auto* data = event.data;
        if (data == nullptr || event.numBytes < 1)
            continue;

        const int status = data[0];
        const int kind = status & 0xf0;

        // Only complete messages with proper data bytes count: a torn or stray event must never
        // index outside the slot arrays or pass a wild program number on.
        if (kind == 0xc0)
        {
            if (event.numBytes == 2 && data[1] < 0x80)
                pendingProgram.exchange (data[1], std::memory_order_relaxed);
            continue;
        }

        if (kind != 0xb0 || event.numBytes != 3 || data[1] >= 0x80 || data[2] >= 0x80)
            continue;

        handleController ((status & 0x0f) * numControllers + data[1], data[2]);
    }
}

void MidiMap::handleController (int slot, int value) noexcept
{
    const int last = lastValue[(size_t) slot];
    lastValue[(size_t) slot] = (std::uint8_t) value;

    if (learnTarget.load (std::memory_order_relaxed) >= 0)
    {
        const int learned = learnTarget.exchange (-1, std::memory_order_relaxed);
        if (learned >= 0)
        {
            if (isValidTarget (learned))
            {
                // A target holds at most one slot after a learn.
                for (auto& s : table)
                    if (s.load (std::memory_order_relaxed) == learned + 1)
                        s.exchange (0, std::memory_order_relaxed);
                table[(size_t) slot].exchange (learned + 1, std::memory_order_relaxed);
                lastLearned.exchange (slot + 1, std::memory_order_relaxed);
            }
            return; // the value that completes a learn does not move the target
        }
    }

    const int bound = table[(size_t) slot].load (std::memory_order_relaxed);
    if (bound <= 0)
        return;

    const bool rising = value >= 64 && last < 64;
    const int target = bound - 1;

    if (target >= actionBase)
    {
        if (rising)
            pendingAction.exchange (target - actionBase, std::memory_order_relaxed);
        return;
    }

    if (target >= (int) targets.size())
        return;
    auto* p = targets[(size_t) target];
    if (p == nullptr)
        return;

    if (p->isBoolean() || p->getNumSteps() == 2)
    {
        if (rising)
            noteMove (target, *p, currentValue (target, *p) >= 0.5f ? 0.0f : 1.0f);
        return;
    }

    noteMove (target, *p, (float) value / 127.0f);
}

std::uint64_t MidiMap::packMove (float value, float base) noexcept
{
    return ((std::uint64_t) std::bit_cast<std::uint32_t> (value) << 32) | std::bit_cast<std::uint32_t> (base);
}

float MidiMap::moveValue (std::uint64_t move) noexcept { return std::bit_cast<float> ((std::uint32_t) (move >> 32)); }
float MidiMap::moveBase (std::uint64_t move) noexcept { return std::bit_cast<float> ((std::uint32_t) move); }

bool MidiMap::isCurrent (int target, const juce::RangedAudioParameter& p, std::uint64_t move) const noexcept
{
    if (move == noMove)
        return false;
    const float now = p.getValue();
    return now == moveBase (move) || now == published[(size_t) target].load (std::memory_order_acquire);
}

float MidiMap::currentValue (int target, const juce::RangedAudioParameter& p) const noexcept
{
    const auto move = moves[(size_t) target].load (std::memory_order_acquire);
    return isCurrent (target, p, move) ? moveValue (move) : p.getValue();
}

void MidiMap::noteMove (int target, const juce::RangedAudioParameter& p, float value) noexcept
{
    if (target < 0 || target >= numParameterTargets)
        return;

    // A move that is still current keeps the value its run of moves started from; otherwise the
    // parameter's value now is the one a newer change must differ from. Only the message thread
    // competes for the word (it clears it), so this loop ends at once in practice.
    auto& slot = moves[(size_t) target];
    auto old = slot.load (std::memory_order_acquire);
    for (;;)
    {
        const float base = isCurrent (target, p, old) ? moveBase (old) : p.getValue();
        if (slot.compare_exchange_weak (old, packMove (value, base), std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}

void MidiMap::applyMoves (float* plainValues, int count) const noexcept
{
    const int n = std::min ({ count, (int) targets.size(), numParameterTargets });
    for (int t = 0; t < n; ++t)
    {
        const auto move = moves[(size_t) t].load (std::memory_order_acquire);
        if (move == noMove)
            continue;
        const auto* p = targets[(size_t) t];
        if (p != nullptr && isCurrent (t, *p, move))
            plainValues[t] = p->convertFrom0to1 (moveValue (move));
    }
}

//==================================================================================================
// Message thread

MidiMap::Pending MidiMap::takePending()
{
    Pending result;
    const int learned = lastLearned.exchange (0, std::memory_order_relaxed);
    if (learned >= 1 && learned <= numSlots)
    {
        result.learnedSlot = learned - 1;
        result.learnedTarget = table[(size_t) result.learnedSlot].load (std::memory_order_relaxed) - 1;
        result.learnSaved = saveDefault();
    }
    result.program = pendingProgram.exchange (-1, std::memory_order_relaxed);
    result.action = pendingAction.exchange (-1, std::memory_order_relaxed);
    return result;
}

void MidiMap::publishMoves()
{
    const int n = std::min ((int) targets.size(), numParameterTargets);
    for (int t = 0; t < n; ++t)
    {
        auto move = moves[(size_t) t].load (std::memory_order_acquire);
        if (move == noMove)
            continue;

        if (auto* p = targets[(size_t) t]; p != nullptr && isCurrent (t, *p, move))
        {
            // The value the parameter will hold is known before it is set, so the audio thread never
            // sees the new value without knowing that the map put it there.
            const float value = moveValue (move);
            published[(size_t) t].store (p->convertTo0to1 (p->convertFrom0to1 (value)), std::memory_order_release);
            p->setValueNotifyingHost (value);
            published[(size_t) t].store (p->getValue(), std::memory_order_release);
        }

        // A move noted meanwhile stays for the next call.
        moves[(size_t) t].compare_exchange_strong (move, noMove, std::memory_order_acq_rel);
    }
}

void MidiMap::dropMoves() noexcept
{
    for (auto& m : moves)
        m.store (noMove, std::memory_order_release);
}

bool MidiMap::isValidTarget (int target) const noexcept
{
    return (target >= 0 && target < (int) targets.size()) || isActionTarget (target);
}

bool MidiMap::armLearn (int target) noexcept
{
    if (! isValidTarget (target))
        return false;
    learnTarget.store (target, std::memory_order_relaxed);
    return true;
}

void MidiMap::cancelLearn() noexcept { learnTarget.store (-1, std::memory_order_relaxed); }

void MidiMap::forgetTarget (int target) noexcept
{
    if (! isValidTarget (target))
        return;
    for (auto& s : table)
        if (s.load (std::memory_order_relaxed) == target + 1)
            s.store (0, std::memory_order_relaxed);
}

void MidiMap::forgetAll() noexcept
{
    for (auto& s : table)
        s.store (0, std::memory_order_relaxed);
}

int MidiMap::getSlotTarget (int slot) const noexcept
{
    if (slot < 0 || slot >= numSlots)
        return -1;
    const int v = table[(size_t) slot].load (std::memory_order_relaxed);
    return v > 0 ? v - 1 : -1;
}

std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    std::vector<Link> links;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const int v = table[(size_t) slot].load (std::memory_order_relaxed);
        if (v > 0)
            links.push_back ({ slot / numControllers + 1, slot % numControllers, v - 1 });
    }
    return links;
}

void MidiMap::toggleTide()
{
    const int tide = morvast::vaivenTide;
    if (tide >= (int) targets.size() || targets[(size_t) tide] == nullptr)
        return;
    auto* p = targets[(size_t) tide];
    const float plain = p->convertFrom0to1 (p->getValue());
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (plain > 0.5f ? 0.0f : 1.0f));
    p->endChangeGesture();
}

//==================================================================================================
// Tree and file

juce::ValueTree MidiMap::toTree() const
{
    juce::ValueTree tree (mapType);
    for (const auto& link : getLinks())
    {
        juce::ValueTree child (linkType);
        child.setProperty (channelAttr, link.channel, nullptr);
        child.setProperty (ccAttr, link.cc, nullptr);
        if (link.target >= actionBase)
            child.setProperty (actionAttr, link.target - actionBase, nullptr);
        else if (link.target < (int) targets.size() && targets[(size_t) link.target] != nullptr)
            child.setProperty (paramAttr, targets[(size_t) link.target]->paramID, nullptr);
        tree.appendChild (child, nullptr);
    }

    // What this version could not take goes back as it came, after the links it knows; a slot bound
    // here since belongs to its new link.
    const std::scoped_lock lock (foreignLock);
    for (const auto& foreign : foreignLinks)
        if (! holdsBoundSlot (foreign))
            tree.appendChild (foreign.createCopy(), nullptr);
    return tree;
}

bool MidiMap::holdsBoundSlot (const juce::ValueTree& foreign) const
{
    if (! foreign.hasType (linkType))
        return false;
    const int channel = readClamped (foreign, channelAttr, 1, 1, numChannels);
    const int cc = readClamped (foreign, ccAttr, 0, 0, numControllers - 1);
    return table[(size_t) slotOf (channel, cc)].load (std::memory_order_relaxed) > 0;
}

bool MidiMap::fromTree (const juce::ValueTree& tree, bool save)
{
    if (! tree.hasType (mapType))
        return false;

    forgetAll();

    // Children this version cannot take (a parameter or an action it does not know, as a later version
    // may write) are kept as they are, so a rewrite of the file does not drop them.
    std::vector<juce::ValueTree> foreign;
    const auto keep = [&foreign] (const juce::ValueTree& child) { foreign.push_back (child.createCopy()); };

    for (const auto& child : tree)
    {
        const int channel = readClamped (child, channelAttr, 1, 1, numChannels);
        const int cc = readClamped (child, ccAttr, 0, 0, numControllers - 1);

        int target = -1;
        if (child.hasProperty (actionAttr))
        {
            // Only the six actions: any other number would land among (or beyond) the parameters.
            const auto action = readWholeNumber (child.getProperty (actionAttr));
            if (! action.has_value() || *action < 0 || *action >= numActions)
            {
                keep (child);
                continue;
            }
            target = actionBase + (int) *action;
        }
        else
        {
            const auto found = targetByParamId.find (child.getProperty (paramAttr).toString());
            if (found == targetByParamId.end())
            {
                keep (child);
                continue;
            }
            target = found->second;
        }

        table[(size_t) slotOf (channel, cc)].store (target + 1, std::memory_order_relaxed);
    }

    {
        const std::scoped_lock lock (foreignLock);
        foreignLinks = std::move (foreign);
    }
    return save ? saveIfChanged() : true;
}

juce::File MidiMap::defaultFile() const
{
    return morvast::productFolder().getChildFile ("MIDI Map.xml");
}

bool MidiMap::saveDefault()
{
    const auto file = defaultFile();
    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;

    // The links in memory were made from what could be read: a map file that could not be read still
    // holds the user's links, so it is kept beside itself before it is written over.
    if (isDamagedMapFile (file))
    {
        const auto kept = morvast::keepDamagedCopy (file);
        if (kept == juce::File())
            return false;
        keptCopy = kept;
    }

    // A link kept from the file whose controller has been learned for something else since is
    // replaced by that link for good, also once the controller is freed again.
    {
        const std::scoped_lock lock (foreignLock);
        std::erase_if (foreignLinks, [this] (const juce::ValueTree& foreign) { return holdsBoundSlot (foreign); });
    }

    const auto links = getLinks();
    const auto xml = toTree().createXml();
    if (xml == nullptr || ! writeFileWhole (file, *xml))
        return false;
    fileLinks = links;
    return true;
}

bool MidiMap::saveIfChanged()
{
    // Every state restore passes through here: the same links again must not touch the disk, and a
    // map that never had links needs no file at all.
    return getLinks() == fileLinks || saveDefault();
}

bool MidiMap::loadDefault()
{
    // Whatever happens below, the map now matches the file as far as anything is to be written: a file
    // that is missing or unusable is left alone until the links really change.
    const auto taken = [this] (bool result) { fileLinks = getLinks(); return result; };

    const auto text = readMapFile (defaultFile());
    if (! text.has_value())
        return taken (false);

    const auto xml = parseMapText (*text);
    if (xml == nullptr)
        return taken (false);

    return taken (fromTree (juce::ValueTree::fromXml (*xml), false));
}

std::unique_ptr<juce::XmlElement> MidiMap::parseMapText (const juce::String& text)
{
    return morvast::parseXmlText (text, mapDepth);
}

std::optional<juce::String> MidiMap::readMapFile (const juce::File& file)
{
    juce::String text;
    if (! morvast::readTextCapped (file, maxFileBytes, text))
        return std::nullopt;
    return text;
}

bool MidiMap::isDamagedMapFile (const juce::File& file)
{
    if (file == juce::File() || ! morvast::isNonEmptyRegularFile (file))
        return false;
    const auto text = readMapFile (file);
    if (! text.has_value())
        return true;
    const auto xml = parseMapText (*text);
    return xml == nullptr || ! xml->hasTagName (mapType.toString());
}

juce::String MidiMap::takeKeptNote()
{
    return morvast::keptCopyNote (std::exchange (keptCopy, juce::File()));
}

bool MidiMap::writeFileWhole (const juce::File& file, const juce::XmlElement& xml)
{
    if (file == juce::File() || file.isDirectory())
        return false;
    return morvast::replaceFileWithXml (file, xml, mapDepth, maxFileBytes);
}

//==================================================================================================
// Names and texts

juce::String MidiMap::actionName (int action)
{
    switch (action)
    {
        case randomRoll:     return "RANDOM";
        case nextPreset:     return "NEXT PRESET";
        case previousPreset: return "PREVIOUS PRESET";
        case nextPad:        return "NEXT PAD";
        case playStop:       return "PLAY / STOP (STANDALONE)";
        case tideOnOff:      return "TIDE ON / OFF";
        default:             return {};
    }
}

juce::String MidiMap::describeTarget (int target)
{
    if (target >= actionBase)
        return actionName (target - actionBase);
    if (target >= firstPadAxisTarget && target < numParameterTargets)
        return juce::String ("PAD ") + "XYZW"[target - firstPadAxisTarget];
    if (target >= 0 && target < morvast::numParams)
        return upperCase (morvast::getParamSpec (target).name);
    return {};
}

int MidiMap::presetAfterAction (int currentProgram, int action, int numPresets) noexcept
{
    if (numPresets <= 0)
        return -1;
    // Kept in range first, so a program number outside the presets still lands on one.
    const int current = ((currentProgram % numPresets) + numPresets) % numPresets;
    if (action == nextPreset)
        return (current + 1) % numPresets;
    if (action == previousPreset)
        return (current + numPresets - 1) % numPresets;
    return -1;
}

int MidiMap::padAfter (int selectedPad) noexcept
{
    const int pad = (selectedPad + 1) % morvast::numPads;
    return pad < 0 ? 0 : pad;
}

juce::String MidiMap::learnedStatus (const juce::String& targetText, int slot, bool saved)
{
    auto text = "MIDI  |  " + targetText + "  <  CC " + juce::String (slot % numControllers)
                + ", CHANNEL " + juce::String (slot / numControllers + 1);
    if (! saved)
        text << "  |  NOT SAVED";
    return text;
}

juce::String MidiMap::programStatus (int program, const juce::String& presetName)
{
    return "MIDI  |  PROGRAM " + juce::String (program) + "  |  " + upperCase (presetName);
}

juce::String MidiMap::presetStatus (const juce::String& presetName)
{
    return "MIDI  |  " + upperCase (presetName);
}

juce::String MidiMap::padStatus (int pad) { return "MIDI  |  PAD " + juce::String (pad + 1); }

juce::String MidiMap::forgottenStatus (const juce::String& targetText, bool saved)
{
    return "MIDI  |  " + targetText + (saved ? "  |  FORGOTTEN" : "  |  NOT SAVED");
}

juce::String MidiMap::allForgottenStatus (bool saved)
{
    return saved ? "MIDI LEARN  |  ALL LINKS FORGOTTEN" : "MIDI LEARN  |  LINKS NOT SAVED";
}

} // namespace velk::morvast
