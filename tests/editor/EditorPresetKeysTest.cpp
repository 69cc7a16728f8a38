#include "ScoreFiles.h"
#include "EditorRig.h"

using namespace velk::test;

namespace
{
// The menu window open now, if any: a popup menu enters the modal state while it is shown.
juce::Component* openMenu()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}
} // namespace

// The preset box, KIT and SEQ open their menus at themselves; a dismissed menu changes nothing. The
// preset menu's picture goes to the screenshot folder when one is named.
TEST (EditorPresetKeys, KeysOpenTheirMenusAtThemselves)
{
    emptyUserFolders();
    writeSoundFile (VelkMorvastProcessor::getUserPresetFolder().getChildFile ("my kick.morvast"), 0.7f, 9, 4);
    writeSoundFile (VelkMorvastProcessor::getUserPresetFolder().getChildFile ("Snare Wide.morvast"), 0.2f, 3, 1);

    EditorRig rig;
    rig.p().loadFactoryPreset (12);
    rig.p().getUndoManager().clearUndoHistory();
    rig.e().setTopLeftPosition (40, 40);
    rig.e().addToDesktop (0);
    rig.e().setVisible (true);
    const Snapshot before (rig.p());

    struct Case
    {
        juce::Component& key;
        const char* picture;
    };
    auto& h = rig.e().header;
    for (const auto& c : { Case { h.presetBox, "preset-menu.png" }, Case { h.kitKey, "kit-menu.png" },
                           Case { h.seqKey, "sequence-menu.png" } })
    {
        SCOPED_TRACE (c.picture);
        ASSERT_TRUE (c.key.isEnabled());
        Pointer pointer (rig.e());
        pointer.click (c.key);
        // Looked at before any message runs: with no window manager to give it focus, the framework
        // closes an open menu at its first timer tick.
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr);
        const auto keyArea = c.key.getScreenBounds();
        const auto menuArea = menu->getScreenBounds();
        EXPECT_TRUE (menuArea.getX() <= keyArea.getRight() && menuArea.getRight() >= keyArea.getX())
            << menuArea.toString() << " / " << keyArea.toString();
        EXPECT_LE (std::abs (menuArea.getY() - keyArea.getBottom()), 40) << menuArea.toString() << " / " << keyArea.toString();

        // Something is drawn in the text colour: the rows' names.
        const auto picture = menu->createComponentSnapshot (menu->getLocalBounds());
        EXPECT_GT (pixelsNear (picture, picture.getBounds(), palette().text, 40), 200);
        if (const auto folder = juce::SystemStats::getEnvironmentVariable ("VELK_SCREENSHOTS", {}); folder.isNotEmpty())
        {
            const auto file = juce::File (folder).getChildFile (c.picture);
            file.deleteFile();
            juce::FileOutputStream out (file);
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
        }
        closeMenus();
        EXPECT_EQ (openMenu(), nullptr);
        expectUnchanged (rig.p(), before);
        EXPECT_FALSE (rig.p().getUndoManager().canUndo());
    }
}
