/*
 * Paints knobs and horizontal sliders through LookAndFeel into off-screen images and checks single
 * pixels. drawKnob returns the image with the angles and radius it was painted with, from which
 * tickAngle and litAt work out where a tick must lie and litTicks counts the bright ones.
 * drawSlider does the same for the linear style, where the tests probe fixed points along one row.
 * Expected colours are read from currentPalette while the fixture holds the bench skin.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/look/LookAndFeel.h"

#include <cmath>

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::canvas;
using velk::test::near;

namespace
{
struct Knob
{
    juce::Image image;
    float startAngle, endAngle, radius;
    juce::Point<float> centre;
};

// The position goes straight to drawRotarySlider as a share of the sweep from 0 to 1. The slider's
// own value is never set; it only carries the size, the enabled state, the "bipolar" property and
// the rotary angles.
Knob drawKnob (LookAndFeel& lnf, int size, float pos, bool bipolar = false, bool enabled = true)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize (size, size);
    slider.getProperties().set ("bipolar", bipolar);
    slider.setEnabled (enabled);
    const auto params = slider.getRotaryParameters();

    Knob k { canvas (size, size, currentPalette().panel), params.startAngleRadians, params.endAngleRadians,
             (float) (size - 4) / 2.0f, { (float) size / 2.0f, (float) size / 2.0f } };
    juce::Graphics g (k.image);
    lnf.drawRotarySlider (g, 0, 0, size, size, pos, k.startAngle, k.endAngle, slider);
    return k;
}

// A lit tick reaches 6 px in from the rim, an unlit one 3.5: a bright pixel 4.75 px in is a lit tick.
bool litAt (const Knob& k, float angle)
{
    // At size 48 the rim is at 22, so a lit tick reaches in to 16 and an unlit one stops at 18.5;
    // the probe at 17.25 meets only the lit one.
    const float rho = k.radius - 4.75f;
    const auto px = k.centre + juce::Point<float> (rho * std::sin (angle), -rho * std::cos (angle));
    return k.image.getPixelAt ((int) std::floor (px.x), (int) std::floor (px.y)).getBrightness() > 0.5f;
}

float tickAngle (const Knob& k, int i, int n)
{
    return k.startAngle + ((float) i + 0.5f) * (k.endAngle - k.startAngle) / (float) n;
}

int litTicks (const Knob& k, int n)
{
    int lit = 0;
    for (int i = 0; i < n; ++i)
        lit += litAt (k, tickAngle (k, i, n)) ? 1 : 0;
    return lit;
}

class Knobs : public ::testing::Test
{
protected:
    // Declared before lnf, so the skin is in force when the look and feel is constructed and until
    // it has been destroyed.
    velk::test::SkinScope scope { Skin::bench };
    LookAndFeel lnf;
};
} // namespace

// 44 px across after the inset or less: 20 ticks; larger: 28.
TEST_F (Knobs, TwentyTicksAt48AndTwentyEightAt49)
{
    for (auto [size, n] : { std::pair { 48, 20 }, std::pair { 49, 28 } })
    {
        const auto k = drawKnob (lnf, size, 1.0f);
        EXPECT_EQ (litTicks (k, n), n) << size;
        // Half-way between two ticks nothing is lit: the count is right, not just the coverage.
        for (int i = 0; i + 1 < n; ++i)
            EXPECT_FALSE (litAt (k, (tickAngle (k, i, n) + tickAngle (k, i + 1, n)) / 2.0f)) << size << " gap " << i;
    }
}

TEST_F (Knobs, LitFromTheStartUpToTheValue)
{
    const auto k = drawKnob (lnf, 32, 0.5f);
    EXPECT_EQ (litTicks (k, 20), 10);
    // Ten lit ticks could lie at either end; these two probes pin them to the start.
    EXPECT_TRUE (litAt (k, tickAngle (k, 0, 20)));
    EXPECT_FALSE (litAt (k, tickAngle (k, 19, 20)));
    EXPECT_EQ (litTicks (drawKnob (lnf, 32, 0.0f), 20), 0);
}

TEST_F (Knobs, BipolarLightsFromTheMiddle)
{
    // With 28 ticks the middle falls between tick 13 at 48.2 % and tick 14 at 51.8 %, so none is
    // lit at rest and each side has 14.
    EXPECT_EQ (litTicks (drawKnob (lnf, 49, 0.5f, true), 28), 0);

    const auto top = drawKnob (lnf, 49, 1.0f, true);
    EXPECT_EQ (litTicks (top, 28), 14);
    EXPECT_TRUE (litAt (top, tickAngle (top, 27, 28)));
    EXPECT_FALSE (litAt (top, tickAngle (top, 0, 28)));

    const auto bottom = drawKnob (lnf, 49, 0.0f, true);
    EXPECT_EQ (litTicks (bottom, 28), 14);
    EXPECT_TRUE (litAt (bottom, tickAngle (bottom, 0, 28)));
    EXPECT_FALSE (litAt (bottom, tickAngle (bottom, 27, 28)));
}

TEST_F (Knobs, DisabledLightsNoTickAndDrawsAFaintPointer)
{
    const auto k = drawKnob (lnf, 49, 1.0f, false, false);
    EXPECT_EQ (litTicks (k, 28), 0);

    // The pointer at the value's angle, half-way out on the disc.
    const auto on = drawKnob (lnf, 49, 1.0f);
    // At size 49 body is 13.5 and rho 8.1, clear of the ticks, which reach in no further than 16.5
    // from the centre.
    const float body = k.radius - 9.0f, a = k.endAngle, rho = 0.6f * body;
    const auto at = k.centre + juce::Point<float> (rho * std::sin (a), -rho * std::cos (a));
    const auto faint = k.image.getPixelAt ((int) at.x, (int) at.y);
    const auto bright = on.image.getPixelAt ((int) at.x, (int) at.y);
    EXPECT_GT (bright.getBrightness(), faint.getBrightness() + 0.2f);
    EXPECT_GT (faint.getBrightness(), currentPalette().well.getBrightness());
}

namespace
{
juce::Image drawSlider (LookAndFeel& lnf, double minimum, float pos)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (minimum, 1.0);
    slider.setSize (200, 20);
    auto image = canvas (200, 20, currentPalette().panel);
    juce::Graphics g (image);
    lnf.drawLinearSlider (g, 0, 0, 200, 20, pos, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
    return image;
}
} // namespace

// The value bar is 3 px high about the middle row; the track alone is 1 px.
TEST_F (Knobs, SliderBarStartsMidTrackForARangeBelowZero)
{
    const auto& p = currentPalette();
    const auto bipolar = drawSlider (lnf, -1.0, 150.0f);
    // The range -1 to 1 puts the origin at x = 100, so the bar covers 100 to 150: 125 is inside
    // it, 50 and 175 are bare track.
    EXPECT_TRUE (near (bipolar.getPixelAt (125, 9), velk::test::over (p.panel, p.text, 0xCC)));
    EXPECT_TRUE (near (bipolar.getPixelAt (50, 9), p.panel.overlaidWith (p.edge.withAlpha (0.5f)), 6));
    EXPECT_TRUE (near (bipolar.getPixelAt (175, 9), p.panel.overlaidWith (p.edge.withAlpha (0.5f)), 6));

    const auto plain = drawSlider (lnf, 0.0, 150.0f);
    EXPECT_TRUE (near (plain.getPixelAt (50, 9), velk::test::over (p.panel, p.text, 0xCC)));
    EXPECT_TRUE (near (plain.getPixelAt (125, 9), velk::test::over (p.panel, p.text, 0xCC)));

    // Below the origin the bar runs left of the middle.
    const auto low = drawSlider (lnf, -1.0, 40.0f);
    EXPECT_TRUE (near (low.getPixelAt (70, 9), velk::test::over (p.panel, p.text, 0xCC)));
    EXPECT_FALSE (near (low.getPixelAt (130, 9), velk::test::over (p.panel, p.text, 0xCC)));
}
