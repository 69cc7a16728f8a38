// THE BENCH on the real editor over a real processor, laid out at 672 x 242: where a press lands, how
// hard it strikes, what reaches the two engines, the switch spots, drops, and what is drawn.

#include <cmath>
#include <limits>

#include "editor/EditorRig.h"
#include "sound/FactoryParts.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::morvast::ui::BenchView;
using velk::test::colour;
using velk::test::EditorRig;
using velk::test::palette;
using velk::test::pixelsNear;
using velk::test::Pointer;

namespace
{
std::vector<Engine::Hit> queued (const Engine& engine)
{
    const auto hits = engine.queuedHits();
    return { hits.begin(), hits.end() };
}

juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Pixels in an area that differ clearly from a colour (each channel further than `tolerance`).
int pixelsAway (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 40)
{
    return area.getWidth() * area.getHeight() - pixelsNear (image, area, c, tolerance);
}

// The columns of one row where something clearly stronger than the faint grid was drawn on the well.
std::vector<int> litColumns (const juce::Image& image, int y, int x0, int x1, juce::Colour well)
{
    std::vector<int> columns;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int x = x0; x < x1; ++x)
    {
        const auto p = data.getPixelColour (x, y);
        if (std::abs (p.getRed() - well.getRed()) + std::abs (p.getGreen() - well.getGreen())
                + std::abs (p.getBlue() - well.getBlue()) > 120)
            columns.push_back (x);
    }
    return columns;
}

Part oneMode (float hz, float amp = 1.0f, float decay = 1.0f)
{
    Part p;
    p.fundamental = hz;
    p.numModes = 1;
    p.ratio[0] = 1.0f;
    p.amp[0] = amp;
    p.decay[0] = decay;
    return p;
}
} // namespace

TEST (BenchView, LaidOutAtItsPlace)
{
    EditorRig rig;
    auto& section = rig.e().bench;
    EXPECT_EQ (rig.e().content.getLocalArea (&section, section.benchView.getBounds()), juce::Rectangle<int> (32, 88, 672, 242));
    EXPECT_EQ (section.getParentComponent(), &rig.e().content);
    EXPECT_EQ (rig.e().bench.benchView.bodyWidth(), 226);
}

