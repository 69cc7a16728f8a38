#include "editor/VelkMorvastEditor.h"

#include <cmath>

#include "processor/VelkMorvastProcessor.h"
#include "ui/look/ClipPainting.h"
#include "ui/look/Legible.h"
#include "ui/look/Skin.h"

// What the content paints itself, behind the controls: the background with its dot grid and corner
// marks, the logo, the status line and the preset well (THE BENCH, THE KIT and PARTS paint their own
// zones, the plates their own panels, pad tags and captions). Colours come from the skin at paint time.

namespace
{
const velk::morvast::ui::Palette& palette()
{
    return velk::morvast::ui::getPalette ((velk::morvast::ui::Skin) velk::morvast::ui::currentSkin());
}

juce::Colour colour (juce::Colour c) { return c; }
} // namespace

// The fill, the dot grid (some 3,500 dots) and the corner marks do not change between repaints, so
// they are drawn once per scale and skin into an image at the screen's resolution and copied after.
void VelkMorvastEditor::paintBackdrop (juce::Graphics& g, juce::Rectangle<int> clip)
{
    const auto& P = palette();
    const int W = content.getWidth(), H = content.getHeight();
    const float scale = juce::jlimit (0.1f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int skin = velk::morvast::ui::currentSkin();

    if (backdrop.isNull() || backdropScale != scale || backdropSkin != skin
        || backdrop.getWidth() != juce::roundToInt ((float) W * scale))
    {
        backdrop = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt ((float) W * scale)),
                                std::max (1, juce::roundToInt ((float) H * scale)), false);
        backdropScale = scale;
        backdropSkin = skin;
        juce::Graphics b (backdrop);
        b.addTransform (juce::AffineTransform::scale (scale));
        b.fillAll (colour (P.background));

        if (W >= 9 && H >= 9)
        {
            const auto well = colour (P.well), text = colour (P.text);
            const float gx = 0.32f * (float) W, gy = 0.28f * (float) H, reachOf = 0.55f * (float) W;
            for (int y = 8; y < H; y += 16)
                for (int x = 8; x < W; x += 16)
                {
                    const float d = std::hypot ((float) x - gx, (float) y - gy);
                    const float t = std::max (0.0f, 1.0f - d / reachOf) * 0.05f + 0.02f;
                    b.setColour (well.interpolatedWith (text, t));
                    b.fillEllipse ((float) x - 1.3f, (float) y - 1.3f, 2.6f, 2.6f);
                }
        }

        b.setColour (colour (P.dimText).withAlpha ((juce::uint8) 0x59));
        for (auto p : { juce::Point<float> (10.0f, 10.0f), juce::Point<float> ((float) W - 10.0f, 10.0f),
                        juce::Point<float> (10.0f, (float) H - 10.0f),
                        juce::Point<float> ((float) W - 10.0f, (float) H - 10.0f) })
        {
            b.drawEllipse (p.x - 3.0f, p.y - 3.0f, 6.0f, 6.0f, 0.8f);
            b.drawLine (p.x - 6.0f, p.y, p.x + 6.0f, p.y, 0.8f);
            b.drawLine (p.x, p.y - 6.0f, p.x, p.y + 6.0f, 0.8f);
        }
    }

    // At one pixel per point: a whole repaint (opening, a new size or skin) is one rectangle, which the
    // renderer copies fastest as an image; scattered areas (a tick's) are copied rectangle by rectangle,
    // which spares cutting the image's whole area against them line by line.
    if (scale == 1.0f)
    {
        if (clip.contains (backdrop.getBounds()))
            g.drawImageAt (backdrop, 0, 0);
        else
            velk::morvast::ui::drawUnscaledImage (g, backdrop);
        return;
    }
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (clip);
    g.drawImageTransformed (backdrop, juce::AffineTransform::scale (1.0f / scale));
}

void VelkMorvastEditor::Content::paint (juce::Graphics& g)
{
    auto& e = editor;
    const auto& P = palette();
    auto& laf = e.lookAndFeel;
    const auto clip = g.getClipBounds();

    e.paintBackdrop (g, clip);

    // Logo.
    {
        const auto font = laf.heading (24.0f);
        const int x = 24 + (int) std::floor (font.getStringWidthFloat ("VELK")) + (int) std::floor (0.45f * font.getHeight());
        const juce::Rectangle<int> first (24, 12, 120, 32), second (x, 12, 300, 32);
        if (velk::morvast::ui::touches (g, first.getUnion (second).toFloat()))
        {
            g.setFont (font);
            g.setColour (colour (P.dimText));
            g.drawText ("VELK", first, juce::Justification::centredLeft, false);
            g.setColour (colour (P.text));
            g.drawText ("MORVAST", second, juce::Justification::centredLeft, false);
        }
    }

    // Status line, or the hint when no status is shown.
    const auto line = e.status.isNotEmpty() ? e.status : e.shownHint;
    if (line.isNotEmpty() && clip.intersects (statusStrip()))
    {
        g.setFont (laf.font (11.0f));
        g.setColour (e.status.isNotEmpty() ? colour (P.text).withAlpha ((juce::uint8) 0xD9) : colour (P.warning));
        g.drawFittedText (line, { 200, 49, 780, 13 }, juce::Justification::centred, 1, 0.7f);
    }

    // Preset well, from the right edge of "<" to the right edge of ">".
    {
        const auto b = e.header.presetBox.getBounds() + e.header.getPosition();
        const juce::Rectangle<int> well (b.getX() - 26, b.getY(), std::max (0, b.getWidth() + 52), std::max (0, b.getHeight()));
        g.setColour (colour (P.well));
        g.fillRect (well);
        g.setColour (colour (P.outline));
        velk::morvast::ui::drawOutline (g, well.toFloat(), 1.0f);
    }
}
