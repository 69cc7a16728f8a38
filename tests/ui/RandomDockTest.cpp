// The RANDOM / RESET dock on its own, at its place's size 688 x 336: what it shows fresh, its state
// string (also as a hand-edited settings file gives it), the amount callbacks, roll, the keys, the
// ORIGINAL key's faces and the layout.

#include <gtest/gtest.h>

#include "ui/look/LookAndFeel.h"
#include "ui/docks/RandomDock.h"
#include "ui/look/Skin.h"
#include "UiTestSupport.h"

using velk::morvast::ui::RandomDock;
using R = juce::Rectangle<int>;

namespace
{
const juce::StringArray nine { "STRIKER", "BODY", "WIRE", "DAMPER", "PAD", "PARTS", "PATTERN", "CASE", "VAIVEN" };

// A RANDOM dock as the window builds it: nine chips, four quick sets, two where keys.
struct DockRig
{
    explicit DockRig (int width = 688, int height = 336, juce::StringArray chipIds = nine)
    {
        std::vector<RandomDock::Chip> chips;
        for (auto& id : chipIds)
            chips.push_back ({ id, id + " tip", {} });
        juce::StringArray eight = chipIds;
        eight.removeString ("VAIVEN");
        std::vector<RandomDock::Quick> quicks { { "THE BUILD", { "STRIKER", "BODY", "WIRE", "DAMPER" } },
                                                { "THE THING ITSELF", { "PARTS" } },
                                                { "ALL", eight },
                                                { "EVERYTHING", chipIds } };
        RandomDock::Words words;
        words.where = { "THIS PAD", "EVERY PAD" };
        words.whereTips = { "only this one" };
        dock = std::make_unique<RandomDock> (chips, quicks, juce::StringArray { "STRIKER", "BODY" }, words);
        dock->setLookAndFeel (&look);
        dock->setSize (width, height);
        dock->onRoll = [this] (const juce::StringArray& ids, float amount) {
            heard.add ("roll " + ids.joinIntoString (",") + " " + juce::String (amount, 2));
        };
        dock->onClose = [this] { heard.add ("close"); };
        dock->onOriginal = [this] { heard.add ("original"); };
        dock->onAmountStart = [this] { heard.add ("start"); };
        dock->onAmountDrag = [this] (float v) { heard.add ("drag " + juce::String (v, 2)); };
        dock->onAmountEnd = [this] (float v) { heard.add ("end " + juce::String (v, 2)); };
    }
    ~DockRig() { dock->setLookAndFeel (nullptr); }

    RandomDock& d() { return *dock; }
    juce::StringArray ticked() const
    {
        juce::StringArray ids;
        for (auto& k : dock->chipKeys)
            if (k->getToggleState())
                ids.add (k->id);
        return ids;
    }
    juce::String said() { return std::exchange (heard, {}).joinIntoString ("; "); }

    velk::morvast::ui::LookAndFeel look;
    std::unique_ptr<RandomDock> dock;
    juce::StringArray heard;
};

juce::MouseEvent at (juce::Component& c, float x, juce::Point<float> downAt)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, c.getHeight() / 2.0f },
                             juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(), 1, x != downAt.x);
}
} // namespace

TEST (RandomDock, FreshDock)
{
    DockRig rig;
    auto& d = rig.d();
    EXPECT_EQ (d.amount.getValue(), 60.0);
    EXPECT_EQ (RandomDock::amountWords (d.amount.getValue()), "BOLD  60%");
    EXPECT_EQ (d.whereIndex, 0);
    EXPECT_TRUE (d.whereKeys[0]->getToggleState());
    EXPECT_FALSE (d.whereKeys[1]->getToggleState());
    EXPECT_FALSE (d.originalKey.isVisible());
    EXPECT_EQ (rig.ticked(), juce::StringArray ({ "STRIKER", "BODY" }));
    EXPECT_TRUE (d.actionKey.isEnabled());
    EXPECT_TRUE (d.actionKey.getToggleState());
    EXPECT_EQ (d.getState(), "60|STRIKER BODY|0");
    EXPECT_TRUE (d.amount.isVisible());
    EXPECT_EQ (d.whereKeys[1]->getTooltip(), "");   // a missing tip is an empty one
    EXPECT_EQ (rig.said(), "") << "building the dock calls nothing";

    for (auto [v, words] : std::initializer_list<std::pair<double, const char*>> { { 0.0, "SUBTLE  0%" }, { 24.0, "SUBTLE  24%" }, { 25.0, "MILD  25%" },
                             { 49.0, "MILD  49%" }, { 50.0, "BOLD  50%" }, { 80.0, "WILD  80%" }, { 100.0, "WILD  100%" } })
        EXPECT_EQ (RandomDock::amountWords (v), words) << v;
}

