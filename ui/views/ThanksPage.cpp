/*
 * Lays a table of credits out as positioned text items and paints them as engraved lines that fade
 * in over a glowing ground. showOver() sizes the page, which reaches build() through resized();
 * build() fills items and contentHeight, and painting, scrolling and hover then read those. The
 * timer advances elapsed, from which paint() derives both the fade and the glow's place, so both
 * stand still while it is stopped. Item areas stay in unscrolled coordinates, and scroll is
 * subtracted when drawing and hit testing.
 */
#include "ui/views/ThanksPage.h"

#include "ui/look/Legible.h"

#include <algorithm>
#include <cmath>

#include "sound/UpperCase.h"

namespace velk::morvast::ui
{

namespace
{
constexpr float footerBand = 30.0f;   // the bottom strip kept for the footer line

const juce::Colour groove { 0xFF56544E };
const juce::Colour groundTop { 0xFF161615 }, groundBottom { 0xFF0C0C0B };
const juce::Colour glow { 0x12FFF4DC };

juce::Colour baseColour (ThanksPage::Style style)
{
    switch (style)
    {
        case ThanksPage::detail: return juce::Colour (0xFF8A877E);
        case ThanksPage::heading: return juce::Colour (0xFF56544E);
        case ThanksPage::credit:
        case ThanksPage::packed: break;
    }
    return juce::Colour (0xFFDCD8CC);
}

juce::String textOf (const char* utf8)
{
    // A null text becomes an empty string, and the rest is decoded as UTF-8, which the plain const
    // char* constructor of juce::String would not do.
    return utf8 == nullptr ? juce::String() : juce::String::fromUTF8 (utf8);
}

// Lays out one table at one name size; `y` runs down the page.
struct Layout
{
    // The initialisers follow the declaration order of the members below: s must stay declared
    // before y and gap, which are computed from it. Clearing the caller's items here lets build()
    // start afresh at each size it tries.
    Layout (std::vector<ThanksPage::Item>& out, float pageWidth, float band, float bandLeft, float nameSize)
        : items (out), width (pageWidth), maxW (band), left (bandLeft), s (nameSize / 17.0f), y (34.0f * s),
          nameFont (ThanksPage::engraved (nameSize, 0.1f)), gap (30.0f * s), rowHeight (1.75f * nameSize)
    {
        items.clear();
    }

    std::vector<ThanksPage::Item>& items;
    float width, maxW, left, s, y;
    float order = 0.0f;
    juce::Font nameFont;
    float gap, rowHeight;
    std::vector<juce::String> row;
    float rowWidth = 0.0f;

    // Every line is centred on the page; a width outside (0, maxW] takes the whole band.
    void add (const juce::String& text, const juce::Font& font, float height, ThanksPage::Style style, float w)
    {
        // A width of 600 is kept in a band of 1100, but in a band of 420 the item gets 420.
        const float itemW = (w > 0.0f && w <= maxW) ? w : maxW;
        items.push_back ({ text, font, { (width - itemW) / 2.0f, y, itemW, height }, style, order });
        order += 1.0f;
        y += height;
    }

    // Turns the collected names into one centred row and moves y below it; an empty row takes no
    // height. rowWidth is left alone, so the caller resets it.
    void flush()
    {
        if (row.empty())
            return;
        float sum = 0.0f;
        for (auto& name : row)
            sum += nameFont.getStringWidthFloat (name);
        // Two names 100 and 60 wide with a gap of 30 take 190, so in a band of 1100 they start 455
        // from its left edge.
        float x = (maxW - ((float) (row.size() - 1) * gap + sum)) / 2.0f + left;
        for (auto& name : row)
        {
            const float tw = nameFont.getStringWidthFloat (name);
            // The box is 2 wider than the name on each side, while x advances by the bare name and
            // gap so the spacing stays even.
            items.push_back ({ name, nameFont, { x - 2.0f, y, tw + 4.0f, rowHeight }, ThanksPage::packed, order });
            order += 1.0f;
            x += tw + gap;
        }
        y += rowHeight;
        row.clear();
    }
};
} // namespace

ThanksPage::ThanksPage()
{
    setWantsKeyboardFocus (true);
}

ThanksPage::~ThanksPage() = default;

juce::Font ThanksPage::engraved (float height, float kerning)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain)
        .withExtraKerningFactor (kerning);
}

// Computed on the first call and then shared, which holds because every input is a constant.
juce::Colour ThanksPage::hintColour()
{
    // The page's only way out is said in secondary text, as legible as the window's own: against the
    // lightest the ground gets (its top under the full glow), wherever the footer happens to lie.
    static const auto colour = reachContrast (baseColour (detail), groundTop.overlaidWith (glow), 5.0f);
    return colour;
}

juce::Font ThanksPage::hintFont() { return engraved (13.0f, 0.08f); }

float ThanksPage::fade (float elapsedSeconds, float order)
{
    // Order 0 fades from 0.25 s to 0.85 s; order 10 starts at 0.43 s and is complete at 1.03 s.
    return std::clamp ((elapsedSeconds - 0.25f - 0.018f * order) / 0.6f, 0.0f, 1.0f);
}

