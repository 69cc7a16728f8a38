/*
 * Gives a test a pad engine wired to live parameters without the whole instrument. The rig
 * processor builds its parameters from the sound table, and the fixture hands pointers to them,
 * with the templates and an undo manager, to a new engine in SetUp. A test then moves an axis,
 * calls tick to run the engine's timer step and reads the target back with valueOf. The order of
 * rigTargets carries through to params and to the engine's target positions.
 */
#pragma once

#include <map>
#include "support/BareProcessor.h"
#include "support/GestureCounter.h"
#include <memory>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "pad/PadEngine.h"
#include "sound/ParamTable.h"

namespace velk::pad::test
{

// Table indices of the pad's targets in this rig, enough for the built-in templates used here.
inline const std::vector<int>& rigTargets()
{
    using namespace velk::morvast;
    static const std::vector<int> indices {
        level, tune, space, echo, hard, grit, aSize, aDecay, aMaterial, aPosition, aBright, aStretch,
        felt, hand, padIndex (1, level), padIndex (2, level), padIndex (3, level),
        spaceSize, spaceDecay, spaceLevel, echoFeedback, echoLevel
    };
    return indices;
}

using velk::test::GestureCounter;

// A small processor with a real parameter tree state: a handful of table parameters with their
// own ids and ranges, an integer one the pad may not move, and the four axis parameters.
class RigProcessor : public velk::test::BareProcessor
{
public:
    RigProcessor() : state (*this, nullptr, "VELK_MORVAST", makeLayout())
    {
        // Pushed in rigTargets order, which indexOf relies on. The processor owns the parameters,
        // so these pointers last as long as the rig.
        for (int index : rigTargets())
            params.push_back (state.getParameter (velk::morvast::getParamSpec (index).id));
        addListener (&gestures);
    }

    ~RigProcessor() override { removeListener (&gestures); }

    // Static because it runs in the constructor's initialiser list, before the members exist.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (int index : rigTargets())
        {
            const auto& spec = velk::morvast::getParamSpec (index);
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { spec.id, 1 }, spec.name, juce::NormalisableRange<float> (spec.min, spec.max),
                spec.defaultValue, juce::AudioParameterFloatAttributes().withLabel (spec.unit)));
        }
        // In the layout but not in rigTargets, so it stays out of params and the engine gets no
        // pointer to it.
        const auto& modes = velk::morvast::getParamSpec (velk::morvast::aModes);
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { modes.id, 1 }, modes.name, 1, 32, 32));

        // Axes 0 and 1 start in the middle, 2 and 3 at zero. Their ids start with the idPrefix
        // that makeEngine sets.
        const float defaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
        for (int axis = 0; axis < 4; ++axis)
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { "pad" + axisLetter (axis), 1 }, "WXYZ " + axisLetter (axis),
                juce::NormalisableRange<float> (0.0f, 1.0f), defaults[axis]));
        return layout;
    }

    juce::RangedAudioParameter* axis (int a) { return state.getParameter ("pad" + axisLetter (a)); }

    // The normalised value of the target with that table id.
    float valueOf (const juce::String& id) { return state.getParameter (id)->getValue(); }

    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState state;
    std::vector<juce::RangedAudioParameter*> params;
    GestureCounter gestures;
};

inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// A rig and its pad engine; every test ends with no change gesture left open.
class PadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("velk-pad-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        makeEngine();
    }

    void TearDown() override
    {
        // Goes before the counts are read, so a gesture begun or ended during its destruction is
        // still counted.
        engine.reset();
        EXPECT_EQ (rig.gestures.openCount(), 0) << "a change gesture was left open";
        EXPECT_FALSE (rig.gestures.doubleBegin);
        EXPECT_FALSE (rig.gestures.endWithoutBegin);
        folder.deleteRecursively();
    }

    // A second call builds the new engine before the assignment destroys the old one; reset engine
    // first if the two must not overlap.
    void makeEngine()
    {
        Engine::Setup setup;
        setup.params = rig.params;
        setup.groupOf = [] (int) { return juce::String ("PAD 1"); };
        setup.templates = padTemplates();
        setup.userFile = folder.getChildFile ("Pad Templates.xml");
        setup.allowRandom = true;
        setup.idPrefix = "pad";
        // The tree state was built without an undo manager, so it records nothing here by itself.
        setup.undoManager = &rig.undo;
        engine = std::make_unique<Engine> (rig.state, std::move (setup));
    }

    void tick() { engine->timerCallback(); }

    // Takes a normalised value and opens no gesture of its own.
    void moveAxis (int axis, float value) { rig.axis (axis)->setValueNotifyingHost (value); }

    // Position of a table id in the engine's target list.
    int indexOf (const juce::String& id) const
    {
        // The id of aSize gives 6 and that of padIndex (1, level) gives 14; an id outside
        // rigTargets, such as that of aModes, gives -1.
        for (size_t i = 0; i < rig.params.size(); ++i)
            if (rig.params[i]->paramID == id)
                return (int) i;
        return -1;
    }

    // The reference points into the engine's own setup and dangles once the engine is replaced.
    const Template& builtIn (const juce::String& name) const
    {
        for (const auto& t : engine->setup.templates)
            if (t.name == name)
                return t;
        throw std::runtime_error ("no such template");
    }

    // Declared before engine so that it is destroyed after it: the engine is given pointers to the
    // rig's parameters and undo manager.
    RigProcessor rig;
    juce::File folder;
    std::unique_ptr<Engine> engine;
};

} // namespace velk::pad::test
