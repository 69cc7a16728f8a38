/*
 * Builds the fixed description of the seven module plates: where a plate sits, its title, and the
 * controls on it with their texts and places. Small helpers fill one control record apiece, a
 * function per plate gathers those records into a row, and plateTable() builds the list of rows on
 * its first call and hands out the same list from then on. The rows are plain data with no link to
 * a live parameter: a control carries a number and a flag, and the number can be read as a pad
 * slot or as a global index only together with that flag.
 */
#include "ui/sections/PlateTable.h"

#include "sound/ParamTable.h"

namespace velk::morvast::ui
{
namespace
{
using Kind = PlateControl::Kind;
using R = juce::Rectangle<int>;

// Starts with a space because lamp() joins it straight onto the tip. It is built at program start,
// so plateTable() must not be called from another file's static initialiser, which could run
// before it.
const juce::String offKeeps { " (OFF keeps every setting)" };

// A module's switch: a lamp key.
PlateControl lamp (int param, const juce::String& label, const juce::String& tip, bool pad, R place)
{
    // The values follow PlateControl's fields in their declared order. Two strings stand side by
    // side, and the flags and the number convert into one another easily, so a swap can compile
    // and show up only on screen. The pad flag is passed in because lamps serve both a pad's slots
    // and global switches.
    return { Kind::lamp, param, pad, label, tip + offKeeps, false, place };
}

// The followsPad flag is fixed to true here, so the first argument must be a PadParam slot; a
// GlobalParam index would be taken for a slot of the selected pad.
PlateControl padKnob (int slot, const juce::String& label, const juce::String& tip, R place, bool bipolar = false)
{
    return { Kind::knob, slot, true, label, tip, bipolar, place };
}

// The global twin of padKnob: followsPad is false, so the number is a GlobalParam index. It takes
// no bipolar argument, and these knobs are lit from their end.
PlateControl knob (int param, const juce::String& label, const juce::String& tip, R place)
{
    return { Kind::knob, param, false, label, tip, false, place };
}

// The label stays empty, so the tooltip is the one text that says what the box is for. It opens
// with the control's name for that reason.
PlateControl choice (int param, const juce::String& tip, bool pad, R place)
{
    return { Kind::choice, param, pad, {}, tip, false, place };
}

// The knobs most plates use.
R k32 (int x, int y) { return { x, y, 32, 32 }; }
// For plates with less room: DAMPER is 98 px wide, and CASE puts two lines of controls in 124 px
// of height.
R k26 (int x, int y) { return { x, y, 26, 26 }; }

// The first of four plates in one row, with y 344 and height 176 in common. They stand 8 px apart:
// this one ends at 24 + 140 = 164 and BODY A starts at 172, so a change of width here moves the
// three after it. The knob columns are 40 px apart, and the last ends at 92 + 32 = 124, inside the
// 140.
PlateRow striker()
{
    return { "STRIKER", "02  STRIKER", { 24, 344, 140, 176 }, true, {
        lamp (PadParam::strOn, "ON", "STRIKER: what sets the body moving. OFF: a plain tap, no striker of its own", true,
              { 12, 34, 34, 18 }),
        choice (PadParam::striker, "STRIKER: what sets the body moving. HIT a hard knock; MALLET a soft round one; SCRAPE a "
                                   "comb dragged across; BOW friction, it sings while held; BREATH air across it; DROP "
                                   "something dropped, bouncing; TOUCH the recording's own attack", true, { 52, 32, 76, 22 }),
        padKnob (PadParam::hard, "HARD", "HARDNESS: how much top end the strike gives (a soft hand is dark). With BOW: how "
                                         "fast the bow moves", k32 (12, 66)),
        padKnob (PadParam::strTime, "TIME", "TIME: how long a SCRAPE, BOW, BREATH or DROP lasts when a pad or step strikes "
                                            "it (held keys: while held)", k32 (52, 66)),
        padKnob (PadParam::grit, "GRIT", "GRIT: a little dirt in the first moments of every strike", k32 (92, 66)),
        padKnob (PadParam::bend, "BEND", "BEND: the strike starts this many semitones off its pitch and glides home. Right: "
                                         "it starts high and drops, like a tom; left: it starts low and rises",
                 k32 (12, 120), true),
        padKnob (PadParam::glide, "GLIDE", "GLIDE: how long the BEND takes to come home", k32 (52, 120)),
    } };
}

// Four knob columns, 50 px apart, the last ending at 164 + 32 = 196 of 220. The second line fills
// three of them.
PlateRow bodyA()
{
    return { "BODY A", "03  BODY A", { 172, 344, 220, 176 }, true, {
        lamp (PadParam::aOn, "ON", "BODY A: the thing that rings. OFF: you hear the striker alone", true, { 12, 32, 34, 18 }),
        padKnob (PadParam::aSize, "SIZE", "SIZE: bigger is lower and rings longer. In KEYS the note sets the pitch, SIZE "
                                          "only how long it rings", k32 (14, 60)),
        padKnob (PadParam::aDecay, "DECAY", "DECAY: how long every mode rings, against the part as recorded", k32 (64, 60)),
        padKnob (PadParam::aMaterial, "MATERIAL", "MATERIAL: left, wood and cloth (the high modes die first); right, glass "
                                                  "and metal (they ring on); centre: as recorded", k32 (114, 60)),
        padKnob (PadParam::aPosition, "POSITION", "POSITION: where it is struck. Edge: bright, every mode. Centre: round, "
                                                  "the odd modes", k32 (164, 60)),
        padKnob (PadParam::aBright, "BRIGHT", "BRIGHT: the high modes louder or quieter", k32 (14, 118), true),
        padKnob (PadParam::aStretch, "STRETCH", "STRETCH: pulls the modes towards a plain harmonic series (left) or "
                                                "spreads them apart, stranger (right)", k32 (64, 118), true),
        padKnob (PadParam::aModes, "MODES", "MODES: how many of the part's modes ring (1 .. 32). Fewer is purer",
                 k32 (114, 118)),
    } };
}

// One lamp serves the wire and BODY B together, as B has no switch of its own. The key is the
// short "WIRE" while the title names both, so a search by name must use the key.
PlateRow wire()
{
    return { "WIRE", "04  WIRE + BODY B", { 400, 344, 206, 176 }, true, {
        lamp (PadParam::wireOn, "ON", "WIRE: a second body, B, touching A", true, { 12, 32, 34, 18 }),
        choice (PadParam::wire, "WIRE TYPE: LEAN, A rests on B and plays it; SYMPATHY, both are struck and B rings along "
                                "with A; BUZZ, a loose screw: when A is loud, B rattles", true, { 52, 30, 142, 22 }),
        padKnob (PadParam::wireAmount, "AMOUNT", "AMOUNT: how hard the two touch", k32 (18, 60)),
        padKnob (PadParam::wireBack, "BACK", "BACK: B rings back into A (always through a soft limit: it never blows up)",
                 k32 (80, 60)),
        padKnob (PadParam::bLevel, "B LEVEL", "B LEVEL: how much of B you hear", k32 (142, 60)),
        padKnob (PadParam::bSize, "B SIZE", "B SIZE: B bigger (lower) or smaller (higher)", k32 (18, 118)),
        padKnob (PadParam::bDecay, "B DECAY", "B DECAY: how long B rings", k32 (80, 118)),
        padKnob (PadParam::bMaterial, "B MAT", "B MATERIAL: wood (left) .. glass and metal (right)", k32 (142, 118)),
    } };
}

// The title carries no pad tag, yet the lamp and the three knobs write the selected pad: padTag
// and followsPad are separate settings. The knobs stand in one column, 40 px apart, and the last
// ends at 136 + 26 = 162 of 176.
PlateRow damper()
{
    return { "DAMPER", "05  DAMPER", { 614, 344, 98, 176 }, false, {
        lamp (PadParam::damperOn, "ON", "DAMPER: felt on the body and the hand that chokes it", true, { 12, 32, 34, 18 }),
        padKnob (PadParam::felt, "FELT", "FELT: on the body: every mode rings shorter", k26 (36, 56)),
        padKnob (PadParam::hand, "HAND", "HAND: when a key (or MIDI note) lets go, a hand on the body: 0 lets it ring, "
                                         "100 % chokes it at once. Steps and clicks never choke", k26 (36, 96)),
        padKnob (PadParam::velocity, "VELOCITY", "VELOCITY: how much a harder hit is louder and brighter", k26 (36, 136)),
    } };
}

// Heads the right-hand column, whose three plates share x 724 and width 432. They end at 1156,
// which leaves the same 24 px margin to the design's 1180 as STRIKER has on the left.
PlateRow pad()
{
    return { "PAD", "07  PAD", { 724, 64, 432, 96 }, true, {
        lamp (PadParam::on, "ON", "PAD: this build plays", true, { 12, 40, 34, 18 }),
        padKnob (PadParam::level, "LEVEL", "LEVEL: the pad's level", k32 (76, 32)),
        padKnob (PadParam::pan, "PAN", "PAN: left .. right", k32 (146, 32), true),
        padKnob (PadParam::tune, "TUNE", "TUNE: semitones (THE KIT and KEYS)", k32 (216, 32), true),
        padKnob (PadParam::space, "SPACE", "SPACE SEND: how much of this pad goes into SPACE (08)", k32 (286, 32)),
        padKnob (PadParam::echo, "ECHO", "ECHO SEND: how much of this pad goes into ECHO (08)", k32 (356, 32)),
    } };
}

// SPACE on the upper line, ECHO on the lower.
PlateRow caseFx()
{
    return { "CASE", "08  CASE", { 724, 516, 432, 124 }, false, {
        lamp (GlobalParam::spaceOn, "SPACE", "SPACE: the room the bench is in (six kinds of room)", false,
              { 12, 34, 62, 18 }),
        choice (GlobalParam::spaceType, "SPACE TYPE: HALL, ROOM, PLATE, SPRING, SHIMMER, CLOUD", false, { 80, 32, 92, 22 }),
        knob (GlobalParam::spaceSize, "SIZE", "SPACE SIZE", k26 (186, 30)),
        knob (GlobalParam::spaceDecay, "DECAY", "SPACE DECAY", k26 (246, 30)),
        knob (GlobalParam::spaceLevel, "LEVEL", "SPACE LEVEL: what comes back from it", k26 (306, 30)),
        lamp (GlobalParam::echoOn, "ECHO", "ECHO: an echo on the beat", false, { 12, 80, 62, 18 }),
        choice (GlobalParam::echoType, "ECHO TYPE: TAPE, DIGITAL, BUCKET, REVERSE", false, { 80, 78, 92, 22 }),
        choice (GlobalParam::echoTime, "ECHO TIME: on the beat (dotted, triplets)", false, { 178, 78, 64, 22 }),
        knob (GlobalParam::echoFeedback, "FEEDBACK", "ECHO FEEDBACK: how many repeats", k26 (258, 76)),
        knob (GlobalParam::echoLevel, "LEVEL", "ECHO LEVEL", k26 (318, 76)),
    } };
}

PlateRow play()
{
    // All global as well. The two knobs are 30 px, a size neither helper gives, so their
    // rectangles are written out.
    return { "PLAY", "09  PLAY", { 724, 648, 432, 88 }, false, {
        choice (GlobalParam::playMode, "PLAY: KIT, the eight pads on notes 36 .. 43 and THE PATTERN (any other note plays "
                                       "the selected pad at its pitch); KEYS, every note plays the selected pad's build "
                                       "(eight voices)", false, { 12, 38, 80, 22 }),
        lamp (GlobalParam::seqOn, "PATTERN", "PATTERN: THE PATTERN plays with the DAW's transport (the standalone: PLAY)",
              false, { 100, 40, 74, 18 }),
        choice (GlobalParam::seqRate, "RATE: how long a step is", false, { 182, 38, 70, 22 }),
        knob (GlobalParam::swing, "SWING", "SWING: every second step a little late", { 278, 32, 30, 30 }),
        knob (GlobalParam::output, "OUTPUT", "OUTPUT: MORVAST's level", { 352, 32, 30, 30 }),
    } };
}
} // namespace

const std::vector<PlateRow>& plateTable()
{
    // A local static is built once, on the first call, even when threads race for it. It lives
    // until the program ends, so a caller may keep references to the rows and their controls. The
    // order in this list is the order callers meet the plates in.
    static const std::vector<PlateRow> table { striker(), bodyA(), wire(), damper(), pad(), caseFx(), play() };
    return table;
}
} // namespace velk::morvast::ui
