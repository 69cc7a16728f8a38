#include <set>

#include "EditorRig.h"

using namespace velk::morvast;
using namespace velk::morvast::ui;
using velk::test::EditorRig;

// A fresh start: design size, BENCH, and no settings file until something is written, then exactly
// at the user's application data folder.
TEST (EditorFrame, FreshStartAndSettingsFile)
{
    const auto file = VelkMorvastEditor::settingsFile();
    EXPECT_TRUE (file.getFullPathName().endsWith ("/Oskelane/VELK MORVAST.settings"));
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
    EXPECT_FALSE (file.exists());

    EditorRig rig;
    EXPECT_EQ (rig.e().getWidth(), 1180);
    EXPECT_EQ (rig.e().getHeight(), 760);
    EXPECT_EQ (currentSkin(), (int) Skin::bench);
    rig.e().timerCallback();
    rig.editor.reset();
    EXPECT_FALSE (file.exists());

    EditorRig second;
    second.e().writeSetting ("scale", 1.25);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("1.25"));
    EXPECT_TRUE (second.e().getStatusText().isEmpty());
}

TEST (EditorFrame, AFailedSettingsWriteIsSaid)
{
    // A file where the folder should be: nothing can be written below it.
    const auto folder = VelkMorvastEditor::settingsFile().getParentDirectory();
    folder.deleteRecursively();
    folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    EditorRig rig;
    rig.e().writeSetting ("skin", 0);
    EXPECT_EQ (rig.e().getStatusText(), "SETTINGS  |  NOT SAVED");
    rig.editor.reset();
    folder.deleteFile();
}

// The stored scale, clamped to the sizes there are. A scale that reads as no finite number counts as
// missing (the design size); text that is no number reads as 0, the smallest size; the window is never
// empty.
TEST (EditorFrame, ScaleSetting)
{
    struct Row { const char* scale; int w, h; };
    for (auto row : { Row { "2.0", 2065, 1330 }, Row { "0.5", 826, 532 }, Row { "0.85", 1003, 646 },
                      Row { "abc", 826, 532 }, Row { "1.3", 1534, 988 }, Row { "1.15", 1357, 874 },
                      Row { "nan", 1180, 760 }, Row { "-nan", 1180, 760 }, Row { "NaN", 1180, 760 },
                      Row { "inf", 1180, 760 }, Row { "-inf", 1180, 760 }, Row { "1e999", 1180, 760 },
                      Row { "x1.3", 826, 532 }, Row { "", 826, 532 } })
    {
        juce::StringPairArray s;
        s.set ("scale", row.scale);
        velk::test::writeSettings (s);
        EditorRig rig;
        EXPECT_EQ (rig.e().getWidth(), row.w) << row.scale;
        EXPECT_EQ (rig.e().getHeight(), row.h) << row.scale;
        EXPECT_NEAR (rig.e().content.getTransform().mat00, (float) row.w / 1180.0f, 1e-6) << row.scale;
        EXPECT_EQ (rig.e().content.getBounds(), juce::Rectangle<int> (0, 0, 1180, 760));
    }
}

TEST (EditorFrame, SkinSetting)
{
    struct Row { const char* skin; int expected; };
    for (auto row : { Row { "0", (int) Skin::velk }, Row { "5", (int) Skin::bench }, Row { "x", (int) Skin::velk },
                      Row { "1", (int) Skin::bench } })
    {
        juce::StringPairArray s;
        s.set ("skin", row.skin);
        velk::test::writeSettings (s);
        currentSkin() = 7;
        EditorRig rig;
        EXPECT_EQ (currentSkin(), row.expected) << row.skin;
    }
    currentSkin() = (int) Skin::bench;
}

