// The SKIN key's view menu: its rows and ticks, the seven sizes and the two skins it sets and stores,
// what the next editor opens at, and the whole window after a skin switch.

#include <cmath>

#include "EditorRig.h"
#include "MenuRig.h"

#include "pad/PadEngine.h"
#include "ui/docks/PadPanel.h"
#include "ui/docks/HistoryPanel.h"
#include "support/XWindowImage.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::EditorRig;
using velk::test::MenuRow;
using R = juce::Rectangle<int>;

namespace
{
// What the settings file on disk holds, read as the next editor would read it.
std::unique_ptr<juce::PropertiesFile> storedSettings()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return std::make_unique<juce::PropertiesFile> (VelkMorvastEditor::settingsFile(), options);
}

void pick (VelkMorvastEditor& e, int id)
{
    e.viewMenuPicked (VelkMorvastEditor::sizeFactors, id);
}

// The header follows the logo: every key after the one before it.
void expectHeaderChain (VelkMorvastEditor& e, const char* when)
{
    const int L = e.header.logoWidth();
    EXPECT_EQ (e.header.nameSpot.getBounds(), R (20, 12, L + 8, 32)) << when;
    EXPECT_EQ (e.header.prevKey.getBounds(), R (L + 38, 16, 24, 26)) << when;
    EXPECT_EQ (e.header.presetBox.getBounds(), R (e.header.prevKey.getRight() + 26, 14, 210, 30)) << when;
    EXPECT_EQ (e.header.nextKey.getBounds(), R (e.header.presetBox.getRight() + 2, 16, 24, 26)) << when;
    EXPECT_EQ (e.header.saveKey.getBounds(), R (e.header.nextKey.getRight() + 8, 17, 46, 24)) << when;
    EXPECT_EQ (e.header.kitKey.getBounds(), R (e.header.saveKey.getRight() + 6, 17, 38, 24)) << when;
    EXPECT_EQ (e.header.seqKey.getBounds(), R (e.header.kitKey.getRight() + 4, 17, 38, 24)) << when;
    EXPECT_EQ (e.header.vaivenKey.getBounds(), R (e.header.seqKey.getRight() + 6, 17, 62, 24)) << when;
    EXPECT_EQ (e.header.playKey.getBounds(), R (e.header.vaivenKey.getRight() + 14, 17, 48, 24)) << when;
    EXPECT_EQ (e.header.tempoKnob.getBounds(), R (e.header.playKey.getRight() + 8, 14, 30, 30)) << when;
}

// The rightmost column left of "<" where the logo's second word is drawn in the skin's text colour.
int logoInkRight (const juce::Image& image, int before)
{
    const auto text = velk::test::palette().text;
    for (int x = before - 1; x >= 20; --x)
        if (velk::test::pixelsNear (image, R (x, 14, 1, 28), text, 40) > 0)
            return x;
    return -1;
}

struct SkinReset
{
    ~SkinReset() { currentSkin() = (int) Skin::bench; }
};

// A display of a given user area stands in for the real one while it lives.
struct Display
{
    explicit Display (R area)
    {
        VelkMorvastEditor::userAreaStandIn() = [this, area] (R window) {
            asked = window;
            return area;
        };
    }
    ~Display() { VelkMorvastEditor::userAreaStandIn() = nullptr; }
    R asked;   // the whole window, as last asked about
};

// The id of the largest size the menu lets the user pick; every smaller one can be picked too.
int largestEnabledSize (const juce::PopupMenu& menu)
{
    int largest = 0;
    bool gap = false;
    for (const auto& r : velk::test::rowsOf (menu))
        if (r.id >= 10 && r.id <= 16)
        {
            if (r.enabled && gap)
                return -1;   // an enabled size above a disabled one
            if (r.enabled)
                largest = r.id;
            gap = gap || ! r.enabled;
        }
    return largest;
}

