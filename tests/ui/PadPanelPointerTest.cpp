#include "PanelRig.h"
#include "processor/HistoryNames.h"
#include "support/ProcessorAccess.h"

using namespace velk::pad;
using namespace velk::pad::test;
using velk::morvast::GlobalParam;
using velk::test::Pointer;

namespace
{
juce::ModifierKeys with (int extra) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }

void settle (int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

juce::Image snapshot (velk::morvast::ui::PadPanel& p) { return p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f); }

// The rightmost column of an area holding a pixel near a colour; -1 when none does.
int rightmostInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c)
{
    for (int x = area.getRight() - 1; x >= area.getX(); --x)
        if (velk::test::pixelsNear (image, { x, area.getY(), 1, area.getHeight() }, c, 40) > 0)
            return x;
    return -1;
}

void writeShot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VELK_SCREENSHOTS", {});
    if (folder.isEmpty())
        return;
    juce::File dir (folder);
    dir.createDirectory();
    auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

// A press maps into the inner area (Y up); only the pad area answers, its right and bottom edges
// excluded.
TEST (PadPanelPointer, PressMappingAndHitArea)
{
    struct Case
    {
        juce::Point<float> at;
        bool hit;
        float x, y;
    };
    const Case cases[] {
        { { 378.0f, 183.0f }, true, 0.5f, 0.5f },
        { { 226.0f, 316.0f }, true, 0.0f, 0.0f },
        { { 218.0f, 42.0f }, true, 0.0f, 1.0f },    // the area's top-left pixel, beyond the inner area: pinned
        { { 537.5f, 323.5f }, true, 1.0f, 0.0f },
        { { 217.9f, 100.0f }, false, 0, 0 },
        { { 538.0f, 100.0f }, false, 0, 0 },
        { { 300.0f, 324.0f }, false, 0, 0 },
        { { 300.0f, 41.5f }, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.setAxis (0, 0.25f);
        rig.setAxis (1, 0.75f);
        Pointer pointer (rig.e());
        pointer.press (rig.panel(), c.at);
        EXPECT_EQ (rig.engine().mouseHeld, c.hit) << c.at.toString();
        EXPECT_NEAR (rig.axis (0), c.hit ? c.x : 0.25f, 1e-5) << c.at.toString();
        EXPECT_NEAR (rig.axis (1), c.hit ? c.y : 0.75f, 1e-5) << c.at.toString();
        pointer.release (rig.panel(), c.at);
        EXPECT_EQ (rig.gestures.openCount(), 0);
    }
}

// A popup click (right button, or Ctrl with the left) opens the four axes' MIDI menu, also while the
// pad is off; it starts no touch.
TEST (PadPanelPointer, PopupClicks)
{
    for (bool on : { true, false })
        for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), with (juce::ModifierKeys::ctrlModifier) })
        {
            PanelRig rig;
            velk::test::MenuCatcher menus;
            rig.engine().set ("on", on);
            Pointer pointer (rig.e());
            pointer.press (rig.panel(), { 300.0f, 100.0f }, mods);
            EXPECT_FALSE (rig.engine().mouseHeld);
            ASSERT_EQ (menus.shown.size(), 1u);
            EXPECT_EQ (menus.shown[0].anchor, &rig.panel());
            pointer.release (rig.panel(), { 300.0f, 100.0f });

            // What the panel hands on: all four axes, under the pad's title.
            std::vector<int> axes;
            juce::String title;
            rig.panel().onMidiMenu = [&] (std::vector<int> a, const juce::String& t, juce::Component*) {
                axes = a;
                title = t;
            };
            Pointer again (rig.e());
            again.press (rig.panel(), { 300.0f, 100.0f }, mods);
            EXPECT_EQ (axes, (std::vector<int> { 0, 1, 2, 3 }));
            EXPECT_EQ (title, "THE PAD");
            again.release (rig.panel(), { 300.0f, 100.0f });
        }
}

