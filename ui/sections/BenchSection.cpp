// THE BENCH's zone: how it strikes the selected pad, shows what rings, flips a spot's switch, and the
// body menu that puts parts on the pad's bodies (from the factory list, the user's part files or the
// other body; the recording and saving items are asked of PARTS).

#include "ui/sections/BenchSection.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "sound/FactoryParts.h"
#include "sound/PartFile.h"
#include "ui/sections/InstrumentDoors.h"
#include "ui/look/LookAndFeel.h"
#include "ui/widgets/MenuPopup.h"
#include "ui/widgets/OwnSteps.h"

namespace velk::morvast::ui
{
namespace
{
juce::String letterOf (int body) { return body == 0 ? "A" : "B"; }

// The spot's switch: the striker, BODY A and the wire.
constexpr int spotSlots[] = { PadParam::strOn, PadParam::aOn, PadParam::wireOn };

constexpr int factoryIdBase = 1000;
constexpr int userIdBase = 5000;

int selectedPadOf (const BenchInstrument& instrument) { return juce::jlimit (0, numPads - 1, instrument.getScore().selectedPad); }
} // namespace

BenchSection::BenchSection (BenchInstrument& doors, WindowSeams seams) : instrument (doors), window (std::move (seams))
{
    // Clicks on the zone's own space fall through to the window (its module menu); the panel's outline
    // lies just outside the bounds, where the window painted it before.
    setInterceptsMouseClicks (false, true);
    setPaintingIsUnclipped (true);

    addAndMakeVisible (benchView);
    // It makes its own steps: the editor's pointer gestures leave its presses alone.
    markOwnSteps (benchView, OwnSteps::itself);

    benchView.getBuild = [this] { return benchBuild(); };
    benchView.getView = [this] (View& v) { v = instrument.readView(); };
    // The whole pad is struck whichever body was pressed.
    benchView.onStrike = [this] (int, float velocity) { strike (velocity, true); };
    benchView.onRelease = [this] (int) { strike (0.0f, false); };
    benchView.onDrop = [this] (int body, juce::File file) {
        if (makePartFrom)
            makePartFrom (body, file);
    };
    benchView.onMenu = [this] (int body, juce::Point<int> where) { showBodyMenu (body, where); };
    benchView.onSpot = [this] (int spot) {
        if (spot >= 0 && spot < (int) std::size (spotSlots))
            window.togglePadSwitch (selectedPadOf (instrument), spotSlots[spot]);
    };
    benchView.isBusy = [this] { return instrument.isAnalysing(); };
}

void BenchSection::resized()
{
    benchView.setBounds (8, 24, getWidth() - 16, getHeight() - 30);
}

void BenchSection::paint (juce::Graphics& g)
{
    if (const auto* laf = dynamic_cast<const velk::morvast::ui::LookAndFeel*> (&getLookAndFeel()))
        laf->drawPanel (g, getLocalBounds().toFloat(), 0.0f,
                        "01  THE BENCH  |  PAD " + juce::String (instrument.getScore().selectedPad + 1));
}

void BenchSection::tick()
{
    benchView.repaintChanges();
}

const juce::String& BenchSection::PartText::of (const Part& part)
{
    const auto count = (size_t) juce::jlimit (0, Part::maxModes, part.numModes);
    // Compared bit for bit, so a NaN the description would print is no reason to make it again.
    if (numModes != part.numModes || std::memcmp (&fundamental, &part.fundamental, sizeof (float)) != 0
        || std::memcmp (decay, part.decay, count * sizeof (float)) != 0)
    {
        numModes = part.numModes;
        fundamental = part.fundamental;
        std::memcpy (decay, part.decay, count * sizeof (float));
        text = describePart (part);
    }
    return text;
}

BenchView::Build BenchSection::benchBuild() const
{
    const auto& score = instrument.getScore();
    const int pad = selectedPadOf (instrument);
    const auto raw = [&] (int slot) { return instrument.rawValue (padIndex (pad, slot)); };

    BenchView::Build b;
    b.nameA = score.parts[pad][0].name;
    b.nameB = score.parts[pad][1].name;
    b.textA = described[0].of (score.parts[pad][0].part);
    b.textB = described[1].of (score.parts[pad][1].part);
    b.partA = &score.parts[pad][0].part;
    b.partB = &score.parts[pad][1].part;
    b.strikerType = (int) raw (PadParam::striker);
    b.wireType = (int) raw (PadParam::wire);
    b.pad = score.selectedPad;
    b.strikerOn = raw (PadParam::strOn) > 0.5f;
    b.bodyAOn = raw (PadParam::aOn) > 0.5f;
    b.wireOn = raw (PadParam::wireOn) > 0.5f;
    b.padOn = raw (PadParam::on) > 0.5f;
    b.hardness = raw (PadParam::hard);
    return b;
}

void BenchSection::strike (float velocity, bool on)
{
    instrument.hit (selectedPadOf (instrument), velocity, on);
}

// Body menu --------------------------------------------------------------------------------------------

juce::PopupMenu BenchSection::buildBodyMenu (int pad, int body, const juce::String& currentName,
                                             const juce::Array<juce::File>& userFiles)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("PAD " + juce::String (pad + 1) + "  |  BODY " + letterOf (body) + "  |  " + currentName);

