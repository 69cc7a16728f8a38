// THE KIT's three menus: a pad's (ON / OFF, LENGTH, EUCLID, CLEAR THE ROW, COPY THIS BUILD), a step's
// (how hard, where it is struck, chance, pitch) and the CLEAR key's. Each is a builder and a result handler
// that works on the pad and step captured when the menu opened; every change is one named undo step.

#include "ui/sections/KitSection.h"

#include <cmath>

#include "processor/HistoryNames.h"
#include "processor/StepLevels.h"
#include "ui/sections/InstrumentDoors.h"

namespace velk::morvast::ui
{
using Lane = KitInstrument::Lane;

namespace
{
// The cast folds both ends of the range into one test: pad -1 turns into a huge unsigned number
// and fails the same comparison as a pad past the last.
bool isPad (int pad) { return (unsigned) pad < (unsigned) velk::morvast::numPads; }

// Ticks compare floats with a tolerance. Strike positions lie 0.25 apart, so at most one can
// match, and a value between two of them, such as 0.3, ticks none.
bool near (float a, float b) { return std::abs (a - b) < 0.01f; }

namespace level = velk::morvast::stepLevel;
// stepMenuPicked reads this by id - 1, so item 3 is stepLevels[2], soft. Reordering the array
// without the menu items would make a pick write another level.
constexpr float stepLevels[] = { level::loud, level::normal, level::soft, level::off };   // items 1 to 4
// Runs parallel to strikeNames: entry i is labelled by name i and offered as item 11 + i, so the
// two arrays must keep the same order and length.
constexpr float strikePositions[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
const char* const strikeNames[] = { "EDGE", "25 %", "HALF WAY", "75 %", "CENTRE" };
// Each percent becomes item id 100 + percent, giving 110 to 200. stepMenuPicked accepts just that
// band, so a value outside 10 to 100 needs the band changed too.
constexpr int chancePercents[] = { 100, 75, 50, 25, 10 };
// Semitones become item id 300 + n, so -12 is 288 and +12 is 312, the two ends stepMenuPicked
// accepts.
constexpr int pitchSteps[] = { 12, 7, 5, 3, 0, -5, -7, -12 };

juce::String pn (int index) { return juce::String (index + 1); }
} // namespace

// The pad menu -------------------------------------------------------------------------------------------

juce::PopupMenu KitSection::padMenu (int pad) const
{
    juce::PopupMenu menu;
    if (! isPad (pad))
        return menu;
    const auto& score = instrument.getScore();
    menu.addSectionHeader ("PAD " + pn (pad) + "  |  " + score.parts[pad][0].name);
    // A pad's parameters form one block of paramsPerPad, and the first slot in it is the ON / OFF
    // switch, read as on above 0.5.
    const bool on = instrument.rawValue (pad * velk::morvast::paramsPerPad) > 0.5f;
    menu.addItem (1, on ? "TURN THE PAD OFF  (its settings stay)" : "TURN THE PAD ON");

    const int length = score.pattern.rowLength[pad];
    juce::PopupMenu lengths;
    // The id carries the length: 112 means 12 steps, and padMenuPicked takes the 100 off again.
    for (int n = 1; n <= Pattern::numSteps; ++n)
        lengths.addItem (100 + n, juce::String (n) + " STEPS", true, n == length);
    menu.addSubMenu ("LENGTH", lengths);

    juce::PopupMenu euclid;
    // The hits offered stop at the row's length when the menu is built: a row of 12 steps gets ids
    // 201 to 212.
    for (int k = 1; k <= length; ++k)
        euclid.addItem (200 + k, juce::String (k) + " IN " + juce::String (length));
    menu.addSubMenu ("EUCLID  (hits spread evenly)", euclid);

    menu.addItem (2, "CLEAR THE ROW");

    juce::PopupMenu copy;
    for (int m = 0; m < velk::morvast::numPads; ++m)
        if (m != pad)
            copy.addItem (300 + m, "ONTO PAD " + pn (m) + "  (" + score.parts[m][0].name + ")");
    menu.addSubMenu ("COPY THIS BUILD", copy);
    return menu;
}

void KitSection::padMenuPicked (int pad, int id)
{
    // The ids fall in separate bands, so the id alone tells the action and its number. An id of 0,
    // JUCE's answer for a dismissed menu, matches no branch.
    if (isPad (pad))
    {
        if (id == 1)
        {
            // The switch alone, as one step of its own name: undo turns it back.
            const auto index = (size_t) (pad * velk::morvast::paramsPerPad);
            auto values = instrument.currentValues();
            // The flip starts from the value at the moment of the pick, not from the label the
            // menu was built with.
            values[index] = values[index] > 0.5f ? 0.0f : 1.0f;
            instrument.setValues (values, ::velk::morvast::HistoryNames::name ("PAD " + pn (pad) + " ON / OFF"));
        }
        else if (id == 2)
        {
            instrument.clearRow (pad);
            window.showStatus ("PATTERN  |  ROW " + pn (pad) + " CLEARED  |  UNDO TAKES IT BACK");
        }
        else if (id >= 101 && id <= 116)
        {
            instrument.setRowLength (pad, id - 100);
        }
        else if (id >= 201 && id <= 216)
        {
            instrument.fillEuclid (pad, id - 200, 0);
        }
        else if (id >= 300 && id <= 307 && id - 300 != pad)
        {
            // The build is the pad's 33 parameters and both of its parts; the pattern row stays. Parameters
            // and parts are one transaction, so one undo takes both back.
            const int onto = id - 300;
            auto values = instrument.currentValues();
            // Copies slot by slot between two blocks: pad 2 onto pad 5 moves 2 * paramsPerPad +
            // slot to 5 * paramsPerPad + slot. Slot 0 is included, so the target also takes over
            // the ON / OFF state.
            for (int slot = 0; slot < velk::morvast::paramsPerPad; ++slot)
                values[(size_t) (onto * velk::morvast::paramsPerPad + slot)]
                    = values[(size_t) (pad * velk::morvast::paramsPerPad + slot)];
            instrument.setValues (values, ::velk::morvast::HistoryNames::name ("BUILD  " + pn (pad) + " COPIED ONTO " + pn (onto)));

            instrument.copyPadParts (pad, onto);
            window.showStatus ("BUILD " + pn (pad) + " COPIED ONTO PAD " + pn (onto) + "  |  UNDO TAKES IT BACK");
        }
    }
    kitView.repaint();
}

void KitSection::showPadMenu (int pad, juce::Point<int> atInKit)
{
    // The callback holds this as a plain pointer, so the section must still exist when the pick
    // arrives.
    window.showMenuAt (padMenu (pad), kitView, atInKit, [this, pad] (int id) { padMenuPicked (pad, id); });
}

// The step menu ------------------------------------------------------------------------------------------

juce::PopupMenu KitSection::stepMenu (int pad, int step) const
{
    juce::PopupMenu menu;
    // An empty menu is returned before the pattern arrays are indexed with a pad or step outside
    // the grid.
    if (! isPad (pad) || (unsigned) step >= (unsigned) Pattern::numSteps)
        return menu;
    const auto& pattern = instrument.getScore().pattern;
    const float v = pattern.velocity[pad][step], pos = pattern.position[pad][step];
    // Chance is stored as a fraction. Rounding, not cutting, keeps a float just under 0.75 at 75
    // so its item is ticked; 0.6 shows as 60 % in the caption and ticks none.
    const int chance = (int) std::round (100.0f * pattern.chance[pad][step]);
    const int pitch = (int) std::round (pattern.pitch[pad][step]);

    menu.addSectionHeader ("PAD " + pn (pad) + "  |  STEP " + pn (step));
    menu.addItem (1, "LOUD", true, near (v, level::loud));
    menu.addItem (2, "NORMAL", true, near (v, level::normal));
    menu.addItem (3, "SOFT", true, near (v, level::soft));
    // OFF can be picked only while the step sounds, and it never carries a tick.
    menu.addItem (4, "OFF", v > 0.0f, false);

    menu.addSectionHeader ("WHERE IT IS STRUCK (THIS STEP)");
    // A negative position means the step has none of its own and follows the pad; picking this
    // item writes -1.
    menu.addItem (10, "THE PAD'S OWN POSITION", true, pos < 0.0f);
    // The sign is tested first because near alone would match -0.005 with EDGE, and then this item
    // and THE PAD'S OWN POSITION would both be ticked.
    for (int i = 0; i < 5; ++i)
        menu.addItem (11 + i, strikeNames[i], true, pos >= 0.0f && near (pos, strikePositions[i]));

    juce::PopupMenu chances;
    for (int percent : chancePercents)
        chances.addItem (100 + percent, juce::String (percent) + " %" + (percent == 100 ? "  (ALWAYS)" : ""), true,
                         percent == chance);
    menu.addSubMenu ("CHANCE  (how often it plays: " + juce::String (chance) + " %)", chances);

    juce::PopupMenu pitches;
    for (int n : pitchSteps)
        pitches.addItem (300 + n, (n > 0 ? "+" : "") + juce::String (n) + " ST" + (n == 0 ? "  (THE PAD'S OWN)" : ""),
                         true, n == pitch);
    menu.addSubMenu ("PITCH  (" + juce::String (pitch) + " ST)", pitches);
    return menu;
}

void KitSection::stepMenuPicked (int pad, int step, int id)
{
    if (id >= 1 && id <= 4)
        instrument.setStep (pad, step, stepLevels[id - 1]);
    else if (id == 10)
        instrument.setStepPosition (pad, step, -1.0f);
    else if (id >= 11 && id <= 15)
    {
        // Choosing where an off step is struck turns it on at NORMAL first.
        if (isPad (pad) && (unsigned) step < (unsigned) Pattern::numSteps && instrument.getScore().pattern.velocity[pad][step] <= 0.0f)
            instrument.setStep (pad, step, level::normal);
        // Id 13 gives strikePositions[2], 0.5. A step that is already on keeps its level and only
        // has its position changed.
        instrument.setStepPosition (pad, step, strikePositions[id - 11]);
    }
    else if (id >= 110 && id <= 200)
        instrument.setStepLane (pad, step, (float) (id - 100) / 100.0f, Lane::chance);
    else if (id >= 288 && id <= 312)
        instrument.setStepLane (pad, step, (float) (id - 300), Lane::pitch);
    kitView.repaint();
}

void KitSection::showStepMenu (int pad, int step, juce::Point<int> atInKit)
{
    window.showMenuAt (stepMenu (pad, step), kitView, atInKit, [this, pad, step] (int id) { stepMenuPicked (pad, step, id); });
}

// The CLEAR menu -----------------------------------------------------------------------------------------

juce::PopupMenu KitSection::clearMenu (int selected) const
{
    juce::PopupMenu menu;
    // Clamped so that reading the row's name stays inside the parts array whatever selection is
    // passed in.
    const int sel = juce::jlimit (0, velk::morvast::numPads - 1, selected);
    menu.addSectionHeader ("CLEAR  |  ONE UNDO TAKES IT BACK");
    menu.addItem (1, "EVERY STEP OFF  (every row)");
    menu.addItem (2, "ROW " + pn (sel) + " OFF  (" + instrument.getScore().parts[sel][0].name + ")");
    menu.addSeparator();
    menu.addItem (3, "EVERY CHANCE BACK TO ALWAYS");
    menu.addItem (4, "EVERY PITCH BACK TO 0");
    return menu;
}

void KitSection::clearMenuPicked (int selected, int id)
{
    using Clear = KitInstrument::Clear;
    // This is a plain character pointer, and two of those cannot be added, so the messages below
    // start from a juce::String or join one on the way.
    const auto back = "  |  UNDO TAKES IT BACK";
    switch (id)
    {
        case 1:
            instrument.clearPattern (Clear::all);
            window.showStatus (juce::String ("PATTERN  |  CLEARED") + back);
            break;
        case 2:
            // A selection outside the pads is ignored here: nothing is cleared and no status line
            // claims it was.
            if (isPad (selected))
            {
                instrument.clearRow (selected);
                window.showStatus ("PATTERN  |  ROW " + pn (selected) + " CLEARED" + back);
            }
            break;
        case 3:
            instrument.clearPattern (Clear::chance);
            window.showStatus (juce::String ("PATTERN  |  EVERY STEP PLAYS ALWAYS") + back);
            break;
        case 4:
            instrument.clearPattern (Clear::pitch);
            window.showStatus (juce::String ("PATTERN  |  EVERY STEP ON ITS PAD'S PITCH") + back);
            break;
        default: break;
    }
    kitView.repaint();
}

void KitSection::showClearMenu()
{
    // Read once and handed to both builder and handler, so the row named in the menu is the row
    // cleared even if the selection moves while the menu is open.
    const int selected = instrument.getScore().selectedPad;
    window.showMenu (clearMenu (selected), &clearKey, [this, selected] (int id) { clearMenuPicked (selected, id); });
}

} // namespace velk::morvast::ui