// A left press on a pad that is off moves nothing and says so.
TEST (PadPanelPointer, LeftPressWhileOff)
{
    PanelRig rig;
    rig.listen();
    rig.engine().set ("on", false);
    Pointer pointer (rig.e());
    pointer.press (rig.panel(), { 300.0f, 100.0f });
    pointer.drag (rig.panel(), { 400.0f, 200.0f });
    EXPECT_FALSE (rig.engine().mouseHeld);
    EXPECT_FLOAT_EQ (rig.axis (0), 0.5f);
    EXPECT_FLOAT_EQ (rig.axis (1), 0.5f);
    ASSERT_EQ (rig.said.size(), 1);
    EXPECT_EQ (rig.said[0], "PAD IS OFF  |  PRESS ON");
    pointer.release (rig.panel(), { 400.0f, 200.0f });
}

// Alt drags Z and Shift drags W in AXES (Alt wins when both are held), one pad height for the whole
// range; in CORNERS the same drags move X and Y.
TEST (PadPanelPointer, ZAndWDrags)
{
    struct Case
    {
        bool corners;
        int mods;
        int axis;
    };
    const Case cases[] {
        { false, juce::ModifierKeys::altModifier, 2 },
        { false, juce::ModifierKeys::shiftModifier, 3 },
        { false, juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, 2 },
        { true, juce::ModifierKeys::altModifier, 0 },
        { true, juce::ModifierKeys::shiftModifier, 0 },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.engine().set ("corners", c.corners);
        Pointer pointer (rig.e());
        pointer.press (rig.panel(), { 300.0f, 200.0f }, with (c.mods));
        pointer.drag (rig.panel(), { 320.0f, 200.0f - 141.0f });
        if (c.axis == 0)
        {
            EXPECT_NEAR (rig.axis (0), (320.0f - 226.0f) / 304.0f, 1e-5);
            EXPECT_NEAR (rig.axis (1), (316.0f - 59.0f) / 266.0f, 1e-5);
            EXPECT_FLOAT_EQ (rig.axis (2), 0.0f);
        }
        else
        {
            EXPECT_NEAR (rig.axis (c.axis), 0.5f, 1e-5) << c.mods;
            EXPECT_FLOAT_EQ (rig.axis (5 - c.axis), 0.0f);
            EXPECT_FLOAT_EQ (rig.axis (0), 0.5f);   // X and Y stay
            pointer.drag (rig.panel(), { 320.0f, 500.0f });
            EXPECT_FLOAT_EQ (rig.axis (c.axis), 0.0f);
            pointer.drag (rig.panel(), { 320.0f, -500.0f });
            EXPECT_FLOAT_EQ (rig.axis (c.axis), 1.0f);
        }
        pointer.release (rig.panel(), { 320.0f, 77.0f });
    }
}