TEST (BenchView, BodyAt)
{
    EditorRig rig;
    const auto& bench = rig.e().bench.benchView;
    const struct { int x, y, body; } cases[] = {
        { 140, 30, 0 },  { 365, 215, 0 }, { 200, 29, -1 }, { 200, 216, -1 }, { 139, 100, -1 }, { 366, 100, -1 },
        { 400, 100, -1 }, { 426, 30, 1 },  { 651, 215, 1 }, { 652, 100, -1 }, { 425, 100, -1 }, { 60, 100, -1 },
        { 500, 241, -1 }, { -5, 100, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bench.bodyAt (c.x, c.y), c.body) << c.x << "," << c.y;
}

// A press strikes the selected pad in both engines, A first, harder towards the top; its release
// follows once. Nothing is struck below the bodies.
TEST (BenchView, StrikeVelocityByHeight)
{
    const struct { float y; float velocity; bool strikes; } cases[] = {
        { 30.0f, 1.0f, true }, { 60.0f, 1.0f, true }, { 188.1f, 0.35f, true }, { 215.4f, 0.2032f, true }, { 215.6f, 0.0f, false },
        { 215.0f, 0.2054f, true }, { 216.0f, 0.0f, false }, { 230.0f, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.e().selectPad (5);
        auto& bench = rig.e().bench.benchView;
        Pointer pointer (rig.e());
        bench.mouseDown (pointer.event (bench, { 250.0f, c.y }, juce::ModifierKeys::leftButtonModifier));
        bench.mouseUp (pointer.event (bench, { 250.0f, c.y }, juce::ModifierKeys::leftButtonModifier));
        for (const auto* engine : { &inside (rig.p()).engineA, &inside (rig.p()).engineB })
        {
            const auto hits = queued (*engine);
            if (! c.strikes)
            {
                EXPECT_TRUE (hits.empty()) << c.y;
                continue;
            }
            ASSERT_EQ (hits.size(), 2u) << c.y;
            EXPECT_EQ (hits[0].pad, 5);
            EXPECT_TRUE (hits[0].on);
            EXPECT_NEAR (hits[0].velocity, c.velocity, 5.0e-4f) << c.y;
            EXPECT_EQ (hits[1].pad, 5);
            EXPECT_FALSE (hits[1].on);
            EXPECT_EQ (hits[1].velocity, 0.0f);
        }
    }
}

// One release per strike: a second release, or a release after a press that struck nothing, queues
// nothing more; BODY B strikes the pad even with the wire off.
TEST (BenchView, OneReleasePerStrikeAndBodyBStrikesWithTheWireOff)
{
    EditorRig rig;
    auto& bench = rig.e().bench.benchView;
    ASSERT_LT (rig.plain (padIndex (0, PadParam::wireOn)), 0.5f);

    const auto e = [&] (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) {
        return Pointer (rig.e()).event (bench, { x, y }, mods);
    };
    bench.mouseDown (e (500.0f, 100.0f));
    EXPECT_EQ (bench.heldBody, 1);
    bench.mouseUp (e (500.0f, 100.0f));
    bench.mouseUp (e (500.0f, 100.0f));
    bench.mouseDown (e (400.0f, 100.0f));   // between the bodies
    bench.mouseUp (e (400.0f, 100.0f));

    for (const auto* engine : { &inside (rig.p()).engineA, &inside (rig.p()).engineB })
    {
        const auto hits = queued (*engine);
        ASSERT_EQ (hits.size(), 2u);
        EXPECT_TRUE (hits[0].on);
        EXPECT_NEAR (hits[0].velocity, 1.0f - 70.0f / 186.0f + 0.2f, 1.0e-5f);
        EXPECT_FALSE (hits[1].on);
    }
}

// A full queue drops further hits for that engine only; the other engine still gets them.
TEST (BenchView, AFullQueueDropsTheHit)
{
    EditorRig rig;
    auto& engineA = inside (rig.p()).engineA;
    for (int i = 0; i < Engine::maxHits; ++i)
        ASSERT_TRUE (engineA.queueHit (1, 0.5f, true));
    Pointer (rig.e()).press (rig.e().bench.benchView, { 200.0f, 100.0f });
    EXPECT_EQ ((int) engineA.queuedHits().size(), Engine::maxHits);
    EXPECT_EQ (engineA.queuedHits()[Engine::maxHits - 1].pad, 1);
    EXPECT_EQ ((int) inside (rig.p()).engineB.queuedHits().size(), 1);
}

// A left click on a spot flips its module as a named step and strikes nothing; a right click (or
// Ctrl-click) on BODY A's spot opens BODY A's menu, on the wire's spot BODY B's.
TEST (BenchView, SpotsSwitchAndTheirRightClicksOpenTheBodyMenus)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& bench = e.bench.benchView;
    e.selectPad (2);
    std::vector<std::pair<int, juce::Point<int>>> menus;
    bench.onMenu = [&] (int body, juce::Point<int> at) { menus.push_back ({ body, at }); };

    const struct { int x; int slot; } spots[] = {
        { 117, PadParam::strOn }, { 226 + 127, PadParam::aOn }, { 2 * 226 + 187, PadParam::wireOn },
    };
    for (const auto& s : spots)
    {
        const int index = padIndex (2, s.slot);
        const float before = rig.plain (index);
        Pointer pointer (e);
        pointer.press (bench, { (float) s.x, 43.0f });
        pointer.release (bench, { (float) s.x, 43.0f });
        EXPECT_NE (rig.plain (index) > 0.5f, before > 0.5f) << s.slot;
        EXPECT_TRUE (rig.p().getUndoManager().getUndoDescription().contains (getParamSpec (index).name.upToLastOccurrenceOf (" ON", false, false)))
            << rig.p().getUndoManager().getUndoDescription();
    }
    EXPECT_EQ ((int) inside (rig.p()).engineA.queuedHits().size(), 0);
    EXPECT_EQ ((int) inside (rig.p()).engineB.queuedHits().size(), 0);

    const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), ctrlLeft })
    {
        menus.clear();
        const float wiring = rig.plain (padIndex (2, PadParam::wireOn));
        Pointer (e).press (bench, { 353.0f, 43.0f }, mods);
        Pointer (e).press (bench, { 639.0f, 43.0f }, mods);
        Pointer (e).press (bench, { 117.0f, 43.0f }, mods);   // the striker's spot is in no body
        ASSERT_EQ (menus.size(), 2u);
        EXPECT_EQ (menus[0].first, 0);
        EXPECT_EQ (menus[0].second, juce::Point<int> (353, 43));
        EXPECT_EQ (menus[1].first, 1);
        EXPECT_EQ (rig.plain (padIndex (2, PadParam::wireOn)), wiring);
        EXPECT_EQ (bench.heldBody, -1);
    }
    EXPECT_EQ ((int) inside (rig.p()).engineA.queuedHits().size(), 0);
}

