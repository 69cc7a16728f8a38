// Every dock's place in the window through the one path: HISTORY, WXYZ, RANDOM, RESET and VAIVÉN open
// in the content, lit; CLOSE and ESC act one message later, a close from a dock since replaced shuts
// nothing, and neither acts once the window is gone.

#include <algorithm>
#include <functional>
#include <typeinfo>

#include "EditorRig.h"
#include "support/XWindowImage.h"

#include "ui/docks/HistoryPanel.h"
#include "ui/docks/PadPanel.h"

using velk::test::EditorRig;

namespace
{
void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

struct DockCase
{
    const char* name;
    std::function<void (VelkMorvastEditor&)> toggle;
    std::function<velk::morvast::ui::Dock* (VelkMorvastEditor&)> open;
    std::function<juce::Button* (VelkMorvastEditor&)> key;   // nullptr: no key shows the dock open
};

const std::vector<DockCase>& dockCases()
{
    static const std::vector<DockCase> cases {
        { "HISTORY", [] (auto& e) { e.toggle (VelkMorvastEditor::DockKind::history); }, [] (auto& e) { return (velk::morvast::ui::Dock*) e.historyPanel.get(); },
          [] (auto& e) { return (juce::Button*) &e.header.historyKey; } },
        { "WXYZ", [] (auto& e) { e.toggle (VelkMorvastEditor::DockKind::wxyz); }, [] (auto& e) { return (velk::morvast::ui::Dock*) e.padPanel.get(); },
          [] (auto& e) { return (juce::Button*) &e.header.wxyzKey; } },
        { "RANDOM", [] (auto& e) { e.toggle (VelkMorvastEditor::DockKind::random); }, [] (auto& e) { return (velk::morvast::ui::Dock*) e.randomDock.get(); },
          [] (auto& e) { return (juce::Button*) &e.header.randomKey; } },
        { "RESET", [] (auto& e) { e.toggle (VelkMorvastEditor::DockKind::reset); }, [] (auto& e) { return (velk::morvast::ui::Dock*) e.resetDock.get(); },
          [] (auto& e) { return (juce::Button*) &e.header.resetKey; } },
        { "VAIVEN", [] (auto& e) { e.toggle (VelkMorvastEditor::DockKind::vaiven); }, [] (auto& e) { return (velk::morvast::ui::Dock*) e.vaivenDock.get(); },
          [] (auto&) { return (juce::Button*) nullptr; } },
    };
    return cases;
}
} // namespace

TEST (EditorDocks, OpenCloseAndEscapeThroughOnePath)
{
    for (const auto& c : dockCases())
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        auto& e = rig.e();
        auto* key = c.key (e);

        c.toggle (e);
        auto* dock = c.open (e);
        ASSERT_NE (dock, nullptr);
        EXPECT_EQ (dock->getParentComponent(), &e.content);
        EXPECT_TRUE (dock->isVisible());
        EXPECT_FALSE (dock->getBounds().isEmpty());
        if (key != nullptr)
        {
            EXPECT_TRUE (key->getToggleState());
        }

        // CLOSE: not inside the key's own handler, but one message later.
        dock->closeKey.onClick();
        EXPECT_EQ (c.open (e), dock);
        settle();
        EXPECT_EQ (c.open (e), nullptr);
        if (key != nullptr)
        {
            EXPECT_FALSE (key->getToggleState());
        }

        // ESC inside the dock: the window's ladder, one message later, closes it (the only one open).
        c.toggle (e);
        ASSERT_NE (c.open (e), nullptr);
        EXPECT_TRUE (c.open (e)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_NE (c.open (e), nullptr);
        settle();
        EXPECT_EQ (c.open (e), nullptr);

        // A close from a dock since closed and opened again shuts nothing.
        c.toggle (e);
        auto stale = c.open (e)->onClose;
        c.toggle (e);
        c.toggle (e);
        stale();
        settle();
        EXPECT_NE (c.open (e), nullptr);
        if (key != nullptr)
        {
            EXPECT_TRUE (key->getToggleState());
        }

        // Nor does either once the window is gone.
        auto lateClose = c.open (e)->onClose;
        auto lateEscape = c.open (e)->onEscape;
        rig.editor.reset();
        lateClose();
        lateEscape();
        settle();
    }
}

namespace
{
// One thing a user sees and uses, with the area it takes in the design.
struct Shown
{
    juce::String name;
    juce::Rectangle<float> area;
};

juce::String nameOf (juce::Component& c)
{
    if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getButtonText().isNotEmpty())
        return "key " + b->getButtonText();
    if (auto* t = dynamic_cast<juce::SettableTooltipClient*> (&c); t != nullptr && t->getTooltip().isNotEmpty())
        return t->getTooltip().substring (0, 28);
    return c.getName().isNotEmpty() ? c.getName() : juce::String (typeid (c).name());
}