// The state string as a settings file the user may have edited gives it; every case starts from a dock
// whose state is "30|WIRE|1".
TEST (RandomDock, SetState)
{
    struct Row
    {
        const char* text;
        double amount;
        juce::StringArray ticked;
        int where;
    };
    const Row rows[] = {
        { "250|PARTS  PATTERN|7", 100, { "PARTS", "PATTERN" }, 1 },
        { "abc|", 0, {}, 0 },
        { "no bar at all", 30, { "WIRE" }, 1 },
        { " -7|BODY striker STRIKER", 0, { "STRIKER", "BODY" }, 0 },
        { "99999999999999999999999|CASE|99999999999999999999999", 100, { "CASE" }, 1 },
        { "-99999999999999999999999|CASE|-99999999999999999999999", 0, { "CASE" }, 0 },
        { "45.9|VAIVEN|1|2", 45, { "VAIVEN" }, 1 },
        { "|||", 0, {}, 0 },
    };
    for (const auto& row : rows)
    {
        DockRig rig;
        rig.d().setState ("30|WIRE|1");
        ASSERT_EQ (rig.d().getState(), "30|WIRE|1");
        rig.d().setState (row.text);
        EXPECT_EQ (rig.d().amount.getValue(), row.amount) << row.text;
        EXPECT_EQ (rig.ticked(), row.ticked) << row.text;
        EXPECT_EQ (rig.d().whereIndex, row.where) << row.text;
        EXPECT_EQ (rig.d().whereKeys[(size_t) row.where]->getToggleState(), true) << row.text;
        EXPECT_EQ (rig.d().whereKeys[(size_t) (1 - row.where)]->getToggleState(), false) << row.text;
        EXPECT_EQ (rig.d().actionKey.isEnabled(), ! row.ticked.isEmpty()) << row.text;
        EXPECT_EQ (rig.said(), "") << row.text << ": no amount callback fires";
    }
}

// Outside a drag every change is a whole drag of its own; during one only the moves are told, then the end.
TEST (RandomDock, AmountCallbacks)
{
    DockRig rig;
    auto& s = rig.d().amount;
    s.setValue (45.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.said(), "start; drag 0.45; end 0.45");

    // A drag on the slider itself: pressed at its left end, dragged to its right end.
    ASSERT_GT (s.getWidth(), 100);
    const juce::Point<float> down { 0.0f, s.getHeight() / 2.0f };
    s.mouseDown (at (s, 0.0f, down));
    EXPECT_TRUE (rig.d().dragging);
    s.mouseDrag (at (s, (float) s.getWidth() / 2.0f, down));
    s.mouseDrag (at (s, (float) s.getWidth() + 20.0f, down));
    s.mouseUp (at (s, (float) s.getWidth() + 20.0f, down));
    EXPECT_FALSE (rig.d().dragging);
    const auto said = rig.said();
    EXPECT_TRUE (said.startsWith ("start; drag 0.")) << said;
    EXPECT_TRUE (said.endsWith ("drag 1.00; end 1.00")) << said;
    EXPECT_FALSE (said.fromFirstOccurrenceOf ("start", false, false).contains ("start")) << said;

    // A drag the dock's owner finishes (the dock closing under it) ends once.
    s.mouseDown (at (s, (float) s.getWidth(), { (float) s.getWidth(), s.getHeight() / 2.0f }));
    s.mouseDrag (at (s, 0.0f, { (float) s.getWidth(), s.getHeight() / 2.0f }));
    rig.said();
    rig.d().finishAmountDrag();
    rig.d().finishAmountDrag();
    EXPECT_EQ (rig.said(), "end 0.00");
}

TEST (RandomDock, RollInChipOrder)
{
    DockRig rig;
    auto& d = rig.d();
    d.pick ({ "CASE", "VAIVEN", "STRIKER" });
    d.setState ("73|CASE VAIVEN STRIKER|1");
    d.roll();
    EXPECT_EQ (rig.said(), "roll STRIKER,CASE,VAIVEN 0.73");
    d.actionKey.onClick();
    EXPECT_EQ (rig.said(), "roll STRIKER,CASE,VAIVEN 0.73");

    // Unticking the last ticked chip by clicking it disables ROLL; a roll then does nothing.
    d.pick ({ "BODY" });
    auto& body = *d.chipKeys[1];
    body.setToggleState (false, juce::dontSendNotification);   // what the click toggles ...
    body.onClick();                                              // ... and what it then runs
    EXPECT_FALSE (d.actionKey.isEnabled());
    d.roll();
    EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (rig.said(), "");

    // Without a callback nothing is called.
    d.pick ({ "BODY" });
    d.onRoll = nullptr;
    d.roll();
}

