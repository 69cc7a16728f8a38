// The SKIN key's view menu: the two skins and the seven window sizes, both kept in the settings file so
// the next window opens in the skin and at the size last picked; and the skin switch, which recolours the
// whole window at once.

#include "editor/VelkMorvastEditor.h"

#include <charconv>
#include <cmath>

#include "ui/docks/PadPanel.h"

namespace
{
constexpr int benchId = 1;
constexpr int velkId = 2;

// The shortest text that reads back as exactly this double. The framework writes a double with at most
// 15 decimals, which loses the last bits of a float factor such as 1.3f.
juce::String exactText (double value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return juce::String (text, (size_t) (end - text));
}

// The user area of the display under `window`, or of the main display when the window is not on screen;
// none without a display.
std::optional<juce::Rectangle<int>> frameworkUserArea (juce::Rectangle<int> window, bool onScreen)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = onScreen ? displays.getDisplayForRect (window) : displays.getPrimaryDisplay();
    if (display == nullptr || display->userArea.isEmpty())
        return std::nullopt;
    return display->userArea;
}

// Every component under `c`, each before its children, depth first.
void repaintTree (juce::Component& c)
{
    c.repaint();
    for (auto* child : c.getChildren())
        repaintTree (*child);
}
} // namespace

juce::PopupMenu VelkMorvastEditor::viewMenu() const
{
    const auto skin = velk::morvast::ui::currentSkin();
    const float widthFactor = (float) getWidth() / (float) designWidth;

    juce::PopupMenu menu;
    menu.addSectionHeader ("SKIN");
    menu.addItem (benchId, "BENCH", true, skin == velk::morvast::ui::Skin::bench);
    menu.addItem (velkId, "VELK", true, skin == velk::morvast::ui::Skin::velk);
    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    for (int i = 0; i < (int) sizeFactors.size(); ++i)
    {
        const float f = sizeFactors[(size_t) i];
        // A size the display has no room for is shown, and cannot be picked.
        menu.addItem (firstSizeId + i, juce::String (juce::roundToInt (f * 100.0f)) + " %", sizeFits (f),
                      std::abs (widthFactor - f) < 0.02f);
    }
    return menu;
}

void VelkMorvastEditor::viewMenuPicked (const SizeFactors& factors, int id)
{
    if (id == benchId || id == velkId)
    {
        applySkin (id == benchId ? velk::morvast::ui::Skin::bench : velk::morvast::ui::Skin::velk);
        return;
    }
    if (id < firstSizeId || id >= firstSizeId + (int) factors.size())
        return;

    // Only the menu stores the size: a corner drag changes the window, never what the next one opens at.
    // What is stored is what was picked; a pick that arrives when the display has no room for it (the
    // window went to a smaller one while the menu was open) takes the largest size that fits.
    const float s = juce::jlimit (0.7f, 1.75f, factors[(size_t) (id - firstSizeId)]);
    setSizeThatFits (s);
    writeSetting ("scale", exactText ((double) s));
}

VelkMorvastEditor::UserArea& VelkMorvastEditor::userAreaStandIn()
{
    static UserArea standIn;   // message thread only
    return standIn;
}

std::optional<juce::Rectangle<int>> VelkMorvastEditor::roomOnScreen (bool fromWindowCorner) const
{
    // The whole window on screen: the top-level component (the standalone's title bar and all) and the
    // frame the window system puts around it.
    const auto* top = getTopLevelComponent();
    auto window = top->getScreenBounds();
    int aroundW = top->getWidth() - getWidth(), aroundH = top->getHeight() - getHeight();
    // A window of our own knows its title bar and border before it has grown around the editor: asked
    // while the editor is being put into it, what it will add is what counts.
    if (auto* own = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent()))
        if (const auto* inner = own->getContentComponent(); inner != nullptr && (inner == this || inner->isParentOf (this)))
        {
            const auto border = own->getContentComponentBorder();
            aroundW = border.getLeftAndRight() + inner->getWidth() - getWidth();
            aroundH = border.getTopAndBottom() + inner->getHeight() - getHeight();
        }
    if (auto* peer = top->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
        {
            window = frame->addedTo (window);
            aroundW += frame->getLeftAndRight();
            aroundH += frame->getTopAndBottom();
        }

    const auto& standIn = userAreaStandIn();
    const auto area = standIn ? std::optional (standIn (window)) : frameworkUserArea (window, top->isOnDesktop());
    if (! area.has_value() || area->isEmpty())
        return std::nullopt;
    const int w = fromWindowCorner ? area->getRight() - window.getX() : area->getWidth();
    const int h = fromWindowCorner ? area->getBottom() - window.getY() : area->getHeight();
    return juce::Rectangle<int> (juce::jmax (0, w - aroundW), juce::jmax (0, h - aroundH));
}

bool VelkMorvastEditor::sizeFits (float factor) const
{
    if (factor <= sizeFactors[0] + 1.0e-6f)
        return true;
    const auto room = roomOnScreen (false);
    return ! room.has_value()
           || (juce::roundToInt ((float) designWidth * factor) <= room->getWidth()
               && juce::roundToInt ((float) designHeight * factor) <= room->getHeight());
}

