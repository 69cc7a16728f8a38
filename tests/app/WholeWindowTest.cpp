// The whole window, looked at: the real editor over a real processor in a window of its own on the
// display, driven through that window's own pointer events (so every click lands where the scaled
// picture puts the key). At three sizes (100 %, 70 % and 175 %, set from the view menu) and in both
// skins, every dock opens and closes in turn, and the window is read back from the X server into a
// screenshot of each state, plus one contact sheet of them all. Run by scripts/check-window, which
// names the screenshot folder; without VELK_WHOLE_WINDOW it is skipped (CI does not run it).

#include <algorithm>
#include <functional>
#include <map>

#include "editor/EditorRig.h"
#include "editor/MenuRig.h"
#include "support/MessagePump.h"
#include "support/StandaloneRun.h"
#include "support/XWindowImage.h"

#include "ui/docks/PadPanel.h"
#include "ui/docks/HistoryPanel.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::EditorRig;

namespace
{
using Source = juce::MouseInputSource;

// A left click at a point of the window, as the window system would deliver it.
void clickAt (juce::ComponentPeer& peer, juce::Point<float> p)
{
    auto t = juce::Time::currentTimeMillis();
    const auto mouse = Source::InputSourceType::mouse;
    peer.handleMouseEvent (mouse, p, {}, Source::defaultPressure, Source::defaultOrientation, t);
    peer.handleMouseEvent (mouse, p, juce::ModifierKeys::leftButtonModifier, Source::defaultPressure,
                           Source::defaultOrientation, t + 5);
    peer.handleMouseEvent (mouse, p, {}, Source::defaultPressure, Source::defaultOrientation, t + 10);
    // The pointer leaves, so no key stays lit under it in the next picture.
    peer.handleMouseEvent (mouse, { 2.0f, 2.0f }, {}, Source::defaultPressure, Source::defaultOrientation, t + 15);
}

// The centre of a component of the content, in the window's pixels.
juce::Point<float> centreOf (VelkMorvastEditor& e, juce::Component& c)
{
    return e.getLocalArea (&c, c.getLocalBounds()).toFloat().getCentre();
}

// Clicks the one item of the view menu with this text, through the SKIN key as the user does.
void pickFromViewMenu (VelkMorvastEditor& e, juce::ComponentPeer& peer, velk::test::MenuCatcher& menus,
                       const juce::String& text)
{
    const auto before = menus.shown.size();
    clickAt (peer, centreOf (e, e.header.skinKey));
    ASSERT_EQ (menus.shown.size(), before + 1) << "the SKIN key showed no menu";
    for (const auto& row : velk::test::rowsOf (menus.shown.back().menu))
        if (row.text == text && ! row.header)
        {
            menus.shown.back().answer (row.id);
            return;
        }
    FAIL() << "no item " << text;
}

struct Shot
{
    juce::String name;
    juce::Image image;
};

// Every screenshot scaled into one sheet, four to a row, each under its name.
juce::Image contactSheet (const std::vector<Shot>& shots)
{
    const int cellW = 440, cellH = 300, columns = 4;
    const int rows = ((int) shots.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::RGB, cellW * columns, juce::jmax (1, rows) * cellH, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::white);
    for (int i = 0; i < (int) shots.size(); ++i)
    {
        auto cell = juce::Rectangle<int> ((i % columns) * cellW, (i / columns) * cellH, cellW, cellH).reduced (6);
        g.setColour (juce::Colours::black);
        g.setFont (14.0f);
        g.drawText (shots[(size_t) i].name, cell.removeFromTop (18), juce::Justification::centredLeft);
        g.drawImageWithin (shots[(size_t) i].image, cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(),
                           juce::RectanglePlacement::centred);
    }
    return sheet;
}
} // namespace

