/*
 * Draws the bench, with the striker's column, BODY A, the wire and BODY B, and turns clicks and
 * dropped files into callbacks. It owns no sound state: what it shows is fetched through getBuild
 * and getView, and what the user does leaves through onStrike, onRelease, onSpot, onMenu and
 * onDrop. To keep a ringing body cheap, shownFrom() boils a frame down to the values that can be
 * seen, changedAreas() compares two such frames, and repaintChanges() is handed the last one
 * shown. Painting and comparing share modeBars() and the same rectangles, so a change of layout
 * has to be made in both, and in the pointer's hit tests too.
 */
#include "ui/views/BenchView.h"
#include "ui/widgets/RepaintChanges.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/look/ClipPainting.h"
#include "ui/look/LookAndFeel.h"
#include "ui/widgets/PopupClick.h"
#include "ui/look/Skin.h"

namespace velk::morvast::ui
{
namespace
{
// The instrument's fonts come from its look and feel; a view painted under another one (a bare test,
// a host's own window) falls back to the framework's default typeface at the same height.
const LookAndFeel* ourLook (juce::LookAndFeel& candidate)
{
    // Gives null for any other look and feel. The three font helpers below accept that null, so
    // callers pass the result on without testing it.
    return dynamic_cast<const LookAndFeel*> (&candidate);
}

juce::Font headingFont (const LookAndFeel* look, float h) { return look != nullptr ? look->heading (h) : juce::Font (h); }
juce::Font textFont (const LookAndFeel* look, float h) { return look != nullptr ? look->font (h) : juce::Font (h); }
juce::Font dataFont (const LookAndFeel* look, float h) { return look != nullptr ? look->data (h) : juce::Font (h); }

// Asked for again in each paint, so a change of skin takes effect with the next one.
const Palette& palette() { return currentPalette(); }

// A value that is not finite gives 0, an infinite one too: std::clamp alone would let a NaN
// through into the colours and sizes.
float clamp01 (float v) { return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f; }

// The index is the striker's type number, which also picks the figure in paintStriker, so the
// words and the switch's cases must keep the same order.
const char* const strikerWords[] = { "HIT", "MALLET", "SCRAPE", "BOW", "BREATH", "DROP", "TOUCH" };
const char* const wireWords[] = { "LEAN", "SYMPATHY", "BUZZ" };

// The striker's colour: it flashes toward the accent while it acts.
juce::Colour strikerColour (const Palette& P, bool on, float strike)
{
    // Off, the colour is half-transparent grey and the mix below stays at 0, so a strike does not
    // flash it. On, a strike of 0.5 gives the colour halfway to the accent.
    const auto base = on ? P.text : P.dimText.withAlpha ((juce::uint8) 0x80);
    return base.interpolatedWith (P.accent, on ? clamp01 (strike) : 0.0f);
}

int hardPercent (float hardness)
{
    // A hardness that is not a number shows as 0 rather than as whatever the cast would make of it.
    const float hard = std::isfinite (hardness) ? std::clamp (hardness, -10.0f, 10.0f) : 0.0f;
    // 0.37 shows as 37. The limit of 10 either way keeps the result within 1000 per cent, well
    // inside an int.
    return juce::roundToInt (100.0f * hard);
}

// A body's lamp (paintSpots) is a 12 px square whose left edge lies this far left of the body's right
// edge; the body's title ends a little before it.
constexpr float lampFromRight = 19.0f;
// The 19 comes from paintSpots: BODY A ends at hw + 140 and its lamp starts at hw + 121; BODY B
// ends at 2 * hw + 200 and its lamp starts at 2 * hw + 181. If a lamp moves, that number must
// follow.
constexpr float titleGap = 6.0f;

// log2 (16000 / 30): the axis spans about nine octaves.
constexpr float axisOctaves = 9.058893f;
} // namespace

BenchView::BenchView() = default;
BenchView::~BenchView() = default;

// Judges the path's text alone and does not ask whether the file exists or can be read. The drag
// and the drop both use it, so they agree on what is welcome.
bool BenchView::isAcceptedFile (const juce::String& path)
{
    // Only whole paths: a relative one would be read against whatever the working folder happens to be.
    return juce::File::isAbsolutePath (path) && juce::File (path).hasFileExtension (acceptedExtensions);
}

int BenchView::bodyAt (int x, int y) const
{
    // With bodies 200 px wide, A covers x 140 to 339 and B 400 to 599, with the wire's 60 px
    // between them. The top 30 px and the bottom 26 belong to neither. B is reported even while
    // the wire is off, so a recording can be dropped there first.
    const int hw = bodyWidth(), h = getHeight();
    if (y < 30)
        return -1;
    if (x >= 140 && x < hw + 140 && y < h - 26)
        return 0;
    if (x >= hw + 200 && x < 2 * hw + 200 && y < h - 26)
        return 1;
    return -1;
}

float BenchView::velocityAt (float y) const
{
    // The higher the press, the harder the strike. In a view 256 px high the span is 200: y 30
    // gives 1.2, cut to 1; y 130 gives 0.7; the lower edge, y 230, gives 0.2. The added 0.2 makes
    // the top fifth of the body a full strike.
    const float span = (float) (getHeight() - 56);
    // A view too low to have a body would divide by zero or turn the scale over, so it strikes at
    // full.
    if (span <= 0.0f)
        return 1.0f;
    return std::clamp (1.0f - (y - 30.0f) / span + 0.2f, 0.15f, 1.0f);
}

float BenchView::axisPosition (float hz, float width)
{
    // Equal steps are equal intervals: 30 Hz lies at 0, 16000 Hz at the full width, and 480 Hz,
    // four octaves up, at 4 / 9.06 or about 0.44 of it. Zero, a negative frequency and a NaN fail
    // the comparison and land on the left edge.
    const float p = hz > 0.0f ? std::clamp (std::log2 (hz / 30.0f) / axisOctaves, 0.0f, 1.0f) : 0.0f;
    return p * width;
}

// Pointer --------------------------------------------------------------------------------------------

void BenchView::mouseDown (const juce::MouseEvent& e)
{
    const int x = e.x, y = e.y, hw = bodyWidth(), h = getHeight();
    const bool popup = isPopupClick (e);
    // The lamps are drawn 12 px high from y 37; the target reaches 4 px further on either side,
    // here and in the x ranges below.
    const bool spotRow = y >= 33 && y < 53;

    // The spots switch their module; a right click on the wire's spot, which lies inside BODY B, is
    // BODY B's menu.
    const auto spot = [&] (int index) {
        // The callback goes first, so that the repaint reads the build as the callback left it.
        if (onSpot)
            onSpot (index);
        repaint();
    };
    // The lamps are tested before the bodies because two of them lie on a body: taken later, a
    // click on one would strike instead.
    if (spotRow && ! popup && x >= 107 && x < 127)
        return spot (0);
    if (spotRow && ! popup && x >= hw + 117 && x < hw + 137)
        return spot (1);
    if (spotRow && ! popup && x >= 2 * hw + 177 && x < 2 * hw + 197)
        return spot (2);
    // The tests below check just the lower edge of a body, so this line is what keeps the strip
    // above them from striking.
    if (y < 30)
        return;

    // The same rectangles as in bodyAt, which answers for file drags; the two must stay equal.
    int body = -1;
    if (x >= 140 && x < hw + 140 && y < h - 26)
        body = 0;
    else if (x >= hw + 200 && x < 2 * hw + 200 && y < h - 26)
        body = 1;
    if (body < 0)
        return;

    // A menu click returns before heldBody is set, so letting go of it sends no release.
    if (popup)
    {
        if (onMenu)
            onMenu (body, { x, y });
        return;
    }
    // Remembered so that the release reaches the body that was struck, even when the pointer has
    // left it by then.
    heldBody = body;
    if (onStrike)
        onStrike (body, velocityAt (e.position.y));
}

void BenchView::mouseUp (const juce::MouseEvent&)
{
    // Cleared before the callback runs, so one press gives at most one release. A press that
    // struck nothing left -1 here and ends silently.
    const int body = heldBody;
    heldBody = -1;
    if (body >= 0 && onRelease)
        onRelease (body);
}

// File drops ------------------------------------------------------------------------------------------

bool BenchView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One usable file among several is enough, as filesDropped looks for the first that qualifies.
    return std::any_of (files.begin(), files.end(), [] (const juce::String& f) { return isAcceptedFile (f); });
}

