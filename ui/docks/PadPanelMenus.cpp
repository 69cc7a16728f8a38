// The pad panel's menus (targets, drive shape and rate, templates) and the template save prompt.
// Every menu is a builder and a result handler; the handlers run later and do nothing once the panel
// is gone.

#include "ui/docks/PadPanel.h"

#include <algorithm>

#include "sound/SafeFileName.h"
#include "sound/UpperCase.h"
#include "ui/widgets/MenuPopup.h"

namespace velk::morvast::ui
{
using namespace velk::pad;
namespace
{
// Menu ids carry the choice, with 0 left for a dismissed menu. In the target menu a parameter's id
// is its index plus one and has to stay below 90000. In the template menu 1 to 999 are built-in,
// 1000 on are the user's, 2000 on delete one of those, and 3000 saves; a new kind of entry needs a
// range of its own.
constexpr int learnId = 90000;
constexpr int nothingId = 90001;
constexpr int userBase = 1000;
constexpr int deleteBase = 2000;
constexpr int saveId = 3000;

const char* const notSaved = "PAD  |  TEMPLATE NOT SAVED";

// Names a slot by its corner or by its axis, depending on the mode; the corner index is clamped to
// the four letters.
juce::String slotLetter (bool corners, int slot)
{
    static const char* corner[] { "W", "X", "Y", "Z" };
    return corners ? juce::String (corner[juce::jlimit (0, 3, slot)]) : axisLetter (slot);
}

juce::String axisHeader (int axis)
{
    static const char* how[] { " (left / right)", " (down / up)", " (scroll, Alt-drag)", " (Shift+scroll, Shift-drag)" };
    return axisLetter (axis) + how[juce::jlimit (0, 3, axis)];
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Target menu

juce::PopupMenu PadPanel::targetMenu (int slot) const
{
    const bool corners = engine.isCorners();
    const auto letter = slotLetter (corners, slot);
    const int current = engine.target (slot);

    juce::PopupMenu m;
    if (corners)
    {
        m.addSectionHeader ("CORNER " + letter);
    }
    else
    {
        m.addSectionHeader (axisHeader (slot));
        // Offered in AXES mode only, where a slot stands for one axis that a controller can move.
        m.addItem (learnId, "MIDI LEARN " + letter + "  -  right-click the pad for all four");
    }
    m.addItem (nothingId, "NOTHING", true, current < 0);
    m.addSeparator();

    const auto& params = engine.setup.params;
    std::vector<juce::String> groups;
    std::vector<juce::PopupMenu> menus;
    for (int j = 0; j < (int) params.size(); ++j)
    {
        // Groups appear in the order in which their first parameter does. Without a groupOf
        // function every parameter lands in one unnamed group.
        const auto group = engine.setup.groupOf ? engine.setup.groupOf (j) : juce::String();
        auto at = std::find (groups.begin(), groups.end(), group);
        if (at == groups.end())
        {
            groups.push_back (group);
            menus.emplace_back();
            // push_back may move the vector's storage, so the iterator is taken afresh. Its
            // distance from the start also picks the menu, which keeps groups and menus in step.
            at = groups.end() - 1;
        }
        // Parameter 0 gets id 1, because 0 would read as a dismissed menu; targetResult takes the
        // one off again.
        menus[(size_t) (at - groups.begin())].addItem (j + 1, displayName (j), true, j == current);
    }

    // A single unnamed group is laid out flat instead of behind a lone submenu. With no parameters
    // there is no group at all, and the menu ends after NOTHING.
    if (groups.size() == 1 && groups.front().isEmpty())
    {
        for (juce::PopupMenu::MenuItemIterator it (menus.front()); it.next();)
            m.addItem (it.getItem());
        return m;
    }
    for (size_t g = 0; g < groups.size(); ++g)
        m.addSubMenu (groups[g].isEmpty() ? juce::String ("OTHER") : groups[g], menus[g]);
    return m;
}

void PadPanel::targetResult (int slot, int id)
{
    if (id <= 0)
        return;
    // Learning changes no target, so it leaves before the touch is ended and the template name is
    // cleared.
    if (id == learnId)
    {
        if (onMidiMenu)
            onMidiMenu ({ slot }, "PAD " + axisLetter (slot), &targetKeys[(size_t) juce::jlimit (0, 3, slot)]);
        return;
    }
    engine.endTouch();
    juce::String paramId;
    const int j = id - 1;
    // NOTHING, like an index that no longer fits the list, leaves the id empty, and writing that
    // clears the slot.
    if (id != nothingId && j < (int) engine.setup.params.size() && engine.setup.params[(size_t) j] != nullptr)
        paramId = engine.setup.params[(size_t) j]->getParameterID();
    setSlotTarget (slot, paramId);
    engine.set ("template", juce::String());
    refresh();
}

// The answer arrives after this method has returned, so the callback holds a safe pointer that
// turns null if the panel is closed meanwhile.
void PadPanel::showTargetMenu (int slot)
{
    velk::morvast::ui::popUpMenu (targetMenu (slot), &targetKeys[(size_t) slot],
                                  [safe = juce::Component::SafePointer<PadPanel> (this), slot] (int id) {
                                      if (safe != nullptr)
                                          safe->targetResult (slot, id);
                                  });
}

// ---------------------------------------------------------------------------------------------
// Drive shape and rate

juce::PopupMenu PadPanel::choiceMenu (const juce::String& title, int current, int count,
                                   const std::function<juce::String (int)>& name) const
{
    juce::PopupMenu m;
    m.addSectionHeader (title);
    for (int k = 0; k < count; ++k)
        m.addItem (k + 1, name (k), true, k == current);
    return m;
}

void PadPanel::showChoice (juce::Button& key, const juce::String& title, int current, int count,
                        std::function<juce::String (int)> name, std::function<void (int)> pick)
{
    // The stored shape goes through the same rule as the motion, so the tick names the figure drawn.
    if (&key == &shapeKey)
        current = clampDriveShape (current);
    velk::morvast::ui::popUpMenu (choiceMenu (title, current, count, name), &key,
                                  [safe = juce::Component::SafePointer<PadPanel> (this), pick = std::move (pick)] (int id) {
                                      // The check comes before pick, since the functions passed in
                                      // use the panel directly. The id is one higher than the
                                      // choice, as choiceMenu numbered it.
                                      if (safe == nullptr || id <= 0)
                                          return;
                                      pick (id - 1);
                                      safe->refresh();
                                  });
}

// ---------------------------------------------------------------------------------------------
// Templates

juce::PopupMenu PadPanel::templateMenu (const std::vector<velk::pad::Template>& yours) const
{
    const auto current = engine.templateName();
    juce::PopupMenu m;
    m.addSectionHeader ("PAD TEMPLATES");
    const auto& builtIn = engine.setup.templates;
    // The limit keeps built-in ids at 999 or lower, so they cannot run into the user's range.
    for (size_t k = 0; k < builtIn.size() && k < (size_t) userBase - 1; ++k)
        m.addItem ((int) k + 1, builtIn[k].name + (builtIn[k].corners ? "   (CORNERS)" : ""), true,
                   builtIn[k].name == current);

    if (! yours.empty())
    {
        m.addSectionHeader ("YOURS");
        juce::PopupMenu remove;
        // Both entries for a template use the same index k, so the one at place 4 loads with id
        // 1004 and is deleted with id 2004.
        for (size_t k = 0; k < yours.size() && k < (size_t) maxUserTemplates; ++k)
        {
            m.addItem (userBase + (int) k, yours[k].name, true, yours[k].name == current);
            remove.addItem (deleteBase + (int) k, yours[k].name);
        }
        m.addSubMenu ("DELETE ONE OF YOURS", remove);
    }
    m.addSeparator();
    m.addItem (saveId, "SAVE THIS PAD AS A TEMPLATE...");
    return m;
}

// Works on the list the menu was built from, so an id still means the name that was clicked even
// if the file has changed since. Indexes are checked against that list before use.
void PadPanel::templateResult (const std::vector<velk::pad::Template>& yours, int id)
{
    if (id < 1)
        return;

    if (id < userBase || id < deleteBase)
    {
        const auto& list = id < userBase ? engine.setup.templates : yours;
        // Id 3 is built-in template 2, and id 1004 is the user's template 4.
        const size_t k = (size_t) (id < userBase ? id - 1 : id - userBase);
        if (k >= list.size())
            return;
        engine.applyTemplate (list[k], true);
        if (onStatus)
            onStatus ("PAD  |  " + engine.templateName());
        refresh();
        return;
    }

    if (id < saveId)
    {
        const size_t k = (size_t) (id - deleteBase);
        if (k >= yours.size())
            return;
        // Only the template picked goes, also when others share its name: the one at its place in the file
        // read again now, or (when another window changed the file meanwhile) the first one just like it.
        auto list = engine.userTemplates();
        auto picked = k < list.size() && list[k] == yours[k] ? list.begin() + (std::ptrdiff_t) k
                                                             : std::find (list.begin(), list.end(), yours[k]);
        // The template has already gone from the file, so nothing is written and the keys are just
        // refreshed.
        if (picked == list.end())
        {
            refresh();
            return;
        }
        list.erase (picked);
        juce::File kept;
        const bool written = engine.writeUserTemplates (list, &kept);
        if (onStatus)
            onStatus ((written ? juce::String ("PAD  |  TEMPLATE DELETED") : juce::String (notSaved))
                      + velk::morvast::keptCopyNote (kept));
        refresh();
        return;
    }

    // What is left is the save entry.
    askTemplateName();
}

void PadPanel::showTemplates()
{
    auto yours = engine.userTemplates();
    // The menu is built before the list is moved into the callback, which would leave nothing to
    // build it from.
    auto menu = templateMenu (yours);
    velk::morvast::ui::popUpMenu (std::move (menu), &templatesKey,
                                  [safe = juce::Component::SafePointer<PadPanel> (this), yours = std::move (yours)] (int id) {
                                      if (safe != nullptr)
                                          safe->templateResult (yours, id);
                                  });
}

void PadPanel::askTemplateName()
{
    if (! askName)
        return;
    askName ("SAVE THE PAD", "MY PAD", [safe = juce::Component::SafePointer<PadPanel> (this)] (juce::String typed) {
        if (safe != nullptr)
            safe->saveTemplate (typed);
    });
}

void PadPanel::saveTemplate (const juce::String& typed)
{
    // A pasted name may carry control characters: the file and the status line get the name without them.
    const auto name = upperCase (velk::morvast::withoutControlCharacters (typed).trim());
    const auto note = velk::morvast::holdsControlCharacters (typed) ? velk::morvast::controlCharactersNote() : juce::String();
    // A name made up of nothing but control characters is reported with the reason; a blank one
    // ends quietly.
    if (name.isEmpty())
    {
        if (note.isNotEmpty() && onStatus)
            onStatus (notSaved + note);
        return;
    }

    auto list = engine.userTemplates();
    // Saving under a name already in use replaces that template; the new one goes to the end of
    // the list.
    list.erase (std::remove_if (list.begin(), list.end(), [&name] (const velk::pad::Template& t) { return t.name == name; }),
                list.end());

    velk::pad::Template t;
    t.name = name;
    t.corners = engine.isCorners();
    const auto pad = engine.padTree();
    // Both target sets are copied whichever mode is on, so the template also carries the set that
    // is not in use at the moment.
    for (int i = 0; i < 4; ++i)
    {
        const auto n = juce::String (i);
        t.axisTargets[(size_t) i] = pad.getProperty ("t" + n).toString();
        t.cornerTargets[(size_t) i] = pad.getProperty ("c" + n).toString();
        t.cornerPullsDown[(size_t) i] = engine.cornerDown (i);
    }
    list.push_back (t);

    // A write that failed (a full list, a folder that cannot be made) changes nothing and says so.
    juce::File kept;
    if (! engine.writeUserTemplates (list, &kept))
    {
        if (onStatus)
            onStatus (notSaved + velk::morvast::keptCopyNote (kept));
        return;
    }
    // Reached only after a successful write, so a failed save leaves the engine's current template
    // name as it was.
    engine.set ("template", name);
    if (onStatus)
        onStatus ("PAD  |  SAVED AS " + name + velk::morvast::keptCopyNote (kept) + note);
    refresh();
}

} // namespace velk::morvast::ui
