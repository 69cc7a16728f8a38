#include "PanelRig.h"
#include "support/ProcessorAccess.h"

#include <set>

using namespace velk::pad;
using namespace velk::pad::test;
using velk::morvast::GlobalParam;

namespace
{
juce::Rectangle<int> r (int x, int y, int w, int h) { return { x, y, w, h }; }

juce::KeyPress esc (juce::ModifierKeys mods = {}) { return juce::KeyPress (juce::KeyPress::escapeKey, mods, 0); }
} // namespace

// The dock's keys sit where the layout puts them, in both modes; CORNERS narrows the target keys and
// shows the direction keys.
TEST (PadPanel, LayoutInBothModes)
{
    PanelRig rig;
    auto& p = rig.panel();
    ASSERT_EQ (p.getBounds(), r (24, 400, 688, 336));

    struct Row
    {
        juce::Component* key;
        juce::Rectangle<int> axes, corners;
    };
    std::vector<Row> rows {
        { &p.closeKey, r (612, 13, 64, 22), r (612, 13, 64, 22) },
        { &p.onKey, r (13, 164, 47, 22), r (13, 164, 47, 22) },
        { &p.modeKey, r (62, 164, 47, 22), r (62, 164, 47, 22) },
        { &p.holdKey, r (111, 164, 47, 22), r (111, 164, 47, 22) },
        { &p.resetKey, r (160, 164, 47, 22), r (160, 164, 47, 22) },
        { &p.templatesKey, r (13, 190, 96, 22), r (13, 190, 96, 22) },
        { &p.randomKey, r (111, 190, 96, 22), r (111, 190, 96, 22) },
        { &p.driveKey, r (548, 42, 128, 30), r (548, 42, 128, 30) },
        { &p.shapeKey, r (548, 78, 128, 24), r (548, 78, 128, 24) },
        { &p.rateKey, r (548, 106, 128, 24), r (548, 106, 128, 24) },
        { &p.sizeSlider, r (548, 152, 128, 22), r (548, 152, 128, 22) },
    };
    for (int i = 0; i < 4; ++i)
        rows.push_back ({ &p.targetKeys[(size_t) i], r (12, 44 + 28 * i, 196, 24), r (12, 44 + 28 * i, 168, 24) });

    for (const auto& row : rows)
        EXPECT_EQ (row.key->getBounds(), row.axes) << row.key->getName();
    EXPECT_EQ (p.padArea, r (218, 42, 320, 282));
    for (auto& d : p.directionKeys)
        EXPECT_FALSE (d.isVisible());

    click (p.modeKey);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (rig.engine().isCorners());
    for (const auto& row : rows)
        EXPECT_EQ (row.key->getBounds(), row.corners);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (p.directionKeys[(size_t) i].isVisible());
        EXPECT_EQ (p.directionKeys[(size_t) i].getBounds(), r (183, 44 + 28 * i, 25, 24));
    }
    EXPECT_EQ (p.padArea, r (218, 42, 320, 282));
}

// Without RANDOM the TEMPLATES key takes the whole row.
TEST_F (PadFixture, PanelWithoutRandomKey)
{
    engine->setup.allowRandom = false;
    velk::morvast::ui::PadPanel p (*engine, {}, {}, {});
    p.setBounds (0, 0, 700, 300);
    EXPECT_FALSE (p.randomKey.isVisible());
    EXPECT_EQ (p.templatesKey.getBounds(), r (13, 190, 194, 22));
}

// A dock opened on a CORNERS pad shows its direction keys at once.
TEST (PadPanel, OpensInCorners)
{
    PanelRig rig;
    rig.e().toggle (VelkMorvastEditor::DockKind::wxyz);
    rig.engine().set ("corners", true);
    rig.engine().set ("d2", true);
    rig.e().toggle (VelkMorvastEditor::DockKind::wxyz);
    auto& p = rig.panel();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (p.directionKeys[(size_t) i].isVisible());
        EXPECT_EQ (p.directionKeys[(size_t) i].getButtonText(), i == 2 ? "-" : "+");
        EXPECT_EQ (p.targetKeys[(size_t) i].getWidth(), 168);
    }
    EXPECT_TRUE (p.targetKeys[0].getButtonText().startsWith ("W   "));
}

