#include "editor/VelkMorvastEditor.h"

#include <algorithm>

#include "processor/VelkMorvastProcessor.h"
#include "ui/docks/PadPanel.h"
#include "ui/docks/HistoryPanel.h"
#include "ui/widgets/MenuPopup.h"
#include "ui/look/Skin.h"

std::atomic<int> VelkMorvastEditor::liveEditors { 0 };

std::vector<VelkMorvastEditor*>& VelkMorvastEditor::editorList()
{
    static std::vector<VelkMorvastEditor*> open;   // message thread only
    return open;
}

const std::vector<VelkMorvastEditor*>& VelkMorvastEditor::openEditors() { return editorList(); }

// Hosting tests load the built plug-in and ask its own copy of the code how many editors are alive.
extern "C" __attribute__ ((visibility ("default"))) int velkMorvastLiveEditors()
{
    return VelkMorvastEditor::liveEditors.load();
}

VelkMorvastEditor::VelkMorvastEditor (VelkMorvastProcessor& p)
    : AudioProcessorEditor (p),
      proc (p),
      displayTick (*this, 33,
                   { [this] { timerCallback(); }, [this] { proc.windowFrame(); }, [this] { proc.windowFramesEnd(); } })
{
    ++liveEditors;
    editorList().push_back (this);
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // Both fill every pixel they cover (the content while it is not scaled), so nothing behind them is
    // painted first.
    setOpaque (true);
    content.setOpaque (true);
    addAndMakeVisible (content);
    addAndMakeVisible (bubbleLayer);
    // The tooltip is drawn in the window's scale too, beside the bubbles it keeps clear of.
    bubbleLayer.addAndMakeVisible (tooltipWindow);

    installDefaultSeams();
    configurePresetKeys();

    proc.setStatusListener ([safe = juce::Component::SafePointer<VelkMorvastEditor> (this)] (const juce::String& text) {
        if (safe != nullptr)
            safe->showStatus (text);
    });

    header.playKey.onClick = [this] { proc.togglePlay(); };
    header.undoKey.onClick = [this] { undo(); };
    header.redoKey.onClick = [this] { redo(); };
    header.skinKey.onClick = [this] { showViewMenu(); };

    openSettings();
    // The first window opens in the skin last chosen; another opens in the one the open windows show.
    if (editorList().size() == 1)
        velk::morvast::ui::currentSkin() = (settings != nullptr && settings->getIntValue ("skin", 1) == 0)
                                           ? velk::morvast::ui::Skin::velk : velk::morvast::ui::Skin::bench;
    lookAndFeel.applyColours();

    configureZoneKeys();
    installMidiLinks();
    wireBenchAndDrawer();
    // The header sits at the content's origin, so its keys keep the design's coordinates. It comes after
    // the zones, where the logo's spot always came: added before them, the credits page the spot opens
    // stopped closing under a real click in a large window.
    content.addAndMakeVisible (header);
    installCredits();
    installDocks();

    installPlates();
    bindPad (proc.getScore().selectedPad);

    trackDrags (header.tempoKnob);

    screenConstrainer.setSizeLimits (826, 532, 2065, 1330);
    screenConstrainer.setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setConstrainer (&screenConstrainer);
    setResizable (true, true);

    addMouseListener (this, true);
    setWantsKeyboardFocus (true);

    setSize (designWidth, designHeight);
    if (settings != nullptr)
    {
        const auto s = storedScale();
        setSize (juce::roundToInt (designWidth * s), juce::roundToInt (designHeight * s));
    }
    // The stored size stays what was picked; this window opens at what fits the display.
    setSizeThatFits ((float) getWidth() / (float) designWidth);
}

