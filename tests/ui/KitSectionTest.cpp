// THE KIT over a small stand-in of its instrument, with no processor at all: its menus, its grid's
// gestures and its pads' strikes each come out as the named operations of its door, and its builders
// read only what the door shows.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "processor/HistoryNames.h"
#include "processor/StepLevels.h"
#include "ui/sections/InstrumentDoors.h"
#include "ui/sections/KitSection.h"

using namespace velk::morvast;
using velk::morvast::ui::KitInstrument;
using velk::morvast::ui::KitSection;

namespace
{
// Fixes every float at two decimals, so calls can be compared as plain text: 0.4f reads "0.40" and
// -2.0f reads "-2.00".
juce::String f2 (float v) { return juce::String (v, 2); }

// Notes every operation as one line of text; reads answer from its own score and values.
struct NotingKit final : KitInstrument
{
    VelkMorvastProcessor::Score score;
    // Value-initialised because the tests count on pads starting off: the ON / OFF pick must bring
    // pad 2's first slot to 1, and isPadOn (3) must be false.
    ParamValues values {};
    // One log in order of arrival. The rig's selectPad and togglePadSwitch callbacks write here
    // too, so a test can check their order against the door's operations.
    juce::StringArray calls;

    const VelkMorvastProcessor::Score& getScore() const override { return score; }
    float rawValue (int index) const override { return values[(size_t) index]; }
    View readView() const override { return {}; }
    void hit (int pad, float velocity, bool on) override
    {
        calls.add ("hit " + juce::String (pad) + " " + f2 (velocity) + (on ? " on" : " off"));
    }
    ParamValues currentValues() const override { return values; }
    void setValues (const ParamValues& v, const juce::String& label) override
    {
        // The only operation that changes what later reads return; the others just log and leave
        // the score as the test set it. The label goes through HistoryNames::labelOf first, while
        // endStepDrag logs its label as it comes.
        values = v;
        calls.add ("setValues " + HistoryNames::labelOf (label));
    }
    void setStep (int pad, int step, float velocity) override
    {
        calls.add ("setStep " + juce::String (pad) + " " + juce::String (step) + " " + f2 (velocity));
    }
    void setStepLane (int pad, int step, float value, Lane lane) override
    {
        // A lane that is neither chance nor pitch is logged as velocity, so a new Lane value would
        // need its own word here and in dragStep.
        calls.add ("setStepLane " + juce::String (pad) + " " + juce::String (step) + " " + f2 (value)
                   + (lane == Lane::chance ? " chance" : lane == Lane::pitch ? " pitch" : " velocity"));
    }
    void setStepPosition (int pad, int step, float position) override
    {
        calls.add ("setStepPosition " + juce::String (pad) + " " + juce::String (step) + " " + f2 (position));
    }
    void setRowLength (int pad, int length) override
    {
        calls.add ("setRowLength " + juce::String (pad) + " " + juce::String (length));
    }
    void fillEuclid (int pad, int hits, int rotation) override
    {
        calls.add ("fillEuclid " + juce::String (pad) + " " + juce::String (hits) + " " + juce::String (rotation));
    }
    void clearRow (int pad) override { calls.add ("clearRow " + juce::String (pad)); }
    void clearPattern (Clear what) override
    {
        calls.add (juce::String ("clearPattern ") + (what == Clear::all ? "all" : what == Clear::chance ? "chance" : "pitch"));
    }
    void copyPadParts (int from, int onto) override
    {
        calls.add ("copyPadParts " + juce::String (from) + " " + juce::String (onto));
    }
    void beginStepDrag() override { calls.add ("beginStepDrag"); }
    void dragStep (int pad, int step, float value, Lane lane) override
    {
        calls.add ("dragStep " + juce::String (pad) + " " + juce::String (step) + " " + f2 (value)
                   + (lane == Lane::chance ? " chance" : lane == Lane::pitch ? " pitch" : " velocity"));
    }
    void endStepDrag (const juce::String& label) override { calls.add ("endStepDrag " + label); }
};

// Builds a section over the noting instrument. The callbacks capture this, so a rig must stay
// where it was built. Members are destroyed in reverse order, which makes the section go before
// the instrument and seams it was given; keep it declared last.
struct KitOverStandIn
{
    KitOverStandIn()
    {
        // Status texts are kept apart from the calls, so they don't turn up in the expected call
        // sequences. All three callbacks are set before the section is built from the seams.
        seams.showStatus = [this] (const juce::String& text) { statuses.add (text); };
        seams.selectPad = [this] (int pad) { kit.calls.add ("selectPad " + juce::String (pad)); };
        seams.togglePadSwitch = [this] (int pad, int slot) {
            kit.calls.add ("togglePadSwitch " + juce::String (pad) + " " + juce::String (slot));
        };
        section = std::make_unique<KitSection> (kit, seams);
        section->setBounds (0, 0, 688, 208);
    }

