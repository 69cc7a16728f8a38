// The kit view at its laid-out size (668 x 170) in the real editor over a real processor: where presses
// land, what each gesture writes and how it is named, and what the grid draws.

#include "editor/KitRig.h"
#include "support/ProcessorAccess.h"

using namespace velk::morvast;
using velk::test::KitRig;

namespace
{
const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// The kit view alone, painted over the panel colour it sits on in the editor.
juce::Image renderKit (juce::Component& kit)
{
    juce::Image image (juce::Image::ARGB, kit.getWidth(), kit.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (velk::test::palette().panel);
    kit.paintEntireComponent (g, false);
    return image;
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

juce::Colour over (juce::Colour base, juce::Colour top, int alpha)
{
    return base.overlaidWith (top.withAlpha ((juce::uint8) alpha));
}
} // namespace

TEST (KitView, LaidOutAtItsPlace)
{
    KitRig rig;
    auto& section = rig.e().kit;
    EXPECT_EQ (rig.e().content.getLocalArea (&section, rig.kit.getBounds()), juce::Rectangle<int> (34, 558, 668, 170));
    EXPECT_EQ (rig.kit.getParentComponent(), &section);
    EXPECT_EQ (section.getParentComponent(), &rig.e().content);
    EXPECT_TRUE (rig.kit.getTooltip().contains ("(shift: loud, Alt: soft)"));
    EXPECT_FALSE (rig.kit.getTooltip().containsIgnoreCase ("option"));
    EXPECT_FALSE (rig.e().kit.pitchKey.getTooltip().containsIgnoreCase ("option"));
}

// Where a press lands: cells from their left edges (halves to even) with a 1-px margin, the name column,
// the lamp, and the single pixel lines between rows, which press nothing in either column.
TEST (KitView, HitTesting)
{
    struct Case { int x, y; const char* what; int row, step; };
    const Case cases[] = {
        { 285, 5, "step", 0, 4 },     // step 5 starts at round(286.5) = 286, less its margin
        { 284, 5, "step", 0, 3 },
        { 157, 5, "step", 0, 0 },
        { 156, 5, "none", 0, 0 },     // between the name column and the first step
        { 150, 5, "none", 0, 0 },
        { 667, 5, "step", 0, 15 },
        { 300, 169, "step", 7, 4 },
        { 300, 21, "none", 0, 0 },    // the line between rows 1 and 2
        { 300, 22, "step", 1, 4 },
        { 149, 5, "pad", 0, 0 },
        { 0, 5, "pad", 0, 0 },
        { 80, 21, "none", 0, 0 },     // the same line in the name column
        { 80, 22, "pad", 1, 0 },
        { 10, 5, "lamp", 0, 0 },
        { 10, 53, "lamp", 2, 0 },
        { 20, 53, "pad", 2, 0 },      // just right of the lamp
    };
    KitRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        rig.forget();
        rig.click ({ (float) c.x, (float) c.y });
        const juce::String what (c.what);
        ASSERT_EQ (rig.writes.size(), what == "step" ? 1u : 0u);
        ASSERT_EQ (rig.presses.size(), what == "pad" ? 1u : 0u);
        ASSERT_EQ (rig.lamps.size(), what == "lamp" ? 1u : 0u);
        if (what == "step")
        {
            EXPECT_EQ (rig.writes[0].pad, c.row);
            EXPECT_EQ (rig.writes[0].step, c.step);
        }
        if (what == "pad")
        {
            EXPECT_EQ (rig.presses[0].first, c.row);
            EXPECT_EQ (rig.presses[0].second, 0.85f);
            EXPECT_EQ (rig.releases, std::vector<int> { c.row });
        }
        if (what == "lamp")
        {
            EXPECT_EQ (rig.lamps[0], c.row);
        }
    }
}

// A LOUD click by the step's value and the modifiers held.
TEST (KitView, LoudClickValues)
{
    struct Case { float before; juce::ModifierKeys mods; float after; };
    const Case cases[] = {
        { 0.0f, left, 0.72f },  { 0.0f, shift, 0.95f }, { 0.0f, alt, 0.42f },
        { 0.72f, left, 0.0f },  { 0.95f, left, 0.0f },  { 0.95f, shift, 0.0f },
        { 0.72f, shift, 0.95f }, { 0.72f, alt, 0.42f }, { 0.42f, alt, 0.0f },
    };
    KitRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.before) + " " + juce::String (c.mods.getRawFlags()));
        rig.forget();
        rig.pattern().velocity[2][6] = c.before;
        rig.click (rig.stepAt (2, 6), c.mods);
        ASSERT_EQ (rig.writes.size(), 1u);
        EXPECT_EQ (rig.writes[0].value, c.after);
        EXPECT_EQ (rig.writes[0].lane, 0);
        EXPECT_EQ (rig.velocity (2, 6), c.after);
        EXPECT_EQ (rig.labels[0], juce::String ("PATTERN  3 STEP 7") + (c.after > 0.0f ? " ON" : " OFF"));
    }
}

