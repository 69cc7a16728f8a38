// The RANDOM and RESET docks as the window makes them: their tables of chips, quick sets and words, what
// their callbacks do to the processor, and their state kept in the settings file between openings.
// Their keys, places and opening and closing are their entries in the docks' registry (EditorDocks.cpp).

#include "editor/VelkMorvastEditor.h"

#include <utility>

#include "processor/VelkMorvastProcessor.h"
#include "processor/HistoryNames.h"
#include "processor/RandomRolls.h"

using velk::morvast::Scope;
using velk::morvast::Scopes;
using velk::morvast::ui::HistoryPanel;
using velk::morvast::ui::RandomDock;

namespace
{
// A part as the window spells it. The ids stay plain ASCII because the settings file and the rolls
// know them so; only what a user reads carries the accent.
juce::String shownWord (const juce::String& id)
{
    return id == "VAIVEN" ? juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N")) : id;
}

juce::String shownWords (const juce::StringArray& ids)
{
    juce::StringArray words;
    for (const auto& id : ids)
        words.add (shownWord (id));
    return words.joinIntoString (" ");
}

juce::String whereText (bool everyPad, int selectedPad)
{
    return everyPad ? juce::String ("  (EVERY PAD)") : "  (PAD " + juce::String (selectedPad + 1) + ")";
}

// The scopes the chips' words stand for, EVERY PAD when it is the place chosen, and the words the
// step is named by: the chips in the dock's order as the window spells them, then EVERY PAD.
std::pair<Scopes, juce::String> scopesOf (const juce::StringArray& chips, bool everyPad)
{
    static const std::pair<const char*, Scope> words[] = {
        { "STRIKER", Scope::striker }, { "BODY", Scope::body }, { "WIRE", Scope::wire }, { "DAMPER", Scope::damper },
        { "PAD", Scope::pad }, { "CASE", Scope::caseEffects }, { "PLAY", Scope::play }, { "PARTS", Scope::parts },
        { "PATTERN", Scope::pattern }, { "VAIVEN", Scope::vaiven }, { "SHORES", Scope::shores },
    };
    Scopes scopes;
    for (const auto& chip : chips)
        for (const auto& [word, scope] : words)
            if (chip == word)
                scopes.add (scope);

    auto named = shownWords (chips);
    if (everyPad)
    {
        scopes.add (Scope::everyPad);
        named = (named + " EVERY PAD").trimStart();
    }
    return { scopes, named };
}

// A chip's tooltip by its id; an id not in the table is its own tooltip.
juce::String partTip (const juce::String& id)
{
    static const std::pair<const char*, const char*> tips[] = {
        { "STRIKER", "STRIKER: its type, hardness, time and grit" },
        { "BODY", "BODY: A's size, decay, material, position, bright, stretch; B's size, decay, material" },
        { "WIRE", "WIRE: its type, amount and back (it never switches the wire on)" },
        { "DAMPER", "DAMPER: felt and hand" },
        { "PAD", "PAD: tune and pan (RESET: level and sends too)" },
        { "PARTS", "PARTS: other parts from the drawer for A, and for B where the wire is on. RESET: the cardboard box" },
        { "PATTERN", "PATTERN: a new row of steps. RESET: an empty row, 16 long" },
        { "CASE", "CASE: SPACE and ECHO: types, size, decay, time, feedback (their levels stay)" },
        { "PLAY", "PLAY: KIT / KEYS, PATTERN on, rate and swing" },
        { "VAIVEN", "VAIV\xc3\x89N: new shores from the factory presets and a route (wilder: the tide too); VAIV\xc3\x89N turns on" },
        { "SHORES", "SHORES: VAIV\xc3\x89N's shores B .. H empty (A is always the knobs)" },
    };
    for (const auto& [key, tip] : tips)
        if (id == key)
            return juce::CharPointer_UTF8 (tip);
    return id;
}

std::vector<RandomDock::Chip> chipsOf (const juce::StringArray& ids)
{
    std::vector<RandomDock::Chip> chips;
    // A chip shows its part as the window spells it; its id stays what the settings and the rolls know.
    for (const auto& id : ids)
        chips.push_back ({ id, partTip (id), shownWord (id) != id ? shownWord (id) : juce::String() });
    return chips;
}

// The words with the two where keys, THIS PAD and EVERY PAD.
RandomDock::Words withWhere (RandomDock::Words words)
{
    words.where = { "THIS PAD", "EVERY PAD" };
    words.whereTips = { "THIS PAD: only the selected pad's build (and its row of steps)",
                        "EVERY PAD: all eight builds, not only the selected one" };
    return words;
}

// One dock class, two docks: what each is built from, and the settings key its state is kept under.
struct DockTable
{
    std::vector<RandomDock::Chip> chips;
    std::vector<RandomDock::Quick> quicks;
    juce::StringArray ticked;
    RandomDock::Words words;
    juce::String settingsKey;
};

DockTable randomTable()
{
    const juce::StringArray ids { "STRIKER", "BODY", "WIRE", "DAMPER", "PAD", "PARTS", "PATTERN", "CASE", "VAIVEN" };
    juce::StringArray all = ids;
    all.removeString ("VAIVEN");
    DockTable t;
    t.chips = chipsOf (ids);
    t.quicks = { { "THE BUILD", { "STRIKER", "BODY", "WIRE", "DAMPER" } },
                 { "THE THING ITSELF", { "PARTS" } },
                 { "ALL", all },
                 { "EVERYTHING", ids } };
    t.ticked = { "STRIKER", "BODY" };
    t.words = withWhere ({});
    t.settingsKey = "random";
    return t;
}

DockTable resetTable()
{
    const juce::StringArray ids { "STRIKER", "BODY", "WIRE", "DAMPER", "PAD", "CASE", "PLAY", "PARTS", "PATTERN", "SHORES" };
    DockTable t;
    t.chips = chipsOf (ids);
    t.quicks = { { "SOUND ONLY", { "STRIKER", "BODY", "WIRE", "DAMPER", "CASE" } },
                 { "ALL BUT THE PARTS AND PATTERN", { "STRIKER", "BODY", "WIRE", "DAMPER", "PAD", "CASE", "PLAY" } },
                 { "EVERYTHING", ids } };
    t.ticked = { "STRIKER", "BODY", "WIRE", "DAMPER" };
    RandomDock::Words w;
    w.title = "RESET";
    w.action = "RESET";
    w.close = "CANCEL";
    w.actionTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
    w.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
    w.hint = "EVERYTHING ELSE STAYS (TEMPO, MY PARTS, MY PRESETS, THE MIDI MAP, SKIN, SIZE). UNDO TAKES IT BACK.";
    w.showAmount = false;
    t.words = withWhere (std::move (w));
    t.settingsKey = "reset";
    return t;
}

// A dock built from its table, with the state the settings file kept.
std::unique_ptr<RandomDock> dockFrom (DockTable table, const juce::PropertySet* settings)
{
    auto dock = std::make_unique<RandomDock> (table.chips, table.quicks, table.ticked, std::move (table.words));
    if (settings != nullptr)
        dock->setState (settings->getValue (table.settingsKey, {}));
    return dock;
}
} // namespace