    NotingKit kit;
    velk::morvast::ui::WindowSeams seams;
    juce::StringArray statuses;
    std::unique_ptr<KitSection> section;
};

juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // The true makes the iterator descend into submenus, so a text is found at whatever depth it
    // sits.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        texts.add (it.getItem().text);
    return texts;
}

juce::StringArray lines (std::initializer_list<const char*> texts)
{
    juce::StringArray out;
    for (auto* t : texts)
        out.add (t);
    return out;
}
} // namespace

TEST (KitSection, EachMenuPickIsTheNamedOperationOfItsDoor)
{
    enum Menu { padMenu, stepMenu, clearMenu };
    struct Case
    {
        Menu menu;
        // Pads and steps count from 0 here, while menu texts and labels count pads from 1: pad 2
        // is "PAD 3". Only the step menu uses step.
        int pad, step, id;
        bool stepOn;
        juce::StringArray calls;
    };
    // Ids carry their value as an offset. In the pad menu 108 is length 8, 203 is 3 hits and 305
    // copies onto pad index 5; in the step menu 175 is 75 % chance and 305 is 5 semitones up. Id
    // 13 on an off step must first turn it on at 0.72 and then move it, while on a lit step it
    // only moves it.
    const std::vector<Case> cases {
        { padMenu, 2, 0, 108, false, lines ({ "setRowLength 2 8" }) },
        { padMenu, 2, 0, 203, false, lines ({ "fillEuclid 2 3 0" }) },
        { padMenu, 2, 0, 2, false, lines ({ "clearRow 2" }) },
        { padMenu, 2, 0, 1, false, lines ({ "setValues PAD 3 ON / OFF" }) },
        { padMenu, 2, 0, 305, false, lines ({ "setValues BUILD  3 COPIED ONTO 6", "copyPadParts 2 5" }) },
        { padMenu, 2, 0, 302, false, {} },   // onto itself
        { padMenu, 8, 0, 2, false, {} },     // no such pad
        { stepMenu, 1, 4, 2, false, lines ({ "setStep 1 4 0.72" }) },
        { stepMenu, 1, 4, 10, true, lines ({ "setStepPosition 1 4 -1.00" }) },
        { stepMenu, 1, 4, 13, false, lines ({ "setStep 1 4 0.72", "setStepPosition 1 4 0.50" }) },
        { stepMenu, 1, 4, 13, true, lines ({ "setStepPosition 1 4 0.50" }) },
        { stepMenu, 1, 4, 175, true, lines ({ "setStepLane 1 4 0.75 chance" }) },
        { stepMenu, 1, 4, 305, true, lines ({ "setStepLane 1 4 5.00 pitch" }) },
        { clearMenu, 3, 0, 1, false, lines ({ "clearPattern all" }) },
        { clearMenu, 3, 0, 2, false, lines ({ "clearRow 3" }) },
        { clearMenu, 3, 0, 3, false, lines ({ "clearPattern chance" }) },
        { clearMenu, 3, 0, 4, false, lines ({ "clearPattern pitch" }) },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case, so neither calls nor values carry over from the one before.
        KitOverStandIn rig;
        // Sets pad 1, step 4, the cell every step menu case uses; the other menus' cases leave
        // stepOn false.
        rig.kit.score.pattern.velocity[1][4] = c.stepOn ? stepLevel::loud : stepLevel::off;
        if (c.menu == padMenu)
            rig.section->padMenuPicked (c.pad, c.id);
        else if (c.menu == stepMenu)
            rig.section->stepMenuPicked (c.pad, c.step, c.id);
        else
            rig.section->clearMenuPicked (c.pad, c.id);
        // Joining the calls checks their number, order and arguments at once, and a failure prints
        // both whole sequences.
        EXPECT_EQ (rig.kit.calls.joinIntoString (" | "), c.calls.joinIntoString (" | "))
            << "menu " << (int) c.menu << " pad " << c.pad << " id " << c.id;
    }
}

