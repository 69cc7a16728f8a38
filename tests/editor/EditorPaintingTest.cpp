#include "EditorRig.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::colour;
using velk::test::EditorRig;
using velk::test::palette;
using velk::test::pixelsNear;

namespace
{
const juce::Rectangle<int> strip { 200, 49, 780, 13 };
}

// A status is drawn in the text colour, a hint in the warning colour; an empty line draws nothing.
TEST (EditorPainting, StatusAndHintColours)
{
    EditorRig rig;
    auto& e = rig.e();
    const auto& P = palette();
    const auto text = colour (P.text), warning = colour (P.warning);

    e.timerCallback();
    ASSERT_TRUE (e.shownHint.isEmpty());
    const auto empty = rig.render();
    EXPECT_EQ (pixelsNear (empty, strip, text, 40), 0);
    EXPECT_EQ (pixelsNear (empty, strip, warning, 40), 0);

    e.showStatus ("PRESET  |  SAVED");
    auto image = rig.render();
    EXPECT_GT (pixelsNear (image, strip, text, 40), 20);
    EXPECT_EQ (pixelsNear (image, strip, warning, 40), 0);

    // With the status gone, the hint of the selected pad shows, in the warning colour.
    rig.p().parameter (padIndex (0, PadParam::on)).setValueNotifyingHost (0.0f);
    rig.now += 6000;
    e.timerCallback();
    ASSERT_TRUE (e.getStatusText().isEmpty());
    ASSERT_FALSE (e.shownHint.isEmpty());
    image = rig.render();
    EXPECT_GT (pixelsNear (image, strip, warning, 40), 20);
    EXPECT_EQ (pixelsNear (image, strip, text, 30), 0);

    // An empty status and an empty hint leave the strip as the bare background.
    rig.p().parameter (padIndex (0, PadParam::on)).setValueNotifyingHost (1.0f);
    e.timerCallback();
    ASSERT_TRUE (e.shownHint.isEmpty());
    image = rig.render();
    const juce::Image::BitmapData a (image, juce::Image::BitmapData::readOnly), b (empty, juce::Image::BitmapData::readOnly);
    for (int y = strip.getY(); y < strip.getBottom(); ++y)
        for (int x = strip.getX(); x < strip.getRight(); ++x)
            ASSERT_EQ (a.getPixelColour (x, y).getARGB(), b.getPixelColour (x, y).getARGB()) << x << "," << y;
}

// The pad tag names the selected pad on STRIKER, BODY A, WIRE + BODY B and PAD; not on DAMPER, CASE, PLAY.
TEST (EditorPainting, PadTags)
{
    EditorRig rig;
    rig.e().selectPad (4);
    const auto image = rig.render();
    const auto accent = colour (palette().accent);
    for (const auto& plate : rig.e().plates)
    {
        const auto a = plate->getArea();
        const juce::Rectangle<int> tag (a.getRight() - 52, a.getY() + 9, 42, 12);
        const bool tagged = (a.getY() == 344 && a.getWidth() > 100) || plate->getTitle().contains ("PAD");
        const int lit = pixelsNear (image, tag, accent, 30);
        if (tagged)
            EXPECT_GT (lit, 8) << plate->getTitle();
        else
            EXPECT_EQ (lit, 0) << plate->getTitle();
    }
}

// A plate's outline lies on the pixels just outside its area, all round, in both skins: they are what
// the plate adds there to what lies behind it.
TEST (EditorPainting, PlateOutlinesAllRound)
{
    EditorRig rig;
    auto& plates = rig.e().plates;
    auto showPlates = [&] (bool shown) {
        for (auto& plate : plates)
            plate->setVisible (shown);
    };
    for (auto skin : { Skin::bench, Skin::velk })
    {
        rig.e().applySkin (skin);
        const auto image = rig.render();
        showPlates (false);
        const auto behind = rig.render();
        showPlates (true);
        for (const auto& plate : plates)
        {
            const auto a = plate->getArea();
            const juce::Rectangle<int> sides[] = { { a.getX() - 1, a.getY() + 4, 1, a.getHeight() - 8 },
                                                   { a.getRight(), a.getY() + 4, 1, a.getHeight() - 8 },
                                                   { a.getX() + 4, a.getY() - 1, a.getWidth() - 8, 1 },
                                                   { a.getX() + 4, a.getBottom(), a.getWidth() - 8, 1 } };
            for (const auto& side : sides)
            {
                int drawn = 0;
                for (int y = side.getY(); y < side.getBottom(); ++y)
                    for (int x = side.getX(); x < side.getRight(); ++x)
                        drawn += image.getPixelAt (x, y) != behind.getPixelAt (x, y) ? 1 : 0;
                EXPECT_EQ (drawn, side.getWidth() * side.getHeight())
                    << plate->getTitle() << " " << side.toString() << " skin " << (int) skin;
            }
        }
    }
}

TEST (EditorPainting, RunningLine)
{
    struct Row { bool keys; int pad, sounding; float load; const char* line; };
    for (auto row : { Row { false, 1, 3, 0.126f, "36 .. 43 PADS, REST PAD 1   3 SOUNDING   CPU 13%" },
                      Row { false, 8, 0, 0.125f, "36 .. 43 PADS, REST PAD 8   0 SOUNDING   CPU 12%" },
                      Row { true, 2, 17, 0.0f, "KEYS PLAY PAD 2   17 SOUNDING   CPU 0%" },
                      Row { true, 2, 1, 0.135f, "KEYS PLAY PAD 2   1 SOUNDING   CPU 14%" } })
        EXPECT_EQ (velk::morvast::ui::KitSection::runningLine (row.keys, row.pad, row.sounding, row.load), row.line);
}

// The running line is drawn from engine A's published view.
TEST (EditorPainting, RunningLineReadsTheEngine)
{
    EditorRig rig;
    const auto area = velk::morvast::ui::KitSection::runningStrip (rig.e().kit.getBounds());
    const auto quiet = rig.render();
    {
        const juce::SpinLock::ScopedLockType lock (inside (rig.p()).engineA.viewLock);
        inside (rig.p()).engineA.view.sounding = 12;
        inside (rig.p()).engineA.view.cpu = 0.88f;
    }
    const auto busy = rig.render();
    int differing = 0;
    const juce::Image::BitmapData a (quiet, juce::Image::BitmapData::readOnly), b (busy, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;
    EXPECT_GT (differing, 10);
}

// The cached background is the same at every scale it is drawn at, and a skin change repaints it.
TEST (EditorPainting, BackdropFollowsTheSkin)
{
    EditorRig rig;
    const juce::Point<int> corner (3, 700);   // bare background, away from dots and marks
    currentSkin() = Skin::bench;
    auto image = rig.render();
    EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getARGB(), colour (getPalette (Skin::bench).background).getARGB());
    currentSkin() = Skin::velk;
    image = rig.render();
    EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getARGB(), colour (getPalette (Skin::velk).background).getARGB());
    image = rig.render (2.0f);
    EXPECT_EQ (image.getWidth(), 2360);
    EXPECT_EQ (image.getPixelAt (corner.x * 2, corner.y * 2).getARGB(), colour (getPalette (Skin::velk).background).getARGB());
    currentSkin() = Skin::bench;
}