// Interest in a drag needs one recording among the files (any case of its extension, a whole path);
// a drop makes a part from the first such file only, on the body under it, BODY A off BODY B.
TEST (BenchView, FileDragAndDrop)
{
    EditorRig rig;
    auto& bench = rig.e().bench.benchView;
    std::vector<std::pair<int, juce::File>> drops;
    bench.onDrop = [&] (int body, juce::File file) { drops.push_back ({ body, file }); };

    const struct { juce::StringArray files; bool interested; } interest[] = {
        { { "/music/notes.txt" }, false },
        { { "/music/notes.txt", "/music/KICK.WAV" }, true },
        { { "/music/a.ogg" }, true },
        { { "/music/a.m4a" }, true },
        { { "/music/a.wavx" }, false },
        { { "relative.wav" }, false },
        { {}, false },
    };
    for (const auto& c : interest)
        EXPECT_EQ (bench.isInterestedInFileDrag (c.files), c.interested) << c.files.joinIntoString (",");

    bench.fileDragMove ({ "/music/KICK.WAV" }, 500, 100);
    EXPECT_EQ (bench.hoverBody, 1);
    bench.fileDragMove ({ "/music/KICK.WAV" }, 200, 100);
    EXPECT_EQ (bench.hoverBody, 0);
    bench.fileDragExit ({});
    EXPECT_EQ (bench.hoverBody, -1);

    const struct { int x, y, body; } places[] = { { 500, 100, 1 }, { 200, 100, 0 }, { 60, 120, 0 }, { 400, 10, 0 } };
    for (const auto& place : places)
    {
        drops.clear();
        bench.fileDragMove ({}, place.x, place.y);
        bench.filesDropped ({ "/music/notes.txt", "/music/KICK.WAV", "/music/snare.wav" }, place.x, place.y);
        ASSERT_EQ (drops.size(), 1u);
        EXPECT_EQ (drops[0].first, place.body) << place.x;
        EXPECT_EQ (drops[0].second, juce::File ("/music/KICK.WAV"));
        EXPECT_EQ (bench.hoverBody, -1);
    }
    drops.clear();
    bench.filesDropped ({ "/music/notes.txt" }, 500, 100);
    EXPECT_TRUE (drops.empty());
}

// The hint line says the recording is being listened to while the processor analyses one (a short
// text, nothing in the right half), else the long how-to; an off pad is warned of at the top right.
TEST (BenchView, HintWhileBusyAndPadOffWarning)
{
    EditorRig rig;
    auto& bench = rig.e().bench.benchView;
    const auto dim = velk::morvast::ui::dimTextOnPanel();
    const juce::Rectangle<int> hintRight (340, 228, 320, 12), warning (480, 6, 182, 14);
    const auto warn = colour (palette().warning);

    auto image = snapshot (bench);
    EXPECT_GT (pixelsNear (image, hintRight, dim, 30), 20);
    EXPECT_EQ (pixelsNear (image, warning, warn, 30), 0);

    inside (rig.p()).analysing = true;
    image = snapshot (bench);
    EXPECT_EQ (pixelsNear (image, hintRight, dim, 30), 0);
    EXPECT_GT (pixelsNear (image, { 8, 228, 200, 12 }, dim, 30), 20);
    inside (rig.p()).analysing = false;

    rig.p().parameter (padIndex (0, PadParam::on)).setValueNotifyingHost (0.0f);
    image = snapshot (bench);
    EXPECT_GT (pixelsNear (image, warning, warn, 30), 20);
}

