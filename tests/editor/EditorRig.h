#pragma once

#include <map>
#include <memory>
#include <gtest/gtest.h>

#include "app/VelkMorvastPlugin.h"
#include "editor/VelkMorvastEditor.h"
#include "processor/VelkMorvastProcessor.h"
#include "support/ProcessorAccess.h"
#include "support/GestureCounter.h"
#include "support/ProcessorFixture.h"
#include "ui/look/Skin.h"

namespace velk::test
{

// The real editor over a real processor, with a clock the test moves.
struct EditorRig
{
    explicit EditorRig (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Standalone)
        : processor (makeProcessor<VelkMorvastPlugin> (wrapper))
    {
        processor->prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<VelkMorvastEditor*> (processor->createEditor()));
        editor->clock = [this] { return now; };
    }

    ~EditorRig()
    {
        editor.reset();
        processor.reset();
    }

    VelkMorvastEditor& e() { return *editor; }
    VelkMorvastProcessor& p() { return *processor; }

    float plain (int index) const { return processor->rawValue (index); }

    // The component a plate shows for a row of its table, by its made order.
    juce::Component* control (const char* plate, int position)
    {
        auto* found = editor->plate (plate);
        EXPECT_NE (found, nullptr) << plate;
        return found != nullptr ? found->control (position) : nullptr;
    }

    // Where a component inside the content lies, in the content's (the design's) coordinates.
    juce::Rectangle<int> placeOf (const juce::Component& c)
    {
        return editor->content.getLocalArea (&c, c.getLocalBounds());
    }

    // Renders the content at design size (scale 1) into an image.
    juce::Image render (float scale = 1.0f)
    {
        auto& c = editor->content;
        return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    }

    juce::uint32 now = 1000;
    std::unique_ptr<VelkMorvastProcessor> processor;
    std::unique_ptr<VelkMorvastEditor> editor;
};

// The editor tests count open gestures with the shared counter.
using OpenGestures = GestureCounter;

// Writes the editor's settings file before an editor opens it.
inline void writeSettings (const juce::StringPairArray& values)
{
    auto file = VelkMorvastEditor::settingsFile();
    file.getParentDirectory().createDirectory();
    juce::XmlElement root ("PROPERTIES");
    for (auto& key : values.getAllKeys())
    {
        auto* v = root.createNewChildElement ("VALUE");
        v->setAttribute ("name", key);
        v->setAttribute ("val", values[key]);
    }
    ASSERT_TRUE (root.writeTo (file));
}

// Synthesised pointer events, handed to a component's own handlers and then to the editor, which
// listens to every component inside it, as the framework does for a real press.
struct Pointer
{
    explicit Pointer (VelkMorvastEditor& ed) : editor (ed) {}

    // A release leaves the editor's deferred naming pending for 300 ms; it is let run, so nothing the
    // test made outlives it.
    ~Pointer()
    {
        if (released)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    }

    juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, bool dragged = false)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &c, &c, juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(), 1,
                                 dragged);
    }

    void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        downAt = at;
        buttons = mods;
        const auto e = event (c, at, mods);
        c.mouseDown (e);
        editor.mouseDown (e);
    }

    void drag (juce::Component& c, juce::Point<float> to)
    {
        c.mouseDrag (event (c, to, buttons, true));
    }

    void release (juce::Component& c, juce::Point<float> at)
    {
        const auto e = event (c, at, buttons, at != downAt);
        c.mouseUp (e);
        editor.mouseUp (e);
        released = true;
    }

    void click (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        press (c, centre, mods);
        release (c, centre);
    }

    // A vertical drag on a knob: up by `pixels`.
    void dragUp (juce::Component& c, float pixels)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        press (c, centre);
        for (int i = 1; i <= 4; ++i)
            drag (c, centre.translated (0.0f, -pixels * (float) i / 4.0f));
        release (c, centre.translated (0.0f, -pixels));
    }

    VelkMorvastEditor& editor;
    juce::Point<float> downAt;
    juce::ModifierKeys buttons;
    bool released = false;
};

inline juce::Colour colour (juce::Colour c) { return c; }

inline const velk::morvast::ui::Palette& palette()
{
    return velk::morvast::ui::getPalette ((velk::morvast::ui::Skin) velk::morvast::ui::currentSkin());
}

// How many pixels of an area are close to a colour (each channel within `tolerance`).
inline int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 24)
{
    int count = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = data.getPixelColour (x, y);
            if (std::abs (p.getRed() - c.getRed()) <= tolerance && std::abs (p.getGreen() - c.getGreen()) <= tolerance
                && std::abs (p.getBlue() - c.getBlue()) <= tolerance)
                ++count;
        }
    return count;
}

} // namespace velk::test