void ThanksPage::showOver (juce::Component& host)
{
    if (getParentComponent() != &host)
        host.addChildComponent (this);
    // This default is installed only when the owner has set no handler. An owner's own onClose
    // replaces it and so has to hide the page itself.
    if (! onClose)
        onClose = [this] {
            stopTimer();
            setVisible (false);
        };
    // Reaches build() through resized() only if the size differs from the last one; otherwise the
    // items already laid out are shown again.
    setBounds (host.getLocalBounds());
    setVisible (true);
    scroll = 0.0f;
    elapsed = 0.0f;
    // Also brings the rate back to 33 ms after an earlier show had slowed it to 66.
    startTimer (33);
    // Takes the keyboard focus too, without which keyPressed() would not see ESC or the arrow
    // keys.
    toFront (true);
}

// Repeats the whole layout at name sizes 17, 16.5 and so on down to 11, and stops at the first
// that fits above the footer. Names and gaps shrink with the size, while headings and details keep
// theirs. The built-in table is about 635 high at size 17 and 480 at size 11; what is still too
// tall then is scrolled. A page without area keeps its previous items.
void ThanksPage::build (float W, float H)
{
    if (W <= 0.0f || H <= 0.0f)
        return;

    const float avail = H - footerBand;
    const float maxW = std::min (1100.0f, W - 80.0f);
    const float left = (W - maxW) / 2.0f;

    for (float F = 17.0f;; F -= 0.5f)
    {
        Layout l (items, W, maxW, left, F);
        const float s = l.s;
        l.add ("THANK YOU", engraved (12.0f, 0.5f), 18.0f, heading, 0.0f);
        l.add (product + " and what it is made with.", engraved (11.5f, 0.05f), 18.0f, detail, 0.0f);
        l.y += 22.0f * s;

        for (const auto& entry : table)
        {
            const auto text = textOf (entry.text);
            if (entry.kind == 1)
            {
                const auto name = upperCase (text);
                const float tw = l.nameFont.getStringWidthFloat (name);
                // A name that would overrun the band starts a new row. The test for an empty row
                // lets a name wider than the band have a row to itself instead of flushing
                // nothing.
                if (! l.row.empty() && l.rowWidth + l.gap + tw > maxW)
                {
                    l.flush();
                    l.rowWidth = 0.0f;
                }
                l.rowWidth += tw + (l.row.empty() ? 0.0f : l.gap);
                l.row.push_back (name);
                continue;
            }

            // Names still waiting belong above this entry, so they are placed before y moves on.
            l.flush();
            const auto more = textOf (entry.detail);
            if (entry.kind == 4)
            {
                l.add (upperCase (text), engraved (2.1f * F, 0.22f), 2.6f * F, credit, 0.0f);
                // A long detail gets room to wrap: the built-in lead text has 111 characters and
                // so takes 38, where a shorter one takes 20.
                l.add (more, engraved (13.0f, 0.0f), more.length() >= 91 ? 38.0f : 20.0f, detail, 600.0f);
            }
            else if (entry.kind == 0)
            {
                l.y += 18.0f * s;
                l.add (text, engraved (10.5f, 0.6f), 20.0f, heading, 0.0f);
                l.y += 8.0f * s;
            }
            else
            {
                l.y += 34.0f * s;
                l.add (upperCase (text), engraved (1.15f * F, 0.16f), 1.9f * F, credit, 0.0f);
                l.add (more, engraved (13.0f, 0.0f), 20.0f, detail, 600.0f);
            }
            l.rowWidth = 0.0f;
        }
        l.flush();
        contentHeight = l.y + 24.0f * s;

        if (F <= 11.0f || contentHeight <= avail)
            break;
    }

    // Short content is centred above the footer. contentHeight keeps its value, so maxScroll()
    // stays 0.
    if (contentHeight < avail)
        for (auto& item : items)
            item.area.translate (0.0f, (avail - contentHeight) / 2.0f);

    // A resize can shorten the scroll range, so the old position is brought back into it.
    scroll = std::clamp (scroll, 0.0f, maxScroll());
}

float ThanksPage::maxScroll() const
{
    return std::max (0.0f, contentHeight - ((float) getHeight() - footerBand));
}

void ThanksPage::scrollTo (float value)
{
    scroll = std::clamp (value, 0.0f, maxScroll());
    repaint();
}

void ThanksPage::close()
{
    stopTimer();
    if (onClose)
        onClose();
}

void ThanksPage::resized()
{
    build ((float) getWidth(), (float) getHeight());
}

void ThanksPage::visibilityChanged()
{
    if (! isVisible())
        stopTimer();
}

void ThanksPage::timerCallback()
{
    const int period = getTimerInterval();
    // Adds the timer's nominal interval, not measured time, so the glow keeps its speed when the
    // interval changes.
    elapsed += (float) period / 1000.0f;
    repaint();
    // Once every line has faded in, the glow drifts on at half the rate.
    if (elapsed > 3.0f && period < 60)
        startTimer (66);
}