void BenchView::fileDragMove (const juce::StringArray&, int x, int y)
{
    // Drag moves arrive in a stream, so the view repaints just when the body under the pointer
    // changes.
    const int body = bodyAt (x, y);
    if (body != hoverBody)
    {
        hoverBody = body;
        repaint();
    }
}

void BenchView::fileDragExit (const juce::StringArray&)
{
    hoverBody = -1;
    repaint();
}

void BenchView::filesDropped (const juce::StringArray& files, int x, int y)
{
    const int body = std::max (0, bodyAt (x, y));   // anywhere off BODY B is BODY A
    // A drop ends the drag without a call to fileDragExit, so the highlight has to be taken off
    // here.
    hoverBody = -1;
    repaint();
    for (const auto& path : files)
        if (isAcceptedFile (path))
        {
            // One drop hands over one file: the loop ends at the first accepted path, and the rest
            // of the list is ignored.
            if (onDrop)
                onDrop (body, juce::File (path));
            return;
        }
}

// Painting --------------------------------------------------------------------------------------------

void BenchView::drawBody (juce::Graphics& g, juce::Rectangle<float> area, const Part* part, const juce::String& name,
                          const juce::String& text, const juce::String& letter, bool on, const float (&levels)[32],
                          const float (&hz)[32], bool hover)
{
    const auto& P = palette();
    const auto* look = ourLook (juce::LookAndFeel::getDefaultLookAndFeel());
    const auto dim = dimTextOnPanel();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (P.well);
    g.fillRect (area);
    g.setColour (hover ? P.accent : P.outline);
    drawOutline (g, area, hover ? 2.0f : 1.0f);

    // The plot's inner area, with 10 px at the sides and 28 above and below for the texts.
    // modeBars works out the same numbers for itself; if one changes without the other, the bars
    // leave their grid. The zero limits keep a very small view from negative sizes.
    const float gx = x + 10.0f, gy = y + 28.0f, gw = std::max (0.0f, w - 20.0f), gh = std::max (0.0f, h - 56.0f);
    // Ten upright lines cut the axis into nine equal parts, about an octave apiece. Their places
    // are cut to whole pixels so that the hairlines stay sharp.
    g.setColour (P.text.withAlpha ((juce::uint8) 0x14));
    if (gh > 0.0f)
        for (int k = 0; k <= 9; ++k)
            g.fillRect ((float) (int) (gx + (float) k * gw / 9.0f), gy, 1.0f, gh);
    if (gw > 0.0f)
        g.fillRect (gx, (float) (int) (gy + gh), gw, 1.0f);

    const auto bars = modeBars (area, part, on, levels, hz);
    for (int i = 0; i < bars.count; ++i)
    {
        const auto& bar = bars.bar[(size_t) i];
        g.setColour (juce::Colour (bar.colour));
        // A ringing mode is a 2 px core under an 8 px veil of the accent. The veil is the widest
        // thing drawn for a bar, and changedAreas counts on those 4 px either side.
        if (bar.lit)
        {
            g.fillRect (bar.x - 1.0f, bar.top, 2.0f, bar.height);
            g.setColour (juce::Colour (bar.glow));
            g.fillRect (bar.x - 4.0f, bar.top, 8.0f, bar.height);
        }
        else
        {
            g.fillRect (bar.x - 0.5f, bar.top, 1.0f, bar.height);
        }
    }

    // Text costs the most to draw and a ring repaints only bars: the title, the description and the
    // axis' ends are drawn where the repaint reaches them. A long title is squeezed a little, then cut
    // short, before it reaches the body's lamp, as a plate's heading is before its edge.
    const float room = std::max (0.0f, x + w - lampFromRight - titleGap - gx);
    const juce::Rectangle<float> titleArea (gx, y + 6.0f, room, 16.0f);
    if (touches (g, titleArea))
    {
        const juce::String title = "BODY " + letter + "   " + name;
        auto titleFont = headingFont (look, 11.0f);
        // With 180 px of room, a title 200 px wide is squeezed to 0.9. One 400 px wide would need
        // 0.45 but stops at 0.6, and drawText ends it with dots.
        const float titleWidth = titleFont.getStringWidthFloat (title);
        if (titleWidth > room && room > 0.0f)
            titleFont.setHorizontalScale (titleFont.getHorizontalScale() * std::max (0.6f, room / titleWidth));
        g.setFont (titleFont);
        g.setColour (on ? P.text : dim);
        g.drawText (title, titleArea, juce::Justification::centredLeft, true);
    }

    const auto small = dataFont (look, 9.0f);
    // The text for a body that is off can name BODY A outright, because B is drawn here just while
    // the wire is on and is passed as on.
    const juce::Rectangle<int> description ((int) gx, (int) (y + h - 22.0f), (int) gw, 16);
    if (touches (g, description.toFloat()))
    {
        g.setFont (small);
        g.setColour (dim);
        g.drawFittedText (on ? text : juce::String ("BODY A OFF: THE STRIKER ALONE"), description,
                          juce::Justification::centredLeft, 1, 0.8f);
    }
    // This early return skips the axis' labels, so anything added to the body has to be drawn
    // before it.
    if (! touches (g, { gx, gy + gh - 12.0f, gw, 12.0f }))
        return;
    const float low = small.getStringWidthFloat ("LOW"), high = small.getStringWidthFloat ("HIGH");
    // Patches of the ground colour go over the bars and under the words, so that LOW and HIGH stay
    // readable where low or high modes stand.
    g.setColour (P.well.withAlpha ((juce::uint8) 0xD9));
    g.fillRect (gx, gy + gh - 12.0f, low + 6.0f, 12.0f);
    g.fillRect (gx + gw - high - 6.0f, gy + gh - 12.0f, high + 6.0f, 12.0f);
    g.setColour (dim);
    const juce::Rectangle<float> labels (gx + 3.0f, gy + gh - 12.0f, std::max (0.0f, gw - 6.0f), 12.0f);
    g.drawText ("LOW", labels, juce::Justification::centredLeft, false);
    g.drawText ("HIGH", labels, juce::Justification::centredRight, false);
}

