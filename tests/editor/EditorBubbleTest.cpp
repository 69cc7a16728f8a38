#include "EditorRig.h"
#include "support/XWindowImage.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::colour;
using velk::test::EditorRig;
using velk::test::palette;
using velk::test::pixelsNear;
using velk::test::Pointer;

namespace
{
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// TEMPO and the plate knob nearest each corner of the window: every side a bubble can take.
std::vector<juce::Slider*> knobsToTry (VelkMorvastEditor& e)
{
    std::vector<juce::Slider*> knobs { &e.header.tempoKnob };
    const auto area = e.getLocalBounds();
    for (auto corner : { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() })
    {
        juce::Slider* nearest = nullptr;
        float best = 1.0e9f;
        for (auto& plate : e.plates)
            for (auto& knob : plate->getKnobs())
            {
                const auto at = e.getLocalArea (knob.get(), knob->getLocalBounds()).getCentre();
                if (knob->isVisible() && plate->isVisible() && (float) at.getDistanceFrom (corner) < best)
                {
                    best = (float) at.getDistanceFrom (corner);
                    nearest = knob.get();
                }
            }
        if (nearest != nullptr)
            knobs.push_back (nearest);
    }
    return knobs;
}
} // namespace

// A knob's value bubble under a drag is part of the window's own picture: its body in the skin's field
// colour with the skin's text and outline, and around it exactly what the window shows without it (no
// box, no shadow), away from the tooltip the same pointer opens. Both skins, knobs in every quarter.
TEST (EditorBubble, AKnobsBubbleIsDrawnInTheWindowInTheSkin)
{
    EditorRig rig;
    auto& e = rig.e();
    e.setSize (VelkMorvastEditor::designWidth, VelkMorvastEditor::designHeight);

    for (auto skin : { Skin::bench, Skin::velk })
    {
        e.applySkin (skin);
        const auto& P = palette();
        for (auto* knob : knobsToTry (e))
        {
            const auto knobArea = e.getLocalArea (knob, knob->getLocalBounds());
            const auto pressAt = knobArea.getCentre();
            e.bubbleLayer.pointer = [pressAt] { return pressAt; };

            Pointer pointer (e);
            const auto centre = knob->getLocalBounds().getCentre().toFloat();
            pointer.press (*knob, centre);
            pointer.drag (*knob, centre.translated (0.0f, -3.0f));

            auto* bubble = knob->getCurrentPopupDisplay();
            ASSERT_NE (bubble, nullptr) << knob->getTooltip();
            ASSERT_TRUE (e.isParentOf (bubble)) << "the bubble is a window of its own: " << knob->getTooltip();
            ASSERT_TRUE (bubble->isVisible());

            const auto shown = e.createComponentSnapshot (e.getLocalBounds());
            if (knob == &e.header.tempoKnob)
                velk::test::saveScreenshot (shown, juce::String ("bubble-tempo-") + (skin == Skin::bench ? "bench" : "velk") + ".png");
            bubble->setVisible (false);
            const auto behind = e.createComponentSnapshot (e.getLocalBounds());
            bubble->setVisible (true);

            // The body sits 15 px inside the bubble's bounds; its arrow points from the side facing the
            // knob, 10 px out.
            const auto bounds = e.getLocalArea (bubble, bubble->getLocalBounds());
            const auto body = bounds.reduced (15);
            const auto k = knobArea.getCentre();
            const auto side = k.y >= body.getBottom() ? juce::Point<int> (body.getCentreX(), body.getBottom() + 5)
                              : k.y < body.getY()     ? juce::Point<int> (body.getCentreX(), body.getY() - 5)
                              : k.x >= body.getRight() ? juce::Point<int> (body.getRight() + 5, body.getCentreY())
                                                       : juce::Point<int> (body.getX() - 5, body.getCentreY());
            const auto arrow = juce::Rectangle<int> (24, 24).withCentre (side);
            const auto drawn = body.expanded (2);

            int changed = 0;
            for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
                for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                    if (e.getLocalBounds().contains (x, y) && ! drawn.contains (x, y) && ! arrow.contains (x, y)
                        && shown.getPixelAt (x, y) != behind.getPixelAt (x, y))
                        ++changed;
            EXPECT_EQ (changed, 0) << "pixels around the bubble changed, skin " << (int) skin << " "
                                   << knob->getTooltip();

            EXPECT_TRUE (near (shown.getPixelAt (body.getX() + 4, body.getCentreY()), colour (P.well), 6))
                << "skin " << (int) skin << " " << knob->getTooltip();
            // The outline on the edge away from the arrow (the top one, unless the arrow points up).
            const int edge = k.y < body.getY() ? body.getBottom() - 1 : body.getY();
            EXPECT_TRUE (near (shown.getPixelAt (body.getCentreX(), edge), colour (P.outline), 24))
                << "skin " << (int) skin << " " << knob->getTooltip();
            EXPECT_GT (pixelsNear (shown, body, colour (P.text), 40), 3) << "skin " << (int) skin;

            // The tooltip the same pointer opens lies clear of the bubble.
            e.tooltipWindow.displayTip (e.localPointToGlobal (pressAt), knob->getTooltip());
            const auto tip = e.getLocalArea (&e.tooltipWindow, e.tooltipWindow.getLocalBounds());
            EXPECT_FALSE (tip.intersects (body.expanded (1)))
                << "tooltip " << tip.toString() << " bubble " << body.toString() << " " << knob->getTooltip();
            e.tooltipWindow.hideTip();

            pointer.release (*knob, centre.translated (0.0f, -3.0f));
        }
    }
    e.applySkin (Skin::bench);
}