juce::ResizableCornerComponent* cornerOf (VelkMorvastEditor& e)
{
    for (auto* c : e.getChildren())
        if (auto* found = dynamic_cast<juce::ResizableCornerComponent*> (c))
            return found;
    return nullptr;
}
} // namespace

// The menu, item by item: two section headers, the two skins, the seven sizes; every item enabled; the
// current skin ticked, and the size whose factor is within 0.02 of the window's.
TEST (EditorView, MenuRowsAndTicks)
{
    SkinReset reset;
    struct Row
    {
        int width;
        Skin skin;
        int tickedSize;   // 0 for none
    };
    const Row rows[] = {
        { 1180, Skin::bench, 12 },
        { 1003, Skin::velk, 11 },
        { 1100, Skin::bench, 0 },
        { 826, Skin::velk, 10 },
        { 2065, Skin::bench, 16 },
    };
    const char* const sizeTexts[] = { "70 %", "85 %", "100 %", "115 %", "130 %", "150 %", "175 %" };
    for (const auto& row : rows)
    {
        EditorRig rig;
        rig.e().setSize (row.width, juce::roundToInt (row.width * 760.0 / 1180.0));
        currentSkin() = (int) row.skin;

        const auto rows = velk::test::rowsOf (rig.e().viewMenu());
        ASSERT_EQ (rows.size(), 11u) << row.width;
        EXPECT_TRUE (rows[0].header);
        EXPECT_EQ (rows[0].text, "SKIN");
        EXPECT_EQ (rows[1].id, 1);
        EXPECT_EQ (rows[1].text, "BENCH");
        EXPECT_EQ (rows[1].ticked, row.skin == Skin::bench);
        EXPECT_EQ (rows[2].id, 2);
        EXPECT_EQ (rows[2].text, "VELK");
        EXPECT_EQ (rows[2].ticked, row.skin == Skin::velk);
        EXPECT_TRUE (rows[3].header);
        EXPECT_EQ (rows[3].text, "SIZE  (or drag the bottom-right corner)");
        for (int i = 0; i < 7; ++i)
        {
            const auto& r = rows[(size_t) (4 + i)];
            EXPECT_EQ (r.id, 10 + i);
            EXPECT_EQ (r.text, sizeTexts[i]);
            EXPECT_EQ (r.ticked, r.id == row.tickedSize) << row.width << " " << r.text;
        }
        for (const auto& r : rows)
            EXPECT_TRUE (r.header || r.enabled) << r.text;
    }
}

// The SKIN key opens the menu at itself; its answer goes to the handler while the editor lives and is
// dropped once it is gone.
TEST (EditorView, SkinKeyShowsTheMenuAndALateAnswerDoesNothing)
{
    SkinReset reset;
    velk::test::MenuCatcher menus;
    auto rig = std::make_unique<EditorRig>();
    EXPECT_TRUE (rig->e().header.skinKey.isEnabled());
    {
        velk::test::Pointer pointer (rig->e());
        pointer.click (rig->e().header.skinKey);
    }
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menus.shown[0].anchor, &rig->e().header.skinKey);
    EXPECT_EQ (velk::test::rowsOf (menus.shown[0].menu).size(), 11u);
    menus.shown[0].answer (14);
    EXPECT_EQ (rig->e().getWidth(), 1534);

    {
        velk::test::Pointer pointer (rig->e());
        pointer.click (rig->e().header.skinKey);
    }
    ASSERT_EQ (menus.shown.size(), 2u);
    auto late = menus.shown[1].answer;
    rig.reset();
    VelkMorvastEditor::settingsFile().deleteFile();
    late (2);
    late (10);
    EXPECT_EQ (currentSkin(), (int) Skin::bench);
    EXPECT_FALSE (VelkMorvastEditor::settingsFile().exists());
}