// Every control under `parent`, clipped to what its parents show: a component with no visible
// children of its own (a key, knob, lamp, box, view, a row of the parts list), and THE KIT's name and
// step cells, which its view paints. The dock under test and what it holds are left out.
void collect (VelkMorvastEditor& e, juce::Component& parent, juce::Rectangle<int> clip, const juce::Component* dock,
              std::vector<Shown>& out)
{
    for (auto* child : parent.getChildren())
    {
        if (child == dock || ! child->isVisible())
            continue;
        const auto area = e.content.getLocalArea (child, child->getLocalBounds()).getIntersection (clip);
        if (area.isEmpty())
            continue;
        if (child == &e.kit.kitView)
        {
            auto& kv = e.kit.kitView;
            for (int row = 0; row < velk::morvast::Pattern::numRows; ++row)
            {
                const auto first = kv.cell (row, 0);
                const auto name = e.content.getLocalArea (&kv, juce::Rectangle<int> (0, first.getY(), 150, first.getHeight()));
                out.push_back ({ "THE KIT pad " + juce::String (row + 1), name.getIntersection (area).toFloat() });
                for (int step = 0; step < velk::morvast::Pattern::numSteps; ++step)
                    out.push_back ({ "THE KIT cell " + juce::String (row + 1) + "/" + juce::String (step + 1),
                                     e.content.getLocalArea (&kv, kv.cell (row, step)).getIntersection (area).toFloat() });
            }
            continue;
        }
        const bool whole = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr
                           || dynamic_cast<juce::ComboBox*> (child) != nullptr;
        const bool anyChildShown = std::any_of (child->getChildren().begin(), child->getChildren().end(),
                                                [] (auto* c) { return c->isVisible(); });
        if (whole || ! anyChildShown)
            out.push_back ({ nameOf (*child), area.toFloat() });
        else
            collect (e, *child, area, dock, out);
    }
}

// What the window shows besides the dock: every control, each knob together with the caption its
// plate writes under it, and the lines of text the window paints itself (the status line, THE KIT's
// title line).
std::vector<Shown> shownBesides (VelkMorvastEditor& e, const juce::Component* dock)
{
    std::vector<Shown> all;
    collect (e, e.content, e.content.getLocalBounds(), dock, all);
    for (const auto& plate : e.plates)
        for (const auto& [knob, caption] : plate->getCaptions())
            if (knob->isVisible())
                all.push_back ({ plate->getKey() + " " + caption + " with its caption",
                                 e.content.getLocalArea (knob, knob->getLocalBounds())
                                     .getUnion (plate->captionText (*knob, caption)).toFloat() });
    all.push_back ({ "the status line", VelkMorvastEditor::statusStrip().toFloat() });
    all.push_back ({ "THE KIT's title line", velk::morvast::ui::KitSection::runningStrip (e.kit.getBounds()).toFloat() });
    return all;
}
} // namespace

// An open dock covers every control of the window whole or not at all: a knob with its caption, a
// key, a lamp, a box, a cell or a name of THE KIT, a row of PARTS with its gauges, THE BENCH, the
// header. It holds at every size, pixel for pixel: the window scales the design as one piece, and
// a control one design pixel clear of a dock's edge may share that edge's pixel at 70 %.
TEST (EditorDocks, ADockCoversWholeControlsOrNone)
{
    for (const auto& c : dockCases())
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        auto& e = rig.e();
        c.toggle (e);
        auto* dock = c.open (e);
        ASSERT_NE (dock, nullptr);
        const auto covered = dock->getBounds().toFloat();
        const auto shown = shownBesides (e, dock);

        int checked = 0;
        for (const float scale : { 0.7f, 1.0f, 1.75f })
        {
            e.setSize (juce::roundToInt ((float) VelkMorvastEditor::designWidth * scale),
                       juce::roundToInt ((float) VelkMorvastEditor::designHeight * scale));
            const auto onScreen = [&] (juce::Rectangle<float> r) {
                return r.transformedBy (e.content.getTransform()).getSmallestIntegerContainer();
            };
            const auto dockPixels = onScreen (covered);
            for (const auto& s : shown)
            {
                if (s.area.isEmpty())
                    continue;
                const auto area = onScreen (s.area);
                const auto hidden = area.getIntersection (dockPixels);
                EXPECT_TRUE (hidden.isEmpty() || hidden == area)
                    << s.name << " at " << s.area.toString() << " under " << covered.toString() << " at "
                    << juce::roundToInt (scale * 100.0f) << " %";
                ++checked;
            }
        }
        EXPECT_GT (checked, 3 * 250);
        e.setSize (VelkMorvastEditor::designWidth, VelkMorvastEditor::designHeight);
        for (auto skin : { velk::morvast::ui::Skin::velk, velk::morvast::ui::Skin::bench })
        {
            e.applySkin (skin);
            const auto skinName = juce::String (skin == velk::morvast::ui::Skin::bench ? "bench" : "velk");
            velk::test::saveScreenshot (rig.render(), "dock-" + juce::String (c.name).toLowerCase() + "-" + skinName + ".png");
        }
    }
}