// Pressing an off step and dragging along the row turns every step passed on, in order; from an on step
// it turns them off. One named step each.
TEST (KitView, PaintingAlongARow)
{
    KitRig rig;
    const int steps = rig.undoSteps();
    rig.press (rig.stepAt (0, 0));
    rig.drag (rig.stepAt (0, 5));   // one move across five columns fills each one between
    rig.release (rig.stepAt (0, 5));

    ASSERT_EQ (rig.writes.size(), 6u);
    for (int s = 0; s < 6; ++s)
    {
        EXPECT_EQ (rig.writes[(size_t) s].step, s);
        EXPECT_EQ (rig.writes[(size_t) s].value, 0.72f);
        EXPECT_EQ (rig.velocity (0, s), 0.72f);
    }
    EXPECT_EQ (rig.velocity (0, 6), 0.0f);
    EXPECT_EQ (rig.labels, juce::StringArray { "PATTERN  1 PAINTED 6 ON" });
    EXPECT_EQ (rig.undoSteps(), steps + 1);
    EXPECT_EQ (rig.lastStep(), "PATTERN  1 PAINTED 6 ON");

    // From an on step, back leftwards: steps 3, 2, 1 go off.
    rig.forget();
    rig.press (rig.stepAt (0, 3));
    rig.drag (rig.stepAt (0, 2));
    rig.drag (rig.stepAt (0, 1));
    rig.release (rig.stepAt (0, 1));
    EXPECT_EQ (rig.labels, juce::StringArray { "PATTERN  1 PAINTED 3 OFF" });
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (rig.velocity (0, s), s >= 1 && s <= 3 ? 0.0f : 0.72f) << s;
}

// A vertical drag on the pressed step sets how loud it is: clamped at 1, never below 5 %, named AT.
TEST (KitView, VerticalLoudDrags)
{
    KitRig rig;
    const auto at = rig.stepAt (1, 2);
    rig.press (at);
    rig.drag (at.translated (0, -30));
    rig.drag (at.translated (0, -60));
    rig.release (at.translated (0, -60));
    EXPECT_EQ (rig.velocity (1, 2), 1.0f);
    EXPECT_EQ (rig.labels[0], "PATTERN  2 STEP 3 AT 100%");

    const auto low = rig.stepAt (1, 4);
    rig.press (low);
    rig.drag (low.translated (0, 200));
    rig.drag (low.translated (40, 200));   // once dragging a value, the pointer no longer paints
    rig.release (low.translated (40, 200));
    EXPECT_FLOAT_EQ (rig.velocity (1, 4), 0.05f);
    EXPECT_EQ (rig.velocity (1, 5), 0.0f);
    EXPECT_EQ (rig.labels[1], "PATTERN  2 STEP 5 AT 5%");
    EXPECT_EQ (rig.lastStep(), "PATTERN  2 STEP 5 AT 5%");

    // An on step pressed without modifiers goes off, and a vertical drag after it changes nothing.
    rig.forget();
    rig.press (at);
    rig.drag (at.translated (0, -60));
    rig.release (at.translated (0, -60));
    EXPECT_EQ (rig.writes.size(), 1u);
    EXPECT_EQ (rig.velocity (1, 2), 0.0f);
    EXPECT_EQ (rig.labels[0], "PATTERN  2 STEP 3 OFF");
}

