#include "ui/look/ClipPainting.h"

namespace velk::morvast::ui
{

bool touches (const juce::Graphics& g, juce::Rectangle<float> area)
{
    return g.clipRegionIntersects (area.getSmallestIntegerContainer().expanded (1));
}

void drawOutline (juce::Graphics& g, juce::Rectangle<float> area, float thickness)
{
    // The four edges as drawRect makes them.
    auto r = area;
    const juce::Rectangle<float> edges[] = { r.removeFromTop (thickness), r.removeFromBottom (thickness),
                                             r.removeFromLeft (thickness), r.removeFromRight (thickness) };
    juce::RectangleList<int> touched;
    for (const auto& edge : edges)
    {
        const auto around = edge.getSmallestIntegerContainer().expanded (1);
        if (! edge.isEmpty() && g.clipRegionIntersects (around))
            touched.add (around);
    }
    if (touched.isEmpty())
        return;
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (touched);
    g.drawRect (area, thickness);
}

void drawUnscaledImage (juce::Graphics& g, const juce::Image& image)
{
    // As a fill, the image reaches the renderer with the region itself as the shape to fill, which it
    // copies rectangle by rectangle.
    const juce::Graphics::ScopedSaveState save (g);
    g.setFillType (juce::FillType (image, {}));
    g.fillRect (image.getBounds());
}

} // namespace velk::morvast::ui
