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

// Bubbles and tooltips grow with the window as everything else does: at 70 and 175 % a knob's bubble
// and its tooltip are that share of their size at 100 %, the bubble's figures too (measured on the
// rendered window), and during a drag no knob's bubble covers its own caption or leaves the window; the
// tooltip the same pointer opens stays clear of the bubble.
TEST (EditorBubble, BubblesAndTooltipsFollowTheWindowsScale)
{
    EditorRig rig;
    auto& e = rig.e();
    const auto& P = palette();

    // A knob's bubble and tooltip in the window's pixels, at 100 %, for the proportions.
    struct Seen
    {
        juce::Rectangle<int> body, tip;
        int textRows = 0;
    };
    std::map<juce::Slider*, Seen> atFull;
    // Each drag starts from the same value, so each bubble shows the same figures at every size.
    std::map<juce::Slider*, double> startValue;

    for (const float scale : { 1.0f, 0.7f, 1.75f })
    {
        e.setSize (juce::roundToInt (VelkMorvastEditor::designWidth * scale),
                   juce::roundToInt (VelkMorvastEditor::designHeight * scale));
        const auto window = e.getLocalBounds();

        // Every knob with its caption (TEMPO has none), in the window's pixels.
        std::vector<std::pair<juce::Slider*, juce::Rectangle<int>>> knobs { { &e.header.tempoKnob, {} } };
        for (auto& plate : e.plates)
            if (plate->isVisible())
                for (const auto& [knob, caption] : plate->getCaptions())
                    if (knob->isVisible())
                        knobs.emplace_back (knob, e.getLocalArea (&e.content, plate->captionText (*knob, caption)));

        Pointer pointer (e);
        for (const auto& [knob, caption] : knobs)
        {
            const auto name = knob->getTooltip().upToFirstOccurrenceOf (":", false, false) + " at "
                              + juce::String (juce::roundToInt (scale * 100.0f)) + " %";
            const auto centre = knob->getLocalBounds().getCentre().toFloat();
            e.bubbleLayer.pointer = [&e, knob = knob, centre] {
                return e.bubbleLayer.getLocalPoint (knob, centre.roundToInt());
            };
            if (! startValue.count (knob))
                startValue[knob] = knob->getValue();
            knob->setValue (startValue[knob], juce::sendNotificationSync);
            pointer.press (*knob, centre);
            pointer.drag (*knob, centre.translated (0.0f, -3.0f));
            auto* bubble = knob->getCurrentPopupDisplay();
            ASSERT_NE (bubble, nullptr) << name;

            Seen seen;
            seen.body = e.getLocalArea (bubble, bubble->getLocalBounds().reduced (15));
            EXPECT_TRUE (window.contains (seen.body)) << name << ": " << seen.body.toString();
            if (! caption.isEmpty())
            {
                EXPECT_FALSE (seen.body.intersects (caption))
                    << name << ": the bubble " << seen.body.toString() << " covers the caption " << caption.toString();
            }

            // The bubble's figures: the rows of its body with a pixel nearer the text's brightness than the
            // body's (the figures, smoothed at their edges).
            const auto shown = e.createComponentSnapshot (window);
            const float halfway = (P.text.getPerceivedBrightness() + P.well.getPerceivedBrightness()) / 2.0f;
            for (int y = seen.body.getY() + 2; y < seen.body.getBottom() - 2; ++y)
                for (int x = seen.body.getX() + 2; x < seen.body.getRight() - 2; ++x)
                    if (shown.getPixelAt (x, y).getPerceivedBrightness() > halfway)
                    {
                        ++seen.textRows;
                        break;
                    }
            if (knob == &e.header.tempoKnob || knob->getTooltip().startsWith ("HARDNESS"))
                velk::test::saveScreenshot (shown, "bubble-" + juce::String (knob == &e.header.tempoKnob ? "tempo-" : "hard-")
                                                       + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");

            // The tooltip at the knob's middle, where the drag began.
            e.tooltipWindow.displayTip (knob->localPointToGlobal (centre.roundToInt()), knob->getTooltip());
            seen.tip = e.getLocalArea (&e.tooltipWindow, e.tooltipWindow.getLocalBounds());
            EXPECT_FALSE (seen.tip.intersects (seen.body))
                << name << ": tooltip " << seen.tip.toString() << " bubble " << seen.body.toString();
            if (knob->getTooltip().startsWith ("HARDNESS"))
                velk::test::saveScreenshot (e.createComponentSnapshot (window),
                                            "tooltip-hard-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
            e.tooltipWindow.hideTip();

            pointer.release (*knob, centre.translated (0.0f, -3.0f));

            if (scale == 1.0f)
            {
                atFull[knob] = seen;
                continue;
            }
            const auto& full = atFull[knob];
            auto near = [scale] (int at, int full) { return std::abs ((float) at - (float) full * scale) <= 2.0f; };
            EXPECT_TRUE (near (seen.body.getWidth(), full.body.getWidth()) && near (seen.body.getHeight(), full.body.getHeight()))
                << name << ": bubble " << seen.body.toString() << ", at 100 % " << full.body.toString();
            EXPECT_TRUE (near (seen.tip.getWidth(), full.tip.getWidth()) && near (seen.tip.getHeight(), full.tip.getHeight()))
                << name << ": tooltip " << seen.tip.toString() << ", at 100 % " << full.tip.toString();
            EXPECT_NEAR ((float) seen.textRows, (float) full.textRows * scale, 2.5f) << name << ": the figures' height";
        }
    }
}