void ThanksPage::paint (juce::Graphics& g)
{
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    const auto whole = getLocalBounds().toFloat();

    g.setGradientFill (juce::ColourGradient::vertical (groundTop, 0.0f, groundBottom, H));
    g.fillRect (whole);

    // The glow's centre swings between 8 % and 92 % of the width, once in about 90 s, starting
    // from the middle.
    const float gx = (0.5f + 0.42f * std::sin (0.07f * elapsed)) * W;
    g.setGradientFill (juce::ColourGradient (glow, gx, 0.35f * H, glow.withAlpha ((juce::uint8) 0), gx + 0.55f * W,
                                             0.35f * H, true));
    g.fillRect (whole);

    for (float fraction : { 0.25f, 0.5f, 0.75f })
    {
        const int x = juce::roundToInt (fraction * W);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
        g.fillRect (x, 0, 1, getHeight());
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x06));
        g.fillRect (x + 1, 0, 1, getHeight());
    }

    for (int i = 0; i < (int) items.size(); ++i)
    {
        const auto& item = items[(size_t) i];
        const float ys = item.area.getY() - scroll;
        if (ys + item.area.getHeight() < 0.0f || ys > H)
            continue;
        const float a = fade (elapsed, item.order);
        if (a <= 0.0f)
            continue;

        float factor;
        if (item.style == packed && i == hovered)
            factor = 1.25f;
        else
        {
            // Lines brighten as the glow passes: p is 1 at its centre and 0 half a page away,
            // giving factors from 1.06 down to 0.86.
            const float p = std::clamp (1.0f - std::abs (item.area.getCentreX() - gx) / (0.5f * W), 0.0f, 1.0f);
            factor = 0.86f + 0.2f * p;
        }
        const auto base = baseColour (item.style);
        const auto face = base.withBrightness (std::min (1.0f, base.getBrightness() * factor));

        const juce::Rectangle<int> r (juce::roundToInt (item.area.getX()), juce::roundToInt (ys),
                                      juce::roundToInt (item.area.getWidth()), juce::roundToInt (item.area.getHeight()));
        g.setFont (item.font);
        auto draw = [&] (juce::Colour c, juce::Rectangle<int> at) {
            g.setColour (c);
            g.drawFittedText (item.text, at, juce::Justification::centred, 3, 0.9f);
        };
        // A dark copy one pixel up and a light one a pixel down make the text look cut in; the
        // face goes last, on top of both.
        draw (juce::Colours::black.withAlpha (0.75f * a), r.translated (0, -1));
        draw (juce::Colours::white.withAlpha (0.05f * a), r.translated (0, 1));
        draw (face.withAlpha (a), r);

        if (item.style == heading)
        {
            const float tw = item.font.getStringWidthFloat (item.text);
            const float cx = item.area.getCentreX();
            const float ry = ys + item.area.getHeight() / 2.0f;
            g.setColour (groove.withAlpha (0.6f * a));
            // Each rule is 56 long and ends 18 from the text, so the left one starts 18 + 56 = 74
            // before it.
            g.fillRect (cx - tw / 2.0f - 74.0f, ry, 56.0f, 1.0f);
            g.fillRect (cx + tw / 2.0f + 18.0f, ry, 56.0f, 1.0f);
        }
    }

    g.setFont (hintFont());
    g.setColour (hintColour().withAlpha (std::clamp (elapsed - 1.5f, 0.0f, 1.0f)));
    g.drawText (contentHeight > H - footerBand ? "SCROLL = MOVE   CLICK OR ESC = CLOSE" : "CLICK OR ESC = CLOSE",
                juce::Rectangle<float> (0.0f, H - 24.0f, W, 16.0f), juce::Justification::centred, true);
}

void ThanksPage::mouseMove (const juce::MouseEvent& e)
{
    int found = -1;
    // Only packed names react to the pointer, and their areas are shifted by scroll to match what
    // is painted.
    for (int i = 0; i < (int) items.size(); ++i)
        if (items[(size_t) i].style == packed && items[(size_t) i].area.translated (0.0f, -scroll).contains (e.position))
            found = i;
    if (found != hovered)
    {
        hovered = found;
        repaint();
    }
}

void ThanksPage::mouseExit (const juce::MouseEvent&)
{
    if (hovered >= 0)
    {
        hovered = -1;
        repaint();
    }
}

void ThanksPage::mouseUp (const juce::MouseEvent&)
{
    close();
}

void ThanksPage::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive deltaY moves back toward the top; 0.5 is 80 pixels.
    scrollTo (scroll - 160.0f * wheel.deltaY);
}

bool ThanksPage::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent components, so shortcuts with a
    // modifier still reach the window.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey || code == juce::KeyPress::spaceKey)
    {
        close();
        return true;
    }
    float step = 0.0f;
    if (code == juce::KeyPress::upKey)
        step = -120.0f;
    else if (code == juce::KeyPress::downKey)
        step = 120.0f;
    else if (code == juce::KeyPress::pageUpKey)
        step = -500.0f;
    else if (code == juce::KeyPress::pageDownKey)
        step = 500.0f;
    else
        return false;
    scrollTo (scroll + step);
    return true;
}

} // namespace velk::morvast::ui