// Key texts and tooltips: letters per mode, a missing target, the stored shape and rate as drawn.
TEST (PadPanel, KeyTexts)
{
    PanelRig rig;
    auto& p = rig.panel();
    auto& e = rig.engine();
    const int t = rig.targetOf (GlobalParam::swing);
    ASSERT_LT (t, (int) e.setup.params.size());
    e.set ("t0", rig.idOf (t));
    e.set ("t1", juce::String());
    e.set ("shape", 7);
    e.set ("rate", -1);
    p.refresh();

    EXPECT_EQ (p.targetKeys[0].getButtonText(), "X   " + e.setup.params[(size_t) t]->getName (40).toUpperCase());
    EXPECT_EQ (p.targetKeys[1].getButtonText(), "Y   -");
    EXPECT_EQ (p.targetKeys[2].getTooltip(), "What Z moves (click to choose; MIDI LEARN is in the same menu)");
    EXPECT_EQ (p.shapeKey.getButtonText(), "CIRCLE");
    EXPECT_EQ (p.rateKey.getButtonText(), "1/4");

    e.set ("corners", true);
    p.refresh();
    const char* corners[] { "W", "X", "Y", "Z" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (p.targetKeys[(size_t) i].getButtonText().startsWith (juce::String (corners[i]) + "   "));
        EXPECT_EQ (p.targetKeys[(size_t) i].getTooltip(),
                   "What " + juce::String (corners[i]) + " moves (click to choose; MIDI LEARN is in the same menu)");
    }
    EXPECT_EQ (p.modeKey.getButtonText(), "CORNERS");
}

// ON, the mode, DRIVE and HOLD show the engine's state, whoever changed it.
TEST (PadPanel, KeyFaces)
{
    PanelRig rig;
    auto& p = rig.panel();

    click (p.onKey);
    click (p.holdKey);
    click (p.driveKey);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (rig.engine().isOn());
    EXPECT_EQ (p.onKey.getButtonText(), "OFF");
    EXPECT_FALSE (p.onKey.getToggleState());
    EXPECT_TRUE (p.holdKey.getToggleState());
    EXPECT_EQ (p.holdKey.getButtonText(), "HOLD");
    EXPECT_EQ (p.driveKey.getButtonText(), "DRIVE ON");
    EXPECT_TRUE (p.driveKey.getToggleState());

    // From undo (the three clicks made one step): one tick later the keys agree.
    rig.p().getUndoManager().undo();
    p.timerCallback();
    EXPECT_TRUE (rig.engine().isOn());
    EXPECT_EQ (p.onKey.getButtonText(), "ON");
    EXPECT_TRUE (p.onKey.getToggleState());
    EXPECT_FALSE (p.holdKey.getToggleState());
    EXPECT_EQ (p.driveKey.getButtonText(), "DRIVE");
}

// HOLD leaves a running touch alone; ON ends it first.
TEST (PadPanel, HoldKeepsTouchOnEndsIt)
{
    PanelRig rig;
    auto& e = rig.engine();
    e.beginTouch();
    click (rig.panel().holdKey);
    EXPECT_TRUE (e.touching);
    click (rig.panel().onKey);
    EXPECT_FALSE (e.touching);
    EXPECT_EQ (rig.gestures.openCount(), 0);
}

