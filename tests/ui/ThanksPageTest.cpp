// The credits page laid out, faded in, scrolled, hovered, closed and timed, on the editor's own page.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "editor/EditorRig.h"
#include "support/XWindowImage.h"
#include "ui/look/Legible.h"

using velk::test::EditorRig;
using velk::morvast::ui::ThanksEntry;
using velk::morvast::ui::ThanksPage;

namespace
{
// A table of `names` packed names under one heading, between a lead and a closing credit.
struct LongTable
{
    explicit LongTable (int names, const char* leadDetail = "A short lead detail.")
    {
        labels.reserve ((size_t) names);
        for (int i = 0; i < names; ++i)
            labels.push_back ("NAME NUMBER " + std::to_string (i));
        rows.push_back ({ 4, "LEAD", leadDetail });
        rows.push_back ({ 0, "GROUP", "" });
        for (auto& label : labels)
            rows.push_back ({ 1, label.c_str(), "" });
        rows.push_back ({ 3, "CLOSING", "Closing detail." });
    }
    std::vector<std::string> labels;
    std::vector<ThanksEntry> rows;
};

juce::MouseEvent at (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {})
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

juce::KeyPress key (int code, int mods = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
}

// Counts the page's repaint requests: the framework tells a component's cached image of every one.
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
    int count = 0;
};

juce::Image renderPage (ThanksPage& page)
{
    juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (image);
    page.paint (g);
    return image;
}

// The brightest channel value in an area.
int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int most = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            most = std::max ({ most, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
        }
    return most;
}

// How wide the footer's text runs: the columns of its band that differ from the ground just above it.
int footerWidth (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int h = image.getHeight();
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const auto ground = data.getPixelColour (x, h - 27);
        for (int y = h - 24; y < h - 8; ++y)
        {
            const auto p = data.getPixelColour (x, y);
            if (std::abs (p.getRed() - ground.getRed()) + std::abs (p.getGreen() - ground.getGreen()) > 24)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first;
}

ThanksPage& shown (EditorRig& rig)
{
    rig.e().showCredits();
    return rig.e().thanksPage;
}
} // namespace

// At the design size every line and every row of names sits in the band from 40 to 1140, centred on 590;
// rows of names are packed to the band, not to the page.
TEST (ThanksPage, CentredInTheBand)
{
    EditorRig rig;
    auto& page = shown (rig);
    ASSERT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 1180, 760));

    LongTable many (74);
    for (bool real : { true, false })
    {
        if (! real)
        {
            page.table = many.rows;
            page.build (1180.0f, 760.0f);
        }
        ASSERT_FALSE (page.items.empty());
        std::map<float, std::pair<float, float>> rows;   // a row's y: its leftmost and rightmost edge
        for (const auto& item : page.items)
        {
            EXPECT_GE (item.area.getX(), 40.0f - 2.0f) << item.text;
            EXPECT_LE (item.area.getRight(), 1140.0f + 2.0f) << item.text;
            if (item.style != ThanksPage::packed)
            {
                EXPECT_NEAR (item.area.getCentreX(), 590.0f, 0.01f) << item.text;
                continue;
            }
            auto [it, fresh] = rows.try_emplace (item.area.getY(), item.area.getX(), item.area.getRight());
            it->second.first = std::min (it->second.first, item.area.getX());
            it->second.second = std::max (it->second.second, item.area.getRight());
        }
        if (! real)
        {
            EXPECT_GT (rows.size(), 2u);
        }
        for (auto& [y, edges] : rows)
            EXPECT_NEAR ((edges.first + edges.second) / 2.0f, 590.0f, 0.01f) << "row at " << y;
        // Full-width lines take exactly the band.
        EXPECT_FLOAT_EQ (page.items[0].area.getX(), 40.0f);
        EXPECT_FLOAT_EQ (page.items[0].area.getRight(), 1140.0f);
    }
}