TEST (BenchView, ModePositionsOnTheAxis)
{
    EXPECT_NEAR (150.0f + BenchView::axisPosition (58.0f, 206.0f), 171.6f, 0.05f);
    EXPECT_EQ (BenchView::axisPosition (30.0f, 206.0f), 0.0f);
    EXPECT_NEAR (BenchView::axisPosition (16000.0f, 206.0f), 206.0f, 1.0e-3f);

    // Drawn: one mode's bar stands at its place; beyond the ends it stands at the edges; the live
    // frequency of the sounding voice wins over the part's own.
    const struct { float partHz; float liveHz; int column; } cases[] = {
        { 58.0f, 0.0f, 171 }, { 40000.0f, 0.0f, 356 }, { 10.0f, 0.0f, 150 }, { 58.0f, 1000.0f, 265 },
    };
    const auto well = colour (palette().well);
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 672, 242, true);
        juce::Graphics g (image);
        const auto part = oneMode (c.partHz);
        float levels[32] {}, hz[32] {};
        hz[0] = c.liveHz;
        BenchView::drawBody (g, { 140.0f, 30.0f, 226.0f, 186.0f }, &part, "X", "", "A", true, levels, hz, false);
        const auto lit = litColumns (image, 100, 145, 362, well);
        ASSERT_FALSE (lit.empty()) << c.partHz;
        bool found = false;
        for (int x : lit)
            found = found || std::abs (x - c.column) <= 1;
        EXPECT_TRUE (found) << c.partHz << " " << c.liveHz;
        for (int x : lit)
            EXPECT_LE (std::abs (x - c.column), 1) << "something drawn at " << x << " for " << c.partHz;
    }
}

// Without providers, with a part without modes and with modes that are not numbers, the bench paints
// its frame, grid and texts and nothing of the broken modes.
TEST (BenchView, EmptyProvidersAndPartsWithoutModesPaint)
{
    BenchView bare;
    bare.setSize (672, 242);
    auto image = snapshot (bare);
    EXPECT_GT (pixelsNear (image, { 140, 30, 226, 186 }, colour (palette().well), 8), 20000);

    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Part empty;
    Part broken = oneMode (nan);
    broken.numModes = 4;
    broken.ratio[1] = 1.0f; broken.amp[1] = nan; broken.decay[1] = 1.0f;
    broken.ratio[2] = 1.0f; broken.amp[2] = 1.0f; broken.decay[2] = inf;
    broken.ratio[3] = inf;  broken.amp[3] = 1.0f; broken.decay[3] = 1.0f;
    for (const Part* part : std::initializer_list<const Part*> { nullptr, &empty, &broken })
    {
        BenchView view;
        view.setSize (672, 242);
        view.getBuild = [part] {
            BenchView::Build b;
            b.partA = b.partB = part;
            b.wireOn = true;
            b.strikerType = 7;
            b.hardness = std::numeric_limits<float>::quiet_NaN();
            return b;
        };
        view.getView = [] (View& v) { v.modeLevelA[0] = std::numeric_limits<float>::quiet_NaN(); };
        image = snapshot (view);
        // The graph shows the faint grid only, and an unknown striker draws no figure.
        EXPECT_TRUE (litColumns (image, 120, 145, 362, colour (palette().well)).empty());
        EXPECT_EQ (pixelsAway (image, { 40, 89, 60, 50 }, colour (palette().well), 12), 0);
    }
}

