// The window's keyboard: ESC's ladder, undo and redo, SPACE for the standalone's clock and the digits
// that select and strike a pad.

#include "editor/VelkMorvastEditor.h"

#include "processor/VelkMorvastProcessor.h"
#include "ui/docks/PadPanel.h"
#include "ui/docks/HistoryPanel.h"

namespace
{
constexpr int shiftFlag = juce::ModifierKeys::shiftModifier;
constexpr int ctrlFlag = juce::ModifierKeys::ctrlModifier;
constexpr int altFlag = juce::ModifierKeys::altModifier;
constexpr int commandFlag = juce::ModifierKeys::commandModifier;   // Ctrl on Linux
// Masks the raw flags down to the four keyboard modifiers, so a mouse button held during a key
// press cannot upset the exact comparisons in keyPressed, such as flags == 0.
constexpr int allFlags = shiftFlag | ctrlFlag | altFlag | commandFlag;

int flagsOf (const juce::KeyPress& key)
{
    return key.getModifiers().getRawFlags() & allFlags;
}

// A letter key, whichever case its code comes in.
bool isLetter (const juce::KeyPress& key, char lower)
{
    const int code = key.getKeyCode();
    if (code == lower)
        return true;
    // Codes above 255 belong to special keys, not characters, so they are never folded to lower
    // case and cannot pass for a letter.
    return code <= 255 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == (juce::juce_wchar) lower;
}
} // namespace

bool VelkMorvastEditor::keyPressed (const juce::KeyPress& key)
{
    const int flags = flagsOf (key);
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey && flags == 0)
        return escape();

    // The flags must match exactly: with Shift added the key falls through to the redo test below,
    // and with Alt added it matches neither.
    if (flags == commandFlag && (isLetter (key, 'z') || isLetter (key, 'y')))
    {
        if (isLetter (key, 'z'))
            undo();
        else
            redo();
        return true;
    }
    if (flags == (commandFlag | shiftFlag) && isLetter (key, 'z'))
    {
        redo();
        return true;
    }

    if (code == juce::KeyPress::spaceKey && flags == 0)
    {
        // In a plug-in, SPACE is refused so that the host can still use it for its own transport.
        if (proc.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
            return false;
        proc.togglePlay();
        return true;
    }

    const auto typed = key.getTextCharacter();
    // Tests the typed character, not the key code, so the keyboard layout decides what counts as a
    // digit. '1' gives pad 0 and '8' gives pad 7.
    if (typed >= '1' && typed <= '8' && (flags & commandFlag) == 0)
    {
        const int pad = (int) (typed - '1');
        selectPad (pad);
        proc.strike (pad, 0.8f);
        return true;
    }
    return false;
}

// One press takes one step: a pending MIDI learn, then the first open dock in registry order, then
// the thanks page, then playback. It returns true even when nothing was left to close, so ESC is
// always used up here.
bool VelkMorvastEditor::escape()
{
    if (proc.getMidiMap().isLearning())
    {
        proc.getMidiMap().cancelLearn();
        showStatus ("MIDI LEARN CANCELLED");
        return true;
    }
    for (const auto& d : docks())
        if (isOpen (d.kind))
        {
            closeDock (d.kind);
            return true;
        }
    if (thanksPage.isVisible())
    {
        thanksPage.setVisible (false);
        return true;
    }
    if (proc.isPlaying())
        proc.setPlaying (false);
    return true;
}

void VelkMorvastEditor::takeKeysBack()
{
    // Posted: a menu's own clean-up, or a closing dialog's deletion, runs first.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VelkMorvastEditor> (this)] {
        // The message may arrive after the editor has gone. Focus already on the editor or one of
        // its children is left alone, so a child holding the keys does not lose them.
        if (safe == nullptr || ! safe->isShowing() || safe->hasKeyboardFocus (true)
            || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
            return;
        safe->grabKeyboardFocus();
    });
}

// Call this right after opening a dialog: it hooks whichever component is modal at that moment,
// and does nothing if there is none.
void VelkMorvastEditor::takeKeysBackAfterDialog()
{
    auto* dialog = juce::Component::getCurrentlyModalComponent();
    if (dialog == nullptr)
        return;
    juce::ModalComponentManager::getInstance()->attachCallback (
        dialog, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<VelkMorvastEditor> (this)] (int) {
            if (safe != nullptr)
                safe->takeKeysBack();
        }));
}

// Catches keys that reach the surrounding window while the focus is outside the editor. Without
// the focus test, a key the editor had just refused would be handled a second time.
bool VelkMorvastEditor::FrameKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A key from inside the editor was offered to it on its way up; a dialog of the window's own in front
    // keeps every key.
    if (editor.hasKeyboardFocus (true) || ! editor.isShowing() || editor.isCurrentlyBlockedByAnotherModalComponent())
        return false;
    return editor.keyPressed (key);
}

// Moves the key listener to the current top-level window. Repeated calls with the same window
// change nothing, and an editor without a parent counts as having no frame. The frame is held by a
// pointer that turns null when the window is deleted, so the old one is touched only while it
// exists.
void VelkMorvastEditor::listenToFrameKeys()
{
    auto* top = getTopLevelComponent();
    if (top == this)
        top = nullptr;
    if (top == frameKeys.frame.getComponent())
        return;
    if (auto* old = frameKeys.frame.getComponent())
        old->removeKeyListener (&frameKeys);
    frameKeys.frame = top;
    if (top != nullptr)
        top->addKeyListener (&frameKeys);
}