TEST (WholeWindow, EveryDockAtEverySizeInBothSkins)
{
    if (juce::SystemStats::getEnvironmentVariable ("VELK_WHOLE_WINDOW", {}).isEmpty())
        GTEST_SKIP() << "run by scripts/check-window";
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    velk::test::MenuCatcher menus;
    EditorRig rig;
    auto& e = rig.e();
    e.clock = [] { return juce::Time::getMillisecondCounter(); };   // the real status line
    e.addToDesktop (0);
    e.setVisible (true);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto window = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();

    // Every dock of the window: the key that opens it, how to close it, and whether it is open. A dock
    // closes with its own key, the credits page with a click on it.
    struct Dock
    {
        juce::String name;
        juce::Component* key;
        std::function<juce::Component*()> closer;
        std::function<bool()> isOpen;
    };
    const std::vector<Dock> docks = {
        { "wxyz", &e.header.wxyzKey, [&] { return (juce::Component*) &e.header.wxyzKey; },
          [&] { return e.padPanel != nullptr; } },
        { "history", &e.header.historyKey, [&] { return (juce::Component*) &e.header.historyKey; },
          [&] { return e.historyPanel != nullptr; } },
        { "credits", &e.header.nameSpot, [&] { return (juce::Component*) &e.thanksPage; },
          [&] { return e.thanksPage.isVisible(); } },
        { "random", &e.header.randomKey, [&] { return (juce::Component*) &e.header.randomKey; },
          [&] { return e.randomDock != nullptr; } },
        { "reset", &e.header.resetKey, [&] { return (juce::Component*) &e.header.resetKey; },
          [&] { return e.resetDock != nullptr; } },
        { "vaiven", &e.header.vaivenKey, [&] { return (juce::Component*) &e.header.vaivenKey; },
          [&] { return e.vaivenDock != nullptr; } },
    };

    std::vector<Shot> shots;
    auto shoot = [&] (const juce::String& name) {
        // Let the window paint what changed (the credits page fades in over its first second).
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        auto image = velk::test::grabWindow (window);
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), e.getWidth()) << name;
        velk::test::saveScreenshot (image, "window-" + name + ".png");
        shots.push_back ({ name, image });
    };

    struct Size
    {
        const char* item;
        float factor;
    };
    for (const auto& wanted : { Size { "100 %", 1.0f }, Size { "70 %", 0.7f }, Size { "175 %", 1.75f } })
        for (const auto& skin : { juce::String ("BENCH"), juce::String ("VELK") })
        {
            // On a display with no room for a size, its item is disabled; answered all the same, the
            // window takes the largest size that fits.
            float fits = VelkMorvastEditor::sizeFactors[0];
            for (const float f : VelkMorvastEditor::sizeFactors)
                if (f <= wanted.factor && e.sizeFits (f))
                    fits = f;
            const struct { int w, h; } size { juce::roundToInt (1180.0f * fits), juce::roundToInt (760.0f * fits) };
            pickFromViewMenu (e, *peer, menus, wanted.item);
            pickFromViewMenu (e, *peer, menus, skin);
            const auto where = juce::String (size.w) + "-" + skin.toLowerCase();
            ASSERT_EQ (e.getWidth(), size.w) << where;
            ASSERT_EQ (e.getHeight(), size.h) << where;
            ASSERT_EQ (currentSkin(), skin == "BENCH" ? (int) Skin::bench : (int) Skin::velk) << where;
            ASSERT_TRUE (velk::test::pumpUntil ([&] { return peer->getBounds().getWidth() == size.w; })) << where;
            shoot (where);

            for (const auto& dock : docks)
            {
                clickAt (*peer, centreOf (e, *dock.key));
                ASSERT_TRUE (velk::test::pumpUntil ([&] { return dock.isOpen(); }, 5000)) << where << " " << dock.name;
                if (dock.name == "credits")
                    velk::test::pumpUntil ([&] { return e.thanksPage.elapsed > 2.5f; }, 8000);
                shoot (where + "-" + dock.name);
                clickAt (*peer, centreOf (e, *dock.closer()));
                ASSERT_TRUE (velk::test::pumpUntil ([&] { return ! dock.isOpen(); }, 5000)) << where << " " << dock.name;
            }
        }

    velk::test::saveScreenshot (contactSheet (shots), "window-sheet.png");
    e.removeFromDesktop();
}

