#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk::morvast::ui
{

// The window's save dialog where the desktop offers none of its own: the framework's file browser in its
// dialog box, in which what is typed into the name box is a name. RETURN there saves it as the SAVE button
// does, a "/" in it included; the browser's own RETURN would go into a folder of that name, which does not
// exist, and leave the rest of the name in the box.
class SaveDialog : private juce::FocusChangeListener
{
public:
    SaveDialog (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags);
    ~SaveDialog() override;

    // Shows the dialog, modal; `done` gets what the SAVE button (or RETURN) chose, or a default file when
    // the dialog was cancelled. It is called once, after the dialog has left the screen.
    void launch (std::function<void (juce::File)> done);

    // The box the name is typed into.
    juce::TextEditor& nameBox();

    // The list of files, outlined in the skin's text colour while it has the keyboard (TAB puts it
    // there between the path and the name; the buttons and boxes show their own focus).
    juce::ListBox* fileList() const;

private:
    void nameReturned();
    void globalFocusChanged (juce::Component* focused) override;

    juce::WildcardFileFilter filter;

public:
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox box;

private:
    juce::TextEditor* name = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveDialog)
};

} // namespace velk::morvast::ui
