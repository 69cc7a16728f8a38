#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "editor/MenuRig.h"
#include "editor/VelkMorvastEditor.h"
#include "processor/VelkMorvastProcessor.h"
#include "support/MessagePump.h"
#include "support/XWindowImage.h"

// The editor inside the standalone application's own window: the framework's standalone frame and its
// holder, made in the test process as the application makes them. The holder builds the processor and
// the frame the editor, so the editor meets the window exactly as it does in the app. No settings file
// is given, so nothing of the user's is read or written.

namespace
{
struct StandaloneFrame
{
    StandaloneFrame() : window ("VELK MORVAST", juce::Colours::black, nullptr, false)
    {
        window.setVisible (true);
    }

    VelkMorvastProcessor& processor() { return *dynamic_cast<VelkMorvastProcessor*> (window.getAudioProcessor()); }
    VelkMorvastEditor* editor()
    {
        return dynamic_cast<VelkMorvastEditor*> (window.getAudioProcessor()->getActiveEditor());
    }

    juce::StandaloneFilterWindow window;
};

void settle (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// A user reads a dialog before answering it: everything the window system sent about it has arrived.
void readDialog()
{
    settle (400);
}
} // namespace

// The MIDI key's menu offers the way to the MIDI ports once the editor sits in the standalone's window,
// which it does only after it was made; the entry opens the standalone's device dialog.
TEST (StandaloneFrame, MidiMenuOffersThePorts)
{
    StandaloneFrame frame;
    if (frame.window.getPeer() == nullptr)
        GTEST_SKIP() << "needs a display";
    auto* editor = frame.editor();
    ASSERT_NE (editor, nullptr);

    const auto rows = velk::test::rowsOf (editor->midiLinksMenu());
    const auto* ports = velk::test::rowWithId (rows, 1041);
    ASSERT_NE (ports, nullptr) << "the menu offers no way to the ports";
    EXPECT_TRUE (ports->enabled);
    EXPECT_EQ (ports->text, "PORTS ...  (the standalone's audio and MIDI devices)");
    EXPECT_EQ (velk::test::rowWithId (rows, 1063), nullptr);

    editor->midiLinksResult (1041);
    auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr) << "no device dialog";
    EXPECT_EQ (dialog->getName(), "Audio/MIDI Settings");
    EXPECT_EQ (editor->getStatusText(), "MIDI  |  PORTS");
    juce::Component::SafePointer<juce::Component> shown (dialog);
    dialog->exitModalState (0);
    EXPECT_TRUE (velk::test::pumpUntil ([&] { return shown == nullptr; }));
}

// Pixels of a picture's area that are exactly `colour`.
int pixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).withAlpha ((juce::uint8) 255) == colour.withAlpha ((juce::uint8) 255) ? 1 : 0;
    return n;
}

// The colours of a skin's palette that the other skin does not have.
std::vector<juce::Colour> onlyIn (velk::morvast::ui::Skin skin, velk::morvast::ui::Skin other)
{
    auto colours = [] (const velk::morvast::ui::Palette& p) {
        return std::vector<juce::Colour> { p.background, p.panel, p.outline, p.well, p.button, p.shade,
                                           p.edge, p.dimText, p.text, p.accent, p.accent2, p.warning };
    };
    const auto others = colours (velk::morvast::ui::getPalette (other));
    std::vector<juce::Colour> only;
    for (const auto c : colours (velk::morvast::ui::getPalette (skin)))
        if (std::find (others.begin(), others.end(), c) == others.end())
            only.push_back (c.withAlpha ((juce::uint8) 255));
    return only;
}