// The real credits: the title, the product line, and each entry with its text as written.
TEST (ThanksPage, RealCredits)
{
    EditorRig rig;
    auto& page = shown (rig);
    std::vector<std::pair<juce::String, int>> got;
    for (const auto& item : page.items)
        got.push_back ({ item.text, (int) item.style });
    const std::vector<std::pair<juce::String, int>> want {
        { "THANK YOU", ThanksPage::heading },
        { "VELK MORVAST and what it is made with.", ThanksPage::detail },
        { "OSKELANE", ThanksPage::credit },
        { "VELK MORVAST is free software: share it and change it under the GNU General Public License, version 3 or later.",
          ThanksPage::detail },
        { "TYPEFACES", ThanksPage::heading },
        { "SAIRA CONDENSED", ThanksPage::credit },
        { "SemiBold, under the SIL Open Font License 1.1", ThanksPage::detail },
        { "SYNCOPATE", ThanksPage::credit },
        { "Bold, under the Apache License 2.0", ThanksPage::detail },
        { "FRAMEWORK", ThanksPage::heading },
        { "JUCE 7", ThanksPage::credit },
        { "used under its open-source licence, the GNU General Public License v3", ThanksPage::detail },
        { "THANK YOU FOR PLAYING", ThanksPage::credit },
        { "The full licence texts come with the source code.", ThanksPage::detail },
    };
    EXPECT_EQ (got, want);
    for (size_t i = 0; i < page.items.size(); ++i)
        EXPECT_EQ (page.items[i].order, (float) i);
}

// The lead credit's detail takes two lines from 91 characters on.
TEST (ThanksPage, LeadDetailHeight)
{
    EditorRig rig;
    auto& page = shown (rig);
    for (auto [chars, height] : { std::pair { 109, 38.0f }, { 91, 38.0f }, { 90, 20.0f }, { 12, 20.0f } })
    {
        const std::string detail ((size_t) chars, 'x');
        const ThanksEntry table[] = { { 4, "LEAD", detail.c_str() } };
        page.table = table;
        page.build (1180.0f, 760.0f);
        ASSERT_EQ (page.items.size(), 4u);
        EXPECT_EQ (page.items[3].text.length(), chars);
        EXPECT_FLOAT_EQ (page.items[3].area.getHeight(), height) << chars;
        EXPECT_FLOAT_EQ (page.items[3].area.getWidth(), 600.0f);
    }
}