// RESET: DRIVE off, the dot in the middle, Z and W at 0, the targets kept, and its exact status.
TEST (PadPanel, Reset)
{
    PanelRig rig;
    rig.listen();
    auto& e = rig.engine();
    const int x = e.axisTarget (0);
    e.setDrive (true);
    rig.setAxis (0, 0.9f);
    rig.setAxis (1, 0.1f);
    rig.setAxis (2, 0.7f);
    rig.setAxis (3, 0.3f);
    click (rig.panel().resetKey);
    EXPECT_FALSE (e.isDriveOn());
    EXPECT_FLOAT_EQ (rig.axis (0), 0.5f);
    EXPECT_FLOAT_EQ (rig.axis (1), 0.5f);
    EXPECT_FLOAT_EQ (rig.axis (2), 0.0f);
    EXPECT_FLOAT_EQ (rig.axis (3), 0.0f);
    EXPECT_EQ (e.axisTarget (0), x);
    ASSERT_EQ (rig.said.size(), 1);
    EXPECT_EQ (rig.said[0], "PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
}

// RANDOM sets four targets among the continuous parameters, in the current mode, and names them;
// in CORNERS it sets the four directions from the same draw.
TEST (PadPanel, RandomInBothModes)
{
    for (bool corners : { false, true })
    {
        PanelRig rig;
        rig.listen();
        auto& e = rig.engine();
        auto& p = rig.panel();
        e.set ("corners", corners);
        e.set ("template", "SOMETHING");
        auto otherMode = e.padTree().getProperty (corners ? "t0" : "c0");
        p.random.setSeed (7);
        click (p.randomKey);

        juce::StringArray names;
        std::set<int> seen;
        for (int i = 0; i < 4; ++i)
        {
            const int t = e.target (i);
            ASSERT_GE (t, 0);
            EXPECT_GE (e.setup.params[(size_t) t]->getNumSteps(), 17);
            seen.insert (t);
            names.add (p.displayName (t));
        }
        EXPECT_EQ (seen.size(), 4u);
        EXPECT_EQ (e.padTree().getProperty (corners ? "t0" : "c0"), otherMode);
        EXPECT_EQ (e.templateName(), "");
        ASSERT_EQ (rig.said.size(), 1);
        EXPECT_EQ (rig.said[0], "PAD  |  RANDOM  |  " + names.joinIntoString (" / "));
        if (corners)
        {
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE (e.padTree().hasProperty ("d" + juce::String (i)));
        }

        // The same seed draws the same four again.
        std::vector<int> first;
        for (int i = 0; i < 4; ++i)
            first.push_back (e.target (i));
        p.random.setSeed (7);
        click (p.randomKey);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (e.target (i), first[(size_t) i]);
    }
}

// With three parameters that qualify, RANDOM changes nothing and says nothing.
TEST_F (PadFixture, PanelRandomNeedsFour)
{
    engine->setup.params = { rig.params[0], rig.params[1], rig.params[2] };
    juce::StringArray said;
    velk::morvast::ui::PadPanel p (*engine, {}, {}, [&] (const juce::String& s) { said.add (s); });
    engine->set ("template", "KEPT");
    const auto before = engine->padTree().createCopy();
    click (p.randomKey);
    EXPECT_TRUE (engine->padTree().isEquivalentTo (before));
    EXPECT_TRUE (said.isEmpty());
}

// The template name: the mode keeps it; a direction flip and RANDOM clear it.
TEST (PadPanel, TemplateNameKeptOrCleared)
{
    PanelRig rig;
    auto& e = rig.engine();
    auto& p = rig.panel();
    struct Case
    {
        const char* what;
        std::function<void()> act;
        bool kept;
    };
    const std::vector<Case> cases {
        { "mode", [&] { click (p.modeKey); }, true },
        { "hold", [&] { click (p.holdKey); }, true },
        { "direction", [&] { p.flipDirection (1); }, false },
        { "random", [&] { click (p.randomKey); }, false },
    };
    for (const auto& c : cases)
    {
        e.set ("template", "NAMED");
        c.act();
        EXPECT_EQ (e.templateName(), c.kept ? "NAMED" : "") << c.what;
    }
}

// A direction flip flips exactly that corner.
TEST (PadPanel, DirectionFlip)
{
    PanelRig rig;
    auto& e = rig.engine();
    e.set ("corners", true);
    rig.panel().refresh();
    const bool was = e.cornerDown (3);
    click (rig.panel().directionKeys[3]);
    EXPECT_NE (e.cornerDown (3), was);
    EXPECT_EQ (rig.panel().directionKeys[3].getButtonText(), was ? "+" : "-");
}

// The size slider never writes a size outside 0.1 .. 1.0.
TEST (PadPanel, SizeSliderClamps)
{
    PanelRig rig;
    auto& s = rig.panel().sizeSlider;
    for (auto [set, want] : std::vector<std::pair<double, float>> { { 0.0, 0.1f }, { 0.4, 0.4f }, { 3.0, 1.0f } })
    {
        s.setValue (set, juce::sendNotificationSync);
        EXPECT_NEAR ((double) rig.engine().padTree().getProperty ("size"), want, 1e-6) << set;
    }
}

// ESC without modifiers closes the dock one message later (the window's ladder); with any modifier
// the panel leaves it.
TEST (PadPanel, Escape)
{
    const juce::ModifierKeys mods[] { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                      juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier };
    PanelRig rig;
    for (auto m : mods)
    {
        EXPECT_FALSE (rig.panel().keyPressed (esc (m)));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ASSERT_NE (rig.e().padPanel, nullptr);
    }
    EXPECT_TRUE (rig.panel().keyPressed (esc()));
    EXPECT_NE (rig.e().padPanel, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (rig.e().padPanel, nullptr);
    EXPECT_FALSE (rig.e().header.wxyzKey.getToggleState());
}

// The window's ESC ladder: a pending MIDI learn first, then the dock, then HISTORY.
TEST (PadPanel, EscapeLadder)
{
    PanelRig rig;
    auto& e = rig.e();
    e.toggle (VelkMorvastEditor::DockKind::history);
    rig.p().getMidiMap().armLearn (GlobalParam::swing);
    ASSERT_TRUE (rig.p().getMidiMap().isLearning());

    e.keyPressed (esc());
    EXPECT_FALSE (rig.p().getMidiMap().isLearning());
    EXPECT_NE (e.padPanel, nullptr);
    e.keyPressed (esc());
    EXPECT_EQ (e.padPanel, nullptr);
    EXPECT_NE (e.historyPanel, nullptr);
    e.keyPressed (esc());
    EXPECT_EQ (e.historyPanel, nullptr);
}

// The WXYZ key opens the dock in its place, lit, beside HISTORY; CLOSE shuts it one message later,
// and a close posted by a dock since replaced does not shut the new one.
TEST (PadPanel, ToggleAndStaleClose)
{
    PanelRig rig;
    auto& e = rig.e();
    e.toggle (VelkMorvastEditor::DockKind::wxyz);
    e.toggle (VelkMorvastEditor::DockKind::history);
    click (e.header.wxyzKey);
    ASSERT_NE (e.padPanel, nullptr);
    EXPECT_EQ (e.padPanel->getParentComponent(), &e.content);
    EXPECT_EQ (e.padPanel->getBounds(), r (24, 400, 688, 336));
    EXPECT_TRUE (e.header.wxyzKey.getToggleState());
    EXPECT_NE (e.historyPanel, nullptr);

    click (e.padPanel->closeKey);
    EXPECT_NE (e.padPanel, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (e.padPanel, nullptr);
    EXPECT_FALSE (e.header.wxyzKey.getToggleState());
    EXPECT_NE (e.historyPanel, nullptr);

    // A close from the old dock arrives after a new one opened.
    e.toggle (VelkMorvastEditor::DockKind::wxyz);
    auto staleClose = e.padPanel->onClose;
    e.toggle (VelkMorvastEditor::DockKind::wxyz);
    e.toggle (VelkMorvastEditor::DockKind::wxyz);
    staleClose();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_NE (e.padPanel, nullptr);
}

// The trail: a moving dot leaves points that age by 0.04 a tick; standing still adds none.
TEST (PadPanel, TrailAges)
{
    PanelRig rig;
    auto& p = rig.panel();
    p.timerCallback();
    const int head = p.trailHead;
    rig.setAxis (0, 0.2f);
    p.timerCallback();
    EXPECT_EQ (p.trailHead, (head + 1) % 32);
    const auto& point = p.trail[(size_t) head];
    EXPECT_NEAR (point.x, 0.2f, 1e-6);
    EXPECT_NEAR (point.age, 0.04f, 1e-6);
    for (int i = 0; i < 30; ++i)
        p.timerCallback();
    EXPECT_EQ (p.trailHead, (head + 1) % 32);
    EXPECT_FLOAT_EQ (point.age, 1.0f);
}

// A PAD setting changed from outside the panel shows in its keys within one tick.
TEST (PadPanel, OutsideSetShownInOneTick)
{
    PanelRig rig;
    auto& p = rig.panel();
    p.timerCallback();
    rig.engine().set ("drive", true);
    rig.engine().set ("rate", 5);
    EXPECT_EQ (p.driveKey.getButtonText(), "DRIVE");
    p.timerCallback();
    EXPECT_EQ (p.driveKey.getButtonText(), "DRIVE ON");
    EXPECT_EQ (p.rateKey.getButtonText(), "8 BARS");
}