// The corner keeps the design's aspect ratio and the 70 .. 175 % limits; the content scales by width.
TEST (EditorFrame, CornerKeepsAspectAndLimits)
{
    EditorRig rig;
    auto* constrainer = rig.e().getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1180.0 / 760.0, 1e-9);
    EXPECT_EQ (constrainer->getMinimumWidth(), 826);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2065);
    EXPECT_EQ (constrainer->getMinimumHeight(), 532);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1330);

    struct Row { int w, h; };
    for (auto row : { Row { 1500, 700 }, Row { 3000, 3000 }, Row { 100, 100 }, Row { 1180, 900 } })
    {
        juce::Rectangle<int> bounds (0, 0, row.w, row.h);
        constrainer->checkBounds (bounds, rig.e().getBounds(), {}, false, false, true, true);
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 1180.0 / 760.0, 0.01) << row.w << "x" << row.h;
        EXPECT_GE (bounds.getWidth(), 826);
        EXPECT_LE (bounds.getWidth(), 2065);
        EXPECT_GE (bounds.getHeight(), 532);
        EXPECT_LE (bounds.getHeight(), 1330);
        rig.e().setBounds (bounds);
        EXPECT_NEAR (rig.e().content.getTransform().mat00, (float) bounds.getWidth() / 1180.0f, 1e-6);
        EXPECT_NEAR (rig.e().content.getTransform().mat11, (float) bounds.getWidth() / 1180.0f, 1e-6);
    }
}

TEST (EditorFrame, PlayAndTempoOnlyInTheStandalone)
{
    EditorRig standalone;
    EXPECT_TRUE (standalone.e().header.playKey.isVisible());
    EXPECT_TRUE (standalone.e().header.tempoKnob.isVisible());
    EditorRig plugin (juce::AudioProcessor::wrapperType_VST3);
    EXPECT_FALSE (plugin.e().header.playKey.isVisible());
    EXPECT_FALSE (plugin.e().header.tempoKnob.isVisible());
}

// 48 controls: 33 pad controls covering every slot once, 15 global ones.
TEST (EditorFrame, FortyEightControlsEverySlotOnce)
{
    EditorRig rig;
    auto& e = rig.e();
    size_t made = 0, padControls = 0, onPlates = 0;
    std::set<int> slots;
    for (const auto& plate : e.plates)
    {
        made += plate->getKnobs().size() + plate->getLamps().size() + plate->getBoxes().size();
        padControls += plate->getPadControls().size();
        for (const auto& c : plate->getPadControls())
            slots.insert (c.slot);
        onPlates += plate->getControls().size();
    }
    EXPECT_EQ (made, 48u);
    EXPECT_EQ (padControls, 33u);
    EXPECT_EQ (slots.size(), 33u);
    EXPECT_EQ (*slots.begin(), 0);
    EXPECT_EQ (*slots.rbegin(), 32);
    EXPECT_EQ (onPlates, 48u);

    // Every knob says whether it is bipolar; the bipolar ones are BEND, BRIGHT, STRETCH, PAN and TUNE.
    std::set<juce::String> bipolar;
    for (const auto& plate : e.plates)
        for (const auto& [slider, caption] : plate->getCaptions())
        {
            ASSERT_TRUE (slider->getProperties().contains ("bipolar"));
            if ((bool) slider->getProperties()["bipolar"])
                bipolar.insert (caption);
        }
    EXPECT_EQ (bipolar, (std::set<juce::String> { "BEND", "BRIGHT", "STRETCH", "PAN", "TUNE" }));

    // Every switch keeps its settings when off; the SPACE and ECHO switches say what they are.
    for (const auto& plate : e.plates)
        for (const auto& t : plate->getLamps())
            EXPECT_TRUE (t->getTooltip().endsWith (" (OFF keeps every setting)")) << t->getTooltip();
    EXPECT_EQ (rig.control ("CASE", 0)->getProperties()["midiTarget"], juce::var (268));
    EXPECT_EQ (dynamic_cast<juce::Button*> (rig.control ("CASE", 0))->getTooltip(),
               "SPACE: the room the bench is in (six kinds of room) (OFF keeps every setting)");
    EXPECT_EQ (dynamic_cast<juce::Button*> (rig.control ("CASE", 5))->getTooltip(),
               "ECHO: an echo on the beat (OFF keeps every setting)");
    EXPECT_EQ (rig.control ("PLAY", 2)->getProperties()["midiTarget"], juce::var (266));
    EXPECT_EQ (rig.control ("PLAY", 4)->getProperties()["midiTarget"], juce::var (278));

    // No control takes the keyboard.
    for (const auto& plate : e.plates)
        for (auto* c : plate->getControls())
            EXPECT_FALSE (c->getWantsKeyboardFocus()) << plate->getKey();
}