// Each line fades in 18 ms after the one before, over 0.6 s, from a quarter second after the show.
TEST (ThanksPage, FadeTimes)
{
    struct Row
    {
        float elapsed, order, fade;
    };
    const Row rows[] = {
        { 0.0f, 0.0f, 0.0f },
        { 0.25f, 0.0f, 0.0f },
        { 0.268f, 1.0f, 0.0f },         // the second line starts 18 ms after the first
        { 0.268f, 0.0f, 0.03f },
        { 0.298f, 1.0f, 0.05f },
        { 0.85f, 0.0f, 1.0f },
        { 1.39f - 0.06f, 30.0f, 0.9f },
        { 1.39f, 30.0f, 1.0f },         // 0.25 + 30 x 0.018 + 0.6
        { 9.0f, 73.0f, 1.0f },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (ThanksPage::fade (row.elapsed, row.order), row.fade, 1e-4f) << row.elapsed << " / " << row.order;
}

// Drawn: a late line is absent while the early ones show, and full at its time.
TEST (ThanksPage, FadeDrawn)
{
    EditorRig rig;
    auto& page = shown (rig);
    LongTable many (40);
    page.table = many.rows;
    page.build (1180.0f, 760.0f);
    ASSERT_GT (page.items.size(), 31u);
    const auto first = page.items[2].area.toNearestInt();   // the lead credit, order 2
    const auto late = page.items[30].area.toNearestInt();
    ASSERT_EQ (page.items[30].order, 30.0f);

    page.elapsed = 0.0f;
    const auto ground = renderPage (page);
    const auto lit = [&] (float elapsed, juce::Rectangle<int> area) {
        page.elapsed = elapsed;
        return brightest (renderPage (page), area) - brightest (ground, area);
    };
    EXPECT_LE (lit (0.28f, first), 2);   // the glow alone moves a level or two
    EXPECT_GT (lit (0.6f, first), 60);
    EXPECT_LE (lit (0.78f, late), 2);
    EXPECT_GT (lit (1.1f, late), 30);
    // The glow has drifted between 1.39 s and 3 s; the line itself is as bright as it will be.
    const int full = lit (1.39f, late);
    EXPECT_GT (full, 150);
    EXPECT_NEAR (full, lit (3.0f, late), 8);
    EXPECT_LT (lit (1.25f, late), full - 20);
}

// Content that fits is centred in the page above its footer band, cannot scroll, and has the short footer;
// content that does not fit even at name size 11 keeps that size, scrolls, and says so in its footer.
TEST (ThanksPage, FitOrScroll)
{
    EditorRig rig;
    auto& page = shown (rig);
    page.elapsed = 3.0f;   // the footer fully in
    const int shortFooter = footerWidth (renderPage (page));

    // Fits: what lies above the first line equals what lies below the content.
    const float avail = 760.0f - 30.0f;
    EXPECT_LT (page.contentHeight, avail);
    const float shift = (avail - page.contentHeight) / 2.0f;
    EXPECT_NEAR (page.items.front().area.getY(), 34.0f + shift, 0.01f);
    EXPECT_GT (shift, 10.0f);
    // No name shrank: the lead credit is twice and a tenth the full name size.
    EXPECT_FLOAT_EQ (page.items[2].font.getHeight(), 2.1f * 17.0f);
    EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_EQ (page.scroll, 0.0f);

    LongTable many (300);
    page.table = many.rows;
    page.setSize (500, 300);
    EXPECT_EQ (page.items.size(), 2u + 2u + 1u + 300u + 2u);
    for (const auto& item : page.items)
        if (item.style == ThanksPage::packed)
        {
            ASSERT_FLOAT_EQ (item.font.getHeight(), 11.0f);
        }
    EXPECT_GT (page.contentHeight, 270.0f);
    const float limit = page.contentHeight - 270.0f;
    EXPECT_FLOAT_EQ (page.items.front().area.getY(), 34.0f * 11.0f / 17.0f);   // not moved: it does not fit

    struct Row
    {
        const char* name;
        float from;
        int code;
        float wheel;   // used when code is 0
        float to;
    };
    const Row rows[] = {
        { "down", 0.0f, juce::KeyPress::downKey, 0.0f, 120.0f },
        { "up at the top", 0.0f, juce::KeyPress::upKey, 0.0f, 0.0f },
        { "up", 200.0f, juce::KeyPress::upKey, 0.0f, 80.0f },
        { "down at the end", limit - 20.0f, juce::KeyPress::downKey, 0.0f, limit },
        { "page down", 0.0f, juce::KeyPress::pageDownKey, 0.0f, 500.0f },
        { "page up", 600.0f, juce::KeyPress::pageUpKey, 0.0f, 100.0f },
        { "page up at the top", 300.0f, juce::KeyPress::pageUpKey, 0.0f, 0.0f },
        { "wheel down", 0.0f, 0, -0.5f, 80.0f },
        { "wheel up", 100.0f, 0, 1.0f, 0.0f },
        { "wheel past the end", limit - 10.0f, 0, -1.0f, limit },
    };
    for (const auto& row : rows)
    {
        page.scroll = row.from;
        if (row.code != 0)
            EXPECT_TRUE (page.keyPressed (key (row.code))) << row.name;
        else
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = row.wheel;
            page.mouseWheelMove (at (page, { 10.0f, 10.0f }), wheel);
        }
        EXPECT_FLOAT_EQ (page.scroll, row.to) << row.name;
    }

    // A taller page brings a scroll past its new end back.
    page.scroll = limit;
    page.setSize (500, 400);
    EXPECT_FLOAT_EQ (page.scroll, std::max (0.0f, page.contentHeight - 370.0f));

    page.setSize (500, 300);
    page.elapsed = 3.0f;
    page.scroll = 1.0e6f;   // every line scrolled away: only the footer is drawn in its band
    EXPECT_GT (footerWidth (renderPage (page)), shortFooter + 25) << "the footer offers scrolling";
    page.table = velk::morvast::ui::entries;
    page.setSize (1180, 760);
    EXPECT_NEAR (footerWidth (renderPage (page)), shortFooter, 2);
}

