// What the editor's timers repaint, heard where every repaint inside the window arrives (the editor's
// own repaint path), with the audio rendered offline between the ticks: nothing at rest, the bench while
// a ring is visible, the step cells that changed while the pattern plays; and a window painted only
// where it was asked to, after any sequence of ticks, strikes, steps and docks, is the fresh picture.

#include "editor/EditorRig.h"

#include <cstring>
#include <functional>
#include <vector>

#include "ui/docks/PadPanel.h"
#include "ui/docks/HistoryPanel.h"

using namespace velk::morvast;
using namespace velk::test;

namespace
{
// Hears the areas the editor is asked to repaint, in its own pixels.
struct Repaints : juce::CachedComponentImage
{
    explicit Repaints (juce::Component& c) : owner (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.add (owner.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& r) override { areas.add (r); return false; }
    void releaseResources() override {}

    std::int64_t area() const
    {
        std::int64_t sum = 0;
        for (const auto& r : areas)   // a RectangleList holds no overlaps
            sum += (std::int64_t) r.getWidth() * r.getHeight();
        return sum;
    }

    juce::Component& owner;
    juce::RectangleList<int> areas;
};

// The editor over a processor, shown as in a window, its repaints heard.
struct RepaintRig : EditorRig
{
    RepaintRig()
    {
        // On the desktop and visible, as in a window: a component that is not showing passes no repaint on.
        e().addToDesktop (0);
        e().setVisible (true);
        e().setCachedComponentImage (heard = new Repaints (e()));
    }

    ~RepaintRig() { e().setCachedComponentImage (nullptr); }

    // About 33 ms of audio, as a host renders between two ticks.
    void play (int blocks = 3)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            p().processBlock (buffer, midi);
        }
    }

    // One tick of the editor's timer and of every open dock's.
    void tick()
    {
        auto& ed = e();
        ed.timerCallback();
        if (ed.padPanel != nullptr)
            static_cast<juce::Timer&> (*ed.padPanel).timerCallback();
        if (ed.vaivenDock != nullptr)
            static_cast<juce::Timer&> (*ed.vaivenDock).timerCallback();
        if (ed.historyPanel != nullptr)   // its timer is a private base: only a plain cast reaches it
            ((juce::Timer*) ed.historyPanel.get())->timerCallback();
    }

    // THE KIT's running line (its voices and the engine's load) in the editor's pixels.
    juce::Rectangle<int> runningLine() { return inEditor (e().content, velk::morvast::ui::KitSection::runningStrip (e().kit.getBounds())); }

    // The areas heard, less the running line: the engine's load it shows moves with how long each
    // block took to render here.
    juce::RectangleList<int> heardBesidesTheLoad()
    {
        auto areas = heard->areas;
        areas.subtract (runningLine());
        return areas;
    }

    // A component's area in the editor's pixels.
    juce::Rectangle<int> inEditor (juce::Component& c, juce::Rectangle<int> r) { return e().getLocalArea (&c, r); }
    juce::Rectangle<int> inEditor (juce::Component& c) { return inEditor (c, c.getLocalBounds()); }

    Repaints* heard = nullptr;
};

bool inside (const juce::RectangleList<int>& areas, const juce::RectangleList<int>& allowed)
{
    for (const auto& r : areas)
        if (! allowed.containsRectangle (r))
            return false;
    return true;
}

using Open = std::function<void (VelkMorvastEditor&)>;
} // namespace

// At rest nothing is repainted after the first tick: the window alone and with each dock open. With
// the audio running, nothing but the load on the running line.
TEST (EditorRepaint, NothingAtRest)
{
    const std::pair<const char*, Open> cases[] = {
        { "no dock", [] (VelkMorvastEditor&) {} },
        { "WXYZ", [] (VelkMorvastEditor& e) { e.toggle (VelkMorvastEditor::DockKind::wxyz); } },
        { "VAIVEN", [] (VelkMorvastEditor& e) { e.toggle (VelkMorvastEditor::DockKind::vaiven); } },
        { "RANDOM", [] (VelkMorvastEditor& e) { e.toggle (VelkMorvastEditor::DockKind::random); } },
        { "HISTORY", [] (VelkMorvastEditor& e) { e.toggle (VelkMorvastEditor::DockKind::history); } },
    };
    for (const auto& [name, open] : cases)
    {
        RepaintRig rig;
        open (rig.e());
        rig.play();
        rig.tick();
        EXPECT_GT (rig.heard->area(), 0) << name << ": the first tick shows the window";
        for (int t = 0; t < 30; ++t)
        {
            rig.heard->areas.clear();
            rig.tick();
            ASSERT_EQ (rig.heard->area(), 0) << name << ", tick " << t << " repainted "
                                             << rig.heard->areas.getBounds().toString();
        }
        for (int t = 0; t < 30; ++t)
        {
            rig.heard->areas.clear();
            rig.play();
            rig.tick();
            ASSERT_TRUE (rig.heardBesidesTheLoad().isEmpty())
                << name << ", tick " << t << " with the audio running repainted " << rig.heard->areas.getBounds().toString();
        }
    }
}