// Each size item sets the window to that size where it stands and stores the chosen float factor as a
// double; the next editor opens at it.
TEST (EditorView, Sizes)
{
    struct Row
    {
        int id, w, h;
        float factor;
    };
    const Row rows[] = {
        { 10, 826, 532, 0.7f },   { 11, 1003, 646, 0.85f }, { 12, 1180, 760, 1.0f }, { 13, 1357, 874, 1.15f },
        { 14, 1534, 988, 1.3f },  { 15, 1770, 1140, 1.5f }, { 16, 2065, 1330, 1.75f },
    };
    for (const auto& row : rows)
    {
        {
            EditorRig rig;
            rig.e().setTopLeftPosition (37, 53);
            pick (rig.e(), row.id);
            EXPECT_EQ (rig.e().getBounds(), R (37, 53, row.w, row.h)) << row.id;
            EXPECT_NEAR (rig.e().content.getTransform().mat00, (float) row.w / 1180.0f, 1e-6) << row.id;
            EXPECT_EQ (storedSettings()->getDoubleValue ("scale"), (double) row.factor) << row.id;
        }
        EditorRig next;
        EXPECT_EQ (next.e().getWidth(), row.w) << row.id;
        EXPECT_EQ (next.e().getHeight(), row.h) << row.id;
    }
}

// A skin item switches the skin and stores it, also when it is the skin in use; the next editor opens
// in the stored skin and at the stored size, and a corner drag after that stores nothing.
TEST (EditorView, SkinPicksAndTheNextEditor)
{
    SkinReset reset;
    struct Row
    {
        Skin before;
        int id;
        Skin after;
        int stored;
    };
    const Row rows[] = {
        { Skin::bench, 2, Skin::velk, 0 },
        { Skin::velk, 2, Skin::velk, 0 },
        { Skin::velk, 1, Skin::bench, 1 },
        { Skin::bench, 1, Skin::bench, 1 },
    };
    for (const auto& row : rows)
    {
        VelkMorvastEditor::settingsFile().deleteFile();
        {
            EditorRig rig;
            currentSkin() = (int) row.before;
            pick (rig.e(), row.id);
            EXPECT_EQ (currentSkin(), (int) row.after) << row.id;
            ASSERT_TRUE (storedSettings()->containsKey ("skin")) << row.id;
            EXPECT_EQ (storedSettings()->getValue ("skin"), juce::String (row.stored)) << row.id;
            pick (rig.e(), 11);
        }
        currentSkin() = (int) (row.after == Skin::bench ? Skin::velk : Skin::bench);
        EditorRig next;
        EXPECT_EQ (currentSkin(), (int) row.after) << row.id;
        EXPECT_EQ (next.e().getBounds().getWidth(), 1003) << row.id;
    }

    // The corner: the window follows the drag, the settings file does not.
    EditorRig rig;
    juce::ResizableCornerComponent* corner = nullptr;
    for (auto* c : rig.e().getChildren())
        if (auto* found = dynamic_cast<juce::ResizableCornerComponent*> (c))
            corner = found;
    ASSERT_NE (corner, nullptr);
    const auto before = VelkMorvastEditor::settingsFile().loadFileAsString();
    {
        velk::test::Pointer pointer (rig.e());
        const juce::Point<float> at (5.0f, 5.0f);
        pointer.press (*corner, at);
        pointer.drag (*corner, at.translated (97.0f, 62.0f));
        pointer.release (*corner, at.translated (97.0f, 62.0f));
    }
    EXPECT_NEAR (rig.e().getWidth(), 1100, 2);
    for (const auto& r : velk::test::rowsOf (rig.e().viewMenu()))
        EXPECT_TRUE (r.id < 10 || ! r.ticked) << r.text;
    rig.editor.reset();
    EXPECT_EQ (VelkMorvastEditor::settingsFile().loadFileAsString(), before);
    EditorRig after;
    EXPECT_EQ (after.e().getWidth(), 1003);
}

