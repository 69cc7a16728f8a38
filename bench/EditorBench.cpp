// The editor's painting with the software renderer: the whole content (the first kit's pattern playing)
// into an image at scale 1 and 2, one tick of the editor's timer plus the painting it causes (the
// areas the tick repaints, the window clipped to them), and THE KIT's grid alone in each lane.
// "idle_core_percent" (stopped, at 100 and 175 %) and "playing_core_percent" are what 30 such ticks a
// second cost of one core; "painted_px_per_tick" how much of the window a tick repaints.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/VelkMorvastPlugin.h"
#include "editor/VelkMorvastEditor.h"
#include "processor/VelkMorvastProcessor.h"

namespace
{
struct Playing
{
    Playing()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<VelkMorvastPlugin>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->prepareToPlay (48000.0, 512);
        processor->loadFactoryPreset (1);
        processor->setPlaying (true);
        editor.reset (dynamic_cast<VelkMorvastEditor*> (processor->createEditor()));
        play (100);
        editor->timerCallback();
    }

    ~Playing()
    {
        editor.reset();
        processor.reset();
    }

    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<VelkMorvastProcessor> processor;
    std::unique_ptr<VelkMorvastEditor> editor;
};

void paintInto (juce::Image& image, juce::Component& content, float scale, juce::Rectangle<int> area)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (area);
    content.paintEntireComponent (g, false);
}

void editorFullPaint (benchmark::State& state)
{
    Playing rig;
    const float scale = (float) state.range (0);
    auto& content = rig.editor->content;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1180 * scale), juce::roundToInt (760 * scale), true,
                       juce::SoftwareImageType());
    paintInto (image, content, scale, content.getLocalBounds());   // the background cache is made once
    for (auto _ : state)
        paintInto (image, content, scale, content.getLocalBounds());
}
BENCHMARK (editorFullPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// THE KIT alone (eight rows of 16 steps) at scale 1, in each of its three lanes.
void kitViewPaint (benchmark::State& state)
{
    Playing rig;
    auto& kit = rig.editor->kit.kitView;
    kit.lane = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, kit.getWidth(), kit.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        kit.paintEntireComponent (g, false);
    }
}
BENCHMARK (kitViewPaint)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// Hears the areas the editor is asked to repaint (every repaint inside it reaches it, in its own
// scaled pixels), so the benchmark paints exactly what a window would after the tick.
struct RepaintAreas : juce::CachedComponentImage
{
    explicit RepaintAreas (std::vector<juce::Rectangle<int>>& a, juce::Component& c) : areas (a), owner (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.push_back (owner.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& r) override { areas.push_back (r); return false; }
    void releaseResources() override {}
    std::vector<juce::Rectangle<int>>& areas;
    juce::Component& owner;
};

// One tick of the editor's timer and the painting it causes, in a window of `percent` size, with the
// first kit's pattern playing or the instrument stopped and silent. Between two ticks the processor
// renders about 33 ms of audio, as a running host does.
void editorTicks (benchmark::State& state, bool playing, const char* counter)
{
    Playing rig;
    auto& e = *rig.editor;
    if (! playing)
    {
        rig.processor->setPlaying (false);
        rig.play (400);   // every ring of the pattern dies away
    }
    const float scale = (float) state.range (0) / 100.0f;
    e.setSize (juce::roundToInt (1180.0f * scale), juce::roundToInt (760.0f * scale));
    e.timerCallback();
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
    const auto paintArea = [&] (juce::Rectangle<int> area) {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        e.paintEntireComponent (g, false);
    };
    paintArea (e.getLocalBounds());
    std::vector<juce::Rectangle<int>> areas;
    areas.reserve (64);
    e.setVisible (true);   // as in a window: a hidden component passes no repaint on
    e.setCachedComponentImage (new RepaintAreas (areas, e));
    double seconds = 0.0;
    std::int64_t painted = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.play (3);   // about 33 ms of audio between two ticks
        areas.clear();
        state.ResumeTiming();
        const auto start = juce::Time::getHighResolutionTicks();
        e.timerCallback();
        if (! areas.empty())
        {
            // A window paints what was asked of it in one pass, clipped to all the areas together.
            juce::RectangleList<int> region;
            for (const auto& area : areas)
                region.add (area);
            juce::Graphics g (image);
            g.reduceClipRegion (region);
            e.paintEntireComponent (g, false);
        }
        seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        juce::RectangleList<int> region;
        for (const auto& area : areas)
            region.add (area);
        for (const auto& area : region)
            painted += (std::int64_t) area.getWidth() * area.getHeight();
    }
    e.setCachedComponentImage (nullptr);
    const auto n = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters[counter] = seconds / n * 30.0 * 100.0;
    state.counters["painted_px_per_tick"] = (double) painted / n;
}

// Stopped and silent, nothing moving: what the open window costs at rest, at 100 and 175 %.
void editorIdleTick (benchmark::State& state) { editorTicks (state, false, "idle_core_percent"); }
BENCHMARK (editorIdleTick)->Arg (100)->Arg (175)->Unit (benchmark::kMicrosecond);

// The first kit's pattern playing, at 100 %.
void editorPlayingTick (benchmark::State& state) { editorTicks (state, true, "playing_core_percent"); }
BENCHMARK (editorPlayingTick)->Arg (100)->Unit (benchmark::kMicrosecond);
} // namespace
