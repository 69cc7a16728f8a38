/*
 * Builds the parameter layout inside a bare JUCE processor and checks what hosts and stored sounds
 * rely on: parameter order, ids, kinds, defaults, knob travel and displayed text. The first four
 * tests each make a LayoutHost, whose value-tree state registers the parameters with the
 * processor, and then look them up by index or by id. The last two tests need no host: one checks
 * the headings given to a list of parameter indices, the other the undo names that carry a label
 * together with a time.
 */
#include <gtest/gtest.h>
#include "support/BareProcessor.h"

#include "processor/ParameterLayout.h"
#include "sound/ParamTable.h"
#include "processor/HistoryNames.h"

using namespace velk::morvast;

namespace
{
// A bare processor that owns a value-tree state built from the layout.
struct LayoutHost : velk::test::BareProcessor
{
    // The state below keeps a pointer to this undo manager, so it is declared first: it exists
    // before the state is built and outlives it.
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState state { *this, &undo, "VELK_MORVAST", createParameterLayout() };

    // The id has to be in the layout, because getParameter returns null for an unknown one and the
    // result is dereferenced here.
    juce::RangedAudioParameter& p (const juce::String& id) { return *state.getParameter (id); }
};
} // namespace

TEST (ParameterLayout, OrderIdsAndAxes)
{
    LayoutHost host;
    const auto& all = host.getParameters();
    // Asserted rather than expected, since the checks below index up to 293: the table's
    // parameters come first and the four pad axes sit at 290 to 293.
    ASSERT_EQ (all.size(), 294);

    auto idAt = [&] (int i) { return dynamic_cast<juce::RangedAudioParameter*> (all[i])->getParameterID(); };
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (idAt (i), getParamSpec (i).id);

    const char* ids[] = { "padX", "padY", "padZ", "padW" };
    const char* names[] = { "WXYZ X", "WXYZ Y", "WXYZ Z", "WXYZ W" };
    const float defaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int a = 0; a < 4; ++a)
    {
        EXPECT_EQ (idAt (290 + a), ids[a]);
        EXPECT_EQ (all[290 + a]->getName (100), names[a]);
        EXPECT_FLOAT_EQ (all[290 + a]->getDefaultValue(), defaults[a]);
    }
}

TEST (ParameterLayout, KindsAndDefaults)
{
    LayoutHost host;

    auto* modes = dynamic_cast<juce::AudioParameterInt*> (&host.p ("p1AModes"));
    ASSERT_NE (modes, nullptr);
    EXPECT_EQ (modes->getRange().getStart(), 1);
    EXPECT_EQ (modes->getRange().getEnd(), 32);
    EXPECT_EQ (modes->get(), 32);
    EXPECT_EQ (modes->getLabel(), "");

    // Casting to a reference throws if the parameter is not a bool, so these two loops check the
    // kind as well as the default.
    for (auto id : { "p1On", "p1AOn", "p1DamperOn", "p1StrOn", "seqOn", "spaceOn", "echoOn" })
        EXPECT_TRUE (dynamic_cast<juce::AudioParameterBool&> (host.p (id)).get()) << id;
    for (auto id : { "p1WireOn", "vaivenOn", "vaivenTide", "vaivenPad" })
        EXPECT_FALSE (dynamic_cast<juce::AudioParameterBool&> (host.p (id)).get()) << id;

    auto& echoTime = dynamic_cast<juce::AudioParameterChoice&> (host.p ("echoTime"));
    EXPECT_EQ (echoTime.choices.size(), 9);
    EXPECT_EQ (echoTime.getIndex(), 5);
    EXPECT_EQ (echoTime.getCurrentChoiceName(), "1/8.");
    auto& rate = dynamic_cast<juce::AudioParameterChoice&> (host.p ("seqRate"));
    EXPECT_EQ (rate.choices.size(), 4);
    EXPECT_EQ (rate.getIndex(), 1);
}