// The standalone app itself, under clicks given through the X server as a hand gives them. It opens at
// the skin and size its settings name; its WXYZ, HISTORY and credits open and close; its view menu pops
// up over the window and switches the skin and the size; the next start opens at what was chosen.
#if defined(VELK_STANDALONE_BINARY)
namespace
{
struct AppWindow
{
    unsigned long window = 0;
    juce::Rectangle<int> editor;   // in the window's pixels
    juce::Image image;
};

using velk::test::areaOf;

// Where an editor `width` wide lies in a picture of the app's window when it shows `background`, its
// skin's, or an empty rectangle. The place comes from the window's shape: the frame puts the same border
// left, right and below the editor and the Options bar above it, and the editor keeps the design's
// proportions. The colour alone cannot find the editor: the Options bar is drawn in the skin too, and
// the antialiased text of its key holds pixels of exactly the background colour. The skin shows as the
// editor's background reaching both of its sides.
juce::Rectangle<int> editorIn (const juce::Image& image, juce::Colour background, int width)
{
    const int border = (image.getWidth() - width) / 2;
    const int height = juce::roundToInt (760.0f * (float) width / 1180.0f);
    const juce::Rectangle<int> editor (border, image.getHeight() - border - height, width, height);
    if (border < 0 || editor.getY() < 0)
        return {};
    const auto painted = areaOf (image.getClippedImage (editor), background);
    return painted.getX() == 0 && painted.getWidth() == width ? editor : juce::Rectangle<int>();
}

// Waits for the app's window to show an editor of this width in this skin.
AppWindow waitForEditor (juce::ChildProcess& app, Skin skin, int width)
{
    AppWindow w;
    const auto background = getPalette (skin).background;
    for (int attempt = 0; attempt < 600 && app.isRunning(); ++attempt)
    {
        juce::Thread::sleep (100);
        w.window = velk::test::findWindow ("VELK MORVAST");
        if (w.window == 0)
            continue;
        w.image = velk::test::grabWindow (w.window);
        if (! w.image.isValid())
            continue;
        w.editor = editorIn (w.image, background, width);
        if (w.editor.getWidth() == width)
            return w;
    }
    return w;
}

// The share of pixels of an area that differ between two pictures.
float changed (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    if (area.isEmpty())
        return 0.0f;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += da.getPixelColour (x, y) != db.getPixelColour (x, y) ? 1 : 0;
    return (float) n / (float) (area.getWidth() * area.getHeight());
}

// Polls the window until `done` holds for its picture.
// A sanitizer build under load can take seconds to paint the 175 % window: the waits are long.
template <typename Done>
juce::Image waitForPicture (unsigned long window, Done done, int timeoutMs = 30000)
{
    juce::Image image;
    for (int waited = 0; waited <= timeoutMs; waited += 100)
    {
        juce::Thread::sleep (100);
        image = velk::test::grabWindow (window);
        if (image.isValid() && done (image))
            return image;
    }
    return {};
}

// Waits until the window shows the same picture twice in a row: the app has painted what it had to, and
// takes a click as soon as it comes.
void waitUntilStill (unsigned long window)
{
    auto last = velk::test::grabWindow (window);
    waitForPicture (window, [&] (const juce::Image& i) {
        const bool still = last.isValid() && changed (last, i, i.getBounds()) == 0.0f;
        last = i;
        return still;
    });
}

// How far a pixel of a menu's picture lies from the menu's ground, summed over red, green and blue.
int inkAt (const juce::Image& menu, int x, int y, juce::Colour ground)
{
    const auto p = menu.getPixelAt (x, y);
    return std::abs (p.getRed() - ground.getRed()) + std::abs (p.getGreen() - ground.getGreen())
           + std::abs (p.getBlue() - ground.getBlue());
}

// The ground of a menu's picture: the commonest colour down its right side, where no text reaches.
juce::Colour groundOf (const juce::Image& menu)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < menu.getHeight(); ++y)
        ++counts[menu.getPixelAt (menu.getWidth() - 8, y).getARGB()];
    return juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) {
                             return a.second < b.second;
                         })->first);
}

// The strongest ink of a text row: a disabled item's text stands out less from the ground.
int inkOf (const juce::Image& menu, juce::Range<int> row)
{
    const auto ground = groundOf (menu);
    int most = 0;
    for (int y = row.getStart(); y < row.getEnd(); ++y)
        for (int x = 6; x < menu.getWidth() - 6; ++x)
            most = std::max (most, inkAt (menu, x, y, ground));
    return most;
}

