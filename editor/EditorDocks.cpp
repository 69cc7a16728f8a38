// The docks' registry: one entry per dock says how it is made, the header key that opens it, whether it
// takes the keyboard and shares the area, what closing it must finish and where it sits. Opening,
// closing, toggling and which dock is open are written once, here, for every dock.

#include "editor/VelkMorvastEditor.h"

#include <algorithm>

#include "ui/docks/Dock.h"
#include "ui/docks/HistoryPanel.h"
#include "ui/docks/PadPanel.h"

using velk::morvast::ui::Dock;

namespace
{
// Where a RANDOM or RESET dock in this slot sits: it grows up with its chips and where keys.
template <std::unique_ptr<velk::morvast::ui::RandomDock> VelkMorvastEditor::*slot>
juce::Rectangle<int> rollDockBounds (const VelkMorvastEditor& e)
{
    const auto& dock = *(e.*slot);
    return VelkMorvastEditor::randomDockBounds ((int) dock.chipKeys.size(), ! dock.whereKeys.empty());
}
} // namespace

template <typename Made>
VelkMorvastEditor::DockEntry VelkMorvastEditor::dockIn (std::unique_ptr<Made> VelkMorvastEditor::*slot,
                                                         std::unique_ptr<Made> (VelkMorvastEditor::*make)())
{
    DockEntry entry {};
    entry.held = [slot] (const VelkMorvastEditor& e) -> Dock* { return (e.*slot).get(); };
    entry.make = [slot, make] (VelkMorvastEditor& e) -> Dock& {
        e.*slot = (e.*make)();
        return *(e.*slot);
    };
    entry.drop = [slot] (VelkMorvastEditor& e) { (e.*slot).reset(); };
    return entry;
}

const std::vector<VelkMorvastEditor::DockEntry>& VelkMorvastEditor::docks()
{
    static const std::vector<DockEntry> registry = [] {
        std::vector<DockEntry> all;

        // RANDOM and RESET: one dock class in two slots. Closing ends an AMOUNT drag under way and keeps
        // the dock's state; the dock grows up with its chips.
        const auto rollDock = [] (DockEntry entry, DockKind kind, juce::Button& (*key) (VelkMorvastEditor&),
                                  void (VelkMorvastEditor::*finish)(), juce::Rectangle<int> (*bounds) (const VelkMorvastEditor&)) {
            entry.kind = kind;
            entry.key = key;
            entry.keyLit = entry.takesKeyboard = entry.sharesArea = true;
            entry.finish = finish;
            entry.bounds = bounds;
            return entry;
        };
        all.push_back (rollDock (dockIn (&VelkMorvastEditor::randomDock, &VelkMorvastEditor::makeRandomDock), DockKind::random,
                                 [] (VelkMorvastEditor& e) -> juce::Button& { return e.header.randomKey; },
                                 &VelkMorvastEditor::finishRandomDock, &rollDockBounds<&VelkMorvastEditor::randomDock>));
        all.push_back (rollDock (dockIn (&VelkMorvastEditor::resetDock, &VelkMorvastEditor::makeResetDock), DockKind::reset,
                                 [] (VelkMorvastEditor& e) -> juce::Button& { return e.header.resetKey; },
                                 &VelkMorvastEditor::finishResetDock, &rollDockBounds<&VelkMorvastEditor::resetDock>));

        // WXYZ covers the lower dock area, as VAIVÉN does: every edge runs where no control or caption
        // is cut. No 700-wide place does: it reaches into PARTS or CASE, or its top cuts THE KIT or the
        // plates' captions.
        auto wxyz = dockIn (&VelkMorvastEditor::padPanel, &VelkMorvastEditor::makePadPanel);
        wxyz.kind = DockKind::wxyz;
        wxyz.key = [] (VelkMorvastEditor& e) -> juce::Button& { return e.header.wxyzKey; };
        wxyz.keyLit = wxyz.takesKeyboard = wxyz.sharesArea = true;
        wxyz.bounds = [] (const VelkMorvastEditor&) { return lowerDockArea(); };
        all.push_back (std::move (wxyz));

        // VAIVÉN: its key tells whether VAIVÉN plays, not whether the dock is open. Closing changes no
        // parameter: the morph runs on. The dock covers the plates' knobs whole, from just under their
        // lamps and boxes: DAMPER's knobs stand between the other plates' two rows, so no edge lower
        // down misses them all.
        auto vaiven = dockIn (&VelkMorvastEditor::vaivenDock, &VelkMorvastEditor::makeVaivenDock);
        vaiven.kind = DockKind::vaiven;
        vaiven.key = [] (VelkMorvastEditor& e) -> juce::Button& { return e.header.vaivenKey; };
        vaiven.takesKeyboard = vaiven.sharesArea = true;
        vaiven.bounds = [] (const VelkMorvastEditor&) { return lowerDockArea(); };
        all.push_back (std::move (vaiven));

        // HISTORY: a panel beside the docks, so the keyboard stays where it was. It covers the right
        // column's PAD plate and PARTS whole: a narrower panel cuts PAD's knobs or their captions, a
        // shorter one the rows of PARTS; its top stays two pixels under the status line, which at 70 %
        // would otherwise share a pixel row with it.
        auto history = dockIn (&VelkMorvastEditor::historyPanel, &VelkMorvastEditor::makeHistoryPanel);
        history.kind = DockKind::history;
        history.key = [] (VelkMorvastEditor& e) -> juce::Button& { return e.header.historyKey; };
        history.keyLit = true;
        history.bounds = [] (const VelkMorvastEditor&) { return juce::Rectangle<int> (724, 66, 432, 442); };
        all.push_back (std::move (history));

        return all;
    }();
    return registry;
}