std::unique_ptr<RandomDock> VelkMorvastEditor::makeRandomDock()
{
    auto dock = dockFrom (randomTable(), settings.get());
    dock->onRoll = [this] (const juce::StringArray& chips, float amount) { randomRolled (chips, amount); };
    dock->onAmountStart = [this] { randomAmountStart(); };
    dock->onAmountDrag = [this] (float v) { randomAmountDrag (v); };
    dock->onAmountEnd = [this] (float v) { randomAmountEnd (v); };
    dock->onOriginal = [this] { randomOriginal(); };
    dock->setOriginal (proc.getRandom().hasOriginal(), proc.getRandom().isShowingOriginal());
    return dock;
}

std::unique_ptr<RandomDock> VelkMorvastEditor::makeResetDock()
{
    auto dock = dockFrom (resetTable(), settings.get());
    dock->onRoll = [this] (const juce::StringArray& chips, float) { resetRolled (chips); };
    return dock;
}

// Closing: an AMOUNT drag still under way ends first (its step is then whole and named), and the state
// goes to the settings file before the dock goes.
void VelkMorvastEditor::finishRandomDock()
{
    randomDock->finishAmountDrag();
    if (settings != nullptr)
        writeSetting (randomTable().settingsKey, randomDock->getState());
}

void VelkMorvastEditor::finishResetDock()
{
    resetDock->finishAmountDrag();
    if (settings != nullptr)
        writeSetting (resetTable().settingsKey, resetDock->getState());
}

void VelkMorvastEditor::randomRolled (const juce::StringArray& chips, float amount)
{
    const bool everyPad = randomDock->whereIndex == 1;
    const auto [scopes, named] = scopesOf (chips, everyPad);
    proc.getRandom().roll (scopes, amount, named);

    randomDock->note = "RANDOM  " + shownWords (chips) + whereText (everyPad, proc.getScore().selectedPad)
                       + "   AMOUNT IS LIVE: DRAG IT, ALL THE WAY LEFT IS YOURS BACK";
    randomDock->repaint();
    randomDock->setOriginal (true, false);
    parts.drawerView.repaint();
}

void VelkMorvastEditor::randomAmountStart()
{
    proc.getRandom().beginAmountDrag();
}

void VelkMorvastEditor::randomAmountDrag (float amount)
{
    if (! proc.getRandom().hasLiveRoll())
        return;
    proc.getRandom().dragAmount (amount);
    parts.drawerView.repaint();
}

void VelkMorvastEditor::randomAmountEnd (float amount)
{
    const bool live = proc.getRandom().hasLiveRoll();
    proc.getRandom().endAmountDrag (amount);
    if (! live || randomDock == nullptr)
        return;
    randomDock->note = "RANDOM  AMOUNT " + juce::String (juce::roundToInt (amount * 100.0f)) + "%"
                       + (amount > 0.001f ? "  (ALL THE WAY LEFT: YOURS BACK)" : "  (YOURS BACK)");
    randomDock->repaint();
}

void VelkMorvastEditor::randomOriginal()
{
    auto& random = proc.getRandom();
    if (random.hasOriginal())
        random.swapSides (::velk::morvast::HistoryNames::name (random.isShowingOriginal() ? "BACK TO RANDOM" : "ORIGINAL"));

    if (randomDock == nullptr)
        return;
    randomDock->setOriginal (random.hasOriginal(), random.isShowingOriginal());
    randomDock->note = random.isShowingOriginal() ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL";
    randomDock->repaint();
    parts.drawerView.repaint();
}

void VelkMorvastEditor::resetRolled (const juce::StringArray& chips)
{
    if (chips.isEmpty())
    {
        resetDock->note = "NOTHING TICKED";
        resetDock->repaint();
        return;
    }
    const bool everyPad = resetDock->whereIndex == 1;
    const auto [scopes, named] = scopesOf (chips, everyPad);
    proc.getRandom().reset (scopes, named);

    resetDock->note = "RESET  " + shownWords (chips) + whereText (everyPad, proc.getScore().selectedPad)
                      + "  (UNDO TAKES IT BACK)";
    resetDock->repaint();
    parts.drawerView.repaint();
}