void VelkMorvastEditor::setSizeThatFits (float factor)
{
    float s = factor;
    if (! sizeFits (factor))
    {
        s = sizeFactors[0];
        for (const float f : sizeFactors)
            if (f < factor && sizeFits (f))
                s = f;
    }
    setSize (juce::roundToInt ((float) designWidth * s), juce::roundToInt ((float) designHeight * s));

    // A window of our own (the standalone's) that has grown past the edge of the user area is moved back
    // onto it, so its corner and the SKIN key stay within reach. A host's window is the host's to place.
    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    if (window == nullptr || ! window->isOnDesktop())
        return;
    auto outer = window->getScreenBounds();
    juce::BorderSize<int> frame;
    if (auto* peer = window->getPeer())
        if (const auto f = peer->getFrameSizeIfPresent())
            frame = *f;
    outer = frame.addedTo (outer);
    const auto& standIn = userAreaStandIn();
    const auto area = standIn ? std::optional (standIn (outer)) : frameworkUserArea (outer, true);
    if (area.has_value() && ! area->isEmpty() && ! area->contains (outer))
        window->setTopLeftPosition (outer.constrainedWithin (*area).getPosition()
                                    + juce::Point<int> (frame.getLeft(), frame.getTop()));
}

void VelkMorvastEditor::parentHierarchyChanged()
{
    AudioProcessorEditor::parentHierarchyChanged();
    listenToFrameKeys();
    // Put into a window on screen (the standalone's, with its title bar), the editor learns only now how
    // much of the display the window around it takes. In a window of our own it takes the largest size
    // that fits at once, while the window is not yet shown: the window is then placed (centred) at that
    // size, where a window shown too large is squeezed into the display's corner by the window manager.
    // It looks again once the window has settled.
    auto* top = getTopLevelComponent();
    if (! top->isOnDesktop())
        return;
    if (const float factor = (float) getWidth() / (float) designWidth;
        dynamic_cast<juce::ResizableWindow*> (top) != nullptr && ! sizeFits (factor))
        setSizeThatFits (factor);
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VelkMorvastEditor> (this)] {
        if (safe == nullptr || ! safe->getTopLevelComponent()->isOnDesktop())
            return;
        const float factor = (float) safe->getWidth() / (float) designWidth;
        if (! safe->sizeFits (factor))
            safe->setSizeThatFits (factor);
    });
}

void VelkMorvastEditor::ScreenConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                        const juce::Rectangle<int>& previous,
                                                        const juce::Rectangle<int>& limits, bool top, bool left,
                                                        bool bottom, bool right)
{
    // The drag stops where the window's corner meets the edge of the display's user area (and never
    // below 70 %, which is the smallest window there is).
    const int maxW = getMaximumWidth(), maxH = getMaximumHeight();
    std::optional<juce::Rectangle<int>> room;
    if (! left && ! top)
        room = editor.roomOnScreen (true);
    if (room.has_value())
    {
        const double aspect = (double) designWidth / (double) designHeight;
        const int w = juce::jlimit (getMinimumWidth(), maxW,
                                    juce::jmin (room->getWidth(), (int) std::floor (room->getHeight() * aspect)));
        setSizeLimits (getMinimumWidth(), getMinimumHeight(), w,
                       juce::jlimit (getMinimumHeight(), maxH, (int) std::floor (w / aspect)));
    }
    ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
    setSizeLimits (getMinimumWidth(), getMinimumHeight(), maxW, maxH);
}

void VelkMorvastEditor::showViewMenu()
{
    showMenu (viewMenu(), &header.skinKey, [this, factors = sizeFactors] (int id) { viewMenuPicked (factors, id); });
}

void VelkMorvastEditor::applySkin (velk::morvast::ui::Skin skin)
{
    velk::morvast::ui::currentSkin() = skin;
    lookAndFeel.applyColours();

    // The WXYZ dock takes its colours when it is built: it is built again, over the same pad state.
    if (isOpen (DockKind::wxyz))
    {
        closeDock (DockKind::wxyz);
        openDock (DockKind::wxyz);
    }
    if (vaivenDock != nullptr)
        vaivenDock->repaint();
    // RANDOM and RESET docks and the HISTORY panel read the palette when they paint: they stay open and
    // are repainted below with everything else.

    content.sendLookAndFeelChange();
    writeSetting ("skin", skin == velk::morvast::ui::Skin::bench ? 1 : 0);

    // The two skins draw the logo in different heading faces, so the header keys that follow its width
    // move with it.
    layoutContent();

    repaintTree (content);
    repaint();

    // The window around the editor (the standalone's frame, its Options bar and key) draws with the
    // default look and feel, which is this editor's: its colours have just changed too. Left alone, it
    // keeps the old skin until something over it happens to be repainted.
    if (auto* top = getTopLevelComponent(); top != this)
        top->repaint();
}
