/*
 * Builds the dock's controls, lays them out and carries out KEEP. Each toggle key and choice box
 * is tied to its parameter by an attachment, so a click writes the parameter and a change from
 * elsewhere moves the control; no other code here copies values between them. KEEP is the
 * exception: it takes the values from keptValues and hands them to the processor as one named
 * step. Messages from the strip and from KEEP leave through onStatus. A timer asks the strip to
 * look for changes, and paint places its captions from the bounds that resized gave the boxes.
 */
#include "ui/docks/VaivenDock.h"

#include "processor/VelkMorvastProcessor.h"
#include "processor/HistoryNames.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

namespace velk::morvast::ui
{

using Apvts = juce::AudioProcessorValueTreeState;

namespace
{
// The two escaped bytes are the UTF-8 form of the accented E, so the text must go through
// CharPointer_UTF8; a plain char literal given to juce::String is expected to be ASCII.
juce::String vaiven() { return juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N")); }

juce::Font lookFont (juce::Component& c, float h)
{
    // The cast fails while the component resolves to some other look, for example JUCE's default
    // one; the text is then drawn in a plain JUCE font of the same height.
    if (auto* look = dynamic_cast<velk::morvast::ui::LookAndFeel*> (&c.getLookAndFeel()))
        return look->font (h);
    return juce::Font (h);
}

// No key or box takes the keyboard: RETURN or an arrow must never change a parameter outside a step.
// The dock itself keeps it, for ESC.
void keepKeyboardAway (juce::Component& c)
{
    // The first call stops the component from holding the focus itself, the second stops a click
    // on it from starting a focus change at all.
    c.setWantsKeyboardFocus (false);
    c.setMouseClickGrabsKeyboardFocus (false);
}

const juce::String& idOf (int parameter)
{
    // The index is clamped into the table, so one out of range yields the first or last
    // parameter's id instead of reading outside it.
    return getParamSpec (juce::jlimit (0, numParams - 1, parameter)).id;
}
} // namespace

VaivenDock::VaivenDock (VelkMorvastProcessor& p) : Dock (vaiven(), 0xF5), processor (p), strip (p)
{
    strip.setTooltip ("THE SHORES. A is always the knobs. Click B .. H to take a preset (or the knobs as they are now) "
                      "as a shore. Drag along the line to send the ferry between them: the sound crosses, the knobs "
                      "never move. Shores live in the song, not in presets");

    vaivenOnKey.setButtonText (vaiven());
    tideKey.setButtonText ("TIDE");
    padKey.setButtonText ("PAD");

    bindButton (vaivenOnKey, GlobalParam::vaivenOn,
                vaiven() + " ON: the sound crosses between the SHORES (A is the knobs now, B .. H are presets you "
                           "took). The knobs never move; OFF goes straight back to them");
    bindButton (tideKey, GlobalParam::vaivenTide,
                "TIDE: the ferry goes out and back on its own, locked to the song (RATE: one full tide; SHAPE: how it "
                "moves)");
    bindButton (padKey, GlobalParam::vaivenPad,
                "PAD: the shores as four corners of a square (W = the knobs, X, Y, Z = B, C, D); drag the puck "
                "between them");
    bindChoice (routeBox, GlobalParam::vaivenRoute, "ROUTE: how many shores the ferry passes (A and the next ones)");
    bindChoice (rateBox, GlobalParam::vaivenTideRate, "TIDE RATE: one full tide, in bars or beats of the song");
    bindChoice (shapeBox, GlobalParam::vaivenTideShape,
                "TIDE SHAPE: how the ferry moves (a smooth swell, a ramp, steps, a held stay)");
    bindChoice (crossingBox, GlobalParam::vaivenCrossing,
                "CROSSING: how long a crossing takes when you send the ferry (CUT: at once)");

    keepKey.getProperties().set ("style", "pill");
    keepKey.setTooltip ("KEEP: the blend you hear becomes the knobs, " + vaiven()
                        + " turns off and rests at A (one undo step)");
    keepKey.onClick = [this] { keep(); };
    closeKey.getProperties().set ("style", "pill");
    closeKey.setTooltip ("Close " + vaiven() + " (ESC); it keeps crossing. The " + vaiven() + " key opens it again");
    for (auto* key : { &keepKey, &closeKey })
    {
        keepKeyboardAway (*key);
        addAndMakeVisible (key);
    }

    // onStatus is looked up when a hint arrives, not here, so the owner may install it after
    // construction.
    strip.onHint = [this] (const juce::String& text) {
        if (onStatus)
            onStatus (text);
    };
    addAndMakeVisible (strip);

    setWantsKeyboardFocus (true);
    // 33 ms is about 30 looks a second.
    startTimer (33);
}

VaivenDock::~VaivenDock()
{
    // The timer stops first, so no callback meets a half-destroyed dock. The attachments refer to
    // the boxes and keys and listen to them, so they must go while those still exist.
    stopTimer();
    boxAttachments.clear();
    keyAttachments.clear();
}

void VaivenDock::bindButton (juce::TextButton& key, int parameter, const juce::String& tooltip)
{
    // The attachment writes the key's toggle state on a click; without this the click would leave
    // that state, and so the parameter, unchanged.
    key.setClickingTogglesState (true);
    key.getProperties().set ("style", "pill");
    key.setTooltip (tooltip);
    key.getProperties().set ("midiTarget", parameter);
    keepKeyboardAway (key);
    keyAttachments.push_back (std::make_unique<Apvts::ButtonAttachment> (processor.getValueTreeState(), idOf (parameter), key));
    addAndMakeVisible (key);
}

void VaivenDock::bindChoice (juce::ComboBox& box, int parameter, const juce::String& tooltip)
{
    const auto& labels = getParamSpec (juce::jlimit (0, numParams - 1, parameter)).choices;
    // Item ids start at 1 because a ComboBox uses 0 for no selection.
    for (int i = 0; i < labels.size(); ++i)
        box.addItem (labels[i], i + 1);
    box.setTooltip (tooltip);
    box.getProperties().set ("midiTarget", parameter);
    keepKeyboardAway (box);
    // Must come after the items: on creation the attachment selects the item for the parameter's
    // current value, scaled by the item count. With five labels a normalised 0.5 picks index 2,
    // which is id 3.
    boxAttachments.push_back (std::make_unique<Apvts::ComboBoxAttachment> (processor.getValueTreeState(), idOf (parameter), box));
    addAndMakeVisible (box);
}

void VaivenDock::keep()
{
    if (processor.rawValue (GlobalParam::vaivenOn) < 0.5f)
    {
        // Nothing plays but the knobs: no step is made, so the status must not promise an undo.
        if (onStatus)
            onStatus (vaiven() + "  |  OFF: NOTHING TO KEEP");
        return;
    }

    // keptValues also sets the morph's switch, position, TIDE and puck to 0, so the new knobs and
    // the switching off land in the same step. It has to read the blend before setValues changes
    // anything.
    processor.setValues (keptValues (processor), ::velk::morvast::HistoryNames::name (vaiven() + "  KEEP"));
    processor.dropRandomState();
    if (onStatus)
        onStatus (vaiven() + "  |  KEPT: THE KNOBS ARE THE BLEND NOW  |  UNDO TAKES IT BACK");
}

void VaivenDock::paint (juce::Graphics& g)
{
    paintFrame (g, currentPalette().background);

    const auto label = dimTextOnPanel();
    g.setColour (label);
    g.setFont (lookFont (*this, 12.0f));
    const std::pair<const juce::ComboBox*, const char*> labels[] = {
        { &routeBox, "ROUTE" }, { &rateBox, "RATE" }, { &shapeBox, "SHAPE" }, { &crossingBox, "CROSSING" }
    };
    // Each caption is 14 high and starts 16 above its box, so 2 pixels stay free; the cuts of 22
    // in resized make the room for it.
    for (const auto& [box, text] : labels)
        g.drawText (text, box->getX(), box->getY() - 16, box->getWidth(), 14, juce::Justification::centredLeft, true);

    g.setFont (lookFont (*this, 12.5f));
    // The text starts at 16 and is KEEP's x less 28 wide, so it ends 12 pixels before KEEP.
    g.drawText ("A IS THE KNOBS. CLICK A SHORE TO FILL IT. THE PATTERN STAYS YOURS.", 16, getHeight() - 36,
                keepKey.getX() - 28, 24, juce::Justification::centredLeft, true);
}

void VaivenDock::resized()
{
    const int w = getWidth(), h = getHeight();
    const int inner = std::max (w - 32, 0);
    const int columnWidth = std::min (176, inner);
    // At a width of 800, inner is 768, the column takes 176 from x 608, and the strip runs from 16
    // to 596, leaving a gap of 12. A dock narrower than 208 gives all of inner to the column and
    // the strip gets no width.
    const int c = 16 + inner - columnWidth;

    strip.setBounds (16, 36, std::max (inner - columnWidth - 12, 0), std::max (h - 86, 0));

    // The column, a stack cut from the top below the header: every cut is limited to the room left.
    auto column = juce::Rectangle<int> (c, 36, columnWidth, std::max (h - 36, 0));
    auto cut = [&column] (int height) { return column.removeFromTop (std::min (height, column.getHeight())); };
    cut (2);
    auto topRow = cut (24);
    vaivenOnKey.setBounds (topRow.removeFromLeft (std::min (84, topRow.getWidth())));
    topRow.removeFromLeft (std::min (6, topRow.getWidth()));
    padKey.setBounds (topRow);
    cut (22);
    routeBox.setBounds (cut (24));
    cut (8);
    tideKey.setBounds (cut (24));
    cut (22);
    auto pair = cut (24);
    // A column of 176 splits into 85, a gap of 6 and 85.
    rateBox.setBounds (pair.removeFromLeft (std::min (columnWidth / 2 - 3, pair.getWidth())));
    pair.removeFromLeft (std::min (6, pair.getWidth()));
    shapeBox.setBounds (pair);
    cut (22);
    crossingBox.setBounds (cut (24));

    // CLOSE and KEEP at the right end of a band 36 above the bottom, CLOSE rightmost.
    closeKey.setBounds (w - 92, h - 36, 76, 24);
    // KEEP ends at w - 98 and CLOSE starts at w - 92, a gap of 6.
    keepKey.setBounds (w - 174, h - 36, 76, 24);
}

void VaivenDock::timerCallback()
{
    // The ferry and the puck move with the audio thread's morph: the strip is repainted when they (or
    // anything else it shows) moved.
    strip.repaintChanges();
}

} // namespace velk::morvast::ui