TEST (EditorFrame, BindPadTwiceLeavesOneAttachmentEach)
{
    EditorRig rig;
    auto& e = rig.e();
    e.bindPad (3);
    e.bindPad (3);
    size_t sliders = 0, buttons = 0, combos = 0;
    for (const auto& plate : e.plates)
    {
        sliders += plate->getPadAttachments().sliders.size();
        buttons += plate->getPadAttachments().buttons.size();
        combos += plate->getPadAttachments().combos.size();
    }
    EXPECT_EQ (sliders, 26u);
    EXPECT_EQ (buttons, 5u);
    EXPECT_EQ (combos, 2u);
    EXPECT_EQ (e.boundPad, 3);

    auto* size = dynamic_cast<juce::Slider*> (rig.control ("BODY A", 1));
    EXPECT_EQ (size->getProperties()["midiTarget"], juce::var (110));
    EXPECT_EQ (rig.control ("PAD", 0)->getProperties()["midiTarget"], juce::var (99));
    size->setValue (2.5, juce::sendNotificationSync);
    EXPECT_NEAR (rig.plain (110), 2.5f, 1e-3f);
    EXPECT_NEAR (rig.plain (11), 1.0f, 1e-6f);

    // The boxes list pad 1's labels whatever pad is bound, and write the bound pad's parameter.
    auto* wire = dynamic_cast<juce::ComboBox*> (rig.control ("WIRE", 1));
    EXPECT_EQ (wire->getNumItems(), 3);
    EXPECT_EQ (wire->getItemText (2), "BUZZ");
    EXPECT_EQ (wire->getItemId (2), 3);
    wire->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig.plain (3 * 33 + PadParam::wire), 2.0f);
    EXPECT_EQ (rig.plain (PadParam::wire), 0.0f);
}

// selectPad clamps what it hands on; selecting the pad already bound changes nothing.
TEST (EditorFrame, SelectPad)
{
    EditorRig rig;
    auto& e = rig.e();
    e.selectPad (2);
    EXPECT_EQ (rig.p().getScore().selectedPad, 2);
    EXPECT_EQ (e.boundPad, 2);
    EXPECT_EQ (inside (rig.p()).engineA.selectedPadNow(), 2);
    EXPECT_EQ (inside (rig.p()).engineB.selectedPadNow(), 2);

    auto* first = e.plate ("STRIKER")->getPadAttachments().sliders.front().get();
    e.selectPad (2);
    EXPECT_EQ (e.plate ("STRIKER")->getPadAttachments().sliders.front().get(), first);   // not re-bound

    e.selectPad (11);
    EXPECT_EQ (rig.p().getScore().selectedPad, 7);
    EXPECT_EQ (e.boundPad, 7);
    EXPECT_EQ (rig.control ("PAD", 0)->getProperties()["midiTarget"], juce::var (7 * 33));
}

// Counts what the content is asked to repaint: a component's cached image hears every repaint of it and
// of its children before it reaches a window. The component owns it.
struct RepaintProbe : juce::CachedComponentImage
{
    explicit RepaintProbe (int& count) : repaints (count) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++repaints; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return false; }
    void releaseResources() override {}
    int& repaints;
};

TEST (EditorFrame, SelectingTheSelectedPadRepaintsNothing)
{
    EditorRig rig;
    auto& e = rig.e();
    e.selectPad (4);
    int repaints = 0;
    e.content.setCachedComponentImage (new RepaintProbe (repaints));
    repaints = 0;
    e.selectPad (4);
    e.selectPad (4);
    EXPECT_EQ (repaints, 0);
    e.selectPad (5);
    EXPECT_GT (repaints, 0);
    e.content.setCachedComponentImage (nullptr);
    EXPECT_EQ (e.boundPad, 5);
}