TEST (KitSection, APadsSwitchAndBuildAreWrittenThroughItsValues)
{
    KitOverStandIn rig;
    rig.section->padMenuPicked (2, 1);
    EXPECT_EQ (rig.kit.values[(size_t) (2 * paramsPerPad)], 1.0f);

    // A different value in each slot shows up a slot that is skipped or copied to the wrong place.
    // Slot 0, the pad's switch, is overwritten as well, so it must travel with the build.
    for (int slot = 0; slot < paramsPerPad; ++slot)
        rig.kit.values[(size_t) (2 * paramsPerPad + slot)] = (float) slot + 0.5f;
    rig.section->padMenuPicked (2, 305);
    for (int slot = 0; slot < paramsPerPad; ++slot)
        EXPECT_EQ (rig.kit.values[(size_t) (5 * paramsPerPad + slot)], (float) slot + 0.5f) << slot;
    // The exact match also shows that the ON / OFF pick before it posted no status.
    EXPECT_EQ (rig.statuses.joinIntoString (" | "), juce::String ("BUILD 3 COPIED ONTO PAD 6  |  UNDO TAKES IT BACK"));
}

TEST (KitSection, TheGridsGesturesAndThePadsStrikesGoThroughTheDoor)
{
    KitOverStandIn rig;
    auto& view = rig.section->kitView;
    view.onGestureStart();
    // The grid passes lanes as plain numbers, which must reach the door as Lane values: 1 as
    // chance, 2 as pitch.
    view.onStepLane (3, 7, 0.4f, 1);
    view.onStepLane (3, 8, -2.0f, 2);
    view.onGestureEnd ("PAINT");
    // A press selects the pad before striking it, and the release arrives as a hit at velocity 0
    // with on false.
    view.onPadPress (6, 0.9f);
    view.onPadRelease (6);
    view.onPadPress (8, 0.9f);   // no such pad
    // The lamp goes through the togglePadSwitch seam with slot 0, whereas the pad menu's ON / OFF
    // pick writes through setValues.
    view.onPadLamp (4);
    EXPECT_EQ (rig.kit.calls.joinIntoString (" | "),
               juce::String ("beginStepDrag | dragStep 3 7 0.40 chance | dragStep 3 8 -2.00 pitch | endStepDrag PAINT"
               " | selectPad 6 | hit 6 0.90 on | hit 6 0.00 off | togglePadSwitch 4 0"));
}

TEST (KitSection, ItsBuildersReadWhatTheDoorShows)
{
    KitOverStandIn rig;
    rig.kit.score.parts[2][0].name = "TIN LID";
    // The row length caps the fills on offer: with 5 steps the list reaches "5 IN 5" and must not
    // hold "6 IN 5".
    rig.kit.score.pattern.rowLength[2] = 5;
    rig.kit.values[(size_t) (2 * paramsPerPad)] = 1.0f;

    const auto texts = textsOf (rig.section->padMenu (2));
    EXPECT_TRUE (texts.contains ("PAD 3  |  TIN LID"));
    EXPECT_TRUE (texts.contains ("TURN THE PAD OFF  (its settings stay)"));
    EXPECT_TRUE (texts.contains ("5 IN 5"));
    EXPECT_FALSE (texts.contains ("6 IN 5"));

    EXPECT_TRUE (textsOf (rig.section->clearMenu (2)).contains ("ROW 3 OFF  (TIN LID)"));

    // Changed after the section was built, so the view's getters must read the door at the time of
    // the call.
    rig.kit.score.selectedPad = 2;
    EXPECT_EQ (rig.section->kitView.getSelectedPad(), 2);
    EXPECT_EQ (rig.section->kitView.getPadName (2), "TIN LID");
    EXPECT_TRUE (rig.section->kitView.isPadOn (2));
    EXPECT_FALSE (rig.section->kitView.isPadOn (3));
}