// ESC and RETURN without modifiers are the dock's; with any modifier they are not. ESC goes to the
// owner's ESC route when one is installed, else it closes.
TEST (RandomDock, Keys)
{
    const int shift = juce::ModifierKeys::shiftModifier;
    struct Row
    {
        int code, mods;
        bool used;
        const char* heard;
    };
    const Row rows[] = {
        { juce::KeyPress::escapeKey, 0, true, "close" },
        { juce::KeyPress::escapeKey, shift, false, "" },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, false, "" },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, false, "" },
        { juce::KeyPress::returnKey, 0, true, "roll STRIKER,BODY 0.60" },
        { juce::KeyPress::returnKey, shift, false, "" },
        { 'a', 0, false, "" },
    };
    for (const auto& row : rows)
    {
        DockRig rig;
        EXPECT_EQ (rig.d().keyPressed (juce::KeyPress (row.code, juce::ModifierKeys (row.mods), 0)), row.used)
            << row.code << " " << row.mods;
        EXPECT_EQ (rig.said(), row.heard) << row.code << " " << row.mods;
    }

    DockRig rig;
    rig.d().onEscape = [&rig] { rig.heard.add ("escape"); };
    EXPECT_TRUE (rig.d().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (rig.said(), "escape");
    rig.d().closeKey.onClick();
    rig.d().originalKey.onClick();
    EXPECT_EQ (rig.said(), "close; original");
}

TEST (RandomDock, OriginalFaces)
{
    struct Row
    {
        bool visible, showing;
        const char* text;
        bool lit;
        int width;
    };
    const Row rows[] = {
        { true, false, "ORIGINAL", false, 92 },
        { true, true, "BACK TO RANDOM", true, 128 },
        { false, true, "BACK TO RANDOM", true, 128 },
        { false, false, "ORIGINAL", false, 92 },
    };
    DockRig rig;
    auto& key = rig.d().originalKey;
    for (const auto& row : rows)
    {
        rig.d().setOriginal (row.visible, row.showing);
        EXPECT_EQ (key.isVisible(), row.visible) << row.text;
        EXPECT_EQ (key.getButtonText(), row.text);
        EXPECT_EQ (key.getToggleState(), row.lit) << row.text;
        EXPECT_EQ (key.getWidth(), row.width) << row.text;
        EXPECT_EQ (key.getRight(), 502 - 6) << "left of CLOSE";
        EXPECT_TRUE (key.getTooltip().startsWith (row.showing ? "BACK TO RANDOM: " : "ORIGINAL: ")) << row.text;
    }

    // The same arguments again leave the key as it is.
    rig.d().setOriginal (true, true);
    key.setButtonText ("TOUCHED");
    key.setVisible (false);
    rig.d().setOriginal (true, true);
    EXPECT_EQ (key.getButtonText(), "TOUCHED");
    EXPECT_FALSE (key.isVisible());
}