// CHANCE: a click steps 100, 75, 50, 25 % and round again; Alt-click gives always; a vertical drag sets a
// value that a horizontal move then paints across.
TEST (KitView, ChanceLane)
{
    KitRig rig;
    rig.setLane (1);
    ASSERT_EQ (rig.kit.lane, 1);
    const auto at = rig.stepAt (4, 8);
    for (float expected : { 0.75f, 0.5f, 0.25f, 1.0f, 0.75f })
    {
        rig.click (at);
        EXPECT_EQ (rig.pattern().chance[4][8], expected);
    }
    EXPECT_EQ (rig.labels[0], "PATTERN  5 STEP 9 CHANCE 75%");
    EXPECT_EQ (rig.labels[2], "PATTERN  5 STEP 9 CHANCE 25%");
    EXPECT_EQ (rig.velocity (4, 8), 0.0f);   // the lane alone changes

    rig.click (at, alt);
    EXPECT_EQ (rig.pattern().chance[4][8], 1.0f);
    EXPECT_EQ (rig.labels.strings.getLast(), "PATTERN  5 STEP 9 CHANCE 100%");

    rig.forget();
    const auto from = rig.stepAt (4, 1);
    rig.press (from);
    rig.drag (from.translated (0, 30));
    rig.drag (rig.stepAt (4, 3).translated (0, 30));
    rig.release (rig.stepAt (4, 3).translated (0, 30));
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ (rig.pattern().chance[4][s], 0.75f) << s;
    EXPECT_EQ (rig.pattern().chance[4][4], 1.0f);
    EXPECT_EQ (rig.labels, juce::StringArray { "PATTERN  5 PAINTED 3 CHANCE 75%" });
}

// PITCH: 6 px a semitone, within +-12; Alt-click back to 0; a plain click writes nothing yet is named.
TEST (KitView, PitchLane)
{
    KitRig rig;
    rig.setLane (2);
    ASSERT_EQ (rig.kit.lane, 2);
    const auto at = rig.stepAt (0, 0);
    rig.press (at);
    rig.drag (at.translated (0, -30));
    rig.release (at.translated (0, -30));
    EXPECT_EQ (rig.pattern().pitch[0][0], 5.0f);
    EXPECT_EQ (rig.labels[0], "PATTERN  1 STEP 1 PITCH 5 ST");

    rig.press (at);
    rig.drag (at.translated (0, -300));
    rig.release (at.translated (0, -300));
    EXPECT_EQ (rig.pattern().pitch[0][0], 12.0f);
    rig.press (at);
    rig.drag (at.translated (0, 400));
    rig.release (at.translated (0, 400));
    EXPECT_EQ (rig.pattern().pitch[0][0], -12.0f);
    EXPECT_EQ (rig.labels[2], "PATTERN  1 STEP 1 PITCH -12 ST");

    rig.forget();
    const int steps = rig.undoSteps();
    rig.click (at);
    EXPECT_TRUE (rig.writes.empty());
    EXPECT_EQ (rig.labels, juce::StringArray { "PATTERN  1 STEP 1 PITCH -12 ST" });
    EXPECT_EQ (rig.undoSteps(), steps);   // nothing changed: no step

    rig.click (at, alt);
    EXPECT_EQ (rig.pattern().pitch[0][0], 0.0f);
    EXPECT_EQ (rig.labels[1], "PATTERN  1 STEP 1 PITCH 0 ST");
}

// A gesture after a vertical drag is a fresh one: it paints, and CHANCE and PITCH clicks step again.
TEST (KitView, GesturesAfterAVerticalDragAreFresh)
{
    KitRig rig;
    const auto at = rig.stepAt (3, 0);
    rig.press (at);
    rig.drag (at.translated (0, -20));
    rig.release (at.translated (0, -20));
    ASSERT_FALSE (rig.kit.adjusting);

    rig.forget();
    rig.press (rig.stepAt (3, 5));
    rig.drag (rig.stepAt (3, 7));
    rig.release (rig.stepAt (3, 7));
    for (int s = 5; s <= 7; ++s)
        EXPECT_EQ (rig.velocity (3, s), 0.72f) << s;
    EXPECT_EQ (rig.labels, juce::StringArray { "PATTERN  4 PAINTED 3 ON" });

    for (int lane : { 1, 2 })
    {
        rig.setLane (lane);
        rig.forget();
        const auto step = rig.stepAt (3, 10);
        rig.press (step);
        rig.drag (step.translated (0, -12));
        rig.release (step.translated (0, -12));
        rig.forget();
        rig.click (step, lane == 2 ? alt : left);
        ASSERT_EQ (rig.writes.size(), 1u) << lane;
        EXPECT_EQ (rig.writes[0].value, lane == 1 ? 0.75f : 0.0f);
    }
}

