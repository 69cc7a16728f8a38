#include "processor/VelkMorvastProcessor.h"

#include "processor/StateText.h"
#include "sound/FactoryParts.h"
#include "sound/SafeXml.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using namespace velk::morvast;

namespace
{

const juce::Identifier partsType ("PARTS"), partType ("PART"), patternType ("PATTERN");
const juce::Identifier midiMapType ("MIDI_MAP"), midiSettingsType ("MIDI_SETTINGS");
const juce::Identifier vaivenType ("VAIVEN"), shoreType ("SHORE"), paramType ("PARAM");

constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!", the framework's binary XML block

// The XML of a plug-in state block: a magic, the text's length, the text and a zero byte. A block
// that is short, foreign, over-long or not UTF-8 gives nothing. The text is copied with zero
// padding first, as the UTF-8 decoder may look a few bytes past a character cut off at the end.
std::unique_ptr<juce::XmlElement> xmlFromStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return nullptr;
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return nullptr;
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    const auto textBytes = (size_t) juce::jmin (length, sizeInBytes - 8);
    if ((juce::int64) textBytes > maxStateTextBytes)
        return nullptr;

    juce::HeapBlock<char> text (textBytes + 4, true);
    std::memcpy (text.get(), bytes + 8, textBytes);
    if (! juce::CharPointer_UTF8::isValidString (text.get(), (int) textBytes))
        return nullptr;
    return parseStateXml (juce::String::fromUTF8 (text.get(), (int) textBytes));
}

// Takes every child of a type out of the tree and answers the first of them (invalid when none).
juce::ValueTree takeChild (juce::ValueTree& tree, const juce::Identifier& type)
{
    juce::ValueTree first;
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (type))
        {
            first = tree.getChild (i);
            tree.removeChild (i, nullptr);
        }
    return first;
}

// Shores 1..7 of a VAIVEN child; a later SHORE with the same index replaces an earlier one.
VelkMorvastProcessor::Shores readShores (const juce::ValueTree& vaiven)
{
    VelkMorvastProcessor::Shores shores;
    for (const auto& child : vaiven)
    {
        const int index = readIntProperty (child.getProperty ("index"), 0, -1, (int) shores.size());
        if (! child.hasType (shoreType) || index < 1 || index >= (int) shores.size())
            continue;
        VelkMorvastProcessor::Shore shore;
        shore.name = child.getProperty ("name").toString();
        shore.values = shoreValuesFromText (child.getProperty ("values").toString());
        shores[(size_t) index] = std::move (shore);
    }
    return shores;
}

} // namespace

juce::ValueTree VelkMorvastProcessor::makeStateTree()
{
    auto tree = valueTreeState.copyState();
    for (const auto* type : { &partsType, &patternType, &midiMapType, &midiSettingsType, &vaivenType })
        takeChild (tree, *type);

    tree.setProperty ("presetName", score.presetName, nullptr);
    tree.setProperty ("version", "0.4.2", nullptr);
    tree.setProperty ("selectedPad", score.selectedPad, nullptr);
    tree.setProperty ("kitName", score.kitName, nullptr);
    tree.setProperty ("sequenceName", score.sequenceName, nullptr);

    juce::ValueTree parts (partsType);
    for (int pad = 0; pad < numPads; ++pad)
        for (int body = 0; body < 2; ++body)
        {
            const auto& named = score.parts[pad][body];
            juce::ValueTree part (partType);
            part.setProperty ("pad", pad, nullptr);
            part.setProperty ("body", body, nullptr);
            part.setProperty ("name", named.name, nullptr);
            part.setProperty ("kind", named.kind, nullptr);
            // A factory part travels by name; the user's own parts carry their data.
            if (named.kind == "MINE" || findFactoryPart (named.name) < 0)
                part.setProperty ("part", toText (named.part), nullptr);
            parts.appendChild (part, nullptr);
        }
    tree.appendChild (parts, nullptr);

    juce::ValueTree pattern (patternType);
    pattern.setProperty ("steps", patternToText (score.pattern), nullptr);
    tree.appendChild (pattern, nullptr);
    return tree;
}

void VelkMorvastProcessor::readScoreTree (const juce::ValueTree& tree)
{
    readScoreTreeInto (tree, score);
}

void VelkMorvastProcessor::readScoreTreeInto (const juce::ValueTree& tree, Score& target)
{
    const auto& factory = getFactoryParts();
    for (auto& pad : target.parts)
        for (auto& body : pad)
            body = factory.front();

    for (const auto& child : tree.getChildWithName (partsType))
    {
        const int pad = readIntProperty (child.getProperty ("pad"), -1, -1, numPads);
        if (pad < 0 || pad >= numPads)
            continue;
        const int body = readIntProperty (child.getProperty ("body"), 0, -1, 1) == 0 ? 0 : 1;

        NamedPart named;
        named.name = child.getProperty ("name").toString();
        named.kind = child.getProperty ("kind").toString();
        if (child.hasProperty ("part") && fromText (child.getProperty ("part").toString(), named.part))
            target.parts[pad][body] = named;
        else if (const int found = findFactoryPart (named.name); found >= 0)
            target.parts[pad][body] = factory[(size_t) found];
        else
            target.parts[pad][body] = factory.front();
    }

    const auto pattern = tree.getChildWithName (patternType);
    target.pattern = pattern.isValid() ? patternFromText (pattern.getProperty ("steps").toString()) : Pattern();
    target.kitName = tree.getProperty ("kitName").toString();
    target.sequenceName = tree.getProperty ("sequenceName").toString();
}

void VelkMorvastProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    stateCourier->get (destination);
}

void VelkMorvastProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateCourier->set (data, sizeInBytes);
}

void VelkMorvastProcessor::writeState (juce::MemoryBlock& destination)
{
    // Controller moves the host has not heard of yet belong to the sound being saved.
    midiMap->publishMoves();

    auto tree = makeStateTree();
    writeMidiLinks (tree);

    juce::ValueTree settings (midiSettingsType);
    settings.setProperty ("channel", midiChannel.load (std::memory_order_relaxed), nullptr);
    settings.setProperty ("programChange", midiProgramChange.load (std::memory_order_relaxed), nullptr);
    settings.setProperty ("thru", midiThru.load (std::memory_order_relaxed), nullptr);
    settings.setProperty ("outChannel", midiOutChannel.load (std::memory_order_relaxed), nullptr);
    tree.appendChild (settings, nullptr);

    juce::ValueTree vaiven (vaivenType);
    for (int k = 1; k < (int) shores.size(); ++k)
        if (const auto& shore = shores[(size_t) k])
        {
            juce::ValueTree child (shoreType);
            child.setProperty ("index", k, nullptr);
            child.setProperty ("name", shore->name, nullptr);
            child.setProperty ("values", shoreValuesToText (shore->values), nullptr);
            vaiven.appendChild (child, nullptr);
        }
    tree.appendChild (vaiven, nullptr);

    // A name that came in from an old state or a file may hold a control character, which the framework's
    // writer would put into the text as a reference no reader takes: the host's project or the session
    // would then restore nothing.
    if (const auto xml = tree.createXml())
    {
        keepXmlWritable (*xml);
        copyXmlToBinary (*xml, destination);
    }
}

void VelkMorvastProcessor::readState (const void* data, int sizeInBytes)
{
    const auto xml = xmlFromStateBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // A block of another kind says nothing about this instrument: not even its MIDI settings,
    // shores or MIDI map are taken from it.
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! tree.hasType (valueTreeState.state.getType()))
        return;

    const auto midiMapTree = takeChild (tree, midiMapType);

    const auto settings = takeChild (tree, midiSettingsType);
    midiChannel.store (readIntProperty (settings.getProperty ("channel"), 0, 0, 16), std::memory_order_relaxed);
    midiProgramChange.store (readBoolProperty (settings.getProperty ("programChange"), true), std::memory_order_relaxed);
    midiThru.store (readBoolProperty (settings.getProperty ("thru"), false), std::memory_order_relaxed);
    midiOutChannel.store (readIntProperty (settings.getProperty ("outChannel"), 1, 1, 16), std::memory_order_relaxed);

    putShores (readShores (takeChild (tree, vaivenType)));

    score.presetName = tree.getProperty ("presetName", "INIT").toString();
    score.selectedPad = readIntProperty (tree.getProperty ("selectedPad"), 0, 0, numPads - 1);
    readScoreTree (tree);
    takeChild (tree, partsType);
    takeChild (tree, patternType);
    scoreChanged();

    // The parameters adopt their values through the framework, which normalises them as they
    // come: bound every value to its parameter's range first (a missing or non-finite value
    // takes the default) and onto its steps, so no parameter ever holds a value outside its
    // range, between its steps, or NaN. The framework takes a value from any child naming a
    // parameter, whatever its type, and reads it with its own number reader, so every such child
    // is bounded here, as a number.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> restored;
    restored.reserve ((size_t) getParameters().size());
    for (auto child : tree)
    {
        auto* param = valueTreeState.getParameter (child.getProperty ("id").toString());
        if (param == nullptr)
            continue;
        const auto& range = param->getNormalisableRange();
        const double value = readNumberProperty (child.getProperty ("value"))
                                 .value_or ((double) param->convertFrom0to1 (param->getDefaultValue()));
        const auto bounded = range.snapToLegalValue ((float) juce::jlimit ((double) range.start, (double) range.end, value));
        child.setProperty ("value", bounded, nullptr);
        restored.emplace_back (param, bounded);
    }
    midiMap->dropMoves();   // controller moves not yet published are older than this state
    valueTreeState.replaceState (tree);

    // The framework skips a parameter whose plain value already matches, which leaves the raw
    // in-between value a host may have written (an on/off at 0.9 reads as on): every parameter
    // is set to exactly the value it was saved with.
    for (const auto& [param, plain] : restored)
    {
        const float exact = param->convertTo0to1 (plain);
        if (param->getValue() != exact)
            param->setValueNotifyingHost (exact);
    }

    dropRandomState();
    undoManager.clearUndoHistory();

    if (midiMapTree.isValid())
        readMidiLinks (midiMapTree);
}

void VelkMorvastProcessor::writeMidiLinks (juce::ValueTree& state)
{
    state.appendChild (midiMap->toTree(), nullptr);
}

void VelkMorvastProcessor::readMidiLinks (const juce::ValueTree& midiMapTree)
{
    // The map file is the user's one map, shared by every instance (a host's and the standalone's), and
    // may have changed since the state was saved (learned in another instance, copied from another
    // machine, edited by hand, written by a later version). A restored state never writes it and never
    // sets its links aside: where the file holds a map, the links are the file's, read again now. Only
    // where there is none to read (a project brought from another machine) the state's own links are
    // taken, in memory; the file is written when the user learns or forgets a link.
    if (! midiMap->loadDefault())
        midiMap->fromTree (midiMapTree, false);
}