// Release: HOLD off returns the targets and the dot to where the press began, Z stays; HOLD on keeps
// them; DRIVE on re-centres the figure on the released dot.
TEST (PadPanelPointer, Release)
{
    enum class Mode
    {
        holdOff,
        holdOn,
        drive
    };
    for (auto mode : { Mode::holdOff, Mode::holdOn, Mode::drive })
    {
        PanelRig rig;
        auto& e = rig.engine();
        e.set ("hold", mode == Mode::holdOn);
        rig.setAxis (0, 0.25f);
        rig.setAxis (1, 0.25f);
        e.timerCallback();
        e.endTouch();
        if (mode == Mode::drive)
            e.setDrive (true);
        const int tx = e.axisTarget (0);
        ASSERT_GE (tx, 0);
        auto* target = e.setup.params[(size_t) tx];
        const float start = target->getValue();

        Pointer pointer (rig.e());
        pointer.press (rig.panel(), { 384.0f, 165.0f });
        pointer.drag (rig.panel(), { 500.0f, 60.0f });
        rig.setAxis (2, 0.6f);
        e.timerCallback();
        const float moved = target->getValue();
        const float x = rig.axis (0), y = rig.axis (1);
        ASSERT_NE (moved, start);
        e.phase = 0.3;
        pointer.release (rig.panel(), { 500.0f, 60.0f });

        EXPECT_FALSE (e.mouseHeld);
        EXPECT_FALSE (e.touching);
        EXPECT_FLOAT_EQ (rig.axis (2), 0.6f);
        switch (mode)
        {
            case Mode::holdOff:
                EXPECT_FLOAT_EQ (target->getValue(), start);
                EXPECT_NEAR (rig.axis (0), 0.25f, 1e-5);   // where the touch began, not the centre
                EXPECT_NEAR (rig.axis (1), 0.25f, 1e-5);
                break;
            case Mode::holdOn:
                EXPECT_FLOAT_EQ (target->getValue(), moved);
                EXPECT_FLOAT_EQ (rig.axis (0), x);
                break;
            case Mode::drive:
                EXPECT_FLOAT_EQ (e.driveAnchor[0], x);
                EXPECT_FLOAT_EQ (e.driveAnchor[1], y);
                EXPECT_EQ (e.phase, 0.0);
                break;
        }
        EXPECT_EQ (rig.gestures.openCount(), 0);
    }
}

// The wheel moves Z, or W with Shift, in AXES only, also while the pad is off; no gesture.
TEST (PadPanelPointer, Wheel)
{
    PanelRig rig;
    auto& p = rig.panel();
    Pointer pointer (rig.e());
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.2f;
    p.mouseWheelMove (pointer.event (p, { 300.0f, 100.0f }, {}), wheel);
    EXPECT_NEAR (rig.axis (2), 0.1f, 1e-6);
    wheel.deltaX = -0.6f;
    rig.engine().set ("on", false);
    p.mouseWheelMove (pointer.event (p, { 300.0f, 100.0f }, juce::ModifierKeys::shiftModifier), wheel);
    EXPECT_NEAR (rig.axis (3), 0.0f, 1e-6);   // the larger horizontal delta, clamped
    wheel.deltaX = 0.6f;
    p.mouseWheelMove (pointer.event (p, { 300.0f, 100.0f }, juce::ModifierKeys::shiftModifier), wheel);
    EXPECT_NEAR (rig.axis (3), 0.3f, 1e-6);
    p.mouseWheelMove (pointer.event (p, { 100.0f, 100.0f }, {}), wheel);   // outside the pad
    rig.engine().set ("corners", true);
    p.mouseWheelMove (pointer.event (p, { 300.0f, 100.0f }, {}), wheel);
    EXPECT_NEAR (rig.axis (2), 0.1f, 1e-6);
    EXPECT_EQ (rig.gestures.begun, 0);
}

// A pad area too small to map into ignores a press and a drag.
TEST (PadPanelPointer, NoRoomNoPress)
{
    PanelRig rig;
    auto& p = rig.panel();
    p.setSize (378, 300);   // the pad area is 10 wide: no inner width
    ASSERT_LE (p.padArea.getWidth(), 16);
    ASSERT_FALSE (p.padArea.isEmpty());
    Pointer pointer (rig.e());
    pointer.press (p, p.padArea.getCentre().toFloat());
    pointer.drag (p, p.padArea.getCentre().toFloat().translated (3.0f, 3.0f));
    EXPECT_FALSE (rig.engine().mouseHeld);
    EXPECT_FLOAT_EQ (rig.axis (0), 0.5f);
    pointer.release (p, p.padArea.getCentre().toFloat());
}