// A skin switch from the view menu recolours the whole window as the X server shows it: the
// standalone's frame around the editor (its Options bar and key) takes the new skin at once, not when
// the pointer next moves over it, and keeps no pixel of a colour only the old skin has.
TEST (StandaloneFrame, SkinSwitchRecoloursTheWindowAroundTheEditor)
{
    using velk::morvast::ui::Skin;
    StandaloneFrame frame;
    auto* peer = frame.window.getPeer();
    if (peer == nullptr)
        GTEST_SKIP() << "needs a display";
    auto* editor = frame.editor();
    ASSERT_NE (editor, nullptr);
    const auto handle = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    auto& window = frame.window;
    const auto bar = window.getTitleBarArea();
    ASSERT_FALSE (bar.isEmpty());
    const auto editorArea = window.getLocalArea (editor, editor->getLocalBounds());

    // Pixels around the editor (which animates on its own) of one of these colours.
    auto aroundTheEditor = [&] (const juce::Image& image, const std::vector<juce::Colour>& colours) {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! editorArea.contains (x, y))
                {
                    const auto c = image.getPixelAt (x, y).withAlpha ((juce::uint8) 255);
                    n += std::find (colours.begin(), colours.end(), c) != colours.end() ? 1 : 0;
                }
        return n;
    };

    const int first = (int) velk::morvast::ui::currentSkin();
    for (const Skin to : { first == (int) Skin::bench ? Skin::velk : Skin::bench,
                           first == (int) Skin::bench ? Skin::bench : Skin::velk })
    {
        const auto from = static_cast<Skin> (velk::morvast::ui::currentSkin());
        const auto oldOnly = onlyIn (from, to);
        const auto newBar = velk::morvast::ui::getPalette (to).well;
        const auto name = juce::String (to == Skin::bench ? "to BENCH" : "to VELK");
        ASSERT_TRUE (velk::test::pumpUntil ([&] {
            const auto image = velk::test::grabWindow (handle);
            return image.isValid() && aroundTheEditor (image, oldOnly) > bar.getWidth();
        })) << name << ": the frame never showed the skin it starts in";

        editor->viewMenuPicked (VelkMorvastEditor::sizeFactors, to == Skin::bench ? 1 : 2);
        ASSERT_EQ (velk::morvast::ui::currentSkin(), (int) to);
        juce::Image switched;
        velk::test::pumpUntil ([&] {
            switched = velk::test::grabWindow (handle);
            return switched.isValid() && aroundTheEditor (switched, oldOnly) == 0;
        }, 5000);
        ASSERT_TRUE (switched.isValid());
        EXPECT_EQ (aroundTheEditor (switched, oldOnly), 0) << name << ": the frame keeps pixels of the old skin";
        EXPECT_GT (pixelsOf (switched, bar, newBar), bar.getWidth()) << name << ": the Options bar is not in the new skin";
    }
}

