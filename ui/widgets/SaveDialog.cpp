#include "ui/widgets/SaveDialog.h"

#include "ui/look/Skin.h"

namespace velk::morvast::ui
{

SaveDialog::SaveDialog (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags)
    : filter (patterns, {}, {}),
      browser (flags, start, &filter, nullptr),
      box (title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
           browser.findColour (juce::AlertWindow::backgroundColourId))
{
    // The browser's one box for text of its own: its other fields are a list and a combo box.
    for (auto* child : browser.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            name = editor;
    jassert (name != nullptr);
    if (name != nullptr)
        name->onReturnKey = [this] { nameReturned(); };

    if (auto* list = fileList())
    {
        list->setOutlineThickness (2);
        globalFocusChanged (nullptr);
    }
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

SaveDialog::~SaveDialog()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    box.exitModalState (0);
}

juce::ListBox* SaveDialog::fileList() const
{
    return dynamic_cast<juce::ListBox*> (browser.getDisplayComponent());
}

void SaveDialog::globalFocusChanged (juce::Component* focused)
{
    auto* list = fileList();
    if (list == nullptr)
        return;
    const bool has = focused != nullptr && (focused == list || list->isParentOf (focused));
    const auto& p = currentPalette();
    list->setColour (juce::ListBox::outlineColourId, has ? p.text : p.outline);
    list->repaint();
}

juce::TextEditor& SaveDialog::nameBox()
{
    return *name;
}

void SaveDialog::nameReturned()
{
    // What the SAVE button does, also when the name holds a separator: the browser tells the dialog box
    // of the file as of a double click, and the box clicks its SAVE button (a no-op while the button is
    // disabled). The name of a folder that exists still opens that folder, as a double click on it does.
    browser.fileDoubleClicked (browser.getSelectedFile (0));
}

void SaveDialog::launch (std::function<void (juce::File)> done)
{
    box.centreWithDefaultSize (nullptr);
    box.enterModalState (true, juce::ModalCallbackFunction::create (
                                   [safe = juce::Component::SafePointer<juce::Component> (&box), this,
                                    done = std::move (done)] (int result) {
                                       if (safe == nullptr)
                                           return;
                                       const auto chosen = result != 0 ? browser.getSelectedFile (0) : juce::File();
                                       if (done)
                                           done (chosen);
                                   }),
                         false);
}

} // namespace velk::morvast::ui
