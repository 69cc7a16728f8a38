/*
 * Shows chips to tick, quick sets that tick several at once, where keys and an optional amount
 * slider, and hands a roll to its owner through callbacks. Chip clicks, quick sets and restored
 * state all end in updateAction, which enables the action key only while something is ticked; that
 * key and RETURN both end in roll. The slider reports changes as start, drag and end, and the
 * dragging flag keeps those in balance. resized places the parts and leaves noteArea and wide for
 * paint, so it must run first.
 */
#include "ui/docks/RandomDock.h"

#include <algorithm>
#include <utility>

#include "sound/NumberText.h"
#include "ui/look/LookAndFeel.h"
#include "ui/widgets/OwnSteps.h"
#include "ui/look/Skin.h"

namespace velk::morvast::ui
{

namespace
{
constexpr double defaultAmount = 60.0;
// The note's place under the keys: a gap, then three lines of its 13-px words.
constexpr int noteGap = 8;
constexpr int noteRoom = 50;
constexpr float noteHeight = 13.0f;

void stylePill (juce::Button& b)
{
    b.getProperties().set ("style", "pill");
    // The dock keeps the keyboard: RETURN rolls and ESC closes whichever key was clicked last.
    b.setWantsKeyboardFocus (false);
    b.setMouseClickGrabsKeyboardFocus (false);
}

// A number the user may have edited in the settings file, clamped into [low, high].
int clampedInteger (const juce::String& text, int low, int high)
{
    // The clamp works on the wide number and only then narrows to int, so a huge number ends at
    // the limit instead of wrapping round: 300 within 0..100 gives 100.
    return (int) std::clamp (velk::morvast::leadingInteger (text), (long long) low, (long long) high);
}
} // namespace

// The base class is built before the members, so it reads w.title while w is still whole; only
// then does words take w over.
RandomDock::RandomDock (const std::vector<Chip>& chips, const std::vector<Quick>& quicks,
                        const juce::StringArray& ticked, Words w)
    : Dock (w.title, 0xF0), words (std::move (w))
{
    setWantsKeyboardFocus (true);
    // Every press in the dock makes its own step (or none): the window's gestures leave it alone.
    markOwnSteps (*this, OwnSteps::withChildren);

    for (const auto& chip : chips)
    {
        auto key = std::make_unique<ChipButton>();
        key->id = chip.id;
        key->setButtonText (chip.label.isNotEmpty() ? chip.label : chip.id);
        key->setTooltip (chip.tip);
        key->setClickingTogglesState (true);
        stylePill (*key);
        key->onClick = [this] {
            updateAction();
            repaint();
        };
        addAndMakeVisible (*key);
        chipKeys.push_back (std::move (key));
    }

    for (const auto& quick : quicks)
    {
        auto key = std::make_unique<juce::TextButton> (quick.name);
        key->setButtonText (quick.name);
        stylePill (*key);
        key->setTooltip ("Tick " + (quick.chips.size() == (int) chips.size() ? juce::String ("everything")
                                                                               : quick.chips.joinIntoString (", ")));
        // The ids are copied into the closure, so the list passed to the constructor may go away
        // afterwards.
        key->onClick = [this, ids = quick.chips] { pick (ids); };
        addAndMakeVisible (*key);
        quickKeys.emplace_back (std::move (key), quick.chips);
    }

    amount.setSliderStyle (juce::Slider::LinearHorizontal);
    amount.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    amount.setRange (0.0, 100.0, 1.0);
    amount.setValue (defaultAmount, juce::dontSendNotification);
    amount.setDoubleClickReturnValue (true, defaultAmount, juce::ModifierKeys::altModifier);
    amount.setTooltip ("AMOUNT: subtle (a nudge from where it is) .. wild (anything goes). After a roll it is live: "
                       "drag it and the roll fades in / out from what you had (all the way left: yours back). "
                       "Double-click = 60%");
    amount.onDragStart = [this] {
        dragging = true;
        if (onAmountStart)
            onAmountStart();
    };
    amount.onDragEnd = [this] {
        if (! std::exchange (dragging, false))
            return;   // already finished by the owner
        if (onAmountEnd)
            onAmountEnd ((float) (amount.getValue() / 100.0));
    };
    amount.onValueChange = [this] { amountChanged(); };
    addChildComponent (amount);
    amount.setVisible (words.showAmount);

    for (int i = 0; i < words.where.size(); ++i)
    {
        auto key = std::make_unique<juce::TextButton> (words.where[i]);
        key->setButtonText (words.where[i]);
        stylePill (*key);
        key->setTooltip (i < words.whereTips.size() ? words.whereTips[i] : juce::String());
        key->onClick = [this, i] { chooseWhere (i); };
        addAndMakeVisible (*key);
        whereKeys.push_back (std::move (key));
    }
    chooseWhere (0);

    stylePill (actionKey);
    actionKey.setToggleState (true, juce::dontSendNotification);   // always lit: it is the dock's verb
    actionKey.setButtonText (words.action);
    actionKey.setTooltip (words.actionTip);
    actionKey.onClick = [this] { roll(); };
    addAndMakeVisible (actionKey);

    stylePill (closeKey);
    closeKey.setButtonText (words.close);
    closeKey.setTooltip (words.closeTip);
    addAndMakeVisible (closeKey);

    stylePill (originalKey);
    originalKey.onClick = [this] {
        if (onOriginal)
            onOriginal();
    };
    addChildComponent (originalKey);
    setOriginal (false, false);

    pick (ticked);
}

RandomDock::~RandomDock()
{
    // A slider destroyed while held tells its drag's end from inside its own teardown, when this dock
    // is half gone: it must tell nobody. An owner that wants that end calls finishAmountDrag first.
    amount.onDragStart = nullptr;
    amount.onDragEnd = nullptr;
    amount.onValueChange = nullptr;
}

// Hands over the ticked ids in chip order, with the amount as 0..1, so 60 goes out as 0.6. RETURN
// gets here without passing the action key, hence the test for an empty list even though the key
// is then disabled.
void RandomDock::roll()
{
    juce::StringArray ids;
    for (const auto& key : chipKeys)
        if (key->getToggleState())
            ids.add (key->id);
    if (! ids.isEmpty() && onRoll)
        onRoll (ids, (float) (amount.getValue() / 100.0));
}

// Replaces the whole set of ticks rather than adding to it; an id that matches no chip, letter
// case included, is ignored. The keys are set without notification, so their onClick doesn't run,
// and the action key and the picture are brought up to date here, once.
void RandomDock::pick (const juce::StringArray& ids)
{
    for (auto& key : chipKeys)
        key->setToggleState (ids.contains (key->id, false), juce::dontSendNotification);
    updateAction();
    repaint();
}

void RandomDock::updateAction()
{
    const bool any = std::any_of (chipKeys.begin(), chipKeys.end(), [] (const auto& k) { return k->getToggleState(); });
    actionKey.setEnabled (any);
}

// Makes the where keys act as one group with a single key lit. The index is held within the keys;
// without keys it is 0, which also keeps clamp from getting an upper limit of -1.
void RandomDock::chooseWhere (int index)
{
    whereIndex = whereKeys.empty() ? 0 : std::clamp (index, 0, (int) whereKeys.size() - 1);
    for (int i = 0; i < (int) whereKeys.size(); ++i)
        whereKeys[(size_t) i]->setToggleState (i == whereIndex, juce::dontSendNotification);
    repaint();
}

// During a drag only the new amount goes out, since the start went before and the end is still to
// come. Outside one, a single change sends start, drag and end in a row, so the owner sees the
// same pattern either way.
void RandomDock::amountChanged()
{
    repaint();
    const float v = (float) (amount.getValue() / 100.0);
    if (dragging)
    {
        if (onAmountDrag)
            onAmountDrag (v);
        return;
    }
    // A change outside a drag (the keyboard, a double-click) is a whole drag of its own.
    if (onAmountStart)
        onAmountStart();
    if (onAmountDrag)
        onAmountDrag (v);
    if (onAmountEnd)
        onAmountEnd (v);
}

// Lets an owner close a drag while the slider is still held. The flag falls before the callback,
// so the slider's own drag end finds nothing left to report and the end goes out once.
void RandomDock::finishAmountDrag()
{
    if (! dragging)
        return;
    dragging = false;
    if (onAmountEnd)
        onAmountEnd ((float) (amount.getValue() / 100.0));
}

void RandomDock::setOriginal (bool visible, bool showing)
{
    // Both flags packed into one number, 0 to 3: visible and showing give 3, visible alone 2. A
    // repeat of the last state returns before any layout or repaint.
    const int k = (showing ? 1 : 0) + 2 * (visible ? 1 : 0);
    if (k == originalShown)
        return;
    originalShown = k;

    originalKey.setVisible (visible);
    if (showing)
    {
        originalKey.setButtonText ("BACK TO RANDOM");
        originalKey.setToggleState (true, juce::dontSendNotification);
        originalKey.setTooltip ("BACK TO RANDOM: the last roll again (one undo step)");
    }
    else
    {
        originalKey.setButtonText ("ORIGINAL");
        originalKey.setToggleState (false, juce::dontSendNotification);
        originalKey.setTooltip ("ORIGINAL: the sound you had before you rolled (one undo step). Click again: back to "
                                "the roll");
    }
    resized();   // the key is wider with its longer face
    repaint();
}

// Written as amount, ids and where index with bars between, for example 60|a b|0. The ids are
// parted by spaces, so an id must hold neither a space nor a bar to come back whole through
// setState.
juce::String RandomDock::getState() const
{
    juce::StringArray ids;
    for (const auto& key : chipKeys)
        if (key->getToggleState())
            ids.add (key->id);
    return juce::String ((int) amount.getValue()) + "|" + ids.joinIntoString (" ") + "|" + juce::String (whereIndex);
}

// Reads what getState writes, and sets the amount without calling the owner. Text without a bar
// changes nothing. With three where keys, 250|a b|7 gives amount 100, ticks a and b, and lights
// the last key, index 2; if the second bar is absent, the first where key is chosen.
void RandomDock::setState (const juce::String& text)
{
    if (! text.containsChar ('|'))
        return;

    amount.setValue (clampedInteger (text.upToFirstOccurrenceOf ("|", false, false), 0, 100), juce::dontSendNotification);

    const auto rest = text.fromFirstOccurrenceOf ("|", false, false);
    juce::StringArray ids;
    ids.addTokens (rest.upToFirstOccurrenceOf ("|", false, false), " ", {});
    pick (ids);

    const int last = std::max ((int) whereKeys.size() - 1, 0);
    chooseWhere (rest.containsChar ('|') ? clampedInteger (rest.fromFirstOccurrenceOf ("|", false, false), 0, last) : 0);
}

// The base class goes first and may use the key up. After it only a bare RETURN counts; for other
// keys, or with a modifier held, false lets the key travel on.
bool RandomDock::keyPressed (const juce::KeyPress& key)
{
    if (Dock::keyPressed (key))   // ESC
        return true;
    const auto mods = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                      | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    if (key.getKeyCode() != juce::KeyPress::returnKey || key.getModifiers().testFlags (mods))
        return false;
    roll();
    return true;
}

juce::String RandomDock::amountWords (double value)
{
    // Each limit belongs to the stronger word: 24 is SUBTLE, 25 MILD, 50 BOLD and 80 WILD, so the
    // default reads as BOLD.
    const auto word = value < 25.0 ? "SUBTLE" : value < 50.0 ? "MILD" : value < 80.0 ? "BOLD" : "WILD";
    return juce::String (word) + "  " + juce::String ((int) value) + "%";
}

// These numbers repeat the steps of resized and must change with them. Two chip rows with where
// keys need 38 + 60 + 30 + 4 + 24 + 8 + 50 + 6 + 36 = 256, and at that height resized leaves the
// note exactly its 50 px.
int RandomDock::neededHeight (int chipRows, bool whereKeys)
{
    // The title, the chips, the where keys, the quick sets and AMOUNT, the note, the bar.
    return 38 + 30 * std::max (chipRows, 0) + (whereKeys ? 30 : 0) + 4 + 24 + noteGap + noteRoom + 6 + 36;
}

juce::Font RandomDock::font (float h) const
{
    if (auto* look = dynamic_cast<velk::morvast::ui::LookAndFeel*> (&getLookAndFeel()))
        return look->font (h);
    return juce::Font (h);
}

void RandomDock::paint (juce::Graphics& g)
{
    const auto& P = currentPalette();
    paintFrame (g, P.background);

    const auto dim = dimTextOnPanel();
    if (! whereKeys.empty())
    {
        g.setColour (dim);
        g.setFont (font (12.5f));
        const auto first = whereKeys.front()->getBounds();
        g.drawText ("WHERE", juce::Rectangle<int> (16, first.getY(), 58, first.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    if (words.showAmount)
    {
        const auto s = amount.getBounds();
        g.setFont (font (12.5f));
        if (wide)
        {
            g.setColour (dim);
            g.drawText ("AMOUNT", juce::Rectangle<int> (s.getX() - 64, s.getY(), 58, s.getHeight()),
                        juce::Justification::centredRight, false);
        }
        g.setColour (P.text);
        g.drawText (amountWords (amount.getValue()), juce::Rectangle<int> (s.getRight() + 8, s.getY(), 90, s.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    noteLayout().draw (g, noteArea.toFloat());
}

juce::TextLayout RandomDock::noteLayout() const
{
    // The whole note, however long: it wraps by words within the dock's width instead of being cut.
    const auto& P = currentPalette();
    juce::AttributedString text;
    text.setText (note.isNotEmpty() ? note : words.hint);
    text.setFont (font (noteHeight));
    text.setColour (note.isNotEmpty() ? P.text.withAlpha ((juce::uint8) 0xCC) : dimTextOnPanel());
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (text, (float) std::max (noteArea.getWidth(), 1));
    return layout;
}

void RandomDock::resized()
{
    const int W = getWidth(), H = getHeight();
    auto area = juce::Rectangle<int> (16, 38, std::max (W - 32, 0), std::max (H - 38, 0));

    // The chip grid: as many 78-wide columns as fit (at least one, at most the chips).
    const int n = (int) chipKeys.size();
    if (n > 0)
    {
        // A column is 72 px of chip and a 6 px gap; the 6 added to the width makes up for the gap
        // the last one doesn't need. With W 540 and 10 chips, 514 / 78 gives 6 columns and 2 rows,
        // and each chip grows to (514 - 36) / 6 = 79 px.
        const int columns = std::min (std::max ((W - 32 + 6) / 78, 1), n);
        const int rows = (n + columns - 1) / columns;
        const int chipWidth = std::max ((W - 32 + 6 - 6 * columns) / columns, 0);
        for (int row = 0; row < rows; ++row)
        {
            auto line = area.removeFromTop (24);
            for (int column = 0; column < columns; ++column)
            {
                const int index = row * columns + column;
                if (index >= n)
                    break;
                chipKeys[(size_t) index]->setBounds (line.removeFromLeft (chipWidth));
                line.removeFromLeft (6);
            }
            area.removeFromTop (6);
        }
    }

    const auto measure = font (12.5f);
    if (! whereKeys.empty())
    {
        auto line = area.removeFromTop (24);
        line.removeFromLeft (64);   // the WHERE label
        for (auto& key : whereKeys)
        {
            const int width = std::max (measure.getStringWidth (key->getButtonText()), 56) + 22;
            key->setBounds (line.removeFromLeft (width));
            line.removeFromLeft (6);
        }
        area.removeFromTop (6);
    }

    area.removeFromTop (4);
    auto quickRow = area.removeFromTop (24);
    const int least = W >= 540 ? 66 : 56;
    for (auto& [key, ids] : quickKeys)
    {
        // removeFromLeft gives no more than what is left, so in a narrow dock the last quick keys
        // shrink instead of running over the edge.
        key->setBounds (quickRow.removeFromLeft (std::max (least, measure.getStringWidth (key->getButtonText()) + 22)));
        quickRow.removeFromLeft (6);
    }

    wide = W >= 540;
    const int sliderX = quickRow.getX() + (wide ? 70 : 4);
    // The slider takes at most 160 px and leaves 96 on its right for the amount's words; with too
    // little room its width ends at zero.
    amount.setBounds (sliderX, quickRow.getY(), std::max (std::min (W - sliderX - 96, 160), 0), quickRow.getHeight());

    auto bar = juce::Rectangle<int> (16, H - 36, std::max (W - 32, 0), 24);
    const int noteTop = quickRow.getBottom() + noteGap;
    noteArea = { 16, noteTop, std::max (W - 32, 0), std::max (bar.getY() - 6 - noteTop, 0) };
    actionKey.setBounds (bar.removeFromRight (88));
    bar.removeFromRight (6);
    closeKey.setBounds (bar.removeFromRight (76));
    bar.removeFromRight (6);
    // Follows the toggle state, which setOriginal must therefore set before it calls resized; the
    // wider size is for BACK TO RANDOM.
    originalKey.setBounds (bar.removeFromRight (originalKey.getToggleState() ? 128 : 92));
}

} // namespace velk::morvast::ui