BenchView::Bars BenchView::modeBars (juce::Rectangle<float> area, const Part* part, bool on,
                                     const float (&levels)[32], const float (&hz)[32])
{
    Bars bars;
    // Without a part the result has no bars, and the body is drawn with its grid alone.
    if (part == nullptr || part->numModes <= 0)
        return bars;
    const auto& P = palette();
    const float gx = area.getX() + 10.0f, gy = area.getY() + 28.0f;
    const float gw = std::max (0.0f, area.getWidth() - 20.0f), gh = std::max (0.0f, area.getHeight() - 56.0f);
    // Limits a part that claims more modes than its arrays hold.
    const int count = std::min (part->numModes, Part::maxModes);
    // The voice's own frequency counts when it is above 0. Otherwise the part's is used: a
    // fundamental of 200 Hz and a ratio of 2.5 put the bar at 500 Hz.
    for (int i = 0; i < count; ++i)
    {
        // A mode that is not a number (a damaged part, a voice gone wrong) has no place on the axis.
        const float f = hz[i] > 0.0f ? hz[i] : part->fundamental * part->ratio[i];
        const float amp = part->amp[i], decay = part->decay[i];
        if (! std::isfinite (f) || ! std::isfinite (amp) || ! std::isfinite (decay))
            continue;

        // The root lifts quiet modes so that they can be seen: an amplitude of 0 still gives 15 %
        // of the height, 0.25 gives 57.5 % and 1 the whole.
        const float H = (0.15f + 0.85f * std::sqrt (std::clamp (amp, 0.0f, 1.0f))) * gh;
        // A longer decay makes a more solid bar: 0 gives an opacity of 0.25, and a decay of 3
        // gives log10 (10) = 1 and so 0.75, the most there is.
        const float a = 0.25f + 0.5f * std::clamp (std::log10 (3.0f * decay + 1.0f), 0.0f, 1.0f);
        // Small levels already show: 0.025 lights the bar fully, and below 0.00125 it counts as
        // unlit further down.
        const float lit = clamp01 (40.0f * levels[i]);
        // Skipped modes leave no gap, so a bar's index need not be its mode's number.
        auto& bar = bars.bar[(size_t) bars.count++];
        bar.x = gx + axisPosition (f, gw);
        bar.top = gy + gh - H;
        bar.height = H;
        // A negative decay can make the logarithm a NaN that passes the clamp; such a bar gets the
        // faintest opacity.
        bar.colour = (on ? P.text : P.dimText).withAlpha (std::isfinite (a) ? a : 0.25f).interpolatedWith (P.accent, lit).getARGB();
        bar.lit = lit > 0.05f;
        if (bar.lit)
            bar.glow = P.accent.withAlpha ((juce::uint8) juce::roundToInt (255.0f * 0.25f * lit)).getARGB();
    }
    return bars;
}