TEST (EditorFrame, SelectedPadChangedElsewhereRebindsAtTheNextTick)
{
    EditorRig rig;
    rig.p().selectPad (5);
    EXPECT_EQ (rig.e().boundPad, 0);
    rig.e().timerCallback();
    EXPECT_EQ (rig.e().boundPad, 5);
    EXPECT_EQ (rig.control ("BODY A", 1)->getProperties()["midiTarget"], juce::var (5 * 33 + 11));
}

TEST (EditorFrame, ClosingEmptiesTheStatusSinkAndTheDefaultLook)
{
    EditorRig rig;
    EXPECT_TRUE (inside (rig.p()).onStatus);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &rig.e().lookAndFeel);
    EXPECT_EQ (VelkMorvastEditor::liveEditors.load(), 1);
    inside (rig.p()).onStatus ("MIDI  |  PAD 3");
    EXPECT_EQ (rig.e().getStatusText(), "MIDI  |  PAD 3");
    rig.editor.reset();
    EXPECT_FALSE (inside (rig.p()).onStatus);
    EXPECT_EQ (dynamic_cast<velk::morvast::ui::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (VelkMorvastEditor::liveEditors.load(), 0);
}

// Two instances in one process (a host often holds several) show one skin: a switch in either re-colours
// both looks at once (their menus, tooltips, dialogs and fields), a window opened beside them takes the
// skin they show, and closing one, whichever, leaves the default look (every dialog's) in the skin.
TEST (EditorFrame, OpenWindowsShareOneSkin)
{
    using velk::morvast::ui::Skin;
    using velk::morvast::ui::getPalette;
    const auto inSkin = [] (juce::LookAndFeel& look, Skin skin) {
        const auto& p = getPalette (skin);
        return look.findColour (juce::PopupMenu::backgroundColourId) == p.well
               && look.findColour (juce::TooltipWindow::backgroundColourId) == p.well
               && look.findColour (juce::AlertWindow::backgroundColourId) == p.panel
               && look.findColour (juce::TextEditor::textColourId) == p.text;
    };
    for (bool newestCloses : { false, true })
    {
        SCOPED_TRACE (newestCloses ? "the newest closes" : "the oldest closes");
        juce::StringPairArray stored;
        stored.set ("skin", "1");
        velk::test::writeSettings (stored);
        auto first = std::make_unique<EditorRig>();
        ASSERT_EQ (velk::morvast::ui::currentSkin(), Skin::bench);
        // The stored skin changes under the open window (another process's window wrote it): the next
        // window opens in what the open one shows.
        stored.set ("skin", "0");
        velk::test::writeSettings (stored);
        auto second = std::make_unique<EditorRig>();
        EXPECT_EQ (velk::morvast::ui::currentSkin(), Skin::bench);
        EXPECT_TRUE (inSkin (first->e().lookAndFeel, Skin::bench));
        EXPECT_TRUE (inSkin (second->e().lookAndFeel, Skin::bench));

        for (auto [switcher, skin] : { std::pair { first.get(), Skin::velk }, { second.get(), Skin::bench },
                                       { first.get(), Skin::velk } })
        {
            switcher->e().applySkin (skin);
            EXPECT_TRUE (inSkin (first->e().lookAndFeel, skin)) << (int) skin;
            EXPECT_TRUE (inSkin (second->e().lookAndFeel, skin)) << (int) skin;
        }

        auto& closing = newestCloses ? second : first;
        auto& staying = newestCloses ? first : second;
        closing.reset();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &staying->e().lookAndFeel);
        EXPECT_TRUE (inSkin (juce::LookAndFeel::getDefaultLookAndFeel(), Skin::velk));
        // A dialog the staying window opens draws in the skin.
        juce::AlertWindow question ("VELK MORVAST", "REPLACE?", juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (question.findColour (juce::AlertWindow::backgroundColourId), getPalette (Skin::velk).panel);
        // It keeps following the switches.
        staying->e().applySkin (Skin::bench);
        EXPECT_TRUE (inSkin (juce::LookAndFeel::getDefaultLookAndFeel(), Skin::bench));
        staying.reset();
        EXPECT_EQ (dynamic_cast<velk::morvast::ui::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
}