    // One submenu per category, in the order the categories first appear in the factory list.
    std::vector<std::pair<juce::String, juce::PopupMenu>> categories;
    const auto& factory = getFactoryParts();
    for (int i = 0; i < (int) factory.size(); ++i)
    {
        const auto& part = factory[(size_t) i];
        auto found = std::find_if (categories.begin(), categories.end(),
                                   [&] (const auto& c) { return c.first == part.kind; });
        if (found == categories.end())
        {
            categories.emplace_back (part.kind, juce::PopupMenu());
            found = std::prev (categories.end());
        }
        found->second.addItem (factoryIdBase + i, part.name, true, part.name == currentName);
    }
    for (auto& [title, sub] : categories)
        menu.addSubMenu (title, sub);

    menu.addSubMenu ("MY PARTS", fileItems (userFiles, userIdBase), ! userFiles.isEmpty());

    menu.addSeparator();
    menu.addItem (1, "MAKE A PART FROM A RECORDING ...");
    menu.addItem (2, "SAVE THIS PART TO MY PARTS");
    menu.addItem (3, body == 0 ? "COPY A ONTO B" : "COPY B ONTO A");
    return menu;
}

void BenchSection::showBodyMenu (int body, juce::Point<int> where)
{
    const int pad = selectedPadOf (instrument);
    const int b = body != 0 ? 1 : 0;
    const auto files = instrument.userPartFiles();
    auto menu = buildBodyMenu (pad, b, instrument.getScore().parts[pad][b].name, files);

    window.showMenuAt (std::move (menu), benchView, where,
                       [this, pad, b, files] (int id) { bodyMenuPicked (pad, b, files, id); });
}

void BenchSection::bodyMenuPicked (int pad, int body, const juce::Array<juce::File>& userFiles, int id)
{
    if (pad < 0 || pad >= numPads)
        return;
    const int b = body != 0 ? 1 : 0;
    const auto& factory = getFactoryParts();

    if (id >= factoryIdBase && id < factoryIdBase + (int) factory.size())
    {
        const auto part = factory[(size_t) (id - factoryIdBase)];
        instrument.setPart (pad, b, part);
        window.showStatus ("PART  |  " + part.name + " ON " + letterOf (b));
    }
    else if (id >= userIdBase && id < userIdBase + userFiles.size())
    {
        NamedPart read;
        if (loadPartFile (userFiles[id - userIdBase], read))
        {
            instrument.setPart (pad, b, read);
            window.showStatus ("PART  |  " + read.name + " ON " + letterOf (b));
        }
    }
    else if (id == 3)
    {
        const auto copy = instrument.getScore().parts[pad][b];
        instrument.setPart (pad, 1 - b, copy);
        window.showStatus ("PART  |  COPIED  |  UNDO TAKES IT BACK");
    }
    else if (id == 2)
    {
        if (savePart)
            savePart (pad, b);
    }
    else if (id == 1)
    {
        if (chooseRecording)
            chooseRecording (b);
    }
}

} // namespace velk::morvast::ui