BenchView::Shown BenchView::shownFrom (const Build& b, const View& v) const
{
    // This record must hold whatever paint() makes visible. Something new that is drawn but
    // missing here or in changedAreas would stay stale on screen until another change repaints it.
    const float h = (float) getHeight();
    const float hw = (float) bodyWidth();
    Shown s;
    s.nameA = b.nameA;
    s.nameB = b.nameB;
    s.textA = b.textA;
    s.textB = b.textB;
    s.strikerType = b.strikerType;
    s.wireType = b.wireType;
    s.pad = b.pad;
    // Kept as the whole per cent that is printed, so a smaller change of hardness causes no
    // repaint.
    s.hardPercent = hardPercent (b.hardness);
    s.hover = hoverBody;
    s.skin = currentSkin();
    s.width = getWidth();
    s.height = getHeight();
    s.strikerOn = b.strikerOn;
    s.bodyAOn = b.bodyAOn;
    s.wireOn = b.wireOn;
    s.padOn = b.padOn;
    s.busy = isBusy && isBusy();
    s.striker = strikerColour (palette(), b.strikerOn, v.strike).getARGB();
    // The rectangles are those that paint() hands to drawBody, so the bars compared are the bars
    // drawn.
    s.a = modeBars ({ 140.0f, 30.0f, hw, h - 56.0f }, b.partA, b.bodyAOn, v.modeLevelA, v.modeHzA);
    // With the wire off B shows no modes, and its bars stay empty whatever the voice reports.
    if (b.wireOn)
        s.b = modeBars ({ hw + 200.0f, 30.0f, hw, h - 56.0f }, b.partB, true, v.modeLevelB, v.modeHzB);
    return s;
}