// A dismissed menu and ids that name no item change nothing: not the size, not the skin, not the file.
TEST (EditorView, NothingPickedChangesNothing)
{
    SkinReset reset;
    for (int id : { 0, -1, 3, 9, 17, 100 })
    {
        VelkMorvastEditor::settingsFile().deleteFile();
        EditorRig rig;
        currentSkin() = (int) Skin::velk;
        rig.e().setTopLeftPosition (11, 12);
        pick (rig.e(), id);
        EXPECT_EQ (rig.e().getBounds(), R (11, 12, 1180, 760)) << id;
        EXPECT_EQ (currentSkin(), (int) Skin::velk) << id;
        rig.editor.reset();
        EXPECT_FALSE (VelkMorvastEditor::settingsFile().exists()) << id;
    }
}

// After each switch the header follows the new skin's logo, and the painted logo ends clear of "<"
// without leaving a hole; open panels stay open, and an open WXYZ dock comes back drawn in the new skin
// over the same pad.
TEST (EditorView, SwitchingKeepsTheWindowWhole)
{
    SkinReset reset;
    int widths[2] = {};
    // Each way, from an editor laid out for the other skin: the logo grows or shrinks under the header.
    for (auto [from, to] : { std::pair { Skin::bench, Skin::velk }, std::pair { Skin::velk, Skin::bench } })
    {
        juce::StringPairArray stored;
        stored.set ("skin", from == Skin::bench ? "1" : "0");
        velk::test::writeSettings (stored);
        EditorRig rig;
        auto& e = rig.e();
        ASSERT_EQ (currentSkin(), (int) from);
        pick (e, to == Skin::bench ? 1 : 2);
        const char* name = to == Skin::bench ? "to BENCH" : "to VELK";
        widths[to == Skin::bench ? 0 : 1] = e.header.logoWidth();
        expectHeaderChain (e, name);

        const auto image = rig.render();
        const int ink = logoInkRight (image, e.header.prevKey.getX());
        EXPECT_LT (ink, e.header.prevKey.getX() - 4) << name << ": the logo runs into \"<\"";
        EXPECT_GT (ink, e.header.prevKey.getX() - 30) << name << ": a hole between the logo and \"<\"";
        velk::test::saveScreenshot (image, juce::String ("view-") + (to == Skin::bench ? "bench" : "velk") + ".png");
    }
    EXPECT_NE (widths[0], widths[1]) << "the two skins' logos should differ for this test to mean anything";

    EditorRig rig;
    auto& e = rig.e();
    // Panels and the dock across a switch.
    e.toggle (VelkMorvastEditor::DockKind::history);
    e.toggle (VelkMorvastEditor::DockKind::wxyz);
    ASSERT_NE (e.padPanel, nullptr);
    rig.p().getPadEngine().set ("hold", ! rig.p().getPadEngine().isHold());
    const bool hold = rig.p().getPadEngine().isHold();
    const auto* oldPanel = e.padPanel.get();
    const auto* history = e.historyPanel.get();
    pick (e, 2);
    ASSERT_NE (e.padPanel, nullptr);
    EXPECT_NE (e.padPanel.get(), oldPanel) << "built again";
    EXPECT_EQ (e.padPanel->style.background, getPalette (Skin::velk).background);
    EXPECT_EQ (e.padPanel->getParentComponent(), &e.content);
    EXPECT_EQ (e.padPanel->getBounds(), R (24, 400, 688, 336));
    EXPECT_TRUE (e.header.wxyzKey.getToggleState());
    EXPECT_EQ (rig.p().getPadEngine().isHold(), hold);
    EXPECT_EQ (e.historyPanel.get(), history);
    EXPECT_TRUE (e.header.historyKey.getToggleState());
    velk::test::saveScreenshot (rig.render(), "view-velk-docks.png");
    pick (e, 1);
    EXPECT_EQ (e.padPanel->style.background, getPalette (Skin::bench).background);
    EXPECT_EQ (e.historyPanel.get(), history);
    velk::test::saveScreenshot (rig.render(), "view-bench-docks.png");

    // The other docks read the palette when they paint: a switch leaves the same dock open and in place.
    struct Dock
    {
        const char* name;
        std::function<void()> toggle;
        std::function<juce::Component*()> get;
    };
    const Dock docks[] = {
        { "RANDOM", [&] { e.toggle (VelkMorvastEditor::DockKind::random); }, [&]() -> juce::Component* { return e.randomDock.get(); } },
        { "RESET", [&] { e.toggle (VelkMorvastEditor::DockKind::reset); }, [&]() -> juce::Component* { return e.resetDock.get(); } },
        { "VAIVEN", [&] { e.toggle (VelkMorvastEditor::DockKind::vaiven); }, [&]() -> juce::Component* { return e.vaivenDock.get(); } },
    };
    for (const auto& d : docks)
    {
        d.toggle();
        auto* open = d.get();
        ASSERT_NE (open, nullptr) << d.name;
        const auto bounds = open->getBounds();
        for (int id : { 2, 1 })
        {
            pick (e, id);
            EXPECT_EQ (d.get(), open) << d.name;
            EXPECT_EQ (open->getBounds(), bounds) << d.name;
            EXPECT_EQ (e.padPanel, nullptr) << d.name;
        }
        velk::test::saveScreenshot (rig.render(), juce::String ("view-bench-") + d.name + ".png");
        d.toggle();
    }
}