// A strike through the real processor lights BODY A's modes in the accent while the part rings, and
// flashes the striker. The picture is written where VELK_SCREENSHOTS points.
TEST (BenchView, StruckPartRingsInTheAccent)
{
    EditorRig rig;
    auto& e = rig.e();
    const auto accent = colour (palette().accent);
    const juce::Rectangle<int> graphA (150, 58, 206, 130);
    auto image = snapshot (e.bench.benchView);
    const int quiet = pixelsNear (image, graphA, accent, 30);

    Pointer (e).press (e.bench.benchView, { 250.0f, 60.0f });
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < 6; ++b)
    {
        juce::MidiBuffer midi;
        rig.p().processBlock (buffer, midi);
    }
    e.timerCallback();
    image = snapshot (e.bench.benchView);
    EXPECT_GT (pixelsNear (image, graphA, accent, 30), quiet + 100);

    if (const auto* folder = std::getenv ("VELK_SCREENSHOTS"))
    {
        const auto file = juce::File (folder).getChildFile ("bench-ringing.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (rig.render(), out);
    }
}

// A body's title is squeezed, then cut short, before it reaches the body's lamp, in both skins (their
// heading faces differ in width); a short title is drawn whole.
TEST (BenchView, LongBodyTitlesStopBeforeTheirLamps)
{
    struct Row
    {
        const char* name;
        Skin skin;
    };
    const Row rows[] = {
        { "CARDBOARD BOX", Skin::bench },
        { "CARDBOARD BOX", Skin::velk },
        { "A VERY LONG NAME FOR A PART MADE FROM A RECORDING", Skin::bench },
        { "A VERY LONG NAME FOR A PART MADE FROM A RECORDING", Skin::velk },
    };
    for (const auto& row : rows)
    {
        currentSkin() = (int) row.skin;
        EditorRig rig;
        currentSkin() = (int) row.skin;
        rig.e().lookAndFeel.applyColours();
        auto& bench = rig.e().bench.benchView;
        bench.getBuild = [&rig, &row] {
            auto b = rig.e().bench.benchBuild();
            b.nameA = b.nameB = row.name;
            b.wireOn = true;
            return b;
        };
        const auto image = snapshot (bench);
        const auto text = colour (palette().text);
        const int hw = bench.bodyWidth();
        const juce::String where = juce::String (row.name) + (row.skin == Skin::bench ? " (BENCH)" : " (VELK)");
        // Body A's lamp starts at hw + 121, body B's at 2 hw + 181; each body's title starts hw - 29 px before its lamp.
        for (const int lamp : { hw + 121, 2 * hw + 181 })
        {
            EXPECT_EQ (pixelsNear (image, { lamp - 4, 34, 18, 18 }, text, 40), 0) << where << ", lamp at " << lamp;
            EXPECT_GT (pixelsNear (image, { lamp - hw + 29, 34, 120, 18 }, text, 40), 40) << where << ", lamp at " << lamp;
        }
        if (const auto* folder = std::getenv ("VELK_SCREENSHOTS"); folder != nullptr && &row == &rows[0])
        {
            const auto file = juce::File (folder).getChildFile ("bench-long-titles.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (rig.render(), out);
        }
    }
    currentSkin() = (int) Skin::bench;
}

// The bench's build describes each body of the selected pad as it is now: a changed ring, fundamental
// or mode count, another pad, and a part set through the body menu all show at once.
TEST (BenchView, BuildDescribesThePartsAsTheyAreNow)
{
    EditorRig rig;
    auto& p = rig.p();
    auto& bench = rig.e().bench;
    const auto describedNow = [&] (int body) { return describePart (p.getScore().parts[p.getScore().selectedPad][body].part); };
    const auto check = [&] (const char* step) {
        const auto b = bench.benchBuild();
        EXPECT_EQ (b.textA, describedNow (0)) << step;
        EXPECT_EQ (b.textB, describedNow (1)) << step;
    };

    check ("at the start");
    const auto before = bench.benchBuild().textA;
    auto& part = inside (p).score.parts[p.getScore().selectedPad][0].part;
    part.decay[0] = 50.0f;
    check ("a longer ring");
    EXPECT_NE (bench.benchBuild().textA, before);
    part.fundamental *= 2.0f;
    check ("an octave up");
    part.numModes = 1;
    check ("one mode");
    inside (p).score.parts[p.getScore().selectedPad][1].part.decay[0] += 5.0f;
    check ("body B's ring");
    p.selectPad (5);
    check ("another pad");
    bench.bodyMenuPicked (5, 0, {}, 1000 + 7);
    check ("a factory part from the menu");
}
