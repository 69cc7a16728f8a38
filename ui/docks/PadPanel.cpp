// The pad panel's construction, layout, keys, timer and keyboard.

#include "ui/docks/PadPanel.h"

#include <algorithm>
#include <cstring>

#include "sound/UpperCase.h"

namespace velk::morvast::ui
{
using namespace velk::pad;
namespace
{
juce::String cornerLetter (int corner)
{
    static const char* letters[] { "W", "X", "Y", "Z" };
    return letters[juce::jlimit (0, 3, corner)];
}

// Takes a strip off a rectangle, never more than it has.
juce::Rectangle<int> fromTop (juce::Rectangle<int>& r, int h) { return r.removeFromTop (std::max (0, h)); }
// Insets a rectangle by a margin on each side. The size stops at zero, so a panel smaller than its
// margins yields empty bounds and not negative ones.
juce::Rectangle<int> less (juce::Rectangle<int> r, int left, int top, int right, int bottom)
{
    const int x = r.getX() + left, y = r.getY() + top;
    return { x, y, std::max (0, r.getWidth() - left - right), std::max (0, r.getHeight() - top - bottom) };
}
} // namespace

PadPanel::PadPanel (velk::pad::Engine& e, PadStyle s, MidiMenu midiMenu, Status status)
    : Dock (s.name, 0xF5), engine (e), style (std::move (s)), onMidiMenu (std::move (midiMenu)),
      onStatus (std::move (status))
{
    random.setSeedRandomly();

    // An empty action leaves the key's onClick as it was. Toggling by click is off because refresh
    // sets the toggle states from the engine, which keeps a key from showing a state the engine
    // does not have.
    auto make = [this] (juce::TextButton& key, const juce::String& text, const juce::String& tip,
                        std::function<void()> action) {
        key.setButtonText (text);
        key.setTooltip (tip);
        key.setClickingTogglesState (false);
        if (action)   // CLOSE comes wired from the dock
            key.onClick = std::move (action);
        addAndMakeVisible (key);
    };

    for (int i = 0; i < 4; ++i)
    {
        make (targetKeys[(size_t) i], {}, {}, [this, i] { showTargetMenu (i); });
        make (directionKeys[(size_t) i], {}, "+ pulls this corner's control up as the dot comes near, - pulls it down",
              [this, i] { flipDirection (i); });
        // Hidden to match cornersShown, which starts false; refresh shows these keys when the
        // engine is in CORNERS mode.
        directionKeys[(size_t) i].setVisible (false);
    }
    make (onKey, "ON", "The pad ON / OFF (OFF: moving it changes nothing; every setting stays)", [this] { toggleOn(); });
    make (modeKey, "AXES",
          "AXES: X, Y, Z and W each move one control.  CORNERS: W X Y Z are four corners; the dot blends them",
          [this] { toggleMode(); });
    make (holdKey, "HOLD", "HOLD off: let go and the controls spring back.  On: they stay where you leave them",
          [this] { toggleHold(); });
    make (resetKey, "RESET",
          "RESET: the dot back to the middle, Z and W to 0, DRIVE off (the targets stay; UNDO takes it back)",
          [this] { resetPad(); });
    make (templatesKey, "TEMPLATES", "TEMPLATES: ready-made pad setups, and yours (SAVE THIS PAD AS A TEMPLATE)",
          [this] { showTemplates(); });
    make (randomKey, "RANDOM", "RANDOM: four new targets for the pad (UNDO takes them back)", [this] { randomTargets(); });
    make (closeKey, "CLOSE", "Close the pad (ESC). It keeps working: MIDI and the DAW still move it", {});
    make (driveKey, "DRIVE",
          "DRIVE: the dot moves by itself in a shape, in time with the song. Touch the pad: your hand takes over; "
          "let go and the drive carries on from there",
          [this] { toggleDrive(); });
    make (shapeKey, {},
          "The shape the dot draws: CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE (corner to corner), DRIFT (wanders)", [this] {
              // The inner lambda uses this panel later, when the menu answers; showChoice checks
              // that the panel still exists before calling it.
              showChoice (shapeKey, "DRIVE SHAPE", engine.driveShape(), numDriveShapes, driveShapeName, [this] (int v) {
                  engine.set ("shape", juce::jlimit (0, numDriveShapes - 1, v));
                  engine.driftQuarter = -1;   // a DRIFT drive draws a fresh goal at its next tick
              });
          });
    make (rateKey, {}, "How long one turn of the shape takes, in time with the tempo: 1/4 note .. 8 bars", [this] {
        showChoice (rateKey, "ONE TURN TAKES", engine.driveRate(), numDriveRates, driveRateName,
                    [this] (int v) { engine.set ("rate", juce::jlimit (0, numDriveRates - 1, v)); });
    });
    // Set once here; resized reads the same flag to decide whether TEMPLATES gets the whole row.
    randomKey.setVisible (engine.setup.allowRandom);

    sizeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    sizeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    sizeSlider.setRange (0.1, 1.0, 0.0);
    sizeSlider.setTooltip ("DRIVE SIZE: how far the shape reaches from where the dot was");
    sizeSlider.onValueChange = [this] { sizeChanged(); };
    sizeSlider.onDragStart = [this] {
        if (onSizeStart)
            onSizeStart();
    };
    addAndMakeVisible (sizeSlider);

    setWantsKeyboardFocus (true);
    // Fills in the texts that were left empty above. The change count is not noted here, so the
    // first tick normally refreshes once more.
    refresh();
    startTimer (33);
}

PadPanel::~PadPanel()
{
    stopTimer();
    // Closed while the hand is on the pad: the touch ends as a release would, so no gesture stays open
    // and DRIVE is not left paused behind a hand that is gone.
    if (engine.mouseHeld)
        engine.pointerReleased();
}

// Accepts any index, including -1 for a slot without a target and one past the end of the list.
// The parameter's name is asked for with a limit of 40 characters.
juce::String PadPanel::displayName (int t) const
{
    if (t < 0 || t >= (int) engine.setup.params.size() || engine.setup.params[(size_t) t] == nullptr)
        return "-";
    return upperCase (engine.setup.params[(size_t) t]->getName (40));
}

// Cuts strips off one shrinking rectangle, so the order of the cuts is the layout. In a panel 500
// wide the margins leave 476; the left column takes 196 and the right one 128, and the remaining
// 152 lose 10 on either side, giving a pad area 132 wide. Strip widths are capped by what is left,
// so a narrow panel shrinks the pad first.
void PadPanel::resized()
{
    auto area = less (getLocalBounds(), 12, 12, 12, 12);

    auto top = fromTop (area, 24);
    closeKey.setBounds (less (top.removeFromRight (std::min (64, top.getWidth())), 0, 1, 0, 1));
    fromTop (area, 6);

    auto left = area.removeFromLeft (std::min (196, area.getWidth()));
    for (int i = 0; i < 4; ++i)
    {
        auto row = fromTop (left, 28);
        if (cornersShown)
        {
            // The direction key's strip must come off before the target key takes the rest of the
            // row. Of its 28 pixels 3 are the gap, so the key is 25 wide.
            directionKeys[(size_t) i].setBounds (less (row.removeFromRight (std::min (28, row.getWidth())), 3, 2, 0, 2));
            targetKeys[(size_t) i].setBounds (less (row, 0, 2, 0, 2));
        }
        else
        {
            targetKeys[(size_t) i].setBounds (less (row, 0, 2, 0, 2));
        }
    }

    fromTop (left, 8);
    auto row = fromTop (left, 26);
    const int quarter = row.getWidth() / 4;
    juce::TextButton* four[] { &onKey, &modeKey, &holdKey, &resetKey };
    // The fourth key takes what remains instead of a quarter, which absorbs the pixels lost in the
    // division: a row of 99 gives 24, 24, 24 and 27.
    for (int k = 0; k < 4; ++k)
        four[k]->setBounds (less (k < 3 ? row.removeFromLeft (quarter) : row, 1, 2, 1, 2));

    row = fromTop (left, 26);
    if (engine.setup.allowRandom)
    {
        templatesKey.setBounds (less (row.removeFromLeft (row.getWidth() / 2), 1, 2, 1, 2));
        randomKey.setBounds (less (row, 1, 2, 1, 2));
    }
    else
    {
        templatesKey.setBounds (less (row, 1, 2, 1, 2));
    }

    auto right = area.removeFromRight (std::min (128, area.getWidth()));
    driveKey.setBounds (fromTop (right, 30));
    fromTop (right, 6);
    shapeKey.setBounds (fromTop (right, 24));
    fromTop (right, 4);
    rateKey.setBounds (fromTop (right, 24));
    fromTop (right, 22);
    sizeSlider.setBounds (fromTop (right, 22));

    padArea = less (area, 10, 0, 10, 0);
}

void PadPanel::setText (juce::Button& key, const juce::String& text)
{
    if (key.getButtonText() != text)
        key.setButtonText (text);   // repaints the key itself
}

// Copies the engine's state into the keys, one way. The values are set without notification,
// because the slider would otherwise call sizeChanged and write the size straight back to the
// engine.
void PadPanel::refresh()
{
    const bool corners = engine.isCorners();
    for (int i = 0; i < 4; ++i)
    {
        const auto letter = corners ? cornerLetter (i) : axisLetter (i);
        auto& key = targetKeys[(size_t) i];
        setText (key, letter + "   " + displayName (engine.target (i)));
        key.setTooltip ("What " + letter + " moves (click to choose; MIDI LEARN is in the same menu)");
        auto& dir = directionKeys[(size_t) i];
        dir.setVisible (corners);
        setText (dir, engine.cornerDown (i) ? "-" : "+");
    }

    setText (onKey, engine.isOn() ? "ON" : "OFF");
    onKey.setToggleState (engine.isOn(), juce::dontSendNotification);
    setText (modeKey, corners ? "CORNERS" : "AXES");
    holdKey.setToggleState (engine.isHold(), juce::dontSendNotification);
    setText (driveKey, engine.isDriveOn() ? "DRIVE ON" : "DRIVE");
    driveKey.setToggleState (engine.isDriveOn(), juce::dontSendNotification);
    // The stored shape and rate are clamped before they are named, so a number outside the list
    // still gets a valid label.
    setText (shapeKey, driveShapeName (clampDriveShape (engine.driveShape())));
    setText (rateKey, driveRateName (clampDriveRate (engine.driveRate())));
    sizeSlider.setValue (engine.driveSize(), juce::dontSendNotification);

    if (corners != cornersShown)
    {
        // The flag is set before resized, which reads it to decide whether the target rows make
        // room for direction keys. The layout is redone here only when the mode has changed.
        cornersShown = corners;
        resized();
    }
    repaint();
}

// ---------------------------------------------------------------------------------------------
// Key actions

void PadPanel::toggleOn()
{
    // A touch in progress is ended while the engine still has its old state, then the switch is
    // written.
    engine.endTouch();
    engine.set ("on", ! engine.isOn());
    refresh();
}

void PadPanel::toggleMode()
{
    // As in toggleOn, the touch ends before the mode changes, since the mode decides which set of
    // targets the slots stand for.
    engine.endTouch();
    engine.set ("corners", ! engine.isCorners());
    refresh();
}

void PadPanel::toggleHold()
{
    engine.set ("hold", ! engine.isHold());
    refresh();
}

void PadPanel::toggleDrive()
{
    engine.setDrive (! engine.isDriveOn());
    refresh();
}

// Flips one corner between pulling up and pulling down; corner 2 is stored under "d2". The
// template name is cleared because the pad no longer matches the template it came from.
void PadPanel::flipDirection (int corner)
{
    const bool down = engine.cornerDown (corner);
    engine.endTouch();
    engine.set ("d" + juce::String (corner), ! down);
    engine.set ("template", juce::String());
    refresh();
}

void PadPanel::resetPad()
{
    // DRIVE goes off first so that it does not move the dot away from the middle again.
    engine.setDrive (false);
    engine.endTouch();
    // Normalised values in axis order X, Y, Z, W. An axis without a parameter is skipped.
    const float values[] { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int a = 0; a < 4; ++a)
        if (auto* p = engine.axisParams[(size_t) a])
            p->setValueNotifyingHost (values[a]);
    if (onStatus)
        onStatus ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
    refresh();
}

// Axis targets and corner targets are stored under separate keys: slot 2 writes "c2" in CORNERS
// mode and "t2" in AXES mode. Changing one set leaves the other as it was for when the mode is
// switched back. An empty id leaves the slot without a target.
void PadPanel::setSlotTarget (int slot, const juce::String& id)
{
    engine.set ((engine.isCorners() ? "c" : "t") + juce::String (slot), id);
}

void PadPanel::randomTargets()
{
    std::vector<int> candidates;
    if (engine.setup.allowRandom)
        for (size_t j = 0; j < engine.setup.params.size(); ++j)
            if (auto* p = engine.setup.params[j]; p != nullptr && p->getNumSteps() >= 17)
                candidates.push_back ((int) j);

    // Four different targets need at least four candidates; with fewer the pad stays as it is and
    // nothing is reported.
    if (! engine.setup.allowRandom || candidates.size() < 4)
    {
        refresh();
        return;
    }

    // A full shuffle from the back: with five candidates, place 4 swaps with one of 0 to 4, then
    // place 3 with one of 0 to 3, down to place 1. Taking the first four afterwards gives random
    // targets with no repeats.
    for (int k = (int) candidates.size(); k >= 2; --k)
        std::swap (candidates[(size_t) k - 1], candidates[(size_t) random.nextInt (k)]);

    engine.endTouch();
    const bool corners = engine.isCorners();
    juce::StringArray names;
    for (int t = 0; t < 4; ++t)
    {
        const int j = candidates[(size_t) t];
        setSlotTarget (t, engine.setup.params[(size_t) j]->getParameterID());
        // Directions are drawn at random only in CORNERS mode; in AXES mode the stored ones stay
        // as they are.
        if (corners)
            engine.set ("d" + juce::String (t), random.nextBool());
        names.add (displayName (j));
    }
    engine.set ("template", juce::String());
    if (onStatus)
        onStatus ("PAD  |  RANDOM  |  " + names.joinIntoString (" / "));
    refresh();
}

void PadPanel::sizeChanged()
{
    // The clamp repeats the slider's own range, so the engine gets a size from 0.1 to 1.0.
    const auto v = juce::jlimit (0.1f, 1.0f, (float) sizeSlider.getValue());
    engine.set ("size", (double) v);
    repaint();
}

// ---------------------------------------------------------------------------------------------
// Timer and keyboard

void PadPanel::timerCallback()
{
    const float x = axis (0), y = axis (1);
    // Axis values are normalised and not negative, so the starting -1 can only mean that no dot
    // has been seen yet.
    if (lastDot[0] < 0.0f)
        lastDot = { x, y };   // where the dot first shows is no move: it leaves no trail to fade
    if (x != lastDot[0] || y != lastDot[1])
    {
        lastDot = { x, y };
        // The trail is a ring in which a new point overwrites the oldest slot. A point ages 0.04 a
        // tick, starting with this one, and reaches 1.0 after about 25 ticks, some 0.8 seconds.
        // With 32 slots it has aged out before its place is used again, even when the dot moves at
        // every tick.
        trail[(size_t) trailHead] = { x, y, 0.0f };
        trailHead = (trailHead + 1) % (int) trail.size();
    }
    for (auto& p : trail)
        p.age = std::min (p.age + 0.04f, 1.0f);

    if (engine.changeCount != seenChangeCount)
    {
        // The picture is taken after the refresh, which already repaints everything, so the next
        // tick does not repaint the pad again for the same change.
        seenChangeCount = engine.changeCount;
        refresh();
        shownPad = padPicture();
        padShown = true;
        return;
    }
    // The dot, its fading trail and DRIVE's circle: repainted only while something in them moves.
    const auto now = padPicture();
    // Comparing bytes works because padPicture zeroes the array first and fills it in a fixed
    // order.
    if (padShown && std::memcmp (now.data(), shownPad.data(), sizeof (now)) == 0)
        return;
    shownPad = now;
    padShown = true;
    // Grown by 4 pixels to take in what is drawn slightly outside the pad area, and clipped to the
    // panel.
    const auto dirtyArea = padArea.expanded (4).getIntersection (getLocalBounds());
    if (! dirtyArea.isEmpty())
        repaint (dirtyArea);
}

// Flattens the pad's state into numbers: 4 axes, 32 trail points of 3, 6 for DRIVE and mode, 8 for
// the corners, 4 for the X and Y targets and 2 key states. That makes 120, exactly the size of
// PadPicture, so a further value needs a larger array. A value that is drawn but not put here
// would not trigger a repaint when it changes.
PadPanel::PadPicture PadPanel::padPicture() const
{
    PadPicture p {};
    size_t i = 0;
    const auto put = [&] (float v) { p[i++] = v; };
    for (int a = 0; a < 4; ++a)
        put (axis (a));
    for (const auto& t : trail)
    {
        put (t.x);
        put (t.y);
        put (t.age);
    }
    put (engine.isDriveOn() ? 1.0f : 0.0f);
    put ((float) engine.driveShape());
    put (engine.driveSize());
    put (engine.driveAnchor[0]);
    put (engine.driveAnchor[1]);
    put (engine.isCorners() ? 1.0f : 0.0f);
    for (int c = 0; c < 4; ++c)
    {
        put (engine.cornerDown (c) ? 1.0f : 0.0f);
        put ((float) engine.cornerTarget (c));
    }
    for (int a = 0; a < 2; ++a)
    {
        const int t = engine.axisTarget (a);
        put ((float) t);
        // The target may be -1 or point past the list, so it is checked before its parameter is
        // read.
        const bool known = t >= 0 && t < (int) engine.setup.params.size() && engine.setup.params[(size_t) t] != nullptr;
        put (known ? engine.setup.params[(size_t) t]->getValue() : 0.0f);
    }
    put (engine.isOn() ? 1.0f : 0.0f);
    put (engine.mouseHeld ? 1.0f : 0.0f);
    jassert (i <= p.size());
    return p;
}

float PadPanel::axis (int a) const
{
    auto* p = engine.axisParams[(size_t) a];
    return p != nullptr ? p->getValue() : 0.0f;
}

// Goes through the host, so the change reaches it like one made from any other control. The value
// is clamped to the normalised range and a missing axis is ignored.
void PadPanel::writeAxis (int a, float value)
{
    if (auto* p = engine.axisParams[(size_t) a])
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

} // namespace velk::morvast::ui