// On a display smaller than the largest sizes, the sizes it has no room for are shown disabled (70 %, the
// smallest window there is, always stays); the window's own parts around the editor, such as the
// standalone's title bar, count.
TEST (EditorView, SizesTheDisplayHasNoRoomForAreDisabled)
{
    struct Row
    {
        const char* name;
        R area;
        int titleBar;   // the height of the window's own part above the editor
        int largest;    // the id of the largest size that can be picked
    };
    const Row rows[] = {
        { "1920 x 1200", R (0, 0, 1920, 1200), 0, 15 },
        { "1920 x 1080", R (0, 0, 1920, 1080), 0, 14 },
        { "1920 x 1160 under a title bar", R (0, 0, 1920, 1160), 30, 14 },
        { "1920 x 1170 under a title bar", R (0, 0, 1920, 1170), 30, 15 },
        { "1366 x 740", R (0, 0, 1366, 740), 0, 11 },
        { "800 x 600", R (0, 0, 800, 600), 0, 10 },
        { "a second display, 2560 x 1440", R (1920, 0, 2560, 1440), 0, 16 },
    };
    for (const auto& row : rows)
    {
        Display display (row.area);
        EditorRig rig;
        juce::Component window;
        if (row.titleBar > 0)
        {
            window.setBounds (0, 0, 1180, 760 + row.titleBar);
            window.addAndMakeVisible (rig.e());
            rig.e().setTopLeftPosition (0, row.titleBar);
        }
        EXPECT_EQ (largestEnabledSize (rig.e().viewMenu()), row.largest) << row.name;
        if (row.titleBar > 0)
        {
            EXPECT_EQ (display.asked, window.getBounds()) << row.name;
            window.removeChildComponent (&rig.e());
        }
    }
}

// A size the display has no room for (picked while the window was on a larger one) is stored as picked,
// and the window takes the largest size that fits; a window opens at the largest size up to the stored
// one that fits its display, and the stored size stays.
TEST (EditorView, TheWindowOpensAndGrowsOnlyToWhatFits)
{
    {
        Display small (R (0, 0, 1920, 1080));
        EditorRig rig;
        rig.e().setTopLeftPosition (10, 20);
        pick (rig.e(), 16);
        EXPECT_EQ (rig.e().getBounds(), R (10, 20, 1534, 988));
        EXPECT_EQ (storedSettings()->getDoubleValue ("scale"), (double) 1.75f);
    }

    struct Row
    {
        const char* stored;
        R area;
        int width, height;
    };
    const Row rows[] = {
        { "1.75", R (0, 0, 1920, 1080), 1534, 988 },
        { "1.75", R (0, 0, 1920, 1200), 1770, 1140 },
        { "1.6", R (0, 0, 1920, 1200), 1770, 1140 },
        { "1.6", R (0, 0, 2400, 1600), 1888, 1216 },
        { "1.3", R (0, 0, 1920, 1080), 1534, 988 },
        { "1.0", R (0, 0, 800, 600), 826, 532 },
        { "1.75", R (0, 0, 2200, 1400), 2065, 1330 },
    };
    for (const auto& row : rows)
    {
        juce::StringPairArray stored;
        stored.set ("scale", row.stored);
        velk::test::writeSettings (stored);
        const auto where = juce::String (row.stored) + " on " + row.area.toString();
        {
            Display display (row.area);
            EditorRig rig;
            EXPECT_EQ (rig.e().getWidth(), row.width) << where;
            EXPECT_EQ (rig.e().getHeight(), row.height) << where;
        }
        EXPECT_EQ (storedSettings()->getValue ("scale"), row.stored) << where;
    }
}