// With HOLD on, a press that moved the targets is one named step, and one undo gives them back; with
// HOLD off it leaves no step.
TEST (PadPanelPointer, UndoStep)
{
    for (bool hold : { true, false })
    {
        PanelRig rig;
        auto& e = rig.engine();
        auto& um = rig.p().getUndoManager();
        e.set ("hold", hold);
        const int tx = e.axisTarget (0), ty = e.axisTarget (1);
        ASSERT_GE (tx, 0);
        ASSERT_GE (ty, 0);
        const float startX = e.setup.params[(size_t) tx]->getValue();
        const float startY = e.setup.params[(size_t) ty]->getValue();
        um.clearUndoHistory();
        {
            Pointer pointer (rig.e());
            pointer.press (rig.panel(), { 384.0f, 165.0f });
            pointer.drag (rig.panel(), { 520.0f, 60.0f });
            e.timerCallback();
            pointer.release (rig.panel(), { 520.0f, 60.0f });
        }
        if (! hold)
        {
            EXPECT_FALSE (um.canUndo());
            continue;
        }
        ASSERT_TRUE (um.canUndo());
        EXPECT_TRUE (um.getUndoDescription().isNotEmpty());
        EXPECT_NE (e.setup.params[(size_t) tx]->getValue(), startX);
        um.undo();
        EXPECT_NEAR (e.setup.params[(size_t) tx]->getValue(), startX, 1e-4);
        EXPECT_NEAR (e.setup.params[(size_t) ty]->getValue(), startY, 1e-4);
        EXPECT_FALSE (um.canUndo());
    }
}

// The dock closed while the hand is on the pad ends every gesture it began and does not leave DRIVE
// paused.
TEST (PadPanelPointer, ClosedMidPress)
{
    enum class When
    {
        dragging,
        touching,
        driving
    };
    for (auto when : { When::dragging, When::touching, When::driving })
    {
        PanelRig rig;
        auto& e = rig.engine();
        if (when == When::driving)
            e.setDrive (true);
        Pointer pointer (rig.e());
        pointer.press (rig.panel(), { 384.0f, 165.0f });
        if (when != When::touching)
        {
            pointer.drag (rig.panel(), { 450.0f, 100.0f });
            e.timerCallback();
        }
        ASSERT_GT (rig.gestures.openCount(), 0);
        rig.e().toggle (VelkMorvastEditor::DockKind::wxyz);
        EXPECT_EQ (rig.gestures.openCount(), 0);
        EXPECT_FALSE (e.mouseHeld);
        EXPECT_FALSE (e.touching);
        if (when == When::driving)
        {
            const float x = rig.axis (0);
            settle (100);
            EXPECT_NE (rig.axis (0), x);   // the drive runs again
        }
    }
}

// The hint line names the template first; the SIZE label; the OFF veil; the value label beside the
// dot, on the side away from the centre.
TEST (PadPanelPointer, Drawing)
{
    PanelRig rig;
    auto& p = rig.panel();
    auto& e = rig.engine();
    const auto& s = p.style;
    const juce::Rectangle<int> hintArea (64, 12, 550, 24);

    e.set ("template", "");
    p.refresh();
    const int plainEnd = rightmostInk (snapshot (p), hintArea, s.dimText);
    e.set ("template", "A RATHER LONG TEMPLATE NAME");
    p.refresh();
    const int namedEnd = rightmostInk (snapshot (p), hintArea, s.dimText);
    EXPECT_GT (plainEnd, 64);
    EXPECT_GT (namedEnd, plainEnd + 60);

    const juce::Rectangle<int> sizeArea (548, 136, 128, 14);
    e.set ("size", 0.4);
    p.refresh();
    const int small = rightmostInk (snapshot (p), sizeArea, s.dimText);
    e.set ("size", 1.0);
    p.refresh();
    EXPECT_GT (rightmostInk (snapshot (p), sizeArea, s.dimText), small);
    EXPECT_GT (small, 548);

    // The value label: with the dot right of the centre it ends left of the dot; left of it, it starts right.
    for (float x : { 0.8f, 0.2f })
    {
        rig.setAxis (0, x);
        rig.setAxis (1, 0.5f);
        const auto dot = p.toPad (x, 0.5f).roundToInt();
        const auto image = snapshot (p);
        const juce::Rectangle<int> band (226, dot.y - 34, 304, 12);
        const int leftInk = velk::test::pixelsNear (image, band.withRight (dot.x - 26), s.text, 30);
        const int rightInk = velk::test::pixelsNear (image, band.withLeft (dot.x + 26), s.text, 30);
        if (x > 0.5f)
        {
            EXPECT_GT (leftInk, 20);
            EXPECT_EQ (rightInk, 0);
        }
        else
        {
            EXPECT_GT (rightInk, 20);
            EXPECT_EQ (leftInk, 0);
        }
    }

    // The OFF veil: the pad's fill gives way to the veil, and its words are drawn in the middle.
    rig.setAxis (0, 0.1f);
    rig.setAxis (1, 0.1f);
    const juce::Rectangle<int> middle (293, 173, 170, 20);
    const auto on = snapshot (p);
    e.set ("on", false);
    p.refresh();
    const auto off = snapshot (p);
    EXPECT_EQ (velk::test::pixelsNear (on, middle, s.dimText, 30), 0);
    EXPECT_GT (velk::test::pixelsNear (off, middle, s.dimText, 30), 30);
    const auto fillOn = on.getPixelAt (240, 270), fillOff = off.getPixelAt (240, 270);
    EXPECT_NE (fillOn, fillOff);
}

