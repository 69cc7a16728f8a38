// The logo's spot opens the credits page over the whole content; ESC's ladder hides it in its turn.

#include "EditorRig.h"
#include "support/MessagePump.h"

#include "ui/docks/HistoryPanel.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::EditorRig;

namespace
{
juce::MouseEvent at (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

const juce::KeyPress esc (juce::KeyPress::escapeKey);
} // namespace

// The spot lies over the logo with its pointing hand and tooltip; a left click on it shows the page over
// the whole content, in front of every other child.
TEST (EditorCredits, LogoOpensThePage)
{
    EditorRig rig;
    auto& spot = rig.e().header.nameSpot;
    // The header holds it; its place in the content is the logo's.
    EXPECT_EQ (spot.getParentComponent(), &rig.e().header);
    EXPECT_EQ (rig.placeOf (spot), juce::Rectangle<int> (20, 12, rig.e().header.logoWidth() + 8, 32));
    EXPECT_EQ (spot.getTooltip(), "CREDITS: who made this, and what it is made with");
    EXPECT_EQ (spot.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    auto& page = rig.e().thanksPage;
    EXPECT_FALSE (page.isVisible());
    {
        velk::test::Pointer pointer (rig.e());
        pointer.click (spot);
    }
    EXPECT_TRUE (page.isVisible());
    EXPECT_EQ (page.getParentComponent(), &rig.e().content);
    EXPECT_EQ (page.getBounds(), rig.e().content.getLocalBounds());
    EXPECT_EQ (rig.e().content.getChildren().getLast(), &page);
    EXPECT_TRUE (page.isTimerRunning());
    EXPECT_EQ (page.getTimerInterval(), 33);
}

// Only a left release inside the spot asks for the page: not a right click, not Ctrl with the left
// button, not a middle button, not a press dragged off the spot.
TEST (EditorCredits, SpotClicks)
{
    using M = juce::ModifierKeys;
    struct Row
    {
        const char* name;
        int mods;
        juce::Point<float> where;
        bool calls;
    };
    const Row rows[] = {
        { "left inside", M::leftButtonModifier, { 10.0f, 10.0f }, true },
        { "left at the top-left corner", M::leftButtonModifier, { 0.0f, 0.0f }, true },
        { "right inside", M::rightButtonModifier, { 10.0f, 10.0f }, false },
        { "ctrl left inside", M::leftButtonModifier | M::ctrlModifier, { 10.0f, 10.0f }, false },
        { "middle inside", M::middleButtonModifier, { 10.0f, 10.0f }, false },
        { "left released outside", M::leftButtonModifier, { -4.0f, 10.0f }, false },
        { "left released below", M::leftButtonModifier, { 10.0f, 40.0f }, false },
    };
    for (const auto& row : rows)
    {
        EditorRig rig;
        auto& spot = rig.e().header.nameSpot;
        int calls = 0;
        spot.onClick = [&] { ++calls; };
        spot.mouseUp (at (spot, row.where, juce::ModifierKeys (row.mods)));
        EXPECT_EQ (calls, row.calls ? 1 : 0) << row.name;
        spot.onClick = nullptr;
        spot.mouseUp (at (spot, row.where, juce::ModifierKeys (row.mods)));   // nobody to call: nothing happens
    }
}

// ESC's ladder: a pending learn, then HISTORY, then the credits page (hidden, its timer stopped), then
// the clock.
TEST (EditorCredits, EscapeLadderRung)
{
    struct State
    {
        bool learning, history, page, clock;
    };
    struct Row
    {
        const char* name;
        State before, after;
    };
    const Row rows[] = {
        { "learn first", { true, true, true, true }, { false, true, true, true } },
        { "then HISTORY", { false, true, true, true }, { false, false, true, true } },
        { "then the page", { false, false, true, true }, { false, false, false, true } },
        { "then the clock", { false, false, false, true }, { false, false, false, false } },
    };
    for (const auto& row : rows)
    {
        EditorRig rig;
        if (row.before.learning)
            rig.p().getMidiMap().armLearn (GlobalParam::swing);
        if (row.before.history)
            rig.e().toggle (VelkMorvastEditor::DockKind::history);
        if (row.before.page)
            rig.e().showCredits();
        rig.p().setPlaying (row.before.clock);

        EXPECT_TRUE (rig.e().keyPressed (esc)) << row.name;

        auto& page = rig.e().thanksPage;
        EXPECT_EQ (rig.p().getMidiMap().isLearning(), row.after.learning) << row.name;
        EXPECT_EQ (rig.e().historyPanel != nullptr, row.after.history) << row.name;
        EXPECT_EQ (page.isVisible(), row.after.page) << row.name;
        EXPECT_EQ (page.isTimerRunning(), row.after.page) << row.name;
        EXPECT_EQ (rig.p().isPlaying(), row.after.clock) << row.name;
    }
}

// With a display: the page shown takes the keyboard, so ESC reaches it and closes it first.
TEST (EditorCredits, FocusedPageClosesOnEscape)
{
    EditorRig rig;
    rig.e().addToDesktop (0);
    rig.e().setVisible (true);
    auto* peer = rig.e().getPeer();
    if (peer == nullptr)
        GTEST_SKIP() << "needs a display";
    rig.p().setPlaying (true);
    rig.e().showCredits();
    ASSERT_TRUE (velk::test::pumpUntil ([&] { return rig.e().thanksPage.hasKeyboardFocus (false); }));

    peer->handleKeyPress (esc);
    EXPECT_FALSE (rig.e().thanksPage.isVisible());
    EXPECT_FALSE (rig.e().thanksPage.isTimerRunning());
    EXPECT_TRUE (rig.p().isPlaying()) << "one ESC, one rung";
    rig.e().removeFromDesktop();
}

// The page drawn over the editor in both skins: its own dark ground and lit title whatever the skin; a
// picture of each goes to the screenshot folder when one is named.
TEST (EditorCredits, DrawnInBothSkins)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VELK_SCREENSHOTS", {});
    std::vector<juce::Colour> grounds;
    for (auto skin : { Skin::bench, Skin::velk })
    {
        currentSkin() = (int) skin;
        EditorRig rig;
        currentSkin() = (int) skin;
        rig.e().lookAndFeel.applyColours();
        rig.e().showCredits();
        auto& page = rig.e().thanksPage;
        page.elapsed = 3.0f;
        const auto image = rig.render();

        // The ground between the lines is the page's own, not the skin's.
        const auto ground = image.getPixelAt (100, 380);
        grounds.push_back (ground);
        EXPECT_LT (ground.getBrightness(), 0.12f) << (int) skin;
        // The lead credit is drawn in its light face.
        const auto lead = page.items[2].area.toNearestInt();
        EXPECT_GT (velk::test::pixelsNear (image, lead, juce::Colour (0xFFDCD8CC), 40), 50) << (int) skin;
        // Nothing of the editor shows through: its logo spot is covered.
        const auto spot = rig.placeOf (rig.e().header.nameSpot);
        int light = 0;
        for (int y = spot.getY(); y < spot.getBottom(); ++y)
            for (int x = spot.getX(); x < spot.getRight(); ++x)
                light += image.getPixelAt (x, y).getBrightness() > 0.25f ? 1 : 0;
        EXPECT_EQ (light, 0) << (int) skin;

        if (folder.isNotEmpty())
        {
            juce::File dir (folder);
            dir.createDirectory();
            juce::FileOutputStream out (dir.getChildFile (juce::String ("credits-") + (skin == Skin::bench ? "bench" : "velk") + ".png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
    EXPECT_EQ (grounds[0], grounds[1]);
    currentSkin() = (int) Skin::bench;
}