// The corner drag stops where the window's corner meets the edge of the display's user area, keeping
// the design's aspect (and at 70 %, the smallest window, where even that has no room); back inside the
// area it follows the pointer again.
TEST (EditorView, TheCornerStopsAtTheDisplaysEdge)
{
    struct Row
    {
        juce::Point<int> at;
        int width, height;   // where a long drag out ends
    };
    const Row rows[] = {
        { { 0, 0 }, 1552, 1000 },     // as high as the display
        { { 300, 100 }, 1300, 837 },  // as wide as what is right of the window
        { { 0, 500 }, 826, 532 },     // no room below: the smallest window
    };
    for (const auto& row : rows)
    {
        Display display (R (0, 0, 1600, 1000));
        EditorRig rig;
        rig.e().setTopLeftPosition (row.at);
        auto* corner = cornerOf (rig.e());
        ASSERT_NE (corner, nullptr);
        velk::test::Pointer pointer (rig.e());
        const juce::Point<float> from (5.0f, 5.0f);
        pointer.press (*corner, from);
        pointer.drag (*corner, from.translated (900.0f, 600.0f));
        EXPECT_NEAR (rig.e().getWidth(), row.width, 1) << row.at.toString();
        EXPECT_NEAR (rig.e().getHeight(), row.height, 1) << row.at.toString();
        EXPECT_LE (rig.e().getRight(), 1600) << row.at.toString();
        EXPECT_LE (rig.e().getBottom(), juce::jmax (1000, 500 + 532)) << row.at.toString();
        pointer.drag (*corner, from.translated (-200.0f, -130.0f));
        pointer.release (*corner, from.translated (-200.0f, -130.0f));
        EXPECT_NEAR (rig.e().getWidth(), juce::jmin (1180 - 200, row.width), 2) << row.at.toString();
    }
}

// On a 1366 x 768 display the editor alone fits at 100 %, a window of our own around it (its title bar
// and border) does not: the editor takes 85 %, the largest size that fits, as it is put into the window,
// before the window is shown and placed, so the window is placed (centred) at a size of the menu.
TEST (EditorView, AWindowOfOurOwnIsSizedBeforeItIsShown)
{
    juce::StringPairArray stored;
    stored.set ("scale", "1");
    velk::test::writeSettings (stored);
    Display display (R (0, 0, 1366, 768));
    EditorRig rig;
    auto& e = rig.e();
    ASSERT_EQ (e.getWidth(), 1180);

    juce::DocumentWindow window ("VELK MORVAST", juce::Colours::black, juce::DocumentWindow::closeButton);
    ASSERT_TRUE (window.isOnDesktop());
    ASSERT_FALSE (window.isVisible());
    window.setContentNonOwned (&e, true);
    EXPECT_EQ (e.getWidth(), juce::roundToInt (1180 * 0.85f));
    EXPECT_EQ (e.getHeight(), juce::roundToInt (760 * 0.85f));
    EXPECT_EQ (window.getHeight(), e.getHeight() + window.getContentComponentBorder().getTopAndBottom());
    EXPECT_LE (window.getHeight(), 768);
    // The stored size stays what was picked.
    EXPECT_EQ (storedSettings()->getValue ("scale"), "1");
    window.clearContentComponent();
}