// The drive preview: DRIFT is drawn as the CIRCLE, unlike the other figures.
TEST (PadPanelPointer, DrivePreview)
{
    PanelRig rig;
    auto& p = rig.panel();
    auto& e = rig.engine();
    auto padImage = [&] (int shape) {
        e.set ("shape", shape);
        return snapshot (p).getClippedImage (p.padArea);
    };
    auto same = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    e.setDrive (true);
    e.driveAnchor = { 0.5f, 0.5f };
    const auto circle = padImage (0);
    EXPECT_TRUE (same (padImage (5), circle));
    EXPECT_FALSE (same (padImage (2), circle));
    e.setDrive (false);
    EXPECT_FALSE (same (padImage (0), circle));
}

// Pictures of the dock in AXES and in CORNERS, in both skins.
TEST (PadPanelPointer, Screenshots)
{
    for (auto skin : { velk::morvast::ui::Skin::bench, velk::morvast::ui::Skin::velk })
    {
        velk::morvast::ui::currentSkin() = (int) skin;
        PanelRig rig;
        velk::morvast::ui::currentSkin() = (int) skin;
        rig.e().lookAndFeel.applyColours();
        rig.e().toggle (VelkMorvastEditor::DockKind::wxyz);
        rig.e().toggle (VelkMorvastEditor::DockKind::wxyz);
        auto& e = rig.engine();
        e.set ("template", "");
        e.setDrive (true);
        rig.setAxis (0, 0.7f);
        rig.setAxis (1, 0.6f);
        rig.setAxis (2, 0.4f);
        rig.setAxis (3, 0.7f);
        for (int i = 0; i < 12; ++i)
        {
            rig.setAxis (0, 0.3f + 0.03f * (float) i);
            rig.panel().timerCallback();
        }
        const auto name = juce::String (skin == velk::morvast::ui::Skin::bench ? "bench" : "velk");
        auto image = rig.render();
        // The dock paints with the skin's own colours: the pad's margin is the palette's well.
        const auto margin = rig.panel().padArea.translated (24, 400).withWidth (4).withTrimmedTop (100).withHeight (10).translated (2, 0);
        EXPECT_EQ (velk::test::pixelsNear (image, margin, velk::test::palette().well, 4), 40) << name;
        writeShot (image, "wxyz-axes-" + name);
        e.set ("corners", true);
        rig.panel().refresh();
        writeShot (rig.render(), "wxyz-corners-" + name);
    }
    velk::morvast::ui::currentSkin() = (int) velk::morvast::ui::Skin::bench;
}

namespace
{
int undoSteps (VelkMorvastProcessor& p) { return p.getUndoManager().getUndoDescriptions().size(); }
} // namespace

