// The hairline slider and the tick-mark knob of the look and feel.
#include "ui/look/LookAndFeel.h"

#include "ui/look/Skin.h"

#include <cmath>

namespace velk::morvast::ui
{

namespace
{
juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

// The point at radius rho and angle a, angles clockwise from twelve o'clock.
juce::Point<float> polar (juce::Point<float> centre, float rho, float a)
{
    // Screen y grows downward, so the cosine is subtracted: angle 0 lies above the centre and a
    // quarter turn lies to its right.
    return { centre.x + rho * std::sin (a), centre.y - rho * std::cos (a) };
}
} // namespace

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& p = currentPalette();
    const float cy = (float) y + (float) height / 2.0f;

    g.setColour (p.edge);
    g.fillRect ((float) x, cy - 0.5f, (float) width, 1.0f);

    // A range that goes below zero is drawn from its middle.
    const float origin = slider.getMinimum() < 0.0 ? (float) x + (float) width / 2.0f : (float) x;

    g.setColour (at (p.text, 0xCC));
    // The smaller end and the absolute length let the bar run either way. With the origin at 100
    // and the thumb at 60 it starts at 60 and is 40 px long.
    g.fillRect (juce::jmin (origin, sliderPos), cy - 1.5f, std::abs (sliderPos - origin), 3.0f);
    g.fillRect (sliderPos - 1.0f, cy - 5.5f, 2.0f, 11.0f);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& p = currentPalette();
    const juce::Rectangle<float> area ((float) x + 2.0f, (float) y + 2.0f, (float) juce::jmax (width - 4, 0),
                                       (float) juce::jmax (height - 4, 0));
    const float d = juce::jmin (area.getWidth(), area.getHeight());
    const float radius = d / 2.0f;
    const auto centre = area.getCentre();
    const bool enabled = slider.isEnabled();

    const float value = startAngle + sliderPos * (endAngle - startAngle);
    // A slider without this property yields an empty value, which reads as false, so its ticks
    // light from the start angle.
    const bool bipolar = (bool) slider.getProperties()["bipolar"];
    const float origin = bipolar ? (startAngle + endAngle) / 2.0f : startAngle;
    const float litLow = juce::jmin (origin, value), litHigh = juce::jmax (origin, value);

    const int ticks = d > 44.0f ? 28 : 20;
    const auto unlit = p.light ? p.edge.darker (0.12f) : p.edge.brighter (0.3f);
    for (int i = 0; i < ticks; ++i)
    {
        // The half step puts each tick in the middle of its share of the arc. With 20 ticks, a
        // position of 0.65 lights the first 13, while 0, or 0.5 on a bipolar knob, lights none.
        const float a = startAngle + ((float) i + 0.5f) * (endAngle - startAngle) / (float) ticks;
        const bool lit = enabled && a >= litLow && a <= litHigh;
        if (lit)
        {
            g.setColour (at (p.text, 0xD9));
            g.drawLine ({ polar (centre, radius - 1.0f, a), polar (centre, radius - 6.0f, a) }, 2.0f);
        }
        else
        {
            g.setColour (unlit);
            g.drawLine ({ polar (centre, radius - 1.0f, a), polar (centre, radius - 3.5f, a) }, 1.0f);
        }
    }

    // The outer 9 px belong to the ticks. A 32 px knob has a radius of 14 after its margin, which
    // leaves a disc of radius 5; at 22 px or less no disc is drawn.
    const float body = radius - 9.0f;
    if (body > 0.0f)
    {
        const auto disc = juce::Rectangle<float> (2.0f * body, 2.0f * body).withCentre (centre);
        g.setColour (p.well);
        g.fillEllipse (disc);
        g.setColour (slider.isMouseOverOrDragging() ? at (p.text, 0x99) : p.outline.brighter (0.2f));
        g.drawEllipse (disc, 1.0f);
    }

    // A disabled knob lights no ticks, but its pointer still shows the value, at about a third of
    // full opacity.
    g.setColour (at (p.text, enabled ? 0xF2 : 0x59));
    g.drawLine ({ polar (centre, 0.25f * body, value), polar (centre, 0.92f * body, value) }, 1.6f);
}

} // namespace velk::morvast::ui
