// Where TAB puts the keyboard shows: PARTS' list and each control of the save dialog take a ring in the
// skin's text colour while they hold it. (Runs on the focus display: the ring follows the real focus.)

#include <set>
#include <typeinfo>

#include "EditorRig.h"
#include "ScoreFiles.h"
#include "support/MessagePump.h"
#include "support/XWindowImage.h"

using namespace velk::morvast::ui;
using velk::test::EditorRig;

namespace
{
// How many pixels of an area's outermost ring are near a colour.
int ringNear (const juce::Image& image, juce::Rectangle<int> ring, juce::Colour c)
{
    int count = 0;
    for (auto edge : { ring.withHeight (1), ring.withTop (ring.getBottom() - 1), ring.withWidth (1),
                       ring.withLeft (ring.getRight() - 1) })
        count += velk::test::pixelsNear (image, edge, c, 6);
    return count;
}

struct Framed
{
    explicit Framed (VelkMorvastEditor& e) : frame ("VELK MORVAST", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        frame.setContentNonOwned (&e, true);
        frame.setTopLeftPosition (0, 0);
        frame.setVisible (true);
        frame.toFront (true);
    }
    ~Framed() { frame.clearContentComponent(); }
    juce::DocumentWindow frame;
};
} // namespace

TEST (EditorFocus, PartsListShowsTheKeyboard)
{
    for (auto skin : { Skin::bench, Skin::velk })
    {
        EditorRig rig;
        Framed framed (rig.e());
        if (framed.frame.getPeer() == nullptr)
            GTEST_SKIP() << "needs a display";
        rig.e().applySkin (skin);
        const auto text = getPalette (skin).text;
        auto& drawer = rig.e().parts.drawerView;
        const auto area = rig.placeOf (drawer);

        ASSERT_TRUE (velk::test::pumpUntil ([&] {
            drawer.list.grabKeyboardFocus();
            return drawer.list.hasKeyboardFocus (true);
        }));
        auto image = rig.render();
        velk::test::saveScreenshot (image, juce::String ("focus-parts-") + (skin == Skin::bench ? "bench" : "velk") + ".png");
        EXPECT_GT (ringNear (image, area, text), 2 * (area.getWidth() + area.getHeight()) * 9 / 10);

        // The keyboard back with the window: no ring.
        ASSERT_TRUE (velk::test::pumpUntil ([&] {
            rig.e().grabKeyboardFocus();
            return rig.e().hasKeyboardFocus (false);
        }));
        image = rig.render();
        EXPECT_LT (ringNear (image, area, text), (area.getWidth() + area.getHeight()) / 4);
    }
}

// TAB walks through the save dialog (path, files, name, keys); whatever holds the keyboard shows a ring.
TEST (EditorFocus, SaveDialogShowsTheKeyboard)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own save dialog answers on this machine";
    for (auto skin : { Skin::bench, Skin::velk })
    {
        velk::test::emptyUserFolders();
        EditorRig rig;
        rig.e().applySkin (skin);
        const auto text = getPalette (skin).text;
        rig.e().savePreset();
        ASSERT_NE (rig.e().saveDialog, nullptr);
        auto& box = rig.e().saveDialog->box;
        auto& name = rig.e().saveDialog->nameBox();
        ASSERT_TRUE (velk::test::pumpUntil ([&] {
            name.grabKeyboardFocus();
            return name.hasKeyboardFocus (false);
        }));
        std::set<juce::Component*> seen;
        for (int step = 0; step < 12; ++step)
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE (focused, nullptr);
            // The control that shows it: a box's text field is part of its box.
            auto* shown = focused;
            if (auto* combo = focused->findParentComponentOfClass<juce::ComboBox>())
                shown = combo;
            if (auto* list = focused->findParentComponentOfClass<juce::ListBox>())
                shown = list;
            // The dialog's window itself takes the keyboard once per round: it has no control to ring.
            if (shown != &box && seen.count (shown) == 0)
            {
                seen.insert (shown);
                box.repaint();
                const auto image = box.createComponentSnapshot (box.getLocalBounds());
                const auto area = box.getLocalArea (shown, shown->getLocalBounds());
                if (step < 6)
                    velk::test::saveScreenshot (image, juce::String ("focus-save-") + (skin == Skin::bench ? "bench-" : "velk-")
                                                           + juce::String (step) + ".png");
                EXPECT_GT (ringNear (image, area, text), (area.getWidth() + area.getHeight()) * 3 / 2)
                    << shown->getTitle() << " " << typeid (*shown).name() << " " << area.toString();
            }
            focused->moveKeyboardFocusToSibling (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        EXPECT_GE (seen.size(), 2u);   // the name box and a key at least
        rig.e().saveDialog.reset();
    }
}
