#include "processor/PresetFiles.h"

#include "processor/StateText.h"
#include "processor/VelkMorvastProcessor.h"
#include "sound/ProductFolder.h"
#include "sound/SafeFileName.h"
#include "sound/SafeXml.h"
#include "processor/HistoryNames.h"

#include <cmath>

using namespace velk::morvast;

namespace
{

const juce::String presetExtension (".morvast"), kitExtension (".morvastkit"), sequenceExtension (".morvastseq");

juce::Array<juce::File> filesIn (const juce::File& folder, const juce::String& extension)
{
    if (! folder.isDirectory())
        return {};
    // Hidden files are left out: a temporary file of an interrupted save is nobody's preset.
    return folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*" + extension);
}

// Makes the file's folder and writes the tree's XML text over the file, whole or not at all, and only
// when the state reader takes that text back (a name from an old state may hold a control character).
bool writeTree (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();
    if (xml == nullptr || file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;
    return replaceFileWithXml (file, *xml, maxStateXmlDepth, maxStateTextBytes);
}

bool isPatternSetting (int index)
{
    return index >= seqOn && index <= swing;
}

} // namespace

namespace velk::morvast
{

bool savePresetFile (VelkMorvastProcessor& processor, const juce::File& file)
{
    const auto target = file.withFileExtension (presetExtension);
    const auto previousName = processor.score.presetName;
    processor.score.presetName = target.getFileNameWithoutExtension();

    const bool written = writeTree (processor.makeStateTree(), target);
    if (! written)
        processor.score.presetName = previousName;
    return written;
}

bool saveHalfFile (VelkMorvastProcessor& processor, const juce::File& file, bool sequence)
{
    const auto target = file.withFileExtension (sequence ? sequenceExtension : kitExtension);
    auto tree = processor.makeStateTree();
    tree.setProperty ("presetName", target.getFileNameWithoutExtension(), nullptr);
    tree.setProperty ("holds", sequence ? "SEQUENCE" : "KIT", nullptr);
    return writeTree (tree, target);
}

juce::File proposedPresetFile (const VelkMorvastProcessor& processor)
{
    return fileInFolder (VelkMorvastProcessor::getUserPresetFolder(), processor.getScore().presetName, presetExtension, "INIT");
}

juce::File proposedHalfFile (const VelkMorvastProcessor& processor, bool sequence)
{
    const auto& score = processor.getScore();
    auto name = sequence ? score.sequenceName : score.kitName;
    if (name.isEmpty())
        name = score.presetName;
    return fileInFolder (sequence ? VelkMorvastProcessor::getUserSequenceFolder() : VelkMorvastProcessor::getUserKitFolder(),
                         name, sequence ? sequenceExtension : kitExtension, "INIT");
}

} // namespace velk::morvast

juce::File VelkMorvastProcessor::getUserPresetFolder() { return productFolder().getChildFile ("Presets"); }
juce::File VelkMorvastProcessor::getUserKitFolder() { return productFolder().getChildFile ("Kits"); }
juce::File VelkMorvastProcessor::getUserSequenceFolder() { return productFolder().getChildFile ("Sequences"); }

juce::Array<juce::File> VelkMorvastProcessor::getUserPresetFiles() { return filesIn (getUserPresetFolder(), presetExtension); }
juce::Array<juce::File> VelkMorvastProcessor::getUserKitFiles() { return filesIn (getUserKitFolder(), kitExtension); }
juce::Array<juce::File> VelkMorvastProcessor::getUserSequenceFiles() { return filesIn (getUserSequenceFolder(), sequenceExtension); }

bool VelkMorvastProcessor::readPresetFile (const juce::File& file, ParamValues& valuesOut, Score& scoreOut)
{
    const auto xml = readStateXmlFile (file);
    if (xml == nullptr)
        return false;
    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! tree.hasType (valueTreeState.state.getType()))
        return false;

    // The file's score is read into a copy, so the live score never holds it, not even briefly.
    Score fileScore = score;
    readScoreTreeInto (tree, fileScore);

    // Values come back as written (the parameters bound them when they are applied); a value that
    // is not finite counts as missing and leaves the default.
    auto fileValues = defaultValues();
    for (const auto& child : tree)
    {
        if (! child.hasProperty ("id") || ! child.hasProperty ("value"))
            continue;
        const int index = paramIndexOf (child.getProperty ("id").toString());
        if (index < 0)
            continue;
        if (const auto number = readNumberProperty (child.getProperty ("value")))
            if (const auto value = (float) *number; std::isfinite (value))
                fileValues[(size_t) index] = value;
    }

    valuesOut = fileValues;
    scoreOut = fileScore;
    return true;
}

bool VelkMorvastProcessor::loadUserPreset (const juce::File& file)
{
    ParamValues fileValues {};
    Score fileScore;
    if (! readPresetFile (file, fileValues, fileScore))
        return false;

    // A preset never moves the clock or VAIVÉN: those stay as they are live.
    for (int i = tempo; i < numParams; ++i)
        fileValues[(size_t) i] = rawValues[(size_t) i]->load();

    // The file's name is the preset's name; the name stored inside it is not read.
    const auto name = file.getFileNameWithoutExtension();
    const Score before = score;
    setValues (fileValues, velk::morvast::HistoryNames::name ("PRESET  " + name));

    const int pad = score.selectedPad;
    score = fileScore;
    score.selectedPad = pad;
    score.presetName = name;
    score.currentProgram = 0;
    score.kitName = {};
    score.sequenceName = {};

    // The score joins the transaction setValues opened, so one undo takes the whole load back.
    scoreChanged();
    addScoreStep (before);
    dropRandomState();
    return true;
}

// Applies one half of a sound as a single undo step: the parameters the half takes (bounded to
// their ranges), then the score fields it replaces. Every other parameter keeps its value.
template <typename Takes, typename Change>
void VelkMorvastProcessor::applyHalf (const ParamValues& source, Takes takes, const juce::String& label, Change change)
{
    const auto before = score;

    ParamValues next = currentValues();
    for (int i = 0; i < numParams; ++i)
    {
        auto* param = &parameter (i);
        if (takes (i) && std::isfinite (source[(size_t) i]))
        {
            const auto& range = param->getNormalisableRange();
            next[(size_t) i] = juce::jlimit (range.start, range.end, source[(size_t) i]);
        }
    }
    setValues (next, velk::morvast::HistoryNames::name (label));

    change (score);
    scoreChanged();
    addScoreStep (before);
    dropRandomState();
}

void VelkMorvastProcessor::applyKit (const ParamValues& kitValues, const NamedPart (&parts)[numPads][2],
                                     const juce::String& name)
{
    const auto takes = [] (int i) { return i < tempo && ! isPatternSetting (i); };
    applyHalf (kitValues, takes, "KIT  " + name, [&] (Score& h) {
        for (int pad = 0; pad < numPads; ++pad)
            for (int body = 0; body < 2; ++body)
                h.parts[pad][body] = parts[pad][body];
        h.kitName = name;
    });
}

void VelkMorvastProcessor::applySequence (const ParamValues& sequenceValues, const Pattern& pattern,
                                          const juce::String& name)
{
    applyHalf (sequenceValues, isPatternSetting, "SEQUENCE  " + name, [&] (Score& h) {
        h.pattern = pattern;
        h.sequenceName = name;
    });
}