// A strike on the bench repaints the bench's bodies (with the pad's lamp and the running line) while
// the ring can be seen, and nothing once it has died away.
TEST (EditorRepaint, StrikeRepaintsTheBenchUntilTheRingDies)
{
    RepaintRig rig;
    auto& e = rig.e();
    rig.play();
    rig.tick();

    const int pad = e.proc.getScore().selectedPad;
    const auto bodyA = rig.inEditor (e.bench.benchView, { 140, 30, e.bench.benchView.bodyWidth(), e.bench.benchView.getHeight() - 56 });
    juce::RectangleList<int> allowed (rig.inEditor (e.bench.benchView));
    allowed.add (rig.inEditor (e.kit.kitView, { 0, 0, 151, e.kit.kitView.getHeight() }));   // the pads' lamps
    allowed.add (rig.runningLine());

    e.bench.benchView.onStrike (0, 1.0f);
    e.bench.benchView.onRelease (0);
    // A slow fade may leave a tick's picture unchanged: the ring has died once ten ticks in a row are.
    int ringing = 0, quiet = 0;
    for (int t = 0; t < 1500 && quiet < 10; ++t)
    {
        rig.heard->areas.clear();
        rig.play();
        rig.tick();
        ASSERT_TRUE (inside (rig.heard->areas, allowed)) << "tick " << t << ": " << rig.heard->areas.getBounds().toString();
        quiet = rig.heardBesidesTheLoad().isEmpty() ? quiet + 1 : 0;
        if (rig.heard->areas.intersects (bodyA))
            ++ringing;
    }
    EXPECT_GT (ringing, 5) << "the ring of pad " << pad + 1 << " is shown on BODY A as it dies";
    ASSERT_EQ (quiet, 10) << "the ring never stops repainting";
    for (int t = 0; t < 30; ++t)
    {
        rig.heard->areas.clear();
        rig.play();
        rig.tick();
        ASSERT_TRUE (rig.heardBesidesTheLoad().isEmpty()) << "tick " << t << " after the ring died";
    }
}

// The playing step as the pattern's clock moves it: each tick repaints the cells of the step that
// left and of the step that came, in every row (a short row wraps on its own), and nothing else.
TEST (EditorRepaint, PlayingStepRepaintsOnlyItsColumns)
{
    struct Case
    {
        int from, to;
    };
    const Case cases[] = { { -1, 0 }, { 3, 4 }, { 4, 9 }, { 15, 0 }, { 6, -1 } };

    RepaintRig rig;
    auto& e = rig.e();
    auto& kit = e.kit.kitView;
    inside (rig.p()).score.pattern.rowLength[2] = 5;   // a short row: its playing step wraps before the others'
    inside (rig.p()).score.pattern.rowLength[5] = 1;
    auto setStep = [&] (int step) {
        const juce::SpinLock::ScopedLockType lock (inside (rig.p()).engineA.viewLock);
        inside (rig.p()).engineA.view.step = step;
    };

    for (const auto& c : cases)
    {
        setStep (c.from);
        rig.tick();
        rig.heard->areas.clear();
        setStep (c.to);
        rig.tick();

        juce::RectangleList<int> expected;
        for (int row = 0; row < Pattern::numRows; ++row)
        {
            const int len = std::max (1, std::min (rig.p().getScore().pattern.rowLength[row], Pattern::numSteps));
            const int before = c.from >= 0 ? c.from % len : -1, after = c.to >= 0 ? c.to % len : -1;
            if (before == after)
                continue;
            for (int step : { before, after })
                if (step >= 0)
                    expected.add (rig.inEditor (kit, kit.cell (row, step).expanded (1).getIntersection (kit.getLocalBounds())));
        }
        const auto where = juce::String (c.from) + " -> " + juce::String (c.to);
        EXPECT_TRUE (inside (rig.heard->areas, expected)) << where << ": " << rig.heard->areas.getBounds().toString();
        for (const auto& r : expected)
            EXPECT_TRUE (rig.heard->areas.containsRectangle (r)) << where << ": " << r.toString() << " not repainted";
    }
}

// The first kit's pattern really playing: its ticks repaint step cells, lamps, the bench and the
// running line, and never THE KIT or the window whole.
TEST (EditorRepaint, PlayingPatternRepaintsLittle)
{
    RepaintRig rig;
    auto& e = rig.e();
    rig.p().loadFactoryPreset (1);
    rig.p().setPlaying (true);
    rig.play();
    rig.tick();

    const auto kit = rig.inEditor (e.kit.kitView);
    const std::int64_t kitArea = (std::int64_t) kit.getWidth() * kit.getHeight();
    int steps = 0;
    for (int t = 0; t < 120; ++t)
    {
        rig.heard->areas.clear();
        rig.play();
        rig.tick();
        juce::RectangleList<int> onKit (rig.heard->areas);
        onKit.clipTo (kit.withTrimmedLeft (151));
        std::int64_t kitPainted = 0;
        for (const auto& r : onKit)
            kitPainted += (std::int64_t) r.getWidth() * r.getHeight();
        EXPECT_LE (kitPainted * 4, kitArea) << "tick " << t;
        EXPECT_LE (rig.heard->area() * 3, (std::int64_t) e.getWidth() * e.getHeight()) << "tick " << t;
        steps += kitPainted > 0 ? 1 : 0;
    }
    EXPECT_GT (steps, 10) << "the playing step moves across the grid";
}

