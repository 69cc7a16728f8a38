// Every dock's place in the window through the one path: HISTORY, WXYZ, RANDOM, RESET and VAIVÉN open
// in the content, lit; CLOSE and ESC act one message later, a close from a dock since replaced shuts
// nothing, and neither acts once the window is gone.

#include <functional>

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

// An open dock covers each of the plates' knobs, lamps and boxes whole or not at all. The layout is the design's, which the window only scales, so what holds here holds at
// every size.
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
        const auto covered = dock->getBounds();

        int checked = 0;
        for (const auto& plate : e.plates)
            for (auto* control : plate->getControls())
            {
                if (! control->isVisible())
                    continue;
                const auto area = rig.placeOf (*control);
                const auto hidden = area.getIntersection (covered);
                EXPECT_TRUE (hidden.isEmpty() || hidden == area)
                    << plate->getTitle() << " " << (dynamic_cast<juce::SettableTooltipClient*> (control) != nullptr
                                                       ? dynamic_cast<juce::SettableTooltipClient*> (control)->getTooltip().substring (0, 24)
                                                       : juce::String()) << " at "
                    << area.toString() << " under " << covered.toString();
                ++checked;
            }
        EXPECT_GT (checked, 40);
        for (auto skin : { velk::morvast::ui::Skin::velk, velk::morvast::ui::Skin::bench })
        {
            e.applySkin (skin);
            velk::test::saveScreenshot (rig.render(), juce::String ("dock-") + juce::String (c.name).toLowerCase() + "-"
                                                          + (skin == velk::morvast::ui::Skin::bench ? "bench" : "velk") + ".png");
        }
    }
}