// HOLD on: a tap whose press and release arrive together (a touchpad's tap, a click while the message
// thread is busy), before the engine's tick, still moves the targets and is one step; one undo takes
// it back whole and leaves the step before it; the next tick moves nothing more.
TEST (PadPanelPointer, HeldTapIsOneStep)
{
    PanelRig rig;
    auto& e = rig.engine();
    auto& p = rig.p();
    const auto body = padTemplates().front();
    ASSERT_EQ (body.name, "THE BODY");
    e.applyTemplate (body, false);
    e.set ("hold", true);
    e.timerCallback();
    e.endTouch();
    const int x = p.getPadTargetIndices()[(size_t) e.axisTarget (0)];
    const int y = p.getPadTargetIndices()[(size_t) e.axisTarget (1)];
    EXPECT_EQ (x, velk::morvast::padIndex (0, velk::morvast::PadParam::aSize));
    EXPECT_EQ (y, velk::morvast::padIndex (0, velk::morvast::PadParam::aDecay));

    auto values = p.currentValues();
    values[GlobalParam::swing] = 0.2f;
    p.setValues (values, ::velk::morvast::HistoryNames::name ("SWING"));   // a step before
    const auto before = p.currentValues();
    const int steps = undoSteps (p);

    {
        Pointer pointer (rig.e());
        pointer.press (rig.panel(), { 500.0f, 60.0f });
        pointer.release (rig.panel(), { 500.0f, 60.0f });
        const auto after = p.currentValues();
        EXPECT_NE (after[(size_t) x], before[(size_t) x]);
        EXPECT_NE (after[(size_t) y], before[(size_t) y]);
        EXPECT_EQ (undoSteps (p), steps + 1);
        e.timerCallback();
        EXPECT_EQ (p.currentValues(), after);
    }
    EXPECT_EQ (undoSteps (p), steps + 1);

    ASSERT_TRUE (p.getUndoManager().undo());
    const auto undone = p.currentValues();
    EXPECT_EQ (undone[(size_t) x], before[(size_t) x]);
    EXPECT_EQ (undone[(size_t) y], before[(size_t) y]);
    EXPECT_EQ (undone[GlobalParam::swing], 0.2f);
    EXPECT_EQ (rig.gestures.openCount(), 0);
}

// A press on DRIVE SIZE opens its own step before its thumb lands there: one undo takes the press and
// its drag back to the size before it, and undoing the step before it (HOLD) leaves the size alone.
TEST (PadPanelPointer, SizePressOpensItsOwnStep)
{
    PanelRig rig;
    auto& e = rig.engine();
    auto& p = rig.p();
    p.beginStep (::velk::morvast::HistoryNames::name ("SIZE"));
    e.set ("size", 0.3);
    ASSERT_FALSE (e.isHold());
    {
        Pointer hold (rig.e());
        hold.click (rig.panel().holdKey);
    }
    ASSERT_TRUE (e.isHold());
    const int steps = undoSteps (p);

    auto& slider = rig.panel().sizeSlider;
    {
        Pointer pointer (rig.e());
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        pointer.press (slider, centre);
        EXPECT_NEAR (e.driveSize(), 0.55f, 0.02f);   // the thumb jumped to the press
        pointer.drag (slider, centre.translated ((float) slider.getWidth(), 0.0f));
        pointer.release (slider, centre.translated ((float) slider.getWidth(), 0.0f));
        EXPECT_FLOAT_EQ (e.driveSize(), 1.0f);
    }
    EXPECT_EQ (undoSteps (p), steps + 1);

    rig.e().undo();
    EXPECT_NEAR (e.driveSize(), 0.3f, 1e-6f);
    EXPECT_TRUE (e.isHold());
    rig.e().undo();
    EXPECT_FALSE (e.isHold());
    EXPECT_NEAR (e.driveSize(), 0.3f, 1e-6f);
}