BenchView::Shown BenchView::shownNow() const
{
    // A view without callbacks works with an empty build and view, so it can still be painted.
    const Build b = getBuild ? getBuild() : Build {};
    View v;
    if (getView)
        getView (v);
    return shownFrom (b, v);
}

juce::RectangleList<int> BenchView::changedAreas (const Shown& x, const Shown& y) const
{
    juce::RectangleList<int> areas;
    // These values touch text, switches or layout, so one difference repaints the whole view. The
    // parts themselves are not compared here: another part shows through its name, its text or its
    // bars.
    const bool sameBuild = x.nameA == y.nameA && x.nameB == y.nameB && x.textA == y.textA && x.textB == y.textB
                           && x.strikerType == y.strikerType && x.wireType == y.wireType && x.pad == y.pad
                           && x.hardPercent == y.hardPercent && x.hover == y.hover && x.skin == y.skin
                           && x.width == y.width && x.height == y.height && x.strikerOn == y.strikerOn
                           && x.bodyAOn == y.bodyAOn && x.wireOn == y.wireOn && x.padOn == y.padOn
                           && x.busy == y.busy;
    if (! sameBuild)
    {
        areas.add (getLocalBounds());
        return areas;
    }
    const int h = getHeight(), hw = bodyWidth();
    // The striker's figure, drawn around its centre line; a mode's bar, lit up to 4 px either side of
    // its place. A body whose modes came or went is repainted whole.
    if (x.striker != y.striker)
    {
        // The same box that paintStriker tests for its figure. In a view 256 px high the centre
        // line is 130 and y0 is 122, so it runs from 94 to 151.
        const int y0 = (int) std::floor (0.5f * (float) (h - 56) + 30.0f - 8.0f);
        areas.add ({ 38, y0 - 28, 64, 57 });
    }
    const auto bodyChanges = [&areas] (const Bars& before, const Bars& after, juce::Rectangle<int> body) {
        if (before.count != after.count)
        {
            areas.add (body);
            return;
        }
        // Taken as wide as a lit bar whether or not it is lit, rounded outwards and widened by 1
        // px, so that soft edges are not left behind.
        const auto barArea = [] (const Bar& bar) {
            return juce::Rectangle<float> (bar.x - 4.0f, bar.top, 8.0f, bar.height).getSmallestIntegerContainer().expanded (1);
        };
        for (int i = 0; i < after.count; ++i)
            if (! (before.bar[(size_t) i] == after.bar[(size_t) i]))
            {
                // Both places are needed: the old one to wipe the bar away, the new one to draw
                // it. A bar that only changed colour adds the same area twice, which the list
                // absorbs.
                areas.add (barArea (before.bar[(size_t) i]).getIntersection (body));
                areas.add (barArea (after.bar[(size_t) i]).getIntersection (body));
            }
    };
    bodyChanges (x.a, y.a, { 140, 30, hw, h - 56 });
    bodyChanges (x.b, y.b, { hw + 200, 30, hw, h - 56 });
    areas.clipTo (getLocalBounds());
    return areas;
}

void BenchView::repaintChanges()
{
    // The full name is needed, as the plain one would find this method instead of the shared
    // helper.
    velk::morvast::ui::repaintChanges (*this, lastShown, drawnSinceTick);
}