// The page's only way out, "CLICK OR ESC = CLOSE", is as legible as the window's secondary text once it
// has faded in: its brightest stroke stands at 5 : 1 or more against the ground beside it (it stood at
// about 1.9 : 1).
TEST (ThanksPage, TheWayOutIsLegible)
{
    EditorRig rig;
    auto& page = shown (rig);
    for (const float elapsed : { 3.0f, 47.0f })   // the glow drifts: two places of it
    {
        page.elapsed = elapsed;
        const auto image = renderPage (page);
        velk::test::saveScreenshot (image, "credits-" + juce::String ((int) elapsed) + ".png");
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const int h = image.getHeight();
        float best = 1.0f;
        int top = h, bottom = 0;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto ground = data.getPixelColour (x, h - 27);
            for (int y = h - 26; y < h - 4; ++y)
            {
                const float ratio = velk::morvast::ui::contrast (data.getPixelColour (x, y), ground);
                best = std::max (best, ratio);
                if (ratio > 2.0f)
                {
                    top = std::min (top, y);
                    bottom = std::max (bottom, y + 1);
                }
            }
        }
        EXPECT_GE (best, 5.0f) << elapsed;
        EXPECT_GT (bottom - top, 4) << "the hint is there";
    }
}

// RETURN, ESC and SPACE close the page and stop its timer, only with no modifier; other keys pass on.
TEST (ThanksPage, ClosingKeys)
{
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;
    struct Row
    {
        const char* name;
        juce::KeyPress k;
        bool used, closes;
    };
    const Row rows[] = {
        { "return", key (juce::KeyPress::returnKey), true, true },
        { "esc", key (juce::KeyPress::escapeKey), true, true },
        { "space", key (juce::KeyPress::spaceKey), true, true },
        { "ctrl space", key (juce::KeyPress::spaceKey, ctrl), false, false },
        { "shift esc", key (juce::KeyPress::escapeKey, shift), false, false },
        { "alt return", key (juce::KeyPress::returnKey, alt), false, false },
        { "ctrl down", key (juce::KeyPress::downKey, ctrl), false, false },
        { "a letter", juce::KeyPress ('q', {}, 'q'), false, false },
        { "a digit", juce::KeyPress ('3', {}, '3'), false, false },
    };
    for (const auto& row : rows)
    {
        EditorRig rig;
        auto& page = shown (rig);
        int closes = 0;
        auto installed = page.onClose;
        ASSERT_TRUE (installed);
        page.onClose = [&] { ++closes; installed(); };
        EXPECT_EQ (page.keyPressed (row.k), row.used) << row.name;
        EXPECT_EQ (closes, row.closes ? 1 : 0) << row.name;
        EXPECT_EQ (page.isVisible(), ! row.closes) << row.name;
        EXPECT_EQ (page.isTimerRunning(), ! row.closes) << row.name;
    }
}

