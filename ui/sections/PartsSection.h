#pragma once

#include "ui/sections/WindowSeams.h"
#include "ui/views/DrawerView.h"

namespace velk::morvast::ui
{
struct PartsInstrument;

// PARTS: the drawer of parts with its A / B keys (which body it works on) and MAKE A PART ..., the
// audition and the putting of a part on the selected pad, the user's part files and the parts made
// from recordings. Its bounds are the zone's panel, whose outline lies just outside them.
class PartsSection : public juce::Component
{
public:
    // Reaches the instrument only through its door (ui/sections/InstrumentDoors.h), which outlives it.
    PartsSection (PartsInstrument& instrument, WindowSeams seams);

    void paint (juce::Graphics&) override;
    void resized() override;

    // One tick of the window: the drawer's current row follows the part on the body and the pad.
    void tick();

    void auditionPart (const NamedPart& part);
    void openPart (const NamedPart& part);
    void reloadDrawer();
    void setDrawerBody (int body);
    int getDrawerBody() const { return drawerBody; }
    // Writes a body's part among the user's parts under a free name; false (and nothing shown) when not.
    bool savePart (int pad, int body);
    void chooseRecording (int body);
    void makePartFrom (int body, const juce::File& recording);

    juce::TextButton drawerAKey { "A" }, drawerBKey { "B" };
    juce::TextButton makePartKey { "MAKE A PART ..." };
    DrawerView drawerView;

private:
    int selectedPad() const;

    PartsInstrument& instrument;
    WindowSeams window;
    int drawerBody = 0;
    juce::String shownDrawerKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartsSection)
};

} // namespace velk::morvast::ui