void BenchView::paint (juce::Graphics& g)
{
    const auto& P = palette();
    // Read once and passed on to the painting below and to the comparison at the end, so one paint
    // shows one state throughout.
    const Build b = getBuild ? getBuild() : Build {};
    View v;
    if (getView)
        getView (v);

    const float w = (float) getWidth(), h = (float) getHeight();
    const int hw = bodyWidth();

    // The glow lies underneath, as the column and the bodies are filled opaque next to it.
    paintGlow (g, b.wireOn);

    paintStriker (g, b, v);
    drawBody (g, { 140.0f, 30.0f, (float) hw, h - 56.0f }, b.partA, b.nameA, b.textA, "A", b.bodyAOn, v.modeLevelA,
              v.modeHzA, hoverBody == 0);
    paintWireAndB (g, b, v);
    // After the bodies, because their grounds would cover the lamps that lie on them.
    paintSpots (g, b);

    const juce::Rectangle<float> help (8.0f, h - 16.0f, w - 16.0f, 16.0f);
    if (touches (g, help))
    {
        g.setFont (dataFont (ourLook (getLookAndFeel()), 9.0f));
        g.setColour (dimTextOnPanel());
        const bool busy = isBusy && isBusy();
        g.drawText (busy ? "LISTENING TO THE RECORDING ..."
                         : "CLICK A BODY TO STRIKE IT   |   DROP A RECORDING ON A OR B: IT BECOMES THE PART   |   "
                           "RIGHT-CLICK: THE DRAWER",
                    help, juce::Justification::centredLeft, true);
    }

    if (! b.padOn)
    {
        g.setColour (P.warning);
        g.drawText ("PAD " + juce::String (b.pad + 1) + " IS OFF (07 PAD)",
                    juce::Rectangle<float> (10.0f, 6.0f, w - 20.0f, h - 12.0f), juce::Justification::topRight, true);
    }

    // A paint between two ticks may already show a newer state than lastShown. The areas where the
    // two differ are noted, so that the next repaintChanges() can take account of what was drawn
    // meanwhile.
    if (lastShown)
        drawnSinceTick.add (changedAreas (*lastShown, shownFrom (b, v)));
}

void BenchView::paintGlow (juce::Graphics& g, bool wireOn)
{
    const auto& P = palette();
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    // The glow is kept as an image in physical pixels, so that it is sharp on a dense screen: 700
    // x 256 at a scale of 2 makes 1400 x 512. The limits keep an odd scale from asking for an
    // empty or enormous image.
    const float scale = std::clamp (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.1f, 8.0f);
    const int iw = std::max (1, juce::roundToInt ((float) w * scale)), ih = std::max (1, juce::roundToInt ((float) h * scale));
    // The gradient is drawn again just when the size, the scale or the skin has changed; other
    // paints reuse the image.
    if (glow.isNull() || glow.getWidth() != iw || glow.getHeight() != ih || glowScale != scale || glowSkin != currentSkin())
    {
        glow = juce::Image (juce::Image::ARGB, iw, ih, true);
        glowScale = scale;
        glowSkin = currentSkin();
        juce::Graphics image (glow);
        // Lets the gradient be given in the view's own coordinates, whatever the image's scale.
        image.addTransform (juce::AffineTransform::scale (scale));
        image.setGradientFill (juce::ColourGradient (P.accent.withAlpha ((juce::uint8) 0x1A), (float) w / 2.0f - 40.0f, 10.0f,
                                                     P.accent.withAlpha ((juce::uint8) 0), (float) w / 2.0f - 40.0f,
                                                     (float) h + 60.0f, true));
        image.fillAll();
    }

    // The striker column and the bodies are filled opaque over it: the glow is drawn only around them.
    // A repaint inside one of them (a ring, a strike) draws none of it, and only what the clip touches is
    // cut out: every cut makes the clip an edge table, which costs more than the glow.
    const int hw = bodyWidth();
    // BODY B's place counts as opaque only while the wire is on. Off, it has just a dashed
    // outline, the glow shows through, and the empty rectangle cuts out nothing.
    const juce::Rectangle<int> opaque[] = { { 10, 30, 120, h - 56 }, { 140, 30, hw, h - 56 },
                                            wireOn ? juce::Rectangle<int> (hw + 200, 30, hw, h - 56) : juce::Rectangle<int>() };
    const auto clip = g.getClipBounds();
    for (const auto& r : opaque)
        if (r.contains (clip))
            return;
    // The cut-outs have to end with this function: left in the clip, they would keep the column
    // and the bodies from being painted.
    const juce::Graphics::ScopedSaveState save (g);
    for (const auto& r : opaque)
        if (r.intersects (clip))
            g.excludeClipRegion (r);
    g.drawImageTransformed (glow, juce::AffineTransform::scale (1.0f / scale));
}