// Under a window manager, which gives the keyboard to the window and not to the editor in it, the
// window's keys work whenever the window is the active one, whatever was open before: at the first
// start, after the standalone's Options menu, its device dialog, the SAVE dialog (cancelled or saved),
// a question of the window's own and a drag on the window's corner. The keys go through the X server as
// a keyboard's do; each must show its effect (SPACE plays or stops, a digit selects its pad, Ctrl-Z and
// Ctrl-Y undo and redo).
TEST (StandaloneFrame, KeysWorkWhateverWasOpenBefore)
{
    if (! velk::test::windowManagerRuns() || ! velk::test::canFakeInput())
        GTEST_SKIP() << "needs a window manager and XTEST (ctest starts openbox on a display of its own)";
    StandaloneFrame frame;
    auto* peer = frame.window.getPeer();
    ASSERT_NE (peer, nullptr);
    auto* editor = frame.editor();
    ASSERT_NE (editor, nullptr);
    auto& proc = frame.processor();
    auto& window = frame.window;
    proc.setPlaying (false);

    auto nothingInFront = [] { return juce::Component::getCurrentlyModalComponent() == nullptr; };
    // The window manager has made the window the active one: the X server sends it the keys.
    auto active = [&] { return nothingInFront() && peer->isFocused(); };
    // A dialog in front has the keyboard: the window of the framework's own dialog has the X server's
    // focus, or, for another program's (a desktop's file dialog), the focus has left the instrument's.
    auto dialogHasKeys = [&] {
        if (auto* front = juce::Component::getCurrentlyModalComponent(); front != nullptr && front->getPeer() != nullptr)
            return front->getPeer()->isFocused();
        return ! peer->isFocused();
    };
    // A question may also come up inside the window, with the keyboard on it.
    auto questionHasKeys = [&] {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return dialogHasKeys() || (focused != editor && editor->isParentOf (focused));
    };
    auto windowSpot = [&] (juce::Point<int> inWindow) { return window.localPointToGlobal (inWindow); };
    auto restSpot = [&] { return windowSpot ({ window.getWidth() / 2, -40 }); };   // above the window
    auto press = [] (std::initializer_list<const char*> keys) { velk::test::fakeKeys (keys); };

    struct Case
    {
        const char* name;
        std::function<void()> before;   // opens and closes what was in front, as the user would
    };
    const Case cases[] = {
        { "the first start", [] {} },
        { "the Options menu dismissed",
          [&] {
              juce::Component* options = nullptr;
              for (auto* c : window.getChildren())
                  if (c->getName() == "Options")
                      options = c;
              ASSERT_NE (options, nullptr);
              velk::test::fakeClick (options->getScreenBounds().getCentre(), restSpot());
              ASSERT_TRUE (velk::test::pumpUntil ([&] { return ! nothingInFront(); }));
              settle();
              press ({ "Escape" });
          } },
        { "the device dialog closed",
          [&] {
              window.handleMenuResult (1);   // Options > Audio/MIDI Settings...
              ASSERT_TRUE (velk::test::pumpUntil (dialogHasKeys));
              readDialog();
              press ({ "Escape" });
          } },
        { "the SAVE dialog cancelled",
          [&] {
              editor->savePreset();
              ASSERT_TRUE (velk::test::pumpUntil (dialogHasKeys));
              readDialog();
              press ({ "Escape" });
          } },
        { "the SAVE dialog answered",
          [&] {
              editor->savePreset();
              ASSERT_TRUE (velk::test::pumpUntil (dialogHasKeys));
              readDialog();
              press ({ "Return" });
              ASSERT_TRUE (velk::test::pumpUntil ([&] { return editor->getStatusText().startsWith ("SAVED"); }));
          } },
        { "a question of the window's own answered",
          [&] {
              editor->askYesNo ("REPLACE INIT?", [] (bool) {});
              ASSERT_TRUE (velk::test::pumpUntil (questionHasKeys));
              readDialog();
              press ({ "Return" });
          } },
        { "a drag on the window's corner",
          [&] {
              const auto corner = windowSpot ({ window.getWidth() - 2, window.getHeight() - 2 });
              const auto width = window.getWidth();
              velk::test::fakeDrag (corner, corner - juce::Point<int> (60, 40));
              ASSERT_TRUE (velk::test::pumpUntil ([&] { return window.getWidth() != width; }));
          } },
    };

    int digit = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // After the first start, the editor has the keyboard, as after a click into it: each case has
        // to lose it by itself.
        if (digit > 0)
        {
            editor->grabKeyboardFocus();
            ASSERT_TRUE (velk::test::pumpUntil ([&] { return editor->hasKeyboardFocus (true); }));
        }
        c.before();
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE (velk::test::pumpUntil (active)) << "the window is not the active one";
        settle();

        // SPACE plays, and stops again.
        for (const bool playing : { true, false })
        {
            press ({ "space" });
            EXPECT_TRUE (velk::test::pumpUntil ([&] { return proc.isPlaying() == playing; }, 5000))
                << "SPACE did not " << (playing ? "play" : "stop");
        }
        // A digit selects its pad: each case its own, so each must land.
        digit = digit % 7 + 2;
        const auto key = juce::String (digit);
        press ({ key.toRawUTF8() });
        EXPECT_TRUE (velk::test::pumpUntil ([&] { return proc.getScore().selectedPad == digit - 1; }, 5000))
            << "\"" << digit << "\" did not select its pad";
        // Ctrl-Z takes back a step, Ctrl-Y brings it back.
        const int swing = velk::morvast::GlobalParam::swing;
        auto values = proc.currentValues();
        const float before = proc.rawValue (swing);
        values[swing] = before < 0.5f ? 0.7f : 0.3f;
        proc.setValues (values, "SWING");
        const float after = proc.rawValue (swing);
        press ({ "Control_L", "z" });
        EXPECT_TRUE (velk::test::pumpUntil ([&] { return std::abs (proc.rawValue (swing) - before) < 1e-4f; }, 5000))
            << "Ctrl-Z did not undo";
        press ({ "Control_L", "y" });
        EXPECT_TRUE (velk::test::pumpUntil ([&] { return std::abs (proc.rawValue (swing) - after) < 1e-4f; }, 5000))
            << "Ctrl-Y did not redo";
    }
    proc.setPlaying (false);
}