// Right clicks and Ctrl-clicks open the step or pad menu and start no gesture.
TEST (KitView, PopupClicksOpenMenusOnly)
{
    KitRig rig;
    const int steps = rig.undoSteps();
    for (auto mods : { right, ctrlLeft })
    {
        rig.forget();
        rig.press (rig.stepAt (2, 9), mods);
        rig.drag (rig.stepAt (2, 12));
        rig.release (rig.stepAt (2, 12));
        rig.click (rig.nameAt (5), mods);
        rig.click ({ 10.0f, 4.0f + 2 * 21.5f + 5.0f }, mods);   // on a lamp too: the pad menu
        EXPECT_EQ (rig.stepMenus, (std::vector<std::pair<int, int>> { { 2, 9 } }));
        EXPECT_EQ (rig.padMenus, (std::vector<int> { 5, 2 }));
        EXPECT_EQ (rig.starts, 0);
        EXPECT_TRUE (rig.writes.empty());
        EXPECT_TRUE (rig.presses.empty());
        EXPECT_TRUE (rig.lamps.empty());
        EXPECT_TRUE (rig.labels.isEmpty());
        EXPECT_FALSE (rig.kit.dragging);
    }
    EXPECT_EQ (rig.undoSteps(), steps);
}

// The playing step follows the engine's step within the row's length, and a row shorter than 16 shows
// its end and fades the steps it never plays.
TEST (KitView, PlayingStepAndRowEnd)
{
    KitRig rig;
    const auto& P = velk::test::palette();
    auto& kit = rig.kit;
    kit.getView = [] (View& v) { v.step = 7; };

    struct Case { int length, playing, end; };
    for (auto c : { Case { 5, 2, 4 }, Case { 1, 0, 0 }, Case { 0, 0, 0 }, Case { 16, 7, -1 } })
    {
        SCOPED_TRACE (c.length);
        rig.pattern().rowLength[0] = c.length;
        const auto image = renderKit (kit);
        for (int i = 0; i < 16; ++i)
        {
            const auto cell = kit.cell (0, i);
            const auto fill = (i & 4) != 0 ? P.button : P.well;
            const auto top = image.getPixelAt (cell.getCentreX(), cell.getY());
            if (i == c.playing)
                EXPECT_TRUE (near (top, over (fill, P.accent, 0xCC), 6)) << i;
            else
                EXPECT_FALSE (near (top, over (fill, P.accent, 0xCC), 6)) << i;

            // Steps beyond the row's length are faded toward the panel.
            const auto inside = image.getPixelAt (cell.getCentreX(), cell.getCentreY());
            const bool played = i < std::max (c.length, 1);
            EXPECT_EQ (near (inside, fill, 3), played) << i;
            if (! played)
            {
                EXPECT_TRUE (near (inside, over (P.panel, fill, 0x59), 3)) << i;
            }

            // The end marker stands just right of the last step played.
            const auto marker = image.getPixelAt (cell.getRight(), cell.getCentreY());
            EXPECT_EQ (near (marker, over (P.panel, P.accent, 0xB2), 4), i == c.end) << i;
        }
    }
}