void BenchView::paintStriker (juce::Graphics& g, const Build& b, const View& v)
{
    const auto& P = palette();
    const auto* look = ourLook (getLookAndFeel());
    const float h = (float) getHeight();
    // The figure hangs on y0, 8 px above the middle of the column.
    const float cy = 0.5f * (h - 56.0f) + 30.0f, y0 = cy - 8.0f;

    const juce::Rectangle<float> column (10.0f, 30.0f, 120.0f, h - 56.0f);
    g.setColour (P.well);
    g.fillRect (column);
    g.setColour (P.outline);
    drawOutline (g, column, 1.0f);

    g.setColour (strikerColour (P, b.strikerOn, v.strike));

    // The figure, where the repaint reaches it (none is drawn for a type it does not know).
    const bool figure = touches (g, { 38.0f, y0 - 28.0f, 64.0f, 57.0f });
    // An untouched figure becomes type -1 and falls through to the default, as an unknown type
    // does. A new figure has to stay inside the box tested above, since a strike repaints no more
    // than that.
    switch (figure ? b.strikerType : -1)
    {
        case 0:
            g.fillRect (54.0f, y0 - 22.0f, 32.0f, 12.0f);
            g.fillRect (68.0f, y0 - 10.0f, 4.0f, 34.0f);
            break;
        case 1:
            g.fillEllipse (59.0f, y0 - 26.0f, 22.0f, 22.0f);
            g.fillRect (68.5f, y0 - 4.0f, 3.0f, 30.0f);
            break;
        case 2:
            for (int k = 0; k <= 8; ++k)
                g.fillRect (50.0f + 5.0f * (float) k, y0 - 10.0f, 1.6f, 18.0f);
            g.fillRect (48.0f, y0 - 14.0f, 44.0f, 4.0f);
            break;
        case 3:
            g.fillRect (40.0f, y0 - 2.0f, 60.0f, 2.5f);
            g.fillRect (40.0f, y0 - 10.0f, 4.0f, 10.0f);
            break;
        case 4:
        {
            juce::Path breath;
            for (float d : { 0.0f, 10.0f, 20.0f })
            {
                breath.startNewSubPath (46.0f, y0 - 10.0f + d);
                breath.quadraticTo (62.0f, y0 - 18.0f + d, 72.0f, y0 - 10.0f + d);
                breath.quadraticTo (84.0f, y0 - 2.0f + d, 94.0f, y0 - 10.0f + d);
            }
            g.strokePath (breath, juce::PathStrokeType (1.4f));
            break;
        }
        case 5:
            g.fillEllipse (46.0f, y0 - 10.0f, 9.0f, 9.0f);
            g.fillEllipse (57.0f, y0 + 2.0f, 7.5f, 7.5f);
            g.fillEllipse (68.0f, y0 - 2.0f, 6.0f, 6.0f);
            g.fillEllipse (79.0f, y0 + 6.0f, 4.5f, 4.5f);
            g.fillEllipse (90.0f, y0 + 6.0f, 3.0f, 3.0f);
            break;
        case 6:
            g.fillRoundedRectangle (55.0f, y0 - 16.0f, 6.0f, 30.0f, 3.0f);
            g.fillRoundedRectangle (63.0f, y0 - 20.0f, 6.0f, 30.0f, 3.0f);
            g.fillRoundedRectangle (71.0f, y0 - 20.0f, 6.0f, 30.0f, 3.0f);
            g.fillRoundedRectangle (79.0f, y0 - 16.0f, 6.0f, 30.0f, 3.0f);
            g.fillRoundedRectangle (54.0f, y0 + 4.0f, 32.0f, 18.0f, 6.0f);
            break;
        default:
            break;
    }

    // The words, where the repaint reaches them (a strike repaints only the figure).
    const juce::Rectangle<float> word (10.0f, h - 60.0f, 120.0f, 14.0f), heading (10.0f, 34.0f, 120.0f, 16.0f),
        hard (10.0f, h - 44.0f, 120.0f, 18.0f);
    if (touches (g, word))
    {
        // A type outside the table gives an empty word rather than a read past its end, just as it
        // gives no figure.
        const bool known = b.strikerType >= 0 && b.strikerType < (int) std::size (strikerWords);
        g.setFont (headingFont (look, 10.0f));
        g.setColour (P.text.withAlpha ((juce::uint8) 0xD9));
        g.drawText (b.strikerOn ? (known ? juce::String (strikerWords[b.strikerType]) : juce::String())
                                : juce::String ("OFF: A PLAIN TAP"),
                    word, juce::Justification::centred, true);
    }

    // Set outside the two tests because both lines of text use them, and either may be the one
    // that is drawn.
    g.setFont (dataFont (look, 9.0f));
    g.setColour (dimTextOnPanel());
    if (touches (g, heading))
        g.drawText ("STRIKER", heading, juce::Justification::centred, true);
    if (touches (g, hard))
        g.drawText ("HARD " + juce::String (hardPercent (b.hardness)) + "%", hard, juce::Justification::centred, true);
}

