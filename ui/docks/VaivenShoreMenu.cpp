// The shore menu: fill a shore from the knobs, a factory preset or one of the user's presets, or empty
// it. Every change is one named step of the processor's shores; the live sound and score never change.

#include "ui/docks/VaivenStrip.h"

#include "processor/FactoryPresets.h"
#include "processor/VelkMorvastProcessor.h"
#include "sound/UpperCase.h"
#include "ui/widgets/MenuPopup.h"

namespace velk::morvast::ui
{

namespace
{
juce::String letterOf (int shore)
{
    // Shore 0 gives A, 1 gives B and 7 gives H. The sum is an int, hence the cast back to a
    // character.
    return juce::String::charToString ((juce::juce_wchar) ('A' + shore));
}
} // namespace

// Only builds the menu, without showing it or changing a shore. The ids given out here are decoded
// in shoreMenuResult, so the two must change together.
VaivenStrip::ShoreMenu VaivenStrip::shoreMenu (int shore) const
{
    ShoreMenu m;
    const auto letter = letterOf (shore);
    // Shore 3 reads CORNER Z (SHORE D). The square has four corners, so the clamp keeps the letter
    // within W to Z.
    if (on (GlobalParam::vaivenPad))
        m.menu.addSectionHeader ("CORNER " + juce::String::charToString ((juce::juce_wchar) ('W' + juce::jlimit (0, 3, shore)))
                                 + "  (SHORE " + letter + ")");
    else
        m.menu.addSectionHeader ("SHORE " + letter);

    m.menu.addItem (knobsNowId, "THE KNOBS NOW  (" + upperCase (processor.getScore().presetName) + ")");

    // One submenu per run of presets that share a category.
    juce::PopupMenu factory, group;
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // The id counts through the whole preset list, not within the group: preset 5 is 105
        // whichever submenu holds it.
        group.addItem (firstFactoryId + (int) i, presets[i].name);
        // The test for the last preset comes first, so presets[i + 1] is never read past the end.
        // Presets of one category that are not neighbours end up in separate submenus.
        if (i + 1 == presets.size() || presets[i + 1].category != presets[i].category)
        {
            factory.addSubMenu (presets[i].category, group);
            group = {};
        }
    }
    m.menu.addSubMenu ("A FACTORY PRESET", factory);

    m.files = VelkMorvastProcessor::getUserPresetFiles();
    if (! m.files.isEmpty())
        m.menu.addSubMenu ("MY PRESETS", velk::morvast::ui::fileItems (m.files, firstFileId));

    m.menu.addSeparator();
    // The third argument enables the item, so EMPTY is greyed out on a shore that holds nothing.
    m.menu.addItem (emptyId, "EMPTY", filled (shore));
    return m;
}

void VaivenStrip::showShoreMenu (int shore)
{
    auto m = shoreMenu (shore);
    const float o = slotWidth();
    // The same inset of 2 on each side that mouseDown tests: at a strip width of 800, shore 3
    // spans 302 to 398.
    const auto slot = juce::Rectangle<float> ((float) shore * o + 2.0f, 0.0f, o - 4.0f, 30.0f).toNearestInt();
    popUpMenu (std::move (m.menu), this, slot,
               [safe = juce::Component::SafePointer<VaivenStrip> (this), shore, files = m.files] (int id) {
                   if (safe != nullptr)
                       safe->shoreMenuResult (shore, files, id);
               });
}

void VaivenStrip::shoreMenuResult (int shore, const juce::Array<juce::File>& files, int id)
{
    // Id 0 is a menu dismissed without a choice. Shore 0 is the knobs themselves and is never
    // filled.
    if (id == 0 || shore < 1 || shore > 7)
        return;

    const auto letter = letterOf (shore);
    // A copy: target points into it, and the processor's shores stay as they are until
    // changeShores.
    auto shores = processor.getShores();
    auto& target = shores[(size_t) shore];
    juce::String label;
    const auto& presets = getFactoryPresets();

    if (id == knobsNowId)
    {
        VelkMorvastProcessor::Shore s;
        s.name = processor.getScore().presetName;
        // A snapshot: turning a knob later does not alter this shore.
        s.values = processor.currentValues();
        target = s;
        label = "SHORE " + letter + "  " + s.name + " (THE KNOBS)";
    }
    else if (id == emptyId && target.has_value())
    {
        target.reset();
        label = "SHORE " + letter + "  EMPTY";
    }
    else if (id >= firstFactoryId && id < firstFactoryId + (int) presets.size())
    {
        const auto& preset = presets[(size_t) (id - firstFactoryId)];
        VelkMorvastProcessor::Shore s;
        s.name = preset.name;
        s.values = preset.values;
        target = s;
        label = "SHORE " + letter + "  " + preset.name;
    }
    else if (id >= firstFileId && id - firstFileId < files.size())
    {
        // Read into fresh copies: the live values and score never hold the file, not even briefly.
        const auto& file = files[id - firstFileId];
        ParamValues fileValues {};
        VelkMorvastProcessor::Score fileScore;
        if (processor.readPresetFile (file, fileValues, fileScore))
        {
            VelkMorvastProcessor::Shore s;
            // The shore takes the file's name and values; the score that was read along with them
            // is dropped.
            s.name = file.getFileNameWithoutExtension();
            s.values = fileValues;
            target = s;
            label = "SHORE " + letter + "  " + s.name;
        }
    }

    // An empty label means that no branch changed the copy, as with a file that could not be read,
    // so no step is made.
    if (label.isNotEmpty())
        processor.changeShores (shores, label);

    // Read again from the processor, so the hint names what the shore holds now and not what was
    // asked for.
    const auto& now = processor.getShores()[(size_t) shore];
    hint ("SHORE " + letter + "  |  " + (now.has_value() ? upperCase (now->name) : juce::String ("EMPTY"))
          + "  |  UNDO TAKES IT BACK");
    repaint();
}

} // namespace velk::morvast::ui