// The text rows of a popup menu's picture, top to bottom: runs of pixel rows that hold anything but the
// menu's own ground.
std::vector<juce::Range<int>> textRows (const juce::Image& menu)
{
    const auto ground = groundOf (menu);
    std::vector<juce::Range<int>> rows;
    int start = -1;
    for (int y = 3; y < menu.getHeight() - 3; ++y)
    {
        bool ink = false;
        for (int x = 6; x < menu.getWidth() - 6 && ! ink; ++x)
            ink = inkAt (menu, x, y, ground) > 90;
        if (ink && start < 0)
            start = y;
        if (! ink && start >= 0)
        {
            rows.push_back ({ start, y });
            start = -1;
        }
    }
    return rows;
}
} // namespace

TEST (WholeWindow, StandaloneAppUnderRealClicks)
{
    if (juce::SystemStats::getEnvironmentVariable ("VELK_WHOLE_WINDOW", {}).isEmpty())
        GTEST_SKIP() << "run by scripts/check-window";
    if (! velk::test::canFakeInput())
        GTEST_SKIP() << "needs a display that takes synthetic input";

    ASSERT_TRUE (velk::test::writeWindowSettings ("0.7", 0));

    std::vector<Shot> shots;
    auto keep = [&] (const juce::Image& image, const juce::String& name) {
        velk::test::saveScreenshot (image, "app-" + name);
        if (image.isValid())
            shots.push_back ({ name.upToLastOccurrenceOf (".png", false, false), image });
    };

    // Each start expects what the last one chose from its view menu, at the largest of the menu's sizes
    // up to it that the display has room for.
    struct Round
    {
        Skin skin;
        float size;
        const char* pickSkin;
        float pickSize;
        Skin nextSkin;
    };
    const Round rounds[] = {
        { Skin::velk, 0.7f, "BENCH", 1.75f, Skin::bench },
        { Skin::bench, 1.75f, "VELK", 0.7f, Skin::velk },
        { Skin::velk, 0.7f, nullptr, 0.0f, Skin::velk },
    };
    const auto& factors = VelkMorvastEditor::sizeFactors;
    auto indexOf = [&] (float factor) {
        return (int) (std::find (factors.begin(), factors.end(), factor) - factors.begin());
    };
    // What the app's window adds around its editor (its title bar), measured from the first window shown.
    juce::Point<int> around;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto userArea = display->userArea;
    // Whether the whole window, title bar and all, fits the display's user area at this size; 70 %, the
    // smallest, always does.
    auto fits = [&] (float factor) {
        return factor <= factors[0]
               || (juce::roundToInt (1180.0f * factor) + around.x <= userArea.getWidth()
                   && juce::roundToInt (760.0f * factor) + around.y <= userArea.getHeight());
    };
    // The largest of the menu's sizes, up to this one, that fits; and the editor's width at it.
    auto sizeThatFits = [&] (float factor) {
        float f = factors[0];
        for (const float g : factors)
            if (g <= factor && fits (g))
                f = g;
        return f;
    };
    auto widthThatFits = [&] (float factor) { return juce::roundToInt (1180.0f * sizeThatFits (factor)); };
    for (int r = 0; r < (int) std::size (rounds); ++r)
    {
        const auto& round = rounds[r];
        const int width = widthThatFits (round.size);
        const auto where = juce::String (r + 1) + "-" + juce::String (width) + "-"
                           + (round.skin == Skin::bench ? "bench" : "velk");
        juce::ChildProcess app;
        ASSERT_TRUE (app.start (juce::StringArray { VELK_STANDALONE_BINARY }, 0));
        struct Ending   // a failed check ends the app too
        {
            juce::ChildProcess& process;
            ~Ending()
            {
                if (process.isRunning())
                    process.kill();
            }
        } ending { app };
        auto shown = waitForEditor (app, round.skin, width);
        ASSERT_EQ (shown.editor.getWidth(), width) << where << ": " << app.readAllProcessOutput();
        // To the screen's corner, so the window stays whole on the screen as it grows: the X server reads
        // back only what is on it.
        // The app may still place its window while it starts: move it until it stays.
        for (int attempt = 0; attempt < 50 && velk::test::screenBounds (shown.window).getPosition() != juce::Point<int>();
             ++attempt)
        {
            velk::test::moveWindow (shown.window, { 0, 0 });
            juce::Thread::sleep (200);
        }
        ASSERT_EQ (velk::test::screenBounds (shown.window).getPosition(), juce::Point<int>()) << where;
        shown = waitForEditor (app, round.skin, width);
        keep (shown.image, where + ".png");
        {
            const auto outer = velk::test::screenBounds (shown.window);
            around = { outer.getWidth() - width, outer.getHeight() - juce::roundToInt (760.0f * (float) width / 1180.0f) };
        }

        // The design's places, from an editor in the same skin; the app's editor shows them scaled.
        currentSkin() = (int) round.skin;
        EditorRig design;
        currentSkin() = (int) round.skin;
        design.e().lookAndFeel.applyColours();
        design.e().layoutContent();
        const auto window = velk::test::screenBounds (shown.window);
        const float s = (float) shown.editor.getWidth() / 1180.0f;
        auto onScreen = [&] (juce::Point<float> p) {
            return window.getPosition() + shown.editor.getPosition() + (p * s).roundToInt();
        };
        auto inWindow = [&] (juce::Rectangle<int> r) {
            return (r.toFloat() * s).toNearestInt() + shown.editor.getPosition();
        };
        const auto rest = window.getPosition() + juce::Point<int> (window.getWidth() - 3, 3);
        auto click = [&] (juce::Component& c) {
            waitUntilStill (shown.window);
            velk::test::fakeClick (onScreen (design.e().content.getLocalArea (&c, c.getLocalBounds()).toFloat().getCentre()), rest);
        };

        if (round.pickSkin == nullptr)
        {
            app.kill();
            break;
        }

        struct Dock
        {
            const char* name;
            juce::Component* key;
            juce::Rectangle<int> area;   // in design pixels: where the open dock is drawn
            bool closesByItself;         // the page closes with a click on it
        };
        const Dock docks[] = {
            { "wxyz", &design.e().header.wxyzKey, { 24, 400, 688, 336 }, false },
            { "history", &design.e().header.historyKey, { 724, 66, 432, 442 }, false },
            { "credits", &design.e().header.nameSpot, { 200, 300, 780, 300 }, true },
            { "random", &design.e().header.randomKey, { 24, 400, 688, 336 }, false },
            { "reset", &design.e().header.resetKey, { 24, 400, 688, 336 }, false },
            { "vaiven", &design.e().header.vaivenKey, { 24, 400, 688, 336 }, false },
        };
        for (const auto& dock : docks)
        {
            waitUntilStill (shown.window);
            const auto base = velk::test::grabWindow (shown.window);
            const auto area = inWindow (dock.area);
            click (*dock.key);
            auto open = waitForPicture (shown.window, [&] (const juce::Image& i) { return changed (base, i, area) > 0.2f; });
            ASSERT_TRUE (open.isValid()) << where << " " << dock.name << " did not open; window " << window.toString()
                                         << ", editor " << shown.editor.toString() << ", clicked "
                                         << onScreen (design.e().content.getLocalArea (dock.key, dock.key->getLocalBounds()).toFloat().getCentre()).toString();
            if (dock.closesByItself)
            {
                juce::Thread::sleep (2500);   // its fade
                open = velk::test::grabWindow (shown.window);
            }
            keep (open, where + "-" + dock.name + ".png");
            if (dock.closesByItself)
                velk::test::fakeClick (onScreen (dock.area.toFloat().getCentre()), rest);   // the page moves: no wait
            else
                click (*dock.key);
            const auto closed = waitForPicture (shown.window, [&] (const juce::Image& i) { return changed (base, i, area) < 0.03f; });
            if (! closed.isValid())
            {
                const auto last = velk::test::grabWindow (shown.window);
                keep (last, where + "-" + dock.name + "-not-closed.png");
                ADD_FAILURE() << where << " " << dock.name << " did not close: " << changed (base, last, area)
                              << " of its area differs";
            }
        }

        // The view menu: its own window over the app's, with its eleven rows; a skin, then a size. A size
        // the display has no room for is shown disabled: clicked, it leaves the menu open and the window
        // as it was, and the largest size that fits is picked instead.
        enum class Pick { skin, refusedSize, size };
        std::vector<Pick> picks { Pick::skin, Pick::size };
        if (! fits (round.pickSize))
            picks.insert (picks.begin() + 1, Pick::refusedSize);
        for (int p = 0; p < (int) picks.size(); ++p)
        {
            const auto pick = picks[(size_t) p];
            const auto before = velk::test::topLevelWindows();
            click (design.e().header.skinKey);
            unsigned long popup = 0;
            for (int waited = 0; waited < 100 && popup == 0; ++waited)
            {
                juce::Thread::sleep (100);
                // The largest new window: the menu, not the strips of its shadow.
                int largest = 0;
                for (auto w : velk::test::topLevelWindows())
                    if (std::find (before.begin(), before.end(), w) == before.end() && w != shown.window)
                    {
                        const auto b = velk::test::screenBounds (w);
                        if (b.getWidth() * b.getHeight() > largest)
                        {
                            largest = b.getWidth() * b.getHeight();
                            popup = w;
                        }
                    }
            }
            ASSERT_NE (popup, 0u) << where << ": no menu";
            juce::Thread::sleep (300);
            const auto menu = velk::test::grabWindow (popup);
            keep (menu, where + "-menu-" + juce::String (p + 1) + ".png");
            const auto rows = textRows (menu);
            ASSERT_EQ (rows.size(), 11u) << where << ": the menu's text rows";
            // The menu's text rows: SKIN, BENCH, VELK, SIZE, then 70 % .. 175 %.
            const int row = pick == Pick::skin          ? (juce::String (round.pickSkin) == "BENCH" ? 1 : 2)
                            : pick == Pick::refusedSize ? 4 + indexOf (round.pickSize)
                                                        : 4 + indexOf (sizeThatFits (round.pickSize));
            const auto bounds = velk::test::screenBounds (popup);
            velk::test::fakeClick ({ bounds.getX() + bounds.getWidth() / 2, bounds.getY() + rows[(size_t) row].getStart()
                                                                                  + rows[(size_t) row].getLength() / 2 },
                                   rest);
            if (pick == Pick::skin)
            {
                shown = waitForEditor (app, round.nextSkin, width);
                ASSERT_EQ (shown.editor.getWidth(), width) << where << ": the skin did not switch";
                keep (shown.image, where + "-switched.png");
            }
            else if (pick == Pick::refusedSize)
            {
                const int fitting = 4 + indexOf (sizeThatFits (round.pickSize));
                EXPECT_LT (inkOf (menu, rows[(size_t) row]) * 4, inkOf (menu, rows[(size_t) fitting]) * 3)
                    << where << ": the size the display has no room for is not shown disabled";
                juce::Thread::sleep (1500);
                const auto still = velk::test::grabWindow (shown.window);
                keep (still, where + "-refused.png");
                EXPECT_EQ (editorIn (still, getPalette (round.nextSkin).background, width).getWidth(), width)
                    << where << ": the disabled size changed the window";
                const auto open = velk::test::topLevelWindows();
                ASSERT_NE (std::find (open.begin(), open.end(), popup), open.end())
                    << where << ": the disabled size closed the menu";
                // A click outside the menu closes it: on the window's title bar, on the side away from the
                // menu and clear of its buttons.
                const int titleX = bounds.getCentreX() > window.getCentreX() ? window.getX() + window.getWidth() / 4
                                                                             : window.getRight() - window.getWidth() / 4;
                velk::test::fakeClick ({ titleX, window.getY() + around.y / 2 }, rest);
                bool closed = false;
                for (int waited = 0; waited < 100 && ! closed; ++waited)
                {
                    juce::Thread::sleep (100);
                    const auto now = velk::test::topLevelWindows();
                    closed = std::find (now.begin(), now.end(), popup) == now.end();
                }
                ASSERT_TRUE (closed) << where << ": the menu stayed open";
            }
            else
            {
                const int nextWidth = widthThatFits (round.pickSize);
                shown = waitForEditor (app, round.nextSkin, nextWidth);
                keep (shown.image, where + "-resized.png");
                ASSERT_EQ (shown.editor.getWidth(), nextWidth) << where << ": the size did not change; running "
                                                               << (int) app.isRunning() << " "
                                                               << app.readAllProcessOutput();
            }
        }
        app.kill();
    }
    velk::test::saveScreenshot (contactSheet (shots), "app-sheet.png");
    currentSkin() = (int) Skin::bench;
}
#endif