void BenchView::paintWireAndB (juce::Graphics& g, const Build& b, const View& v)
{
    const auto& P = palette();
    const auto* look = ourLook (getLookAndFeel());
    const int hw = bodyWidth();
    const float h = (float) getHeight(), fhw = (float) hw;
    const float cy = 0.5f * (h - 56.0f) + 30.0f;
    const juce::Rectangle<float> bodyB (fhw + 200.0f, 30.0f, fhw, h - 56.0f);

    if (b.wireOn)
    {
        // Passed as on without a test, since B's only switch is the wire's, checked just above.
        drawBody (g, bodyB, b.partB, b.nameB, b.textB, "B", true, v.modeLevelB, v.modeHzB, hoverBody == 1);
        // The wire and its word, between the bodies.
        if (! touches (g, { fhw + 140.0f, cy - 24.0f, 60.0f, 30.0f }))
            return;
        const auto c = P.text.withAlpha ((juce::uint8) 0x8C);
        g.setColour (c);
        juce::Path wire;
        wire.startNewSubPath (fhw + 142.0f, cy);
        // 24 short pieces cross 56 px, so i = 12 lies at fhw + 170. LEAN stays straight; SYMPATHY
        // swings 3 px over 12 radians, nearly two waves; BUZZ jumps between -3 and 3 at each
        // piece. An unknown type is drawn straight and without a word.
        for (int i = 1; i <= 24; ++i)
        {
            const float t = (float) i / 24.0f;
            float d = 0.0f;
            if (b.wireType == 1)
                d = 3.0f * std::sin (12.0f * t);
            else if (b.wireType == 2)
                d = (i % 2 == 1) ? -3.0f : 3.0f;
            wire.lineTo (fhw + 142.0f + 56.0f * t, cy + d);
        }
        g.strokePath (wire, juce::PathStrokeType (1.0f));

        const bool known = b.wireType >= 0 && b.wireType < (int) std::size (wireWords);
        g.setFont (dataFont (look, 9.0f));
        g.drawText (known ? juce::String (wireWords[b.wireType]) : juce::String(),
                    juce::Rectangle<float> (fhw + 142.0f, cy - 22.0f, 56.0f, 12.0f), juce::Justification::centred, true);
        return;
    }

    // The wire's place and BODY B's, both dashed, and the words on B.
    if (! touches (g, { fhw + 140.0f, 28.0f, fhw + 64.0f, h - 52.0f }))
        return;
    g.setColour (P.dimText.withAlpha ((juce::uint8) 0x59));
    const float dashes[] = { 3.0f, 4.0f };
    const juce::PathStrokeType hair (1.0f);
    {
        juce::Path line, dashed;
        line.startNewSubPath (fhw + 144.0f, cy);
        line.lineTo (fhw + 196.0f, cy);
        hair.createDashedStroke (dashed, line, dashes, 2);
        g.fillPath (dashed);
    }
    {
        juce::Path outline, dashed;
        // Lies 2 px inside BODY B's rectangle, so the stroke stays within the area tested above.
        outline.addRectangle (fhw + 202.0f, 32.0f, fhw - 4.0f, h - 60.0f);
        hair.createDashedStroke (dashed, outline, dashes, 2);
        g.fillPath (dashed);
    }
    g.setFont (textFont (look, 11.0f));
    g.drawFittedText ("BODY B\nTURN THE WIRE ON (THE LIGHT)\nTO TOUCH A SECOND BODY",
                      juce::Rectangle<int> (hw + 210, 40, hw - 20, (int) h - 76), juce::Justification::centred, 3);
    // While the wire is off there is no drawBody to outline B, so a file held over it is answered
    // with a tint.
    if (hoverBody == 1)
    {
        g.setColour (P.accent.withAlpha ((juce::uint8) 0x33));
        g.fillRect (bodyB);
    }
}

void BenchView::paintSpots (juce::Graphics& g, const Build& b)
{
    const auto& P = palette();
    const int hw = bodyWidth(), s2 = 2 * hw + 180;
    // The 8 px light sits 2 px inside its 12 px frame, so fillX must be outlineX + 2.
    const auto spot = [&] (bool on, int fillX, int outlineX) {
        if (! touches (g, juce::Rectangle<int> (outlineX, 37, 12, 12).toFloat()))
            return;
        g.setColour (on ? P.accent : P.well);
        g.fillRect (fillX, 39, 8, 8);
        g.setColour (on ? P.accent : P.dimText);
        g.drawRect (outlineX, 37, 12, 12, 1);
    };
    // The order is that of the indices mouseDown gives to onSpot: 0 striker, 1 BODY A, 2 wire. Its
    // targets start 4 px left of these frames, at 107, hw + 117 and 2 * hw + 177, and have to move
    // along with them.
    spot (b.strikerOn, 113, 111);
    spot (b.bodyAOn, hw + 123, hw + 121);
    spot (b.wireOn, s2 + 3, s2 + 1);
}

} // namespace velk::morvast::ui