TEST (ParameterLayout, CentresSitAtMidTravel)
{
    LayoutHost host;
    struct Case { const char* id; float plainAtHalf; };
    const Case cases[] = {
        { "tempo", 110.0f }, { "p1StrTime", 300.0f }, { "p1Glide", 120.0f }, { "p1ASize", 1.0f },
        { "spaceDecay", 2.0f }, { "output", 0.0f }, { "p1Pan", 0.0f }, { "p1Level", 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (host.p (c.id).convertFrom0to1 (0.5f), c.plainAtHalf, 1e-3) << c.id;

    // This default is normalised. With the skew of 3.1063 listed below for -24 to 6 it stands for
    // -3 dB: (21 / 30) ^ 3.1063 = 0.330.
    EXPECT_NEAR (host.p ("output").getDefaultValue(), 0.330f, 0.001f);

    struct Skew { float min, max, centre, skew; };
    const Skew skews[] = {
        { 5, 4000, 300, 0.2660f }, { 5, 2000, 120, 0.2429f }, { 0.25f, 4, 1, 0.4307f }, { 0.05f, 4, 1, 0.4864f },
        { 0.2f, 12, 2, 0.3686f }, { 40, 240, 110, 0.6603f }, { -24, 6, 0, 3.1063f }, { -1, 1, 0, 1.0f },
        { 0, 1, 0, 1.0f },
    };
    // The skew is the exponent that puts the centre at half travel, ln 0.5 / ln ((centre - min) /
    // (max - min)). For 40 to 240 around 110 that is ln 0.5 / ln 0.35 = 0.6603; a centre in the
    // middle of its range gives 1, a linear knob.
    for (const auto& s : skews)
        EXPECT_NEAR (skewForCentre (s.min, s.max, s.centre), s.skew, 1e-4);
}

TEST (ParameterLayout, LabelsAndTexts)
{
    LayoutHost host;
    EXPECT_EQ (host.p ("p1Tune").getLabel(), "st");
    EXPECT_EQ (host.p ("tempo").getLabel(), "BPM");
    EXPECT_EQ (host.p ("output").getLabel(), "dB");
    for (auto id : { "p1Level", "p1On", "p1Striker", "echoTime" })
        EXPECT_EQ (host.p (id).getLabel(), "") << id;

    auto text = [&] (const char* id, float plain) {
        auto& p = host.p (id);
        return p.getText (p.convertTo0to1 (plain), 100);
    };
    EXPECT_EQ (text ("p1Pan", -1.0f), "-100");
    EXPECT_EQ (text ("p1Tune", 0.0f), "0.00 st");
    EXPECT_EQ (text ("p1StrTime", 4000.0f), "4.00 s");
    EXPECT_EQ (text ("tempo", 110.0f), "110.0 BPM");
}

TEST (ParameterLayout, PadTargetGroups)
{
    // The second argument is a position in this list, not a parameter index: position 1 finds
    // parameter 263, which still belongs to pad 8. Positions outside the list, 6 and -1 here, give
    // an empty heading.
    const std::vector<int> indices { 1, 263, 267, 270, 277, 278 };
    EXPECT_EQ (padTargetGroup (indices, 0), "PAD 1");
    EXPECT_EQ (padTargetGroup (indices, 1), "PAD 8");
    EXPECT_EQ (padTargetGroup (indices, 2), "PLAY");
    EXPECT_EQ (padTargetGroup (indices, 3), "CASE");
    EXPECT_EQ (padTargetGroup (indices, 4), "CASE");
    EXPECT_EQ (padTargetGroup (indices, 5), "OUTPUT");
    EXPECT_EQ (padTargetGroup (indices, 6), "");
    EXPECT_EQ (padTargetGroup (indices, -1), "");
}

TEST (HistoryNames, NameCarriesLabelAndTime)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto n = ::velk::morvast::HistoryNames::name ("PATTERN  CLEARED");
    const auto after = juce::Time::currentTimeMillis();

    // Character 31 separates the label from the milliseconds. The label has 16 characters, so the
    // separator sits at index 16.
    ASSERT_EQ (n.indexOfChar (31), 16);
    const auto ms = n.fromFirstOccurrenceOf (juce::String::charToString (31), false, false).getLargeIntValue();
    EXPECT_GE (ms, before);
    EXPECT_LE (ms, after);
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (n), "PATTERN  CLEARED");
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf ("PLAIN"), "PLAIN");
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (""), "CHANGE");
    EXPECT_EQ (::velk::morvast::HistoryNames::labelOf (::velk::morvast::HistoryNames::name ("")), "CHANGE");
}