// A window painted only where it was asked to, through a random run of ticks, strikes, pattern steps,
// pad and lane changes, pattern edits and docks opened and closed, equals after every tick a fresh
// picture of the same state, at 100 and 175 % (up to the renderer's rounding on the edges of the areas
// repainted).
TEST (EditorRepaint, PaintedWindowEqualsAFreshRender)
{
    for (const float scale : { 1.0f, 1.75f })
        for (const int seed : { 1, 2, 3 })
        {
            RepaintRig rig;
            auto& e = rig.e();
            e.setSize (juce::roundToInt (1180.0f * scale), juce::roundToInt (760.0f * scale));
            rig.p().loadFactoryPreset (1);
            rig.p().setPlaying (true);
            juce::Image window (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
            // As a window paints: one pass, clipped to all the areas asked for together (what lies
            // outside them is left out of the drawing, and must be).
            const auto paintAsked = [&] {
                if (! rig.heard->areas.isEmpty())
                {
                    juce::Graphics g (window);
                    g.reduceClipRegion (rig.heard->areas);
                    e.paintEntireComponent (g, false);
                }
                rig.heard->areas.clear();
            };
            rig.heard->areas.add (e.getLocalBounds());
            paintAsked();

            juce::Random random (seed);
            const std::function<void()> actions[] = {
                [&] { rig.tick(); },
                [&] { rig.tick(); },
                [&] { rig.play (random.nextInt (8)); },
                [&] { rig.play (random.nextInt (40)); },
                [&] { rig.p().togglePlay(); },
                [&] {
                    e.bench.benchView.onStrike (0, 0.2f + 0.8f * random.nextFloat());
                    e.bench.benchView.onRelease (0);
                },
                [&] {
                    e.kit.kitView.onPadPress (random.nextInt (8), 0.9f);
                    e.kit.kitView.onPadRelease (e.proc.getScore().selectedPad);
                },
                [&] { e.selectPad (random.nextInt (8)); },
                [&] {
                    rig.p().beginStepDrag();
                    rig.p().dragStep (random.nextInt (8), random.nextInt (16), random.nextBool() ? 0.0f : 0.8f,
                                      VelkMorvastProcessor::StepLane::velocity);
                    rig.p().endStepDrag ("EDIT");
                },
                [&] { e.kit.kitView.lane = random.nextInt (3); e.kit.kitView.repaint(); },
                [&] { e.toggle (VelkMorvastEditor::DockKind::wxyz); },
                [&] { e.toggle (VelkMorvastEditor::DockKind::vaiven); },
                [&] { e.toggle (VelkMorvastEditor::DockKind::random); },
                [&] { e.toggle (VelkMorvastEditor::DockKind::history); },
            };
            // After every tick the window must be the fresh picture. The software renderer may round a
            // blended pixel on the edge of a repainted area a step or two apart from the same pixel
            // painted inside a larger area; anything shown stale (a step, a lamp, the playing step, a
            // mode's bar) differs far more.
            const auto staleArea = [&] {
                juce::Image fresh (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
                {
                    juce::Graphics g (fresh);
                    e.paintEntireComponent (g, false);
                }
                juce::Rectangle<int> where;
                const juce::Image::BitmapData f (fresh, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData w (window, juce::Image::BitmapData::readOnly);
                for (int y = 0; y < f.height; ++y)
                    for (int x = 0; x < f.width; ++x)
                    {
                        const auto* p = f.getPixelPointer (x, y);
                        const auto* q = w.getPixelPointer (x, y);
                        for (int c = 0; c < f.pixelStride; ++c)
                            if (std::abs ((int) p[c] - (int) q[c]) > 8)
                            {
                                where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
                                break;
                            }
                    }
                return where;
            };

            juce::String done;
            for (int n = 0; n < 150; ++n)
            {
                // Mostly time passing (ticks, audio, strikes), between the rarer edits and docks that
                // repaint much of the window on their own.
                const int a = random.nextInt (10) < 7 ? random.nextInt (6) : random.nextInt ((int) std::size (actions));
                actions[a]();
                done << a << " ";
                paintAsked();
                if (a < 2)
                {
                    const auto stale = staleArea();
                    ASSERT_TRUE (stale.isEmpty()) << "scale " << scale << ", seed " << seed << ": stale pixels in "
                                                  << stale.toString() << " after " << done;
                }
            }
        }
}