TEST (RandomDock, Layout)
{
    DockRig rig;
    auto& d = rig.d();
    // Nine chips at 688: a row of eight 76-wide chips, then the ninth.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (d.chipKeys[(size_t) i]->getBounds(), R (16 + 82 * (i % 8), 38 + 30 * (i / 8), 76, 24)) << i;

    // WHERE: after its 64-wide label, each key as wide as its text (at least 56) plus 22.
    const auto font = rig.look.font (12.5f);
    const int thisPad = std::max (font.getStringWidth ("THIS PAD"), 56) + 22;
    EXPECT_EQ (d.whereKeys[0]->getBounds(), R (80, 98, thisPad, 24));
    EXPECT_EQ (d.whereKeys[1]->getBounds(), R (80 + thisPad + 6, 98, std::max (font.getStringWidth ("EVERY PAD"), 56) + 22, 24));

    // Quick keys from the left, at least 66 wide, then AMOUNT 70 further on.
    int x = 16;
    for (auto& [key, ids] : d.quickKeys)
    {
        const int w = std::max (66, font.getStringWidth (key->getButtonText()) + 22);
        EXPECT_EQ (key->getBounds(), R (x, 132, w, 24)) << key->getButtonText();
        x += w + 6;
    }
    EXPECT_EQ (d.amount.getBounds(), R (x + 70, 132, std::min (688 - (x + 70) - 96, 160), 24));
    EXPECT_TRUE (d.wide);

    // The bottom bar from the right.
    EXPECT_EQ (d.actionKey.getBounds(), R (584, 300, 88, 24));
    EXPECT_EQ (d.closeKey.getBounds(), R (502, 300, 76, 24));
    EXPECT_EQ (d.originalKey.getBounds(), R (404, 300, 92, 24));
    // The note's own place between them, the dock's width.
    EXPECT_EQ (d.getNoteArea(), R (16, 164, 656, 130));
    EXPECT_EQ (RandomDock::neededHeight (2, true), 256);

    // Narrow: fewer, wider columns, smaller quick keys, no AMOUNT label room.
    d.setSize (400, 260);
    EXPECT_FALSE (d.wide);
    EXPECT_EQ (d.chipKeys[3]->getBounds(), R (16 + 3 * 93, 38, 87, 24));
    EXPECT_EQ (d.chipKeys[4]->getBounds(), R (16, 68, 87, 24));
    EXPECT_EQ (d.chipKeys[8]->getBounds(), R (16, 98, 87, 24));
    EXPECT_EQ (d.quickKeys[2].first->getWidth(), std::max (56, font.getStringWidth ("ALL") + 22));
    EXPECT_GE (d.amount.getWidth(), 0);

    // Too narrow for one column's worth: one column, never a negative size.
    d.setSize (20, 100);
    EXPECT_EQ (d.chipKeys[0]->getX(), 16);
    for (auto& k : d.chipKeys)
        EXPECT_GE (k->getWidth(), 0);
    EXPECT_GE (d.amount.getWidth(), 0);

    // A dock without chips lays out no grid: WHERE comes first.
    DockRig none (688, 206, {});
    EXPECT_EQ (none.d().whereKeys[0]->getY(), 38);
    EXPECT_FALSE (none.d().actionKey.isEnabled());
}

TEST (RandomDock, QuickSetsAndPick)
{
    DockRig rig;
    auto& d = rig.d();
    ASSERT_EQ (d.quickKeys.size(), 4u);
    EXPECT_EQ (d.quickKeys[0].first->getTooltip(), "Tick STRIKER, BODY, WIRE, DAMPER");
    EXPECT_EQ (d.quickKeys[1].first->getTooltip(), "Tick PARTS");
    EXPECT_EQ (d.quickKeys[2].first->getTooltip(), "Tick STRIKER, BODY, WIRE, DAMPER, PAD, PARTS, PATTERN, CASE");
    EXPECT_EQ (d.quickKeys[3].first->getTooltip(), "Tick everything");

    d.pick ({});
    d.quickKeys[1].first->onClick();
    EXPECT_EQ (rig.ticked(), juce::StringArray ({ "PARTS" }));
    EXPECT_TRUE (d.actionKey.isEnabled());
    d.quickKeys[3].first->onClick();
    EXPECT_EQ (rig.ticked(), nine);

    d.pick ({ "striker", "BODY", "Case", "BODY " });
    EXPECT_EQ (rig.ticked(), juce::StringArray ({ "BODY" }));
}

// The words, the WHERE label and the note drawn on the dock: the note replaces the hint, in the text colour.
TEST (RandomDock, Drawn)
{
    velk::test::SkinScope skin (velk::morvast::ui::Skin::bench);
    DockRig rig;
    const auto& P = velk::morvast::ui::currentPalette();
    auto textPixels = [&] (juce::Rectangle<int> area, juce::Colour c) {
        auto image = rig.d().createComponentSnapshot (rig.d().getLocalBounds());
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += velk::test::near (image.getPixelAt (x, y), c, 40) ? 1 : 0;
        return n;
    };
    const auto s = rig.d().amount.getBounds();
    EXPECT_GT (textPixels ({ s.getRight() + 8, s.getY(), 90, s.getHeight() }, P.text), 10) << "the amount's words";
    const R bottom (16, 164, 300, 24);
    EXPECT_EQ (textPixels (bottom, P.text), 0) << "the hint is dim";
    rig.d().note = "RANDOM  STRIKER";
    rig.d().repaint();
    EXPECT_GT (textPixels (bottom, velk::test::over (P.panel, P.text, 0xCC)), 10) << "the note";
}