const VelkMorvastEditor::DockEntry& VelkMorvastEditor::dockEntry (DockKind kind)
{
    const auto& all = docks();
    const auto found = std::find_if (all.begin(), all.end(), [kind] (const DockEntry& d) { return d.kind == kind; });
    jassert (found != all.end());
    return *found;
}

void VelkMorvastEditor::installDocks()
{
    for (const auto& d : docks())
    {
        auto& key = d.key (*this);
        key.setEnabled (true);
        // A lit key shows the dock open, so only the dock's opening and closing light it.
        if (d.keyLit)
            key.setClickingTogglesState (false);
        key.onClick = [this, kind = d.kind] { toggle (kind); };
    }
}

bool VelkMorvastEditor::isOpen (DockKind kind) const
{
    return dockEntry (kind).held (*this) != nullptr;
}

std::optional<VelkMorvastEditor::DockKind> VelkMorvastEditor::openSharedDock() const
{
    for (const auto& d : docks())
        if (d.sharesArea && d.held (*this) != nullptr)
            return d.kind;
    return std::nullopt;
}

void VelkMorvastEditor::toggle (DockKind kind)
{
    if (isOpen (kind))
        closeDock (kind);
    else
        openDock (kind);
}

void VelkMorvastEditor::openDock (DockKind kind)
{
    const auto& entry = dockEntry (kind);
    if (entry.held (*this) != nullptr)
        return;
    if (entry.sharesArea)
        if (const auto other = openSharedDock())
            closeDock (*other);

    auto& dock = entry.make (*this);

    using Editor = juce::Component::SafePointer<VelkMorvastEditor>;
    using Shown = juce::Component::SafePointer<Dock>;
    // Neither closes the dock inside its own handlers: the call is posted, and runs only while the editor
    // and this very dock still exist, so a stale close cannot shut a dock opened since.
    dock.onClose = [editor = Editor (this), shown = Shown (&dock), kind] {
        juce::MessageManager::callAsync ([editor, shown, kind] {
            if (editor != nullptr && shown != nullptr && editor->holdsDock (*shown))
                editor->toggle (kind);
        });
    };
    dock.onEscape = [editor = Editor (this), shown = Shown (&dock)] {
        juce::MessageManager::callAsync ([editor, shown] {
            if (editor != nullptr && shown != nullptr)
                editor->escape();
        });
    };

    content.addAndMakeVisible (dock);
    if (entry.keyLit)
        entry.key (*this).setToggleState (true, juce::dontSendNotification);
    layoutContent();
    if (entry.takesKeyboard && dock.isShowing())   // a window not on screen has no keyboard to give
        dock.grabKeyboardFocus();
}

void VelkMorvastEditor::closeDock (DockKind kind)
{
    const auto& entry = dockEntry (kind);
    if (entry.held (*this) == nullptr)
        return;
    if (entry.finish != nullptr)
        (this->*entry.finish)();
    entry.drop (*this);
    if (entry.keyLit)
        entry.key (*this).setToggleState (false, juce::dontSendNotification);
    layoutContent();
}

bool VelkMorvastEditor::holdsDock (const Dock& dock) const
{
    const auto& all = docks();
    return std::any_of (all.begin(), all.end(), [this, &dock] (const DockEntry& d) { return d.held (*this) == &dock; });
}

void VelkMorvastEditor::placeDocks()
{
    for (const auto& d : docks())
        if (auto* dock = d.held (*this))
            dock->setBounds (d.bounds (*this));
}