// A click anywhere, with any button, closes the page; a page closed by any way stops its timer.
TEST (ThanksPage, ClickClosesAndHidingStopsTheTimer)
{
    for (auto mods : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
    {
        EditorRig rig;
        auto& page = shown (rig);
        page.mouseUp (at (page, { 900.0f, 700.0f }, mods));
        EXPECT_FALSE (page.isVisible());
        EXPECT_FALSE (page.isTimerRunning());
    }
    EditorRig rig;
    auto& page = shown (rig);
    page.onClose = nullptr;   // a closer of nobody's: the click still stops the timer
    page.mouseUp (at (page, { 10.0f, 10.0f }));
    EXPECT_FALSE (page.isTimerRunning());
    page.showOver (rig.e().content);
    page.setVisible (false);
    EXPECT_FALSE (page.isTimerRunning());
}

// The page ticks at 33 ms while the lines fade in, then at 66 ms; every tick moves the clock on.
TEST (ThanksPage, TimerSlowsAfterTheFade)
{
    EditorRig rig;
    auto& page = shown (rig);
    EXPECT_EQ (page.getTimerInterval(), 33);
    int ticks = 0;
    while (page.elapsed <= 3.0f)
    {
        EXPECT_EQ (page.getTimerInterval(), 33) << page.elapsed;
        page.timerCallback();
        ++ticks;
    }
    EXPECT_EQ (ticks, 91);   // 91 x 33 ms is the first past 3 s
    EXPECT_EQ (page.getTimerInterval(), 66);
    const float before = page.elapsed;
    page.timerCallback();
    EXPECT_NEAR (page.elapsed - before, 0.066f, 1e-5f);
    EXPECT_EQ (page.getTimerInterval(), 66);

    // Shown again, it starts from the beginning at the fast rate.
    page.scroll = 5.0f;
    rig.e().showCredits();
    EXPECT_EQ (page.elapsed, 0.0f);
    EXPECT_EQ (page.scroll, 0.0f);
    EXPECT_EQ (page.getTimerInterval(), 33);
}

// The pointer over a packed name lights it; the page repaints only when what is lit changes.
TEST (ThanksPage, HoverRepaintsOnChange)
{
    EditorRig rig;
    auto& page = shown (rig);
    LongTable many (20);
    page.table = many.rows;
    page.build (1180.0f, 760.0f);
    page.elapsed = 3.0f;

    int firstName = -1;
    for (int i = 0; i < (int) page.items.size(); ++i)
        if (page.items[(size_t) i].style == ThanksPage::packed)
        {
            firstName = i;
            break;
        }
    ASSERT_GE (firstName, 0);
    const auto name = page.items[(size_t) firstName].area;
    const auto dark = renderPage (page);

    auto* counter = new RepaintCounter();
    page.setCachedComponentImage (counter);   // the page owns it from here
    struct Row
    {
        const char* name;
        juce::Point<float> where;   // none: the pointer leaves the page
        bool leaves;
        int hovered, repaints;
    };
    const Row rows[] = {
        { "onto a name", name.getCentre(), false, firstName, 1 },
        { "within it", name.getCentre().translated (3.0f, 1.0f), false, firstName, 0 },
        { "its top-left corner", name.getTopLeft(), false, firstName, 0 },
        { "off to the ground", { 5.0f, 5.0f }, false, -1, 1 },
        { "on the ground", { 8.0f, 6.0f }, false, -1, 0 },
        { "leaving unlit", {}, true, -1, 0 },
        { "back onto it", name.getCentre(), false, firstName, 1 },
        { "leaving lit", {}, true, -1, 1 },
    };
    for (const auto& row : rows)
    {
        counter->count = 0;
        if (row.leaves)
            page.mouseExit (at (page, { -1.0f, -1.0f }));
        else
            page.mouseMove (at (page, row.where));
        EXPECT_EQ (page.hovered, row.hovered) << row.name;
        EXPECT_EQ (counter->count, row.repaints) << row.name;
    }

    // Scrolled by a row, the lit name is the one of the next row under the pointer.
    page.scroll = name.getHeight();
    page.mouseMove (at (page, name.getCentre()));
    int below = -1;
    for (int i = 0; i < (int) page.items.size(); ++i)
        if (page.items[(size_t) i].area.contains (name.getCentre().translated (0.0f, name.getHeight())))
            below = i;
    ASSERT_GT (below, firstName);
    EXPECT_EQ (page.items[(size_t) below].style, ThanksPage::packed);
    EXPECT_EQ (page.hovered, below);
    page.scroll = 0.0f;

    page.mouseMove (at (page, name.getCentre()));
    const auto lit = renderPage (page);
    EXPECT_GT (brightest (lit, name.toNearestInt()), brightest (dark, name.toNearestInt()) + 10);
    page.setCachedComponentImage (nullptr);
}

// Shown twice over the same host, the page is one child, on top, keeps a closer given to it, and
// starts over.
TEST (ThanksPage, ShowOverTwice)
{
    EditorRig rig;
    auto& page = rig.e().thanksPage;
    auto& host = rig.e().content;
    EXPECT_FALSE (page.isVisible());
    EXPECT_EQ (page.getParentComponent(), nullptr);

    int closes = 0;
    page.onClose = [&] { ++closes; page.setVisible (false); };
    for (int show = 0; show < 2; ++show)
    {
        page.showOver (host);
        page.elapsed = 2.0f;
        page.scroll = 3.0f;
        page.showOver (host);
        EXPECT_EQ (page.getParentComponent(), &host);
        EXPECT_EQ (host.getIndexOfChildComponent (&page), host.getNumChildComponents() - 1);
        int copies = 0;
        for (auto* child : host.getChildren())
            copies += child == &page ? 1 : 0;
        EXPECT_EQ (copies, 1);
        EXPECT_TRUE (page.isVisible());
        EXPECT_EQ (page.getBounds(), host.getLocalBounds());
        EXPECT_EQ (page.elapsed, 0.0f);
        EXPECT_EQ (page.scroll, 0.0f);
        EXPECT_TRUE (page.isTimerRunning());
        page.mouseUp (at (page, { 1.0f, 1.0f }));
        EXPECT_EQ (closes, show + 1);
        EXPECT_FALSE (page.isVisible());
    }
    EXPECT_FALSE (page.items.empty()) << "closing keeps the layout";
}