VelkMorvastEditor::~VelkMorvastEditor()
{
    // An open dock whose closing finishes something (RANDOM's and RESET's: a drag under way ends as its
    // step, and the state is stored while the settings file is still there) closes as its key would
    // close it.
    for (const auto& d : docks())
        if (d.finish != nullptr)
            closeDock (d.kind);

    if (auto* frame = frameKeys.frame.getComponent())
        frame->removeKeyListener (&frameKeys);
    proc.setStatusListener (nullptr);
    // The processor's poll goes back to its own timer.
    proc.windowFramesEnd();
    removeMouseListener (this);
    for (const auto& d : docks())
        d.drop (*this);

    // A drag cut short by the window closing ends first, then becomes the user's step.
    endOpenDrags();
    if (gestureParam >= 0)
        finishGesture();
    // A knob still held tells its drag's end while it is destroyed, after the list that tracks drags.
    for (auto& plate : plates)
        for (auto& k : plate->getKnobs())
            k->onDragStart = k->onDragEnd = nullptr;
    header.tempoKnob.onDragStart = header.tempoKnob.onDragEnd = nullptr;
    draggedKnobs.clear();

    plates.clear();

    // The default look (the menus', tooltips' and dialogs' of every window, and the standalone's frame)
    // passes to the newest window still open, which draws in the same skin.
    auto& open = editorList();
    open.erase (std::remove (open.begin(), open.end(), this), open.end());
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (open.empty() ? nullptr : &open.back()->lookAndFeel);
    setLookAndFeel (nullptr);

    --liveEditors;
}

void VelkMorvastEditor::configureZoneKeys()
{
    // The zones that are sections of their own: each builds and lays out its keys and views.
    content.addAndMakeVisible (kit);
    content.addAndMakeVisible (parts);
}

void VelkMorvastEditor::paint (juce::Graphics& g)
{
    g.fillAll (velk::morvast::ui::getPalette ((velk::morvast::ui::Skin) velk::morvast::ui::currentSkin()).background);
}

void VelkMorvastEditor::resized()
{
    content.setBounds (0, 0, designWidth, designHeight);
    const float s = (float) getWidth() / (float) designWidth;
    content.setTransform (juce::AffineTransform::scale (s));
    // Bubbles and the tooltip are placed in the design's pixels and grow with the window, text and all.
    bubbleLayer.setBounds (0, 0, designWidth, designHeight);
    bubbleLayer.setTransform (juce::AffineTransform::scale (s));
}

void VelkMorvastEditor::selectPad (int pad)
{
    if (proc.getScore().selectedPad == pad && boundPad == pad)
        return;
    const int c = juce::jlimit (0, velk::morvast::numPads - 1, pad);
    proc.selectPad (c);
    bindPad (c);
    parts.repaint();
}

void VelkMorvastEditor::showStatus (const juce::String& text)
{
    status = text;
    statusTime = clock();
    repaintStrip (statusStrip());
}

void VelkMorvastEditor::repaintStrip (juce::Rectangle<int> area)
{
    const auto clipped = area.getIntersection (content.getLocalBounds());
    if (! clipped.isEmpty())
        content.repaint (clipped);
}

namespace
{
// What a menu of the window hands its pick to: the handler, only while the window stands, and then
// `afterwards` (the window takes the keys back), unless the handler closed the window.
std::function<void (int)> whileWindowStands (juce::Component& window, std::function<void (int)> handler,
                                             std::function<void()> afterwards)
{
    return [safe = juce::Component::SafePointer<juce::Component> (&window), handler = std::move (handler),
            afterwards = std::move (afterwards)] (int result) {
        if (safe == nullptr)
            return;
        if (handler)
            handler (result);
        if (safe != nullptr)
            afterwards();
    };
}
} // namespace

void VelkMorvastEditor::showMenu (juce::PopupMenu menu, juce::Component* target,
                                  std::function<void (int)> handler)
{
    velk::morvast::ui::popUpMenu (std::move (menu), target,
                                  whileWindowStands (*this, std::move (handler), [this] { takeKeysBack(); }));
}

void VelkMorvastEditor::showMenu (juce::PopupMenu menu, juce::Component& target, juce::Point<int> at,
                                  std::function<void (int)> handler)
{
    velk::morvast::ui::popUpMenu (std::move (menu), target, at,
                                  whileWindowStands (*this, std::move (handler), [this] { takeKeysBack(); }));
}