// The lamp is lit for a pad that is on, an OFF pad's name is longer by "OFF  ", and the selected row is
// outlined in the accent colour.
TEST (KitView, OffNamesLampsAndTheSelectedRow)
{
    KitRig rig;
    const auto& P = velk::test::palette();
    auto& kit = rig.kit;
    kit.getPadName = [] (int) { return juce::String ("SNARE"); };
    kit.isPadOn = [] (int pad) { return pad != 2; };
    kit.getSelectedPad = [] { return 5; };
    const auto image = renderKit (kit);

    // The rightmost column of a name's ink.
    auto inkRight = [&] (int row) {
        const int top = kit.cell (row, 0).getY();
        int rightmost = -1;
        for (int y = top + 3; y < top + 17; ++y)
            for (int x = 38; x < 148; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const auto fill = row == 5 ? image.getPixelAt (60, top + 1) : P.well;
                if (! near (c, fill, 40))
                    rightmost = std::max (rightmost, x);
            }
        return rightmost;
    };
    EXPECT_GT (inkRight (2), inkRight (1) + 15);
    EXPECT_NEAR (inkRight (3), inkRight (1), 1);

    // Lamps: an on pad's lamp is lit in the accent colour (at its least, 0.45 over the well).
    auto lampCentre = [&] (int row) { return image.getPixelAt (11, kit.lampTop (row) + 6); };
    EXPECT_TRUE (near (lampCentre (1), over (P.well, P.accent, 0x73), 6));
    EXPECT_TRUE (near (lampCentre (2), P.well, 3));

    // Only the selected row's name cell has an accent outline along its top.
    for (int row = 0; row < 8; ++row)
    {
        const int top = kit.cell (row, 0).getY();
        const int lit = velk::test::pixelsNear (image, { 40, top - 1, 100, 3 }, P.accent, 40);
        if (row == 5)
            EXPECT_GT (lit, 90) << row;
        else
            EXPECT_EQ (lit, 0) << row;
    }
}

// The kit with the first factory kit's pattern playing through the processor: the engine's step is
// marked on every row within its length, and lit steps show in the text colour. With VELK_SCREENSHOTS
// set, the kit zone is written there as "kit-playing.png" to be looked at.
TEST (KitView, PatternPlayingThroughTheProcessor)
{
    KitRig rig;
    auto& p = rig.p();
    const auto& P = velk::test::palette();
    p.loadFactoryPreset (1);
    p.setPlaying (true);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < 150; ++b)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        p.processBlock (buffer, midi);
    }
    rig.e().timerCallback();

    const auto view = p.readView();
    ASSERT_GE (view.step, 0);
    const auto image = rig.render();
    const auto& kit = rig.kit;
    int lit = 0;
    for (int row = 0; row < 8; ++row)
    {
        const int len = std::max (1, std::min (p.getScore().pattern.rowLength[row], 16));
        const int playing = view.step % len;
        for (int i = 0; i < 16; ++i)
        {
            const auto cell = rig.e().content.getLocalArea (&kit, kit.cell (row, i));
            const auto fill = (i & 4) != 0 ? P.button : P.well;
            const bool marked = near (image.getPixelAt (cell.getCentreX(), cell.getY()), over (fill, P.accent, 0xCC), 6);
            EXPECT_EQ (marked, i == playing) << row << " " << i;
            const float v = p.getScore().pattern.velocity[row][i];
            if (v > 0.5f && i < len)
            {
                // The velocity bar, in the text colour at its strength, fills the lower middle of the cell.
                const auto bar = image.getPixelAt (cell.getCentreX(), cell.getBottom() - 4);
                EXPECT_TRUE (near (bar, over (fill, P.text, (int) (255.0f * (0.35f + 0.6f * v))), 6)) << row << " " << i;
                ++lit;
            }
        }
    }
    EXPECT_GT (lit, 4);

    // The pictures, one per lane, with a few chances and pitches to show.
    if (auto* folder = std::getenv ("VELK_SCREENSHOTS"))
    {
        auto& pattern = inside (p).score.pattern;
        pattern.chance[0][2] = 0.5f;
        pattern.chance[3][6] = 0.25f;
        pattern.pitch[0][0] = 7.0f;
        pattern.pitch[1][4] = -5.0f;
        pattern.pitch[6][9] = 12.0f;
        const auto dir = juce::File (juce::String (folder));
        dir.createDirectory();
        for (auto [lane, name] : { std::pair { 0, "kit-playing.png" }, { 1, "kit-chance.png" }, { 2, "kit-pitch.png" } })
        {
            rig.kit.lane = lane;
            const auto file = dir.getChildFile (name);
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;
            EXPECT_TRUE (png.writeImageToStream (rig.render().getClippedImage (rig.e().kit.getBounds()), out));
        }
    }
}
